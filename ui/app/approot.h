#pragma once

#include "services.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

Q_MOC_INCLUDE("balanceviewmodel.h")
Q_MOC_INCLUDE("clipviewerviewmodel.h")
Q_MOC_INCLUDE("connectedaccounts.h")
Q_MOC_INCLUDE("myclipsviewmodel.h")
Q_MOC_INCLUDE("feedviewmodel.h")
Q_MOC_INCLUDE("generationprogress.h")
Q_MOC_INCLUDE("pairingviewmodel.h")
Q_MOC_INCLUDE("posterlender.h")
Q_MOC_INCLUDE("settingsviewmodel.h")
Q_MOC_INCLUDE("voiceonboardingviewmodel.h")
Q_MOC_INCLUDE("voicesampledownload.h")

namespace vt {

class AbstractVoiceRecorder;
class BalanceViewModel;
class ClipViewerViewModel;
class ConnectedAccounts;
class FeedViewModel;
class GenerationProgress;
class MyClipsViewModel;
class PosterLender;
class PairingViewModel;
class SettingsViewModel;
class VoiceOnboardingViewModel;
class VoiceSampleDownload;

// What the application root is built from: what its services are built from, and the host's
// hooks.
struct AppRootContext {
    ServicesContext services;
    // Asks the host to drop the whole interface, this root included, and build it anew.
    std::function<void()> restartInterface;
    // Makes the recorder of each onboarding screen; the microphone unless tests substitute theirs.
    std::function<std::unique_ptr<AbstractVoiceRecorder>()> makeVoiceRecorder;
    // Milliseconds, only ever forward: the generation panel's clock. A steady clock unless tests
    // move their own.
    std::function<qint64()> clock;
};

// The top of the interface: builds the services once, holds the current screen and the facts
// several screens share, chooses the centred or the tabbed layout, and turns the screens'
// outcomes into transitions. Only the root changes the screen.
class AppRoot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the host")
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userIdChanged)
    Q_PROPERTY(bool hasVoice READ hasVoice NOTIFY hasVoiceChanged)
    Q_PROPERTY(QString jobId READ jobId NOTIFY jobIdChanged)
    Q_PROPERTY(QString banner READ banner NOTIFY bannerChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY generatingChanged)
    Q_PROPERTY(bool tabbed READ tabbed NOTIFY tabbedChanged)
    Q_PROPERTY(bool demoMode READ demoMode CONSTANT)
    // Poster addresses for every screen's thumbnails.
    Q_PROPERTY(vt::PosterLender *posters READ posters CONSTANT)
public:
    enum class Screen { Pairing, Onboarding, Feed, Creatives, Viewer, Balance, Settings };
    Q_ENUM(Screen)

    explicit AppRoot(AppRootContext context, QObject *parent = nullptr);
    ~AppRoot() override;

    Screen screen() const { return m_screen; }
    QString userId() const { return m_userId; }
    bool hasVoice() const { return m_hasVoice; }
    QString jobId() const { return m_jobId; }
    QString banner() const { return m_banner; }
    bool generating() const { return m_generating; }
    bool tabbed() const { return !m_userId.isEmpty() && m_hasVoice; }
    bool demoMode() const;

    PosterLender *posters() const { return m_posters.get(); }

    const ServicesPtr &services() const { return m_services; }
    TokenStore &tokenStore() const { return m_services->tokenStore(); }
    VoiceStore &voiceStore() const { return m_services->voiceStore(); }

    // The pairing screen's view-model, owned by the view that asks for it.
    Q_INVOKABLE vt::PairingViewModel *createPairing(QObject *owner);
    // The onboarding screen's view-model, with a recorder of its own.
    Q_INVOKABLE vt::VoiceOnboardingViewModel *createOnboarding(QObject *owner);
    // The offer feed's view-model; its picks reach generate().
    Q_INVOKABLE vt::FeedViewModel *createFeed(QObject *owner);
    // The balance screen's view-model, for the paired account.
    Q_INVOKABLE vt::BalanceViewModel *createBalance(QObject *owner);
    // The clips screen's view-model.
    Q_INVOKABLE vt::MyClipsViewModel *createClips(QObject *owner);
    // The clip viewer's view-model, on the current job.
    Q_INVOKABLE vt::ClipViewerViewModel *createViewer(QObject *owner);
    // The settings screen's view-model; its voice and device actions reach voiceWiped() and
    // unpair().
    Q_INVOKABLE vt::SettingsViewModel *createSettings(QObject *owner);
    // The connected-accounts flags, read from the local settings now.
    Q_INVOKABLE vt::ConnectedAccounts *createConnectedAccounts(QObject *owner);
    // Saving the voice sample to a file of the promoter's choosing.
    Q_INVOKABLE vt::VoiceSampleDownload *createVoiceSampleDownload(QObject *owner);
    // The state of one appearance of the generation progress panel, its clock starting now.
    Q_INVOKABLE vt::GenerationProgress *createGenerationProgress(QObject *owner);

    // The screens' outcomes.
    Q_INVOKABLE void paired();
    Q_INVOKABLE void voiceSaved();
    Q_INVOKABLE void selectTab(vt::AppRoot::Screen tab);
    // An offer was picked on the feed: load the sample and have the platform voice a clip.
    Q_INVOKABLE void generate(const QString &campaignId);
    Q_INVOKABLE void openClip(const QString &jobId);
    Q_INVOKABLE void back();
    Q_INVOKABLE void voiceWiped();
    // Deletes the stored sample, then has a new one recorded; the answer reaches the root even
    // when the screen that asked has gone.
    Q_INVOKABLE void wipeVoice();
    Q_INVOKABLE void unpair();
    Q_INVOKABLE void closeBanner();
    // Starts the interface again from its initial state (the host rebuilds root and scene).
    Q_INVOKABLE void restartInterface();

    static inline const QString kVoiceSavedBanner =
        QStringLiteral("Голос сохранён. Выберите ролик и сделайте его своим голосом.");
    static inline const QString kGenerationFailedBanner =
        QStringLiteral("Не удалось создать ролик. Попробуйте позже.");
    static inline const QString kUnknownAccountBanner =
        QStringLiteral("Не удалось определить аккаунт по коду. Получите в боте новый код и "
                       "подключитесь снова.");

Q_SIGNALS:
    void screenChanged();
    void userIdChanged();
    void hasVoiceChanged();
    void jobIdChanged();
    void bannerChanged();
    void generatingChanged();
    void tabbedChanged();

private:
    void requestClip(const QString &campaignId, const QString &sampleB64);
    void endGeneration();
    void setGenerating(bool generating);
    // One transition: every field changes before any change is announced, so the scene never
    // sees a screen and a layout that do not belong together (it would build the screen in the
    // wrong layout and throw it away).
    struct Transition {
        std::optional<QString> userId;
        std::optional<bool> hasVoice;
        std::optional<Screen> screen;
    };
    void apply(const Transition &transition);
    void setScreen(Screen screen) { apply({.screen = screen}); }
    void setJobId(const QString &jobId);
    void setBanner(const QString &banner);

    ServicesPtr m_services;
    std::unique_ptr<PosterLender> m_posters;
    std::function<std::unique_ptr<AbstractVoiceRecorder>()> m_makeVoiceRecorder;
    std::function<void()> m_restartInterface;
    std::function<qint64()> m_clock;

    Screen m_screen = Screen::Pairing;
    QString m_userId;
    bool m_hasVoice = false;
    QString m_jobId;
    QString m_banner;
    bool m_generating = false;
    // From the pick until the generation ends, loading the sample included: one clip at a time.
    bool m_generationRunning = false;
    // Counts the changes of pairing and voice. A pick made before one is not sent: the sample it
    // loaded may belong to a voice that was deleted or to an account that was unpaired.
    quint64 m_voiceOrPairingChanges = 0;
};

} // namespace vt
