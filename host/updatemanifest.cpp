/*
 * Turns the update server's JSON answer into a checked UpdateManifest and picks the package to
 * fetch from it. parse() checks the body field by field and throws UpdateError at the first
 * required or malformed one, but drops unusable platform entries silently. It fills either the
 * platform map or the single top-level package, and packageFor() relies on that choice.
 */
#include "updatemanifest.h"

#include "updateerror.h"

#include <QDateTime>
#include <QRegularExpression>

namespace vt {

namespace {

// No manifest nests anywhere near this deep; a deeper one is refused before it is built.
constexpr int kMaxDepth = 32;

Json parseJson(const QByteArray &body)
{
    // The parser calls this while it reads, so a hostile run of brackets is stopped at level 33
    // instead of being built first.
    const Json::parser_callback_t depthLimit = [](int depth, Json::parse_event_t, Json &) {
        if (depth > kMaxDepth)
            throw UpdateError("The release JSON nests too deep");
        return true;
    };
    try {
        return Json::parse(body.cbegin(), body.cend(), depthLimit);
    } catch (const Json::exception &error) {
        throw UpdateError(std::string("The release JSON does not parse: ") + error.what());
    }
}

// A string member, absent when missing or null; throws when it is of another kind.
std::optional<std::string> optionalString(const Json &object, const char *name)
{
    const auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw UpdateError(std::string("The release JSON's \"") + name + "\" is not a string");
    return found->get<std::string>();
}

std::string requiredString(const Json &object, const char *name)
{
    auto value = optionalString(object, name);
    if (!value)
        throw UpdateError(std::string("The release JSON has no \"") + name + '"');
    return std::move(*value);
}

// The pattern checks only the shape; QDateTime then checks the values. "2024-02-30T10:00:00Z" fits
// the pattern but fails as a date.
bool isRfc3339(const std::string &text)
{
    static const QRegularExpression shape(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}[Tt ]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([Zz]|[+-]\\d{2}:\\d{2})$"));
    QString value = QString::fromStdString(text);
    if (!shape.match(value).hasMatch())
        return false;
    // The pattern also admits a space or "t" as separator and a final "z", so these are brought to
    // one form for Qt: "2024-05-01 10:00:00z" becomes "2024-05-01T10:00:00Z". Index 10 exists
    // because the match guarantees ten date characters before it.
    value[10] = u'T';
    if (value.endsWith(u'z'))
        value.back() = u'Z';
    return QDateTime::fromString(value, Qt::ISODateWithMs).isValid();
}

} // namespace

UpdateManifest UpdateManifest::parse(const QByteArray &body)
{
    UpdateManifest manifest;
    manifest.raw = parseJson(body);
    const Json &root = manifest.raw;
    if (!root.is_object())
        throw UpdateError("The release JSON is not an object");

    const auto version = requiredString(root, "version");
    const auto parsed = SemVer::parse(version);
    if (!parsed)
        throw UpdateError("The release JSON's version \"" + version +
                          "\" is not a semantic version");
    manifest.version = *parsed;
    manifest.notes = optionalString(root, "notes");
    manifest.pubDate = optionalString(root, "pub_date");
    if (manifest.pubDate && !isRfc3339(*manifest.pubDate))
        throw UpdateError("The release JSON's pub_date is not an RFC 3339 time");

    const auto platforms = root.find("platforms");
    if (platforms == root.end() || platforms->is_null()) {
        manifest.package =
            UpdatePackage{requiredString(root, "url"), requiredString(root, "signature")};
        return manifest;
    }
    if (!platforms->is_object())
        throw UpdateError("The release JSON's \"platforms\" is not an object");
    // Set before the loop, so a "platforms" object without a usable entry yields an empty map, not
    // an absent one. parse() then succeeds and packageFor() reports the missing keys.
    manifest.platforms.emplace();
    for (const auto &[key, entry] : platforms->items()) {
        // An entry this program cannot use is as good as absent; it may be for another one.
        if (!entry.is_object())
            continue;
        const auto url = entry.find("url");
        const auto signature = entry.find("signature");
        if (url == entry.end() || signature == entry.end() || !url->is_string() ||
            !signature->is_string())
            continue;
        manifest.platforms->emplace(
            key, UpdatePackage{url->get<std::string>(), signature->get<std::string>()});
    }
    return manifest;
}

UpdatePackage UpdateManifest::packageFor(const std::vector<std::string> &keys) const
{
    // parse() sets the top-level package whenever it leaves the map absent, which is what makes
    // this dereference valid. The keys play no part then.
    if (!platforms)
        return *package;
    // The order of the keys decides, not that of the map, so callers put the most specific key
    // first.
    for (const auto &key : keys) {
        if (const auto found = platforms->find(key); found != platforms->end())
            return found->second;
    }
    std::string tried;
    for (const auto &key : keys)
        tried += (tried.empty() ? "" : ", ") + key;
    throw UpdateError("The release JSON's platforms have none of " + tried);
}

} // namespace vt
