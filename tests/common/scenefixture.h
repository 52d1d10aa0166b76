#pragma once

// The real interface scene for a test: the content policy of an API origin, a blob registry, a
// main window whose factory builds an AppRoot from `context`, and the ways a promoter touches it.

#include "approot.h"
#include "blobregistry.h"
#include "contentpolicy.h"
#include "httptransport.h"
#include "mainwindow.h"
#include "motionpreference.h"
#include "scenetest.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QTest>

#include <memory>
#include <string>

namespace vt::test {

// The voice sample a scene's store holds when a test starts past onboarding.
inline const QByteArray kSample = QByteArray("OggS sample of the promoter's voice", 35);

// The scene's network access, which knows how many of its requests are still under way: a test
// waits for them to end before it says that something did not happen.
class TrackedNetwork : public QNetworkAccessManager
{
public:
    int inFlight() const { return m_inFlight; }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *body) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, body);
        ++m_inFlight;
        connect(reply, &QNetworkReply::finished, this, [this] { --m_inFlight; });
        return reply;
    }

private:
    int m_inFlight = 0;
};

class SceneFixture
{
public:
    explicit SceneFixture(const std::string &apiOrigin)
        : policy(QString::fromStdString(apiOrigin))
    {
        context.services.blobs = &blobs;
        context.services.transport = std::make_shared<NetworkTransport>(network, apiOrigin);
        context.services.apiOrigin = apiOrigin;
        motion.provideToQml();
    }

    BlobRegistry blobs;
    ContentPolicy policy;
    TrackedNetwork network;
    MotionPreference motion{[] { return true; }}; // the settled look, no running transitions
    // What every root of this scene is built from; set the bridge and the factories before open().
    AppRootContext context;
    AppRoot *root = nullptr;
    std::unique_ptr<MainWindow> window;

    // Builds the scene and shows the window; false when it did not appear.
    bool open()
    {
        window = std::make_unique<MainWindow>(policy, blobs, [this]() -> std::unique_ptr<QObject> {
            auto made = std::make_unique<AppRoot>(context);
            root = made.get();
            return made;
        });
        window->loadScene();
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    void close()
    {
        window.reset();
        root = nullptr;
    }

    QQuickItem *item(const QString &name) const
    {
        return window ? findItem(window->contentItem(), name) : nullptr;
    }
    QString text(const QString &name) const
    {
        auto *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Scrolls the nearest scrolling ancestor until the item is inside its viewport.
    static void scrollIntoView(QQuickItem *target)
    {
        for (auto *view = target->parentItem(); view; view = view->parentItem()) {
            if (!view->inherits("QQuickFlickable"))
                continue;
            auto *content = view->property("contentItem").value<QQuickItem *>();
            const QRectF area = target->mapRectToItem(content, target->boundingRect());
            const qreal top = view->property("contentY").toReal();
            if (area.top() < top)
                view->setProperty("contentY", area.top());
            else if (area.bottom() > top + view->height())
                view->setProperty("contentY", area.bottom() - view->height());
            return;
        }
    }
    // A left click in the middle of the item, scrolled into view first.
    void click(QQuickItem *target)
    {
        QVERIFY2(target, "no item to click");
        QVERIFY2(target->isVisible(), qPrintable(target->objectName() + " is hidden"));
        scrollIntoView(target);
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // QTest moves its clock on by the double-click interval after the release: the next
        // click never reads as a double click.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    void click(const QString &name)
    {
        auto *target = item(name);
        QVERIFY2(target, qPrintable(name));
        click(target);
    }
    // Enters the pairing code on the pairing screen and presses "Подключить".
    void pair(const std::string &code)
    {
        typeInto("codeField", QString::fromStdString(code));
        click("connectButton");
    }
    // Replaces the field's text by typing, key by key, as the promoter would.
    void typeInto(const QString &name, const QString &text)
    {
        auto *field = item(name);
        QVERIFY2(field, qPrintable(name));
        field->forceActiveFocus();
        field->setProperty("text", QString());
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }
};

} // namespace vt::test
