#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace vt {

// One level reading on the linear scale where full scale is 1.0.
struct VoiceLevel {
    double rms = 0;
    double peak = 0;
};

// The latest 2048 samples of the input (about 43 ms at 48 kHz). Before that many have arrived the
// missing ones count as silence.
class LevelWindow
{
public:
    static constexpr std::size_t kSize = 2048;

    void push(std::span<const float> samples);
    VoiceLevel level() const;
    void clear();

private:
    std::array<float, kSize> m_samples{};
    std::size_t m_next = 0;
};

} // namespace vt
