#include "updatefacility.h"

#include "appidentity.h"
#include "httptransport.h"
#include "laterdeleted.h"
#include "minisign.h"
#include "updatebuild.h"
#include "updateerror.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace vt {

namespace {

constexpr const char *kNoManifest = "Could not fetch a valid release JSON from the remote";
// Far above any package of this program; a larger answer is cut off rather than held in memory.
constexpr qint64 kMaxPackageBytes = qint64(1) << 30;

using Reply = LaterDeleted<QNetworkReply>;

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

using Headers = std::vector<std::pair<std::string, std::string>>;

// Sends a GET whose redirects, too, must stay admissible. The caller's headers come first, so
// that none of them replaces what this request accepts.
Reply get(QNetworkAccessManager &network, const QUrl &url, const UpdateCheckOptions &options,
          const Headers &headers, const QByteArray &accept)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArray(AppIdentity::packageName) + '/' + AppIdentity::version);
    for (const auto &[name, value] : headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    request.setRawHeader("Accept", accept);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    if (options.timeout)
        request.setTransferTimeout(static_cast<int>(options.timeout->count()));
    Reply reply(network.get(request));
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw](const QUrl &next) {
        if (admissible(next))
            Q_EMIT raw->redirectAllowed();
        else
            raw->abort();
    });
    return reply;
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
    return {AppIdentity::version, UpdatePlatform::current(), &Installation::ofRunningProgram};
}

UpdateFacility::UpdateFacility(UpdateFeedConfig config, UpdateEnvironment environment)
    : m_config(std::move(config))
    , m_environment(std::move(environment))
{}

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
        QUrl url;
        try {
            url = admittedUrl(requestAddress(endpoint, target));
        } catch (const UpdateError &refused) {
            lastError = refused.message();
            continue;
        }
        Reply reply = get(network.get(), url, options, options.headers, "application/json");
        co_await reply.get();
        const auto status = answeredStatus(*reply);
        if (status == 204)
            co_return std::nullopt;
        if (!status || *status < 200 || *status > 299)
            continue;
        try {
            manifest = UpdateManifest::parse(reply->readAll());
            break;
        } catch (const UpdateError &invalid) {
            lastError = invalid.message();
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
    m_updates.emplace(handle, Found{std::move(package), std::move(options), std::nullopt});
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
    const Found update = found(handle);
    const QUrl url = admittedUrl(update.package.url);
    if (!progress)
        progress = [](const DownloadEvent &) {};
    Network network(m_network, update.options.proxy);
    // The package may be on another host than the feed: the check's headers (a token, a
    // channel) are the feed's and are not sent with it.
    Reply reply = get(network.get(), url, update.options, {}, "application/octet-stream");

    QByteArray bytes;
    bool started = false;
    bool tooLarge = false;
    const auto take = [&] {
        const auto status = answeredStatus(*reply);
        if (!status || *status < 200 || *status > 299)
            return;
        if (!started) {
            started = true;
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            progress({DownloadEvent::Kind::Started, length.isValid()
                                                        ? std::optional<qint64>(length.toLongLong())
                                                        : std::nullopt});
        }
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        if (bytes.size() + chunk.size() > kMaxPackageBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        bytes += chunk;
        progress({DownloadEvent::Kind::Progress, std::nullopt, chunk.size()});
    };
    const auto connection = QObject::connect(reply.get(), &QNetworkReply::readyRead, take);
    co_await reply.get();
    take();
    QObject::disconnect(connection);

    if (tooLarge)
        throw UpdateError("The package is larger than any update of this program");
    const auto status = answeredStatus(*reply);
    if (!status)
        throw UpdateError("The package could not be downloaded: " +
                          reply->errorString().toStdString());
    if (*status < 200 || *status > 299)
        throw UpdateError("The package could not be downloaded: status " + std::to_string(*status));
    progress({DownloadEvent::Kind::Finished});
    // The handle may have been installed or dropped meanwhile; then there is nothing to keep.
    if (const auto it = m_updates.find(handle); it != m_updates.end())
        it->second.bytes = std::move(bytes);
}

QCoro::Task<> UpdateFacility::install(int handle)
{
    refuseUnlessReplaceable();
    const Found update = found(handle);
    if (!update.bytes)
        throw UpdateError("The update has not been downloaded");
    if (m_config.publicKey.empty())
        throw UpdateError("This build has no public key for updates");
    // Nothing of the package is unpacked before its signature holds.
    verifyMinisign(MinisignPublicKey::fromBase64File(m_config.publicKey),
                   MinisignSignature::fromBase64File(update.package.signature), *update.bytes);
    co_await PackageInstaller(m_environment.move).install(*update.bytes, installation().root);
    m_updates.erase(handle);
}

QCoro::Task<> UpdateFacility::downloadAndInstall(int handle, DownloadProgress progress)
{
    refuseUnlessReplaceable();
    co_await download(handle, std::move(progress));
    co_await install(handle);
}

} // namespace vt
