#pragma once

#include "services.h"

#include <QCoro/QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vt {

// Lends poster addresses to the thumbnails of every screen: offerPoster(id, done) and
// clipPoster(jobId, done) fetch an offer's or a clip's poster and hand done its address;
// release(address) frees a blob address again. It lives as long as the root, longer than any
// screen, so a poster that arrives after its screen has gone still reaches a done function that
// releases it.
class PosterLender : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application root")
public:
    explicit PosterLender(ServicesPtr services, QObject *parent = nullptr);

    Q_INVOKABLE void offerPoster(const QString &campaignId, const QJSValue &done);
    Q_INVOKABLE void clipPoster(const QString &jobId, const QJSValue &done);
    Q_INVOKABLE void release(const QString &address);

private:
    void lend(QCoro::Task<QString> poster, QJSValue done);

    ServicesPtr m_services;
};

} // namespace vt
