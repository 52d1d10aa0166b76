// My clips in the real scene against the stand-in platform: a press on a card does nothing, the
// card's menu deletes behind the undo toast, the toast's button brings the clip back, and
// "Открыть" opens the viewer.

#include "emulatorprocess.h"
#include "qmlwarnings.h"
#include "scenefixture.h"
#include "testmain.h"

#include <QTest>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::SceneFixture;
using Screen = AppRoot::Screen;

class MyClipsScreenTest : public QObject
{
    Q_OBJECT
private:
    EmulatorProcess m_emulator;
    SceneFixture m_scene{m_emulator.origin()};

    QQuickItem *item(const QString &name) { return m_scene.item(name); }
    QStringList deletions()
    {
        QStringList lines;
        for (const QString &line : m_emulator.requestLines())
            if (line.startsWith("DELETE"))
                lines << line;
        return lines;
    }
    // Pairs and opens My clips with the platform's two clips laid out.
    void openClips()
    {
        m_scene.pair(m_emulator.pairingCode());
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);
        m_scene.root->selectTab(Screen::Creatives);
        QTRY_VERIFY(item("clip-job-seed-1") && item("clip-job-seed-1")->width() > 0);
        QTRY_VERIFY(item("clip-job-seed-2") && item("clip-job-seed-2")->width() > 0);
    }
    QQuickItem *menuOf(const QString &clip) { return vt::test::findItem(item(clip), "menu"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emulator.running());
        m_scene.context.services.makeVoiceStore = [](NativeBridge *) {
            return std::make_unique<vt::test::StoredVoice>();
        };
    }
    void init()
    {
        vt::test::failOnQmlWarnings();
        m_emulator.reset();
        // No posters: Qt 6.4's software renderer leaks a thumbnail's texture when the window goes
        // soon after its card, and the cards' behaviour does not depend on them.
        for (const char *clip : {"job-seed-1", "job-seed-2"})
            m_emulator.fault({{"method", "GET"},
                              {"path", std::string("/v1/promoter/creatives/") + clip + "/poster"},
                              {"status", 404},
                              {"times", 0}});
        QVERIFY(m_scene.open());
        openClips();
    }
    void cleanup()
    {
        // A tab that sends no request that would still be waiting when the network goes.
        if (m_scene.root && m_scene.root->tabbed())
            m_scene.root->selectTab(Screen::Settings);
        QTRY_VERIFY(item("screen-settings"));
        QTest::qWait(50);
        m_scene.close();
    }

    void cardPressDoesNothing()
    {
        auto *card = item("clip-job-seed-1");
        // The card's description, away from its button and menu.
        m_scene.click(vt::test::findItem(card, "description"));
        QTest::qWait(100);
        QCOMPARE(m_scene.root->screen(), Screen::Creatives);
    }

    void openShowsTheViewer()
    {
        m_scene.click(vt::test::findItem(item("clip-job-seed-2"), "open"));
        QTRY_COMPARE(m_scene.root->screen(), Screen::Viewer);
        QCOMPARE(m_scene.root->jobId(), QStringLiteral("job-seed-2"));
    }

    // The menu's item deletes behind the toast; its undo brings the clip back in its place and
    // nothing is sent.
    void deleteThenUndoThroughTheToast()
    {
        m_scene.click(menuOf("clip-job-seed-1"));
        QTRY_VERIFY(item("deleteItem") && item("deleteItem")->isVisible());
        m_scene.click("deleteItem");
        QTRY_VERIFY(!item("clip-job-seed-1"));
        QTRY_VERIFY(item("undoToast") && item("undoToast")->isVisible());
        QCOMPARE(vt::test::findItem(item("undoToast"), "undoAction") != nullptr, true);
        m_scene.click("undoAction");
        QTRY_VERIFY(item("clip-job-seed-1"));
        QTRY_VERIFY(!item("undoToast"));
        QCOMPARE(item("clips")->property("count").toInt(), 2);
        QTest::qWait(5300); // past the toast's time: nothing goes out
        QCOMPARE(deletions(), QStringList{});
    }

    // Without undo the toast's time runs out and the deletion goes out once.
    void toastExpirySendsTheDeletion()
    {
        m_scene.click(menuOf("clip-job-seed-2"));
        QTRY_VERIFY(item("deleteItem") && item("deleteItem")->isVisible());
        m_scene.click("deleteItem");
        QTRY_VERIFY(item("undoToast"));
        QTRY_VERIFY_WITH_TIMEOUT(!item("undoToast"), 7000);
        QTRY_COMPARE(deletions(), QStringList{"DELETE /v1/promoter/creatives/job-seed-2"});
        QVERIFY(!item("clip-job-seed-2"));
    }
};

VT_TEST_MAIN(MyClipsScreenTest)
#include "tst_myclipsscreen.moc"
