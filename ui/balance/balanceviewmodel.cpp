#include "balanceviewmodel.h"

#include "action.h"
#include "money.h"
#include "promoterapi.h"

namespace vt {
namespace {

struct Loaded {
    Balance balance;
    std::optional<std::vector<Payout>> payouts;
    std::optional<std::string> payoutsError;
};

// The balance first; the payouts only after it, and not at all when it fails (its failure is the
// load's). A failure of the payouts keeps the balance.
QCoro::Task<Loaded> loadAccount(ServicesPtr services, std::string userId)
{
    // Step by step: GCC 12 mishandles a co_await inside a braced initialiser.
    Loaded loaded;
    loaded.balance = co_await services->promoterApi().getBalance(std::move(userId));
    try {
        loaded.payouts = co_await services->promoterApi().listPayouts();
    } catch (const std::exception &failure) {
        loaded.payoutsError = failure.what();
    }
    co_return loaded;
}

QString statusText(PayoutStatus status)
{
    const std::string_view name = wire::enumName(status);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace

QString shownMoney(const std::string &amount, const std::string &currency)
{
    try {
        return QString::fromStdString(formatMoney(amount, currency));
    } catch (const std::exception &) {
        return QString::fromStdString(currency.empty() ? amount : amount + ' ' + currency);
    }
}

BalanceViewModel::BalanceViewModel(ServicesPtr services, QString userId, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_userId(std::move(userId))
{}

QString BalanceViewModel::available() const
{
    if (m_balance)
        return shownMoney(m_balance->ai_credits, "₽");
    return m_loaded ? QStringLiteral("0 ₽") : QStringLiteral("…");
}

QString BalanceViewModel::tile(const std::optional<std::string> &amount) const
{
    if (!m_loaded)
        return QStringLiteral("…");
    return amount ? shownMoney(*amount, "₽") : QStringLiteral("—");
}

QString BalanceViewModel::pending() const
{
    return tile(m_balance ? m_balance->pending_credits : std::nullopt);
}

QString BalanceViewModel::lifetime() const
{
    return tile(m_balance ? m_balance->lifetime_credits : std::nullopt);
}

QString BalanceViewModel::note() const
{
    QString text = QStringLiteral("«В ожидании» — начисления на проверке (около 14 дней), станут "
                                  "доступны к выводу после подтверждения.");
    if (m_balance && m_balance->payout_threshold && !m_balance->payout_threshold->empty())
        text += QStringLiteral(" Порог вывода: ") +
                shownMoney(*m_balance->payout_threshold, "₽") + u'.';
    return text;
}

QVariantList BalanceViewModel::payouts() const
{
    QVariantList list;
    for (const Payout &payout : m_payouts)
        list.append(
            QVariantMap{{QStringLiteral("id"), QString::fromStdString(payout.id)},
                        {QStringLiteral("amount"), shownMoney(payout.amount, payout.currency)},
                        {QStringLiteral("status"), statusText(payout.status)}});
    return list;
}

void BalanceViewModel::setAmount(const QString &amount)
{
    // The request on its way carries the key: were it dropped, a retry after an answer lost on
    // the way could book the same payout twice. The field is read-only meanwhile; this holds for
    // any other writer too. The reload after a success carries no key and holds nothing.
    if (!amountEditable()) {
        Q_EMIT amountChanged();
        return;
    }
    m_key.clear(); // an edited amount is a new payout, even when it reads as before
    if (amount == m_amount)
        return;
    m_amount = amount;
    Q_EMIT amountChanged();
}

void BalanceViewModel::load()
{
    reload(false);
}

void BalanceViewModel::reload(bool afterPayout)
{
    m_error.clear();
    Q_EMIT changed();
    // A load still on its way when the next starts (the payout's own, say) may have read the
    // balance before the payout: its answer is dropped rather than shown over the newer one.
    const quint64 load = ++m_loads;
    startAction(this, m_services, loadAccount(m_services, m_userId.toStdString()),
                [this, afterPayout, load](Outcome<Loaded> loaded) {
                    if (load != m_loads)
                        return;
                    if (loaded.ok()) {
                        m_balance = std::move(loaded.value->balance);
                        if (loaded.value->payouts)
                            m_payouts = std::move(*loaded.value->payouts);
                        if (loaded.value->payoutsError)
                            m_error = QString::fromStdString(*loaded.value->payoutsError);
                    } else {
                        m_error = QString::fromStdString(*loaded.error);
                    }
                    m_loaded = true;
                    if (afterPayout)
                        m_submitting = false; // the payout's sequence ends with its reload
                    Q_EMIT changed();
                });
}

void BalanceViewModel::requestPayout()
{
    if (m_submitting)
        return;
    const std::string amount = m_amount.toStdString();
    if (!isMoneyString(amount) || !isPositiveMoney(amount)) {
        m_error = kInvalidAmount;
        Q_EMIT changed();
        return;
    }
    if (m_key.isEmpty())
        m_key = QString::fromStdString(newIdempotencyKey("payout"));
    m_submitting = true;
    m_error.clear();
    m_notice.clear();
    Q_EMIT changed();
    // Exactly as typed, blanks included.
    PayoutRequest request{amount, m_key.toStdString(), std::nullopt};
    startAction(this, m_services, m_services->promoterApi().requestPayout(std::move(request)),
                [this](Outcome<Payout> payout) {
                    m_submitting = false;
                    if (!payout.ok()) {
                        m_error = QString::fromStdString(*payout.error); // the key stays
                        Q_EMIT changed();
                        return;
                    }
                    m_notice = QStringLiteral("Заявка #%1: %2")
                                   .arg(QString::fromStdString(payout.value->id),
                                        statusText(payout.value->status));
                    m_key.clear();
                    m_amount.clear();
                    Q_EMIT amountChanged();
                    // Still submitting until the reload has ended.
                    m_submitting = true;
                    reload(true);
                });
}

} // namespace vt

#include "moc_balanceviewmodel.cpp"
