// libFuzzer target for the log's redaction. The input (after a first byte of choices) is a JSON
// record, or a plain text when it is not JSON. Every value under a key that names a secret, and a
// member with one of the client's secret keys added to every object, is set to a known secret;
// the written line must not contain it anywhere. The data part of the line must read back as
// JSON, and a record with no secret keys nested no deeper than the limit must come out unchanged.

#include "log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace vt;

namespace {

constexpr std::string_view kSecret = "k3pt-s3cret-Zq9";
constexpr std::string_view kPrefix = "[vt-desktop] fuzz ";

// Keys the client's own records hold secrets under, as the platform and the stores spell them.
constexpr std::array<std::string_view, 10> kSecretKeys{
    "access_token", "refresh_token", "Authorization",    "ref_voice_b64", "requisites",
    "privateKey",   "api-key",       "telegram_chat_id", "ownerId",       "voiceKey"};

Json secretValue(std::uint8_t shape)
{
    switch (shape % 4) {
    case 0:
        return kSecret;
    case 1:
        return Json::array({kSecret});
    case 2:
        return Json{{"value", kSecret}};
    default:
        return Json{{"nested", Json::array({Json{{"deeper", kSecret}}})}};
    }
}

struct Planting {
    std::string_view addedKey;
    std::uint8_t shape = 0;
    bool sensitiveKeysSeen = false;
    int deepestContainer = -1;
};

void plant(Json &value, int depth, Planting &planting)
{
    if (value.is_array() || value.is_object())
        planting.deepestContainer = std::max(planting.deepestContainer, depth);
    if (value.is_array()) {
        for (auto &element : value)
            plant(element, depth + 1, planting);
    } else if (value.is_object()) {
        for (auto &[key, member] : value.items()) {
            if (isSensitiveKey(key)) {
                planting.sensitiveKeysSeen = true;
                member = secretValue(planting.shape);
            } else {
                plant(member, depth + 1, planting);
            }
        }
        value[std::string(planting.addedKey)] = secretValue(planting.shape + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    // Records the client logs are built in code and shallow; a bound keeps this harness's own
    // recursion small.
    const Json::parser_callback_t shallow = [](int depth, Json::parse_event_t, Json &) {
        return depth <= 64;
    };
    Json record = Json::parse(text, shallow, false);
    if (record.is_discarded())
        record = text;
    if (record.dump(-1, ' ', false, Json::error_handler_t::replace).find(kSecret) !=
        std::string::npos)
        return 0;

    // A record without secrets within the depth limit is logged as it is.
    Planting survey{kSecretKeys[0], 0};
    Json surveyed = record;
    plant(surveyed, 0, survey);
    if (!survey.sensitiveKeysSeen && survey.deepestContainer <= kRedactionDepthLimit &&
        redactForLog(record) != record)
        std::abort();

    Planting planting{kSecretKeys[data[0] % kSecretKeys.size()], std::uint8_t(data[0] / 16)};
    plant(record, 0, planting);
    const std::string line = Log::line("fuzz", record);
    if (!line.starts_with(kPrefix) || line.find(kSecret) != std::string::npos)
        std::abort();
    if (!Json::accept(std::string_view(line).substr(kPrefix.size())))
        std::abort();
    return 0;
}
