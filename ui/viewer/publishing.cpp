#include "publishing.h"

#include "promoterapi.h"

namespace vt {

QStringList channelKeys()
{
    return {QStringLiteral("telegram"), QStringLiteral("vk")};
}

QString channelLabel(const QString &key)
{
    return key == QLatin1String("vk") ? QStringLiteral("ВКонтакте") : QStringLiteral("Telegram");
}

QCoro::Task<std::vector<PublishedLink>> publishClip(PromoterApi &api, std::string jobId,
                                                    QStringList channels)
{
    co_await api.approve(jobId);
    std::vector<PublishedLink> links;
    for (const QString &channel : channels) {
        // Not one expression with a conditional: GCC 12 destroys the result of a co_await inside
        // ?: twice.
        PublishResult post;
        if (channel == QLatin1String("vk"))
            post = co_await api.publishVk(jobId);
        else
            post = co_await api.publishTelegram(jobId);
        links.push_back({channelLabel(channel), QString::fromStdString(post.permalink)});
    }
    try {
        co_await api.markPublished(jobId);
    } catch (const std::exception &) {
        // The posts are out; the platform's own record of it can catch up later.
    }
    co_return links;
}

} // namespace vt
