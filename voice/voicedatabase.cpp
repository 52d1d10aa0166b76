#include "voicedatabase.h"

#include "error.h"

#include <QDateTime>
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

// The file is not, or is no longer, an SQLite database.
class DamagedDatabase : public Error
{
public:
    using Error::Error;
};

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    const QString text = (what + ": " + error.text());
    // SQLITE_CORRUPT and SQLITE_NOTADB; a busy or read-only file is not damaged and stays.
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("11") || code == QLatin1String("26"))
        throw DamagedDatabase("Error", text.toStdString());
    throw Error("Error", text.toStdString());
}

// Moves a damaged file out of the way, with the journal SQLite keeps beside it (which must not be
// rolled back into a new file), so the next operation starts a new database. The old bytes stay
// beside it for whoever wants to look at them.
void setAside(const QString &path)
{
    const QString aside =
        path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            throw Error("Error",
                        ("cannot move the damaged voice database " + path + suffix + " aside")
                            .toStdString());
    }
}

// Runs one operation; over a damaged file, sets the file aside and runs it once more on a new one.
template<typename Operation> auto recovering(const QString &path, Operation operation)
{
    try {
        return operation();
    } catch (const DamagedDatabase &) {
        setAside(path);
    }
    return operation();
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
    return recovering(m_path, [&] { return readOnce(key); });
}

void VoiceDatabase::write(const QString &key, const QByteArray &value) const
{
    recovering(m_path, [&] { writeOnce(key, value); });
}

void VoiceDatabase::remove(const QString &key) const
{
    recovering(m_path, [&] { removeOnce(key); });
}

std::optional<QByteArray> VoiceDatabase::readOnce(const QString &key) const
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

void VoiceDatabase::writeOnce(const QString &key, const QByteArray &value) const
{
    Connection connection(m_path);
    QSqlQuery query(connection.db());
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO voice (key, value) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(QString::fromUtf8(value));
    if (!query.exec())
        fail(QStringLiteral("cannot write the voice record"), query.lastError());
}

void VoiceDatabase::removeOnce(const QString &key) const
{
    Connection connection(m_path);
    QSqlQuery query(connection.db());
    query.prepare(QStringLiteral("DELETE FROM voice WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec())
        fail(QStringLiteral("cannot delete the voice record"), query.lastError());
}

} // namespace vt
