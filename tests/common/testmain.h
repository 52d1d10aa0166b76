#pragma once

#include "processexit.h"

#include <QtTest/QtTest>

// QTEST_MAIN and QTEST_GUILESS_MAIN for tests that play or record sound: the same test run, ended
// as the program ends (vt::exitWithoutTeardown), so that the media framework's exit-time teardown
// cannot abort a run that passed.
#define VT_TEST_MAIN_WRAPPER(TestObject, ...)                                                      \
    static int vtRunTests(int argc, char *argv[])                                                  \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        vt::exitWithoutTeardown(vtRunTests(argc, argv));                                           \
    }

#define VT_TEST_MAIN(TestObject) VT_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define VT_TEST_GUILESS_MAIN(TestObject)                                                           \
    VT_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
