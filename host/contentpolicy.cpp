/*
 * Decides by scheme, path or origin what the QML engine may load, and answers its network
 * requests. A URL first passes PolicyUrlInterceptor, which asks ContentPolicy and swaps a refused
 * one for a "refused:" address. What is then fetched over the network reaches createRequest, which
 * serves blob: from the registry, leaves qrc: and data: to Qt, and fails the rest. Blob answers
 * and failures are both MemoryReply objects. The policy and the registry are held by reference, so
 * they must outlive the interceptor, the factory and its managers.
 */
#include "contentpolicy.h"

#include "blobregistry.h"
#include "httptransport.h"

#include <QLibraryInfo>
#include <QNetworkReply>
#include <QTimer>

#include <cstring>

namespace vt {

// Both sides of the Connect comparison go through originOf, so they have the same form. The slash
// added to the QML path makes the prefix end at a directory: "/usr/qml" alone would also match
// "/usr/qml-other/A.qml".
ContentPolicy::ContentPolicy(QString apiOrigin)
    : m_apiOrigin(QString::fromStdString(originOf(apiOrigin.toStdString())))
    , m_qtQmlPath(QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + '/')
{}

bool ContentPolicy::isQtModuleFile(const QUrl &url) const
{
    // The prefix test compares text only, so a path that starts in Qt's directory and climbs out
    // through "/../" would pass without the last condition.
    return url.isLocalFile() && url.toLocalFile().startsWith(m_qtQmlPath) &&
           !url.toLocalFile().contains(QLatin1String("/../"));
}

bool ContentPolicy::allows(const QUrl &url, Kind kind) const
{
    const QString scheme = url.scheme();
    switch (kind) {
    case Kind::Code:
        return scheme == QLatin1String("qrc") || isQtModuleFile(url);
    case Kind::Image:
        return scheme == QLatin1String("qrc") || scheme == QLatin1String("data") ||
               scheme == QLatin1String("blob") || isQtModuleFile(url);
    case Kind::Media:
        return scheme == QLatin1String("qrc") || scheme == QLatin1String("blob");
    case Kind::Connect:
        // With no API origin every connection is refused. Without this test, a URL whose origin
        // also came out empty would compare equal.
        return !m_apiOrigin.isEmpty() &&
               QString::fromStdString(originOf(url.toString().toStdString())) == m_apiOrigin;
    }
    return false;
}

QUrl PolicyUrlInterceptor::intercept(const QUrl &url, DataType type)
{
    // A relative URL has no scheme to judge, so it is handed back unchanged.
    if (url.isEmpty() || url.isRelative())
        return url;
    const auto kind = type == UrlString ? ContentPolicy::Kind::Image : ContentPolicy::Kind::Code;
    // Media sources are url properties too; they are a subset of what images may use.
    if (m_policy.allows(url, kind))
        return url;
    return QUrl(QStringLiteral("refused:") + url.scheme());
}

namespace {

// A finished reply serving bytes from memory, or failing with an error; the signals are queued
// as a network reply's would be.
class MemoryReply final : public QNetworkReply
{
public:
    MemoryReply(const QNetworkRequest &request, QNetworkAccessManager::Operation op,
                QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void serve(QByteArray bytes, const QString &mimeType)
    {
        m_bytes = std::move(bytes);
        setHeader(QNetworkRequest::ContentTypeHeader, mimeType);
        setHeader(QNetworkRequest::ContentLengthHeader, m_bytes.size());
        // The zero timer lets the caller connect to the reply first. With this as context, the
        // call is dropped if the reply is deleted before it runs.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT metaDataChanged();
            Q_EMIT readyRead();
            setFinished(true);
            Q_EMIT finished();
        });
    }

    void fail(NetworkError code, const QString &text)
    {
        // Set at once, so error() is already right when the caller gets the reply; only the
        // signals wait.
        setError(code, text);
        QTimer::singleShot(0, this, [this, code] {
            Q_EMIT errorOccurred(code);
            setFinished(true);
            Q_EMIT finished();
        });
    }

    // QNetworkReply requires an override, but there is no transfer to stop. Signals already queued
    // still arrive.
    void abort() override {}
    qint64 bytesAvailable() const override
    {
        return m_bytes.size() - m_offset + QNetworkReply::bytesAvailable();
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // With 100 bytes, an offset of 90 and maxSize 64, count is 10. The next call finds nothing
        // left and returns -1, the end of the data; 0 is returned only while bytes remain.
        const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - m_offset);
        if (count <= 0)
            return m_offset >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_offset, size_t(count));
        m_offset += count;
        return count;
    }

private:
    QByteArray m_bytes;
    qint64 m_offset = 0;
};

} // namespace

PolicyNetworkAccessManager::PolicyNetworkAccessManager(const ContentPolicy &policy,
                                                       const BlobRegistry &blobs, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_policy(policy)
    , m_blobs(blobs)
{}

QNetworkReply *PolicyNetworkAccessManager::createRequest(Operation op,
                                                         const QNetworkRequest &request,
                                                         QIODevice *outgoingData)
{
    const QUrl url = request.url();
    if (url.scheme() == QLatin1String("blob")) {
        auto *reply = new MemoryReply(request, op, this);
        if (const auto blob = m_blobs.get(url.toString()))
            reply->serve(blob->bytes, blob->mimeType);
        else
            reply->fail(QNetworkReply::ContentNotFoundError, tr("The blob address was released"));
        return reply;
    }
    if (url.scheme() == QLatin1String("qrc") || url.scheme() == QLatin1String("data"))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    auto *reply = new MemoryReply(request, op, this);
    reply->fail(QNetworkReply::ConnectionRefusedError,
                tr("Connection refused by the content policy: %1").arg(url.toString()));
    return reply;
}

QNetworkAccessManager *PolicyNetworkAccessManagerFactory::create(QObject *parent)
{
    return new PolicyNetworkAccessManager(m_policy, m_blobs, parent);
}

} // namespace vt

#include "moc_contentpolicy.cpp"
