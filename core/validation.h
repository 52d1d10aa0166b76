#pragma once

// Declarative validation of the platform's JSON answers. A record declares its fields once, in
// the order of its wire table (see wirerecords.h); the same declaration validates an answer into
// the typed record and writes a record out as a compact request body.

#include "error.h"
#include "json.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vt {

struct ValidationIssue {
    std::string code;
    Json path = Json::array(); // field names and list indices from the root
    std::string message;
    Json details = Json::object(); // expected/received, minimum/type/inclusive/exact, options

    Json toJson() const;
    bool operator==(const ValidationIssue &) const = default;
};

// An answer that does not match its record. The message is the list of issues as JSON indented by
// two spaces, which is what the screens show.
class ValidationError : public Error
{
public:
    explicit ValidationError(std::vector<ValidationIssue> issues);
    const std::vector<ValidationIssue> &issues() const noexcept { return m_issues; }

private:
    std::vector<ValidationIssue> m_issues;
};

namespace wire {

// A received value as an issue shows it: compact and of bounded length.
Json boundedValue(const Json &received);

// Collects the issues of one answer, in the order met, with the path of the value being read.
// Past kLimit issues the rest are only counted, and one last issue says how many were left out:
// a small answer of many empty items would otherwise make a message hundreds of times its size.
class IssueCollector
{
public:
    static constexpr std::size_t kLimit = 100;

    void enter(Json step) { m_path.push_back(std::move(step)); }
    void leave() { m_path.erase(m_path.size() - 1); }

    void required(std::string_view expected);
    void invalidType(std::string_view expected, std::string_view received);
    void invalidLiteral(std::string_view literal, const Json &received);
    void invalidEnumValue(const Json &options, std::string_view joined,
                          const std::string &received);
    void tooSmall(Json details, std::string message);

    bool empty() const { return m_issues.empty(); }
    std::vector<ValidationIssue> take();

private:
    void add(std::string code, std::string message, Json details);

    Json m_path = Json::array();
    std::vector<ValidationIssue> m_issues;
    std::size_t m_leftOut = 0;
};

// ---- kinds: how one JSON value becomes one C++ value ---------------------------------------

struct StringKind {
    bool nonEmpty = false;
    using Value = std::string;
    static constexpr std::string_view expected = "string";
    bool decode(const Json &raw, Value &out, IssueCollector &issues) const;
    Json encode(const Value &value) const { return value; }
};

struct LiteralKind {
    std::string_view literal;
    using Value = std::string;
    static constexpr std::string_view expected = "string";
    bool decode(const Json &raw, Value &out, IssueCollector &issues) const;
    Json encode(const Value &value) const { return value; }
};

struct BooleanKind {
    using Value = bool;
    static constexpr std::string_view expected = "boolean";
    bool decode(const Json &raw, Value &out, IssueCollector &issues) const;
    Json encode(const Value &value) const { return value; }
};

// A whole JSON number (3600.0 counts) greater than zero, as token lifetimes are.
struct PositiveIntegerKind {
    using Value = std::int64_t;
    static constexpr std::string_view expected = "number";
    bool decode(const Json &raw, Value &out, IssueCollector &issues) const;
    Json encode(const Value &value) const { return value; }
};

// Enumerations list their wire texts in EnumNames<E>::values, indexed by the enumerator.
template<class E> struct EnumNames;

std::string joinEnumOptions(const std::string_view *values, std::size_t count);

template<class E> struct EnumKind {
    using Value = E;
    static constexpr auto &values = EnumNames<E>::values;

    std::string expectedText() const { return joinEnumOptions(values.data(), values.size()); }
    bool decode(const Json &raw, Value &out, IssueCollector &issues) const
    {
        if (!raw.is_string()) {
            issues.invalidType(expectedText(), jsonKindName(raw));
            return false;
        }
        const auto &text = raw.get_ref<const std::string &>();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] == text) {
                out = static_cast<E>(i);
                return true;
            }
        }
        Json options = Json::array();
        for (auto v : values)
            options.push_back(std::string(v));
        issues.invalidEnumValue(options, expectedText(), text);
        return false;
    }
    Json encode(const Value &value) const
    {
        return std::string(values[static_cast<std::size_t>(value)]);
    }
};

template<class E> std::string_view enumName(E value)
{
    return EnumNames<E>::values[static_cast<std::size_t>(value)];
}

template<class R>
struct Schema; // specialised per record: static constexpr auto fields = std::tuple{...};

template<class R> struct RecordKind {
    using Value = R;
    static constexpr std::string_view expected = "object";
    bool decode(const Json &raw, Value &out, IssueCollector &issues) const;
    Json encode(const Value &value) const;
};

template<class K> struct ListKind {
    K element;
    using Value = std::vector<typename K::Value>;
    static constexpr std::string_view expected = "array";
    bool decode(const Json &raw, Value &out, IssueCollector &issues) const
    {
        if (!raw.is_array()) {
            issues.invalidType(expected, jsonKindName(raw));
            return false;
        }
        out.clear();
        out.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            issues.enter(i);
            element.decode(raw[i], out.emplace_back(), issues);
            issues.leave();
        }
        return true;
    }
    Json encode(const Value &value) const
    {
        Json list = Json::array();
        for (const auto &item : value)
            list.push_back(element.encode(item));
        return list;
    }
};

template<class K> std::string expectedName(const K &kind)
{
    if constexpr (requires { kind.expectedText(); })
        return kind.expectedText();
    else
        return std::string(K::expected);
}

// The kind a member type gets when its field names none.
template<class T> constexpr auto defaultKind()
{
    if constexpr (std::is_same_v<T, std::string>)
        return StringKind{};
    else if constexpr (std::is_same_v<T, bool>)
        return BooleanKind{};
    else if constexpr (std::is_enum_v<T>)
        return EnumKind<T>{};
    else if constexpr (requires {
                           typename T::value_type;
                           typename T::allocator_type;
                       })
        return ListKind<decltype(defaultKind<typename T::value_type>())>{};
    else
        return RecordKind<T>{};
}

inline constexpr StringKind nonEmptyString{true};
inline constexpr PositiveIntegerKind positiveInteger{};
constexpr LiteralKind literal(std::string_view text)
{
    return LiteralKind{text};
}

// ---- fields ----------------------------------------------------------------------------------

enum class Presence {
    Required,     // present, of its kind; null is a mismatch
    Optional,     // may be absent; null is a mismatch
    AbsentOrNull, // absent and null both mean "no value"
};

template<class R, class M, class K> struct Field {
    std::string_view name;
    M R::*member;
    Presence presence;
    K kind;

    void read(const Json &object, R &out, IssueCollector &issues) const
    {
        const auto it = object.find(name);
        const bool absent = it == object.end();
        if (absent || (it->is_null() && presence == Presence::AbsentOrNull)) {
            if (absent && presence == Presence::Required) {
                issues.enter(std::string(name));
                issues.required(expectedName(kind));
                issues.leave();
            }
            return;
        }
        issues.enter(std::string(name));
        typename K::Value value{};
        if (kind.decode(*it, value, issues))
            out.*member = std::move(value);
        issues.leave();
    }

    void write(const R &in, Json &object) const
    {
        if constexpr (std::is_same_v<M, typename K::Value>) {
            object[std::string(name)] = kind.encode(in.*member);
        } else if ((in.*member).has_value()) {
            object[std::string(name)] = kind.encode(*(in.*member));
        }
    }
};

template<class R, class M, class K = decltype(defaultKind<M>())>
constexpr Field<R, M, K> required(std::string_view name, M R::*member, K kind = {})
{
    return {name, member, Presence::Required, kind};
}

template<class R, class V, class K = decltype(defaultKind<V>())>
constexpr Field<R, std::optional<V>, K> optional(std::string_view name, std::optional<V> R::*member,
                                                 K kind = {})
{
    return {name, member, Presence::Optional, kind};
}

template<class R, class V, class K = decltype(defaultKind<V>())>
constexpr Field<R, std::optional<V>, K> absentOrNull(std::string_view name,
                                                     std::optional<V> R::*member, K kind = {})
{
    return {name, member, Presence::AbsentOrNull, kind};
}

template<class R>
bool RecordKind<R>::decode(const Json &raw, Value &out, IssueCollector &issues) const
{
    if (!raw.is_object()) {
        issues.invalidType(expected, jsonKindName(raw));
        return false;
    }
    std::apply([&](const auto &...field) { (field.read(raw, out, issues), ...); },
               Schema<R>::fields);
    return true;
}

template<class R> Json RecordKind<R>::encode(const Value &value) const
{
    Json object = Json::object();
    std::apply([&](const auto &...field) { (field.write(value, object), ...); }, Schema<R>::fields);
    return object;
}

} // namespace wire

// Validates a parsed answer as T (a record or a list of records); undeclared keys are dropped.
// Throws ValidationError listing every issue of the whole answer.
template<class T> T validate(const Json &body)
{
    wire::IssueCollector issues;
    T result{};
    wire::defaultKind<T>().decode(body, result, issues);
    if (!issues.empty())
        throw ValidationError(issues.take());
    return result;
}

// Writes a record as JSON with its keys in declaration order; absent optional fields are left
// out.
template<class T> Json toJson(const T &record)
{
    return wire::defaultKind<T>().encode(record);
}

} // namespace vt
