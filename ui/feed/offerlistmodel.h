#pragma once

#include "wirerecords.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vt {

// The offers of the catalog, in its order, as the feed's cards read them.
class OfferListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the feed")
public:
    enum Role { CampaignId = Qt::UserRole + 1, Title, Brand, Description, Disclosure };

    using QAbstractListModel::QAbstractListModel;

    void reset(std::vector<CatalogItem> items);
    const std::vector<CatalogItem> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<CatalogItem> m_items;
};

} // namespace vt
