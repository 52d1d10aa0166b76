#include "packageinstaller.h"

#include "installation.h"
#include "log.h"
#include "systemlibrary.h"
#include "updateerror.h"

#include <QTemporaryDir>

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <optional>
#include <string>

#ifdef Q_OS_MACOS
#include <QCoro/QCoroProcess>
#include <QProcess>
#endif

namespace vt {

namespace fs = std::filesystem;

namespace {

constexpr const char *kMoveFailed = "Failed to move the new app into place";

UpdateError refusal(const std::string &why)
{
    return UpdateError("The package cannot be installed: " + why);
}

[[noreturn]] void refuse(const std::string &why)
{
    throw refusal(why);
}

// libarchive, read when the first package is unpacked.
struct LibArchive {
    SystemLibrary library{"libarchive.so.13"};
    VT_SYSTEM_ENTRY(archive_entry_filetype);
    VT_SYSTEM_ENTRY(archive_entry_hardlink);
    VT_SYSTEM_ENTRY(archive_entry_pathname);
    VT_SYSTEM_ENTRY(archive_entry_perm);
    VT_SYSTEM_ENTRY(archive_entry_set_hardlink);
    VT_SYSTEM_ENTRY(archive_entry_set_pathname);
    VT_SYSTEM_ENTRY(archive_entry_set_perm);
    VT_SYSTEM_ENTRY(archive_entry_size);
    VT_SYSTEM_ENTRY(archive_entry_symlink);
    VT_SYSTEM_ENTRY(archive_error_string);
    VT_SYSTEM_ENTRY(archive_filter_code);
    VT_SYSTEM_ENTRY(archive_read_data_block);
    VT_SYSTEM_ENTRY(archive_read_free);
    VT_SYSTEM_ENTRY(archive_read_new);
    VT_SYSTEM_ENTRY(archive_read_next_header);
    VT_SYSTEM_ENTRY(archive_read_open_memory);
    VT_SYSTEM_ENTRY(archive_read_support_filter_gzip);
    VT_SYSTEM_ENTRY(archive_read_support_format_tar);
    VT_SYSTEM_ENTRY(archive_write_close);
    VT_SYSTEM_ENTRY(archive_write_data_block);
    VT_SYSTEM_ENTRY(archive_write_disk_new);
    VT_SYSTEM_ENTRY(archive_write_disk_set_options);
    VT_SYSTEM_ENTRY(archive_write_finish_entry);
    VT_SYSTEM_ENTRY(archive_write_free);
    VT_SYSTEM_ENTRY(archive_write_header);
};

const LibArchive &libarchive()
{
    return requiredSystemEntries<LibArchive>([](const std::string &reason) {
        return refusal("the archive library could not be read: " + reason);
    });
}

// An entry's name as a path below the archive's root: relative, without "..", "." steps dropped.
fs::path entryPath(const char *name)
{
    if (!name || !*name)
        refuse("an entry has no name");
    const std::string_view text(name);
    if (text.front() == '/')
        refuse("the entry " + std::string(text) + " has an absolute name");
    fs::path out;
    for (const auto &step : fs::path(text)) {
        if (step == "..")
            refuse("the entry " + std::string(text) + " leads out of the folder");
        if (step.empty() || step == ".")
            continue;
        out /= step;
    }
    return out;
}

std::size_t depthOf(const fs::path &path)
{
    return static_cast<std::size_t>(std::distance(path.begin(), path.end()));
}

// A symbolic link stays inside the top-level folder when its target is relative and its ".."
// steps all come first and climb no higher than that folder. Any other ".." could follow another
// link to somewhere that reading the name does not show.
void checkLink(const fs::path &link, const char *target)
{
    const std::string text = target ? target : "";
    if (text.empty() || text.front() == '/')
        refuse("the link " + link.string() + " points out of the folder");
    std::size_t climbs = 0;
    bool descended = false;
    for (const auto &step : fs::path(text)) {
        if (step == "..") {
            if (descended)
                refuse("the link " + link.string() + " points out of the folder");
            ++climbs;
        } else if (!step.empty() && step != ".") {
            descended = true;
        }
    }
    // Below the top-level folder, the link's own folder is this many steps deep.
    if (climbs + 2 > depthOf(link))
        refuse("the link " + link.string() + " points out of the folder");
}

// The name a hard link is to: relative and without "..", like an entry's own.
fs::path hardLinkTarget(const fs::path &link, const char *target)
{
    const std::string_view text = target ? target : "";
    const fs::path path(text);
    if (text.empty() || text.front() == '/' ||
        std::any_of(path.begin(), path.end(), [](const fs::path &step) { return step == ".."; }))
        refuse("the hard link " + link.string() + " points out of the folder");
    return entryPath(target);
}

// The library's own account of what went wrong, when it gives one.
[[noreturn]] void refuse(archive *from, const char *otherwise)
{
    const char *text = libarchive().archive_error_string(from);
    refuse(text ? text : otherwise);
}

// A warning (a time or a mode that could not be kept) does not stop the unpacking.
bool passed(int status)
{
    return status == ARCHIVE_OK || status == ARCHIVE_WARN;
}

void copyData(archive *reader, archive *writer)
{
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = libarchive().archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return;
        if (!passed(status))
            refuse(reader, "its data cannot be read");
        if (!passed(static_cast<int>(
                libarchive().archive_write_data_block(writer, block, size, offset))))
            refuse(writer, "its data cannot be written");
    }
}

void touch(const fs::path &path)
{
    std::error_code error;
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
}

[[noreturn]] void moveFailed(const std::string &step, const std::error_code &error)
{
    Log::warn("update not installed", {{"step", step}, {"reason", error.message()}});
    throw UpdateError(kMoveFailed);
}

bool lacksPermission(const std::error_code &error)
{
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

#ifdef Q_OS_MACOS
std::string shellQuoted(const fs::path &path)
{
    std::string out = "'";
    for (const char c : path.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The same three moves as one shell command run with the administrator's authorization, which
// the system asks the user for: aside, in, and back when the move in fails.
QCoro::Task<bool> replaceAsAdministrator(fs::path bundle, fs::path target, fs::path aside)
{
    const std::string command = "mv -f " + shellQuoted(target) + ' ' + shellQuoted(aside) +
                                " && { mv -f " + shellQuoted(bundle) + ' ' + shellQuoted(target) +
                                " || { mv -f " + shellQuoted(aside) + ' ' + shellQuoted(target) +
                                "; exit 1; }; } && rm -rf " + shellQuoted(aside);
    std::string script;
    for (const char c : command)
        script += (c == '\\' || c == '"') ? std::string{'\\', c} : std::string(1, c);
    QProcess osascript;
    const bool started = co_await qCoro(osascript).start(
        QStringLiteral("/usr/bin/osascript"),
        {QStringLiteral("-e"), QString::fromStdString("do shell script \"" + script +
                                                      "\" with administrator privileges")});
    if (!started || !co_await qCoro(osascript).waitForFinished(-1))
        co_return false;
    co_return osascript.exitStatus() == QProcess::NormalExit &&osascript.exitCode() == 0;
}
#endif

} // namespace

fs::path unpackPackage(const QByteArray &gzipTar, const fs::path &into)
{
    if (gzipTar.isEmpty())
        refuse("it is empty");
    const fs::path root = fs::canonical(into);
    const LibArchive &lib = libarchive();

    std::unique_ptr<archive, decltype(&::archive_read_free)> reader(lib.archive_read_new(),
                                                                    lib.archive_read_free);
    lib.archive_read_support_filter_gzip(reader.get());
    lib.archive_read_support_format_tar(reader.get());
    if (lib.archive_read_open_memory(reader.get(), gzipTar.constData(),
                                     static_cast<size_t>(gzipTar.size())) != ARCHIVE_OK)
        refuse("it is not a gzip-compressed tar archive");

    // Names are checked here and made absolute below the root, so the writer's own guards (no
    // "..", nothing written through a link) are a second line rather than the only one.
    std::unique_ptr<archive, decltype(&::archive_write_free)> writer(lib.archive_write_disk_new(),
                                                                     lib.archive_write_free);
    lib.archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                         ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                         ARCHIVE_EXTRACT_SECURE_NODOTDOT);

    std::optional<fs::path> top;
    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    while (passed(status = lib.archive_read_next_header(reader.get(), &entry))) {
        if (lib.archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP)
            refuse("it is not gzip-compressed");
        const fs::path name = entryPath(lib.archive_entry_pathname(entry));
        const auto type = lib.archive_entry_filetype(entry);
        if (name.empty()) {
            if (type != AE_IFDIR)
                refuse("an entry has no name");
            continue; // "./", the root itself
        }
        const fs::path first = *name.begin();
        if (top && *top != first)
            refuse("it holds more than one top-level entry");
        top = first;
        if (depthOf(name) == 1 && type != AE_IFDIR)
            refuse("its top-level entry is not a folder");

        if (const char *hardlink = lib.archive_entry_hardlink(entry)) {
            const fs::path target = hardLinkTarget(name, hardlink);
            // The library links to a symbolic link itself, not to what it leads to: that would be
            // a second symbolic link whose depth was never checked. Only a regular file that the
            // package wrote (everything in the folder is the package's) may have a second name;
            // it is looked at where it is rather than by its name in the archive, which a file
            // system that ignores case could map onto another entry.
            std::error_code error;
            if (!fs::is_regular_file(fs::symlink_status(root / target, error)))
                refuse("the hard link " + name.string() + " is not to a file of the package");
            lib.archive_entry_set_hardlink(entry, (root / target).c_str());
        } else if (type == AE_IFLNK) {
            checkLink(name, lib.archive_entry_symlink(entry));
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            refuse("the entry " + name.string() + " is not a file, folder or link");
        }
        lib.archive_entry_set_pathname(entry, (root / name).c_str());
        // No set-user-id, set-group-id or writable-by-others bits from a package.
        lib.archive_entry_set_perm(entry, lib.archive_entry_perm(entry) & 0755);

        if (!passed(lib.archive_write_header(writer.get(), entry)))
            refuse(writer.get(), "an entry cannot be written");
        if (lib.archive_entry_size(entry) > 0)
            copyData(reader.get(), writer.get());
        if (!passed(lib.archive_write_finish_entry(writer.get())))
            refuse(writer.get(), "an entry cannot be written");
    }
    if (status != ARCHIVE_EOF)
        refuse(reader.get(), "it is not a readable tar archive");
    if (!passed(lib.archive_write_close(writer.get())))
        refuse("its folders cannot be finished");
    if (!top)
        refuse("it holds no application");
    const fs::path folder = root / *top;
    if (fs::is_symlink(folder) || !fs::is_directory(folder))
        refuse("its top-level entry is not a folder");
    return folder;
}

std::error_code PackageInstaller::rename(const fs::path &from, const fs::path &to)
{
    std::error_code error;
    fs::rename(from, to, error);
    return error;
}

QCoro::Task<> PackageInstaller::install(QByteArray package, fs::path installation)
{
    fs::path target = fs::absolute(installation).lexically_normal();
    if (target.filename().empty())
        target = target.parent_path(); // a trailing "/"
    // Staged beside the installation, so every move is a rename on one file system; in the
    // temporary folder when the user may not write there (the administrator's path then moves).
    // Built step by step: GCC 12 at -O3 warns of an overlapping copy in "." + string.
    std::string stagingName = ".";
    stagingName += target.filename().string();
    stagingName += ".update-XXXXXX";
    std::optional<QTemporaryDir> staging;
    staging.emplace(QString::fromStdString((target.parent_path() / stagingName).string()));
    if (!staging->isValid())
        staging.emplace();
    const fs::path stagingPath = staging->path().toStdString();
    const fs::path unpacked = stagingPath / "new";
    const fs::path aside = stagingPath / "old";
    std::error_code created;
    if (!staging->isValid() || !fs::create_directory(unpacked, created))
        throw UpdateError("The package cannot be installed: no temporary folder");
    const fs::path bundle = unpackPackage(package, unpacked);
    // A signed package of another shape would leave no program to start; the current installation
    // is not touched for it.
    if (const auto missing = Installation::missingFrom(bundle))
        refuse("it holds no installation: " + *missing + " is missing");

    if (const auto error = m_move(target, aside)) {
#ifdef Q_OS_MACOS
        if (lacksPermission(error)) {
            if (!co_await replaceAsAdministrator(bundle, target, aside))
                moveFailed("replace as administrator", error);
            touch(target);
            co_return;
        }
#endif
        moveFailed(lacksPermission(error) ? "move aside (permission)" : "move aside", error);
    }
    if (const auto error = m_move(bundle, target)) {
        if (const auto back = m_move(aside, target)) {
            // Nothing is deleted: the old installation stays where it was put, and the user is
            // told where that is.
            staging->setAutoRemove(false);
            Log::error("update left the installation aside",
                       {{"aside", aside.string()}, {"reason", back.message()}});
            Log::warn("update not installed", {{"step", "move in"}, {"reason", error.message()}});
            std::string text = kMoveFailed;
            text += "; the previous version could not be put back and is kept at ";
            text += aside.string();
            throw UpdateError(text);
        }
        moveFailed("move in", error);
    }
    touch(target);
    co_return;
}

} // namespace vt
