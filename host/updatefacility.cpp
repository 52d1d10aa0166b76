#include "updatefacility.h"

#include "appidentity.h"
#include "httptransport.h"
#include "laterdeleted.h"
#include "minisign.h"
#include "updatebuild.h"
#include "updateerror.h"

#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <array>
#include <memory>

namespace vt {

// A package as it is downloaded: one file in a folder of its own that only this user may enter
// (QTemporaryDir makes it with mode 0700), both removed with this object.
class StagedPackage
{
public:
    explicit StagedPackage(const std::filesystem::path &parent)
        : m_folder(createdFolder(parent) + QStringLiteral("/package-XXXXXX"))
    {
        if (!m_folder.isValid())
            throw UpdateError("The package cannot be downloaded: no folder for it in " +
                              parent.string() + ": " + m_folder.errorString().toStdString());
        m_file.setFileName(m_folder.filePath(QStringLiteral("package")));
        // Unbuffered: each chunk goes to the file as it comes, none waits in memory for the next.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            throw UpdateError("The package cannot be downloaded: " +
                              m_file.errorString().toStdString());
    }
    StagedPackage(const StagedPackage &) = delete;
    StagedPackage &operator=(const StagedPackage &) = delete;

    // Nothing, or why the chunk could not be kept.
    std::optional<std::string> append(const QByteArray &chunk)
    {
        if (m_file.write(chunk) == chunk.size())
            return std::nullopt;
        return "the package cannot be written to disk: " + m_file.errorString().toStdString();
    }

    // The whole file, mapped rather than read: the signature is checked over the file's own pages,
    // which the system may drop and read again, and the archive is unpacked from the same mapping,
    // so what is unpacked is what was verified. Valid while this object lives.
    QByteArray mapped()
    {
        m_file.close();
        if (!m_file.open(QIODevice::ReadOnly))
            throw unreadable();
        const qint64 size = m_file.size();
        if (size == 0)
            return {}; // nothing to map
        const uchar *bytes = m_file.map(0, size);
        if (!bytes)
            throw unreadable();
        return QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), size);
    }

private:
    static QString createdFolder(const std::filesystem::path &parent)
    {
        const QString path = QString::fromStdString(parent.string());
        QDir().mkpath(path); // when this fails, so does the folder below it, with its reason
        return path;
    }
    UpdateError unreadable() const
    {
        return UpdateError("The downloaded package cannot be read: " +
                           m_file.errorString().toStdString());
    }

    QTemporaryDir m_folder;
    QFile m_file; // closed, and unmapped, before its folder goes
};

namespace {

constexpr const char *kNoManifest = "Could not fetch a valid release JSON from the remote";

using Reply = LaterDeleted<QNetworkReply>;
using Headers = std::vector<std::pair<std::string, std::string>>;

// HTTPS everywhere; plain HTTP only to this machine and never in a release build.
bool admissible(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (build::releaseBuild || url.scheme() != QLatin1String("http"))
        return false;
    return url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
}

QUrl admittedUrl(const std::string &address)
{
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode);
    if (!admissible(url))
        throw UpdateError("The update feed refuses the address " + address +
                          ": only HTTPS is allowed");
    return url;
}

std::string originOfUrl(const QUrl &url)
{
    return vt::originOf(url.toString(QUrl::FullyEncoded).toStdString());
}

bool isSuccess(std::optional<int> status)
{
    return status && *status >= 200 && *status <= 299;
}

std::optional<qint64> contentLengthOf(const QNetworkReply &reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? std::optional<qint64>(length.toLongLong()) : std::nullopt;
}

// One GET as it is, without following a redirect. The caller's headers come first, so that none
// of them replaces what this request accepts.
Reply sendGet(QNetworkAccessManager &network, const QUrl &url, const Headers &headers,
              const QByteArray &accept)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArray(AppIdentity::packageName) + '/' + AppIdentity::version);
    for (const auto &[name, value] : headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    request.setRawHeader("Accept", accept);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return Reply(network.get(request));
}

// Where a finished answer sends the request on; nothing when it is no redirect, or one without
// an address, which then counts as the answer.
std::optional<QUrl> redirectTarget(const QNetworkReply &reply, std::optional<int> status)
{
    static constexpr std::array kRedirects{301, 302, 303, 307, 308};
    if (!status || std::find(kRedirects.begin(), kRedirects.end(), *status) == kRedirects.end())
        return std::nullopt;
    const QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isEmpty())
        return std::nullopt;
    return reply.url().resolved(target);
}

struct Fetch {
    QUrl url;
    Headers headers; // the caller's, for the origin of `url` only
    QByteArray accept;
    RequestBounds bounds; // each hop's own
    int maxRedirects = 0;
    std::string what; // "The update manifest"
};

// What a GET answered in the end, after its redirects.
struct Answer {
    std::optional<int> status; // nullopt: the exchange broke off
    QByteArray body;           // empty when a sink took it
    std::optional<qint64> contentLength;
    std::string brokenOff; // why, when it broke off
};

// Gives the sink for the body of each hop's reply.
using SinkFor = std::function<BoundedReply::Sink(const QNetworkReply &)>;

// A GET that follows its redirects itself, one bounded hop at a time, because Qt would carry every
// header of the request to wherever a redirect leads. Each hop must be admissible, and the
// caller's headers (a token, a channel) go only to the origin they were given for: after a
// redirect to another origin they are dropped for good, as browsers and curl drop credentials.
// Throws UpdateError when a hop passes its bounds, or on a redirect that is refused or one too
// many.
QCoro::Task<Answer> fetch(QNetworkAccessManager &network, Fetch request, SinkFor sinkFor = {})
{
    const std::string home = originOfUrl(request.url);
    QUrl url = request.url;
    for (int redirects = 0;; ++redirects) {
        const std::string origin = originOfUrl(url);
        if (origin != home)
            request.headers.clear();
        Reply reply = sendGet(network, url, request.headers, request.accept);
        BoundedReply bounded(*reply, request.bounds, request.what + " from " + origin);
        if (sinkFor)
            bounded.setSink(sinkFor(*reply));
        co_await reply.get();

        if (auto breach = bounded.breach())
            throw UpdateError(std::move(*breach));
        const auto status = answeredStatus(*reply);
        const auto next = redirectTarget(*reply, status);
        if (!next)
            co_return Answer{status, bounded.takeBody(), contentLengthOf(*reply),
                             reply->errorString().toStdString()};
        if (redirects == request.maxRedirects)
            throw UpdateError(request.what + " from " + home + " was redirected more than " +
                              std::to_string(request.maxRedirects) + " times");
        url = admittedUrl(next->toString(QUrl::FullyEncoded).toStdString());
    }
}

// The manager for one operation: the facility's own, or one of the operation's with its proxy.
struct Network {
    QNetworkAccessManager &shared;
    std::unique_ptr<QNetworkAccessManager> own;

    Network(QNetworkAccessManager &network, const std::optional<QNetworkProxy> &proxy)
        : shared(network)
    {
        if (proxy) {
            own = std::make_unique<QNetworkAccessManager>();
            own->setProxy(*proxy);
        }
    }
    QNetworkAccessManager &get() { return own ? *own : shared; }
};

QString replaced(QString text, const QString &name, const QString &value)
{
    text.replace("{{" + name + "}}", value, Qt::CaseInsensitive);
    return text.replace("%7B%7B" + name + "%7D%7D", value, Qt::CaseInsensitive);
}

} // namespace

UpdateFeedConfig UpdateFeedConfig::compiledIn()
{
    return {{build::updateEndpoint}, build::updatePublicKey};
}

UpdateEnvironment UpdateEnvironment::ofRunningProgram()
{
    UpdateEnvironment environment{AppIdentity::version, UpdatePlatform::current(),
                                  &Installation::ofRunningProgram};
    // The user's cache rather than the temporary folder, which may be held in memory (tmpfs).
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty())
        environment.stagingFolder = std::filesystem::path(cache.toStdString()) / "updates";
    return environment;
}

UpdateFacility::UpdateFacility(UpdateFeedConfig config, UpdateEnvironment environment)
    : m_config(std::move(config))
    , m_environment(std::move(environment))
{}

UpdateFacility::~UpdateFacility() = default;

RequestBounds UpdateFacility::boundsOf(qint64 maxBody, const UpdateCheckOptions &options) const
{
    return {m_config.bounds.connect, options.timeout.value_or(m_config.bounds.idle), maxBody};
}

std::filesystem::path UpdateFacility::stagingFolder() const
{
    if (!m_environment.stagingFolder.empty())
        return m_environment.stagingFolder;
    return QDir::tempPath().toStdString();
}

std::string UpdateFacility::requestAddress(const std::string &endpoint,
                                           const std::string &target) const
{
    QString address = QString::fromStdString(endpoint);
    const QString version = QString::fromLatin1(
        QUrl::toPercentEncoding(QString::fromStdString(m_environment.currentVersion)));
    address = replaced(address, QStringLiteral("current_version"), version);
    address = replaced(address, QStringLiteral("target"), QString::fromStdString(target));
    address = replaced(address, QStringLiteral("arch"),
                       QString::fromStdString(m_environment.platform.arch));
    address = replaced(address, QStringLiteral("bundle_type"),
                       QString::fromStdString(m_environment.platform.bundleType));
    return address.toStdString();
}

QCoro::Task<std::optional<UpdateInfo>> UpdateFacility::check(UpdateCheckOptions options)
{
    const auto current = SemVer::parse(m_environment.currentVersion);
    if (!current)
        throw UpdateError("The running version " + m_environment.currentVersion +
                          " is not a semantic version");
    const std::string target = options.target.value_or(m_environment.platform.os);
    Network network(m_network, options.proxy);

    std::optional<std::string> lastError;
    std::optional<UpdateManifest> manifest;
    for (const auto &endpoint : m_config.endpoints) {
        try {
            // Named, not a braced temporary in the co_await: GCC 12 destroys such a temporary
            // twice.
            Fetch request{admittedUrl(requestAddress(endpoint, target)),
                          options.headers,
                          "application/json",
                          boundsOf(m_config.bounds.maxManifest, options),
                          m_config.bounds.maxRedirects,
                          "The update manifest"};
            const Answer answer = co_await fetch(network.get(), std::move(request));
            if (answer.status == 204)
                co_return std::nullopt;
            if (!isSuccess(answer.status))
                continue;
            manifest = UpdateManifest::parse(answer.body);
            break;
        } catch (const UpdateError &failed) {
            lastError = failed.message();
        }
    }
    if (!manifest)
        throw UpdateError(lastError.value_or(kNoManifest));

    const auto keys =
        options.target ? std::vector<std::string>{*options.target} : m_environment.platform.keys();
    UpdatePackage package = manifest->packageFor(keys);
    const bool offered =
        options.allowDowngrades ? manifest->version != *current : manifest->version > *current;
    if (!offered)
        co_return std::nullopt;

    const int handle = m_nextHandle++;
    UpdateInfo info{handle,
                    m_environment.currentVersion,
                    manifest->version.toString(),
                    manifest->pubDate,
                    manifest->notes,
                    package.url,
                    manifest->raw};
    m_updates.emplace(handle, Found{std::move(package), std::move(options), nullptr});
    co_return info;
}

UpdateFacility::Found &UpdateFacility::found(int handle)
{
    const auto it = m_updates.find(handle);
    if (it == m_updates.end())
        throw UpdateError("No update was found with the handle " + std::to_string(handle));
    return it->second;
}

const Installation &UpdateFacility::installation()
{
    if (!m_installation)
        m_installation = m_environment.findInstallation();
    return *m_installation;
}

void UpdateFacility::refuseUnlessReplaceable()
{
    if (installation().kind != Installation::Kind::Replaceable)
        throw UpdateError(installation().refusal);
}

QCoro::Task<> UpdateFacility::download(int handle, DownloadProgress progress)
{
    // Copies: the handle may be installed or dropped while the download runs.
    const UpdatePackage package = found(handle).package;
    const UpdateCheckOptions options = found(handle).options;
    const QUrl url = admittedUrl(package.url);
    if (!progress)
        progress = [](const DownloadEvent &) {};
    // Removed with its file when the download fails or is dropped.
    auto staged = std::make_unique<StagedPackage>(stagingFolder());
    Network network(m_network, options.proxy);

    bool started = false;
    const auto start = [&](std::optional<qint64> contentLength) {
        if (!std::exchange(started, true))
            progress({DownloadEvent::Kind::Started, contentLength});
    };
    // Only the answer's body goes to the file, not a redirect's or an error page's.
    const SinkFor toFile = [&](const QNetworkReply &reply) -> BoundedReply::Sink {
        return [&reply, &staged, &start, &progress](const QByteArray &chunk) {
            if (!isSuccess(answeredStatus(reply)))
                return std::optional<std::string>();
            start(contentLengthOf(reply));
            auto failed = staged->append(chunk);
            if (!failed)
                progress({DownloadEvent::Kind::Progress, std::nullopt, chunk.size()});
            return failed;
        };
    };
    // The package may be on another host than the feed: the check's headers (a token, a
    // channel) are the feed's and are not sent with it.
    Fetch request{url,
                  {},
                  "application/octet-stream",
                  boundsOf(m_config.bounds.maxPackage, options),
                  m_config.bounds.maxRedirects,
                  "The update package"};
    const Answer answer = co_await fetch(network.get(), std::move(request), toFile);
    if (!answer.status)
        throw UpdateError("The package could not be downloaded: " + answer.brokenOff);
    if (!isSuccess(answer.status))
        throw UpdateError("The package could not be downloaded: status " +
                          std::to_string(*answer.status));
    start(answer.contentLength); // an empty package
    progress({DownloadEvent::Kind::Finished});
    // The handle may have been installed or dropped meanwhile; then there is nothing to keep.
    if (const auto it = m_updates.find(handle); it != m_updates.end())
        it->second.downloaded = std::move(staged);
}

QCoro::Task<> UpdateFacility::install(int handle)
{
    refuseUnlessReplaceable();
    Found &update = found(handle);
    if (!update.downloaded)
        throw UpdateError("The update has not been downloaded");
    // Used up here, whatever comes of it: its file goes when this ends.
    const std::unique_ptr<StagedPackage> downloaded = std::move(update.downloaded);
    if (m_config.publicKey.empty())
        throw UpdateError("This build has no public key for updates");
    const QByteArray package = downloaded->mapped();
    // Nothing of the package is unpacked before its signature holds.
    verifyMinisign(MinisignPublicKey::fromBase64File(m_config.publicKey),
                   MinisignSignature::fromBase64File(update.package.signature), package);
    co_await PackageInstaller(m_environment.move).install(package, installation().root);
    m_updates.erase(handle);
}

QCoro::Task<> UpdateFacility::downloadAndInstall(int handle, DownloadProgress progress)
{
    refuseUnlessReplaceable();
    co_await download(handle, std::move(progress));
    co_await install(handle);
}

} // namespace vt
