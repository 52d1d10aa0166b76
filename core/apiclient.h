#pragma once

#include "exchangebounds.h"
#include "httptransport.h"
#include "json.h"
#include "tokenstore.h"
#include "validation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vt {

class BlobRegistry;

// An HTTP exchange answered with an unacceptable status: "api <status>: <detail>".
class ApiError : public Error
{
public:
    ApiError(int status, std::string detail);
    int status() const noexcept { return m_status; }
    const std::string &detail() const noexcept { return m_detail; }

private:
    int m_status;
    std::string m_detail;
};

// No device id or refresh token is stored.
class NotPairedError : public Error
{
public:
    NotPairedError()
        : Error("NotPairedError", "device is not paired (no refresh token)")
    {}
};

using Clock = std::function<std::int64_t()>; // ms since the epoch

struct ApiClientOptions {
    std::string apiUrl;
    TokenStore *tokenStore = nullptr;         // required
    BlobRegistry *blobs = nullptr;            // required for fetchBlobUrl
    std::shared_ptr<HttpTransport> transport; // required; NetworkTransport in the app
    Clock now;                                // default: the system clock
    ExchangeBounds bounds;
};

// The one gateway to the platform API: exchanges the device credentials for short-lived access
// tokens, sends them as bearer tokens, repeats a call once after 401, validates JSON answers and
// turns media answers into blob addresses. No timers: exchanges happen when a call needs a token.
class ApiClient
{
public:
    static constexpr std::int64_t kExpirySkewMs = 30000;

    explicit ApiClient(ApiClientOptions options);

    const std::string &apiUrl() const { return m_apiUrl; }

    QCoro::Task<> exchangeToken();
    QCoro::Task<std::string> ensureAccess();

    // The validated JSON answer of a call; the record type is T (a record or a list of records).
    template<class T> QCoro::Task<T> get(std::string path)
    {
        const Json body = co_await request("GET", std::move(path), std::nullopt);
        co_return validate<T>(body);
    }
    template<class T>
    QCoro::Task<T> post(std::string path, Json requestBody, Exchange exchange = Exchange::Json)
    {
        const Json body =
            co_await request("POST", std::move(path), std::move(requestBody), exchange);
        co_return validate<T>(body);
    }

    // method + path, one repetition after 401, the answer read as JSON (not yet validated).
    QCoro::Task<Json> request(std::string method, std::string path, std::optional<Json> body,
                              Exchange exchange = Exchange::Json);
    // DELETE; 404 counts as success.
    QCoro::Task<> deleteVoid(std::string path);
    // GET of bytes, registered under a new blob address that the caller releases. A poster must be
    // a PNG, JPEG or WebP image, told by its first bytes, and is registered as that type.
    QCoro::Task<QString> fetchBlobUrl(std::string path, Exchange exchange);
    // The plain address of a path; sends nothing.
    std::string fileUrl(const std::string &path) const { return m_apiUrl + path; }

    // For an interface that is going away: nothing is sent from now on, and a call on its way
    // fails as cut off whatever its answer, so a late 401 starts no token exchange and no repeat.
    void close() { m_closed = true; }

private:
    void refuseWhenClosed() const;
    QCoro::Task<AccessToken> exchangeOnce();
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<HttpResponse> sendAuthorized(const std::string &method, const std::string &path,
                                             const std::optional<Json> &body, Exchange exchange);

    std::string m_apiUrl;
    TokenStore &m_store;
    BlobRegistry *m_blobs;
    std::shared_ptr<HttpTransport> m_transport;
    Clock m_now;
    ExchangeBounds m_bounds;
    bool m_closed = false;
};

} // namespace vt
