/*
 * Exposes the catalog's offers to QML as a flat list, one role per card field. reset replaces the
 * whole list at once; views then read it through rowCount and data, under the names roleNames
 * gives.
 */
#include "offerlistmodel.h"

namespace vt {

void OfferListModel::reset(std::vector<CatalogItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int OfferListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant OfferListModel::data(const QModelIndex &index, int role) const
{
    // Guards the subscript below: an invalid index or a row past the end gives an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CatalogItem &item = m_items[std::size_t(index.row())];
    switch (role) {
    case CampaignId:
        return QString::fromStdString(item.campaign_id);
    case Title:
        return QString::fromStdString(item.title);
    case Brand:
        return QString::fromStdString(item.brand_name);
    case Description:
        // The description is optional in the record; an offer without one reads as an empty
        // string.
        return QString::fromStdString(item.description.value_or(std::string()));
    case Disclosure:
        return QString::fromStdString(item.disclosure_label);
    }
    return {};
}

QHash<int, QByteArray> OfferListModel::roleNames() const
{
    return {{CampaignId, "campaignId"},
            {Title, "title"},
            {Brand, "brand"},
            {Description, "description"},
            {Disclosure, "disclosure"}};
}

} // namespace vt

#include "moc_offerlistmodel.cpp"
