#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class QNetworkReply;

namespace vt {

// How long one exchange may take and how much it may bring. Time is bounded by inactivity, not in
// total: a large download that keeps moving is never cut off, one that stops moving always is.
struct RequestBounds {
    static constexpr qint64 kMiB = qint64(1) << 20;

    // Until the request has gone out: a connection, TLS included, is made within a few seconds on
    // any working network.
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds idle{30000}; // without a byte either way, after that
    qint64 maxBody = 8 * kMiB;             // the answer's body
};

// Keeps one network reply within its bounds while it runs: the reply is aborted when the request
// has not gone out within `connect`, when nothing moves either way for `idle`, or when its body
// would pass `maxBody` (refused at once on a larger Content-Length). The body is read as it
// arrives, into memory or into a sink, so that no more than the bound is ever held.
//
// Construct it right after the request is sent and keep it until the reply has finished; then ask
// breach() before reading the reply's status.
class BoundedReply
{
public:
    // `what` names the exchange in a breach's message ("GET /v1/promoter/catalog").
    BoundedReply(QNetworkReply &reply, RequestBounds bounds, std::string what);
    BoundedReply(const BoundedReply &) = delete;
    BoundedReply &operator=(const BoundedReply &) = delete;

    // Hands each chunk of the body to `sink` instead of keeping it. The sink must not throw; it
    // returns an error text to abort the exchange with, or nothing to go on.
    using Sink = std::function<std::optional<std::string>(const QByteArray &chunk)>;
    void setSink(Sink sink) { m_sink = std::move(sink); }

    // Why the exchange was cut off: a time-out, or a body over its bound. Reads what the reply
    // still holds first, so a body that passed its bound in its last chunk is seen.
    std::optional<std::string> breach();
    // The body kept in memory (empty with a sink).
    QByteArray takeBody();

private:
    static constexpr qint64 kReadAhead = 256 * 1024;

    void onProgress();
    void confirmSilence();
    void readAvailable();
    void stop(std::string reason);

    QNetworkReply &m_reply;
    RequestBounds m_bounds;
    std::string m_what;
    QTimer m_timer;
    bool m_sent = false;
    bool m_silent = false; // the bound ran out; confirmed once the queue is taken
    Sink m_sink;
    QByteArrayList m_chunks; // the body as it arrived, when there is no sink
    qint64 m_received = 0;
    std::optional<std::string> m_breach;
};

} // namespace vt
