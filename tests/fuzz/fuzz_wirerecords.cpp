// libFuzzer target for the validation of the platform's answers: the first byte picks a wire
// record, the rest is a body, read as the transport reads it. Only JsonError (not JSON, or too
// deep) and ValidationError may come out. A body that validates must come back from its own
// request body as the same record; a refused one names every issue at a path that leads into it.

#include "httptransport.h"
#include "validation.h"
#include "wirerecords.h"

#include <array>
#include <cstdint>
#include <cstdlib>

using namespace vt;

namespace {

// The part of the path that must exist in the body: an absent required field names a member
// that is not there, so its own step is left out.
bool pathLeadsIn(const Json &body, const ValidationIssue &issue)
{
    const bool absent = issue.code == "invalid_type" && issue.message == "Required";
    if (absent && issue.path.empty())
        return false;
    const Json *value = &body;
    const std::size_t steps = issue.path.size() - (absent ? 1 : 0);
    for (std::size_t i = 0; i < steps; ++i) {
        const Json &step = issue.path[i];
        if (step.is_string() && value->is_object() && value->contains(step.get<std::string>()))
            value = &(*value)[step.get<std::string>()];
        else if (step.is_number_unsigned() && value->is_array() &&
                 step.get<std::size_t>() < value->size())
            value = &(*value)[step.get<std::size_t>()];
        else
            return false;
    }
    return !absent ||
           (value->is_object() && !value->contains(issue.path.back().get<std::string>()));
}

template<class R> void check(const Json &body)
{
    R record;
    try {
        record = validate<R>(body);
    } catch (const ValidationError &error) {
        if (error.issues().empty())
            std::abort();
        for (const auto &issue : error.issues()) {
            if (!pathLeadsIn(body, issue))
                std::abort();
        }
        // The screens show the message as it is: it must be the issues' own JSON.
        if (!Json::accept(error.message()))
            std::abort();
        return;
    }
    const Json written = toJson(record);
    const Json again = toJson(validate<R>(written));
    if (again != written)
        std::abort();
}

#define VT_FUZZ_CHECK(R) &check<R>,
constexpr std::array kChecks{VT_WIRE_RECORDS(VT_FUZZ_CHECK)};
#undef VT_FUZZ_CHECK

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    HttpResponse response;
    response.status = 200;
    response.contentType = "application/json";
    response.body = QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    Json body;
    try {
        body = response.json();
    } catch (const JsonError &) {
        return 0;
    }
    kChecks[data[0] % kChecks.size()](body);
    return 0;
}
