/*
 * Builds the CredentialError values, pairing each kind with its text, and translates macOS
 * keychain statuses into them. credentialErrorForKeychainStatus looks a status up in a small table
 * and returns through the same named constructors, so the wording stays in one place. A status
 * without a row becomes a store failure.
 */
#include "credentialstore.h"

#include <array>
#include <utility>

namespace vt {

CredentialError CredentialError::notFound()
{
    return {Kind::NotFound, "No matching entry found in secure storage"};
}

CredentialError CredentialError::unavailable(const QString &statusMessage)
{
    return {Kind::StoreUnavailable,
            "Couldn't access platform secure storage: " + statusMessage.toStdString()};
}

CredentialError CredentialError::failure(const QString &statusMessage)
{
    return {Kind::StoreFailure, "Platform secure storage failure: " + statusMessage.toStdString()};
}

CredentialError CredentialError::notUtf8()
{
    return {Kind::NotUtf8, "Data is not UTF-8 encoded"};
}

CredentialError CredentialError::invalidAttribute()
{
    return {Kind::InvalidAttribute, "Attribute user is invalid: cannot be empty"};
}

namespace {

using Kind = CredentialError::Kind;

// The keychain's statuses that are not a failure of the store itself (macOS Security framework
// codes). Every other non-zero status is a failure.
constexpr std::array<std::pair<int, Kind>, 5> kStatusKinds{{
    {-25300, Kind::NotFound},         // errSecItemNotFound
    {-25291, Kind::StoreUnavailable}, // errSecNotAvailable
    {-25292, Kind::StoreUnavailable}, // errSecReadOnly
    {-25294, Kind::StoreUnavailable}, // errSecNoSuchKeychain
    {-25295, Kind::StoreUnavailable}, // errSecInvalidKeychain
}};

} // namespace

CredentialError credentialErrorForKeychainStatus(int status, const QString &systemMessage)
{
    // With no system text, status -25291 ends as "Couldn't access platform secure storage: error
    // code -25291".
    const QString message =
        systemMessage.isEmpty() ? QStringLiteral("error code %1").arg(status) : systemMessage;
    for (const auto &[known, kind] : kStatusKinds) {
        if (known != status)
            continue;
        // The table holds just two kinds, so whatever is not NotFound is taken as unavailable. A
        // row with a third kind would need its own branch here.
        return kind == Kind::NotFound ? CredentialError::notFound()
                                      : CredentialError::unavailable(message);
    }
    return CredentialError::failure(message);
}

} // namespace vt
