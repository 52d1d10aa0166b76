/*
 * Holds the emulated platform in memory and answers requests with an HTTP status and a JSON body.
 * A client trades the pairing code for an access token, and the token leads back to the user id.
 * Generating a clip appends a job, which approval, publishing and deletion later find by its id; a
 * payout request moves money from the balance into the payout list. The constructor and a reset
 * share the same starting state. One mutex guards what changes, and it is not recursive, so code
 * that holds it may call only helpers that do not lock.
 */
#include "platform.h"

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <string_view>
#include <thread>

namespace emulator {
namespace {

// The buffer can start uninitialized because generate() overwrites every byte. The URL alphabet
// without padding turns 6 bytes into 8 characters and 24 into 32, none of them '/' or ':', so the
// result fits into a path segment and into a pairing code.
std::string randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

// JWT parts use the URL alphabet without '=' padding; ordinary base64 would not parse as a token.
std::string base64Url(const std::string &text)
{
    return QByteArray::fromStdString(text)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

// A negative offset gives a time in the past, which seed() uses to date its records. UTC makes the
// text end in "Z".
std::string isoNow(qint64 offsetSeconds = 0)
{
    return QDateTime::currentDateTimeUtc()
        .addSecs(offsetSeconds)
        .toString(Qt::ISODateWithMs)
        .toStdString();
}

Answer problem(int status, const std::string &detail)
{
    return {status, Json{{"detail", detail}}};
}

// Gives nullopt for a missing key, a value that is no string, and a request that is no object,
// which includes a body that failed to parse. Callers need no checks of their own before reading a
// field.
std::optional<std::string> stringField(const Json &request, const char *name)
{
    // contains() has to come before the lookup: operator[] on a const object requires the key to
    // exist.
    if (!request.is_object() || !request.contains(name) || !request[name].is_string())
        return std::nullopt;
    return request[name].get<std::string>();
}

// The order here is the catalog's order. Ids must not contain '~', because offer() cuts an id at
// the first one. An empty description is sent as null, and the last value is the poster colour as
// 0xRRGGBB.
const std::vector<Offer> kOffers = {
    {"camp-brusnika-01", "Брусника", "Скидка 20% на первый заказ",
     "Свежие продукты с доставкой за час. Промокод действует на первый заказ от 1 500 "
     "₽.",
     "Реклама. ООО «Брусника», ИНН 7701234567", "RU", 0x1f6f4a},
    {"camp-sokol-02", "Сокол Авиа", "Мили x2 на направления по России",
     "Двойные мили за перелёты до конца месяца.", "Реклама. АО «Сокол Авиа», ИНН 7707654321", "RU",
     0x1d3f8f},
    {"camp-lampa-03", "Лампа", "Онлайн-курс «Свет в интерьере»", "",
     "Реклама. ИП Светлова А. В., ИНН 503212345678", "RU", 0x8f5a1d},
    {"camp-minsk-04", "Мінскі Хлеб", "Хлеб дня — второй в подарок",
     "Акция в фирменных магазинах Минска.", "Рэклама. ААТ «Мінскі Хлеб», УНП 100000001", "BY",
     0x7a3b2e},
    {"camp-vetka-05", "Ветка", "Самокаты: первый час бесплатно", "",
     "Реклама. ООО «Ветка Мобилити», ИНН 7812345670", "RU", 0x2e7a6f},
    {"camp-nord-06", "Nord Coffee", "Капучино за 99 ₽ по будням",
     "Предложение действует с 8 до 11 утра во всех кофейнях сети.",
     "Реклама. ООО «Норд Кофе», ИНН 7805551234", "RU", 0x4a2e1d},
    {"camp-berlin-07", "Kiez Books", "Русские книги с доставкой по ЕС",
     "Бесплатная доставка от 40 €.", "Werbung. Kiez Books GmbH, Berlin", "EU", 0x5b2a6e},
    {"camp-zdorovo-08", "Здорово", "Чекап за полцены",
     "Комплексное обследование в клиниках «Здорово» со скидкой 50%.",
     "Реклама. ООО «Здорово», ИНН 7725000111. Имеются противопоказания", "RU", 0x0f5e8c},
};

} // namespace

std::optional<long long> parseCents(const std::string &text)
{
    // At most 13 digits before the point keep whole * 100 + fraction far inside long long. "12."
    // and ".5" do not match, since a point needs digits on both sides.
    static const QRegularExpression money(QStringLiteral("^(-?)(\\d{1,13})(?:\\.(\\d{1,2}))?$"));
    const auto match = money.match(QString::fromStdString(text).trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const long long whole = match.captured(2).toLongLong();
    // Appending "00" and keeping two characters pads the fraction: "5" becomes "50", "07" stays
    // "07", and no fraction at all becomes "00".
    const long long fraction = (match.captured(3) + QStringLiteral("00")).left(2).toLongLong();
    const long long cents = whole * 100 + fraction;
    // The sign is applied to the finished sum, so "-0.50" gives -50 although its whole part is
    // zero.
    return match.captured(1).isEmpty() ? cents : -cents;
}

// The sign is printed apart from the magnitude, because -5 / 100 is 0 and would lose it: -5 gives
// "-0.05", and 1245000 gives "12450.00".
std::string formatCents(long long cents)
{
    const auto magnitude = cents < 0 ? -cents : cents;
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100,
                  magnitude % 100);
    return text;
}

Platform::Platform(Settings settings)
    : m_settings(std::move(settings))
    , m_offers(kOffers)
{
    m_deviceId = "dev-" + randomToken(6);
    m_refreshToken = "rt-" + randomToken(24);
    // Splits at the first colon, so the token part may hold further colons but the device id may
    // not. A code without a colon leaves the random pair in place.
    if (const auto colon = m_settings.pairingCode.find(':'); colon != std::string::npos) {
        m_deviceId = m_settings.pairingCode.substr(0, colon);
        m_refreshToken = m_settings.pairingCode.substr(colon + 1);
    }
    // The device id, refresh token and user id are set here and not in seed(), so a pairing code
    // stays valid after reset().
    m_userId = "u-" + randomToken(6);
    seed();
}

std::string Platform::pairingCode() const
{
    return m_deviceId + ':' + m_refreshToken;
}

// The caller must hold m_mutex; the constructor is the exception, as no other thread can know the
// object yet. m_counter is left alone, so job numbers go on rising after a reset instead of
// starting over.
void Platform::seed()
{
    m_jobs = {
        {"job-seed-1",
         "camp-nord-06",
         "NORD99",
         "published",
         isoNow(-86400 * 3),
         true,
         {"https://t.me/vitrella_promo/101"}},
        {"job-seed-2", "camp-lampa-03", "", "failed", isoNow(-86400), false, {}},
    };
    // A payout request with the idempotency key "seed" finds this entry and gets it back.
    m_payouts = {{"po-1001", "2500.00", "seed", "paid", isoNow(-86400 * 20)}};
    m_balanceCents = 1245000;
    // Clients must exchange their pairing code again after a reset; their old tokens are refused.
    m_tokens.clear();
    m_catalogSize = int(m_offers.size());
}

void Platform::reset()
{
    std::lock_guard lock(m_mutex);
    seed();
}

// The caller must hold m_mutex for the counter. publish() advances the same counter, so job
// numbers can have gaps.
std::string Platform::nextId(const char *prefix)
{
    return prefix + std::to_string(++m_counter) + '-' + randomToken(3);
}

// A missing field is an empty optional, which equals no string, so it fails with the same 401 as a
// wrong value. The refresh token is not used up: the same pair can be exchanged again, and earlier
// tokens stay valid until they expire.
Answer Platform::exchangeToken(const Json &request)
{
    const auto deviceId = stringField(request, "device_id");
    const auto refresh = stringField(request, "refresh_token");
    std::lock_guard lock(m_mutex);
    if (deviceId != m_deviceId || refresh != m_refreshToken)
        return problem(401, "invalid device credentials");
    const auto lifetime = m_settings.tokenLifetime;
    const Json header{{"alg", "HS256"}, {"typ", "JWT"}};
    const Json claims{{"sub", m_userId},
                      {"exp", QDateTime::currentSecsSinceEpoch() + lifetime.count()}};
    // The random third part keeps tokens apart even when they are issued within the same second.
    // authenticate() looks up the whole string and does not read the claims.
    const std::string token =
        base64Url(header.dump()) + '.' + base64Url(claims.dump()) + '.' + randomToken(32);
    // The "exp" claim uses wall-clock time for the client, while this deadline uses the steady
    // clock, so a change of the system time does not shift it.
    m_tokens[token] = std::chrono::steady_clock::now() + lifetime;
    return {
        200,
        Json{{"access_token", token}, {"token_type", "Bearer"}, {"expires_in", lifetime.count()}}};
}

// The scheme must be spelled exactly "Bearer ", and an absent header arrives as an empty string
// and fails there. A token is refused from the very moment of its deadline, so a lifetime of 0
// gives tokens that never pass.
std::optional<std::string> Platform::authenticate(const std::string &authorization) const
{
    constexpr std::string_view prefix = "Bearer ";
    if (!authorization.starts_with(prefix))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const auto it = m_tokens.find(authorization.substr(prefix.size()));
    if (it == m_tokens.end() || it->second <= std::chrono::steady_clock::now())
        return std::nullopt;
    return m_userId;
}

// Tokens become unknown even if their "exp" claim still lies ahead, which lets a test see how a
// client handles an early 401.
void Platform::expireTokens()
{
    std::lock_guard lock(m_mutex);
    m_tokens.clear();
}

// Takes a long long so that a large number is range-checked before it is narrowed to int.
bool Platform::setCatalogSize(long long offers)
{
    if (offers < 0 || offers > kMaxCatalogSize)
        return false;
    std::lock_guard lock(m_mutex);
    m_catalogSize = int(offers);
    return true;
}

Json Platform::catalog() const
{
    int size = 0;
    {
        // Only the size needs the lock; the list is then built without it, because m_offers never
        // changes.
        std::lock_guard lock(m_mutex);
        size = m_catalogSize;
    }
    const auto base = m_offers.size();
    Json items = Json::array();
    // With eight offers and a size of 10, i = 8 gives offer 0 with repetition 1,
    // "camp-brusnika-01~1", and i = 9 gives "camp-sokol-02~1". Size 0 gives an empty array.
    for (std::size_t i = 0; i < std::size_t(size); ++i) {
        const Offer &offer = m_offers[i % base];
        const auto repetition = i / base;
        items.push_back(
            {{"campaign_id", repetition == 0 ? offer.campaignId
                                             : offer.campaignId + '~' + std::to_string(repetition)},
             {"brand_name", offer.brand},
             {"title", offer.title},
             {"description", offer.description.empty() ? Json(nullptr) : Json(offer.description)},
             {"disclosure_label", offer.disclosure},
             {"jurisdiction", offer.jurisdiction},
             {"thumbnail_url", nullptr},
             {"priority", 1}}); // undeclared keys the client drops
    }
    return Json{{"items", items}};
}

// Takes no lock, which lets clipMeta() call it while holding m_mutex. The returned copy carries
// the base id: "camp-sokol-02~3" gives the offer "camp-sokol-02".
std::optional<Offer> Platform::offer(const std::string &campaignId) const
{
    // "<id>~<k>": k a whole number from 1, without leading zeros, as the catalog writes it. It is
    // taken whether or not the catalog lists it now: a clip made while the catalog was longer
    // keeps its offer.
    std::string_view id = campaignId;
    if (const auto tilde = id.find('~'); tilde != std::string_view::npos) {
        const auto repetition = id.substr(tilde + 1);
        // The empty check must come first, as front() needs a character. "~", "~0", "~03" and
        // "~1~2" are all refused.
        if (repetition.empty() || repetition.size() > 9 || repetition.front() == '0' ||
            repetition.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        id = id.substr(0, tilde);
    }
    for (const auto &offer : m_offers) {
        if (offer.campaignId == id)
            return offer;
    }
    return std::nullopt;
}

Answer Platform::generate(const Json &request)
{
    const auto campaignId = stringField(request, "campaign_id");
    const auto voice = stringField(request, "ref_voice_b64");
    if (!campaignId || !offer(*campaignId))
        return problem(404, "unknown campaign");
    // fromBase64() skips characters outside its alphabet by default, so this refuses a sample only
    // when no bytes at all come out of it.
    if (!voice || voice->empty() ||
        QByteArray::fromBase64(QByteArray::fromStdString(*voice)).isEmpty())
        return problem(422, "ref_voice_b64 must hold the voice sample in base64");
    // Sleeps before taking the lock, so other requests are answered during the delay. Invalid
    // requests have already returned and do not wait.
    std::this_thread::sleep_for(m_settings.generateDelay);
    std::lock_guard lock(m_mutex);
    // Braced initializers run from left to right, so nextId() has raised m_counter before the
    // promo code reads it: the first job of a run gets number 1 and "VT1001". The job starts
    // unapproved.
    Job job{nextId("job-"), *campaignId, "VT" + std::to_string(1000 + m_counter), "ready",
            isoNow()};
    m_jobs.push_back(job);
    return {200, Json{{"status", "ready"},
                      {"job_id", job.id},
                      {"voice_engine", "qwen3-tts-1.7b"},
                      {"voice_fell_back", false}}};
}

Answer Platform::clipMeta(const std::string &jobId) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &job : m_jobs) {
        if (job.id != jobId)
            continue;
        // The result is used unchecked because every job's campaign resolves: generate() tests the
        // id before storing it, and the seeded jobs name listed offers. A new way to add jobs must
        // keep this rule.
        const auto offer = this->offer(job.campaignId);
        const std::string caption =
            "Попробовал(а) " + offer->brand + " — и правда удобно!\n" + offer->title +
            ".\n\nПромокод: " + (job.promoCode.empty() ? "не нужен" : job.promoCode) + "\n#реклама";
        return {200,
                Json{{"job_id", job.id},
                     {"brand_name", offer->brand},
                     {"campaign_title", offer->title},
                     {"promo_code", job.promoCode.empty() ? Json(nullptr) : Json(job.promoCode)},
                     {"disclosure_label", offer->disclosure},
                     {"caption", caption}}};
    }
    return problem(404, "unknown job");
}

// Locks through campaignOf(), so it must not be called with m_mutex held.
bool Platform::hasJob(const std::string &jobId) const
{
    return campaignOf(jobId).has_value();
}

// Returns a copy, which stays valid if the job is deleted right after. The id may still carry its
// "~<k>" suffix.
std::optional<std::string> Platform::campaignOf(const std::string &jobId) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &job : m_jobs) {
        if (job.id == jobId)
            return job.campaignId;
    }
    return std::nullopt;
}

// Approving twice gives the same answer. A request without a job_id ends in the same 404 as an
// unknown job.
Answer Platform::approve(const Json &request)
{
    const auto jobId = stringField(request, "job_id");
    std::lock_guard lock(m_mutex);
    for (auto &job : m_jobs) {
        if (jobId && job.id == *jobId) {
            job.approved = true;
            return {200, Json{{"job_id", job.id}, {"approved", true}}};
        }
    }
    return problem(404, "unknown job");
}

// Works only after approve(); otherwise it answers 409. It adds a link but leaves the status
// alone, which markPublished() changes. Publishing a job again adds another link.
Answer Platform::publish(const Json &request, const std::string &channel)
{
    const auto jobId = stringField(request, "job_id");
    std::lock_guard lock(m_mutex);
    for (auto &job : m_jobs) {
        if (!jobId || job.id != *jobId)
            continue;
        if (!job.approved)
            return problem(409, "the clip is not approved");
        // If the first generated job took number 1, the next publication raises the counter to 2
        // and its link ends in 202.
        const auto n = std::to_string(200 + ++m_counter);
        const std::string link = channel == "telegram" ? "https://t.me/vitrella_promo/" + n
                                                       : "https://vk.com/wall-224466_" + n;
        job.permalinks.push_back(link);
        return {200, Json{{"status", "published"}, {"permalink", link}}};
    }
    return problem(404, "unknown job");
}

// Until this call, creatives() goes on showing a generated job as "ready", even one that publish()
// has given a link.
Answer Platform::markPublished(const Json &request)
{
    const auto jobId = stringField(request, "job_id");
    std::lock_guard lock(m_mutex);
    for (auto &job : m_jobs) {
        if (jobId && job.id == *jobId) {
            job.status = "published";
            return {200, Json{{"status", "published"}}};
        }
    }
    return problem(404, "unknown job");
}

Json Platform::creatives() const
{
    std::lock_guard lock(m_mutex);
    Json items = Json::array();
    // Jobs are stored oldest first, so walking backwards lists the newest first.
    for (auto it = m_jobs.rbegin(); it != m_jobs.rend(); ++it) {
        items.push_back(
            {{"job_id", it->id},
             {"campaign_id", it->campaignId},
             {"promo_code", it->promoCode.empty() ? Json(nullptr) : Json(it->promoCode)},
             {"status", it->status},
             {"approved", it->approved},
             {"created_at", it->createdAt},
             {"thumbnail_url", nullptr}});
    }
    return Json{{"items", items}};
}

// False means that no job had this id, as on a second delete. The job's clip and poster can no
// longer be fetched afterwards.
bool Platform::deleteCreative(const std::string &jobId)
{
    std::lock_guard lock(m_mutex);
    return std::erase_if(m_jobs, [&](const Job &job) { return job.id == jobId; }) > 0;
}

// userId is the one asked about, caller the one behind the token. Only ai_credits follows the
// payouts; the other amounts are fixed.
Answer Platform::balance(const std::string &userId, const std::string &caller) const
{
    if (userId != caller)
        return problem(403, "not your balance");
    std::lock_guard lock(m_mutex);
    return {200, Json{{"user_id", m_userId},
                      {"ai_credits", formatCents(m_balanceCents)},
                      {"pending_credits", "1500.00"},
                      {"lifetime_credits", "48200.50"},
                      {"payout_threshold", "1000.00"},
                      {"next_payout_date", "2027-01-05"}}};
}

// The key lookup, the checks and the deduction run under one lock, so two simultaneous requests
// with the same key create a single payout.
Answer Platform::requestPayout(const Json &request)
{
    const auto amount = stringField(request, "amount");
    const auto key = stringField(request, "idempotency_key");
    if (!key || key->empty())
        return problem(422, "idempotency_key is required");
    const auto cents = amount ? parseCents(*amount) : std::nullopt;
    if (!cents || *cents <= 0)
        return problem(422, "amount must be a positive money string");
    std::lock_guard lock(m_mutex);
    const auto payoutJson = [](const Payout &p) {
        return Json{{"id", p.id},
                    {"amount", p.amount},
                    {"currency", "RUB"},
                    {"status", p.status},
                    {"provider", "sbp"},
                    {"provider_ref", nullptr},
                    {"created_at", p.createdAt}};
    };
    // Repeats are answered before the limits are checked; otherwise a retry of a payout that used
    // up the balance would fail with "not enough credits".
    for (const auto &payout : m_payouts) {
        if (payout.idempotencyKey == *key)
            return {200, payoutJson(payout)};
    }
    // 100000 cents is the 1000.00 that balance() reports as payout_threshold.
    if (*cents < 100000)
        return problem(422, "the smallest payout is 1000.00");
    if (*cents > m_balanceCents)
        return problem(422, "not enough credits");
    // From the seeded 1245000, a request for "2500.00" leaves 995000.
    m_balanceCents -= *cents;
    // The size is read before the insertion, so with one seeded payout the next id is "po-1002".
    // formatCents() evens out the amount: "1500" is stored as "1500.00".
    m_payouts.push_back({"po-" + std::to_string(1001 + m_payouts.size()), formatCents(*cents), *key,
                         "requested", isoNow()});
    return {200, payoutJson(m_payouts.back())};
}

// Newest first, and a bare array rather than an object with "items". Payouts made by
// requestPayout() are "requested", so their provider_ref is null.
Json Platform::payouts() const
{
    std::lock_guard lock(m_mutex);
    Json list = Json::array();
    for (auto it = m_payouts.rbegin(); it != m_payouts.rend(); ++it) {
        list.push_back({{"id", it->id},
                        {"amount", it->amount},
                        {"currency", "RUB"},
                        {"status", it->status},
                        {"provider", "sbp"},
                        {"provider_ref", it->status == "paid" ? Json("sbp-7731") : Json(nullptr)},
                        {"created_at", it->createdAt}});
    }
    return list;
}

} // namespace emulator
