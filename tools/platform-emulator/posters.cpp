/*
 * Draws an offer's poster in memory and returns it as PNG bytes, with the brand above the title on
 * a gradient from the offer's colour to dark blue.
 */
#include "posters.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace emulator {

QByteArray renderPoster(const Offer &offer)
{
    // A new QImage has undefined pixels; the gradient below must fill the whole rectangle.
    QImage image(720, 1280, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 720, 1280);
    background.setColorAt(0, QColor::fromRgb(offer.colour).lighter(130));
    background.setColorAt(1, QColor(0x06, 0x12, 0x29));
    painter.fillRect(image.rect(), background);

    painter.setPen(QColor(0xf5, 0xc4, 0x51));
    QFont brand(QStringLiteral("Noto Sans"), 64, QFont::Bold);
    painter.setFont(brand);
    // Long text wraps inside its box, and the title's box starts 20 pixels below the brand's.
    painter.drawText(QRect(60, 420, 600, 200), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(offer.brand));
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Noto Sans"), 34));
    painter.drawText(QRect(60, 640, 600, 300), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromStdString(offer.title));
    // Painting must be finished before the image is saved.
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace emulator
