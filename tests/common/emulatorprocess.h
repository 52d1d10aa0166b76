#pragma once

// Starts the stand-in platform server on a free loopback port for one test program and talks to
// its control path.

#include "json.h"
#include "laterdeleted.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <stdexcept>
#include <string>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace vt::test {

// Runs in the server's process before it starts. A test that aborts (a failed sanitizer check)
// runs no destructor: the server then goes with it rather than living on with whatever the test
// inherited, such as a build lock.
inline void dieWithParent()
{
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}

class EmulatorProcess
{
public:
    explicit EmulatorProcess(QStringList extraArgs = {})
    {
#ifdef VT_EMULATOR
        m_process.setProgram(VT_EMULATOR); // the benchmarks name it when they are built
#else
        m_process.setProgram(qEnvironmentVariable("VT_EMULATOR")); // ctest's environment
#endif
        m_process.setArguments(QStringList{"--port", "0", "--generate-delay-ms", "50"} + extraArgs);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setChildProcessModifier(dieWithParent);
        m_process.start();
        m_process.waitForStarted();
        static const QRegularExpression listening("listening on (http://127\\.0\\.0\\.1:\\d+)");
        QString output;
        while (m_origin.empty() && m_process.waitForReadyRead(10000)) {
            output += QString::fromUtf8(m_process.readAllStandardOutput());
            if (const auto match = listening.match(output); match.hasMatch())
                m_origin = match.captured(1).toStdString();
        }
    }
    ~EmulatorProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool running() const
    {
        return !m_origin.empty();
    }
    const std::string &origin() const
    {
        return m_origin;
    }

    std::string pairingCode()
    {
        return call("GET", "/__control/pairing-code")["code"];
    }
    void reset()
    {
        call("POST", "/__control/reset");
    }
    void expireTokens()
    {
        call("POST", "/__control/expire-tokens");
    }
    void fault(const Json &spec)
    {
        call("POST", "/__control/faults", spec);
    }
    // Makes the catalog `offers` long (0 to 1000; reset() restores eight): the eight offers again
    // and again, a repeat's id "<id>~<k>". False when the emulator refused the size.
    bool catalogSize(int offers)
    {
        int status = 0;
        call("POST", "/__control/catalog", Json{{"offers", offers}}, &status);
        return status == 204;
    }
    Json requests()
    {
        return call("GET", "/__control/requests");
    }
    // The requests to the platform API since the last reset, as "METHOD /path".
    QStringList requestLines()
    {
        QStringList lines;
        for (const auto &request : requests())
            lines << QString::fromStdString(request["method"].get<std::string>() + ' ' +
                                            request["path"].get<std::string>());
        return lines;
    }

private:
    Json call(const QByteArray &method, const QString &path, const Json &body = nullptr,
              int *status = nullptr)
    {
        QNetworkRequest request(QUrl(QString::fromStdString(m_origin) + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const LaterDeleted<QNetworkReply> reply(m_network.sendCustomRequest(
            request, method,
            body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump())));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        if (!reply->isFinished()) {
            // The test cannot go on as if the platform had done it (nor rely on it not landing
            // later): it fails here, with the reason.
            reply->abort();
            throw std::runtime_error("the stand-in platform did not answer " +
                                     method.toStdString() + ' ' + path.toStdString() +
                                     " within 10 s");
        }
        const QByteArray answer = reply->readAll();
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return answer.isEmpty() ? Json() : Json::parse(answer.toStdString(), nullptr, false);
    }

    QProcess m_process;
    QNetworkAccessManager m_network;
    std::string m_origin;
};

} // namespace vt::test
