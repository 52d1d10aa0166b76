#pragma once

#include "boundedreply.h"
#include "error.h"
#include "json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace vt {

struct HttpRequest {
    std::string url; // full address
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers; // lower-case names
    std::optional<std::string> body;
    RequestBounds bounds;
};

struct HttpResponse {
    int status = 0;
    std::string contentType;
    QByteArray body;

    static constexpr int kMaxJsonDepth = 64;

    // The body read as JSON; throws JsonError with the reader's own text when it is not JSON, or
    // when it nests deeper than kMaxJsonDepth.
    Json json() const;
};

// The status of a finished reply that holds an answer to read; nullopt when the exchange broke
// off (refused, reset, cut short, TLS), or when its body broke off or did not decode after a
// status that is no error itself (an HTTP/2 stream reset, a damaged compressed body).
std::optional<int> answeredStatus(const QNetworkReply &reply);

// Sends one HTTP request; fails with TransportError only when no answer arrives at all, or when the
// exchange passes its bounds (a time-out, an answer too large).
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};

// The platform's HTTPS client over QNetworkAccessManager. It talks to one origin only: a request
// anywhere else fails like a refused connection, and redirects never leave that origin. TLS
// verification is Qt's default and is never relaxed.
class NetworkTransport final : public HttpTransport
{
public:
    NetworkTransport(QNetworkAccessManager &network, std::string allowedOrigin);

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    QPointer<QNetworkAccessManager> m_network;
    std::string m_allowedOrigin;
};

// "scheme://host[:port]" of an address, lower-case, with the default port left out.
std::string originOf(const std::string &url);

} // namespace vt
