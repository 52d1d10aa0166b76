// The settings tab: the voice line, the connected-accounts record over a real settings file, and
// the real scene against the stand-in platform, the test session's Secret Service and a real
// encrypted voice store: the message before a connect, deleting and re-recording the voice, and
// unpairing.

#include "connectedaccounts.h"
#include "credentialstore.h"
#include "emulatorprocess.h"
#include "hostbridge.h"
#include "qmlwarnings.h"
#include "scenefixture.h"
#include "securestoragehandler.h"
#include "settingsviewmodel.h"
#include "settle.h"
#include "testkeychain.h"
#include "testmain.h"
#include "testservices.h"
#include "tokenstore.h"
#include "voicedatabase.h"
#include "voicekeystore.h"
#include "voicestore.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vt;
using vt::test::EmulatorProcess;
using vt::test::kSample;
using vt::test::SceneFixture;
using vt::test::settle;
using Screen = AppRoot::Screen;

// Checks the settings at three levels: SettingsViewModel over a voice store in memory,
// ConnectedAccounts over a QSettings file, and the whole scene over the emulator, the keychain and
// an encrypted voice database. The scene's tests prepare the files first, then open the scene and
// pair, because what is stored decides where pairing leads. They check results from outside,
// through new stores over the same data. init() and cleanup() remove the settings file, the scene
// and the voice between tests, as the folder and the keychain are shared by them all.
class SettingsTest : public QObject
{
    Q_OBJECT
private:
    // The order of these members matters: the scene is built from the emulator's origin, the
    // handler from the credential store and the bridge from the handler.
    EmulatorProcess m_emulator;
    SceneFixture m_scene{m_emulator.origin()};
    KeychainCredentialStore m_credentials{vt::test::kKeychainService};
    SecureStorageHandler m_handler{m_credentials};
    HostBridge m_bridge{m_handler};
    // Holds both the settings file and the voice database for the whole run, so each test has to
    // start from files that were cleared.
    QTemporaryDir m_folder;
    bool m_noSampleRecord = false; // the store says a sample exists but has no record of it

    QString settingsFile() const { return m_folder.filePath("settings.ini"); }
    // Prepares the file as an earlier run would have left it. The key "other" is written every
    // time, so a test can see whether a change spares its neighbours. An invalid value writes no
    // accounts key at all, which is the "nothing stored" case.
    void storeAccounts(const QVariant &value)
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue("other", "kept");
        if (value.isValid())
            settings.setValue(ConnectedAccounts::kSettingsKey, value);
    }
    // Reads through a new QSettings, apart from the object under test. A missing key gives an
    // invalid value, whose text is empty.
    QVariant storedAccounts() const
    {
        return QSettings(settingsFile(), QSettings::IniFormat)
            .value(ConnectedAccounts::kSettingsKey);
    }
    // Also false for a key that is not listed, so a false result alone does not prove that the
    // channel is there; accountsAsStored() checks the list itself.
    static bool connected(const ConnectedAccounts &accounts, const QString &key)
    {
        for (const QVariant &channel : accounts.channels())
            if (channel.toMap()["key"] == key)
                return channel.toMap()["connected"].toBool();
        return false;
    }

    QQuickItem *item(const QString &name) { return m_scene.item(name); }
    // Makes a new store at each call, over the same database file and key storage. What one
    // instance saves another can read, so tests can prepare the voice before the scene opens and
    // examine it afterwards.
    std::unique_ptr<VoiceStore> voiceStore()
    {
        return std::make_unique<VoiceStore>(
            std::make_unique<VoiceKeyStore>(m_bridge),
            std::make_unique<VoiceDatabase>(m_folder.filePath("voice.sqlite")));
    }
    // Pairs through the pairing screen (the sample stored) and opens the settings tab.
    void openSettings()
    {
        // Pairing leads to the feed only if the store reports a sample; without one the wait for
        // the feed below would fail.
        m_scene.pair(m_emulator.pairingCode());
        QTRY_COMPARE(m_scene.root->screen(), Screen::Feed);
        m_scene.root->selectTab(Screen::Settings);
        QTRY_VERIFY(item("screen-settings"));
    }
    // The item has to exist already, since it is used without a check.
    bool enabled(const QString &name) { return item(name)->property("enabled").toBool(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emulator.running());
        // Set before the first scene is opened, so every scene works on the same keychain as the
        // checks made through m_bridge.
        m_scene.context.services.bridge = &m_bridge;
        m_scene.context.services.makeVoiceStore =
            [this](NativeBridge *) -> std::unique_ptr<VoiceStore> {
            // Decided each time a scene asks for its store, so a test may set the flag at any
            // moment before it opens the scene.
            if (m_noSampleRecord)
                return std::make_unique<vt::test::StoredVoice>();
            return voiceStore();
        };
        m_scene.context.services.settingsFile = settingsFile();
    }
    // Leaves the scene closed: each test that needs it first writes the accounts or the voice it
    // wants the scene to find.
    void init()
    {
        vt::test::failOnQmlWarnings();
        QFile::remove(settingsFile());
        m_noSampleRecord = false;
    }
    void cleanup()
    {
        // Closed before the wipe, so the scene is no longer using the voice when it is deleted.
        m_scene.close();
        // Goes through a store of its own, as the test may have failed at any point. A sample left
        // behind would change where the next pairing leads.
        settle(voiceStore()->wipe());
    }

    void voiceLine_data()
    {
        QTest::addColumn<double>("duration"); // < 0: no sample
        QTest::addColumn<QString>("line");
        const auto stored = [](int seconds) {
            return QStringLiteral("Образец записан, %1 с. Хранится только на этом устройстве и на "
                                  "сервер не передаётся.")
                .arg(seconds);
        };
        QTest::newRow("a half rounds up") << 45.5 << stored(46);
        QTest::newRow("less than a half rounds down") << 45.4 << stored(45);
        QTest::newRow("no sample") << -1.0 << QStringLiteral("Образец голоса не записан.");
    }
    void voiceLine()
    {
        QFETCH(double, duration);
        // Keeps the voice in memory, so this test needs neither the scene nor the database.
        const ServicesPtr services = vt::test::servicesWithMemoryVoice();
        if (duration >= 0)
            QVERIFY(settle(services->voiceStore().saveEncrypted({kSample, "audio/ogg", duration}))
                        .ok());
        SettingsViewModel model(services);
        // Even with a sample saved, the model says there is none until load() has been called and
        // answered.
        QCOMPARE(model.voiceLine(), QStringLiteral("Образец голоса не записан."));
        model.load();
        // load() answers later, so the flag is polled. In the row without a sample it is false
        // from the start and the wait ends at once.
        QTRY_COMPARE(model.hasSample(), duration >= 0);
        QTEST(model.voiceLine(), "line");
    }

    // What the stored record makes of each channel.
    void accountsAsStored_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<bool>("telegram");
        QTest::addColumn<bool>("vk");
        QTest::newRow("nothing stored") << QVariant() << false << false;
        QTest::newRow("telegram true") << QVariant(R"({"telegram":true})") << true << false;
        // The closing brace is missing, so the text cannot be parsed and the channel in it does
        // not count.
        QTest::newRow("not JSON") << QVariant(R"({"telegram":true)") << false << false;
        QTest::newRow("an array, not a map") << QVariant(R"([true,true])") << false << false;
        QTest::newRow("a text, not a map") << QVariant(R"("telegram")") << false << false;
        // Values that are not booleans count by the rules of JavaScript: a number other than zero
        // and a text that is not empty are both true, even −2.5.
        QTest::newRow("non-zero number, non-empty text")
            << QVariant(R"({"telegram":-2.5,"vk":"yes"})") << true << true;
        // By the same rules an object or an array is true even when it has nothing in it.
        QTest::newRow("object and array") << QVariant(R"({"telegram":{},"vk":[]})") << true << true;
        QTest::newRow("false and zero")
            << QVariant(R"({"telegram":false,"vk":0})") << false << false;
        QTest::newRow("empty text and null")
            << QVariant(R"({"telegram":"","vk":null})") << false << false;
    }
    void accountsAsStored()
    {
        QFETCH(QVariant, stored);
        storeAccounts(stored);
        QSettings settings(settingsFile(), QSettings::IniFormat);
        const ConnectedAccounts accounts(settings);
        // Both channels are listed, in this order, whatever the record holds, so a damaged record
        // still leaves a usable list.
        const QVariantList channels = accounts.channels();
        QCOMPARE(channels.size(), 2);
        QCOMPARE(channels[0].toMap()["label"].toString(), QStringLiteral("Telegram"));
        QCOMPARE(channels[1].toMap()["label"].toString(), QStringLiteral("ВКонтакте"));
        QTEST(connected(accounts, "telegram"), "telegram");
        QTEST(connected(accounts, "vk"), "vk");
    }

    // A flag the settings cannot store is shown, and lost at the next visit.
    void refusedWriteIsShownButNotKept()
    {
        // A plain file stands where the folder would have to be, so no settings file can be
        // created under it. Unlike removed permissions, this also stops a test run by root.
        QFile blocker(m_folder.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSettings settings(m_folder.filePath("not-a-folder/settings.ini"), QSettings::IniFormat);
        ConnectedAccounts accounts(settings);
        accounts.connectChannel("telegram");
        accounts.acknowledgePrompt();
        QVERIFY(connected(accounts, "telegram"));
        // Reads through the same QSettings object, so this also shows that the refused value was
        // taken back out of it and does not linger there unsaved.
        QCOMPARE(ConnectedAccounts(settings).channels()[0].toMap()["connected"].toBool(), false);
    }

    // Every write is judged by itself: a damaged line in the file, or a write refused earlier,
    // does not make the next change count as refused (and be taken back).
    void laterWritesAfterAnError_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("a damaged line in the file") << "damaged";
        QTest::newRow("a write refused, then the folder is back") << "refused";
    }
    void laterWritesAfterAnError()
    {
        QFETCH(QString, before);
        // Each row has its own folder, because init() removes only the usual settings file and
        // would leave what the other row made.
        const QString folder = m_folder.filePath("later-" + before);
        const QString file = folder + "/settings.ini";
        if (before == "damaged") {
            QVERIFY(QDir().mkpath(folder));
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            // The middle line has no equals sign, so QSettings reports a format error on reading,
            // yet it still takes in the line after it.
            damaged.write("[General]\njunk without an equals sign\nother=kept\n");
        } else {
            QFile blocker(folder); // a file where the folder should be: every write is refused
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // One QSettings object serves the whole row, so an error it met early on is still with it
        // when the later change is judged.
        QSettings settings(file, QSettings::IniFormat);
        ConnectedAccounts accounts(settings);
        if (before == "refused") {
            accounts.connectChannel("vk");
            accounts.acknowledgePrompt();
            // Clears the obstacle after the refusal. The accounts object stays the same, so the
            // next change has to succeed in spite of the earlier one.
            QVERIFY(QFile::remove(folder) && QDir().mkpath(folder));
        }
        accounts.connectChannel("telegram");
        accounts.acknowledgePrompt();
        const QSettings reread(file, QSettings::IniFormat);
        const QString stored = reread.value(ConnectedAccounts::kSettingsKey).toString();
        // Looks for the one flag and not for the whole text, so the row does not depend on what
        // became of the refused "vk".
        QVERIFY2(stored.contains(R"("telegram":true)"), qPrintable(stored));
        QVERIFY(connected(ConnectedAccounts(settings), "telegram"));
        // The file was written anew by the change, and the key that stood after the damaged line
        // has to survive that.
        if (before == "damaged")
            QCOMPARE(reread.value("other").toString(), QStringLiteral("kept"));
    }

    // A change writes the whole map back, compact, with other keys kept and false kept as false.
    void changeWritesTheWholeMap_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QString>("written");
        // The expected texts are compared character by character, so they also fix the form: no
        // spaces, and keys in alphabetical order.
        QTest::newRow("connect beside a connected one")
            << QVariant(R"({"telegram":true})") << "vk" << true << R"({"telegram":true,"vk":true})";
        QTest::newRow("over text that is not JSON")
            << QVariant("telegram=yes") << "telegram" << true << R"({"telegram":true})";
        // The key "max" is not among the listed channels, yet it stays, and as the number 1 rather
        // than true.
        QTest::newRow("disconnect writes false, other keys stay")
            << QVariant(R"({"max":1,"telegram":true})") << "telegram" << false
            << R"({"max":1,"telegram":false})";
        // Only the changed channel is written; "telegram" is not filled in as false.
        QTest::newRow("disconnect over nothing")
            << QVariant() << "vk" << false << R"({"vk":false})";
    }
    void changeWritesTheWholeMap()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, channel);
        QFETCH(bool, connect);
        storeAccounts(stored);
        QSettings settings(settingsFile(), QSettings::IniFormat);
        ConnectedAccounts accounts(settings);
        // Connecting takes two calls, as the flag waits for the message to be dismissed.
        // Disconnecting shows no message and writes at once.
        if (connect) {
            accounts.connectChannel(channel);
            accounts.acknowledgePrompt();
        } else {
            accounts.disconnectChannel(channel);
        }
        // Checks the value shown first and the stored text after it, since one could be right
        // without the other.
        QCOMPARE(connected(accounts, channel), connect);
        QTEST(storedAccounts().toString(), "written");
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("other").toString(),
                 QStringLiteral("kept"));
    }

    // The flag is set only once the message is dismissed; one message at a time.
    void connectWaitsForTheAcknowledgement()
    {
        storeAccounts(R"({"telegram":false})");
        QSettings settings(settingsFile(), QSettings::IniFormat);
        ConnectedAccounts accounts(settings);
        accounts.connectChannel("vk");
        QCOMPARE(accounts.prompt(), QStringLiteral("Здесь откроется окно авторизации ВКонтакте. "
                                                   "Токен сохранится только на этом устройстве."));
        accounts.connectChannel("telegram"); // while the message is up: nothing
        QVERIFY(!connected(accounts, "vk"));
        QCOMPARE(storedAccounts().toString(), R"({"telegram":false})");
        // Connects "vk", the channel the message was about. The request for "telegram" made
        // meanwhile was dropped, not queued.
        accounts.acknowledgePrompt();
        QVERIFY(accounts.prompt().isEmpty());
        QVERIFY(connected(accounts, "vk"));
        QVERIFY(!connected(accounts, "telegram"));
        QCOMPARE(storedAccounts().toString(), R"({"telegram":false,"vk":true})");
        accounts.acknowledgePrompt(); // a second dismissal changes nothing more
        QCOMPARE(storedAccounts().toString(), R"({"telegram":false,"vk":true})");
    }

    // The voice card's buttons without a sample; deleting leads to onboarding all the same.
    void withoutSampleDownloadIsInactive()
    {
        // StoredVoice reports a sample, so pairing gets past onboarding, but it has no record of
        // one for the settings to show.
        m_noSampleRecord = true;
        QVERIFY(m_scene.open());
        openSettings();
        // The line reads the same before and after the answer, so there is no change to poll for;
        // a fixed pause gives a wrong answer time to show.
        QTest::qWait(100); // the metadata's answer
        QCOMPARE(m_scene.text("voiceLine"), QStringLiteral("Образец голоса не записан."));
        QVERIFY(!enabled("downloadButton"));
        QVERIFY(enabled("rerecordButton"));
        QVERIFY(enabled("wipeButton"));
        m_scene.click("wipeButton");
        QTRY_COMPARE(m_scene.root->screen(), Screen::Onboarding);
    }

    void voiceActions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("sampleKept");
        QTest::newRow("re-record keeps the sample until a new one") << "rerecordButton" << true;
        QTest::newRow("delete removes it first") << "wipeButton" << false;
    }
    void voiceActions()
    {
        QFETCH(QString, button);
        QFETCH(bool, sampleKept);
        // Saved before the scene opens, so that pairing leads to the feed and the voice line has a
        // length to show: 45.5 seconds, rounded to 46.
        QVERIFY(settle(voiceStore()->saveEncrypted({kSample, "audio/ogg", 45.5})).ok());
        QVERIFY(m_scene.open());
        openSettings();
        QTRY_VERIFY(m_scene.text("voiceLine").startsWith(QStringLiteral("Образец записан, 46 с.")));
        QVERIFY(enabled("downloadButton"));
        m_scene.click(button);
        QTRY_COMPARE(m_scene.root->screen(), Screen::Onboarding);
        // False in both rows: re-recording counts as having no voice even while the old sample is
        // still stored.
        QCOMPARE(m_scene.root->hasVoice(), false);
        // A query that failed gives the opposite of what is expected, so an error cannot pass for
        // either answer. There is no retry: in the delete row the sample has to be gone by the
        // time onboarding appears.
        QCOMPARE(settle(voiceStore()->exists()).value.value_or(!sampleKept), sampleKept);
    }

    // "Скачать голос" asks where to save, the first time as every time after (the save dialog is
    // made at the first export).
    void downloadAsksWhereToSave()
    {
        QVERIFY(settle(voiceStore()->saveEncrypted({kSample, "audio/ogg", 45.5})).ok());
        QVERIFY(m_scene.open());
        openSettings();
        QTRY_VERIFY(enabled("downloadButton"));
        // Nothing has been exported yet, so the property must still be null; otherwise the first
        // pass below would not be the first use of the dialog.
        QVERIFY(!item("screen-settings")->property("saveDialog").value<QObject *>());
        for (int press = 1; press <= 2; ++press) {
            m_scene.click("downloadButton");
            QObject *dialog = nullptr;
            // The assignment is inside the polled condition, so the property is read again at each
            // try until the dialog exists and is visible.
            QTRY_VERIFY(
                (dialog = item("screen-settings")->property("saveDialog").value<QObject *>()) &&
                dialog->property("visible").toBool());
            QCOMPARE(dialog->property("selectedFile").toUrl().fileName(),
                     QStringLiteral("vitrella-voice-sample.ogg"));
            // Closes the dialog as a cancel would, so no file is written.
            QMetaObject::invokeMethod(dialog, "reject");
            // Waited for, or the next pass could find the dialog still open from this one and
            // succeed without the button doing anything.
            QTRY_VERIFY(!dialog->property("visible").toBool());
        }
    }

    // The message box shows the channel's text; the flag is stored only after OK.
    void connectThroughTheMessageBox()
    {
        storeAccounts(R"({"telegram":true})");
        QVERIFY(settle(voiceStore()->saveEncrypted({kSample, "audio/ogg", 35})).ok());
        QVERIFY(m_scene.open());
        openSettings();
        QCOMPARE(m_scene.text("state-telegram"), QStringLiteral("Подключён"));
        QCOMPARE(m_scene.text("account-telegram"), QStringLiteral("Отключить"));
        QCOMPARE(m_scene.text("state-vk"), QStringLiteral("Не подключён"));
        m_scene.click("account-vk");
        QTRY_VERIFY(item("messageText") && item("messageText")->isVisible());
        QCOMPARE(m_scene.text("messageText"),
                 QStringLiteral("Здесь откроется окно авторизации ВКонтакте. Токен сохранится "
                                "только на этом устройстве."));
        // With the message still up, neither the stored record nor the line on the screen has
        // changed.
        QCOMPARE(storedAccounts().toString(), R"({"telegram":true})");
        QCOMPARE(m_scene.text("state-vk"), QStringLiteral("Не подключён"));
        // Modal: a press on the screen behind reaches nothing.
        m_scene.click(item("account-telegram"));
        // Nothing is expected to happen, so there is nothing to poll for; the pause gives a press
        // that got through time to take effect.
        QTest::qWait(50);
        QVERIFY(item("messageText")->isVisible());
        QCOMPARE(m_scene.text("state-telegram"), QStringLiteral("Подключён"));

        // The key goes to the item with the focus, so it may be sent only once the button has it.
        QTRY_VERIFY(item("messageOk")->hasActiveFocus());
        QTest::keyClick(m_scene.window.get(), Qt::Key_Return);
        QTRY_COMPARE(m_scene.text("state-vk"), QStringLiteral("Подключён"));
        QCOMPARE(storedAccounts().toString(), R"({"telegram":true,"vk":true})");

        // The same button that was blocked behind the message works now, and disconnects without
        // asking.
        m_scene.click("account-telegram");
        QTRY_COMPARE(m_scene.text("state-telegram"), QStringLiteral("Не подключён"));
        QCOMPARE(storedAccounts().toString(), R"({"telegram":false,"vk":true})");

        // The next visit reads the record again.
        m_scene.root->selectTab(Screen::Balance);
        // Waits until the screen is gone, so that the next visit builds a new one and cannot show
        // what the old one remembered.
        QTRY_VERIFY(!item("screen-settings"));
        m_scene.root->selectTab(Screen::Settings);
        QTRY_VERIFY(item("screen-settings"));
        QCOMPARE(m_scene.text("state-telegram"), QStringLiteral("Не подключён"));
        QCOMPARE(m_scene.text("state-vk"), QStringLiteral("Подключён"));
    }

    void unpairForgetsTheCredentials()
    {
        QVERIFY(settle(voiceStore()->saveEncrypted({kSample, "audio/ogg", 35})).ok());
        QVERIFY(m_scene.open());
        openSettings();
        QCOMPARE(m_scene.text("version"), QStringLiteral("Версия 0.1.0"));
        // The outer optional tells whether the read succeeded and the inner one whether a token
        // was found; both are needed here. Without this check the empty result after unpairing
        // would prove nothing.
        QVERIFY(settle(KeychainTokenStore(m_bridge).getRefresh()).value.value_or(std::nullopt));
        m_scene.click("unpairButton");
        // The credentials are checked without a retry further down, so they have to be gone by the
        // time the pairing screen is up.
        QTRY_COMPARE(m_scene.root->screen(), Screen::Pairing);
        QTRY_VERIFY(item("screen-pairing"));
        KeychainTokenStore stored(m_bridge);
        // Expects a read that succeeded and found nothing: the outer optional is filled and the
        // inner one empty. A read that failed leaves the outer one empty and does not compare
        // equal.
        QCOMPARE(settle(stored.getRefresh()).value,
                 std::optional<std::optional<std::string>>(std::optional<std::string>()));
        QCOMPARE(settle(stored.getDeviceId()).value,
                 std::optional<std::optional<std::string>>(std::optional<std::string>()));
        // The access token is asked of the running application's own store, since the checks above
        // cover only what the keychain holds.
        QVERIFY(!m_scene.root->tokenStore().getAccess());
        // The voice stays: the next pairing of this promoter goes straight to the feed.
        QVERIFY(settle(voiceStore()->exists()).value.value_or(false));
    }
};

VT_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
