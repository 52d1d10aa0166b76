#pragma once

// What the update tests build at run time: gzip tar packages written with libarchive (any entry
// name, links included), minisign keys and signatures made by the minisign tool itself, a
// snapshot of a folder to compare before and after an install, and a server that answers the way
// a broken feed or network does.

#include "loopbackhttpserver.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vt::test {

struct TarEntry {
    enum Type { File, Folder, Symlink, Hardlink };
    Type type = File;
    std::string name;
    QByteArray data;  // File
    std::string link; // Symlink, Hardlink: the target as the archive records it
};

inline QByteArray targz(const std::vector<TarEntry> &entries)
{
    QByteArray out;
    archive *writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_open(
        writer, &out, nullptr,
        [](archive *, void *sink, const void *data, size_t size) -> la_ssize_t {
            static_cast<QByteArray *>(sink)->append(static_cast<const char *>(data),
                                                    static_cast<qsizetype>(size));
            return static_cast<la_ssize_t>(size);
        },
        nullptr);
    for (const auto &item : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.c_str());
        switch (item.type) {
        case TarEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0755);
            archive_entry_set_size(entry, item.data.size());
            break;
        case TarEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case TarEntry::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, item.link.c_str());
            break;
        case TarEntry::Hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_hardlink(entry, item.link.c_str());
            break;
        }
        archive_write_header(writer, entry);
        if (item.type == TarEntry::File && !item.data.isEmpty())
            archive_write_data(writer, item.data.constData(),
                               static_cast<size_t>(item.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

// Every file, folder and link below a folder with its content or target, one "name = what" each.
inline QStringList snapshot(const std::filesystem::path &root)
{
    namespace fs = std::filesystem;
    QStringList out;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::end(it); ++it) {
        const QString name = QString::fromStdString(it->path().lexically_relative(root).string());
        if (it->is_symlink()) {
            out << name + " = link " +
                       QString::fromStdString(fs::read_symlink(it->path()).string());
        } else if (it->is_directory()) {
            out << name + " = folder";
        } else {
            QFile file(QString::fromStdString(it->path().string()));
            file.open(QIODevice::ReadOnly);
            out << name + " = file " + QString::fromUtf8(file.readAll());
        }
    }
    out.sort();
    return out;
}

inline bool writeFile(const std::filesystem::path &path, const QByteArray &bytes)
{
    std::filesystem::create_directories(path.parent_path());
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(program, arguments);
    tool.closeWriteChannel();
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// A passwordless key pair made by the minisign tool in a folder of the test's.
class MinisignKey
{
public:
    MinisignKey(const QString &folder, const QString &name)
        : m_folder(folder)
        , m_public(folder + '/' + name + ".pub")
        , m_secret(folder + '/' + name + ".key")
    {
        m_ok = runTool("minisign", {"-G", "-W", "-f", "-p", m_public, "-s", m_secret});
    }

    bool ok() const { return m_ok; }
    // As the feed's configuration holds it: base64 of the whole public-key file.
    QByteArray publicKeyBase64() const { return readFile(m_public).toBase64(); }
    // The 8 bytes of the key id, from the key line.
    QByteArray keyId() const
    {
        return QByteArray::fromBase64(readFile(m_public).split('\n').value(1)).mid(2, 8);
    }

    // The signature file the tool writes over the bytes: prehashed by default, legacy on request.
    QByteArray signatureFile(const QByteArray &data, bool legacy = false) const
    {
        const QString file = m_folder + "/signed-" + QString::number(++m_count);
        writeFile(file.toStdString(), data);
        QStringList arguments{"-S", "-s", m_secret, "-m", file, "-x", file + ".minisig"};
        if (legacy)
            arguments << "-l";
        return runTool("minisign", arguments) ? readFile(file + ".minisig") : QByteArray();
    }

private:
    QString m_folder, m_public, m_secret;
    bool m_ok = false;
    mutable int m_count = 0;
};

// The signature file with its signature line's key id replaced.
inline QByteArray withKeyId(const QByteArray &signatureFile, const QByteArray &keyId)
{
    QList<QByteArray> lines = signatureFile.split('\n');
    QByteArray signatureLine = QByteArray::fromBase64(lines.value(1));
    signatureLine.replace(2, 8, keyId);
    lines[1] = signatureLine.toBase64();
    return lines.join('\n');
}

// A server on 127.0.0.1 whose paths each run a script on the connection once the request is read:
// a whole answer with any headers, a redirect, silence, a body that stops half way, or a chunked
// body without end. It records the requests and counts the body bytes it wrote.
class ScriptedHttpServer : public QObject
{
public:
    using Script = std::function<void(QTcpSocket &)>;
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // Far above any bound under test: a body without end stops here, so that a client that never
    // stops reading fails its test rather than hanging it.
    static constexpr qint64 kEndlessCap = qint64(64) << 20;

    QList<LoopbackHttpServer::Request> requests;
    qint64 bodyBytesWritten = 0;

    ScriptedHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QString origin() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    QString url(const QByteArray &path) const { return origin() + QString::fromLatin1(path); }
    // Paths without a script get 404.
    void on(const QByteArray &path, Script script) { m_scripts.insert(path, std::move(script)); }

    Script answer(int status, QByteArray body, Headers headers = {})
    {
        return [this, status, body, headers](QTcpSocket &socket) {
            Headers all = headers;
            all.append({"Content-Length", QByteArray::number(body.size())});
            writeHead(socket, status, all);
            writeBody(socket, body);
            socket.disconnectFromHost();
        };
    }
    Script redirect(int status, const QByteArray &location)
    {
        return answer(status, {}, {{"Location", location}});
    }
    // Reads the request and never answers.
    Script silence()
    {
        return [](QTcpSocket &) {};
    }
    // Announces the whole body, sends its first `sent` bytes, then nothing more.
    Script stallAfter(qsizetype sent, QByteArray body)
    {
        return [this, sent, body](QTcpSocket &socket) {
            writeHead(socket, 200,
                      {{"Content-Type", "application/octet-stream"},
                       {"Content-Length", QByteArray::number(body.size())}});
            writeBody(socket, body.left(sent));
        };
    }
    // A chunked body of spaces, written as fast as the connection takes it until the client goes
    // away (or kEndlessCap).
    Script endless()
    {
        return [this](QTcpSocket &socket) {
            // A small send buffer: what was written is close to what the client has read.
            socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 32 * 1024);
            writeHead(socket, 200,
                      {{"Content-Type", "application/json"}, {"Transfer-Encoding", "chunked"}});
            const QByteArray chunk(16 * 1024, ' ');
            const auto pump = [this, &socket, chunk] {
                if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesToWrite() > 0)
                    return;
                if (bodyBytesWritten >= kEndlessCap) {
                    socket.write("0\r\n\r\n");
                    socket.disconnectFromHost();
                    return;
                }
                socket.write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
                bodyBytesWritten += chunk.size();
            };
            connect(&socket, &QTcpSocket::bytesWritten, &socket, pump);
            pump();
        };
    }

private:
    static void writeHead(QTcpSocket &socket, int status, const Headers &headers)
    {
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\n" + "Connection: close\r\n";
        for (const auto &[name, value] : headers)
            head += name + ": " + value + "\r\n";
        socket.write(head + "\r\n");
    }
    void writeBody(QTcpSocket &socket, const QByteArray &body)
    {
        socket.write(body);
        bodyBytesWritten += body.size();
    }

    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray &buffer = m_buffers[socket];
            buffer += socket->readAll();
            const auto request = LoopbackHttpServer::readRequest(buffer);
            if (!request)
                return;
            m_buffers.remove(socket);
            requests.append(*request);
            const QByteArray path = request->target.split('?').value(0);
            const Script script =
                m_scripts.value(path, answer(404, "not found", {{"Content-Type", "text/plain"}}));
            script(*socket);
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, Script> m_scripts;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace vt::test
