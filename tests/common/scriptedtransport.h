#pragma once

#include "httptransport.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace vt::test {

// An HttpTransport that records every request and answers from a script: per path, a queue of
// answers; the last one of a queue repeats. It answers inside the call unless answerAfter is set:
// then after that delay (0: on the next turn of the event loop), as the network does.
class ScriptedTransport final : public HttpTransport
{
public:
    std::vector<HttpRequest> requests;
    std::map<std::string, std::deque<HttpResponse>> answers; // by path (address without origin)
    std::string origin;
    std::function<void(const HttpRequest &)> onSend;
    std::optional<std::chrono::milliseconds> answerAfter;

    explicit ScriptedTransport(std::string apiOrigin)
        : origin(std::move(apiOrigin))
    {}

    void answer(const std::string &path, int status, std::string body = "{}",
                std::string contentType = "application/json")
    {
        answers[path].push_back(
            HttpResponse{status, std::move(contentType), QByteArray::fromStdString(body)});
    }

    std::vector<std::string> paths() const
    {
        std::vector<std::string> out;
        for (const auto &r : requests)
            out.push_back(r.method + ' ' + r.url.substr(origin.size()));
        return out;
    }

    int count(const std::string &path) const
    {
        int n = 0;
        for (const auto &r : requests)
            n += r.url == origin + path;
        return n;
    }

    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        requests.push_back(request);
        if (onSend)
            onSend(request);
        if (answerAfter)
            co_await QCoro::sleepFor(*answerAfter);
        auto &queue = answers[request.url.substr(origin.size())];
        if (queue.empty())
            throw TransportError("no scripted answer for " + request.url);
        HttpResponse response = queue.front();
        if (queue.size() > 1)
            queue.pop_front();
        co_return response;
    }
};

} // namespace vt::test
