#include "voicestore.h"

#include "aesgcm.h"
#include "error.h"
#include "voicedatabase.h"
#include "voicekeystore.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QPointer>

namespace vt {
namespace {

const QString kRecordKey = QStringLiteral("ref");

std::string base64(const QByteArray &bytes)
{
    return bytes.toBase64().toStdString();
}

std::optional<QByteArray> fromBase64(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(value.get<std::string>()),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// The record carries sample bytes in one of the forms loadRefB64() reads.
bool holdsSampleBytes(const Json &record)
{
    if (!record.is_object())
        return false;
    if (const auto enc = record.find("enc"); enc != record.end()) {
        return enc->is_object() && enc->contains("iv") && enc->at("iv").is_string() &&
               enc->contains("ct") && enc->at("ct").is_string();
    }
    const auto plain = record.find("b64");
    return plain != record.end() && plain->is_string();
}

} // namespace

VoiceStore::VoiceStore(std::unique_ptr<VoiceKeyStore> keyStore,
                       std::unique_ptr<VoiceDatabase> database, Clock now, QObject *parent)
    : QObject(parent)
    , m_keyStore(std::move(keyStore))
    , m_database(std::move(database))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
    , m_databaseOk(m_database != nullptr)
{}

VoiceStore::~VoiceStore() = default;

QString VoiceStore::sampleReference(std::int64_t createdAt)
{
    return QStringLiteral("local:voice:") + QString::number(createdAt, 36);
}

QString VoiceStore::exportFileName(const QString &mime)
{
    for (const char *extension : {"webm", "ogg", "mp4", "wav"}) {
        if (mime.contains(QLatin1String(extension)))
            return QStringLiteral("vitrella-voice-sample.") + QLatin1String(extension);
    }
    return QStringLiteral("vitrella-voice-sample.audio");
}

QCoro::Task<std::optional<QByteArray>> VoiceStore::readOrMakeKey(KeyUse use)
{
    const auto stored = co_await m_keyStore->get();
    if (stored && !stored->empty()) {
        const auto raw = QByteArray::fromBase64Encoding(QByteArray::fromStdString(*stored),
                                                        QByteArray::AbortOnBase64DecodingErrors);
        if (!raw || raw.decoded.size() != 32)
            throw Error("Error", "the stored voice key is not a usable AES-256 key");
        co_return QByteArray(raw.decoded);
    }
    if (use == KeyUse::Decrypt)
        co_return std::nullopt;
    const QByteArray fresh = randomBytes(32);
    // Only a key that is in the credential store ever encrypts a sample: read it back, since a
    // second copy of the program may have stored its own at the same moment, and the key the
    // store kept is the one every later start reads.
    co_await m_keyStore->set(base64(fresh));
    co_return co_await readOrMakeKey(KeyUse::Decrypt);
}

// One key operation at a time, shared by everyone who asks meanwhile; its key, or its failure,
// stands until the next start. Finding no key does not: the next request reads again.
QCoro::Task<QByteArray> VoiceStore::key(KeyUse use)
{
    if (!m_keyStore)
        throw Error("Error", "voice keyStore unavailable");
    QPointer<VoiceStore> self(this);
    for (;;) {
        if (m_keyState == KeyState::Ready)
            co_return QByteArray(m_key);
        if (m_keyState == KeyState::Failed)
            std::rethrow_exception(m_keyFailure); // not retried until the next start
        if (m_keyState == KeyState::Running) {
            co_await qCoro(this, &VoiceStore::keySettled);
            if (!self)
                throw Error("Error", "voice keyStore unavailable");
            if (m_keyState == KeyState::None && use == KeyUse::Decrypt)
                throw Error("Error", "no voice key is stored");
            continue;
        }
        m_keyState = KeyState::Running;
        std::optional<QByteArray> found;
        try {
            found = co_await readOrMakeKey(use);
        } catch (...) {
            if (!self)
                throw;
            m_keyFailure = std::current_exception();
            m_keyState = KeyState::Failed;
        }
        if (!self) {
            if (!found)
                throw Error("Error", "no voice key is stored");
            co_return *found;
        }
        if (m_keyState == KeyState::Running) {
            m_keyState = found ? KeyState::Ready : KeyState::None;
            if (found)
                m_key = *found;
        }
        Q_EMIT keySettled();
        if (m_keyState == KeyState::None)
            throw Error("Error", "no voice key is stored");
    }
}

QCoro::Task<QString> VoiceStore::saveEncrypted(VoiceSample sample)
{
    const std::int64_t createdAt = m_now();
    Json meta = Json::object();
    meta["mime"] = sample.mime.toStdString();
    meta["durationSec"] = sample.durationSec;
    meta["createdAt"] = createdAt;

    Json record = Json::object();
    if (m_keyStore) {
        QPointer<VoiceStore> self(this);
        const QByteArray key = co_await this->key(KeyUse::Encrypt);
        if (!self)
            throw Error("Error", "the voice store is gone");
        const QByteArray iv = randomBytes(12);
        record["enc"] = {{"iv", base64(iv)}, {"ct", base64(encryptAesGcm(key, iv, sample.bytes))}};
    } else {
        record["b64"] = base64(sample.bytes);
    }
    record["meta"] = meta;

    m_cache = record; // a read during the write already sees it
    if (m_databaseOk) {
        try {
            m_database->write(kRecordKey, QByteArray::fromStdString(record.dump()));
        } catch (const std::exception &) {
            m_databaseOk = false; // from now on the sample lives in memory only
        }
    }
    co_return sampleReference(createdAt);
}

QCoro::Task<std::optional<Json>> VoiceStore::read()
{
    if (!m_cache && m_databaseOk) {
        try {
            if (const auto stored = m_database->read(kRecordKey))
                m_cache = Json::parse(stored->toStdString(), nullptr, false);
        } catch (const std::exception &) {
            m_databaseOk = false;
        }
    }
    co_return std::optional<Json>(m_cache);
}

QCoro::Task<std::optional<QString>> VoiceStore::loadRefB64()
{
    QPointer<VoiceStore> self(this);
    const auto record = co_await read();
    if (!record || !record->is_object())
        co_return std::nullopt;
    if (record->contains("enc")) {
        if (!m_keyStore || !record->at("enc").is_object())
            co_return std::nullopt;
        const Json &enc = record->at("enc");
        const auto iv = fromBase64(enc.value("iv", Json()));
        const auto ct = fromBase64(enc.value("ct", Json()));
        if (!iv || !ct)
            co_return std::nullopt;
        QByteArray key;
        try {
            key = co_await this->key(KeyUse::Decrypt);
        } catch (const std::exception &) {
            co_return std::nullopt;
        }
        const auto plain = decryptAesGcm(key, *iv, *ct);
        if (!plain)
            co_return std::nullopt;
        co_return QString::fromLatin1(plain->toBase64());
    }
    const auto plain = record->find("b64");
    if (plain == record->end() || !plain->is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(plain->get<std::string>());
}

QCoro::Task<std::optional<VoiceMeta>> VoiceStore::meta()
{
    const auto record = co_await read();
    if (!record || !record->is_object() || !record->contains("meta") ||
        !record->at("meta").is_object())
        co_return std::nullopt;
    const Json &meta = record->at("meta");
    const auto field = [&meta](const char *name, auto isOfItsType) {
        return !meta.contains(name) || isOfItsType(meta.at(name));
    };
    // A damaged record (a field of another kind) is no sample, as a missing one is.
    if (!field("mime", [](const Json &v) { return v.is_string(); }) ||
        !field("durationSec", [](const Json &v) { return v.is_number(); }) ||
        !field("createdAt", [](const Json &v) { return v.is_number_integer(); }))
        co_return std::nullopt;
    VoiceMeta out;
    out.mime = QString::fromStdString(meta.value("mime", std::string()));
    out.durationSec = meta.value("durationSec", 0.0);
    out.createdAt = meta.value("createdAt", std::int64_t(0));
    co_return out;
}

QCoro::Task<bool> VoiceStore::exists()
{
    const auto record = co_await read();
    // A record of another shape (a damaged file, another writer) is no sample: the promoter
    // records one, as when there is none. A well-formed one counts even when its key is lost.
    if (!record || !holdsSampleBytes(*record))
        co_return false;
    const auto described = co_await meta();
    co_return described.has_value();
}

QCoro::Task<std::optional<VoiceExportFile>> VoiceStore::exportSample()
{
    const std::optional<QString> b64 = co_await loadRefB64();
    const std::optional<VoiceMeta> described = co_await meta();
    if (!b64 || !described)
        co_return std::nullopt;
    VoiceExportFile file{QByteArray::fromBase64(b64->toLatin1()), described->mime,
                         exportFileName(described->mime)};
    co_return file;
}

QCoro::Task<> VoiceStore::wipe()
{
    m_cache.reset();
    if (m_databaseOk) {
        try {
            m_database->remove(kRecordKey);
        } catch (const std::exception &) {
            // the record may outlive this run; the next read will tell
        }
        // The copies of a damaged database hold an older sample under the same key.
        m_database->removeSetAside();
    }
    co_return;
}

} // namespace vt

#include "moc_voicestore.cpp"
