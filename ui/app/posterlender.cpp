#include "posterlender.h"

#include "action.h"
#include "blobregistry.h"
#include "promoterapi.h"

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
    // A poster that arrives after this lender has gone (the interface restarted meanwhile) is
    // freed rather than left in the registry; one that cannot be fetched, or an answer that is no
    // image of a known kind (the client refuses it), leaves the placeholder.
    startBlobAction(this, m_services, m_services->blobs(), std::move(poster),
                    [done](const QString &address) mutable {
                        if (!done.isCallable())
                            return false;
                        done.call({QJSValue(address)});
                        return true;
                    });
}

void PosterLender::release(const QString &address)
{
    m_services->blobs().release(address);
}

} // namespace vt

#include "moc_posterlender.cpp"
