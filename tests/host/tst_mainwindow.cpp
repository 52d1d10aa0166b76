/*
 * Tests the main window inside this process and the built program as a child process. The
 * in-process tests give a MainWindow the shared policy, blob registry and a root factory, load a
 * scene and inspect the title, sizes, colour and items that result. The child tests start the
 * program named by the VT_PROGRAM environment variable and judge it by its exit code, its output
 * and the libraries mapped into its memory.
 */
#include "appicon.h"
#include "appidentity.h"
#include "approot.h"
#include "blobregistry.h"
#include "contentpolicy.h"
#include "httptransport.h"
#include "mainwindow.h"
#include "motionpreference.h"
#include "qmlwarnings.h"

#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QTimer>

using namespace vt;

class MainWindowTest : public QObject
{
    Q_OBJECT
private:
    ContentPolicy m_policy{"http://127.0.0.1:8787"};
    BlobRegistry m_blobs;
    QNetworkAccessManager m_network;
    MotionPreference m_motion{[] { return true; }};

    // Each call of the returned factory builds a new AppRoot with a transport of its own over the
    // shared network manager and blob registry. The lambda holds this, so a window must not
    // outlive the test object; the windows here are locals of the test functions.
    MainWindow::RootFactory rootFactory()
    {
        return [this]() -> std::unique_ptr<QObject> {
            return std::make_unique<AppRoot>(AppRootContext{
                {nullptr, &m_blobs,
                 std::make_shared<NetworkTransport>(m_network, "http://127.0.0.1:8787"),
                 "http://127.0.0.1:8787"}});
        };
    }

    // What the window shows: its content less the popups' overlay, which Qt adds beside it.
    static QList<QQuickItem *> sceneItems(const QQuickWindow &window)
    {
        QList<QQuickItem *> items = window.contentItem()->childItems();
        // Matched by class name, because QQuickOverlay is a private Qt class.
        items.removeIf([](QQuickItem *item) { return item->inherits("QQuickOverlay"); });
        return items;
    }

private Q_SLOTS:
    void initTestCase() { m_motion.provideToQml(); }
    void init() { vt::test::failOnQmlWarnings(); }

    // First, while nothing else has read an image: the icon is read without loading any plugin.
    void iconReadWithoutImagePlugins()
    {
        const QIcon icon = appIcon();
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(512, 512)});
        // The kernel lists every file mapped into the process by its path, so a loaded image
        // plugin would show up by its imageformats folder.
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(!mapped.contains("/imageformats/"));
        QVERIFY(!mapped.contains("libQt6Svg"));
    }

    void configuredFromTheWindowConfig()
    {
        MainWindow window(m_policy, m_blobs, rootFactory());
        window.loadScene();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.title(), QStringLiteral("Vitrella · Промоутер"));
        QCOMPARE(window.objectName(), QStringLiteral("main"));
        QCOMPARE(window.size(), QSize(720, 900));
        QCOMPARE(window.minimumSize(), QSize(480, 600));
        constexpr int unbounded = (1 << 24) - 1; // what Qt calls no maximum
        QCOMPARE(window.maximumSize(), QSize(unbounded, unbounded));
        QCOMPARE(sceneItems(window).size(), 1);
        QCOMPARE(sceneItems(window).first()->size(), QSizeF(720, 900));
    }

    void sceneFollowsTheWindowAndRestarts()
    {
        MainWindow window(m_policy, m_blobs, rootFactory());
        window.loadScene();
        window.resize(1000, 700);
        // The resized scene is polled for, as the new size may reach the items only after events
        // are handled.
        QTRY_COMPARE(sceneItems(window).first()->size(), QSizeF(1000, 700));
        // The layouts' background is the window's colour, which every scene sets anew.
        const QColor page = window.color();
        // If the scene's own colour were white, setting white next would change nothing and the
        // comparison after the restart would prove nothing.
        QVERIFY(page != QColor(Qt::white));
        window.setColor(Qt::white);
        QPointer<QQuickItem> before = sceneItems(window).first();
        window.restartScene();
        // No event loop runs between the restart and this check, so the old scene must be deleted
        // within restartScene() itself; a deletion left to deleteLater() would fail here.
        QVERIFY(before.isNull());
        QCOMPARE(sceneItems(window).size(), 1);
        QCOMPARE(window.color(), page);
        QCOMPARE(window.title(), QStringLiteral("Vitrella · Промоутер"));
    }

    void closingTheWindowQuits()
    {
        MainWindow window(m_policy, m_blobs, rootFactory());
        window.loadScene();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The zero timer fires only once exec() is running, so the close happens inside the event
        // loop that it has to end.
        QTimer::singleShot(0, &window, &QWindow::close);
        QCOMPARE(QGuiApplication::exec(), 0); // the event loop ends with the last window
    }

    void startFailureIsReportedWithStatus101()
    {
        QProcess program;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "no-such-platform");
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("VT_PROGRAM"), QStringList{});
        QVERIFY(program.waitForFinished(30000));
        // Qt's own answer to a platform plugin it cannot load is qFatal(), which aborts and would
        // count as a crash. A normal exit shows that the program reported the failure itself.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 101);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(err.contains("error while running Vitrella Promoter: "), qPrintable(err));
    }

    // Past its first frame, and past the icon read just after it, the program has read no image
    // plugin and none of the libraries the pairing screen does not use.
    void programOpensItsWindowAndRuns()
    {
        QProcess program;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("VITRELLA_STARTUP_STAMPS", "1");
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("VT_PROGRAM"), QStringList{});
        QVERIFY(program.waitForStarted());
        QByteArray stamps;
        // The condition runs again on each poll, so the output is gathered piece by piece and a
        // stamp split between two reads is still found.
        QTRY_VERIFY_WITH_TIMEOUT(
            (stamps += program.readAllStandardOutput()).contains("FIRST_FRAME"), 30000);
        // waitForFinished() returns false when its time runs out, so this passes only if the
        // program lives through another second.
        QVERIFY(!program.waitForFinished(1000)); // still running with its window
        // Read while the program is alive, since its /proc entry goes away with it.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char *library : {"/imageformats/", "libQt6Svg", "libcrypto", "libsodium",
                                    "libarchive", "libopus", "libQt6Multimedia"})
            QVERIFY2(!mapped.contains(library), library);
        program.kill();
        program.waitForFinished();
        // Checked after the process has ended, so that all it wrote to standard error is there to
        // read. The exit status is not looked at, because kill() ended it.
        QVERIFY2(!program.readAllStandardError().contains("Failed to setup app"), "setup failed");
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
