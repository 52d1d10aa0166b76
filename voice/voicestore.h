#pragma once

#include "json.h"
#include "voicedatabase.h"
#include "voicekeystore.h"
#include "voicesample.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vt {

// The sample as the promoter takes it away: the plain bytes under their file name.
struct VoiceExportFile {
    QByteArray bytes;
    QString mime;
    QString fileName;
};

struct VoiceMeta {
    QString mime;
    double durationSec = 0;
    std::int64_t createdAt = 0; // ms since the epoch
};

// The promoter's one voice sample on this computer. With a key store the sample is kept encrypted
// (AES-256-GCM, the key in the OS credential store); without one as plain base64. The record lives
// in the local database and in memory; when the database fails the store goes on from memory.
class VoiceStore : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<std::int64_t()>;

    // keyStore and database may be null: no encryption, or memory only.
    VoiceStore(std::unique_ptr<VoiceKeyStore> keyStore, std::unique_ptr<VoiceDatabase> database,
               Clock now = {}, QObject *parent = nullptr);
    ~VoiceStore() override;

    // Stores the sample, replacing any earlier one; answers "local:voice:<createdAt in base 36>".
    QCoro::Task<QString> saveEncrypted(VoiceSample sample);
    QCoro::Task<std::optional<Json>> read();
    // Base64 of the plain sample bytes; nullopt when there is none or it cannot be read.
    QCoro::Task<std::optional<QString>> loadRefB64();
    QCoro::Task<std::optional<VoiceMeta>> meta();
    virtual QCoro::Task<bool> exists();
    QCoro::Task<> wipe();
    // The plain sample for a download; nullopt when there is none or it cannot be decrypted.
    QCoro::Task<std::optional<VoiceExportFile>> exportSample();

    static QString sampleReference(std::int64_t createdAt);
    // "vitrella-voice-sample.<ext>" by the first of webm, ogg, mp4, wav found in the MIME type.
    static QString exportFileName(const QString &mime);

Q_SIGNALS:
    void keySettled(); // the shared key operation has finished

private:
    // Only a save makes a key when none is stored. A locked credential store reads as holding
    // none: a read that made one would overwrite, once unlocked, the key of the stored sample.
    enum class KeyUse { Decrypt, Encrypt };
    QCoro::Task<QByteArray> key(KeyUse use);
    QCoro::Task<std::optional<QByteArray>> readOrMakeKey(KeyUse use);

    std::unique_ptr<VoiceKeyStore> m_keyStore;
    std::unique_ptr<VoiceDatabase> m_database;
    Clock m_now;
    std::optional<Json> m_cache;
    bool m_databaseOk;

    // None also after a read that found no key: a later save may still make one.
    enum class KeyState { None, Running, Ready, Failed };
    KeyState m_keyState = KeyState::None;
    QByteArray m_key;
    std::exception_ptr m_keyFailure;
};

} // namespace vt
