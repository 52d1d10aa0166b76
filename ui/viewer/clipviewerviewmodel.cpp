/*
 * Shows one generated clip and publishes it. Setting the job id drops what belonged to the earlier
 * job, then load sends two independent requests: the metadata fills the texts, and the video goes
 * through takeVideo to the player. Approval and ticked channels open the way to publish, whose
 * success turns the view to Success. Answers come back later, so m_generation tells those for an
 * earlier job apart. The viewer holds m_videoAddress from showVideo until releaseVideo gives it
 * back.
 */
#include "clipviewerviewmodel.h"

#include "action.h"
#include "blobregistry.h"
#include "mediaframework.h"
#include "mediasource.h"
#include "promoterapi.h"

#include <QCoreApplication>
#include <QPointer>

namespace vt {

ClipViewerViewModel::ClipViewerViewModel(ServicesPtr services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_player(mediaFramework().createPlayer(this))
    , m_channels{QStringLiteral("telegram")}
{}

ClipViewerViewModel::~ClipViewerViewModel()
{
    // Playback ends first; releaseVideo then takes the source away and gives the blob back.
    mediaFramework().stop(m_player);
    releaseVideo();
}

void ClipViewerViewModel::setJobId(const QString &jobId)
{
    if (jobId == m_jobId)
        return;
    m_jobId = jobId;
    // Raised before anything is asked for the new job. Going from job A to B and back to A gives
    // 1, 2, 3, so a late answer to the first A is refused although the id matches again; comparing
    // ids would let it through.
    ++m_generation;
    releaseVideo();
    setVideoError({});
    m_meta.reset();
    m_metaError.clear();
    resetForm();
    Q_EMIT jobChanged();
    Q_EMIT metaChanged();
    Q_EMIT viewChanged();
    // An empty id only clears the viewer, and view() then answers NoClip.
    if (!m_jobId.isEmpty())
        load();
}

void ClipViewerViewModel::load()
{
    const quint64 generation = m_generation;
    const std::string job = m_jobId.toStdString();
    startAction(this, m_services, m_services->promoterApi().getClipMeta(job),
                [this, generation](Outcome<ClipMeta> meta) {
                    if (generation != m_generation)
                        return;
                    if (meta.ok())
                        m_meta = std::move(*meta.value);
                    else
                        m_metaError = QString::fromStdString(*meta.error);
                    Q_EMIT metaChanged();
                });
    // A clip that arrives after this viewer has gone, or for an earlier job, is given back at
    // once, as is an answer that is no video. Not this object's action: the answer must be
    // handled after it has gone too.
    BlobRegistry &blobs = m_services->blobs();
    startAction(QCoreApplication::instance(), m_services,
                m_services->promoterApi().clipVideoUrl(job),
                [viewer = QPointer<ClipViewerViewModel>(this), generation,
                 &blobs](Outcome<QString> fetched) {
                    // The pointer is tested before the generation is read, since the viewer may be
                    // gone by now.
                    const bool current = viewer && viewer->m_generation == generation;
                    if (!fetched.ok()) {
                        if (current)
                            viewer->setVideoError(QString::fromStdString(*fetched.error));
                        return;
                    }
                    // Either the viewer takes the address over, or it is released here. For an
                    // outdated answer takeVideo is not even called, so it cannot disturb the
                    // current job's video or message.
                    if (!current || !viewer->takeVideo(*fetched.value))
                        blobs.release(*fetched.value);
                });
}

bool ClipViewerViewModel::takeVideo(const QString &address)
{
    // The compiled-in demo clip is no blob and always a video.
    const auto blob = m_services->blobs().get(address);
    if (blob && !blob->mimeType.startsWith(QLatin1String("video/"))) {
        setVideoError(
            QStringLiteral("ответ платформы — не видео (%1)")
                .arg(blob->mimeType.isEmpty() ? QStringLiteral("без типа") : blob->mimeType));
        return false;
    }
    showVideo(address);
    return true;
}

void ClipViewerViewModel::setVideoError(const QString &error)
{
    if (error == m_videoError)
        return;
    m_videoError = error;
    Q_EMIT videoChanged();
}

void ClipViewerViewModel::showVideo(const QString &address)
{
    // Replaces the address without releasing an old one. That holds because setJobId calls
    // releaseVideo before load, and load runs once per generation.
    m_videoAddress = address;
    // Paused rather than stopped: the first picture and the length show before the first press.
    if (setMediaSource(*m_player, address, m_services->blobs()))
        mediaFramework().pause(m_player);
    Q_EMIT videoChanged();
}

void ClipViewerViewModel::releaseVideo()
{
    if (m_videoAddress.isEmpty())
        return;
    // The player lets go of the source before the blob behind it is released. Clearing the address
    // afterwards makes a repeated call do nothing.
    mediaFramework().setSource(m_player, QUrl());
    m_services->blobs().release(m_videoAddress); // built-in addresses are left alone
    m_videoAddress.clear();
    Q_EMIT videoChanged();
}

void ClipViewerViewModel::resetForm()
{
    m_approved = false;
    m_channels = {QStringLiteral("telegram")};
    // A publication for the earlier job may still be running, and its answer is dropped before it
    // reaches m_busy. Without this reset the new job's form would stay locked.
    m_busy = false;
    m_error.clear();
    m_published.reset();
    Q_EMIT formChanged();
}

ClipViewerViewModel::View ClipViewerViewModel::view() const
{
    if (m_jobId.isEmpty())
        return View::NoClip;
    // Decided by whether a result is held, not by how many links it has.
    return m_published ? View::Success : View::Form;
}

QString ClipViewerViewModel::title() const
{
    return m_meta ? QString::fromStdString(m_meta->campaign_title) : QString();
}

QString ClipViewerViewModel::brand() const
{
    return m_meta ? QString::fromStdString(m_meta->brand_name) : QString();
}

QString ClipViewerViewModel::badge() const
{
    if (!m_meta)
        return {};
    QString text = QString::fromStdString(m_meta->disclosure_label);
    // An absent code and an empty one both leave the disclosure alone.
    if (m_meta->promo_code && !m_meta->promo_code->empty())
        text += QStringLiteral(" · Промокод: ") + QString::fromStdString(*m_meta->promo_code);
    return text;
}

QString ClipViewerViewModel::caption() const
{
    return m_meta ? QString::fromStdString(m_meta->caption) : QString();
}

void ClipViewerViewModel::setApproved(bool approved)
{
    if (approved == m_approved)
        return;
    m_approved = approved;
    Q_EMIT formChanged();
}

void ClipViewerViewModel::toggleChannel(const QString &key)
{
    // Other keys are turned away here, because channelLabel would name them all Telegram.
    if (!channelKeys().contains(key))
        return;
    // Ticking again moves a channel to the end: from telegram, vk, unticking and ticking telegram
    // gives vk, telegram, and publishing follows that order.
    if (!m_channels.removeOne(key))
        m_channels.append(key);
    Q_EMIT formChanged();
}

QString ClipViewerViewModel::publishLabel() const
{
    if (m_channels.isEmpty())
        return QStringLiteral("Выберите площадку");
    if (m_channels.size() == 1)
        return QStringLiteral("Опубликовать в ") + channelLabel(m_channels.first());
    // With two known keys, each held at most once, the number here is 2, which the word form fits.
    return QStringLiteral("Опубликовать в %1 площадки").arg(m_channels.size());
}

bool ClipViewerViewModel::canPublish() const
{
    return !m_jobId.isEmpty() && m_approved && !m_channels.isEmpty() && !m_busy;
}

void ClipViewerViewModel::publish()
{
    if (!canPublish())
        return;
    // Set before the action starts, so canPublish refuses a second press while the sequence runs.
    m_busy = true;
    m_error.clear();
    Q_EMIT formChanged();
    // The channels ticked now, in their order: toggles during the sequence change the next one.
    const quint64 generation = m_generation;
    startAction(this, m_services,
                publishClip(m_services->promoterApi(), m_jobId.toStdString(), m_channels),
                [this, generation](Outcome<std::vector<PublishedLink>> links) {
                    if (generation != m_generation)
                        return;
                    m_busy = false;
                    if (links.ok())
                        m_published = std::move(*links.value);
                    else
                        m_error = QString::fromStdString(*links.error);
                    Q_EMIT formChanged();
                    // The list of links and the success text are notified by viewChanged, so
                    // formChanged alone would leave them stale. A failure keeps the form, with its
                    // approval and channels, for another try.
                    if (links.ok())
                        Q_EMIT viewChanged();
                });
}

QVariantList ClipViewerViewModel::published() const
{
    QVariantList list;
    // Before a publication value_or supplies an empty vector, so the list is empty as well.
    for (const PublishedLink &link : m_published.value_or(std::vector<PublishedLink>{}))
        list.append(QVariantMap{{QStringLiteral("channel"), link.channel},
                                {QStringLiteral("permalink"), link.permalink}});
    return list;
}

QString ClipViewerViewModel::successText() const
{
    QStringList labels;
    for (const PublishedLink &link : m_published.value_or(std::vector<PublishedLink>{}))
        labels << link.channel;
    return QStringLiteral("Ролик ушёл: ") + labels.join(QStringLiteral(", ")) + u'.';
}

} // namespace vt

#include "moc_clipviewerviewmodel.cpp"
