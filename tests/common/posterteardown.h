#pragma once

// Closing a scene that showed posters, without the texture Qt 6.4 would leave behind. Needs
// Qt6::QuickPrivate.

#include "scenefixture.h"

#include <QSignalSpy>
#include <QTest>

#include <private/qquickpixmapcache_p.h>

namespace vt::test {

// Qt 6.4 frees the texture of a poster no longer shown only in the frame after its decoded image
// leaves the image cache, which keeps it for half a minute: a window that goes before then leaves
// the texture behind. The posters go (the settings show none), the cache lets their images go, and
// the scene renders once more before it closes.
inline void closeAfterPosters(SceneFixture &scene)
{
    if (scene.root && scene.root->tabbed())
        scene.root->selectTab(AppRoot::Screen::Settings);
    QTRY_VERIFY(!scene.item("screen-feed") && !scene.item("screen-creatives"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QQuickPixmap::purgeCache();
    QSignalSpy rendered(scene.window.get(), &QQuickWindow::frameSwapped);
    scene.window->update();
    QTRY_VERIFY(!rendered.isEmpty());
    scene.close();
}

} // namespace vt::test
