#include "nativebridge.h"

namespace vt {

// The argument records are built outside the coroutines: g++ 12 cannot keep braced initializers
// that hold string literals in a coroutine frame.
namespace {

Json keyArgs(std::string key)
{
    return Json{{"key", std::move(key)}};
}

Json keyValueArgs(std::string key, std::string value)
{
    return Json{{"key", std::move(key)}, {"value", std::move(value)}};
}

} // namespace

QCoro::Task<> secureSet(NativeBridge &bridge, std::string key, std::string value)
{
    co_await bridge.invoke(std::string("secure_set"),
                           keyValueArgs(std::move(key), std::move(value)));
}

QCoro::Task<std::optional<std::string>> secureGet(NativeBridge &bridge, std::string key)
{
    const Json result = co_await bridge.invoke(std::string("secure_get"), keyArgs(std::move(key)));
    if (!result.is_string())
        co_return std::nullopt;
    co_return result.get<std::string>();
}

QCoro::Task<> secureDelete(NativeBridge &bridge, std::string key)
{
    co_await bridge.invoke(std::string("secure_delete"), keyArgs(std::move(key)));
}

} // namespace vt
