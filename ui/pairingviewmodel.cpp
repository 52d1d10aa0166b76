/*
 * Turns the typed code into a stored pairing and then a token. setCode and setBusy both move
 * canSubmit, which gates submit; submit starts the coroutine connectDevice, which ends in paired
 * or in an error text. The object may be destroyed during a wait, so after each co_await the
 * guarded pointer is checked before a member is touched.
 */
#include "pairingviewmodel.h"

#include "apiclient.h"
#include "failuretext.h"
#include "pairing.h"
#include "text.h"
#include "tokenstore.h"

#include <QPointer>

namespace vt {

PairingViewModel::PairingViewModel(TokenStore &store, ApiClient &client, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_client(client)
{}

void PairingViewModel::setCode(const QString &code)
{
    if (code == m_code)
        return;
    // Asked before the assignment, to signal only a real change: when not busy, "" to "A" emits,
    // "A" to "AB" does not.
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
    // Raised before the coroutine starts, so canSubmit refuses a second press meanwhile.
    setBusy(true);
    connectDevice(m_code.toStdString()); // runs to its end on its own; it catches every failure
}

QCoro::Task<> PairingViewModel::connectDevice(std::string code)
{
    QPointer<PairingViewModel> self(this);
    QString failure;
    try {
        const PairingCode parsed = parsePairingCode(code);
        co_await m_store.setPairing(parsed.deviceId, parsed.refreshToken);
        if (!self)
            co_return;
        co_await m_client.exchangeToken();
        if (!self)
            co_return;
        setBusy(false);
        Q_EMIT paired();
        co_return;
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    setError(failure);
    setBusy(false);
}

} // namespace vt
