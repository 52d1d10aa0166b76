/*
 * Ties C++ structs to their JSON keys at compile time. A wire::Schema specialisation lists one
 * entry per key: the key's name, a pointer to the member that holds it and, for some, a further
 * check. validate<R> returns a filled struct from a Json value, and toJson<R> makes a Json value
 * from a struct. Some responses hold vectors of item records, so an item's struct and table come
 * before those of its response. A new record needs its struct, its table and an entry in
 * VT_WIRE_RECORDS, whose expansion at the end declares both functions for it.
 */
#pragma once

// The JSON records the client exchanges with the platform API. Each record is a plain struct and
// one field table (Schema<R>) in the order the platform documents it; validation and request
// bodies both read that table. Absent-or-null and optional fields are std::optional.

#include "validation.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vt {

using wire::absentOrNull;
using wire::literal;
using wire::nonEmptyString;
using wire::optional;
using wire::positiveInteger;
using wire::required;

enum class Jurisdiction { BY, RU, EU };
// vt encloses wire, so the qualified name is enough to specialise wire's template from here. The
// specialisation has to come before the first use that would instantiate EnumNames<Jurisdiction>
// from the primary template.
template<> struct wire::EnumNames<Jurisdiction> {
    // Names stand in the enumerators' order: EU has the value 2 and "EU" is at index 2. The size
    // is written out, so a name too many does not compile, but a missing one leaves an empty view
    // at the end.
    static constexpr std::array<std::string_view, 3> values{"BY", "RU", "EU"};
};

enum class PayoutStatus { Requested, Settling, Paid, Rejected };
template<> struct wire::EnumNames<PayoutStatus> {
    // The JSON names are lower case where the enumerators are not, so the two lists are kept in
    // step by hand: Rejected is 3 and "rejected" is values[3].
    static constexpr std::array<std::string_view, 4> values{"requested", "settling", "paid",
                                                            "rejected"};
};

// ---- token exchange --------------------------------------------------------------------------

struct TokenExchangeRequest {
    std::string device_id;
    std::string refresh_token;
};
template<> struct wire::Schema<TokenExchangeRequest> {
    using R = TokenExchangeRequest;
    // A static constexpr member is implicitly inline, so the table can sit in a header that many
    // files include. A tuple lets each entry have its own type: later tables mix pointers to text,
    // bool, enum and vector members.
    static constexpr auto fields = std::tuple{
        required("device_id", &R::device_id, nonEmptyString),
        required("refresh_token", &R::refresh_token, nonEmptyString),
    };
};

struct AccessTokenResponse {
    std::string access_token;
    std::string token_type;
    // Starts at 0 so that a default-constructed response has a defined value; the positiveInteger
    // check in the table is for the value read from JSON.
    std::int64_t expires_in = 0;
};
template<> struct wire::Schema<AccessTokenResponse> {
    using R = AccessTokenResponse;
    // literal pins token_type to "Bearer", so an answer naming another scheme is not accepted as
    // this record.
    static constexpr auto fields = std::tuple{
        required("access_token", &R::access_token, nonEmptyString),
        required("token_type", &R::token_type, literal("Bearer")),
        required("expires_in", &R::expires_in, positiveInteger),
    };
};

// ---- catalog ---------------------------------------------------------------------------------

struct CatalogItem {
    std::string campaign_id;
    std::string brand_name;
    std::string title;
    // An empty optional stands for an absent or null key, which is a different state from an
    // optional holding an empty string.
    std::optional<std::string> description;
    std::string disclosure_label;
    // Without an initialiser the enum would be indeterminate in a default-initialised item. BY is
    // no fallback for a missing key: the table marks jurisdiction as required.
    Jurisdiction jurisdiction = Jurisdiction::BY;
    std::optional<std::string> thumbnail_url;
};
template<> struct wire::Schema<CatalogItem> {
    using R = CatalogItem;
    // jurisdiction is given no check of its own; the type of the member pointed to is what ties it
    // to the names in EnumNames<Jurisdiction>.
    static constexpr auto fields = std::tuple{
        required("campaign_id", &R::campaign_id),
        required("brand_name", &R::brand_name),
        required("title", &R::title),
        absentOrNull("description", &R::description),
        required("disclosure_label", &R::disclosure_label),
        required("jurisdiction", &R::jurisdiction),
        absentOrNull("thumbnail_url", &R::thumbnail_url),
    };
};

struct CatalogResponse {
    std::vector<CatalogItem> items;
};
template<> struct wire::Schema<CatalogResponse> {
    // The elements are CatalogItem records, so a rule changed in that table changes what this
    // response accepts as well.
    static constexpr auto fields = std::tuple{required("items", &CatalogResponse::items)};
};

// ---- generation and the clip -----------------------------------------------------------------

struct GenerateRequest {
    std::string campaign_id;
    std::string ref_voice_b64;
};
template<> struct wire::Schema<GenerateRequest> {
    using R = GenerateRequest;
    // The voice text has to be non-empty; whether it decodes is not looked at in this table.
    static constexpr auto fields = std::tuple{
        required("campaign_id", &R::campaign_id),
        required("ref_voice_b64", &R::ref_voice_b64, nonEmptyString),
    };
};

// The generation call is synchronous: a successful answer is always "ready".
struct GenerateResult {
    std::string status;
    std::string job_id;
    std::string voice_engine;
    // The key is required, so a missing one is an error and does not pass as this initial false.
    bool voice_fell_back = false;
};
template<> struct wire::Schema<GenerateResult> {
    using R = GenerateResult;
    // Pinning status means that an answer with "status": "queued" fails validation even when its
    // other keys are right. Code that got its GenerateResult from validate need not test status
    // again.
    static constexpr auto fields = std::tuple{
        required("status", &R::status, literal("ready")),
        required("job_id", &R::job_id),
        required("voice_engine", &R::voice_engine),
        required("voice_fell_back", &R::voice_fell_back),
    };
};

struct ClipMeta {
    std::string job_id;
    std::string brand_name;
    std::string campaign_title;
    std::optional<std::string> promo_code;
    std::string disclosure_label;
    std::string caption;
};
template<> struct wire::Schema<ClipMeta> {
    using R = ClipMeta;
    // Only promo_code may be missing or null. A clip that comes without its disclosure_label or
    // caption is refused as a whole.
    static constexpr auto fields = std::tuple{
        required("job_id", &R::job_id),
        required("brand_name", &R::brand_name),
        required("campaign_title", &R::campaign_title),
        absentOrNull("promo_code", &R::promo_code),
        required("disclosure_label", &R::disclosure_label),
        required("caption", &R::caption),
    };
};

// The body of approval, publication and mark-published calls.
struct JobIdBody {
    std::string job_id;
};
template<> struct wire::Schema<JobIdBody> {
    // One table serves all the calls named above, so a key added here changes each of their
    // bodies.
    static constexpr auto fields = std::tuple{required("job_id", &JobIdBody::job_id)};
};

struct ApproveResult {
    std::string job_id;
    bool approved = false;
};
template<> struct wire::Schema<ApproveResult> {
    using R = ApproveResult;
    // approved is required but not pinned to true: {"job_id": "j1", "approved": false} is a valid
    // answer. A caller has to read the flag and cannot take a passed validation for an approval.
    static constexpr auto fields = std::tuple{
        required("job_id", &R::job_id),
        required("approved", &R::approved),
    };
};

struct PublishResult {
    std::string status;
    std::string permalink;
};
template<> struct wire::Schema<PublishResult> {
    using R = PublishResult;
    // status is pinned here, unlike in StatusResult below, so a PublishResult from validate means
    // "published" and nothing else.
    static constexpr auto fields = std::tuple{
        required("status", &R::status, literal("published")),
        required("permalink", &R::permalink),
    };
};

struct StatusResult {
    std::string status;
};
template<> struct wire::Schema<StatusResult> {
    // No literal is given, so status may be any text and its meaning is left to the caller.
    static constexpr auto fields = std::tuple{required("status", &StatusResult::status)};
};

// ---- the promoter's clips --------------------------------------------------------------------

struct Creative {
    std::string job_id;
    std::string campaign_id;
    std::optional<std::string> promo_code;
    std::string status; // any text; the screens know "published", "ready" and "failed"
    bool approved = false;
    // Kept as the text received. The table does not check its form, so code that parses it has to
    // cope with text that is no date.
    std::string created_at;
    std::optional<std::string> thumbnail_url;
};
template<> struct wire::Schema<Creative> {
    using R = Creative;
    // status and approved are independent keys, and the table does not relate them: "failed"
    // together with approved true passes.
    static constexpr auto fields = std::tuple{
        required("job_id", &R::job_id),
        required("campaign_id", &R::campaign_id),
        absentOrNull("promo_code", &R::promo_code),
        required("status", &R::status),
        required("approved", &R::approved),
        required("created_at", &R::created_at),
        absentOrNull("thumbnail_url", &R::thumbnail_url),
    };
};

struct CreativesResponse {
    std::vector<Creative> items;
};
template<> struct wire::Schema<CreativesResponse> {
    // items is required, so a promoter without clips is described by an empty array, not by
    // leaving the key out.
    static constexpr auto fields = std::tuple{required("items", &CreativesResponse::items)};
};

// ---- money -----------------------------------------------------------------------------------

// Amounts are money strings (see money.h); the record does not check their syntax.
struct Balance {
    std::string user_id;
    std::string ai_credits;
    std::optional<std::string> pending_credits;
    std::optional<std::string> lifetime_credits;
    std::optional<std::string> payout_threshold;
    std::optional<std::string> next_payout_date;
};
template<> struct wire::Schema<Balance> {
    using R = Balance;
    // The last four entries use optional, not absentOrNull. Both kinds end in std::optional
    // members, so the struct does not show which rule a key follows; only this table does.
    static constexpr auto fields = std::tuple{
        required("user_id", &R::user_id),
        required("ai_credits", &R::ai_credits),
        optional("pending_credits", &R::pending_credits),
        optional("lifetime_credits", &R::lifetime_credits),
        optional("payout_threshold", &R::payout_threshold),
        optional("next_payout_date", &R::next_payout_date),
    };
};

struct PayoutRequest {
    std::string amount;
    std::string idempotency_key;
    std::optional<std::string> requisites; // never sent by this client
};
template<> struct wire::Schema<PayoutRequest> {
    using R = PayoutRequest;
    // idempotency_key must not be empty. amount gets no further check, in line with the note on
    // money strings above Balance.
    static constexpr auto fields = std::tuple{
        required("amount", &R::amount),
        required("idempotency_key", &R::idempotency_key, nonEmptyString),
        absentOrNull("requisites", &R::requisites),
    };
};

struct Payout {
    std::string id;
    std::string amount;
    std::string currency;
    // Only a defined starting value; a payout read from JSON takes its status from the required
    // key.
    PayoutStatus status = PayoutStatus::Requested;
    std::string provider;
    std::optional<std::string> provider_ref;
    std::string created_at;
};
template<> struct wire::Schema<Payout> {
    using R = Payout;
    // status is tied to the names of PayoutStatus through its member type, while currency and
    // provider are plain text without a fixed set of values.
    static constexpr auto fields = std::tuple{
        required("id", &R::id),
        required("amount", &R::amount),
        required("currency", &R::currency),
        required("status", &R::status),
        required("provider", &R::provider),
        absentOrNull("provider_ref", &R::provider_ref),
        required("created_at", &R::created_at),
    };
};

// The payout history is a bare JSON array.
using PayoutHistory = std::vector<Payout>;

// Every record above. Its validation and its request body are compiled once, in wirerecords.cpp;
// the files that read or write records link to them rather than instantiating the field tables
// again.
#define VT_WIRE_RECORDS(X)                                                                         \
    X(TokenExchangeRequest)                                                                        \
    X(AccessTokenResponse)                                                                         \
    X(CatalogItem)                                                                                 \
    X(CatalogResponse)                                                                             \
    X(GenerateRequest)                                                                             \
    X(GenerateResult)                                                                              \
    X(ClipMeta)                                                                                    \
    X(JobIdBody)                                                                                   \
    X(ApproveResult)                                                                               \
    X(PublishResult)                                                                               \
    X(StatusResult)                                                                                \
    X(Creative)                                                                                    \
    X(CreativesResponse)                                                                           \
    X(Balance)                                                                                     \
    X(PayoutRequest)                                                                               \
    X(Payout)                                                                                      \
    X(PayoutHistory)

// The extern declarations keep including files from instantiating the two functions themselves.
// They link only because wirerecords.cpp defines the same pair, so a signature changed here has to
// change in its macro too.
#define VT_WIRE_DECLARE(R)                                                                         \
    extern template R validate<R>(const Json &);                                                   \
    extern template Json toJson<R>(const R &);
// Expanded after the last table, so that every Schema is specialised before a function that needs
// it is named. PayoutHistory goes through as std::vector<Payout>, a type with no Schema of its own
// here.
VT_WIRE_RECORDS(VT_WIRE_DECLARE)
#undef VT_WIRE_DECLARE

} // namespace vt
