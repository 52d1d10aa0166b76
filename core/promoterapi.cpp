/*
 * Turns each promoter operation into a call on the API client, choosing the path, the JSON body
 * and, where the wait or the size is unusual, the kind of exchange. Most methods hand the client's
 * task straight back, so its result or failure reaches the caller unchanged. Demo mode is handled
 * here only for poster and clip addresses and for deleting a creative; every other operation goes
 * to the client in either mode.
 */
#include "promoterapi.h"

namespace vt {

namespace {

// Shared by the four calls whose body is nothing but a job id, so they all send the same shape.
Json jobIdBody(std::string jobId)
{
    return toJson(JobIdBody{std::move(jobId)});
}

} // namespace

QCoro::Task<CatalogResponse> PromoterApi::getCatalog()
{
    return m_client.get<CatalogResponse>("/v1/promoter/catalog");
}

// Only builds an address and fetches nothing; posterBlobUrl is the one that downloads.
std::string PromoterApi::posterUrl(const std::string &campaignId) const
{
    return m_demoMode ? kDemoPosterAddress : m_client.fileUrl("/v1/promoter/poster/" + campaignId);
}

// The one way to posters and clips, so the demo check can't be forgotten by a single caller. The
// path is taken by value because the coroutine may outlive the caller's string; demoAddress is a
// bare pointer, so pass a constant.
QCoro::Task<QString> PromoterApi::media(std::string path, Exchange exchange,
                                        const char *demoAddress)
{
    if (m_demoMode)
        co_return QString::fromLatin1(demoAddress);
    co_return co_await m_client.fetchBlobUrl(std::move(path), exchange);
}

QCoro::Task<QString> PromoterApi::posterBlobUrl(std::string campaignId)
{
    return media("/v1/promoter/poster/" + campaignId, Exchange::Poster, kDemoPosterAddress);
}

QCoro::Task<GenerateResult> PromoterApi::generateClip(GenerateRequest request)
{
    // The generation bounds allow 120 seconds of silence; the 30 seconds of the JSON ones would
    // cut the request off before the clip is made. The body is built before the call, so nothing
    // refers to the request afterwards.
    return m_client.post<GenerateResult>("/v1/promoter/generate", toJson(request),
                                         Exchange::Generation);
}

QCoro::Task<ClipMeta> PromoterApi::getClipMeta(std::string jobId)
{
    return m_client.get<ClipMeta>("/v1/promoter/clip_meta/" + jobId);
}

std::string PromoterApi::clipUrl(const std::string &jobId) const
{
    return m_demoMode ? kDemoClipAddress : m_client.fileUrl("/v1/promoter/clip/" + jobId);
}

QCoro::Task<QString> PromoterApi::clipVideoUrl(std::string jobId)
{
    return media("/v1/promoter/clip/" + jobId, Exchange::Clip, kDemoClipAddress);
}

QCoro::Task<ApproveResult> PromoterApi::approve(std::string jobId)
{
    return m_client.post<ApproveResult>("/v1/promoter/approve", jobIdBody(std::move(jobId)));
}

QCoro::Task<PublishResult> PromoterApi::publishTelegram(std::string jobId)
{
    return m_client.post<PublishResult>("/v1/promoter/publish_telegram",
                                        jobIdBody(std::move(jobId)));
}

QCoro::Task<PublishResult> PromoterApi::publishVk(std::string jobId)
{
    return m_client.post<PublishResult>("/v1/promoter/publish_vk", jobIdBody(std::move(jobId)));
}

QCoro::Task<StatusResult> PromoterApi::markPublished(std::string jobId)
{
    return m_client.post<StatusResult>("/v1/promoter/published", jobIdBody(std::move(jobId)));
}

QCoro::Task<CreativesResponse> PromoterApi::getCreatives()
{
    return m_client.get<CreativesResponse>("/v1/promoter/creatives");
}

QCoro::Task<QString> PromoterApi::creativePosterBlobUrl(std::string jobId)
{
    return media("/v1/promoter/creatives/" + jobId + "/poster", Exchange::Poster,
                 kDemoPosterAddress);
}

QCoro::Task<> PromoterApi::deleteCreative(std::string jobId)
{
    // In demo mode the deletion succeeds without a request, and the caller sees an ordinary
    // finished task.
    if (m_demoMode)
        co_return;
    co_await m_client.deleteVoid("/v1/promoter/creatives/" + jobId);
}

QCoro::Task<Balance> PromoterApi::getBalance(std::string userId)
{
    // The user id is part of the path here, unlike in the payout calls below, whose paths are
    // fixed.
    return m_client.get<Balance>("/v1/users/" + userId + "/balance");
}

QCoro::Task<Payout> PromoterApi::requestPayout(PayoutRequest request)
{
    return m_client.post<Payout>("/v1/payouts/request", toJson(request));
}

QCoro::Task<PayoutHistory> PromoterApi::listPayouts()
{
    return m_client.get<PayoutHistory>("/v1/payouts/mine");
}

std::unique_ptr<PromoterApi> createPromoterApi(ApiClient &client, bool demoMode)
{
    return std::make_unique<PromoterApi>(client, demoMode);
}

QUrl mediaSource(const QString &address)
{
    // The two demo addresses, compared whole, are read from Qt's resources and need the qrc
    // scheme; any other address is parsed as it stands.
    if (address == QLatin1String(kDemoPosterAddress) || address == QLatin1String(kDemoClipAddress))
        return QUrl(QStringLiteral("qrc:") + address);
    return QUrl(address);
}

} // namespace vt
