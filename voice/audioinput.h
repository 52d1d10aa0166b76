#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <span>

namespace vt {

// A source of mono audio as floating-point samples (full scale ±1.0), delivered on the thread
// that opened it. The recorder opens one per take.
class AudioInput
{
public:
    using Receiver = std::function<void(std::span<const float> mono)>;
    // The capture ended by itself: the device was unplugged or the audio service went away.
    // Nothing arrives after it; close() is still called as usual.
    using EndNotice = std::function<void()>;

    virtual ~AudioInput() = default;

    // Starts the capture; every block that arrives goes to receiver, and ended hears when the
    // capture stops by itself. Fails with the capture service's error when the device cannot be
    // opened (access refused, missing, busy). May wait for the promoter to answer the system's
    // microphone prompt.
    virtual QCoro::Task<> open(Receiver receiver, EndNotice ended) = 0;
    // Stops the capture and releases the device. Blocks still buffered are delivered first when
    // flush is true, dropped otherwise.
    virtual void close(bool flush) = 0;
    // Samples per second of what open() delivers; known once open() has succeeded.
    virtual int sampleRate() const = 0;
};

} // namespace vt
