#include "approot.h"

#include "accessibleprogressbar.h"
#include "action.h"
#include "balanceviewmodel.h"
#include "clipviewerviewmodel.h"
#include "connectedaccounts.h"
#include "feedviewmodel.h"
#include "generationprogress.h"
#include "myclipsviewmodel.h"
#include "pairing.h"
#include "pairingviewmodel.h"
#include "posterlender.h"
#include "promoterapi.h"
#include "settingsviewmodel.h"
#include "tokenstore.h"
#include "voiceonboardingviewmodel.h"
#include "voicerecorder.h"
#include "voicesampledownload.h"
#include "voicestore.h"

#include <chrono>

namespace vt {
namespace {

qint64 steadyClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

AppRoot::AppRoot(AppRootContext context, QObject *parent)
    : QObject(parent)
    , m_services(Services::create(std::move(context.services)))
    , m_posters(std::make_unique<PosterLender>(m_services))
    , m_makeVoiceRecorder(context.makeVoiceRecorder ? std::move(context.makeVoiceRecorder)
                                                    : createVoiceRecorder)
    , m_restartInterface(std::move(context.restartInterface))
    , m_clock(context.clock ? std::move(context.clock) : steadyClock)
{
    // The generation panel's bar, like every progress bar, tells its value to screen readers.
    installAccessibleProgressBars();
}

AppRoot::~AppRoot()
{
    // A call still on its way would otherwise go on without any screen: a late 401 would start a
    // token exchange and a repeat in the name of an interface that is gone.
    m_services->close();
}

bool AppRoot::demoMode() const
{
    return m_services->promoterApi().demoMode();
}

PairingViewModel *AppRoot::createPairing(QObject *owner)
{
    auto *model = new PairingViewModel(m_services, owner);
    connect(model, &PairingViewModel::paired, this, &AppRoot::paired);
    return model;
}

VoiceOnboardingViewModel *AppRoot::createOnboarding(QObject *owner)
{
    auto *model = new VoiceOnboardingViewModel(m_services, m_makeVoiceRecorder(), owner);
    connect(model, &VoiceOnboardingViewModel::done, this, &AppRoot::voiceSaved);
    return model;
}

FeedViewModel *AppRoot::createFeed(QObject *owner)
{
    auto *model = new FeedViewModel(m_services, owner);
    connect(model, &FeedViewModel::generateRequested, this, &AppRoot::generate);
    return model;
}

BalanceViewModel *AppRoot::createBalance(QObject *owner)
{
    return new BalanceViewModel(m_services, m_userId, owner);
}

MyClipsViewModel *AppRoot::createClips(QObject *owner)
{
    return new MyClipsViewModel(m_services, owner);
}

ClipViewerViewModel *AppRoot::createViewer(QObject *owner)
{
    auto *model = new ClipViewerViewModel(m_services, owner);
    model->setJobId(m_jobId);
    return model;
}

SettingsViewModel *AppRoot::createSettings(QObject *owner)
{
    auto *model = new SettingsViewModel(m_services, owner);
    connect(model, &SettingsViewModel::rerecordRequested, this, &AppRoot::voiceWiped);
    connect(model, &SettingsViewModel::wipeRequested, this, &AppRoot::wipeVoice);
    connect(model, &SettingsViewModel::unpairRequested, this, &AppRoot::unpair);
    return model;
}

ConnectedAccounts *AppRoot::createConnectedAccounts(QObject *owner)
{
    return new ConnectedAccounts(m_services->settings(), owner);
}

VoiceSampleDownload *AppRoot::createVoiceSampleDownload(QObject *owner)
{
    return new VoiceSampleDownload(m_services, owner);
}

GenerationProgress *AppRoot::createGenerationProgress(QObject *owner)
{
    return new GenerationProgress(m_clock, owner);
}

void AppRoot::paired()
{
    const auto access = m_services->tokenStore().getAccess();
    const auto subject = access ? jwtSubject(access->token) : std::nullopt;
    startAction(this, m_services, m_services->voiceStore().exists(),
                [this, subject](Outcome<bool> exists) {
                    if (!subject || subject->empty()) {
                        // The tabbed screens need the account; without it the promoter can only
                        // pair again.
                        setBanner(kUnknownAccountBanner);
                        setScreen(Screen::Pairing);
                        return;
                    }
                    if (m_banner == kUnknownAccountBanner)
                        setBanner({}); // this pairing told who the promoter is
                    // A sample that cannot be read is no sample.
                    const bool stored = exists.value.value_or(false);
                    apply({QString::fromStdString(*subject), stored,
                           stored ? Screen::Feed : Screen::Onboarding});
                });
}

void AppRoot::voiceSaved()
{
    ++m_voiceOrPairingChanges; // a new sample, even where one was stored before
    setBanner(kVoiceSavedBanner);
    apply({.hasVoice = true, .screen = Screen::Feed});
}

void AppRoot::selectTab(Screen tab)
{
    if (!tabbed() || tab == Screen::Pairing || tab == Screen::Onboarding || tab == Screen::Viewer)
        return;
    setScreen(tab);
}

namespace {

// The message of one of the system's own errors, the fixed text for anything else.
template<class T> QString failureBanner(const Outcome<T> &failed)
{
    return failed.expected() ? QString::fromStdString(*failed.error)
                             : AppRoot::kGenerationFailedBanner;
}

} // namespace

// One clip at a time: a further pick while one is being made, from the pick on (the sample is
// still loading before `generating` is set), is ignored; the panel shows the running one.
void AppRoot::generate(const QString &campaignId)
{
    if (m_generationRunning)
        return;
    m_generationRunning = true;
    setBanner({});
    const quint64 pickedWith = m_voiceOrPairingChanges;
    startAction(this, m_services, m_services->voiceStore().loadRefB64(),
                [this, campaignId, pickedWith](Outcome<std::optional<QString>> loaded) {
                    if (pickedWith != m_voiceOrPairingChanges) {
                        endGeneration(); // the voice or the pairing went while the sample loaded
                        return;
                    }
                    if (!loaded.ok()) {
                        endGeneration();
                        setBanner(failureBanner(loaded));
                        return;
                    }
                    const std::optional<QString> &sample = *loaded.value;
                    if (!sample || sample->isEmpty()) {
                        // No sample, or one that cannot be decrypted: a new one is recorded.
                        endGeneration();
                        apply({.hasVoice = false, .screen = Screen::Onboarding});
                        return;
                    }
                    requestClip(campaignId, *sample);
                });
}

void AppRoot::requestClip(const QString &campaignId, const QString &sampleB64)
{
    setGenerating(true);
    GenerateRequest request{campaignId.toStdString(), sampleB64.toStdString()};
    startAction(this, m_services, m_services->promoterApi().generateClip(std::move(request)),
                [this](Outcome<GenerateResult> result) {
                    endGeneration();
                    if (!result.ok()) {
                        setBanner(failureBanner(result));
                        return;
                    }
                    // A late answer after unpairing or dropping the voice finds no viewer to
                    // open.
                    if (!tabbed())
                        return;
                    setJobId(QString::fromStdString(result.value->job_id));
                    setScreen(Screen::Viewer);
                });
}

void AppRoot::endGeneration()
{
    m_generationRunning = false;
    setGenerating(false);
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
    apply({.hasVoice = false, .screen = Screen::Onboarding});
}

void AppRoot::wipeVoice()
{
    ++m_voiceOrPairingChanges; // a pick from before is not sent while the deletion runs
    // Deleting cannot fail; the key stays in the credential store for the next sample.
    startAction(this, m_services, m_services->voiceStore().wipe(),
                [this](Outcome<>) { voiceWiped(); });
}

void AppRoot::unpair()
{
    ++m_voiceOrPairingChanges; // a pick from before is not sent while the credentials go
    startAction(this, m_services, m_services->tokenStore().clear(), [this](Outcome<> cleared) {
        if (!cleared.ok())
            return; // the store kept the pairing: nothing changes, the promoter stays put
        apply({QString(), false, Screen::Pairing});
    });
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

void AppRoot::apply(const Transition &transition)
{
    const bool wasTabbed = tabbed();
    const bool userIdChanges = transition.userId && *transition.userId != m_userId;
    const bool hasVoiceChanges = transition.hasVoice && *transition.hasVoice != m_hasVoice;
    const bool screenChanges = transition.screen && *transition.screen != m_screen;
    if (userIdChanges || hasVoiceChanges)
        ++m_voiceOrPairingChanges;
    if (userIdChanges)
        m_userId = *transition.userId;
    if (hasVoiceChanges)
        m_hasVoice = *transition.hasVoice;
    if (screenChanges)
        m_screen = *transition.screen;
    if (userIdChanges)
        Q_EMIT userIdChanged();
    if (hasVoiceChanges)
        Q_EMIT hasVoiceChanged();
    if (wasTabbed != tabbed())
        Q_EMIT tabbedChanged();
    if (screenChanges)
        Q_EMIT screenChanged();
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

#include "moc_approot.cpp"
