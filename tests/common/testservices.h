#pragma once

// Services for a view-model under test: the given voice store, memory credentials and a scripted
// transport, so no test reaches the network or the credential store by accident.

#include "scriptedtransport.h"
#include "services.h"
#include "voicestore.h"

#include <memory>

namespace vt::test {

inline ServicesPtr servicesWith(std::unique_ptr<VoiceStore> voiceStore,
                                std::shared_ptr<ScriptedTransport> transport = {})
{
    auto made = std::make_shared<std::unique_ptr<VoiceStore>>(std::move(voiceStore));
    if (!transport)
        transport = std::make_shared<ScriptedTransport>("https://api.test");
    return Services::create(ServicesContext{nullptr, nullptr, std::move(transport),
                                            "https://api.test",
                                            [made](NativeBridge *) { return std::move(*made); }});
}

inline ServicesPtr servicesWithMemoryVoice()
{
    return servicesWith(std::make_unique<VoiceStore>(nullptr, nullptr));
}

} // namespace vt::test
