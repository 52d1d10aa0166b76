/*
 * Works out which build of the program is running and whether an update could replace it in place.
 * Installation::of starts from the executable's path and, by the platform compiled for, recognises
 * a macOS bundle or a marked tarball folder, or else returns a refusal text with an empty root.
 * UpdatePlatform names the build by system, architecture and bundle type, and missingFrom tests a
 * folder for the files an installation must hold.
 */
#include "installation.h"

#include "appidentity.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <fstream>

namespace vt {

namespace fs = std::filesystem;

namespace {

std::string archName()
{
    // This is the architecture Qt was built for, not that of the machine, so an x86_64 build
    // running under translation still reports x86_64.
    const QString arch = QSysInfo::buildCpuArchitecture();
    if (arch == QLatin1String("arm64"))
        return "aarch64";
    if (arch == QLatin1String("i386"))
        return "i686";
    if (arch == QLatin1String("arm"))
        return "armv7";
    return arch.toStdString(); // "x86_64", "riscv64", …
}

// True when a file list of the package database names the executable: the program's own package,
// with or without an architecture qualifier.
bool listedByDpkg(const fs::path &executable, const fs::path &dpkgInfo)
{
    std::error_code error;
    // With an error code given, a folder that cannot be opened yields an empty range, so a system
    // without dpkg gets false.
    for (const auto &file : fs::directory_iterator(dpkgInfo, error)) {
        const std::string name = file.path().filename().string();
        const std::string package = AppIdentity::packageName;
        // For a package "p", "p.list" and "p:amd64.list" pass, while "p-data.list" and "p.md5sums"
        // do not.
        if (!name.ends_with(".list") ||
            !(name == package + ".list" || name.starts_with(package + ':')))
            continue;
        std::ifstream list(file.path());
        for (std::string line; std::getline(list, line);) {
            if (line == executable.string())
                return true;
        }
    }
    return false;
}

const char *const kSystemPackage =
    "Vitrella Promoter was installed by the system's package manager; update it with the "
    "package manager";
const char *const kNotReplaceable =
    "This copy of Vitrella Promoter is not an installation that an update can replace";

} // namespace

UpdatePlatform UpdatePlatform::current()
{
#if defined(Q_OS_MACOS)
    return {"darwin", archName(), "app"};
#elif defined(Q_OS_WIN)
    return {"windows", archName(), "msi"};
#else
    return {"linux", archName(), "tarball"};
#endif
}

std::vector<std::string> UpdatePlatform::keys() const
{
    return {os + '-' + arch + '-' + bundleType, os + '-' + arch};
}

std::optional<std::string> Installation::missingFrom(const fs::path &folder)
{
    std::error_code error;
    std::vector<fs::path> needed;
#if defined(Q_OS_MACOS)
    needed.push_back(fs::path("Contents") / "MacOS" / AppIdentity::packageName);
#else
    needed.push_back(fs::path("bin") / AppIdentity::packageName);
    needed.push_back(tarballMarker);
#endif
    for (const auto &file : needed) {
        // A file that cannot be examined counts as lacking, like one that is absent; the first
        // such path is reported, relative to the folder.
        if (!fs::is_regular_file(folder / file, error))
            return file.generic_string();
    }
    return std::nullopt;
}

Installation Installation::replaceable(fs::path root)
{
    return {Kind::Replaceable, std::move(root), {}};
}

Installation Installation::ofRunningProgram()
{
    return of(QCoreApplication::applicationFilePath().toStdString(), "/var/lib/dpkg/info");
}

Installation Installation::of(const fs::path &executable, const fs::path &dpkgInfo)
{
    std::error_code error;
    // Resolves symbolic links, so starting through a link elsewhere still leads to the real
    // folder.
    const fs::path program = fs::weakly_canonical(executable, error);
    const fs::path folder = program.parent_path();
#if defined(Q_OS_MACOS)
    Q_UNUSED(dpkgInfo);
    const fs::path contents = folder.parent_path();
    const fs::path bundle = contents.parent_path();
    if (folder.filename() == "MacOS" && contents.filename() == "Contents" &&
        bundle.extension() == ".app")
        return replaceable(bundle);
    return {Kind::Unsupported, {}, kNotReplaceable};
#elif defined(Q_OS_WIN)
    Q_UNUSED(dpkgInfo);
    return {Kind::Unsupported, {}, "Installing updates is not supported on Windows"};
#else
    // /usr belongs to the package manager, whichever it is; /usr/local does not.
    const std::string path = program.string();
    // Both spellings are looked up because a package's list may name the link or its target. This
    // test precedes the marker test, so a marker under /usr but outside /usr/local does not make a
    // folder replaceable.
    if (listedByDpkg(program, dpkgInfo) || listedByDpkg(executable, dpkgInfo) ||
        (path.starts_with("/usr/") && !path.starts_with("/usr/local/")))
        return {Kind::SystemPackage, {}, kSystemPackage};
    const fs::path root = folder.parent_path();
    // /opt/vp/bin/vitrella-promoter gives the root /opt/vp, which must hold the marker itself.
    if (folder.filename() == "bin" && fs::is_regular_file(root / tarballMarker, error))
        return replaceable(root);
    return {Kind::Unsupported, {}, kNotReplaceable};
#endif
}

} // namespace vt
