#include "boundedreply.h"

#include <QNetworkReply>

namespace vt {

namespace {

std::string describeSize(qint64 bytes)
{
    if (bytes >= RequestBounds::kMiB && bytes % RequestBounds::kMiB == 0)
        return std::to_string(bytes / RequestBounds::kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// "15 s", or "250 ms" for a bound under a second.
std::string describeDuration(std::chrono::milliseconds duration)
{
    const auto ms = duration.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

} // namespace

BoundedReply::BoundedReply(QNetworkReply &reply, RequestBounds bounds, std::string what)
    : m_reply(reply)
    , m_bounds(bounds)
    , m_what(std::move(what))
{
    // Qt reads no further ahead than this while the body waits to be taken: without it, a fast
    // endless answer fills the reply's own buffer faster than this object can drain it. A request
    // with a body starts in Qt's network thread only on the next turn of the event loop, and a
    // read-ahead set before then never reaches it: set once more on that turn.
    reply.setReadBufferSize(kReadAhead);
    QMetaObject::invokeMethod(
        &m_timer, [&reply] { reply.setReadBufferSize(kReadAhead); }, Qt::QueuedConnection);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        // What arrived while this thread was busy waits in its queue, behind the timer: the
        // silence counts only once that is taken.
        m_silent = true;
        QMetaObject::invokeMethod(
            &m_timer, [this] { confirmSilence(); }, Qt::QueuedConnection);
    });
    // Every sign that the exchange moves. The timer is the context: the connections end with this
    // object, which the reply may outlive.
    const auto moved = [this] { onProgress(); };
#if QT_CONFIG(ssl)
    QObject::connect(&reply, &QNetworkReply::encrypted, &m_timer, moved);
#endif
    QObject::connect(&reply, &QNetworkReply::requestSent, &m_timer, moved);
    QObject::connect(&reply, &QNetworkReply::uploadProgress, &m_timer, moved);
    QObject::connect(&reply, &QNetworkReply::downloadProgress, &m_timer, moved);
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &m_timer, [this] {
        onProgress();
        // And once more as the body begins, where it surely reaches the exchange under way.
        m_reply.setReadBufferSize(kReadAhead);
        const QVariant length = m_reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_bounds.maxBody)
            stop("the answer announces " + describeSize(length.toLongLong()) + ", more than the " +
                 describeSize(m_bounds.maxBody) + " allowed");
    });
    QObject::connect(&reply, &QNetworkReply::readyRead, &m_timer, [this] {
        onProgress();
        readAvailable();
    });
    QObject::connect(&reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
    m_timer.start(m_bounds.connect);
}

void BoundedReply::onProgress()
{
    if (m_breach)
        return;
    m_silent = false;
    m_sent = true;
    m_timer.start(m_bounds.idle);
}

void BoundedReply::confirmSilence()
{
    if (!m_silent)
        return; // something moved meanwhile
    stop(m_sent ? "timed out: nothing arrived for " + describeDuration(m_bounds.idle)
                : "timed out: no connection within " + describeDuration(m_bounds.connect));
}

void BoundedReply::readAvailable()
{
    const QByteArray chunk = m_reply.readAll();
    if (m_breach || chunk.isEmpty())
        return; // what comes after a breach is dropped as it arrives
    m_received += chunk.size();
    if (m_received > m_bounds.maxBody) {
        m_chunks.clear();
        stop("the answer is larger than " + describeSize(m_bounds.maxBody));
        return;
    }
    if (!m_sink) {
        m_chunks.push_back(chunk);
        return;
    }
    if (auto refused = m_sink(chunk))
        stop(std::move(*refused));
}

void BoundedReply::stop(std::string reason)
{
    if (m_breach)
        return;
    m_breach = m_what + ": " + reason;
    m_timer.stop();
    // On the next turn: aborting finishes the reply, and whoever waits for that may end this
    // object's life, which must not happen inside one of its own slots.
    QTimer::singleShot(0, &m_reply, &QNetworkReply::abort);
}

QByteArray BoundedReply::takeBody()
{
    if (m_chunks.size() == 1)
        return std::exchange(m_chunks.front(), {});
    // Joined once at its final size, each piece let go as it is copied: a body kept growing in
    // one array would be copied at each growth, and hold twice its size at the last.
    QByteArray body;
    body.reserve(m_received);
    for (QByteArray &chunk : m_chunks)
        body += std::exchange(chunk, {});
    m_chunks.clear();
    return body;
}

std::optional<std::string> BoundedReply::breach()
{
    if (!m_breach && m_reply.bytesAvailable() > 0)
        readAvailable();
    return m_breach;
}

} // namespace vt
