#pragma once

#include "json.h"
#include "semver.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vt {

// Where a release's package is and its signature (base64 of a minisign signature file).
struct UpdatePackage {
    std::string url;
    std::string signature;
};

// The update server's answer: "version" (leading "v" ignored), optional "notes" and "pub_date",
// and either "platforms" (entries keyed "<os>-<arch>[-<kind>]") or "url" and "signature" at the
// top level.
struct UpdateManifest {
    SemVer version;
    std::optional<std::string> notes;
    std::optional<std::string> pubDate;
    // Only the entries that carry both fields; absent when the manifest has no "platforms".
    std::optional<std::map<std::string, UpdatePackage>> platforms;
    std::optional<UpdatePackage> package; // the top-level one, when "platforms" is absent
    Json raw;

    // Throws UpdateError with what is wrong when the body is not such a manifest.
    static UpdateManifest parse(const QByteArray &body);

    // The package from the top level, or from the first of the keys that is present; throws
    // UpdateError naming the keys when none is.
    UpdatePackage packageFor(const std::vector<std::string> &keys) const;
};

} // namespace vt
