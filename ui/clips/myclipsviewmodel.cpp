#include "myclipsviewmodel.h"

#include "action.h"
#include "promoterapi.h"

namespace vt {

MyClipsViewModel::MyClipsViewModel(ServicesPtr services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    connect(&m_clips, &QAbstractItemModel::modelReset, this, &MyClipsViewModel::stateChanged);
    connect(&m_clips, &QAbstractItemModel::rowsRemoved, this, &MyClipsViewModel::stateChanged);
}

bool MyClipsViewModel::empty() const
{
    return !m_loading && !m_failed && m_clips.rowCount() == 0;
}

void MyClipsViewModel::load()
{
    if (m_started)
        return; // once per showing: the next showing is a new screen
    m_started = true;
    startAction(this, m_services, m_services->promoterApi().getCreatives(),
                [this](Outcome<CreativesResponse> listed) {
                    m_loading = false;
                    m_failed = !listed.ok();
                    if (listed.ok())
                        m_clips.reset(std::move(listed.value->items));
                    else
                        m_error = QString::fromStdString(*listed.error);
                    Q_EMIT stateChanged();
                });
}

void MyClipsViewModel::remove(const QString &jobId)
{
    std::optional<Creative> clip = m_clips.take(jobId);
    if (!clip)
        return;
    if (!m_deleteError.isEmpty()) {
        m_deleteError.clear();
        Q_EMIT stateChanged();
    }
    if (m_pending)
        send(*m_pending); // the earlier one is not kept waiting behind a toast it lost
    m_pending = std::move(clip);
    ++m_pendingNumber;
    Q_EMIT pendingChanged();
}

void MyClipsViewModel::undo()
{
    if (!m_pending)
        return;
    m_clips.putBack(std::move(*m_pending));
    m_pending.reset();
    Q_EMIT pendingChanged();
}

void MyClipsViewModel::expire()
{
    if (!m_pending)
        return;
    send(*m_pending);
    m_pending.reset();
    Q_EMIT pendingChanged();
}

void MyClipsViewModel::send(const Creative &clip)
{
    // A refusal puts the clip back where it was, with the message. The request runs to its end
    // even when the screen goes meanwhile; the next showing lists the clip then.
    startAction(this, m_services, m_services->promoterApi().deleteCreative(clip.job_id),
                [this, clip](Outcome<> deleted) {
                    if (deleted.ok())
                        return;
                    m_clips.putBack(clip);
                    m_deleteError = QString::fromStdString(*deleted.error);
                    Q_EMIT stateChanged();
                });
}

} // namespace vt

#include "moc_myclipsviewmodel.cpp"
