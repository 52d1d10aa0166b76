/*
 * Puts the platform's rules behind HTTP routes and lets tests disturb them on purpose. A request
 * first passes a handler that logs it and applies a matching fault; if that does not answer, the
 * request goes on to its route. API routes check the bearer token, pass the parsed body or path id
 * to the platform and send back its answer as JSON. Control routes, open to the local machine
 * only, set faults, read the log and reset the state. The server's own mutex guards the log and
 * the faults, apart from the platform's lock.
 */
#include "server.h"

#include <algorithm>
#include <thread>

namespace emulator {
namespace {

void sendJson(httplib::Response &res, const Answer &answer)
{
    res.status = answer.status;
    res.set_content(answer.body.dump(), "application/json");
}

// With exceptions off, malformed or empty input gives a discarded value instead of a throw. That
// value is no object, so the platform finds no fields in it and the control routes answer 400.
Json parseBody(const httplib::Request &req)
{
    return Json::parse(req.body, nullptr, false);
}

constexpr std::size_t kConnectionThreads = 32;

// What an endless or oversized answer is made of.
const std::string kFiller(64 * 1024, ' ');
// Between the pieces of an endless answer: 64 MB/s at most, a fast network's pace.
constexpr std::chrono::milliseconds kFillerPause(1);

// Covers IPv4, IPv6 and an IPv4 address as an IPv6 socket reports it. The comparison is exact, so
// other 127.x.x.x addresses are refused.
bool fromLoopback(const httplib::Request &req)
{
    return req.remote_addr == "127.0.0.1" || req.remote_addr == "::1" ||
           req.remote_addr == "::ffff:127.0.0.1";
}

std::string pairingPage(const std::string &code)
{
    return "<!doctype html><html lang=\"ru\"><meta charset=\"utf-8\"><title>Vitrella — бот</title>"
           "<body style=\"font-family:sans-serif;background:#061229;color:#fff;padding:48px\">"
           "<h1 style=\"color:#f5c451\">Vitrella Bot</h1><p>Ваш код для подключения компьютера:</p>"
           "<pre style=\"font-size:20px;background:#0b1f45;padding:16px;border-radius:8px\">" +
           code +
           "</pre><p>Скопируйте его целиком и вставьте в приложение Vitrella Promoter.</p></body>"
           "</html>";
}

} // namespace

Server::Server(Platform &platform, Media media)
    : m_platform(platform)
    , m_media(std::move(media))
{
    // A thread serves one connection while it is kept alive, for up to 5 s between requests. The
    // default pool of 8 was used up by a client's six connections, the test's own control
    // requests and the connections an endless answer leaves: a new connection then waited
    // seconds for its first byte.
    m_http.new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
    // The handlers keep this, so the Server must stay in place while m_http is running.
    installLogAndFaults();
    installControl();
    installApi();
}

// On false the 401 is already written, and the caller must return without touching the response.
// user may be null and is set only on success.
bool Server::authorized(const httplib::Request &req, httplib::Response &res, std::string *user)
{
    const auto who = m_platform.authenticate(req.get_header_value("authorization"));
    if (!who) {
        sendJson(res, {401, Json{{"detail", "missing, unknown or expired bearer token"}}});
        return false;
    }
    if (user)
        *user = *who;
    return true;
}

// Looks up by the resolved offer's id, so "camp-lampa-03~2" finds the poster of "camp-lampa-03".
// The pointer leads into m_media, so the posters must not change while requests are served. Null
// means an unknown campaign.
const QByteArray *Server::poster(const std::string &campaignId) const
{
    const auto offer = m_platform.offer(campaignId);
    const auto found = offer ? m_media.posters.find(offer->campaignId) : m_media.posters.end();
    return found == m_media.posters.end() ? nullptr : &found->second;
}

// A fault matches on the exact method and path, such as "GET /v1/promoter/catalog". If it sets
// several kinds of answer, the first in this order wins: endless, length, drop, status. The delay
// applies to each of them.
void Server::installLogAndFaults()
{
    m_http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        // Control calls are neither logged nor faulted, so a test can always reach them and finds
        // only its client's requests in the log.
        if (req.path.starts_with("/__control"))
            return httplib::Server::HandlerResponse::Unhandled;
        // Copied out under the lock, so that the delay and the answer run without it and do not
        // hold up other requests.
        Fault fault;
        {
            std::lock_guard lock(m_mutex);
            // The length comes from the header, because this handler runs before the body is read.
            // It is null when the client sent none.
            const auto length = req.headers.find("Content-Length");
            m_requests.push_back(
                {{"method", req.method},
                 {"path", req.path},
                 {"authorized", req.has_header("authorization")},
                 {"content_type", req.get_header_value("content-type")},
                 {"content_length",
                  length == req.headers.end() ? Json(nullptr) : Json(length->second)}});
            // One entry in and at most one out, so the log stays within kRequestsKept and loses
            // its oldest entries first.
            if (m_requests.size() > kRequestsKept)
                m_requests.pop_front();
            const auto it = m_faults.find(req.method + ' ' + req.path);
            if (it == m_faults.end())
                return httplib::Server::HandlerResponse::Unhandled;
            fault = it->second;
            // With times 3 the fault hits three requests and is then removed. With 0 or less it is
            // not counted down and stays until it is replaced or reset.
            if (it->second.times > 0 && --it->second.times == 0)
                m_faults.erase(it);
        }
        if (fault.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
        // The provider never reports that it is done, so the answer goes on until the connection
        // fails or closes.
        if (fault.endless) {
            // A type the server never compresses: the body arrives as sent.
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t, httplib::DataSink &sink) {
                                                 std::this_thread::sleep_for(kFillerPause);
                                                 return sink.write(kFiller.data(), kFiller.size());
                                             });
            return httplib::Server::HandlerResponse::Handled;
        }
        // A length of 0 is a valid fault, an empty body, which is why "not set" is -1.
        if (fault.length >= 0) {
            res.set_content_provider(
                size_t(fault.length), "application/octet-stream",
                [pace = fault.paceMs](size_t, size_t remaining, httplib::DataSink &sink) {
                    // A length of 100000 goes out as 65536 and then 34464 bytes. With a pace, each
                    // pause is followed by at most 1024 bytes: 3000 bytes at 10 ms take three
                    // pauses, for 1024, 1024 and 952.
                    std::size_t piece = std::min(remaining, kFiller.size());
                    if (pace > 0) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(pace));
                        piece = std::min<std::size_t>(piece, 1024);
                    }
                    return sink.write(kFiller.data(), piece);
                });
            return httplib::Server::HandlerResponse::Handled;
        }
        if (fault.drop) {
            // Headers go out, then the connection closes before the promised body.
            res.set_content_provider(1024, "application/json",
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
            return httplib::Server::HandlerResponse::Handled;
        }
        // A fault with only a delay ends here: the request has waited and now gets its normal
        // answer.
        if (fault.status == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = fault.status;
        for (const auto &[name, value] : fault.headers)
            res.set_header(name, value);
        res.set_content(fault.body, fault.contentType);
        return httplib::Server::HandlerResponse::Handled;
    });
}

// The guard writes the 403 itself, so a handler that gets false only has to return.
void Server::installControl()
{
    // Tests reach these; only this machine may.
    auto guard = [](const httplib::Request &req, httplib::Response &res) {
        if (fromLoopback(req))
            return true;
        res.status = 403;
        return false;
    };
    m_http.Get("/__control/pairing-code", [this, guard](const auto &req, auto &res) {
        if (guard(req, res))
            res.set_content(Json{{"code", m_platform.pairingCode()}}.dump(), "application/json");
    });
    m_http.Post("/__control/reset", [this, guard](const auto &req, auto &res) {
        if (!guard(req, res))
            return;
        // The platform releases its lock before the server takes its own, so the two are not held
        // together here. The pairing code survives the reset, but access tokens do not.
        m_platform.reset();
        std::lock_guard lock(m_mutex);
        m_faults.clear();
        m_requests.clear();
        res.status = 204;
    });
    // {"offers": N}: the catalog lists N offers, 0 to 1000; reset restores eight.
    m_http.Post("/__control/catalog", [this, guard](const auto &req, auto &res) {
        if (!guard(req, res))
            return;
        const Json spec = parseBody(req);
        // The checks run from left to right, so setCatalogSize() is reached only with an integer.
        // A fraction, a string or a number out of range gives 400 and leaves the catalog as it
        // was.
        const bool valid = spec.is_object() && spec.contains("offers") &&
                           spec["offers"].is_number_integer() &&
                           m_platform.setCatalogSize(spec["offers"].template get<long long>());
        res.status = valid ? 204 : 400;
    });
    m_http.Post("/__control/expire-tokens", [this, guard](const auto &req, auto &res) {
        if (!guard(req, res))
            return;
        m_platform.expireTokens();
        res.status = 204;
    });
    m_http.Get("/__control/requests", [this, guard](const auto &req, auto &res) {
        if (!guard(req, res))
            return;
        std::lock_guard lock(m_mutex);
        // Requests are listed oldest first.
        res.set_content(Json(m_requests).dump(), "application/json");
    });
    // {"method": "GET", "path": "/v1/promoter/catalog", "status": 503, "times": 2} makes the next
    // two catalog requests fail with 503; the third gets the real catalog. Without "times" a fault
    // hits once.
    m_http.Post("/__control/faults", [this, guard](const auto &req, auto &res) {
        if (!guard(req, res))
            return;
        const Json spec = parseBody(req);
        if (!spec.is_object() || !spec.contains("method") || !spec.contains("path")) {
            res.status = 400;
            return;
        }
        Fault fault;
        fault.status = spec.value("status", 0);
        fault.body = spec.value("body", std::string());
        // Wins over "body" and can carry bytes that JSON text cannot, such as a broken image.
        if (spec.contains("body_base64") && spec["body_base64"].is_string())
            fault.body = QByteArray::fromBase64(
                             QByteArray::fromStdString(spec["body_base64"].get<std::string>()))
                             .toStdString();
        fault.contentType = spec.value("content_type", std::string("application/json"));
        if (spec.contains("headers") && spec["headers"].is_object())
            for (const auto &[name, value] : spec["headers"].items())
                if (value.is_string())
                    fault.headers[name] = value.template get<std::string>();
        fault.delayMs = spec.value("delay_ms", 0);
        fault.drop = spec.value("drop", false);
        fault.endless = spec.value("endless", false);
        fault.length = spec.value("length", -1LL);
        fault.paceMs = spec.value("pace_ms", 0);
        fault.times = spec.value("times", 1);
        std::lock_guard lock(m_mutex);
        // A new fault for the same method and path replaces the earlier one, along with its
        // remaining count.
        m_faults[spec["method"].get<std::string>() + ' ' + spec["path"].get<std::string>()] = fault;
        res.status = 204;
    });
}

// The pairing page, the health check and the token exchange work without a token, since a client
// has none at that point. Every other route here calls authorized() first and parses the body only
// after it succeeds.
void Server::installApi()
{
    m_http.Get("/", [this](const auto &, auto &res) {
        res.set_content(pairingPage(m_platform.pairingCode()), "text/html; charset=utf-8");
    });
    m_http.Get("/healthz", [](const auto &, auto &res) { res.set_content("ok", "text/plain"); });

    m_http.Post("/v1/devices/token", [this](const auto &req, auto &res) {
        sendJson(res, m_platform.exchangeToken(parseBody(req)));
    });
    m_http.Get("/v1/promoter/catalog", [this](const auto &req, auto &res) {
        if (authorized(req, res))
            sendJson(res, {200, m_platform.catalog()});
    });
    // The group takes a single path segment, and matches[1] is the id passed on.
    m_http.Get(R"(/v1/promoter/poster/([^/]+))", [this](const auto &req, auto &res) {
        if (!authorized(req, res))
            return;
        const QByteArray *png = poster(req.matches[1]);
        if (!png)
            return sendJson(res, {404, Json{{"detail", "unknown campaign"}}});
        res.set_content(png->constData(), size_t(png->size()), "image/png");
    });
    // Keeps its thread for the whole generate delay, so clips being made at the same time use up
    // the connection pool.
    m_http.Post("/v1/promoter/generate", [this](const auto &req, auto &res) {
        if (authorized(req, res))
            sendJson(res, m_platform.generate(parseBody(req)));
    });
    m_http.Get(R"(/v1/promoter/clip_meta/([^/]+))", [this](const auto &req, auto &res) {
        if (authorized(req, res))
            sendJson(res, m_platform.clipMeta(req.matches[1]));
    });
    m_http.Get(R"(/v1/promoter/clip/([^/]+))", [this](const auto &req, auto &res) {
        if (!authorized(req, res))
            return;
        // Every job gets the same clip; the id only decides between the clip and a 404.
        if (!m_platform.hasJob(req.matches[1]))
            return sendJson(res, {404, Json{{"detail", "unknown job"}}});
        res.set_content(m_media.clip.constData(), size_t(m_media.clip.size()), "video/mp4");
    });
    m_http.Post("/v1/promoter/approve", [this](const auto &req, auto &res) {
        if (authorized(req, res))
            sendJson(res, m_platform.approve(parseBody(req)));
    });
    m_http.Post("/v1/promoter/publish_telegram", [this](const auto &req, auto &res) {
        if (authorized(req, res))
            sendJson(res, m_platform.publish(parseBody(req), "telegram"));
    });
    m_http.Post("/v1/promoter/publish_vk", [this](const auto &req, auto &res) {
        if (authorized(req, res))
            sendJson(res, m_platform.publish(parseBody(req), "vk"));
    });
    m_http.Post("/v1/promoter/published", [this](const auto &req, auto &res) {
        if (authorized(req, res))
            sendJson(res, m_platform.markPublished(parseBody(req)));
    });
    m_http.Get("/v1/promoter/creatives", [this](const auto &req, auto &res) {
        if (authorized(req, res))
            sendJson(res, {200, m_platform.creatives()});
    });
    m_http.Get(R"(/v1/promoter/creatives/([^/]+)/poster)", [this](const auto &req, auto &res) {
        if (!authorized(req, res))
            return;
        // Goes from the job to its campaign and on to the poster. The campaign may be a catalog
        // repeat, which poster() resolves.
        const auto campaign = m_platform.campaignOf(req.matches[1]);
        const QByteArray *png = campaign ? poster(*campaign) : nullptr;
        if (!png)
            return sendJson(res, {404, Json{{"detail", "unknown job"}}});
        res.set_content(png->constData(), size_t(png->size()), "image/png");
    });
    m_http.Delete(R"(/v1/promoter/creatives/([^/]+))", [this](const auto &req, auto &res) {
        if (!authorized(req, res))
            return;
        // 204 goes out without a body. Deleting the same job again gives 404.
        if (m_platform.deleteCreative(req.matches[1]))
            res.status = 204;
        else
            sendJson(res, {404, Json{{"detail", "unknown job"}}});
    });
    // The id in the path is compared with the token's user, and asking for someone else's balance
    // gives 403.
    m_http.Get(R"(/v1/users/([^/]+)/balance)", [this](const auto &req, auto &res) {
        std::string user;
        if (authorized(req, res, &user))
            sendJson(res, m_platform.balance(req.matches[1], user));
    });
    // Clients can safely repeat a request with the same idempotency_key: they get the first payout
    // back, and the balance is charged once.
    m_http.Post("/v1/payouts/request", [this](const auto &req, auto &res) {
        if (authorized(req, res))
            sendJson(res, m_platform.requestPayout(parseBody(req)));
    });
    m_http.Get("/v1/payouts/mine", [this](const auto &req, auto &res) {
        if (authorized(req, res))
            sendJson(res, {200, m_platform.payouts()});
    });
}

} // namespace emulator
