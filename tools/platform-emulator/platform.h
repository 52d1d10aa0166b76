#pragma once

// The stand-in platform's state and rules: pairing, access tokens, offers, generated clips,
// balance and payouts. Thread-safe; the HTTP side lives in server.cpp.

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace emulator {

using Json = nlohmann::ordered_json;

struct Settings {
    std::chrono::milliseconds generateDelay{4000};
    std::chrono::seconds tokenLifetime{3600};
    std::string pairingCode; // empty: a random one
};

struct Offer {
    std::string campaignId, brand, title, description, disclosure, jurisdiction;
    unsigned colour; // poster background
};

struct Job {
    std::string id, campaignId, promoCode, status, createdAt;
    bool approved = false;
    std::vector<std::string> permalinks;
};

struct Payout {
    std::string id, amount, idempotencyKey, status, createdAt;
};

struct Answer {
    int status = 200;
    Json body;
};

class Platform
{
public:
    explicit Platform(Settings settings);

    const Settings &settings() const { return m_settings; }
    std::string pairingCode() const;
    void reset();

    Answer exchangeToken(const Json &request);
    // The user id behind a bearer token, or nullopt when it is unknown or expired.
    std::optional<std::string> authenticate(const std::string &authorization) const;
    void expireTokens();

    // The eight offers of the platform, fixed for the run.
    const std::vector<Offer> &offers() const { return m_offers; }
    // How many offers the catalog lists (eight unless set; reset() restores eight): the eight in
    // order, again and again. A repeat's id is its offer's with "~<k>", k the repetition (1, 2…).
    static constexpr int kMaxCatalogSize = 1000;
    bool setCatalogSize(long long offers); // false, and nothing changes, outside 0…kMaxCatalogSize
    Json catalog() const;
    // The offer behind a campaign id: one of the eight, or the one a repeat's id names.
    std::optional<Offer> offer(const std::string &campaignId) const;
    Answer generate(const Json &request);
    Answer clipMeta(const std::string &jobId) const;
    bool hasJob(const std::string &jobId) const;
    std::optional<std::string> campaignOf(const std::string &jobId) const;
    Answer approve(const Json &request);
    Answer publish(const Json &request, const std::string &channel);
    Answer markPublished(const Json &request);
    Json creatives() const;
    bool deleteCreative(const std::string &jobId);
    Answer balance(const std::string &userId, const std::string &caller) const;
    Answer requestPayout(const Json &request);
    Json payouts() const;

private:
    void seed();
    std::string nextId(const char *prefix);

    Settings m_settings;
    mutable std::mutex m_mutex;
    std::string m_deviceId, m_refreshToken, m_userId;
    std::map<std::string, std::chrono::steady_clock::time_point> m_tokens;
    std::vector<Offer> m_offers; // never changes: read without the lock
    int m_catalogSize = 0;
    std::vector<Job> m_jobs; // oldest first
    std::vector<Payout> m_payouts;
    long long m_balanceCents = 0;
    int m_counter = 0;
};

// Cents of a money string ("12.5" → 1250), or nullopt when it is none.
std::optional<long long> parseCents(const std::string &text);
std::string formatCents(long long cents);

} // namespace emulator
