#pragma once

#include <QQuickWindow>

#include <functional>
#include <memory>

class QQmlAbstractUrlInterceptor;
class QQmlEngine;
class QQmlNetworkAccessManagerFactory;
class QQuickItem;

namespace vt {

class BlobRegistry;
class ContentPolicy;

// The one main window: configured from MainWindowConfig, showing the interface scene compiled into
// the program. The scene can be dropped and built anew without closing the window.
class MainWindow : public QQuickWindow
{
    Q_OBJECT
public:
    // Builds the interface's application root, once per scene.
    using RootFactory = std::function<std::unique_ptr<QObject>()>;

    MainWindow(const ContentPolicy &policy, const BlobRegistry &blobs, RootFactory makeRoot);
    ~MainWindow() override;

    // Builds the scene from the compiled-in entry; throws vt::Error describing the QML errors.
    void loadScene();
    // Drops the scene and its engine and builds both from their initial state.
    void restartScene();

private:
    void dropScene();

    const ContentPolicy &m_policy;
    const BlobRegistry &m_blobs;
    RootFactory m_makeRoot;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    std::unique_ptr<QQuickItem> m_scene;
    std::unique_ptr<QQmlAbstractUrlInterceptor> m_urlInterceptor;
    std::unique_ptr<QQmlNetworkAccessManagerFactory> m_networkFactory;
};

} // namespace vt
