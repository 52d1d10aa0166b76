/*
 * Passes a command and its arguments to the secure-storage handler if that handler claims it,
 * otherwise throws BridgeError.
 */
#include "hostbridge.h"

#include "error.h"
#include "securestoragehandler.h"

namespace vt {

QCoro::Task<Json> HostBridge::invoke(std::string command, Json args)
{
    if (!SecureStorageHandler::handles(command))
        throw BridgeError("Command " + command + " not found");
    co_return co_await m_secureStorage.handle(std::move(command), std::move(args));
}

} // namespace vt
