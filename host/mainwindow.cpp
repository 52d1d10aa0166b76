#include "mainwindow.h"

#include "appidentity.h"
#include "contentpolicy.h"
#include "error.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

// The interface module is linked statically; this pulls in its types and compiled QML.
Q_IMPORT_QML_PLUGIN(Vitrella_UiPlugin)

namespace vt {
namespace {

const QUrl kEntry(QStringLiteral("qrc:/qt/qml/Vitrella/Ui/app/Main.qml"));

} // namespace

MainWindow::MainWindow(const ContentPolicy &policy, const BlobRegistry &blobs, RootFactory makeRoot)
    : m_policy(policy)
    , m_blobs(blobs)
    , m_makeRoot(std::move(makeRoot))
{
    setObjectName(QString::fromLatin1(MainWindowConfig::label));
    setTitle(MainWindowConfig::title);
    resize(MainWindowConfig::initialSize);
    setMinimumSize(MainWindowConfig::minimumSize);
    // Text is drawn as the rest of the desktop draws it: hinted glyphs rasterised by the font
    // engine at the size shown. Nothing in the interface scales text beyond a press, and the
    // distance fields Qt Quick would otherwise compute on the CPU for every glyph of every face
    // held up the first frame by about 15 ms. Set before any item exists; it holds for the process.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    // Qt Quick expects the scene item to follow the window.
    connect(this, &QWindow::widthChanged, this, [this] {
        if (m_scene)
            m_scene->setWidth(width());
    });
    connect(this, &QWindow::heightChanged, this, [this] {
        if (m_scene)
            m_scene->setHeight(height());
    });
}

MainWindow::~MainWindow()
{
    dropScene();
}

void MainWindow::loadScene()
{
    m_engine = std::make_unique<QQmlEngine>();
    // Modules come from the program and from Qt's own installation, nowhere else.
    m_engine->setImportPathList(
        {QStringLiteral("qrc:/qt/qml"), QLibraryInfo::path(QLibraryInfo::QmlImportsPath)});
    m_urlInterceptor = std::make_unique<PolicyUrlInterceptor>(m_policy);
    m_engine->addUrlInterceptor(m_urlInterceptor.get());
    m_networkFactory = std::make_unique<PolicyNetworkAccessManagerFactory>(m_policy, m_blobs);
    m_engine->setNetworkAccessManagerFactory(m_networkFactory.get());
    m_root = m_makeRoot();
    QQmlComponent component(m_engine.get(), kEntry);
    // Qt 6.4 crashes creating a component that failed to compile with initial properties.
    if (component.isError())
        throw Error("SceneError", component.errorString().trimmed().toStdString());
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{"appRoot", QVariant::fromValue(m_root.get())}}));
    auto *item = qobject_cast<QQuickItem *>(root.get());
    if (!item) {
        const QString errors = component.errorString().trimmed();
        throw Error("SceneError",
                    errors.isEmpty() ? "the interface scene is not an item" : errors.toStdString());
    }
    root.release();
    m_scene.reset(item);
    m_scene->setParentItem(contentItem());
    m_scene->setSize(size());
}

void MainWindow::restartScene()
{
    dropScene();
    loadScene();
}

void MainWindow::dropScene()
{
    m_scene.reset(); // the scene's bindings look at the root: it goes first
    // Items a loader let go of earlier are deleted now, while the root and the engine that their
    // destructors still call into exist (a thumbnail gives its poster back through the engine).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_root.reset();
    m_engine.reset();
    m_urlInterceptor.reset();
    m_networkFactory.reset();
}

} // namespace vt

#include "moc_mainwindow.cpp"
