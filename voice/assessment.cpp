/*
 * Judges a take by its length and average level, sorting the findings into blocking reasons and
 * advisory warnings; only a reason makes the take unacceptable.
 */
#include "assessment.h"

#include <cmath>

namespace vt {

// Zero is caught first because its logarithm is minus infinity. An RMS of 0.1 gives −20 dB.
double levelDb(double rms)
{
    return rms > 0 ? 20 * std::log10(rms) : -100;
}

SampleAssessment assessSample(double durationSec, double avgRms)
{
    SampleAssessment result;
    result.durationSec = durationSec;
    result.levelDb = levelDb(avgRms);

    // Exactly 20 seconds passes with the short-take warning; 30 to 90 seconds draws no remark on
    // length.
    if (durationSec < kMinimumTakeSeconds)
        result.reasons << QStringLiteral(
            "Запись короче 20 секунд. Запишите 30–60 секунд в тихой комнате.");
    else if (durationSec < 30)
        result.warnings << QStringLiteral(
            "Короткая запись — для лучшего качества клона ближе к 30–60 секундам.");
    if (durationSec > 90)
        result.warnings << QStringLiteral("Слишком длинная запись — достаточно 30–60 секунд.");

    if (result.levelDb < -40)
        result.reasons << QStringLiteral(
            "Слишком тихо или много фонового шума. Подойдите ближе к микрофону, уберите шум.");
    else if (result.levelDb > -6)
        result.warnings << QStringLiteral(
            "Громковато — возможны искажения. Немного отодвиньтесь от микрофона.");

    result.ok = result.reasons.isEmpty();
    return result;
}

} // namespace vt
