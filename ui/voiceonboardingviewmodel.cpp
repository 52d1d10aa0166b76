/*
 * Leads the user from the consents through recording to review and an encrypted save. start needs
 * the complete consents; frameStep gathers level readings while stepping is on, and stopping turns
 * them and the sample into an assessment and a playable blob. From Review, save stores the take
 * and ends in done, while rerecord drops it and returns to Intro. The waits are coroutines left to
 * run on their own; after each one a guarded pointer tells whether the object still exists.
 */
#include "voiceonboardingviewmodel.h"

#include "blobregistry.h"
#include "log.h"
#include "mediasource.h"
#include "recordingscript.h"
#include "voicerecorder.h"
#include "voicestore.h"

#include <QAudioOutput>
#include <QDateTime>
#include <QMediaPlayer>
#include <QPointer>

#include <cmath>

namespace vt {

VoiceOnboardingViewModel::VoiceOnboardingViewModel(VoiceStore &store, BlobRegistry &blobs,
                                                   std::unique_ptr<AbstractVoiceRecorder> recorder,
                                                   QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_blobs(blobs)
    , m_recorder(std::move(recorder))
    , m_player(new QMediaPlayer(this))
{
    m_player->setAudioOutput(new QAudioOutput(m_player));
}

VoiceOnboardingViewModel::~VoiceOnboardingViewModel()
{
    m_player->stop();
    releasePlayback();
}

void VoiceOnboardingViewModel::setBiometric(bool ticked)
{
    // exchange hands back the old value, so the signal goes out only on a change; the setters
    // below work the same way.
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
    // 45.5 gives 46, and a level of -20.5 gives -21. Without an assessment the answer is 0.
    return m_assessment ? int(std::lround(m_assessment->durationSec)) : 0;
}

int VoiceOnboardingViewModel::reviewLevelDb() const
{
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
    return m_sample && m_assessment && m_assessment->ok && !m_saving;
}

void VoiceOnboardingViewModel::start()
{
    // The phase stays Intro until the recorder has started, so m_starting is what refuses a second
    // press during that wait.
    if (m_phase != Phase::Intro || !consentsComplete() || m_starting)
        return;
    startRecording(); // catches every failure itself
}

QCoro::Task<> VoiceOnboardingViewModel::startRecording()
{
    QPointer<VoiceOnboardingViewModel> self(this);
    setError({});
    // Sum and count start afresh, so the average covers this take alone.
    m_levelSum = 0;
    m_frameCount = 0;
    m_starting = true;
    std::string failure;
    try {
        co_await m_recorder->start();
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    m_starting = false;
    // The phase has not left Intro, so after a failure start can be pressed again.
    if (!failure.empty()) {
        // The one text for every cause; the cause itself only goes to the diagnostic log.
        Log::warn("voice capture failed to start", Json{{"reason", failure}});
        setError(kStartFailedText);
        co_return;
    }
    // Level and time go to zero before the phase changes, so Recording does not open with the last
    // take's values.
    setLevel(0);
    setElapsed(0);
    setPhase(Phase::Recording);
    setStepping(true);
}

void VoiceOnboardingViewModel::frameStep()
{
    if (!m_stepping)
        return;
    const VoiceLevel reading = m_recorder->getLevel();
    // The average is per call, not per second: each call adds one reading with equal weight.
    m_levelSum += reading.rms;
    ++m_frameCount;
    setLevel(reading.rms);
    setElapsed(m_recorder->durationSec());
}

void VoiceOnboardingViewModel::stop()
{
    // The phase remains Recording until the recorder has stopped; the stepping flag, cleared
    // below, keeps a second press from stopping twice.
    if (m_phase != Phase::Recording || !m_stepping)
        return;
    setStepping(false); // before the wait: no reading is added after the stop was pressed
    stopRecording();
}

QCoro::Task<> VoiceOnboardingViewModel::stopRecording()
{
    QPointer<VoiceOnboardingViewModel> self(this);
    VoiceSample sample;
    try {
        sample = co_await m_recorder->stop();
    } catch (const std::exception &error) {
        // The microphone recorder does not fail to stop; keep whatever was taken as an empty take.
        Log::warn("voice capture failed to stop", Json{{"reason", std::string(error.what())}});
    }
    if (!self)
        co_return;
    // Readings of 0.1 and 0.3 average to 0.2. A take stopped before the first reading counts as 0
    // instead of dividing by zero.
    const double averageRms = m_frameCount > 0 ? m_levelSum / m_frameCount : 0;
    SampleAssessment assessment = assessSample(sample.durationSec, averageRms);
    // The old blob goes before m_playback is overwritten, as its address would be lost otherwise.
    // The bytes and the duration are read before the sample is moved into setTake.
    releasePlayback();
    m_playback = m_blobs.add(sample.bytes, sample.mime);
    setMediaSource(*m_player, m_playback, m_blobs);
    setTake(std::move(sample), std::move(assessment));
    setPhase(Phase::Review);
}

void VoiceOnboardingViewModel::rerecord()
{
    // Refused during a save, which is working from the take that would be dropped here.
    if (m_phase != Phase::Review || m_saving)
        return;
    m_player->stop();
    releasePlayback();
    setTake(std::nullopt, std::nullopt);
    setPhase(Phase::Intro);
}

void VoiceOnboardingViewModel::save()
{
    if (!canSave())
        return;
    saveSample();
}

QCoro::Task<> VoiceOnboardingViewModel::saveSample()
{
    QPointer<VoiceOnboardingViewModel> self(this);
    // Raised before the wait, so canSave turns false and a second press starts no second save.
    setSaving(true);
    QString reference;
    try {
        reference = co_await m_store.saveEncrypted(*m_sample);
    } catch (const std::exception &) {
        // The review stays as it was and the promoter may press the button again.
    }
    if (!self)
        co_return;
    // An empty reference stands for failure, whether the store threw or answered with one. Only a
    // real reference is logged as consent and leads to done.
    const bool saved = !reference.isEmpty();
    if (saved) {
        Log::info("voice consent recorded", Json{{"version", kConsentVersion},
                                                 {"sample_ref", reference.toStdString()},
                                                 {"ts", QDateTime::currentMSecsSinceEpoch()}});
    }
    setSaving(false);
    if (saved)
        Q_EMIT done();
}

void VoiceOnboardingViewModel::setTake(std::optional<VoiceSample> sample,
                                       std::optional<SampleAssessment> assessment)
{
    // Both members change before either signal, so a listener that asks canSave sees a sample and
    // its own assessment.
    m_sample = std::move(sample);
    m_assessment = std::move(assessment);
    Q_EMIT assessmentChanged();
    Q_EMIT canSaveChanged();
}

void VoiceOnboardingViewModel::releasePlayback()
{
    if (m_playback.isEmpty())
        return;
    // The player is given an empty source before the blob is released. The exchange empties
    // m_playback, so calling this again does nothing.
    setMediaSource(*m_player, QString(), m_blobs);
    m_blobs.release(std::exchange(m_playback, QString()));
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
    // canSave depends on the saving flag, so its listeners must be told as well.
    Q_EMIT canSaveChanged();
}

} // namespace vt
