/*
 * Turns API calls into bearer-authorized HTTP. An authorized call passes through sendAuthorized(),
 * where ensureAccess() supplies a token, exchanging the stored device credentials when none is
 * current, and then through send(), the one place that reaches the transport and checks for
 * closing around it. The token lives in the token store, not here, so later calls reuse it.
 * request() answers a 401 with a new exchange and one repetition. Failures leave as exceptions: an
 * unacceptable status as ApiError, a closed client as TransportError.
 */
#include "apiclient.h"

#include "blobregistry.h"
#include "imagetype.h"
#include "log.h"
#include "tokenstore.h"
#include "wirerecords.h"

#include <QDateTime>

namespace vt {

ApiError::ApiError(int status, std::string detail)
    : Error("ApiError", "api " + std::to_string(status) + ": " + detail)
    , m_status(status)
    , m_detail(std::move(detail))
{}

namespace {

// Paths bring their own leading slash, so "host//" becomes "host" and the joined address gets
// exactly one.
std::string withoutTrailingSlashes(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

HttpRequest jsonPost(std::string url, const Json &body, const RequestBounds &bounds)
{
    HttpRequest request{
        std::move(url), "POST", {{"content-type", "application/json"}}, body.dump(), bounds};
    return request;
}

} // namespace

// The store is bound to a reference, so tokenStore must not be null and must outlive the client.
// Only fetchBlobUrl() touches blobs, so a client that fetches no media may leave it null.
ApiClient::ApiClient(ApiClientOptions options)
    : m_apiUrl(withoutTrailingSlashes(std::move(options.apiUrl)))
    , m_store(*options.tokenStore)
    , m_blobs(options.blobs)
    , m_transport(std::move(options.transport))
    , m_now(options.now ? std::move(options.now)
                        : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
    , m_bounds(options.bounds)
{}

QCoro::Task<> ApiClient::exchangeToken()
{
    // A pairing stored or cleared while the exchange ran makes its token one of a pairing that is
    // gone: the exchange starts over with the credentials as they are now (none after an
    // unpairing). Once: a pairing that keeps changing under it is not waited out.
    for (int attempt = 1;; ++attempt) {
        // Read before the exchange suspends, so that a pairing change while it waits shows in the
        // comparison below and the token is dropped unsaved.
        const std::uint64_t pairing = m_store.pairingChanges();
        AccessToken token = co_await exchangeOnce();
        if (m_store.pairingChanges() == pairing) {
            m_store.setAccess(std::move(token));
            co_return;
        }
        if (attempt == 2)
            throw TransportError("the pairing changed while its token was being exchanged");
    }
}

QCoro::Task<AccessToken> ApiClient::exchangeOnce()
{
    refuseWhenClosed(); // before the credential store, which may ask to be unlocked
    const auto deviceId = co_await m_store.getDeviceId();
    const auto refreshToken = co_await m_store.getRefresh();
    if (!deviceId || deviceId->empty() || !refreshToken || refreshToken->empty())
        throw NotPairedError();

    const Json body = toJson(TokenExchangeRequest{*deviceId, *refreshToken});
    // Sent without sendAuthorized(), which would need the very token this exchange is to obtain.
    const HttpResponse response =
        co_await send(jsonPost(m_apiUrl + "/v1/devices/token", body, m_bounds.json));
    if (!isSuccess(response.status))
        throw ApiError(response.status, "token exchange failed");
    const auto token = validate<AccessTokenResponse>(response.json());

    // Lifetimes too long for 64-bit milliseconds are kept as the furthest instant there is.
    constexpr std::int64_t furthest = std::numeric_limits<std::int64_t>::max();
    const std::int64_t now = m_now();
    // Dividing the room that is left keeps the test itself from overflowing. With now at 1,000,000
    // and expires_in at 3600, the lifetime is 3,600,000 and the stored expiry 4,570,000, which is
    // 30 s before the announced one.
    const std::int64_t lifetimeMs =
        token.expires_in > (furthest - now) / 1000 ? furthest - now : token.expires_in * 1000;
    co_return AccessToken{token.access_token, now + lifetimeMs - kExpirySkewMs};
}

QCoro::Task<std::string> ApiClient::ensureAccess()
{
    if (const auto access = m_store.getAccess(); access && access->expiresAt > m_now())
        co_return access->token;
    co_await exchangeToken();
    // Taken without a second look at the expiry: a token that lives 30 s or less is stored as
    // already expired, yet still serves this call.
    const auto access = m_store.getAccess();
    if (!access)
        throw ApiError(401, "no access token after exchange");
    co_return access->token;
}

QCoro::Task<HttpResponse> ApiClient::sendAuthorized(const std::string &method,
                                                    const std::string &path,
                                                    const std::optional<Json> &body,
                                                    Exchange exchange)
{
    const std::string token = co_await ensureAccess();
    HttpRequest request{
        m_apiUrl + path, method, {{"authorization", "Bearer " + token}}, {}, m_bounds.of(exchange)};
    if (body) {
        request.headers.emplace_back("content-type", "application/json");
        request.body = body->dump();
    }
    co_return co_await send(std::move(request));
}

void ApiClient::refuseWhenClosed() const
{
    if (m_closed)
        throw TransportError("the client is closed");
}

QCoro::Task<HttpResponse> ApiClient::send(HttpRequest request)
{
    refuseWhenClosed();
    std::optional<HttpResponse> response;
    try {
        response = co_await m_transport->send(std::move(request));
    } catch (const TransportError &) {
        if (!m_closed)
            throw;
        // Cut off by the closing itself: said as such below.
    }
    // A swallowed failure leaves response empty only when the client is closed, so this check must
    // stand before the dereference below. It also discards an answer that arrived after the
    // closing.
    if (m_closed)
        throw TransportError("the client closed before the answer came");
    co_return std::move(*response);
}

QCoro::Task<Json> ApiClient::request(std::string method, std::string path, std::optional<Json> body,
                                     Exchange exchange)
{
    HttpResponse response = co_await sendAuthorized(method, path, body, exchange);
    // The refused token may still look current by the clock, and ensureAccess() would then return
    // it again; exchangeToken() replaces it regardless. A second 401 falls through to the ApiError
    // below.
    if (response.status == 401) {
        co_await exchangeToken();
        response = co_await sendAuthorized(method, path, body, exchange);
    }
    if (!isSuccess(response.status)) {
        Json record = Json::object();
        record["method"] = method;
        record["path"] = path;
        record["status"] = response.status;
        Log::warn("api request failed", record);
        throw ApiError(response.status, method + ' ' + path);
    }
    co_return response.json();
}

QCoro::Task<> ApiClient::deleteVoid(std::string path)
{
    const HttpResponse response =
        co_await sendAuthorized("DELETE", path, std::nullopt, Exchange::Json);
    if (!isSuccess(response.status) && response.status != 404)
        throw ApiError(response.status, "DELETE " + path);
}

QCoro::Task<QString> ApiClient::fetchBlobUrl(std::string path, Exchange exchange)
{
    HttpResponse response = co_await sendAuthorized("GET", path, std::nullopt, exchange);
    if (!isSuccess(response.status))
        throw ApiError(response.status, "GET " + path);
    // Other media keep the type the answer declares; a poster's is replaced by the one its bytes
    // show.
    QString type = QString::fromStdString(response.contentType);
    if (exchange == Exchange::Poster) {
        // Only the decoders of these kinds ever see a poster: whatever an answer declares, an SVG
        // (which can reach for other files) or any other format stays out.
        const auto image = posterImageType(response.body);
        if (!image)
            throw MediaError("GET " + path + ": the poster is no PNG, JPEG or WebP image");
        type = QString::fromLatin1(*image);
    }
    co_return m_blobs->add(std::move(response.body), type);
}

} // namespace vt
