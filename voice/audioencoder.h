#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <span>

namespace vt {

// Turns one take of mono samples into an encoded byte stream, handed out block by block as the
// encoder produces it.
class AudioEncoder
{
public:
    using BlockReceiver = std::function<void(const QByteArray &block)>;

    virtual ~AudioEncoder() = default;

    virtual void begin(int sampleRate, BlockReceiver receiver) = 0;
    virtual void write(std::span<const float> mono) = 0;
    // Delivers everything still held back; the stream is complete only after this.
    virtual void finish() = 0;
    // The MIME type of the stream; may be empty when the encoder does not say.
    virtual QString mimeType() const = 0;
};

} // namespace vt
