/*
 * Turns elapsed time into the figures of a time-based progress panel. generationFigures depends on
 * nothing but the milliseconds it is given. GenerationProgress feeds it from its injected clock on
 * each timer tick, keeps the result in m_figures and signals what changed; the text getters build
 * their strings from those figures on demand.
 */
#include "generationprogress.h"

#include <algorithm>
#include <string_view>

namespace vt {
namespace {

// numerator ÷ denominator to the nearest whole number, halves upward, for numerator ≥ 0. In whole
// numbers: 5800 ms is 14.5 %, which a floating-point 0.145 × 100 would put just below the half.
qint64 roundHalfUp(qint64 numerator, qint64 denominator)
{
    return (2 * numerator + denominator) / (2 * denominator);
}

} // namespace

GenerationFigures generationFigures(qint64 elapsedMs)
{
    const qint64 elapsed = std::max<qint64>(0, elapsedMs);
    GenerationFigures figures;
    figures.stage = int(kGenerationStages.size()) - 1; // past the budget the last one stays
    qint64 offset = 0;
    // offset is the running end of each stage: 2000, 6000, 32000, 40000. The comparison is strict,
    // so 2000 ms already belongs to the second stage.
    for (std::size_t i = 0; i < kGenerationStages.size(); ++i) {
        offset += kGenerationStages[i].durationMs;
        if (elapsed < offset) {
            figures.stage = int(i);
            break;
        }
    }
    // From 37800 ms on (94.5 %, rounded up to 95) the bar stands still.
    figures.percent = int(
        std::min<qint64>(kGenerationPercentCap, roundHalfUp(elapsed * 100, kGenerationBudgetMs)));
    // Clamped at zero because roundHalfUp takes no negative numerator. At 34500 ms, 5500 ms are
    // left and show as 6; one millisecond later it is 5.
    figures.remainingSec =
        int(roundHalfUp(std::max<qint64>(0, kGenerationBudgetMs - elapsed), 1000));
    // The string_view makes this compare characters; two plain char pointers would compare
    // addresses.
    figures.waveActive = std::string_view(kGenerationStages[figures.stage].id) == "synthesis";
    return figures;
}

GenerationProgress::GenerationProgress(Clock clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_start(m_clock())
{
    // Fills the figures before the first tick. m_lastAnnounced starts at -1, so the first stage
    // gets its announcement here.
    update(0);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &GenerationProgress::tick);
    m_timer.start();
}

QStringList GenerationProgress::stages()
{
    QStringList labels;
    for (const auto &stage : kGenerationStages)
        labels.append(QString::fromUtf8(stage.label));
    return labels;
}

QString GenerationProgress::stageId() const
{
    return QString::fromLatin1(kGenerationStages[m_figures.stage].id);
}

QString GenerationProgress::stageLabel() const
{
    return QString::fromUtf8(kGenerationStages[m_figures.stage].label);
}

QString GenerationProgress::remainingText() const
{
    if (m_figures.remainingSec > 5)
        return QStringLiteral("ещё ~%1 сек").arg(m_figures.remainingSec);
    return QStringLiteral("почти готово…");
}

QString GenerationProgress::accessibleName() const
{
    return QStringLiteral("Генерация ролика: %1, %2%").arg(stageLabel()).arg(m_figures.percent);
}

void GenerationProgress::tick()
{
    update(m_clock() - m_start);
}

void GenerationProgress::update(qint64 elapsed)
{
    // Changes are worked out against the old members, and every member is written before the first
    // signal, so a slot reads new values whichever signal reaches it.
    const GenerationFigures figures = generationFigures(elapsed);
    const bool elapsedChanges = elapsed != m_elapsed;
    const bool figuresChange = figures != m_figures;
    m_elapsed = elapsed;
    m_figures = figures;
    // A screen reader hears each stage once, with the percent of the moment it began.
    const bool announces = figures.stage != m_lastAnnounced;
    if (announces) {
        m_lastAnnounced = figures.stage;
        m_announcement = QStringLiteral("%1. %2 процентов.").arg(stageLabel()).arg(figures.percent);
    }
    if (elapsedChanges)
        Q_EMIT elapsedChanged();
    if (figuresChange)
        Q_EMIT figuresChanged();
    if (announces)
        Q_EMIT announcementChanged();
}

} // namespace vt

#include "moc_generationprogress.cpp"
