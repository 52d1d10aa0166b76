#pragma once

#include "error.h"
#include "nativebridge.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vt::test {

// A NativeBridge over a map in memory that records every command and fails the ones a test
// scripts, by position in the order of arrival. It answers inside the call unless answerAfter is
// set: then each command is answered after that delay (0: on the next turn of the event loop), as
// the credential store does.
class ScriptedBridge final : public NativeBridge
{
public:
    std::map<std::string, std::string> items;
    std::vector<std::string> calls;              // "secure_set device_id", …
    std::map<std::size_t, std::string> failures; // call index → error text
    std::optional<std::chrono::milliseconds> answerAfter;

    QCoro::Task<Json> invoke(std::string command, Json args) override
    {
        const auto key = args.value("key", std::string());
        const auto index = calls.size();
        calls.push_back(command + ' ' + key);
        if (answerAfter)
            co_await QCoro::sleepFor(*answerAfter);
        if (const auto failure = failures.find(index); failure != failures.end())
            throw BridgeError(failure->second);
        if (command == "secure_set")
            items[key] = args.at("value").get<std::string>();
        if (command == "secure_delete")
            items.erase(key);
        if (command == "secure_get" && items.contains(key))
            co_return Json(items[key]);
        co_return Json(nullptr);
    }
};

} // namespace vt::test
