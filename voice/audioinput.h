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

    virtual ~AudioInput() = default;

    // Starts the capture; every block that arrives goes to receiver. Fails with the capture
    // service's error when the device cannot be opened (access refused, missing, busy). May wait
    // for the promoter to answer the system's microphone prompt.
    virtual QCoro::Task<> open(Receiver receiver) = 0;
    // Stops the capture and releases the device. Blocks still buffered are delivered first when
    // flush is true, dropped otherwise.
    virtual void close(bool flush) = 0;
    // Samples per second of what open() delivers; known once open() has succeeded.
    virtual int sampleRate() const = 0;
};

} // namespace vt
