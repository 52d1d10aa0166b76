#include "httptransport.h"

#include "laterdeleted.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace vt {

Json HttpResponse::json() const
{
    // No answer of the platform nests anywhere near this deep; a deeper one is malformed, and
    // refusing it here keeps every later copy and message of it small.
    const Json::parser_callback_t depthLimit = [](int depth, Json::parse_event_t, Json &) {
        if (depth > kMaxJsonDepth)
            throw JsonError("the answer nests deeper than " + std::to_string(kMaxJsonDepth) +
                            " levels");
        return true;
    };
    try {
        return Json::parse(body.cbegin(), body.cend(), depthLimit);
    } catch (const Json::exception &error) {
        throw JsonError(error.what());
    }
}

std::string originOf(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url));
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return {};
    QString origin = parsed.scheme().toLower() + "://" + parsed.host().toLower();
    const int defaultPort = parsed.scheme() == "https" ? 443 : parsed.scheme() == "http" ? 80 : -1;
    if (parsed.port() != -1 && parsed.port() != defaultPort)
        origin += ':' + QString::number(parsed.port());
    return origin.toStdString();
}

NetworkTransport::NetworkTransport(QNetworkAccessManager &network, std::string allowedOrigin)
    : m_network(&network)
    , m_allowedOrigin(originOf(allowedOrigin))
{}

namespace {

QNetworkRequest networkRequest(const HttpRequest &request)
{
    QNetworkRequest out(QUrl(QString::fromStdString(request.url)));
    for (const auto &[name, value] : request.headers)
        out.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::SameOriginRedirectPolicy);
    out.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
    return out;
}

} // namespace

std::optional<int> answeredStatus(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply.error();
    // Errors below the content range break the exchange off whatever status line came first;
    // the others are an error status's own, unless the status is no error.
    const bool brokenOff = error != QNetworkReply::NoError &&
                           (error < QNetworkReply::ContentAccessDenied || status.toInt() < 400);
    if (!status.isValid() || brokenOff)
        return std::nullopt;
    return status.toInt();
}

QCoro::Task<HttpResponse> NetworkTransport::send(HttpRequest request)
{
    if (originOf(request.url) != m_allowedOrigin)
        throw TransportError("Connection refused by the content policy: " + request.url);
    if (!m_network)
        throw TransportError("Network access is gone");

    const QByteArray verb = QByteArray::fromStdString(request.method);
    // A request without a body goes without one: an empty body would still send
    // "Content-Length: 0" with a GET or DELETE.
    LaterDeleted<QNetworkReply> reply(
        request.body ? m_network->sendCustomRequest(networkRequest(request), verb,
                                                    QByteArray::fromStdString(*request.body))
                     : m_network->sendCustomRequest(networkRequest(request), verb));
    BoundedReply bounded(*reply, request.bounds,
                         request.method + ' ' +
                             QUrl(QString::fromStdString(request.url)).path().toStdString());
    co_await reply.get();

    if (auto breach = bounded.breach())
        throw TransportError(std::move(*breach));
    const std::optional<int> status = answeredStatus(*reply);
    if (!status)
        throw TransportError(reply->errorString().toStdString());
    HttpResponse response;
    response.status = *status;
    response.contentType =
        reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
    response.body = bounded.takeBody();
    co_return response;
}

} // namespace vt
