/*
 * SystemLibrary is exercised against a real shared library opened at run time and against parts
 * that do not exist. The sodium header only supplies the declaration of the entry; the code behind
 * it has to come from the opened library. One slot checks that its symbols stay out of the global
 * scope, the other that the first failure names what was missing.
 */
#include "systemlibrary.h"

#include <QRegularExpression>
#include <QTest>

#include <dlfcn.h>
#include <sodium.h>

using namespace vt;

namespace {

// A library this test does not link.
struct Sodium {
    SystemLibrary library{"libsodium.so.23"};
    VT_SYSTEM_ENTRY(sodium_version_string);
};

} // namespace

class SystemLibraryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheLibraryInAScopeOfItsOwn()
    {
        // Were the symbol already visible here, the same check after loading would prove nothing
        // about the library's scope.
        QVERIFY(!dlsym(RTLD_DEFAULT, "sodium_version_string"));
        const Sodium sodium;
        QVERIFY(sodium.library.complete());
        QVERIFY(sodium.sodium_version_string);
        QVERIFY(QByteArray(sodium.sodium_version_string()).contains('.'));
        // Libraries read later do not look their symbols up in it, nor does anything else.
        QVERIFY(!dlsym(RTLD_DEFAULT, "sodium_version_string"));
    }

    void missingPartsFailWithTheirName_data()
    {
        QTest::addColumn<QByteArray>("soname");
        QTest::addColumn<QByteArray>("failure");
        QTest::newRow("no such library")
            << QByteArray("libvitrella-absent.so.7") << QByteArray("libvitrella-absent.so.7");
        QTest::newRow("no such entry")
            << QByteArray("libsodium.so.23") << QByteArray("vitrella_absent_entry");
    }
    void missingPartsFailWithTheirName()
    {
        QFETCH(QByteArray, soname);
        QFETCH(QByteArray, failure);
        // This must be registered before the library is constructed, as opening may already warn.
        // The one expected warning is consumed here, so failOnWarning catches a second.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^" + QRegularExpression::escape(soname) +
                                                " cannot be used: .*" + failure));
        QTest::failOnWarning(QRegularExpression(".*"));
        SystemLibrary library(soname.constData());
        QVERIFY(!library.entry("vitrella_absent_entry"));
        QVERIFY(!library.complete());
        QVERIFY(QByteArray::fromStdString(library.failure()).contains(failure));
        // Once is enough: the first failure is the one reported, and the only one logged.
        QVERIFY(!library.entry("vitrella_other_absent_entry"));
        QVERIFY(QByteArray::fromStdString(library.failure()).contains(failure));
    }
};

QTEST_GUILESS_MAIN(SystemLibraryTest)

#include "tst_systemlibrary.moc"
