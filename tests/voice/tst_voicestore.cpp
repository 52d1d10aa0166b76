// The voice store over a real SQLite file and the Secret Service of the test session.

#include "credentialstore.h"
#include "hostbridge.h"
#include "securestoragehandler.h"
#include "settle.h"
#include "testkeychain.h"
#include "voicestore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace vt;
using vt::test::settle;

namespace {

// The host bridge, counting the writes of the voice key.
class CountingBridge final : public NativeBridge
{
public:
    explicit CountingBridge(NativeBridge &inner)
        : m_inner(inner)
    {}
    int keyWrites = 0;
    // Reads of the voice key that find nothing, as from a locked credential store whose unlock
    // prompt the promoter dismissed.
    int lockedReads = 0;
    // When set, the next write of the voice key is followed at once by a write of this one.
    std::string racingKey;

    QCoro::Task<Json> invoke(std::string command, Json args) override
    {
        const bool voiceKey = args.value("key", std::string()) == kVoiceKeyName;
        if (command == "secure_set" && voiceKey) {
            ++keyWrites;
            // Another copy of the program stores its own key just after this one.
            if (!racingKey.empty()) {
                co_await m_inner.invoke(command, args);
                args = Json{{"key", kVoiceKeyName}, {"value", std::exchange(racingKey, {})}};
            }
        }
        if (command == "secure_get" && voiceKey && lockedReads > 0) {
            --lockedReads;
            co_return Json(nullptr);
        }
        co_return co_await m_inner.invoke(std::move(command), std::move(args));
    }

private:
    NativeBridge &m_inner;
};

QByteArray distinctiveSample()
{
    QByteArray bytes("OggS-vitrella-test-voice-");
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 131 + 7) % 251));
    return bytes;
}

} // namespace

class VoiceStoreTest : public QObject
{
    Q_OBJECT
private:
    KeychainCredentialStore m_credentials{vt::test::kKeychainService};
    SecureStorageHandler m_handler{m_credentials};
    HostBridge m_host{m_handler};
    CountingBridge m_bridge{m_host};
    std::unique_ptr<QTemporaryDir> m_dir;
    const QByteArray m_sample = distinctiveSample();

    QString dbPath() const { return m_dir->filePath("data/vitrella-voice.sqlite"); }
    std::unique_ptr<VoiceStore> store(bool withKeys = true, QString path = {})
    {
        return std::make_unique<VoiceStore>(
            withKeys ? std::make_unique<VoiceKeyStore>(m_bridge) : nullptr,
            std::make_unique<VoiceDatabase>(path.isEmpty() ? dbPath() : path));
    }
    Json storedRecord(const QString &path = {})
    {
        const auto raw = VoiceDatabase(path.isEmpty() ? dbPath() : path).read("ref");
        return raw ? Json::parse(raw->toStdString()) : Json();
    }
    VoiceSample sample() { return {m_sample, "audio/ogg; codecs=opus", 31.25}; }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        settle(secureDelete(m_host, kVoiceKeyName));
        m_bridge.keyWrites = 0;
        m_bridge.lockedReads = 0;
    }
    void cleanupTestCase() { settle(secureDelete(m_host, kVoiceKeyName)); }

    void roundTripReturnsExactlyTheRecordedBytes()
    {
        auto voice = store();
        const auto reference = settle(voice->saveEncrypted(sample()));
        QVERIFY(reference.ok());
        QVERIFY(reference.value->startsWith("local:voice:"));
        const Json record = storedRecord();
        QVERIFY(record.contains("enc") && !record.contains("b64"));
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(record["enc"]["iv"])).size(), 12);
        QCOMPARE(record["meta"]["mime"].get<std::string>(), std::string("audio/ogg; codecs=opus"));
        QCOMPARE(record["meta"]["durationSec"].get<double>(), 31.25);

        auto fresh = store(); // as after a restart
        QCOMPARE(*settle(fresh->loadRefB64()).value, std::optional<QString>(m_sample.toBase64()));
        QCOMPARE(settle(fresh->meta()).value->value().durationSec, 31.25);
    }

    void twoSavesOneKeyTwoIvs()
    {
        auto voice = store();
        QVERIFY(settle(voice->saveEncrypted(sample())).ok());
        const auto firstIv = storedRecord()["enc"]["iv"];
        const auto key = *settle(secureGet(m_host, kVoiceKeyName)).value;
        QVERIFY(settle(voice->saveEncrypted({"second take", "audio/webm", 40})).ok());
        QVERIFY(storedRecord()["enc"]["iv"] != firstIv);
        QCOMPARE(*settle(secureGet(m_host, kVoiceKeyName)).value, key);
        QCOMPARE(key->size(), std::size_t(44));
        QCOMPARE(m_bridge.keyWrites, 1);
        QCOMPARE(*settle(store()->loadRefB64()).value,
                 std::optional<QString>(QByteArray("second take").toBase64()));
    }

    void lostKeyLeavesAnUnreadableSampleUntilTheNextSave()
    {
        QVERIFY(settle(store()->saveEncrypted(sample())).ok());
        settle(secureDelete(m_host, kVoiceKeyName));
        auto restarted = store();
        QVERIFY(*settle(restarted->exists()).value);
        QVERIFY(settle(restarted->meta()).value->has_value());
        QCOMPARE(*settle(restarted->loadRefB64()).value, std::nullopt);
        QVERIFY(!settle(secureGet(m_host, kVoiceKeyName)).value->has_value()); // reading makes none
        QVERIFY(settle(restarted->saveEncrypted(sample())).ok());
        QVERIFY(settle(secureGet(m_host, kVoiceKeyName)).value->has_value()); // the save made one
        QCOMPARE(m_bridge.keyWrites, 2);
        QCOMPARE(*settle(store()->loadRefB64()).value, std::optional<QString>(m_sample.toBase64()));
    }

    // With the key lost, a load and a save asked for at once: the load finds no key and makes
    // none, the save makes the one key.
    void loadAndSaveTogetherWithTheKeyLost()
    {
        QVERIFY(settle(store()->saveEncrypted(sample())).ok());
        settle(secureDelete(m_host, kVoiceKeyName));
        auto restarted = store();
        auto load = restarted->loadRefB64();
        auto save = restarted->saveEncrypted(sample());
        QCOMPARE(*settle(std::move(load)).value, std::nullopt);
        QVERIFY(settle(std::move(save)).ok());
        QCOMPARE(m_bridge.keyWrites, 2);
        QCOMPARE(*settle(store()->loadRefB64()).value, std::optional<QString>(m_sample.toBase64()));
    }

    // The credential store is locked and the promoter dismisses its prompt: the key reads as
    // absent. The sample cannot be had this time, but its key is not replaced, so once the store
    // is unlocked the sample is there again.
    void lockedStoreKeepsTheKeyOfTheStoredSample()
    {
        QVERIFY(settle(store()->saveEncrypted(sample())).ok());
        const auto key = *settle(secureGet(m_host, kVoiceKeyName)).value;
        auto restarted = store();
        m_bridge.lockedReads = 1;
        QCOMPARE(*settle(restarted->loadRefB64()).value, std::nullopt);
        QCOMPARE(*settle(secureGet(m_host, kVoiceKeyName)).value, key);
        QCOMPARE(m_bridge.keyWrites, 1);
        // Asked again in the same run, once the store answers: the sample is there.
        QCOMPARE(*settle(restarted->loadRefB64()).value,
                 std::optional<QString>(m_sample.toBase64()));
    }

    void failingDatabaseKeepsTheSampleInMemoryOnly()
    {
        const QString unusable = "/proc/vitrella-voice.sqlite"; // nothing can be created there
        auto voice = store(true, unusable);
        const auto reference = settle(voice->saveEncrypted(sample()));
        QVERIFY(reference.ok());
        QCOMPARE(*settle(voice->loadRefB64()).value, std::optional<QString>(m_sample.toBase64()));
        QVERIFY(!*settle(store(true, unusable)->exists()).value); // gone after a restart
    }

    // A file that is no database is set aside and a new one takes its place: the sample recorded
    // next outlives the run, and the old bytes are still there to look at.
    void damagedFileIsSetAsideForANewDatabase_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("garbage") << QByteArray(8192, '\x5a');
        QByteArray header("SQLite format 3");
        header.append('\0');
        QTest::newRow("a database's header over garbage") << header + QByteArray(4080, '\x7f');
    }
    void damagedFileIsSetAsideForANewDatabase()
    {
        QFETCH(QByteArray, damaged);
        QDir().mkpath(QFileInfo(dbPath()).absolutePath());
        {
            QFile file(dbPath());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size());
        }

        auto voice = store();
        QVERIFY(!*settle(voice->exists()).value);
        QVERIFY(settle(voice->saveEncrypted(sample())).ok());
        QCOMPARE(*settle(store()->loadRefB64()).value, std::optional<QString>(m_sample.toBase64()));

        const QDir folder = QFileInfo(dbPath()).absoluteDir();
        const auto aside = folder.entryList({"vitrella-voice.sqlite.damaged-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(folder.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);

        // Deleting the sample deletes the copy set aside too: it may hold an older one.
        QVERIFY(settle(store()->wipe()).ok());
        QCOMPARE(folder.entryList({"vitrella-voice.sqlite.damaged-*"}, QDir::Files), QStringList());
    }

    void plainFormWithoutAKeyStore()
    {
        auto voice = store(false);
        QVERIFY(settle(voice->saveEncrypted(sample())).ok());
        const Json record = storedRecord();
        QCOMPARE(record["b64"].get<std::string>(), m_sample.toBase64().toStdString());
        QVERIFY(!record.contains("enc"));
        QCOMPARE(*settle(store(false)->loadRefB64()).value,
                 std::optional<QString>(m_sample.toBase64()));
        QCOMPARE(m_bridge.keyWrites, 0);
    }

    void encryptedRecordWithoutAKeyStore()
    {
        QVERIFY(settle(store()->saveEncrypted(sample())).ok());
        auto plain = store(false);
        QVERIFY(*settle(plain->exists()).value);
        QCOMPARE(*settle(plain->loadRefB64()).value, std::nullopt);
    }

    void wipeKeepsTheKey()
    {
        auto voice = store();
        QVERIFY(settle(voice->saveEncrypted(sample())).ok());
        QVERIFY(settle(voice->wipe()).ok());
        QVERIFY(!*settle(voice->exists()).value);
        QVERIFY(!*settle(store()->exists()).value);
        QVERIFY(settle(secureGet(m_host, kVoiceKeyName)).value->has_value());
    }

    // Two copies of the program making a key at the same moment: the sample is encrypted with the
    // key the store kept, so the next start reads it.
    void keyStoredMeanwhileByAnotherCopyIsTheOneUsed()
    {
        const QByteArray theirs(32, '\x5c');
        m_bridge.racingKey = theirs.toBase64().toStdString();
        QVERIFY(settle(store()->saveEncrypted(sample())).ok());
        QCOMPARE(*settle(secureGet(m_host, kVoiceKeyName)).value,
                 std::optional<std::string>(theirs.toBase64().toStdString()));
        QCOMPARE(*settle(store()->loadRefB64()).value, std::optional<QString>(m_sample.toBase64()));
    }

    void sharedKeyOperationMakesOneKey()
    {
        auto voice = store();
        auto first = voice->saveEncrypted(sample());
        auto second = voice->saveEncrypted(sample());
        QVERIFY(settle(std::move(first)).ok());
        QVERIFY(settle(std::move(second)).ok());
        QCOMPARE(m_bridge.keyWrites, 1);
    }

    // The file and its folder are this user's only, whether made here or found with wider modes.
    void databaseModes_data()
    {
        QTest::addColumn<int>("foundFolderMode"); // 0: nothing there yet
        QTest::addColumn<int>("foundFileMode");
        QTest::newRow("made here") << 0 << 0;
        QTest::newRow("found open to all") << 0755 << 0644;
        QTest::newRow("found writable by the group") << 0770 << 0660;
    }
    void databaseModes()
    {
        QFETCH(int, foundFolderMode);
        QFETCH(int, foundFileMode);
        const QByteArray folder = QFileInfo(dbPath()).absolutePath().toLocal8Bit();
        const QByteArray file = dbPath().toLocal8Bit();
        if (foundFolderMode) {
            QVERIFY(::mkdir(folder.constData(), foundFolderMode) == 0);
            ::chmod(folder.constData(), foundFolderMode); // whatever the umask
            const int made = ::open(file.constData(), O_CREAT | O_WRONLY, foundFileMode);
            QVERIFY(made >= 0);
            ::close(made);
            ::chmod(file.constData(), foundFileMode);
        }
        QVERIFY(settle(store()->saveEncrypted(sample())).ok());
        struct stat status {
        };
        QVERIFY(::stat(folder.constData(), &status) == 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        QVERIFY(::stat(file.constData(), &status) == 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
    }

    // A replaced sample's encrypted bytes are overwritten in the file, not left in a free page.
    void replacedSampleLeavesNoBytes()
    {
        QVERIFY(settle(store()->saveEncrypted(sample())).ok());
        const auto first =
            QByteArray::fromStdString(storedRecord()["enc"]["ct"].get<std::string>()).left(48);
        QVERIFY(settle(store()->saveEncrypted(sample())).ok());
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(first));
    }

    void databaseFileIsPrivateAndNothingHoldsThePlainSample()
    {
        QVERIFY(settle(store()->saveEncrypted(sample())).ok());
        QCOMPARE(QFile(dbPath()).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        const QByteArray needle = m_sample.mid(0, 64);
        const QByteArray needle64 = m_sample.toBase64().mid(0, 64);
        for (const QString &root :
             {m_dir->path(), QStandardPaths::writableLocation(QStandardPaths::TempLocation),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)}) {
            QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (file.size() > 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray content = file.readAll();
                QVERIFY2(!content.contains(needle) && !content.contains(needle64),
                         qPrintable(file.fileName()));
            }
        }
    }

    // A damaged database: the record's fields hold values of other kinds. The store answers as for
    // a missing sample instead of failing.
    void damagedMetaIsNoSample_data()
    {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<bool>("readable");
        QTest::newRow("intact") << QByteArray(
                                       R"({"mime":"audio/ogg","durationSec":31.5,"createdAt":1})")
                                << true;
        QTest::newRow("mime a number") << QByteArray(R"({"mime":7,"durationSec":31.5})") << false;
        QTest::newRow("duration a text")
            << QByteArray(R"({"mime":"audio/ogg","durationSec":"31"})") << false;
        QTest::newRow("created at a float")
            << QByteArray(R"({"mime":"audio/ogg","createdAt":1.5})") << false;
        QTest::newRow("created at nested")
            << QByteArray(R"({"mime":"audio/ogg","createdAt":[[1]]})") << false;
    }
    void damagedMetaIsNoSample()
    {
        QFETCH(QByteArray, meta);
        QFETCH(bool, readable);
        VoiceDatabase(dbPath()).write("ref", R"({"b64":"AAEC","meta":)" + meta + "}");
        const auto described = settle(store(false)->meta());
        QVERIFY(described.ok());
        QCOMPARE(described.value->has_value(), readable);
    }

    // A record of another shape is no sample either: after pairing the promoter records one
    // rather than landing on tabs that have no voice to work with.
    void recordOfAnotherShapeIsNoSample_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("sample");
        const QByteArray meta = R"("meta":{"mime":"audio/ogg","durationSec":31.5,"createdAt":1})";
        QTest::newRow("plain") << R"({"b64":"AAEC",)" + meta + "}" << true;
        QTest::newRow("encrypted") << R"({"enc":{"iv":"AAEC","ct":"AAEC"},)" + meta + "}" << true;
        QTest::newRow("plain a number") << R"({"b64":42,)" + meta + "}" << false;
        QTest::newRow("encrypted a text") << R"({"enc":"AAEC",)" + meta + "}" << false;
        QTest::newRow("encrypted without its parts") << R"({"enc":{"iv":1},)" + meta + "}" << false;
        QTest::newRow("no sample bytes") << "{" + meta + "}" << false;
        QTest::newRow("meta a list")
            << QByteArray(R"({"b64":"AAEC","meta":["audio/ogg",35]})") << false;
        QTest::newRow("a list") << QByteArray(R"(["AAEC"])") << false;
        QTest::newRow("not JSON") << QByteArray("\x01garbage") << false;
    }
    void recordOfAnotherShapeIsNoSample()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, sample);
        VoiceDatabase(dbPath()).write("ref", record);
        const auto exists = settle(store()->exists());
        QVERIFY(exists.ok());
        QCOMPARE(*exists.value, sample);
    }

    void referencesAndExportNames()
    {
        QCOMPARE(VoiceStore::sampleReference(1767225600000),
                 QStringLiteral("local:voice:mjuohs00"));
        const QList<QPair<QString, QString>> names{
            {"audio/webm", "vitrella-voice-sample.webm"},
            {"audio/webm;codecs=opus", "vitrella-voice-sample.webm"},
            {"audio/ogg; codecs=opus", "vitrella-voice-sample.ogg"},
            {"audio/mp4", "vitrella-voice-sample.mp4"},
            {"audio/wav", "vitrella-voice-sample.wav"},
            {"audio/mpeg", "vitrella-voice-sample.audio"},
        };
        for (const auto &[mime, name] : names)
            QCOMPARE(VoiceStore::exportFileName(mime), name);
    }
};

QTEST_GUILESS_MAIN(VoiceStoreTest)
#include "tst_voicestore.moc"
