/*
 * Drives the screen through Intro, Recording and Review. start opens the recorder, frameStep
 * gathers level readings while m_stepping is set, and stop passes the sample to review, which
 * assesses it by duration and average level and loads decoded audio into the player. From there
 * rerecord returns to Intro, or save stores the sample and emits done. Recorder and store calls
 * run through startAction and report back in callbacks, so m_starting, m_stepping and m_saving
 * keep a second press from starting the same step twice.
 */
#include "voiceonboardingviewmodel.h"

#include "action.h"
#include "blobregistry.h"
#include "log.h"
#include "mediaframework.h"
#include "mediasource.h"
#include "recordingscript.h"
#include "reviewaudio.h"
#include "voicerecorder.h"
#include "voicestore.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <cmath>

namespace vt {

Q_LOGGING_CATEGORY(lcCapture, "vitrella.voice.capture")

VoiceOnboardingViewModel::VoiceOnboardingViewModel(ServicesPtr services,
                                                   std::unique_ptr<AbstractVoiceRecorder> recorder,
                                                   QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_recorder(std::move(recorder))
    , m_player(mediaFramework().createPlayer(this))
{}

VoiceOnboardingViewModel::~VoiceOnboardingViewModel()
{
    // Playback ends before its source is cleared and the blob given back. This has to happen here,
    // while m_services and m_player are still usable.
    mediaFramework().stop(m_player);
    releasePlayback();
}

void VoiceOnboardingViewModel::setBiometric(bool ticked)
{
    // std::exchange stores the new value and returns the old one, so the signal goes out only on a
    // real change. The other setters that use it work the same way.
    if (std::exchange(m_biometric, ticked) != ticked)
        Q_EMIT consentChanged();
}

void VoiceOnboardingViewModel::setVoluntary(bool ticked)
{
    if (std::exchange(m_voluntary, ticked) != ticked)
        Q_EMIT consentChanged();
}

void VoiceOnboardingViewModel::setMarking(bool ticked)
{
    if (std::exchange(m_marking, ticked) != ticked)
        Q_EMIT consentChanged();
}

QString VoiceOnboardingViewModel::consentPhrase() const
{
    return kConsentPhrase;
}

QString VoiceOnboardingViewModel::readingText() const
{
    return kReadingText;
}

// Halves go away from zero, and the integer never prints as "-0".
int VoiceOnboardingViewModel::reviewSeconds() const
{
    return m_assessment ? int(std::lround(m_assessment->durationSec)) : 0;
}

int VoiceOnboardingViewModel::reviewLevelDb() const
{
    // A level of −23.5 dB reads as −24; 0 also stands for no assessment.
    return m_assessment ? int(std::lround(m_assessment->levelDb)) : 0;
}

QStringList VoiceOnboardingViewModel::reasons() const
{
    return m_assessment ? m_assessment->reasons : QStringList();
}

QStringList VoiceOnboardingViewModel::warnings() const
{
    return m_assessment ? m_assessment->warnings : QStringList();
}

bool VoiceOnboardingViewModel::canSave() const
{
    // A take whose assessment is not ok can't be saved, only recorded again.
    return m_sample && m_assessment && m_assessment->ok && !m_saving;
}

void VoiceOnboardingViewModel::start()
{
    // The phase is still Intro while the recorder is starting, so m_starting is what turns away a
    // second press during that wait.
    if (m_phase != Phase::Intro || !consentsComplete() || m_starting)
        return;
    setError({});
    m_levelSum = 0;
    m_frameCount = 0;
    m_starting = true;
    startAction(this, m_services, m_recorder->start(), [this](Outcome<> started) {
        m_starting = false;
        if (!started.ok()) {
            // The one text for every cause; the cause itself only goes to the log (a fault that
            // is not one of ours is logged as such already).
            if (started.expected())
                qCWarning(lcCapture, "voice capture failed to start: %s", started.error->c_str());
            setError(kStartFailedText);
            return;
        }
        // Both readings are cleared before the phase changes, so Recording does not open with the
        // figures of the previous take.
        setLevel(0);
        setElapsed(0);
        setPhase(Phase::Recording);
        setStepping(true);
    });
}

void VoiceOnboardingViewModel::frameStep()
{
    if (!m_stepping)
        return;
    const VoiceLevel reading = m_recorder->getLevel();
    // The average is taken over raw rms values, not decibels: readings of 0.1 and 0.3 give 0.2.
    m_levelSum += reading.rms;
    ++m_frameCount;
    setLevel(reading.rms);
    setElapsed(m_recorder->durationSec());
}

void VoiceOnboardingViewModel::stop()
{
    // The phase stays Recording until the recorder answers; m_stepping, already off by then, turns
    // away another press.
    if (m_phase != Phase::Recording || !m_stepping)
        return;
    setStepping(false); // before the wait: no reading is added after the stop was pressed
    startAction(this, m_services, m_recorder->stop(), [this](Outcome<VoiceSample> taken) {
        if (!taken.ok() && taken.expected()) {
            // The microphone recorder does not fail to stop; what was taken counts as an empty
            // take.
            qCWarning(lcCapture, "voice capture failed to stop: %s", taken.error->c_str());
        }
        // Without a value an empty sample goes on to review, so the screen still leaves Recording.
        review(taken.value ? std::move(*taken.value) : VoiceSample{});
    });
}

void VoiceOnboardingViewModel::review(VoiceSample sample)
{
    // A stop can come before the first frame was read; the check keeps 0 / 0 from becoming NaN.
    const double averageRms = m_frameCount > 0 ? m_levelSum / m_frameCount : 0;
    SampleAssessment assessment = assessSample(sample.durationSec, averageRms);
    releasePlayback();
    // The review plays decoded audio; the sample itself stays as it was taken.
    if (const auto audio = decodeForReview(sample.bytes)) {
        // The blob stays registered until releasePlayback. If decoding gives nothing, m_playback
        // stays empty and the review opens without audio.
        m_playback = m_services->blobs().add(*audio, QString::fromLatin1(kReviewAudioMime));
        setMediaSource(*m_player, m_playback, m_services->blobs());
    }
    // The sample is moved only now, after its duration and bytes have been read. The take is set
    // before the phase, so Review finds its figures in place.
    setTake(std::move(sample), std::move(assessment));
    setPhase(Phase::Review);
}

void VoiceOnboardingViewModel::rerecord()
{
    if (m_phase != Phase::Review || m_saving)
        return;
    mediaFramework().stop(m_player);
    releasePlayback();
    setTake(std::nullopt, std::nullopt);
    setPhase(Phase::Intro);
}

void VoiceOnboardingViewModel::save()
{
    if (!canSave())
        return;
    // Turns canSave off and makes rerecord refuse, so m_sample stays in place until the store
    // answers.
    setSaving(true);
    startAction(this, m_services, m_services->voiceStore().saveEncrypted(*m_sample),
                [this](Outcome<QString> saved) {
                    // Comes before the outcome is looked at, so a failed save also gives the
                    // button back.
                    setSaving(false);
                    if (!saved.ok() || saved.value->isEmpty())
                        return; // the review stays and the promoter may press the button again
                    // Logged only after a successful save, because the entry ties the consent
                    // version to the stored sample's reference.
                    Log::info("voice consent recorded",
                              Json{{"version", kConsentVersion},
                                   {"sample_ref", saved.value->toStdString()},
                                   {"ts", QDateTime::currentMSecsSinceEpoch()}});
                    Q_EMIT done();
                });
}

void VoiceOnboardingViewModel::setTake(std::optional<VoiceSample> sample,
                                       std::optional<SampleAssessment> assessment)
{
    m_sample = std::move(sample);
    m_assessment = std::move(assessment);
    Q_EMIT assessmentChanged();
    Q_EMIT canSaveChanged();
}

void VoiceOnboardingViewModel::releasePlayback()
{
    if (m_playback.isEmpty())
        return;
    // The player lets go of the address before the blob is released. Emptying m_playback in the
    // next step makes a repeated call do nothing.
    setMediaSource(*m_player, QString(), m_services->blobs());
    m_services->blobs().release(std::exchange(m_playback, QString()));
}

void VoiceOnboardingViewModel::setPhase(Phase phase)
{
    if (std::exchange(m_phase, phase) != phase)
        Q_EMIT phaseChanged();
}

void VoiceOnboardingViewModel::setError(const QString &error)
{
    if (std::exchange(m_error, error) != error)
        Q_EMIT errorChanged();
}

void VoiceOnboardingViewModel::setStepping(bool stepping)
{
    if (std::exchange(m_stepping, stepping) != stepping)
        Q_EMIT steppingChanged();
}

void VoiceOnboardingViewModel::setLevel(double level)
{
    if (std::exchange(m_level, level) != level)
        Q_EMIT levelChanged();
}

void VoiceOnboardingViewModel::setElapsed(double elapsed)
{
    if (std::exchange(m_elapsed, elapsed) != elapsed)
        Q_EMIT elapsedChanged();
}

void VoiceOnboardingViewModel::setSaving(bool saving)
{
    if (std::exchange(m_saving, saving) == saving)
        return;
    Q_EMIT savingChanged();
    Q_EMIT canSaveChanged();
}

VoiceOnboardingViewModel::LevelBand VoiceOnboardingViewModel::levelBandOf(double rms)
{
    const double db = levelDb(rms);
    // Both edges count as Good: exactly −6 dB is not yet Loud, and exactly −24 dB is not yet
    // Quiet.
    return db > -6 ? LevelBand::Loud : db >= -24 ? LevelBand::Good : LevelBand::Quiet;
}

double VoiceOnboardingViewModel::meterAmplitudeOf(double rms)
{
    // 49 is the span from −55 to −6 dB. At −30.5 dB the fraction is 24.5 / 49 = 0.5, so the bar
    // stands at 0.14 + 0.43 = 0.57.
    return 0.14 + 0.86 * std::fmin(1.0, std::fmax(0.0, (levelDb(rms) + 55) / 49));
}

} // namespace vt

#include "moc_voiceonboardingviewmodel.cpp"
