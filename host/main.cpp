// Process entry of Vitrella Promoter.

#include "allocatorsettings.h"
#include "appicon.h"
#include "appidentity.h"
#include "approot.h"
#include "blobregistry.h"
#include "buildconfig.h"
#include "contentpolicy.h"
#include "coredumps.h"
#include "credentialstore.h"
#include "hostbridge.h"
#include "mainwindow.h"
#include "motionpreference.h"
#include "processexit.h"
#include "securestoragehandler.h"
#include "startupstamps.h"
#include "updatefacility.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

constexpr int kStartFailure = 101;

[[noreturn]] void failStart(const char *prefix, const QString &description)
{
    std::fprintf(stderr, "%s %s\n", prefix, description.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(kStartFailure);
}

QtMessageHandler previousHandler = nullptr;

// While the application is being built, a fatal Qt message (no display, no platform plugin) is a
// failure to start: say so in the program's words and end with its status instead of aborting.
void startupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        failStart("error while running Vitrella Promoter:", text);
    previousHandler(type, context, text);
}

// The program, from the application's start to its end; everything it opened is closed when this
// returns.
int run(int argc, char *argv[])
{
    using namespace vt;

    stampStartup("MAIN");
#ifdef NDEBUG
    forbidCoreDumps(); // before any secret is in memory
#endif
    limitHeapArenas(); // before the first thread
    previousHandler = qInstallMessageHandler(startupMessageHandler);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QString::fromLatin1(AppIdentity::productName));
    // No display name: the window system would append it to the window's title.
    QGuiApplication::setApplicationVersion(QString::fromLatin1(AppIdentity::version));
    QGuiApplication::setOrganizationDomain(QStringLiteral("vitrella.io"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppIdentity::identifier));
    qInstallMessageHandler(previousHandler);

    const auto credentials = createCredentialStore(QString::fromLatin1(AppIdentity::identifier));
    SecureStorageHandler secureStorage(*credentials);
    HostBridge bridge(secureStorage);

    // Registered and dormant: nothing in the program checks for or installs an update.
    UpdateFacility updates(UpdateFeedConfig::compiledIn(), UpdateEnvironment::ofRunningProgram());

    const ContentPolicy policy(QString::fromLatin1(build::apiOrigin));
    BlobRegistry blobs;
    MotionPreference motion(MotionPreference::systemSource());
    motion.provideToQml();

    MainWindow *mainWindow = nullptr;
    // Queued: the root that asks is among what the restart destroys.
    const auto restart = [&mainWindow] {
        QTimer::singleShot(0, mainWindow, [&mainWindow] { mainWindow->restartScene(); });
    };
    IdleHeapTrim heapTrim;
    MainWindow window(policy, blobs, [&]() -> std::unique_ptr<QObject> {
        auto root = std::make_unique<AppRoot>(AppRootContext{
            {&bridge, &blobs, nullptr, build::apiOrigin, {}, build::demoMode}, restart, {}});
        QObject::connect(root.get(), &AppRoot::screenChanged, root.get(),
                         [&heapTrim] { heapTrim.screenChanged(); });
        return root;
    });
    mainWindow = &window;
    // Stamped in the thread that swapped the frame, not when the GUI thread next gets to it.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [] { stampStartup("FIRST_FRAME"); },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    // After the first frame, which needs neither. The start allocates much in blocks that the
    // allocator settings would map one by one.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [] {
            returnFreedMemoryToSystem();
            QGuiApplication::setWindowIcon(appIcon());
        },
        Qt::SingleShotConnection);
    QTimer::singleShot(0, &window, [&window] {
        try {
            window.loadScene();
            stampStartup("LOADED");
        } catch (const std::exception &error) {
            failStart("Failed to setup app:", QString::fromUtf8(error.what()));
        }
        window.show();
        window.requestActivate();
    });

    try {
        const int status = QGuiApplication::exec();
        // Actions that ended in the last turn hand their services back through posted events:
        // let them, while the bridge and the registry those services use are still here.
        QCoreApplication::sendPostedEvents();
        return status;
    } catch (const std::exception &error) {
        failStart("error while running Vitrella Promoter:", QString::fromUtf8(error.what()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    vt::exitWithoutTeardown(run(argc, argv));
}
