// The program on an installation whose libraries read with dlopen are there but export nothing:
// LD_LIBRARY_PATH puts stand-ins that export nothing before them. Each path that needs one fails
// with its own error and the library's name, and loses nothing.

#include "minisign.h"
#include "motionpreference.h"
#include "oggopusencoder.h"
#include "packageinstaller.h"
#include "reviewaudio.h"
#include "scriptedbridge.h"
#include "settle.h"
#include "updateerror.h"
#include "voicestore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vt;
using vt::test::settle;

class BrokenLibrariesTest : public QObject
{
    Q_OBJECT
private:
    vt::test::ScriptedBridge m_bridge;
    QTemporaryDir m_dir;

    QString dbPath() const { return m_dir.filePath("vitrella-voice.sqlite"); }
    std::unique_ptr<VoiceStore> store()
    {
        return std::make_unique<VoiceStore>(std::make_unique<VoiceKeyStore>(m_bridge),
                                            std::make_unique<VoiceDatabase>(dbPath()));
    }

private Q_SLOTS:
    // Without libcrypto a take is not stored in any form, and a stored voice is not taken for a
    // damaged one, which the promoter would be asked to record again.
    void voiceIsNeitherSealedNorTakenForDamaged()
    {
        const auto saved =
            settle(store()->saveEncrypted({QByteArray("OggS-take"), "audio/ogg; codecs=opus", 30}));
        QVERIFY(!saved.ok());
        QVERIFY2(saved.error->find("libcrypto.so.3") != std::string::npos, saved.error->c_str());
        QVERIFY(m_bridge.items.empty());
        QVERIFY(!VoiceDatabase(dbPath()).read("ref"));

        // A voice sealed earlier, by a working installation.
        m_bridge.items[kVoiceKeyName] = QByteArray(32, 'k').toBase64().toStdString();
        const QByteArray record =
            R"({"enc":{"iv":"AAAAAAAAAAAAAAAA","ct":"c2VhbGVkIHZvaWNlIGFuZCBpdHMgdGFnISE="},)"
            R"("meta":{"mime":"audio/ogg; codecs=opus","durationSec":30,"recordedAt":1767225600000}})";
        VoiceDatabase(dbPath()).write("ref", record);
        const auto loaded = settle(store()->loadRefB64());
        QVERIFY(!loaded.ok());
        QVERIFY2(loaded.error->find("libcrypto.so.3") != std::string::npos, loaded.error->c_str());
        QCOMPARE(VoiceDatabase(dbPath()).read("ref"), std::optional<QByteArray>(record));
        QVERIFY(m_bridge.items.contains(kVoiceKeyName));
    }

    void takeDoesNotBeginAndItsReviewIsSilent()
    {
        OggOpusEncoder encoder;
        try {
            encoder.begin(48000, [](const QByteArray &) {});
            QFAIL("the take began without libopusenc");
        } catch (const Error &error) {
            QCOMPARE(error.name(), std::string("EncodingError"));
            QVERIFY2(error.message().find("libopusenc.so.0") != std::string::npos, error.what());
        }
        encoder.finish(); // nothing begun, nothing to end
        QCOMPARE(decodeForReview(QByteArray("OggS-take")), std::nullopt);
    }

    void updatesAreRefused()
    {
        try {
            MinisignPublicKey::parse(
                "untrusted comment: key\nRWQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                "AAAAAAAAAAA\n");
            QFAIL("a key was read without libsodium");
        } catch (const UpdateError &error) {
            QVERIFY2(std::string(error.what()).find("libsodium.so.23") != std::string::npos,
                     error.what());
        }
        try {
            unpackPackage(QByteArray("package"), m_dir.path().toStdString());
            QFAIL("a package was unpacked without libarchive");
        } catch (const UpdateError &error) {
            QVERIFY2(std::string(error.what()).find("libarchive.so.13") != std::string::npos,
                     error.what());
        }
    }

    void motionIsFullWithoutGio() { QCOMPARE(MotionPreference::systemSource()(), false); }
};

QTEST_GUILESS_MAIN(BrokenLibrariesTest)
#include "tst_brokenlibraries.moc"
