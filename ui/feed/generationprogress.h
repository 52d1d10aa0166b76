#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>

namespace vt {

// One named step of a clip's generation, with its share of the time budget.
struct GenerationStage {
    const char *id;
    const char *label; // UTF-8
    qint64 durationMs;
};

// The request reports no progress: the panel walks these stages on a fixed time budget instead.
inline constexpr std::array<GenerationStage, 4> kGenerationStages{{
    {"voice_check", "Проверяем образец голоса", 2000},
    {"script", "Готовим сценарий озвучки", 4000},
    {"synthesis", "Синтезируем ваш голос", 26000},
    {"assembly", "Собираем ролик", 8000},
}};
inline constexpr qint64 kGenerationBudgetMs = 40000; // the stages' durations together
// The bar never claims to be done: the request may well outlast the budget.
inline constexpr int kGenerationPercentCap = 95;

// What the panel shows after `elapsedMs` of generation.
struct GenerationFigures {
    int stage = 0; // index into kGenerationStages
    int percent = 0;
    int remainingSec = 0;
    bool waveActive = false;

    friend bool operator==(const GenerationFigures &, const GenerationFigures &) = default;
};

GenerationFigures generationFigures(qint64 elapsedMs);

// The generation progress panel's state for one appearance: its own clock from the moment it was
// made, refreshed every 200 ms, the figures of that moment, and the text announced to assistive
// technology once per stage.
class GenerationProgress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application root")
    Q_PROPERTY(qint64 elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(QStringList stages READ stages CONSTANT)
    Q_PROPERTY(int currentStage READ currentStage NOTIFY figuresChanged)
    Q_PROPERTY(QString stageId READ stageId NOTIFY figuresChanged)
    Q_PROPERTY(QString stageLabel READ stageLabel NOTIFY figuresChanged)
    Q_PROPERTY(int percent READ percent NOTIFY figuresChanged)
    Q_PROPERTY(int remainingSec READ remainingSec NOTIFY figuresChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY figuresChanged)
    Q_PROPERTY(bool waveActive READ waveActive NOTIFY figuresChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY figuresChanged)
    Q_PROPERTY(QString announcement READ announcement NOTIFY announcementChanged)
public:
    // Milliseconds on a clock that only moves forward.
    using Clock = std::function<qint64()>;
    static constexpr int kTickMs = 200;

    explicit GenerationProgress(Clock clock, QObject *parent = nullptr);

    qint64 elapsed() const { return m_elapsed; }
    // The stages' labels, in order.
    static QStringList stages();
    int currentStage() const { return m_figures.stage; }
    QString stageId() const;
    QString stageLabel() const;
    int percent() const { return m_figures.percent; }
    int remainingSec() const { return m_figures.remainingSec; }
    // "ещё ~N сек", or "почти готово…" for the last five seconds and beyond.
    QString remainingText() const;
    bool waveActive() const { return m_figures.waveActive; }
    // "Генерация ролика: <stage>, <percent>%".
    QString accessibleName() const;
    // "<stage>. <percent> процентов.", as of the moment the stage began.
    QString announcement() const { return m_announcement; }

    // Reads the clock; the timer calls it every 200 ms.
    void tick();

Q_SIGNALS:
    void elapsedChanged();
    void figuresChanged();
    void announcementChanged();

private:
    void update(qint64 elapsed);

    Clock m_clock;
    qint64 m_start;
    qint64 m_elapsed = 0;
    GenerationFigures m_figures;
    int m_lastAnnounced = -1;
    QString m_announcement;
    QTimer m_timer;
};

} // namespace vt
