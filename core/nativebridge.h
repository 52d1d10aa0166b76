#pragma once

#include "json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace vt {

// The interface's one path to the host. invoke completes with the command's JSON result or throws
// BridgeError carrying the host's error text unchanged.
class NativeBridge
{
public:
    virtual ~NativeBridge() = default;
    virtual QCoro::Task<Json> invoke(std::string command, Json args) = 0;
};

// The secure storage commands, as the token and voice-key stores use them. The bridge must outlive
// the returned task.
QCoro::Task<> secureSet(NativeBridge &bridge, std::string key, std::string value);
QCoro::Task<std::optional<std::string>> secureGet(NativeBridge &bridge, std::string key);
QCoro::Task<> secureDelete(NativeBridge &bridge, std::string key);

} // namespace vt
