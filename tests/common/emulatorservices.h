#pragma once

// Services for a view-model against the stand-in platform: its origin over loopback, memory
// credentials paired with its code, and a voice store in memory.

#include "emulatorprocess.h"
#include "httptransport.h"
#include "pairing.h"
#include "services.h"
#include "settle.h"
#include "tokenstore.h"
#include "voicestore.h"

#include <QNetworkAccessManager>

namespace vt::test {

inline ServicesPtr pairedServices(EmulatorProcess &emulator, QNetworkAccessManager &network,
                                  BlobRegistry &blobs)
{
    auto services = Services::create(
        {nullptr, &blobs, std::make_shared<NetworkTransport>(network, emulator.origin()),
         emulator.origin(),
         [](NativeBridge *) { return std::make_unique<VoiceStore>(nullptr, nullptr); }});
    const auto code = parsePairingCode(emulator.pairingCode());
    settle(services->tokenStore().setPairing(code.deviceId, code.refreshToken));
    return services;
}

} // namespace vt::test
