#include "posterlender.h"

#include "action.h"
#include "blobregistry.h"
#include "promoterapi.h"

#include <QCoreApplication>
#include <QPointer>

namespace vt {

PosterLender::PosterLender(ServicesPtr services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

void PosterLender::offerPoster(const QString &campaignId, const QJSValue &done)
{
    lend(m_services->promoterApi().posterBlobUrl(campaignId.toStdString()), done);
}

void PosterLender::clipPoster(const QString &jobId, const QJSValue &done)
{
    lend(m_services->promoterApi().creativePosterBlobUrl(jobId.toStdString()), done);
}

void PosterLender::lend(QCoro::Task<QString> poster, QJSValue done)
{
    // The handler runs even after this lender has gone (the interface restarted meanwhile), so
    // that the fetched bytes are freed rather than left in the registry. A poster that cannot be
    // fetched leaves the placeholder; nothing is reported.
    QPointer<PosterLender> self(this);
    BlobRegistry *blobs = &m_services->blobs(); // valid while the action holds the services
    startAction(QCoreApplication::instance(), m_services, std::move(poster),
                [self, blobs, done](Outcome<QString> fetched) mutable {
                    if (!fetched.ok())
                        return;
                    if (self && done.isCallable())
                        done.call({QJSValue(*fetched.value)});
                    else
                        blobs->release(*fetched.value);
                });
}

void PosterLender::release(const QString &address)
{
    m_services->blobs().release(address);
}

} // namespace vt

#include "moc_posterlender.cpp"
