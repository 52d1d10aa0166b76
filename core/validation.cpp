/*
 * Decodes the scalar kinds of a JSON answer and turns mismatches into issues and finally into one
 * error. A decode that fails reports to the collector and returns false instead of throwing, so a
 * single pass gathers the issues of the whole answer. The collector stamps each issue with the
 * path current at that moment, which is why enter and leave must pair up around a decode. Once
 * taken, the list becomes both the content and the message text of ValidationError.
 */
#include "validation.h"

namespace vt {

std::string_view jsonKindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return "string";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "number";
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::array:
        return "array";
    case Json::value_t::object:
        return "object";
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary:
        break;
    }
    return "null";
}

Json ValidationIssue::toJson() const
{
    Json issue = Json::object();
    issue["code"] = code;
    // A detail keyed "path" or "message" would be overwritten by the assignments below, and one
    // keyed "code" would replace the code above.
    for (const auto &[key, value] : details.items())
        issue[key] = value;
    issue["path"] = path;
    issue["message"] = message;
    return issue;
}

namespace {

constexpr std::size_t kReceivedTextLimit = 120;

std::string shortened(std::string text)
{
    if (text.size() <= kReceivedTextLimit)
        return text;
    // Cut on a character boundary, not inside a UTF-8 sequence.
    std::size_t cut = kReceivedTextLimit;
    // text[cut] is the first byte to be dropped. With a two-byte character at bytes 119 and 120,
    // cut steps back from 120 to 119 and the whole character goes. The limit counts bytes, and the
    // ellipsis comes on top of it.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "…";
}

} // namespace

namespace wire {

// Scalars as they are; texts and anything nested as compact text of bounded length, so an answer
// cannot blow up the message made of it.
Json boundedValue(const Json &received)
{
    if (received.is_string())
        return shortened(received.get<std::string>());
    if (received.is_structured())
        return shortened(received.dump(-1, ' ', false, Json::error_handler_t::replace));
    return received;
}

} // namespace wire

namespace {

std::string issuesText(const std::vector<ValidationIssue> &issues)
{
    Json list = Json::array();
    for (const auto &issue : issues)
        list.push_back(issue.toJson());
    // By default dump throws on invalid UTF-8; replace writes U+FFFD instead, so such text cannot
    // stop the error from being built.
    return list.dump(2, ' ', false, Json::error_handler_t::replace);
}

} // namespace

// The base is initialised before the member, so issuesText reads the list before it is moved away.
ValidationError::ValidationError(std::vector<ValidationIssue> issues)
    : Error("ValidationError", issuesText(issues))
    , m_issues(std::move(issues))
{}

namespace wire {

void IssueCollector::add(std::string code, std::string message, Json details)
{
    if (m_issues.size() == kLimit) {
        ++m_leftOut;
        return;
    }
    m_issues.push_back({std::move(code), m_path, std::move(message), std::move(details)});
}

std::vector<ValidationIssue> IssueCollector::take()
{
    // With 130 issues met, 100 are listed and one more says "30 more issues not listed". Its path
    // is empty because it concerns the whole answer.
    if (m_leftOut > 0)
        m_issues.push_back({"custom",
                            Json::array(),
                            std::to_string(m_leftOut) + " more issues not listed",
                            {{"left_out", m_leftOut}}});
    m_leftOut = 0;
    return std::move(m_issues);
}

void IssueCollector::required(std::string_view expected)
{
    // "undefined" marks an absent key, as distinct from a key whose value is null, which
    // jsonKindName calls "null".
    add("invalid_type", "Required", {{"expected", expected}, {"received", "undefined"}});
}

void IssueCollector::invalidType(std::string_view expected, std::string_view received)
{
    add("invalid_type", "Expected " + std::string(expected) + ", received " + std::string(received),
        {{"expected", expected}, {"received", received}});
}

void IssueCollector::invalidLiteral(std::string_view literal, const Json &received)
{
    add("invalid_literal", "Invalid literal value, expected " + Json(literal).dump(),
        {{"expected", literal}, {"received", boundedValue(received)}});
}

void IssueCollector::invalidEnumValue(const Json &options, std::string_view joined,
                                      const std::string &received)
{
    // The received text can be of any length, so the message and the details both take a shortened
    // form.
    add("invalid_enum_value",
        "Invalid enum value. Expected " + std::string(joined) + ", received '" +
            shortened(received) + "'",
        {{"options", options}, {"received", boundedValue(received)}});
}

void IssueCollector::tooSmall(Json details, std::string message)
{
    add("too_small", std::move(message), std::move(details));
}

std::string joinEnumOptions(const std::string_view *values, std::size_t count)
{
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            joined += " | ";
        joined += '\'';
        joined += values[i];
        joined += '\'';
    }
    return joined;
}

bool StringKind::decode(const Json &raw, Value &out, IssueCollector &issues) const
{
    if (!raw.is_string()) {
        issues.invalidType(expected, jsonKindName(raw));
        return false;
    }
    out = raw.get<std::string>();
    // out is already assigned here, even if the check fails; Field::read moves it into the record
    // only when decode returns true.
    if (nonEmpty && out.empty()) {
        issues.tooSmall({{"minimum", 1}, {"type", "string"}, {"inclusive", true}, {"exact", false}},
                        "String must contain at least 1 character(s)");
        return false;
    }
    return true;
}

bool LiteralKind::decode(const Json &raw, Value &out, IssueCollector &issues) const
{
    // The type test must come first, since get_ref throws on a value that is not a string. A value
    // of another type is reported as a wrong literal, not as a wrong type.
    if (!raw.is_string() || raw.get_ref<const std::string &>() != literal) {
        issues.invalidLiteral(literal, raw);
        return false;
    }
    out = std::string(literal);
    return true;
}

bool BooleanKind::decode(const Json &raw, Value &out, IssueCollector &issues) const
{
    if (!raw.is_boolean()) {
        issues.invalidType(expected, jsonKindName(raw));
        return false;
    }
    out = raw.get<bool>();
    return true;
}

bool PositiveIntegerKind::decode(const Json &raw, Value &out, IssueCollector &issues) const
{
    if (!raw.is_number()) {
        issues.invalidType(expected, jsonKindName(raw));
        return false;
    }
    const double number = raw.get<double>();
    bool ok = true;
    // 3600.0 equals its truncation and passes, while 1.5 does not. The sign is still checked
    // afterwards, so -1.5 yields two issues.
    if (raw.is_number_float() && std::trunc(number) != number) {
        issues.invalidType("integer", "float");
        ok = false;
    }
    if (!(number > 0)) {
        issues.tooSmall(
            {{"minimum", 0}, {"type", "number"}, {"inclusive", false}, {"exact", false}},
            "Number must be greater than 0");
        ok = false;
    }
    if (ok) {
        // Lifetimes beyond what 64 bits hold are as good as forever.
        constexpr auto largest = std::numeric_limits<std::int64_t>::max();
        // As a double, largest rounds up to 2^63, so a number such as 1e30 is caught before a
        // conversion that could not hold it. Integers just below the maximum may round up to the
        // same double and then also give largest.
        out = number >= static_cast<double>(largest) ? largest : raw.get<std::int64_t>();
    }
    return ok;
}

} // namespace wire
} // namespace vt
