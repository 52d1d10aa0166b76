#pragma once

#include "services.h"

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vt {

// Lends poster addresses to the thumbnails of every screen: offerPoster(id, done) fetches an
// offer's poster and hands done its address; release(address) frees a blob address again. It
// lives as long as the root, longer than any screen, so a poster that arrives after its screen has
// gone still reaches a done function that releases it.
class PosterLender : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application root")
public:
    explicit PosterLender(ServicesPtr services, QObject *parent = nullptr);

    Q_INVOKABLE void offerPoster(const QString &campaignId, const QJSValue &done);
    Q_INVOKABLE void release(const QString &address);

private:
    ServicesPtr m_services;
};

} // namespace vt
