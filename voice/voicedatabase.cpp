#include "voicedatabase.h"

#include "error.h"
#include "log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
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
    // SQLITE_CORRUPT and SQLITE_NOTADB, in their extended forms too (the driver asks for those). A
    // busy, locked, read-only or unreachable file is not damaged and stays where it is.
    const int primaryCode = error.nativeErrorCode().toInt() & 0xff;
    if (primaryCode == 11 || primaryCode == 26)
        throw DamagedDatabase("Error", text.toStdString());
    throw Error("Error", text.toStdString());
}

// "<name>.damaged-<UTC time>": a damaged file set aside.
const QString kSetAsideMark = QStringLiteral(".damaged-");

const QStringList kCompanionSuffixes = {QString(), QStringLiteral("-journal"),
                                        QStringLiteral("-wal"), QStringLiteral("-shm")};

// Moves a damaged file out of the way, with the journal files SQLite keeps beside it (they belong
// to the old bytes), so the next operation starts a new database. The old bytes stay beside it for
// whoever wants to look at them.
void setAside(const QString &path, const std::string &damage)
{
    const QString aside =
        path + kSetAsideMark +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    for (const QString &suffix : kCompanionSuffixes) {
        if (QFileInfo::exists(aside + suffix))
            throw Error("Error", ("cannot move the damaged voice database aside: " + aside +
                                  suffix + " exists")
                                     .toStdString());
    }
    for (const QString &suffix : kCompanionSuffixes) {
        QFile file(path + suffix);
        if (file.exists() && !file.rename(aside + suffix))
            throw Error("Error", ("cannot move the damaged voice database " + path + suffix +
                                  " aside: " + file.errorString())
                                     .toStdString());
    }
    Log::warn("damaged voice database set aside",
              {{"file", aside.toStdString()}, {"damage", damage}});
}

// Runs one operation; over a damaged file, sets the file aside and runs it once more on a new one.
template<typename Operation> auto recovering(const QString &path, Operation operation)
{
    try {
        return operation();
    } catch (const DamagedDatabase &damage) {
        setAside(path, damage.message());
    }
    return operation();
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

bool othersMayEnter(QFile::Permissions permissions)
{
    return permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

// The folder is this user's only (0700) and the file is made 0600 in one step, before SQLite
// writes anything (its journals take the file's mode); modes found wider are narrowed.
void guardPlace(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QFile::Permissions ownFolder = kOwnerOnly | QFile::ExeOwner;
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QDir().mkdir(folder, ownFolder);
    } else if (othersMayEnter(QFile::permissions(folder))) {
        QFile::setPermissions(folder, ownFolder);
    }
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            throw Error("Error",
                        ("cannot create " + path + ": " + file.errorString()).toStdString());
    } else if (othersMayEnter(file.permissions()) && !file.setPermissions(kOwnerOnly)) {
        throw Error("Error",
                    ("cannot make " + path + " private: " + file.errorString()).toStdString());
    }
}

// One open connection for the length of one operation.
class Connection
{
public:
    explicit Connection(const QString &path)
        : m_name(QStringLiteral("vitrella-voice-") + QUuid::createUuid().toString())
    {
        try {
            open(path);
        } catch (...) {
            close(); // no handle stays on a file that may be moved aside next
            throw;
        }
    }
    ~Connection() { close(); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    void open(const QString &path)
    {
        guardPlace(path);
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            fail(QStringLiteral("cannot open the voice database"), db.lastError());
        // Deleted bytes are overwritten, not left in free pages: a replaced or removed sample
        // leaves nothing behind (on by default in Debian's SQLite, off in upstream's).
        QSqlQuery secureDelete(db);
        if (!secureDelete.exec(QStringLiteral("PRAGMA secure_delete = ON")))
            fail(QStringLiteral("cannot set secure deletion"), secureDelete.lastError());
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
    void close()
    {
        {
            auto db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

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

void VoiceDatabase::removeSetAside() const
{
    const QFileInfo file(m_path);
    const QDir folder = file.absoluteDir();
    const QStringList aside = folder.entryList({file.fileName() + kSetAsideMark + '*'},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : aside) {
        if (!QFile::remove(folder.filePath(name)))
            Log::warn("a damaged voice database set aside stays", {{"file", name.toStdString()}});
    }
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
