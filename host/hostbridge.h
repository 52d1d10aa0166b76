#pragma once

#include "nativebridge.h"

namespace vt {

class SecureStorageHandler;

// The NativeBridge of the application: routes the interface's commands to the host's handlers.
class HostBridge final : public NativeBridge
{
public:
    explicit HostBridge(SecureStorageHandler &secureStorage)
        : m_secureStorage(secureStorage)
    {}

    QCoro::Task<Json> invoke(std::string command, Json args) override;

private:
    SecureStorageHandler &m_secureStorage;
};

} // namespace vt
