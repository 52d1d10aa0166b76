#pragma once

#include <QByteArray>

#include <optional>

namespace vt {

// The MIME type of a poster told by its first bytes: "image/png", "image/jpeg" or "image/webp";
// nothing for any other kind of file, whatever it claims to be.
std::optional<const char *> posterImageType(const QByteArray &bytes);

} // namespace vt
