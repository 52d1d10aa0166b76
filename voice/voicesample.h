#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// One recorded take: the encoded bytes, the encoder's MIME type and the measured length.
struct VoiceSample {
    QByteArray bytes;
    QString mime;
    double durationSec = 0;
};

} // namespace vt
