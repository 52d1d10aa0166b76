#include "appicon.h"

#include "appidentity.h"

#include <QImageReader>
#include <QPixmap>

namespace vt {

QIcon appIcon()
{
    // The icon is a PNG, which Qt reads itself. A reader that may look further, even one told the
    // format, first asks every image plugin whether it reads the file: it would load them all,
    // and Qt SVG with them.
    QImageReader reader(QString::fromLatin1(AppIdentity::iconResource), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

} // namespace vt
