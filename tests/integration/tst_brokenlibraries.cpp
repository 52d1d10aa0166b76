// The program on an installation whose libraries read with dlopen are broken: LD_LIBRARY_PATH puts
// stand-ins of the same names that export nothing before them. Each path that needs one fails
// with its own error and the library's reason, and loses nothing.

#include "minisign.h"
#include "motionpreference.h"
#include "oggopusencoder.h"
#include "packageinstaller.h"
#include "reviewaudio.h"
#include "scriptedbridge.h"
#include "settle.h"
#include "updateerror.h"
#include "voicestore.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vt;
using vt::test::settle;

namespace {

// The reason a stand-in gives: it was read, and has no such function.
std::string standInReason(const char *soname)
{
    return std::string("broken-libraries/") + soname + ": undefined symbol";
}

bool fromStandIn(const std::string &text, const char *soname)
{
    return text.find(standInReason(soname)) != std::string::npos;
}

// Each library is first read in one test, which expects its one warning.
void expectLibraryWarning(const char *soname)
{
    const QString name = QRegularExpression::escape(QString::fromLatin1(soname));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^" + name + " cannot be used: .*" +
                                            QRegularExpression::escape(
                                                QString::fromStdString(standInReason(soname)))));
}

} // namespace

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
        expectLibraryWarning("libcrypto.so.3");
        const auto saved =
            settle(store()->saveEncrypted({QByteArray("OggS-take"), "audio/ogg; codecs=opus", 30}));
        QVERIFY(!saved.ok());
        QVERIFY2(fromStandIn(*saved.error, "libcrypto.so.3"), saved.error->c_str());
        QVERIFY(m_bridge.items.empty());
        QVERIFY(!VoiceDatabase(dbPath()).read("ref"));

        // A voice sealed earlier, by a working installation.
        m_bridge.items[kVoiceKeyName] = QByteArray(32, 'k').toBase64().toStdString();
        const QByteArray record =
            R"({"enc":{"iv":"AAAAAAAAAAAAAAAA","ct":"c2VhbGVkIHZvaWNlIGFuZCBpdHMgdGFnISE="},)"
            R"("meta":{"mime":"audio/ogg; codecs=opus","durationSec":30,)"
            R"("recordedAt":1767225600000}})";
        VoiceDatabase(dbPath()).write("ref", record);
        const auto loaded = settle(store()->loadRefB64());
        QVERIFY(!loaded.ok());
        QVERIFY2(fromStandIn(*loaded.error, "libcrypto.so.3"), loaded.error->c_str());
        QCOMPARE(VoiceDatabase(dbPath()).read("ref"), std::optional<QByteArray>(record));
        QVERIFY(m_bridge.items.contains(kVoiceKeyName));
    }

    void takeDoesNotBeginAndItsReviewIsSilent()
    {
        expectLibraryWarning("libopusenc.so.0");
        expectLibraryWarning("libopusfile.so.0");
        OggOpusEncoder encoder;
        try {
            encoder.begin(48000, [](const QByteArray &) {});
            QFAIL("the take began without libopusenc");
        } catch (const Error &error) {
            QCOMPARE(error.name(), std::string("EncodingError"));
            QVERIFY2(fromStandIn(error.message(), "libopusenc.so.0"), error.what());
        }
        encoder.finish(); // nothing begun, nothing to end
        QCOMPARE(decodeForReview(QByteArray("OggS-take")), std::nullopt);
    }

    void updatesAreRefused()
    {
        expectLibraryWarning("libsodium.so.23");
        expectLibraryWarning("libarchive.so.13");
        try {
            MinisignPublicKey::parse(
                "untrusted comment: key\nRWQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                "AAAAAAAAAAA\n");
            QFAIL("a key was read without libsodium");
        } catch (const UpdateError &error) {
            QVERIFY2(fromStandIn(error.what(), "libsodium.so.23"), error.what());
        }
        try {
            unpackPackage(QByteArray("package"), m_dir.path().toStdString());
            QFAIL("a package was unpacked without libarchive");
        } catch (const UpdateError &error) {
            QVERIFY2(fromStandIn(error.what(), "libarchive.so.13"), error.what());
        }
    }

    void motionIsFullWithoutGio()
    {
        expectLibraryWarning("libgio-2.0.so.0");
        QCOMPARE(MotionPreference::systemSource()(), false);
    }
};

QTEST_GUILESS_MAIN(BrokenLibrariesTest)
#include "tst_brokenlibraries.moc"
