#include "levelwindow.h"

#include <algorithm>
#include <cmath>

namespace vt {

void LevelWindow::push(std::span<const float> samples)
{
    // Only the tail of a long block can still be in the window.
    if (samples.size() > kSize)
        samples = samples.last(kSize);
    for (const float sample : samples) {
        m_samples[m_next] = sample;
        m_next = (m_next + 1) % kSize;
    }
}

VoiceLevel LevelWindow::level() const
{
    double sumOfSquares = 0;
    float peak = 0;
    for (const float sample : m_samples) {
        sumOfSquares += double(sample) * sample;
        peak = std::max(peak, std::abs(sample));
    }
    return {std::sqrt(sumOfSquares / kSize), peak};
}

void LevelWindow::clear()
{
    m_samples.fill(0);
    m_next = 0;
}

} // namespace vt
