#include "connectedaccounts.h"

#include <QJsonDocument>
#include <QSettings>

#include <array>

namespace vt {
namespace {

struct Channel {
    QString key;
    QString label;
};

const std::array<Channel, 2> &channelList()
{
    static const std::array<Channel, 2> channels{
        Channel{QStringLiteral("telegram"), QStringLiteral("Telegram")},
        Channel{QStringLiteral("vk"), QStringLiteral("ВКонтакте")}};
    return channels;
}

const Channel *findChannel(const QString &key)
{
    for (const Channel &channel : channelList())
        if (channel.key == key)
            return &channel;
    return nullptr;
}

} // namespace

QJsonObject readConnectedAccounts(const QVariant &stored)
{
    if (!stored.isValid())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

bool flagIsSet(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return false;
}

ConnectedAccounts::ConnectedAccounts(QSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_flags(readConnectedAccounts(settings.value(kSettingsKey)))
{}

QVariantList ConnectedAccounts::channels() const
{
    QVariantList shown;
    for (const Channel &channel : channelList())
        shown << QVariantMap{{"key", channel.key},
                             {"label", channel.label},
                             {"connected", flagIsSet(m_flags.value(channel.key))}};
    return shown;
}

void ConnectedAccounts::connectChannel(const QString &key)
{
    const Channel *channel = findChannel(key);
    if (!channel || !m_prompt.isEmpty())
        return; // one message at a time
    m_promptKey = key;
    m_prompt = QStringLiteral("Здесь откроется окно авторизации ") + channel->label +
               QStringLiteral(". Токен сохранится только на этом устройстве.");
    Q_EMIT promptChanged();
}

void ConnectedAccounts::acknowledgePrompt()
{
    if (m_prompt.isEmpty())
        return;
    m_prompt.clear();
    Q_EMIT promptChanged();
    setFlag(std::exchange(m_promptKey, {}), true);
}

void ConnectedAccounts::disconnectChannel(const QString &key)
{
    if (findChannel(key))
        setFlag(key, false);
}

// The flag is shown even when the settings refuse the write; it is then lost at the next visit.
// Each write is judged by a settings object of its own: QSettings keeps the first error it met
// for its whole life, so a damaged line read once, or one refused write, would otherwise make
// every later write count as refused.
void ConnectedAccounts::setFlag(const QString &key, bool connected)
{
    m_flags.insert(key, connected);
    Q_EMIT channelsChanged();
    QSettings writer(m_settings.fileName(), m_settings.format());
    const QVariant stored = writer.value(kSettingsKey);
    writer.setValue(kSettingsKey,
                    QString::fromUtf8(QJsonDocument(m_flags).toJson(QJsonDocument::Compact)));
    writer.sync();
    // A format error only says that the damaged file was read; the sync has rewritten it. After
    // a refusal the writer's memory goes back to what the file still holds, so that nothing of
    // the change is written when it goes.
    if (writer.status() == QSettings::AccessError) {
        if (stored.isValid())
            writer.setValue(kSettingsKey, stored);
        else
            writer.remove(kSettingsKey);
    }
    m_settings.sync(); // reads what the file now holds
}

} // namespace vt

#include "moc_connectedaccounts.cpp"
