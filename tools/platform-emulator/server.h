#pragma once

#include "platform.h"

#include <QByteArray>

#include <deque>
#include <httplib.h>
#include <map>
#include <mutex>

namespace emulator {

// A fault scripted for one route (method and path) through the control path.
struct Fault {
    int status = 0;   // 0: answer normally after the delay
    std::string body; // sent as is, JSON or not ("body_base64": bytes of any kind)
    std::string contentType = "application/json";
    std::map<std::string, std::string> headers; // further headers of the answer
    int delayMs = 0;
    bool drop = false;     // close the connection without an answer
    bool endless = false;  // a chunked body that never ends, until the client leaves
    long long length = -1; // announce this Content-Length and send spaces until the client leaves
    // (both uncompressed, whatever the content type)
    int paceMs = 0; // with a length: a KiB of it every paceMs, a body that keeps moving
    int times = 1;  // how many requests it applies to; -1: until reset
};

struct Media {
    std::map<std::string, QByteArray> posters; // by the campaign id of each of the eight offers
    QByteArray clip;                           // MP4 served for every job
};

// Wires the platform's API, the pairing page and the loopback-only control path into a server.
class Server
{
public:
    Server(Platform &platform, Media media);
    httplib::Server &http() { return m_http; }

private:
    void installApi();
    void installControl();
    void installLogAndFaults();
    bool authorized(const httplib::Request &req, httplib::Response &res,
                    std::string *user = nullptr);
    // The poster of a campaign id, a repeat's id included; null when no offer has that id.
    const QByteArray *poster(const std::string &campaignId) const;

    Platform &m_platform;
    Media m_media;
    httplib::Server m_http;
    std::mutex m_mutex;
    std::map<std::string, Fault> m_faults; // "METHOD /path"
    // The latest requests, without their credentials or bodies, for tests to look at.
    static constexpr std::size_t kRequestsKept = 200;
    std::deque<Json> m_requests;
};

} // namespace emulator
