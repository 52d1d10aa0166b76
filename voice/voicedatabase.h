#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// The local voice database: an SQLite file (schema version 1) with one table `voice` of key and
// value, readable by this user only. Each operation opens the file and runs one transaction;
// failures throw vt::Error. A file that is no database (damaged, or written by something else)
// is renamed to "<name>.damaged-<UTC time>" and replaced by a new database, so a sample saved
// afterwards outlives the run.
class VoiceDatabase
{
public:
    explicit VoiceDatabase(QString path);

    static QString defaultPath(); // "vitrella-voice.sqlite" in the application's data folder
    const QString &path() const { return m_path; }

    std::optional<QByteArray> read(const QString &key) const;
    void write(const QString &key, const QByteArray &value) const;
    void remove(const QString &key) const;
    // Deletes the damaged files set aside beside this one, and the journals that went with them.
    void removeSetAside() const;

private:
    std::optional<QByteArray> readOnce(const QString &key) const;
    void writeOnce(const QString &key, const QByteArray &value) const;
    void removeOnce(const QString &key) const;

    QString m_path;
};

} // namespace vt
