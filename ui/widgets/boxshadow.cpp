/*
 * Turns a box's size, corner radius, blur and color into a blurred image and stretches it behind
 * the item as nine patches. The setters and geometryChange only schedule a repaint;
 * updatePaintNode then converts everything to device pixels, packs it into a Look and asks image()
 * for the picture. image() renders a look on first request and keeps it in a process-wide cache
 * behind a mutex. The texture made from it belongs to the item's own ShadowNode and is replaced
 * only when the look changes, while place() runs on every repaint.
 */
#include "boxshadow.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace vt {

// Lets Look be a QHash key. It must not use anything operator== ignores, or equal looks would miss
// each other in the cache.
size_t qHash(const BoxShadow::Look &look, size_t seed = 0)
{
    return qHashMulti(seed, look.blur, look.radius, look.boxSize.width(), look.boxSize.height(),
                      look.color);
}

namespace {

// One pass of a Gaussian blur along rows (step 1) or columns (step width) of an alpha plane.
void blurPass(std::vector<float> &plane, int lines, int length, int lineStep, int step,
              const std::vector<float> &kernel)
{
    // The kernel holds one half of the symmetric curve: index 0 is the centre, index k serves both
    // neighbours at distance k. Neighbours past either end count as transparent.
    const int reach = int(kernel.size()) - 1;
    // Results are written back into the plane, so each line is copied first; otherwise later
    // samples would read already blurred neighbours.
    std::vector<float> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        float *start = plane.data() + qsizetype(l) * lineStep;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = start[qsizetype(i) * step];
        for (int i = 0; i < length; ++i) {
            float sum = line[size_t(i)] * kernel[0];
            for (int k = 1; k <= reach; ++k) {
                if (i - k >= 0)
                    sum += line[size_t(i - k)] * kernel[size_t(k)];
                if (i + k < length)
                    sum += line[size_t(i + k)] * kernel[size_t(k)];
            }
            start[qsizetype(i) * step] = sum;
        }
    }
}

QImage renderShadow(const BoxShadow::Look &look)
{
    const int margin = look.blur;
    const QSize size = look.boxSize + QSize(2 * margin, 2 * margin);
    QImage shape(size, QImage::Format_Alpha8);
    shape.fill(0);
    {
        // The painter has its own block so that it has finished with the image before the pixels
        // are read.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        // Corners cannot exceed half the shorter side: radius 8 on a 10 by 10 box is drawn as 5.
        const qreal radius =
            std::min({qreal(look.radius), look.boxSize.width() / 2.0, look.boxSize.height() / 2.0});
        painter.drawRoundedRect(QRectF(QPointF(margin, margin), look.boxSize), radius, radius);
    }
    std::vector<float> alpha(size_t(size.width()) * size_t(size.height()));
    for (int y = 0; y < size.height(); ++y) {
        const uchar *row = shape.constScanLine(y);
        for (int x = 0; x < size.width(); ++x)
            alpha[size_t(y) * size_t(size.width()) + size_t(x)] = row[x] / 255.0f;
    }
    if (look.blur > 0) {
        // A style sheet's blur of b is a Gaussian of standard deviation b / 2, cut at 3 deviations.
        const float sigma = look.blur / 2.0f;
        // A blur of 4 gives sigma 2 and ceil(6) + 1 = 7 weights, for distances 0 to 6.
        std::vector<float> kernel(size_t(std::ceil(3 * sigma)) + 1);
        float total = 0;
        for (size_t k = 0; k < kernel.size(); ++k) {
            kernel[k] = std::exp(-float(k * k) / (2 * sigma * sigma));
            // Every weight but the centre is applied on both sides, so it counts twice; after the
            // division a fully opaque neighbourhood stays at 1.
            total += k == 0 ? kernel[k] : 2 * kernel[k];
        }
        for (auto &weight : kernel)
            weight /= total;
        // A Gaussian is separable, so rows and then columns give the full two-dimensional blur at
        // far less cost.
        blurPass(alpha, size.height(), size.width(), size.width(), 1, kernel);
        blurPass(alpha, size.width(), size.height(), 1, size.width(), kernel);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QColor color = QColor::fromRgba(look.color);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const float a = alpha[size_t(y) * size_t(size.width()) + size_t(x)];
            // The clamp absorbs float rounding in the blurred sums. Coverage 0.5 with a color
            // alpha of 128 gives 64.
            const int opacity = std::clamp(int(std::lround(a * color.alpha())), 0, 255);
            row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), opacity));
        }
    }
    return image;
}

// The nine patches of the shadow image over their places: the corners as they are, the edges and
// the middle stretched along the one row or column that is the same all along them.
class ShadowNode : public QSGNode
{
public:
    BoxShadow::Look look;
    std::unique_ptr<QSGTexture> texture;
    // Stored by row * 3 + column for place(); the node tree holds the same pointers as children,
    // and the destructor deletes them from there.
    std::array<QSGImageNode *, 9> patches{};

    // The patches go before the texture they draw.
    ~ShadowNode() override
    {
        while (auto *patch = firstChild()) {
            removeChildNode(patch);
            delete patch;
        }
    }

    // Needs the texture to be set, since the patch borders come from its size.
    void place(const QRectF &target, qreal devicePixelRatio)
    {
        const QSize size = texture->textureSize();
        // The image's middle row and column, in image pixels, and where they go.
        const int left = (size.width() - 1) / 2;
        // With 41 rows, top is 20: rows 0 to 19, the single row 20, and 20 rows below it.
        const int top = (size.height() - 1) / 2;
        const std::array<qreal, 4> sourceX{0, qreal(left), qreal(left + 1), qreal(size.width())};
        const std::array<qreal, 4> sourceY{0, qreal(top), qreal(top + 1), qreal(size.height())};
        const qreal right = (size.width() - left - 1) / devicePixelRatio;
        const qreal bottom = (size.height() - top - 1) / devicePixelRatio;
        const std::array<qreal, 4> targetX{target.left(), target.left() + left / devicePixelRatio,
                                           target.right() - right, target.right()};
        const std::array<qreal, 4> targetY{target.top(), target.top() + top / devicePixelRatio,
                                           target.bottom() - bottom, target.bottom()};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                auto *patch = patches[size_t(row * 3 + column)];
                patch->setSourceRect(
                    QRectF(QPointF(sourceX[size_t(column)], sourceY[size_t(row)]),
                           QPointF(sourceX[size_t(column + 1)], sourceY[size_t(row + 1)])));
                patch->setRect(
                    QRectF(QPointF(targetX[size_t(column)], targetY[size_t(row)]),
                           QPointF(targetX[size_t(column + 1)], targetY[size_t(row + 1)])));
            }
        }
    }
};

} // namespace

QImage BoxShadow::image(const Look &look)
{
    // Shadows come in a handful of looks; the cache is only ever cleared if something makes many.
    static QMutex mutex;
    static QHash<Look, QImage> cache;
    // Held while rendering too, so two threads wanting the same look don't both draw it.
    QMutexLocker lock(&mutex);
    if (const auto it = cache.constFind(look); it != cache.cend())
        return *it;
    // Images already handed out survive the clearing, because QImage shares its data by reference
    // count.
    if (cache.size() >= 64)
        cache.clear();
    return *cache.insert(look, renderShadow(look));
}

BoxShadow::BoxShadow(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag Qt Quick never calls updatePaintNode.
    setFlag(ItemHasContents);
}

void BoxShadow::setOffsetY(qreal offsetY)
{
    if (qFuzzyCompare(offsetY, m_offsetY))
        return;
    m_offsetY = offsetY;
    update();
    Q_EMIT offsetYChanged();
}

void BoxShadow::setBlur(qreal blur)
{
    // Clamped before the comparison, so a negative value on a blur of 0 signals no change.
    blur = std::max<qreal>(0, blur);
    if (qFuzzyCompare(blur, m_blur))
        return;
    m_blur = blur;
    update();
    Q_EMIT blurChanged();
}

void BoxShadow::setRadius(qreal radius)
{
    radius = std::max<qreal>(0, radius);
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

void BoxShadow::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void BoxShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no repaint, as the patches are placed in the item's own coordinates.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *BoxShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<ShadowNode *>(old);
    // Returning null after deleting the node leaves the item without one; the next visible repaint
    // gets a null old node and builds a new one.
    if (width() <= 0 || height() <= 0 || m_color.alpha() == 0) {
        delete node;
        return nullptr;
    }
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const int margin = int(std::ceil(m_blur * ratio));
    const int radius = int(std::lround(m_radius * ratio));
    // A box only needs to be as large as its corners and the blur's reach on both sides for its
    // middle row and column to be the same all along; a smaller box is drawn at its own size.
    const int patchBox = 2 * (radius + margin) + 1;
    // At ratio 1, radius 8 and blur 12 give a patch box of 41, so a 300 by 50 item uses a 41 by 41
    // box in a 65 by 65 image. Widening it to 400 yields the same look and keeps the texture.
    const QSize boxSize(std::min(int(std::ceil(width() * ratio)), patchBox),
                        std::min(int(std::ceil(height() * ratio)), patchBox));
    const Look look{margin, radius, boxSize, m_color.rgba()};
    if (!node) {
        node = new ShadowNode;
        for (auto &patch : node->patches) {
            patch = window()->createImageNode();
            patch->setFiltering(QSGTexture::Linear);
            node->appendChildNode(patch);
        }
    }
    // The offset is not part of the look, so changing it only moves the patches.
    if (!node->texture || !(node->look == look)) {
        node->look = look;
        node->texture.reset(window()->createTextureFromImage(image(look)));
        for (auto *patch : node->patches)
            patch->setTexture(node->texture.get());
    }
    // Taken from the rounded-up margin, not from m_blur, to match the image: blur 10 at ratio 1.25
    // has margin 13 and reach 10.4.
    const qreal reach = margin / ratio;
    node->place(QRectF(-reach, m_offsetY - reach, width() + 2 * reach, height() + 2 * reach),
                ratio);
    return node;
}

} // namespace vt
