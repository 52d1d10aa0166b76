#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vt {

class NativeBridge;

// A bearer token and the instant (ms since the epoch, already 30 s early) it stops being used.
// Lives in memory only.
struct AccessToken {
    std::string token;
    std::int64_t expiresAt = 0;
    bool operator==(const AccessToken &) const = default;
};

// Where the device credentials of a pairing live: the device id and refresh token (asynchronous)
// and the access token (in memory, immediate).
class TokenStore
{
public:
    virtual ~TokenStore() = default;

    virtual QCoro::Task<std::optional<std::string>> getDeviceId() = 0;
    virtual QCoro::Task<std::optional<std::string>> getRefresh() = 0;
    virtual QCoro::Task<> setPairing(std::string deviceId, std::string refreshToken) = 0;
    virtual QCoro::Task<> clear() = 0;

    std::optional<AccessToken> getAccess() const { return m_access; }
    void setAccess(std::optional<AccessToken> access) { m_access = std::move(access); }

    // Moves on when storing or clearing a pairing begins and when it ends: whoever read the
    // credentials across a move read a pairing that is gone, or one half written.
    std::uint64_t pairingChanges() const { return m_pairingChanges; }

protected:
    void notePairingChange() { ++m_pairingChanges; }

private:
    std::optional<AccessToken> m_access;
    std::uint64_t m_pairingChanges = 0;
};

inline constexpr const char *kDeviceIdKey = "device_id";
inline constexpr const char *kRefreshTokenKey = "refresh_token";

// Keeps the device id and refresh token in the OS credential store through the host's secure
// storage commands; they outlive the process. Failures of the commands reach the caller unchanged.
class KeychainTokenStore final : public TokenStore
{
public:
    explicit KeychainTokenStore(NativeBridge &bridge)
        : m_bridge(bridge)
    {}

    QCoro::Task<std::optional<std::string>> getDeviceId() override;
    QCoro::Task<std::optional<std::string>> getRefresh() override;
    // Writes the device id, then the refresh token; a failing second write leaves the new device
    // id beside the old refresh token.
    QCoro::Task<> setPairing(std::string deviceId, std::string refreshToken) override;
    // Deletes the device id, then the refresh token, then forgets the access token; stops at the
    // first failure.
    QCoro::Task<> clear() override;

private:
    NativeBridge &m_bridge;
};

// Everything in memory, lost with the process: the store of an interface running without a host.
class MemoryTokenStore final : public TokenStore
{
public:
    QCoro::Task<std::optional<std::string>> getDeviceId() override;
    QCoro::Task<std::optional<std::string>> getRefresh() override;
    QCoro::Task<> setPairing(std::string deviceId, std::string refreshToken) override;
    QCoro::Task<> clear() override;

private:
    std::optional<std::string> m_deviceId;
    std::optional<std::string> m_refreshToken;
};

// A KeychainTokenStore inside the host (a bridge is given), else a MemoryTokenStore.
std::unique_ptr<TokenStore> createTokenStore(NativeBridge *bridge);

} // namespace vt
