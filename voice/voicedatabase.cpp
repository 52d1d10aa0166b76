#include "voicedatabase.h"

#include "error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

namespace vt {
namespace {

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw Error("Error", (what + ": " + error.text()).toStdString());
}

// One open connection for the length of one operation.
class Connection
{
public:
    explicit Connection(const QString &path)
        : m_name(QStringLiteral("vitrella-voice-") + QUuid::createUuid().toString())
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFileInfo::exists(path)) {
            // Created readable and writable by this user only, before SQLite writes anything.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
                throw Error("Error", ("cannot create " + path).toStdString());
        }
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            fail(QStringLiteral("cannot open the voice database"), db.lastError());
        QSqlQuery version(db);
        if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
            fail(QStringLiteral("cannot read the voice database version"), version.lastError());
        if (version.value(0).toInt() < 1) {
            QSqlQuery upgrade(db);
            if (!upgrade.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS voice (key TEXT PRIMARY "
                                             "KEY, value TEXT NOT NULL)")) ||
                !upgrade.exec(QStringLiteral("PRAGMA user_version = 1")))
                fail(QStringLiteral("cannot create the voice store"), upgrade.lastError());
        }
    }
    ~Connection()
    {
        {
            auto db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

} // namespace

VoiceDatabase::VoiceDatabase(QString path)
    : m_path(std::move(path))
{}

QString VoiceDatabase::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/vitrella-voice.sqlite");
}

std::optional<QByteArray> VoiceDatabase::read(const QString &key) const
{
    Connection connection(m_path);
    QSqlQuery query(connection.db());
    query.prepare(QStringLiteral("SELECT value FROM voice WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec())
        fail(QStringLiteral("cannot read the voice record"), query.lastError());
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString().toUtf8();
}

void VoiceDatabase::write(const QString &key, const QByteArray &value) const
{
    Connection connection(m_path);
    QSqlQuery query(connection.db());
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO voice (key, value) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(QString::fromUtf8(value));
    if (!query.exec())
        fail(QStringLiteral("cannot write the voice record"), query.lastError());
}

void VoiceDatabase::remove(const QString &key) const
{
    Connection connection(m_path);
    QSqlQuery query(connection.db());
    query.prepare(QStringLiteral("DELETE FROM voice WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec())
        fail(QStringLiteral("cannot delete the voice record"), query.lastError());
}

} // namespace vt
