// The shared widgets, loaded from the compiled-in module.

#include "motionpreference.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vitrella_UiPlugin)

using namespace vt;

class WidgetsTest : public QObject
{
    Q_OBJECT
private:
    MotionPreference m_motion{[] { return false; }};
    QQmlEngine m_engine;

    std::unique_ptr<QObject> create(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Vitrella.Ui\n" + qml,
                          QUrl("qrc:/test/Widget.qml"));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_motion.provideToQml();
        m_engine.addImportPath("qrc:/qt/qml");
    }

    void everyWidgetLoads_data()
    {
        QTest::addColumn<QByteArray>("qml");
        for (const char *type : {"NoticeBanner", "VtText", "Button", "Card", "BrandMark", "Spinner",
                                 "SvgIcon", "Shadow"})
            QTest::newRow(type) << QByteArray(type) + " {}";
    }
    void everyWidgetLoads()
    {
        QFETCH(QByteArray, qml);
        QVERIFY(create(qml));
    }
};

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
