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

// The flag is shown even when the settings refuse the write; it is then lost at the next visit,
// so the settings' memory goes back to what the file still holds.
void ConnectedAccounts::setFlag(const QString &key, bool connected)
{
    m_flags.insert(key, connected);
    Q_EMIT channelsChanged();
    const QVariant stored = m_settings.value(kSettingsKey);
    m_settings.setValue(kSettingsKey,
                        QString::fromUtf8(QJsonDocument(m_flags).toJson(QJsonDocument::Compact)));
    m_settings.sync();
    if (m_settings.status() == QSettings::NoError)
        return;
    if (stored.isValid())
        m_settings.setValue(kSettingsKey, stored);
    else
        m_settings.remove(kSettingsKey);
}

} // namespace vt

#include "moc_connectedaccounts.cpp"
