/*
 * Gives QML the state of the voice onboarding screen as read-only properties, apart from the three
 * writable consents. Values derived from a field share its signal: levelBand and meterAmplitude
 * follow levelChanged, belowMinimum follows elapsedChanged. The private setters write a field and
 * emit together, so a write that goes round them needs its own signal or bindings go stale. The
 * expected order of calls is start, frameStep for each frame, stop, then save or rerecord.
 */
#pragma once

#include "assessment.h"
#include "services.h"
#include "voicesample.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace vt {

class AbstractVoiceRecorder;

// The voice onboarding screen: three consents, one take with live level readings, the take's
// assessment and review playback from memory, and the save that ends the screen.
class VoiceOnboardingViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application root")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool biometric READ biometric WRITE setBiometric NOTIFY consentChanged)
    Q_PROPERTY(bool voluntary READ voluntary WRITE setVoluntary NOTIFY consentChanged)
    Q_PROPERTY(bool marking READ marking WRITE setMarking NOTIFY consentChanged)
    Q_PROPERTY(bool consentsComplete READ consentsComplete NOTIFY consentChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool stepping READ stepping NOTIFY steppingChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(LevelBand levelBand READ levelBand NOTIFY levelChanged)
    Q_PROPERTY(double meterAmplitude READ meterAmplitude NOTIFY levelChanged)
    Q_PROPERTY(bool belowMinimum READ belowMinimum NOTIFY elapsedChanged)
    Q_PROPERTY(int reviewSeconds READ reviewSeconds NOTIFY assessmentChanged)
    Q_PROPERTY(int reviewLevelDb READ reviewLevelDb NOTIFY assessmentChanged)
    Q_PROPERTY(QStringList reasons READ reasons NOTIFY assessmentChanged)
    Q_PROPERTY(QStringList warnings READ warnings NOTIFY assessmentChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(QObject *player READ player CONSTANT)
    Q_PROPERTY(QString consentPhrase READ consentPhrase CONSTANT)
    Q_PROPERTY(QString readingText READ readingText CONSTANT)
public:
    // Intro becomes Recording once the recorder has started, Recording becomes Review once it has
    // stopped, and a rerecord leads from Review back to Intro.
    enum class Phase { Intro, Recording, Review };
    Q_ENUM(Phase)
    // How the live level reads: below −24 dB too quiet, above −6 dB too loud.
    enum class LevelBand { Quiet, Good, Loud };
    Q_ENUM(LevelBand)

    VoiceOnboardingViewModel(ServicesPtr services, std::unique_ptr<AbstractVoiceRecorder> recorder,
                             QObject *parent = nullptr);
    // Defined in the source file because the unique_ptr needs the complete recorder type to delete
    // it, and here that type is only forward-declared.
    ~VoiceOnboardingViewModel() override;

    Phase phase() const { return m_phase; }
    bool biometric() const { return m_biometric; }
    bool voluntary() const { return m_voluntary; }
    bool marking() const { return m_marking; }
    void setBiometric(bool ticked);
    void setVoluntary(bool ticked);
    void setMarking(bool ticked);
    // start() does nothing until all three are ticked.
    bool consentsComplete() const { return m_biometric && m_voluntary && m_marking; }
    // Set when capture fails to start and cleared by the next start; a failed save does not touch
    // it.
    QString error() const { return m_error; }
    // Turns off as soon as stop is pressed, so it ends earlier than the Recording phase, which
    // waits for the recorder.
    bool stepping() const { return m_stepping; }
    // The latest rms reading, not decibels. It keeps its value after the stop until the next take
    // begins.
    double level() const { return m_level; }
    double elapsed() const { return m_elapsed; }
    LevelBand levelBand() const { return levelBandOf(m_level); }
    double meterAmplitude() const { return meterAmplitudeOf(m_level); }
    // The screen urges to read on until the take is long enough to be kept.
    bool belowMinimum() const { return m_elapsed < kMinimumTakeSeconds; }
    static LevelBand levelBandOf(double rms);
    // The meter's bar scale for a level: 0.14 at −55 dB and below, rising linearly to 1 at −6 dB.
    static double meterAmplitudeOf(double rms);
    // This and the three getters below fall back to 0 or an empty list while there is no
    // assessment.
    int reviewSeconds() const;
    int reviewLevelDb() const;
    QStringList reasons() const;
    QStringList warnings() const;
    bool saving() const { return m_saving; }
    bool canSave() const;
    QObject *player() const { return m_player; } // a QMediaPlayer
    QString consentPhrase() const;
    QString readingText() const;
    // The blob address the review player plays; empty outside review.
    QString playback() const { return m_playback; }

    static inline const QString kStartFailedText =
        QStringLiteral("Не удалось получить доступ к микрофону. Разрешите доступ в системе и "
                       "попробуйте снова.");

    Q_INVOKABLE void start();
    // Once per display frame while recording: the latest level and the seconds so far.
    Q_INVOKABLE void frameStep();
    Q_INVOKABLE void stop();
    // Drops the take and its playback but keeps the consents ticked, so a new take can start at
    // once. Ignored while a save is running.
    Q_INVOKABLE void rerecord();
    Q_INVOKABLE void save();

Q_SIGNALS:
    void phaseChanged();
    // Shared by the three consents and consentsComplete, which is derived from them.
    void consentChanged();
    void errorChanged();
    void steppingChanged();
    void levelChanged();
    void elapsedChanged();
    void assessmentChanged();
    void savingChanged();
    // Sent when the take or the saving flag changes, even if canSave comes out the same.
    void canSaveChanged();
    // Emitted once the store has returned a non-empty reference; the phase is still Review then.
    void done();

private:
    void review(VoiceSample sample);
    void setPhase(Phase phase);
    void setError(const QString &error);
    void setStepping(bool stepping);
    void setLevel(double level);
    void setElapsed(double elapsed);
    void setSaving(bool saving);
    // Callers pass both values or neither, so a sample is always held with its own assessment.
    void setTake(std::optional<VoiceSample> sample, std::optional<SampleAssessment> assessment);
    void releasePlayback();

    ServicesPtr m_services;
    std::unique_ptr<AbstractVoiceRecorder> m_recorder;
    // Kept as a QObject, so this header needs no multimedia include.
    QObject *m_player;

    Phase m_phase = Phase::Intro;
    bool m_biometric = false;
    bool m_voluntary = false;
    bool m_marking = false;
    QString m_error;
    // True between the request to start and the recorder's answer; no property shows it.
    bool m_starting = false;
    bool m_stepping = false;
    double m_level = 0;
    double m_elapsed = 0;
    // The sum of the rms readings of one take; divided by m_frameCount it gives the average that
    // the assessment uses.
    double m_levelSum = 0;
    int m_frameCount = 0;
    std::optional<VoiceSample> m_sample;
    std::optional<SampleAssessment> m_assessment;
    // Non-empty exactly while a blob is held for the player; releasePlayback needs it to give the
    // blob back.
    QString m_playback;
    bool m_saving = false;
};

} // namespace vt
