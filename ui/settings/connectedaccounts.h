#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QSettings;

namespace vt {

// The publishing accounts the promoter marked as connected on this computer: a flag per channel,
// kept in the local settings as the compact JSON text of a map. Nothing else reads the flags;
// no authorization takes place. Connecting goes through a message the promoter acknowledges
// first (prompt), disconnecting is immediate.
class ConnectedAccounts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application root")
    // [{key, label, connected}] for Telegram, then ВКонтакте.
    Q_PROPERTY(QVariantList channels READ channels NOTIFY channelsChanged)
    // The message shown before a channel is connected; empty while none is asked.
    Q_PROPERTY(QString prompt READ prompt NOTIFY promptChanged)
public:
    static inline const QString kSettingsKey = QStringLiteral("vt_connected_accounts");

    // Reads the map once, now.
    explicit ConnectedAccounts(QSettings &settings, QObject *parent = nullptr);

    QVariantList channels() const;
    QString prompt() const { return m_prompt; }

    // Asks the promoter to acknowledge the authorization message first.
    Q_INVOKABLE void connectChannel(const QString &key);
    // The message was dismissed: the asked channel is connected.
    Q_INVOKABLE void acknowledgePrompt();
    Q_INVOKABLE void disconnectChannel(const QString &key);

Q_SIGNALS:
    void channelsChanged();
    void promptChanged();

private:
    void setFlag(const QString &key, bool connected);

    QSettings &m_settings;
    QJsonObject m_flags;
    QString m_prompt;
    QString m_promptKey;
};

// The stored map: an absent value, one that is not JSON and one that is not an object read as
// the empty map.
QJsonObject readConnectedAccounts(const QVariant &stored);
// true, a non-zero number, a non-empty text, an object or an array; nothing else.
bool flagIsSet(const QJsonValue &value);

} // namespace vt
