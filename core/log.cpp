/*
 * Builds the client's log lines and passes them to Qt's logging at three levels. A data record
 * goes through redactForLog, which walks objects and arrays and hides members by key, before it is
 * written on one line. The message text is not redacted, so secrets belong in the record, under a
 * key that isSensitiveKey knows.
 */
#include "log.h"

#include <QDebug>
#include <QRegularExpression>

namespace vt {

// The pattern may match anywhere in the key and in any case, so "accessToken" and "voice_id" both
// count.
bool isSensitiveKey(std::string_view key)
{
    static const QRegularExpression pattern(
        QStringLiteral("(token|secret|password|refresh|access|requisites|voice|ref_b64|"
                       "authorization|private[_-]?key|api[_-]?key|chat_?id|owner_?id)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(QString::fromUtf8(key.data(), qsizetype(key.size()))).hasMatch();
}

Json redactForLog(const Json &value, int depth)
{
    if (!value.is_object() && !value.is_array())
        return value;
    // Plain values have already returned, so they survive at any depth. The root is depth 0: a
    // container at depth 6 is still walked, one at depth 7 becomes the marker.
    if (depth > kRedactionDepthLimit)
        return kRedactedMarker;
    if (value.is_array()) {
        Json list = Json::array();
        for (const auto &element : value)
            list.push_back(redactForLog(element, depth + 1));
        return list;
    }
    Json map = Json::object();
    // A sensitive key hides its whole member, object or array included, without looking inside.
    for (const auto &[key, member] : value.items())
        map[key] = isSensitiveKey(key) ? Json(kRedactedMarker) : redactForLog(member, depth + 1);
    return map;
}

std::string Log::line(std::string_view message)
{
    return "[vt-desktop] " + std::string(message);
}

std::string Log::line(std::string_view message, const Json &data)
{
    // Invalid UTF-8 is replaced rather than thrown: logging never fails.
    return line(message) + ' ' +
           redactForLog(data).dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

QString text(const std::string &line)
{
    return QString::fromStdString(line);
}

} // namespace

void Log::info(std::string_view message)
{
    qInfo().noquote() << text(line(message));
}

void Log::info(std::string_view message, const Json &data)
{
    qInfo().noquote() << text(line(message, data));
}

void Log::warn(std::string_view message)
{
    qWarning().noquote() << text(line(message));
}

void Log::warn(std::string_view message, const Json &data)
{
    qWarning().noquote() << text(line(message, data));
}

void Log::error(std::string_view message)
{
    qCritical().noquote() << text(line(message));
}

void Log::error(std::string_view message, const Json &data)
{
    qCritical().noquote() << text(line(message, data));
}

} // namespace vt
