#pragma once

#include <QQuickWindow>

#include <memory>

class QQmlEngine;
class QQuickItem;

namespace vt {

// The one main window: configured from MainWindowConfig, showing the interface scene compiled into
// the program. The scene can be dropped and built anew without closing the window.
class MainWindow : public QQuickWindow
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // Builds the scene from the compiled-in entry; throws vt::Error describing the QML errors.
    void loadScene();
    // Drops the scene and its engine and builds both from their initial state.
    void restartScene();

private:
    void dropScene();

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickItem> m_scene;
};

} // namespace vt
