/*
 * Implements the two stores of pairing credentials and the choice between them. Writes and
 * deletions move the pairing counter, so a reader that compares it before and after its own reads
 * can tell that the pair changed meanwhile. The keychain store changes its two entries in separate
 * awaited steps, while the memory store changes both without suspending.
 */
#include "tokenstore.h"

#include "nativebridge.h"

namespace vt {

QCoro::Task<std::optional<std::string>> KeychainTokenStore::getDeviceId()
{
    return secureGet(m_bridge, kDeviceIdKey);
}

QCoro::Task<std::optional<std::string>> KeychainTokenStore::getRefresh()
{
    return secureGet(m_bridge, kRefreshTokenKey);
}

QCoro::Task<> KeychainTokenStore::setPairing(std::string deviceId, std::string refreshToken)
{
    notePairingChange();
    co_await secureSet(m_bridge, kDeviceIdKey, std::move(deviceId));
    co_await secureSet(m_bridge, kRefreshTokenKey, std::move(refreshToken));
    // A reader that began between the two writes noted the counter after its first move; this
    // second move tells it that its pair may be mixed.
    notePairingChange();
}

QCoro::Task<> KeychainTokenStore::clear()
{
    notePairingChange();
    co_await secureDelete(m_bridge, kDeviceIdKey);
    co_await secureDelete(m_bridge, kRefreshTokenKey);
    setAccess(std::nullopt);
    notePairingChange();
}

// QCoro 0.8 moves from an lvalue given to co_return, so members are returned as explicit copies.
QCoro::Task<std::optional<std::string>> MemoryTokenStore::getDeviceId()
{
    co_return std::optional<std::string>(m_deviceId);
}

QCoro::Task<std::optional<std::string>> MemoryTokenStore::getRefresh()
{
    co_return std::optional<std::string>(m_refreshToken);
}

QCoro::Task<> MemoryTokenStore::setPairing(std::string deviceId, std::string refreshToken)
{
    notePairingChange();
    m_deviceId = std::move(deviceId);
    m_refreshToken = std::move(refreshToken);
    co_return;
}

QCoro::Task<> MemoryTokenStore::clear()
{
    notePairingChange();
    m_deviceId.reset();
    m_refreshToken.reset();
    setAccess(std::nullopt);
    co_return;
}

std::unique_ptr<TokenStore> createTokenStore(NativeBridge *bridge)
{
    // The store keeps a reference to the bridge, so the bridge must outlive it.
    if (bridge)
        return std::make_unique<KeychainTokenStore>(*bridge);
    return std::make_unique<MemoryTokenStore>();
}

} // namespace vt
