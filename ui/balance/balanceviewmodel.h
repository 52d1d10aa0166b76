#pragma once

#include "services.h"
#include "wirerecords.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace vt {

// The promoter's credits and payouts. Loads the balance, then the payouts, when shown and after
// each payout; only the latest load is shown. A payout request carries an idempotency key that
// lives from its first attempt until it succeeds or the amount is edited, so a retry after a
// failure is the same payout.
class BalanceViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application root")
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // "1 234,50 ₽"; "0 ₽" after a load without a balance; "…" until the first load has ended.
    Q_PROPERTY(QString available READ available NOTIFY changed)
    Q_PROPERTY(QString pending READ pending NOTIFY changed)
    Q_PROPERTY(QString lifetime READ lifetime NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    // [{id, amount, status}] in the order received.
    Q_PROPERTY(QVariantList payouts READ payouts NOTIFY changed)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY amountChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    // Not while a payout request is on its way: it was sent with this amount and its key.
    Q_PROPERTY(bool amountEditable READ amountEditable NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    BalanceViewModel(ServicesPtr services, QString userId, QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }
    QString available() const;
    QString pending() const;
    QString lifetime() const;
    QString note() const;
    QVariantList payouts() const;
    QString amount() const { return m_amount; }
    void setAmount(const QString &amount);
    bool submitting() const { return m_submitting; }
    bool amountEditable() const { return !(m_submitting && !m_key.isEmpty()); }
    QString notice() const { return m_notice; }
    QString error() const { return m_error; }
    // The key the next request sends; empty when a new one will be made.
    QString idempotencyKey() const { return m_key; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void requestPayout();

    static inline const QString kInvalidAmount =
        QStringLiteral("Введите корректную положительную сумму");

Q_SIGNALS:
    void changed();
    void amountChanged();

private:
    void reload(bool afterPayout);
    QString tile(const std::optional<std::string> &amount) const;

    ServicesPtr m_services;
    QString m_userId;
    std::optional<Balance> m_balance;
    std::vector<Payout> m_payouts;
    bool m_loaded = false;
    QString m_amount;
    QString m_key;
    bool m_submitting = false;
    // Counts the loads started: the answer of one that a later load overtook is dropped.
    quint64 m_loads = 0;
    QString m_notice;
    QString m_error;
};

// A money amount as shown, with its currency; a malformed one as it came, so that the screen
// still shows what the platform said.
QString shownMoney(const std::string &amount, const std::string &currency);

} // namespace vt
