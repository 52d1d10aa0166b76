/*
 * Tells a poster's type from its leading bytes alone: PNG and JPEG by their signatures, WebP only
 * when twelve bytes are present.
 */
#include "imagetype.h"

namespace vt {

std::optional<const char *> posterImageType(const QByteArray &bytes)
{
    const QByteArrayView head(bytes);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (head.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    // RIFF, the chunk's size, WEBP.
    if (head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WEBP")
        return "image/webp";
    return std::nullopt;
}

} // namespace vt
