#pragma once

#include <QNetworkAccessManager>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>

namespace vt {

class BlobRegistry;

// What the interface may load: its code only from the program itself (and Qt's own installed QML
// modules), images only from the program, data: and blob: addresses, media only from the program
// and blob: addresses, network connections only to the API origin. Anything else fails like a
// network error.
class ContentPolicy
{
public:
    enum class Kind { Code, Image, Media, Connect };

    explicit ContentPolicy(QString apiOrigin);

    bool allows(const QUrl &url, Kind kind) const;
    const QString &apiOrigin() const { return m_apiOrigin; }

private:
    bool isQtModuleFile(const QUrl &url) const;

    QString m_apiOrigin;
    QString m_qtQmlPath;
};

// Applies the policy to every URL the QML engine resolves: QML, JavaScript and qmldir files, and
// url properties (image and media sources). A refused URL is replaced by one nothing can load.
class PolicyUrlInterceptor final : public QQmlAbstractUrlInterceptor
{
public:
    explicit PolicyUrlInterceptor(const ContentPolicy &policy)
        : m_policy(policy)
    {}
    QUrl intercept(const QUrl &url, DataType type) override;

private:
    const ContentPolicy &m_policy;
};

// The QML engine's network access: blob: addresses from the registry, the program's resources and
// data: addresses; every other request is refused.
class PolicyNetworkAccessManager final : public QNetworkAccessManager
{
    Q_OBJECT
public:
    PolicyNetworkAccessManager(const ContentPolicy &policy, const BlobRegistry &blobs,
                               QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    const ContentPolicy &m_policy;
    const BlobRegistry &m_blobs;
};

// Image loading runs on its own thread, so the engine asks for a manager per thread.
class PolicyNetworkAccessManagerFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    PolicyNetworkAccessManagerFactory(const ContentPolicy &policy, const BlobRegistry &blobs)
        : m_policy(policy)
        , m_blobs(blobs)
    {}
    QNetworkAccessManager *create(QObject *parent) override;

private:
    const ContentPolicy &m_policy;
    const BlobRegistry &m_blobs;
};

} // namespace vt
