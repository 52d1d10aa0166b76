#pragma once

// A small HTTP/1.1 server on 127.0.0.1 and a port the system picks, running in the test's own
// event loop: it answers GET requests from a table of paths and records what it was asked.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

namespace vt::test {

class LoopbackHttpServer : public QObject
{
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };
    struct Request {
        QByteArray method;
        QByteArray target;                    // the path and query as they came on the request line
        QMap<QByteArray, QByteArray> headers; // lower-case names
    };

    QList<Request> requests;

    LoopbackHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    bool listening() const { return m_server.isListening(); }
    QString origin() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    // Later requests find nothing listening on the port.
    void close() { m_server.close(); }

    // Paths without an answer get 404.
    void answer(const QByteArray &path, Answer answer) { m_answers.insert(path, answer); }

    // The request whose head `buffer` holds, once it holds the whole head; the body is not read.
    static std::optional<Request> readRequest(const QByteArray &buffer)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request{requestLine.value(0), requestLine.value(1), {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        return request;
    }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray &buffer = m_buffers[socket];
            buffer += socket->readAll();
            const std::optional<Request> request = readRequest(buffer);
            if (!request)
                return;
            m_buffers.remove(socket);
            requests.append(*request);
            const QByteArray path = request->target.split('?').value(0);
            const Answer answer = m_answers.value(path, Answer{404, "not found", "text/plain"});
            QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n" +
                              "Connection: close\r\n";
            if (answer.status != 204)
                head += "Content-Type: " + answer.contentType +
                        "\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            socket->write(head + "\r\n");
            if (answer.status != 204)
                socket->write(answer.body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QMap<QByteArray, Answer> m_answers;
    QMap<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace vt::test
