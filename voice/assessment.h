#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// Whether a take may become the promoter's voice sample: blocking reasons and advisory warnings,
// each a sentence the onboarding screen shows under the take.
struct SampleAssessment {
    bool ok = false;
    QStringList reasons;
    QStringList warnings;
    double durationSec = 0;
    double levelDb = 0; // the average level relative to full scale
};

// A take shorter than this cannot become the sample.
inline constexpr double kMinimumTakeSeconds = 20;

// A level (an RMS of samples in −1 … 1) in dB relative to full scale; silence reads −100 dB.
double levelDb(double rms);

// durationSec: the take's length; avgRms: the mean of the per-frame RMS readings (0 when none).
SampleAssessment assessSample(double durationSec, double avgRms);

} // namespace vt
