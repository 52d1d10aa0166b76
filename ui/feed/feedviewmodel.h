#pragma once

#include "offerlistmodel.h"
#include "services.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vt {

// The offer feed: loads the catalog once per showing (load()), then holds the offers, or the
// failure's message. A pick hands the offer's campaign id on through generateRequested. An answer
// that arrives after the feed has gone is dropped with it.
class FeedViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application root")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(vt::OfferListModel *offers READ offers CONSTANT)
    // "<N> офферов" once offers have loaded; empty while loading, after a failure or for none.
    Q_PROPERTY(QString countText READ countText NOTIFY stateChanged)
    // Loaded without a failure, and nothing to offer.
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
public:
    explicit FeedViewModel(ServicesPtr services, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QString error() const { return m_error; }
    OfferListModel *offers() { return &m_offers; }
    QString countText() const;
    bool empty() const;

    // Asks for the catalog; the feed calls it once when it is shown.
    Q_INVOKABLE void load();
    // The promoter picked this offer (its card or its button).
    Q_INVOKABLE void pick(const QString &campaignId);

Q_SIGNALS:
    void stateChanged();
    void generateRequested(const QString &campaignId);

private:
    ServicesPtr m_services;
    OfferListModel m_offers;
    bool m_loading = true;
    bool m_started = false;
    bool m_failed = false;
    QString m_error;
};

} // namespace vt
