/*
 * Passes reads and writes of one fixed credential to the bridge's secure storage.
 */
#include "voicekeystore.h"

#include "nativebridge.h"

namespace vt {

QCoro::Task<std::optional<std::string>> VoiceKeyStore::get()
{
    return secureGet(m_bridge, kVoiceKeyName);
}

QCoro::Task<> VoiceKeyStore::set(std::string text)
{
    // Stored as given; VoiceStore checks base64 and the 32-byte length on reading back.
    return secureSet(m_bridge, kVoiceKeyName, std::move(text));
}

} // namespace vt
