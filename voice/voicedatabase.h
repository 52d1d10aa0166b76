#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// The local voice database: an SQLite file (schema version 1) with one table `voice` of key and
// value, readable by this user only. Each operation opens the file and runs one transaction;
// failures throw vt::Error.
class VoiceDatabase
{
public:
    explicit VoiceDatabase(QString path);

    static QString defaultPath(); // "vitrella-voice.sqlite" in the application's data folder
    const QString &path() const { return m_path; }

    std::optional<QByteArray> read(const QString &key) const;
    void write(const QString &key, const QByteArray &value) const;
    void remove(const QString &key) const;

private:
    QString m_path;
};

} // namespace vt
