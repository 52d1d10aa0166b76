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
#include <QTest>

#include <memory>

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

// Lets go of the services and waits until every action still running on them has ended (each
// holds them until then), so that no call is left on its way when the test ends: a call cut off
// by the end of the process leaves its coroutine frames behind, and the leak check fails a run
// that passed.
[[nodiscard]] inline bool letGo(ServicesPtr &services)
{
    const std::weak_ptr<Services> held = services;
    services.reset();
    return QTest::qWaitFor([&] { return held.expired(); }, 5000);
}

} // namespace vt::test
