#pragma once

#include "installation.h"
#include "json.h"
#include "packageinstaller.h"
#include "updatemanifest.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vt {

// The update feed as this build was configured: the manifest's address templates (placeholders
// "{{target}}", "{{arch}}", "{{current_version}}", "{{bundle_type}}"), the minisign public key
// (base64 of the whole public-key file) every package must be signed with, and the settings that
// only Windows installers read. There is no switch for plain HTTP or unchecked certificates.
struct UpdateFeedConfig {
    std::vector<std::string> endpoints;
    std::string publicKey;
    std::string windowsInstallMode = "passive";
    bool active = true; // the facility does not read it

    static UpdateFeedConfig compiledIn();
};

// What the facility works on besides the feed: the running version, the system it asks for, the
// installation it would replace, and the move an install makes (a seam for tests). The
// installation is found on first need: finding it reads the package manager's lists, which the
// program's start should not wait for.
struct UpdateEnvironment {
    std::string currentVersion;
    UpdatePlatform platform;
    std::function<Installation()> findInstallation;
    PackageInstaller::Move move = &PackageInstaller::rename;

    static UpdateEnvironment ofRunningProgram();
};

struct UpdateCheckOptions {
    // Sent with the manifest's request only, never with the package's; "Accept" is not theirs.
    std::vector<std::pair<std::string, std::string>> headers;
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

// The signed update feed. It is created at start and lives as long as the process; nothing in the
// program calls it. It takes code from the network only over HTTPS (plain HTTP to a loopback
// address outside release builds, for tests) and installs only a package signed by the configured
// key. Every failure is an UpdateError for the caller.
class UpdateFacility
{
public:
    UpdateFacility(UpdateFeedConfig config, UpdateEnvironment environment);

    // Asks each endpoint in turn: 204 means no update, an answer that is not a manifest moves on
    // to the next endpoint. Null when the manifest offers nothing newer.
    QCoro::Task<std::optional<UpdateInfo>> check(UpdateCheckOptions options = {});
    QCoro::Task<> download(int handle, DownloadProgress progress = {});
    // Verifies the downloaded package against the public key, then replaces the installation.
    QCoro::Task<> install(int handle);
    QCoro::Task<> downloadAndInstall(int handle, DownloadProgress progress = {});

private:
    struct Found {
        UpdatePackage package;
        UpdateCheckOptions options;
        std::optional<QByteArray> bytes;
    };

    Found &found(int handle);
    const Installation &installation();
    void refuseUnlessReplaceable();
    std::string requestAddress(const std::string &endpoint, const std::string &target) const;

    UpdateFeedConfig m_config;
    UpdateEnvironment m_environment;
    std::optional<Installation> m_installation;
    QNetworkAccessManager m_network;
    std::map<int, Found> m_updates;
    int m_nextHandle = 1;
};

} // namespace vt
