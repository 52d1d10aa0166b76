#pragma once

#include "error.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace vt {

// A failed operation of the OS credential store, with the text the interface is given.
class CredentialError : public Error
{
public:
    enum class Kind { NotFound, StoreUnavailable, StoreFailure, NotUtf8, InvalidAttribute };

    CredentialError(Kind kind, std::string text)
        : Error("CredentialError", std::move(text))
        , m_kind(kind)
    {}
    Kind kind() const noexcept { return m_kind; }

    static CredentialError notFound();
    static CredentialError unavailable(const QString &statusMessage);
    static CredentialError failure(const QString &statusMessage);
    static CredentialError notUtf8();
    static CredentialError invalidAttribute();

private:
    Kind m_kind;
};

// A non-zero status of the macOS keychain as the interface is told it: errSecItemNotFound is
// NotFound; errSecNotAvailable, errSecReadOnly, errSecNoSuchKeychain and errSecInvalidKeychain
// make the store unavailable; anything else is a failure. The message is the system's text for the
// status, or "error code <status>" when it has none.
CredentialError credentialErrorForKeychainStatus(int status, const QString &systemMessage);

// The host's adapter over the OS credential store: one item per key under one service. Every
// failing operation throws CredentialError.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The item's secret data; throws CredentialError of kind NotFound when there is none.
    virtual QCoro::Task<QByteArray> find(QString key) = 0;
    // Replaces the item's data, adding the item when it does not exist yet.
    virtual QCoro::Task<> write(QString key, QByteArray data) = 0;
    // Deletes the item; throws NotFound when there is none (some stores call that success).
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The Secret Service on Linux, through QtKeychain. Its insecure plain-file fallback is never
// enabled.
class KeychainCredentialStore final : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service);

    QCoro::Task<QByteArray> find(QString key) override;
    QCoro::Task<> write(QString key, QByteArray data) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

// The user's default keychain on macOS (generic passwords), on the Security framework's own calls
// so that every status reaches the table above.
class AppleKeychainStore final : public CredentialStore
{
public:
    explicit AppleKeychainStore(QString service);

    QCoro::Task<QByteArray> find(QString key) override;
    QCoro::Task<> write(QString key, QByteArray data) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

// The platform's store under the given service.
std::unique_ptr<CredentialStore> createCredentialStore(QString service);

} // namespace vt
