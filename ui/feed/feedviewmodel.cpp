/*
 * Fetches the catalog through startAction and turns the outcome into the flags and offers that QML
 * binds to. m_loading and m_failed tell the loading, failed and loaded states apart. One
 * stateChanged covers them together with the texts derived from the model's row count.
 */
#include "feedviewmodel.h"

#include "action.h"
#include "promoterapi.h"

namespace vt {

FeedViewModel::FeedViewModel(ServicesPtr services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

QString FeedViewModel::countText() const
{
    if (m_loading || m_failed || m_offers.rowCount() == 0)
        return {};
    // One word for every number, as the platform's other clients write it.
    return QStringLiteral("%1 офферов").arg(m_offers.rowCount());
}

bool FeedViewModel::empty() const
{
    return !m_loading && !m_failed && m_offers.rowCount() == 0;
}

void FeedViewModel::load()
{
    if (m_started)
        return; // once per showing: the next showing is a new feed
    m_started = true;
    startAction(this, m_services, m_services->promoterApi().getCatalog(),
                [this](Outcome<CatalogResponse> catalog) {
                    if (catalog.ok())
                        m_offers.reset(std::move(catalog.value->items));
                    else
                        m_error = QString::fromStdString(*catalog.error);
                    m_failed = !catalog.ok();
                    m_loading = false;
                    // Emitted last, once the model and both flags are settled, so a binding that
                    // re-reads countText or empty sees one consistent state.
                    Q_EMIT stateChanged();
                });
}

void FeedViewModel::pick(const QString &campaignId)
{
    if (!campaignId.isEmpty())
        Q_EMIT generateRequested(campaignId);
}

} // namespace vt

#include "moc_feedviewmodel.cpp"
