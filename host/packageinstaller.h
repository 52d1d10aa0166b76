#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <system_error>

namespace vt {

// Unpacks a gzip-compressed tar archive into a folder. Every entry must land inside it: an
// absolute name, a ".." step, a symbolic link that leads out of the archive's one top-level folder,
// a hard link to anything but a regular file that the archive wrote before it, or a special file
// (device, pipe) fails the whole unpacking with UpdateError. Answers the top-level folder, the
// archive's only top-level entry.
std::filesystem::path unpackPackage(const QByteArray &gzipTar, const std::filesystem::path &into);

// Replaces an installation folder (an application bundle, a tarball installation) with the one
// folder of a package, never leaving a broken one behind: the current folder is moved aside, the
// new one moved into its place, and the old one moved back when that fails. Each step is one
// rename on the same file system, through the move seam that tests make fail.
class PackageInstaller
{
public:
    using Move = std::function<std::error_code(const std::filesystem::path &,
                                               const std::filesystem::path &)>;
    static std::error_code rename(const std::filesystem::path &from,
                                  const std::filesystem::path &to);

    explicit PackageInstaller(Move move = &PackageInstaller::rename)
        : m_move(std::move(move))
    {}

    // Fails with UpdateError: a package that does not unpack, or whose folder is not an
    // installation (Installation::missingFrom), leaves the installation untouched; a failed
    // replacement reports "Failed to move the new app into place", and names the folder the old
    // installation was left in when it could not be moved back either.
    QCoro::Task<> install(QByteArray package, std::filesystem::path installation);

private:
    Move m_move;
};

} // namespace vt
