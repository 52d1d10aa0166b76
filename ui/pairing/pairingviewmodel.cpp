/*
 * Takes a pasted code through to a paired device. submit clears the old error, sets busy and
 * starts connectDevice; the callback lifts busy, then shows the failure's message or emits paired.
 * canSubmit is derived from m_busy and the code, so setCode and setBusy both have to report its
 * changes.
 */
#include "pairingviewmodel.h"

#include "action.h"
#include "apiclient.h"
#include "pairing.h"
#include "text.h"
#include "tokenstore.h"

namespace vt {

namespace {

// Splits the code, stores both halves and proves them with a token exchange.
QCoro::Task<> connectDevice(ServicesPtr services, std::string code)
{
    // The parameters are taken by value, so they live in the coroutine's frame across both awaits.
    const PairingCode parsed = parsePairingCode(code);
    co_await services->tokenStore().setPairing(parsed.deviceId, parsed.refreshToken);
    co_await services->apiClient().exchangeToken();
}

} // namespace

PairingViewModel::PairingViewModel(ServicesPtr services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

void PairingViewModel::setCode(const QString &code)
{
    if (code == m_code)
        return;
    // Read before the code changes: going from blank to \"abc\" signals canSubmitChanged, going
    // from \"abc\" to \"abcd\" does not.
    const bool could = canSubmit();
    m_code = code;
    Q_EMIT codeChanged();
    if (could != canSubmit())
        Q_EMIT canSubmitChanged();
}

bool PairingViewModel::canSubmit() const
{
    return !m_busy && !trimWhitespace(m_code.toStdString()).empty();
}

void PairingViewModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void PairingViewModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    Q_EMIT canSubmitChanged();
}

void PairingViewModel::submit()
{
    if (!canSubmit())
        return;
    setError({});
    setBusy(true);
    startAction(this, m_services, connectDevice(m_services, m_code.toStdString()),
                [this](Outcome<> connected) {
                    setBusy(false);
                    if (!connected.ok()) {
                        setError(QString::fromStdString(*connected.error));
                        return;
                    }
                    Q_EMIT paired();
                });
}

} // namespace vt

#include "moc_pairingviewmodel.cpp"
