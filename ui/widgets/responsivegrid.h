#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vt {

// The card grid's columns: the minimum column width is 32 % of the window's width held between
// 320 and 460, the gap 1.6 % held between 16 and 24, and as many equal columns as fit the grid's
// width (at least one).
struct GridColumns {
    int count = 1;
    double gap = 16;
    double width = 0; // of one column
};
GridColumns gridColumns(double gridWidth, double windowWidth);

// Lays its visible children out in those columns, in order, row by row; the children of a row
// are as high as the highest one's implicit height. Positions and widths are whole pixels, so the
// cards' hairlines stay sharp. The grid's implicit height is that of its rows.
class ResponsiveGrid : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(double gap READ gap NOTIFY columnsChanged)
public:
    explicit ResponsiveGrid(QQuickItem *parent = nullptr);

    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    int columns() const { return m_columns.count; }
    double gap() const { return m_columns.gap; }

Q_SIGNALS:
    void windowWidthChanged();
    void columnsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    QList<QQuickItem *> cells() const;

    double m_windowWidth = 0;
    GridColumns m_columns;
};

} // namespace vt
