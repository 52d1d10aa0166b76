#pragma once

#include "apiclient.h"
#include "wirerecords.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <string>

namespace vt {

// The voice engine the settings screen names; a constant of this build.
struct VoiceEngineInfo {
    static constexpr const char *engine = "qwen3-tts-1.7b";
    static constexpr const char *mode = "local";
    static constexpr const char *region = "local-mac";
};

inline constexpr const char *kDemoPosterAddress = "/demo-poster.png";
inline constexpr const char *kDemoClipAddress = "/demo-clip.mp4";

// The service through which the screens reach the platform: one operation per endpoint. In demo
// mode the media of offers and clips are the compiled-in demo poster and clip, and deleting a clip
// sends nothing; every other call goes to the platform as usual. Ids go into paths verbatim.
class PromoterApi
{
public:
    PromoterApi(ApiClient &client, bool demoMode)
        : m_client(client)
        , m_demoMode(demoMode)
    {}

    bool demoMode() const { return m_demoMode; }

    QCoro::Task<CatalogResponse> getCatalog();
    std::string posterUrl(const std::string &campaignId) const;
    QCoro::Task<QString> posterBlobUrl(std::string campaignId);
    QCoro::Task<GenerateResult> generateClip(GenerateRequest request);
    QCoro::Task<ClipMeta> getClipMeta(std::string jobId);
    std::string clipUrl(const std::string &jobId) const;
    QCoro::Task<QString> clipVideoUrl(std::string jobId);
    QCoro::Task<ApproveResult> approve(std::string jobId);
    QCoro::Task<PublishResult> publishTelegram(std::string jobId);
    QCoro::Task<PublishResult> publishVk(std::string jobId);
    QCoro::Task<StatusResult> markPublished(std::string jobId);
    QCoro::Task<CreativesResponse> getCreatives();
    QCoro::Task<QString> creativePosterBlobUrl(std::string jobId);
    QCoro::Task<> deleteCreative(std::string jobId);
    QCoro::Task<Balance> getBalance(std::string userId);
    QCoro::Task<Payout> requestPayout(PayoutRequest request);
    QCoro::Task<PayoutHistory> listPayouts();

private:
    QCoro::Task<QString> media(std::string path, Exchange exchange, const char *demoAddress);

    ApiClient &m_client;
    bool m_demoMode;
};

std::unique_ptr<PromoterApi> createPromoterApi(ApiClient &client, bool demoMode = false);

// Where an image or player finds a media address: blob addresses as they are, the built-in demo
// addresses in the compiled-in resources.
QUrl mediaSource(const QString &address);

} // namespace vt
