#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace vt {

class NativeBridge;

inline constexpr const char *kVoiceKeyName = "voice_enc_key";

// The one credential holding the voice key (base64 of 32 raw bytes), through the host's secure
// storage commands.
class VoiceKeyStore
{
public:
    explicit VoiceKeyStore(NativeBridge &bridge)
        : m_bridge(bridge)
    {}

    QCoro::Task<std::optional<std::string>> get();
    QCoro::Task<> set(std::string text);

private:
    NativeBridge &m_bridge;
};

} // namespace vt
