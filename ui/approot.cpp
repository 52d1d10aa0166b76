#include "approot.h"

#include "apiclient.h"
#include "blobregistry.h"
#include "buildconfig.h"
#include "error.h"
#include "httptransport.h"
#include "pairing.h"
#include "pairingviewmodel.h"
#include "promoterapi.h"
#include "tokenstore.h"
#include "voicedatabase.h"
#include "voicekeystore.h"
#include "voicerecorder.h"
#include "voicestore.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace vt {

namespace {

// Inside the host the sample is encrypted under a key in the credential store; without the host
// it is kept as plain base64.
std::unique_ptr<VoiceStore> makeVoiceStore(NativeBridge *bridge)
{
    return std::make_unique<VoiceStore>(
        bridge ? std::make_unique<VoiceKeyStore>(*bridge) : nullptr,
        std::make_unique<VoiceDatabase>(VoiceDatabase::defaultPath()));
}

} // namespace

AppRoot::AppRoot(AppRootContext context, QObject *parent)
    : QObject(parent)
    , m_ownBlobs(context.blobs ? nullptr : std::make_unique<BlobRegistry>())
    , m_blobs(context.blobs ? context.blobs : m_ownBlobs.get())
    , m_makeVoiceRecorder(context.makeVoiceRecorder ? std::move(context.makeVoiceRecorder)
                                                    : createVoiceRecorder)
{
    if (!context.transport) {
        // The root's own network access: dropping the root (a restart of the interface) drops
        // its requests in flight with it, so no answer ever reaches the services it owned.
        auto *network = new QNetworkAccessManager(this);
        context.transport = std::make_shared<NetworkTransport>(*network, context.apiOrigin);
    }
    // Built once, in this order, for the root's whole life.
    m_tokenStore = createTokenStore(context.bridge);
    m_client = std::make_unique<ApiClient>(ApiClientOptions{
        context.apiOrigin, m_tokenStore.get(), m_blobs, std::move(context.transport), {}});
    m_api = createPromoterApi(*m_client, false);
    m_voiceStore = context.makeVoiceStore ? context.makeVoiceStore(context.bridge)
                                          : makeVoiceStore(context.bridge);
    m_restartInterface = std::move(context.restartInterface);
}

AppRoot::~AppRoot() = default;

bool AppRoot::demoMode() const
{
    return m_api->demoMode();
}

PairingViewModel *AppRoot::createPairing(QObject *owner)
{
    auto *model = new PairingViewModel(*m_tokenStore, *m_client, owner);
    connect(model, &PairingViewModel::paired, this, &AppRoot::paired);
    return model;
}

VoiceOnboardingViewModel *AppRoot::createOnboarding(QObject *owner)
{
    auto *model =
        new VoiceOnboardingViewModel(*m_voiceStore, *m_blobs, m_makeVoiceRecorder(), owner);
    connect(model, &VoiceOnboardingViewModel::done, this, &AppRoot::voiceSaved);
    return model;
}

VoiceSampleDownload *AppRoot::createVoiceSampleDownload(QObject *owner)
{
    return new VoiceSampleDownload(*m_voiceStore, owner);
}

void AppRoot::paired()
{
    enterAfterPairing();
}

QCoro::Task<> AppRoot::enterAfterPairing()
{
    QPointer<AppRoot> self(this);
    const auto access = m_tokenStore->getAccess();
    const auto subject = access ? jwtSubject(access->token) : std::nullopt;
    bool exists = false;
    try {
        exists = co_await m_voiceStore->exists();
    } catch (const std::exception &) {
        exists = false; // a sample that cannot be read is no sample
    }
    if (!self)
        co_return;
    if (!subject || subject->empty()) {
        // The tabbed screens need the account; without it the promoter can only pair again.
        setBanner(kUnknownAccountBanner);
        setScreen(Screen::Pairing);
        co_return;
    }
    setUserId(QString::fromStdString(*subject));
    setHasVoice(exists);
    setScreen(exists ? Screen::Feed : Screen::Onboarding);
}

void AppRoot::voiceSaved()
{
    setHasVoice(true);
    setBanner(kVoiceSavedBanner);
    setScreen(Screen::Feed);
}

void AppRoot::selectTab(Screen tab)
{
    if (!tabbed() || tab == Screen::Pairing || tab == Screen::Onboarding || tab == Screen::Viewer)
        return;
    setScreen(tab);
}

void AppRoot::generate(const QString &campaignId)
{
    if (m_generating)
        return; // one clip at a time; the panel already shows the running one
    generateClip(campaignId);
}

QCoro::Task<> AppRoot::generateClip(QString campaignId)
{
    QPointer<AppRoot> self(this);
    setBanner({});
    const auto sample = co_await m_voiceStore->loadRefB64();
    if (!self)
        co_return;
    if (!sample) {
        setHasVoice(false);
        setScreen(Screen::Onboarding);
        co_return;
    }
    setGenerating(true);
    QString failure;
    std::optional<GenerateResult> result;
    // A named request: g++ 12 destroys a braced temporary inside co_await twice.
    GenerateRequest request{campaignId.toStdString(), sample->toStdString()};
    try {
        result = co_await m_api->generateClip(std::move(request));
    } catch (const Error &error) {
        failure = QString::fromStdString(error.message());
    } catch (...) {
        failure = kGenerationFailedBanner;
    }
    if (!self)
        co_return;
    setGenerating(false);
    // A late answer after unpairing or dropping the voice finds no viewer to open.
    if (result && tabbed()) {
        setJobId(QString::fromStdString(result->job_id));
        setScreen(Screen::Viewer);
    } else if (!result) {
        setBanner(failure);
    }
}

void AppRoot::setGenerating(bool generating)
{
    if (generating == m_generating)
        return;
    m_generating = generating;
    Q_EMIT generatingChanged();
}

void AppRoot::openClip(const QString &jobId)
{
    setJobId(jobId);
    setScreen(Screen::Viewer);
}

void AppRoot::back()
{
    setScreen(Screen::Feed);
}

void AppRoot::voiceWiped()
{
    setHasVoice(false);
    setScreen(Screen::Onboarding);
}

void AppRoot::unpair()
{
    clearPairing();
}

QCoro::Task<> AppRoot::clearPairing()
{
    QPointer<AppRoot> self(this);
    try {
        co_await m_tokenStore->clear();
    } catch (const std::exception &) {
        co_return; // the store kept the pairing: nothing changes, the promoter stays put
    }
    if (!self)
        co_return;
    setUserId({});
    setHasVoice(false);
    setScreen(Screen::Pairing);
}

void AppRoot::restartInterface()
{
    if (m_restartInterface)
        m_restartInterface();
}

void AppRoot::closeBanner()
{
    setBanner({});
}

void AppRoot::setScreen(Screen screen)
{
    if (screen == m_screen)
        return;
    m_screen = screen;
    Q_EMIT screenChanged();
}

void AppRoot::setUserId(const QString &userId)
{
    if (userId == m_userId)
        return;
    const bool wasTabbed = tabbed();
    m_userId = userId;
    Q_EMIT userIdChanged();
    if (wasTabbed != tabbed())
        Q_EMIT tabbedChanged();
}

void AppRoot::setHasVoice(bool hasVoice)
{
    if (hasVoice == m_hasVoice)
        return;
    const bool wasTabbed = tabbed();
    m_hasVoice = hasVoice;
    Q_EMIT hasVoiceChanged();
    if (wasTabbed != tabbed())
        Q_EMIT tabbedChanged();
}

void AppRoot::setJobId(const QString &jobId)
{
    if (jobId == m_jobId)
        return;
    m_jobId = jobId;
    Q_EMIT jobIdChanged();
}

void AppRoot::setBanner(const QString &banner)
{
    if (banner == m_banner)
        return;
    m_banner = banner;
    Q_EMIT bannerChanged();
}

} // namespace vt
