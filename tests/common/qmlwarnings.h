#pragma once

// A QML warning fails the test that caused it: a broken binding, a missing property or a binding
// loop otherwise only prints a line and the test passes on defaults. Call from init(): Qt Test
// forgets the pattern at the end of every test function.

#include <QRegularExpression>
#include <QTest>

namespace vt::test {

inline void failOnQmlWarnings()
{
    // Every warning the QML engine gives carries its source ("qrc:/…/X.qml:12:5: …", a file
    // alone when the line is not known, or "<Unknown File>: …" when there is none) or names the
    // QML type ("QML Image: …").
    static const QRegularExpression qmlWarning(R"(\.qml(:\d+)*: |^<Unknown File>|^QML [A-Za-z])");
    QTest::failOnWarning(qmlWarning);
}

} // namespace vt::test
