/*
 * Computes the column measures and places the child items by them. Changes of width, children,
 * their visibility or implicit height only call polish(), so several in one frame end in a single
 * updatePolish(), which does the whole layout and then publishes the implicit height and the
 * columns.
 */
#include "responsivegrid.h"

#include <algorithm>
#include <cmath>

namespace vt {

GridColumns gridColumns(double gridWidth, double windowWidth)
{
    const double minimum = std::clamp(0.32 * windowWidth, 320.0, 460.0);
    GridColumns columns;
    columns.gap = std::clamp(0.016 * windowWidth, 16.0, 24.0);
    // n columns need n minimums and n - 1 gaps, hence the extra gap on the grid's side. Window
    // 1280, grid 1200: minimum 409.6, gap 20.48, 1220.48 / 430.08 = 2.8, so 2 columns of 589.76.
    columns.count =
        std::max(1, int(std::floor((gridWidth + columns.gap) / (minimum + columns.gap))));
    columns.width = std::max(0.0, (gridWidth - (columns.count - 1) * columns.gap) / columns.count);
    return columns;
}

ResponsiveGrid::ResponsiveGrid(QQuickItem *parent)
    : QQuickItem(parent)
{}

void ResponsiveGrid::setWindowWidth(double width)
{
    if (width == m_windowWidth)
        return;
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
    polish();
}

void ResponsiveGrid::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void ResponsiveGrid::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // Height is ignored, since it does not affect the layout and may itself follow the implicit
    // height set there.
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

QList<QQuickItem *> ResponsiveGrid::cells() const
{
    QList<QQuickItem *> cells;
    for (QQuickItem *child : childItems()) {
        // A Repeater is a child too; it makes cells and is none.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            cells.append(child);
    }
    return cells;
}

void ResponsiveGrid::updatePolish()
{
    const GridColumns columns = gridColumns(width(), m_windowWidth);
    // Only count and gap are exposed as properties, so a new column width alone is not signalled.
    const bool changed = columns.count != m_columns.count || columns.gap != m_columns.gap;
    m_columns = columns;

    const QList<QQuickItem *> items = cells();
    const double step = columns.width + columns.gap;
    double top = 0;
    for (qsizetype rowStart = 0; rowStart < items.size(); rowStart += columns.count) {
        const qsizetype rowEnd = std::min(items.size(), rowStart + columns.count);
        double rowHeight = 0;
        for (qsizetype i = rowStart; i < rowEnd; ++i) {
            const int column = int(i - rowStart);
            // Both edges are rounded, not the width, so errors do not add up: with columns of
            // 589.76 and a step of 610.24, the second runs from 610 to exactly 1200.
            const double left = std::round(column * step);
            items[i]->setPosition({left, std::round(top)});
            // Width first: the implicit height of wrapped text follows it.
            items[i]->setWidth(std::round(column * step + columns.width) - left);
            rowHeight = std::max(rowHeight, items[i]->implicitHeight());
        }
        // A second pass, because the highest cell is known only once the row is measured.
        for (qsizetype i = rowStart; i < rowEnd; ++i)
            items[i]->setHeight(std::ceil(rowHeight));
        top += std::ceil(rowHeight) + columns.gap;
    }
    // The last row added a gap below itself, which is taken off again.
    setImplicitHeight(items.isEmpty() ? 0 : std::round(top - columns.gap));
    if (changed)
        Q_EMIT columnsChanged();
}

} // namespace vt

#include "moc_responsivegrid.cpp"
