#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vt {

// The system an update is asked for: the feed's "{{target}}", "{{arch}}" and "{{bundle_type}}",
// and the keys of a manifest's "platforms" that name it.
struct UpdatePlatform {
    std::string os;         // "darwin", "linux", "windows"
    std::string arch;       // "x86_64", "aarch64", …
    std::string bundleType; // "app" on macOS, "tarball" on Linux

    static UpdatePlatform current();
    // "<os>-<arch>-<bundleType>", then "<os>-<arch>".
    std::vector<std::string> keys() const;
};

// What an update would replace. On macOS the application bundle; on Linux a relocatable tarball
// installation: a folder of its own holding bin/vitrella-promoter and the marker file that the
// tarball ships, which keeps an update from ever taking a shared prefix such as /usr/local for
// the program's own folder. A copy installed by the system's package manager is left to it.
struct Installation {
    enum class Kind { Replaceable, SystemPackage, Unsupported };

    Kind kind = Kind::Unsupported;
    std::filesystem::path root; // the folder an update replaces
    std::string refusal;        // why it cannot be replaced, for the caller

    static constexpr const char *tarballMarker = ".vitrella-promoter-tarball";

    // What a folder lacks to be an installation of this program, the one an update's package
    // holds: on macOS the bundle's Contents/MacOS/vitrella-promoter, elsewhere the tarball's
    // bin/vitrella-promoter and its marker. Null when it has them.
    static std::optional<std::string> missingFrom(const std::filesystem::path &folder);

    static Installation replaceable(std::filesystem::path root);
    static Installation ofRunningProgram();
    // The installation an executable belongs to; dpkgInfo is the package database's folder of
    // file lists (/var/lib/dpkg/info).
    static Installation of(const std::filesystem::path &executable,
                           const std::filesystem::path &dpkgInfo);
};

} // namespace vt
