// Saving the voice sample to a file: the proposed name, the bytes written where the promoter
// chooses through the real save dialog, and nothing offered when the sample cannot be read.

#include "qmlwarnings.h"
#include "scenetest.h"
#include "scriptedbridge.h"
#include "settle.h"
#include "testservices.h"
#include "voicekeystore.h"
#include "voicesampledownload.h"
#include "voicestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives VoiceSampleDownload as its callers do: a sample is stored in a VoiceStore, prepare()
// answers later through placeRequested with a proposed file and its folder, and save() writes the
// bytes to the URL it is given. Most tests listen to that signal in place of the dialog; one puts
// the QML dialog between the two calls. Storing must finish before prepare(), and prepare() must
// have answered before save(). Every test builds its own services, while the temporary folder is
// shared by all of them.
Q_IMPORT_QML_PLUGIN(Vitrella_UiPlugin)

using namespace vt;
using vt::test::servicesWith;
using vt::test::servicesWithMemoryVoice;
using vt::test::settle;

class VoiceSampleDownloadTest : public QObject
{
    Q_OBJECT
private:
    // Qt Test runs all the slots on one object, so files left here by one test are still there for
    // the next. It is removed with the object.
    QTemporaryDir m_dir;
    // 5004 bytes, the same under every MIME type, so the proposed extension can come only from the
    // type stored with them.
    const QByteArray m_bytes = QByteArray("OggS") + QByteArray(5000, '\x7f');

    // Both tests that use this path open the same file, so each saves its own sample before it
    // reads one.
    QString databasePath() const { return m_dir.filePath("vitrella-voice.sqlite"); }

private Q_SLOTS:
    void init() { vt::test::failOnQmlWarnings(); }

    void proposedNameFollowsTheType_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("webm with codecs") << "audio/webm;codecs=opus"
                                          << "vitrella-voice-sample.webm";
        QTest::newRow("ogg") << "audio/ogg; codecs=opus"
                             << "vitrella-voice-sample.ogg";
        QTest::newRow("mp4") << "audio/mp4"
                             << "vitrella-voice-sample.mp4";
        QTest::newRow("wav") << "audio/wav"
                             << "vitrella-voice-sample.wav";
        // A type outside the four above still gets a name, with a neutral extension.
        QTest::newRow("anything else") << "audio/mpeg"
                                       << "vitrella-voice-sample.audio";
    }
    void proposedNameFollowsTheType()
    {
        QFETCH(QString, mime);
        const ServicesPtr services = servicesWithMemoryVoice();
        VoiceStore &store = services->voiceStore();
        // settle() waits for the asynchronous save, so the sample is in the store before prepare()
        // looks for it.
        QVERIFY(settle(store.saveEncrypted({m_bytes, mime, 33})).ok());
        VoiceSampleDownload download(services);
        QSignalSpy asked(&download, &VoiceSampleDownload::placeRequested);
        download.prepare();
        QTRY_COMPARE(asked.size(), 1);
        // The signal carries the file's URL first and its folder's second. QTEST reads the
        // expected name from the row's fileName column, so it needs no QFETCH.
        QTEST(asked[0][0].toUrl().fileName(), "fileName");
        // The dialog opens in the file's folder, which exists.
        const QFileInfo file(asked[0][0].toUrl().toLocalFile());
        QCOMPARE(asked[0][1].toUrl(), QUrl::fromLocalFile(file.absolutePath()));
        QVERIFY(file.dir().exists());
    }

    // The proposal never names a file that is there already.
    void proposalTakesAFreeName_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("free") << QStringList{} << "vitrella-voice-sample.ogg"
                              << "vitrella-voice-sample.ogg";
        QTest::newRow("taken") << QStringList{"vitrella-voice-sample.ogg"}
                               << "vitrella-voice-sample.ogg"
                               << "vitrella-voice-sample (1).ogg";
        // The plain name and (1) are both present, so the count goes on to (2). The number goes
        // before the extension.
        QTest::newRow("taken twice")
            << QStringList{"vitrella-voice-sample.ogg", "vitrella-voice-sample (1).ogg"}
            << "vitrella-voice-sample.ogg"
            << "vitrella-voice-sample (2).ogg";
        // Names clash only as a whole, extension included: a .webm beside it leaves the .ogg name
        // free.
        QTest::newRow("another type is no clash")
            << QStringList{"vitrella-voice-sample.webm"} << "vitrella-voice-sample.ogg"
            << "vitrella-voice-sample.ogg";
    }
    void proposalTakesAFreeName()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        QTemporaryDir folder;
        for (const QString &file : present) {
            QFile existing(folder.filePath(file));
            // Opening for writing creates an empty file, which is enough: only its presence
            // matters.
            QVERIFY(existing.open(QIODevice::WriteOnly));
        }
        QCOMPARE(VoiceSampleDownload::freeFileName(QDir(folder.path()), name), proposed);
    }

    void dialogWritesTheBytesWhereChosen()
    {
        // The promoter's documents folder is a fresh one of this test.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", m_dir.path().toUtf8());
        // A failed QVERIFY returns from the test early; the guard puts HOME back then too, so
        // later tests don't run with this one's folder.
        auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        QVERIFY(QDir(m_dir.path()).mkpath("Documents"));
        const QString proposed = m_dir.filePath("Documents/vitrella-voice-sample.ogg");

        // Declared before the services, so it outlives the key store built on it.
        test::ScriptedBridge bridge;
        const ServicesPtr services = servicesWith(
            std::make_unique<VoiceStore>(std::make_unique<VoiceKeyStore>(bridge),
                                         std::make_unique<VoiceDatabase>(databasePath())));
        QVERIFY(
            settle(services->voiceStore().saveEncrypted({m_bytes, "audio/ogg; codecs=opus", 33}))
                .ok());
        VoiceSampleDownload download(services);

        QQuickWindow window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQmlEngine engine;
        engine.setImportPathList({"qrc:/qt/qml", QLibraryInfo::path(QLibraryInfo::QmlImportsPath)});
        QQmlComponent component(&engine);
        component.setData("import Vitrella.Ui\nVoiceSampleSaveDialog {}", QUrl("qrc:/test/D.qml"));
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        // Declared after the download, the window and the engine, so the dialog is destroyed
        // before the objects it was given or created by.
        std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
            {{"download", QVariant::fromValue(&download)},
             {"parentWindow", QVariant::fromValue(&window)}}));
        QVERIFY(dialog);

        download.prepare();
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("selectedFile").toUrl(), QUrl::fromLocalFile(proposed));
        QCOMPARE(dialog->property("currentFolder").toUrl(),
                 QUrl::fromLocalFile(m_dir.filePath("Documents")));
        // The name field is looked up among the window's own items, so this works only with a
        // dialog drawn in Qt Quick, not with the platform's native one.
        auto *nameField = vt::test::findItem(window.contentItem(), "fileNameTextField");
        QVERIFY(nameField);
        QTRY_COMPARE(nameField->property("text").toString(), "vitrella-voice-sample.ogg");

        // The promoter keeps the proposal and presses Save.
        QSignalSpy saved(&download, &VoiceSampleDownload::saved);
        QMetaObject::invokeMethod(dialog.get(), "accept");
        QTRY_COMPARE(saved.size(), 1);
        QFile file(proposed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_bytes);

        // A second export proposes a free name beside the first, which stays as it is.
        QSignalSpy asked(&download, &VoiceSampleDownload::placeRequested);
        download.prepare();
        QTRY_COMPARE(asked.size(), 1);
        // The first export now occupies the plain name in Documents, so the proposal moves on to
        // (1).
        QCOMPARE(asked[0][0].toUrl().fileName(), "vitrella-voice-sample (1).ogg");
        QMetaObject::invokeMethod(dialog.get(), "reject");
    }

    void failedWriteSaysSoAndKeepsTheBytes()
    {
        const ServicesPtr services = servicesWithMemoryVoice();
        VoiceStore &store = services->voiceStore();
        QVERIFY(settle(store.saveEncrypted({m_bytes, "audio/ogg", 33})).ok());
        VoiceSampleDownload download(services);
        QSignalSpy asked(&download, &VoiceSampleDownload::placeRequested);
        download.prepare();
        QTRY_COMPARE(asked.size(), 1);
        // The parent folder does not exist, so the file cannot be opened. The checks follow with
        // no wait: save() has to be finished when it returns.
        download.save(QUrl::fromLocalFile(m_dir.filePath("no-such-folder/sample.ogg")));
        QVERIFY(download.error().startsWith("Не удалось сохранить файл: "));
        // The failed save must not have created the missing folder either.
        QVERIFY(!QFile::exists(m_dir.filePath("no-such-folder")));
        // Another place works with the same bytes.
        const QString retry = m_dir.filePath("retry.ogg");
        // There is no second prepare(): the bytes read by the first must survive the failed save.
        download.save(QUrl::fromLocalFile(retry));
        QFile file(retry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_bytes);
    }

    void unreadableSampleOffersNothing()
    {
        test::ScriptedBridge bridge;
        {
            // The inner scope destroys this store, and its database with it, before another store
            // opens the same file.
            VoiceStore writer(std::make_unique<VoiceKeyStore>(bridge),
                              std::make_unique<VoiceDatabase>(databasePath()));
            QVERIFY(settle(writer.saveEncrypted({m_bytes, "audio/ogg", 33})).ok());
        }
        // The encrypted record, read by a store that has no key store.
        const ServicesPtr services = servicesWith(
            std::make_unique<VoiceStore>(nullptr, std::make_unique<VoiceDatabase>(databasePath())));
        // Shows that the record is there, so the silence checked below comes from a sample that
        // cannot be read and not from an empty database.
        QVERIFY(*settle(services->voiceStore().exists()).value);
        VoiceSampleDownload download(services);
        QSignalSpy asked(&download, &VoiceSampleDownload::placeRequested);
        download.prepare();
        // An absence cannot be polled for: QTRY_COMPARE with 0 would pass at once, before
        // prepare() had time to answer.
        QTest::qWait(100);
        QCOMPARE(asked.size(), 0);
        // An unreadable sample is passed over silently, unlike a failed write, which sets error().
        QVERIFY(download.error().isEmpty());
    }
};

QTEST_MAIN(VoiceSampleDownloadTest)
#include "tst_voicesampledownload.moc"
