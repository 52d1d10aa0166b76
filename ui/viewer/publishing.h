#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace vt {

class PromoterApi;

// A post that went out: the channel's label and the post's address.
struct PublishedLink {
    QString channel;
    QString permalink;
};

// The channels a clip can go to, in their fixed order: "telegram" (Telegram) and "vk" (ВКонтакте).
QStringList channelKeys();
QString channelLabel(const QString &key);

// Approves the job, publishes it to each channel in the given order, one after another, and marks
// it published (a failure of that last step is ignored). Throws the first failure of the approval
// or a publication; nothing collected so far is answered then.
QCoro::Task<std::vector<PublishedLink>> publishClip(PromoterApi &api, std::string jobId,
                                                    QStringList channels);

} // namespace vt
