#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace vt {

// Keeps member order, so request bodies and log records come out in the order they were built.
using Json = nlohmann::ordered_json;

// The kind of a JSON value as the wire validation names it: "string", "number", "boolean",
// "null", "array" or "object".
std::string_view jsonKindName(const Json &value);

} // namespace vt
