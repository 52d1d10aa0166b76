#pragma once

#include "boundedreply.h"
#include "installation.h"
#include "json.h"
#include "packageinstaller.h"
#include "updatemanifest.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vt {

// How far each exchange with the feed may go. Time is bounded by inactivity, not in total: a
// package that keeps arriving on a slow line is never cut off, one that stops always is.
struct UpdateFeedBounds {
    // A handshake with a reachable server takes well under a second; this leaves room for a slow
    // name lookup and a retried connection, but not for an address that swallows packets.
    std::chrono::milliseconds connect{15000};
    // A server may think a few seconds before its first byte (a CDN filling its cache); silence
    // for this long means the exchange is dead, not slow. UpdateCheckOptions::timeout replaces it.
    std::chrono::milliseconds idle{30000};
    // A manifest is a few KiB of JSON, notes included.
    qint64 maxManifest = RequestBounds::kMiB;
    // Far above any package of this program. The package goes to disk, not to memory: this bounds
    // what a broken or hostile server can make a download write there.
    qint64 maxPackage = 1024 * RequestBounds::kMiB;
    // A feed or a package host needs one or two hops; a longer chain is a loop.
    int maxRedirects = 10;
};

// The update feed as this build was configured: the manifest's address templates (placeholders
// "{{target}}", "{{arch}}", "{{current_version}}", "{{bundle_type}}"), the minisign public key
// (base64 of the whole public-key file) every package must be signed with, and the settings that
// only Windows installers read. There is no switch for plain HTTP or unchecked certificates.
struct UpdateFeedConfig {
    std::vector<std::string> endpoints;
    std::string publicKey;
    std::string windowsInstallMode = "passive";
    bool active = true; // the facility does not read it
    UpdateFeedBounds bounds;

    static UpdateFeedConfig compiledIn();
};

// What the facility works on besides the feed: the running version, the system it asks for, the
// installation it would replace, the move an install makes (a seam for tests), and the folder
// where each download gets a private folder of its own (the system's temporary folder when
// empty). The installation is found on first need: finding it reads the package manager's
// lists, which the program's start should not wait for.
struct UpdateEnvironment {
    std::string currentVersion;
    UpdatePlatform platform;
    std::function<Installation()> findInstallation;
    PackageInstaller::Move move = &PackageInstaller::rename;
    std::filesystem::path stagingFolder;

    static UpdateEnvironment ofRunningProgram();
};

struct UpdateCheckOptions {
    // Sent with the manifest's request only, never with the package's, and not after a redirect
    // to another origin; "Accept" is not theirs.
    std::vector<std::pair<std::string, std::string>> headers;
    // How long the manifest's and the package's exchanges may go without a byte, in place of
    // UpdateFeedBounds::idle.
    std::optional<std::chrono::milliseconds> timeout;
    std::optional<QNetworkProxy> proxy;
    // Stands for "{{target}}" and is then the only "platforms" key looked up.
    std::optional<std::string> target;
    bool allowDowngrades = false; // offer any version other than the running one
};

// An update that a check found; the handle names it to download and install.
struct UpdateInfo {
    int handle = 0;
    std::string currentVersion;
    std::string version;
    std::optional<std::string> date;
    std::optional<std::string> notes;
    std::string downloadUrl;
    Json rawJson;
};

struct DownloadEvent {
    enum class Kind { Started, Progress, Finished };
    Kind kind = Kind::Started;
    std::optional<qint64> contentLength; // Started: the announced length, when there is one
    qint64 chunkLength = 0;              // Progress: the bytes that just arrived
};
using DownloadProgress = std::function<void(const DownloadEvent &)>;

class StagedPackage;

// The signed update feed. It is created at start and lives as long as the process; nothing in the
// program calls it. It takes code from the network only over HTTPS (plain HTTP to a loopback
// address outside release builds, for tests) and installs only a package signed by the configured
// key. Every exchange is bounded in time and size (UpdateFeedBounds), and the package goes to a
// file in a private folder, never whole into memory; that file is gone once the package is
// installed or fails to, and when its download fails or is dropped. Every failure is an
// UpdateError for the caller.
class UpdateFacility
{
public:
    UpdateFacility(UpdateFeedConfig config, UpdateEnvironment environment);
    ~UpdateFacility();

    // Asks each endpoint in turn: 204 means no update; an answer that is not a manifest, or an
    // exchange that passes its bounds, moves on to the next endpoint. Null when the manifest
    // offers nothing newer.
    QCoro::Task<std::optional<UpdateInfo>> check(UpdateCheckOptions options = {});
    // Downloads the package into a file of its own, in place of an earlier download of it.
    QCoro::Task<> download(int handle, DownloadProgress progress = {});
    // Verifies the downloaded package against the public key, then replaces the installation. The
    // download is used up either way: after a failure, download again.
    QCoro::Task<> install(int handle);
    QCoro::Task<> downloadAndInstall(int handle, DownloadProgress progress = {});

private:
    struct Found {
        UpdatePackage package;
        UpdateCheckOptions options;
        std::unique_ptr<StagedPackage> downloaded;
    };

    Found &found(int handle);
    const Installation &installation();
    void refuseUnlessReplaceable();
    std::string requestAddress(const std::string &endpoint, const std::string &target) const;
    RequestBounds boundsOf(qint64 maxBody, const UpdateCheckOptions &options) const;
    std::filesystem::path stagingFolder() const;

    UpdateFeedConfig m_config;
    UpdateEnvironment m_environment;
    std::optional<Installation> m_installation;
    QNetworkAccessManager m_network;
    std::map<int, Found> m_updates;
    int m_nextHandle = 1;
};

} // namespace vt
