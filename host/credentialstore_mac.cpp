/*
 * Stores secrets as generic-password items in the macOS Keychain. Each operation builds a query
 * from the store's service and the caller's key, extends it where needed and hands it to the
 * SecItem functions; a failing final status is thrown as a CredentialError. The coroutines contain
 * no co_await, so the Keychain work blocks the thread that runs them. CfRef releases the Core
 * Foundation objects on normal and throwing paths alike.
 */
#include "credentialstore.h"

#include <CoreFoundation/CoreFoundation.h>
#include <Security/Security.h>

namespace vt {
namespace {

// Owns one Core Foundation reference.
template<class T> class CfRef
{
public:
    // Takes over a reference the caller already owns and does not retain it; wrapping a borrowed
    // one would release it once too often.
    explicit CfRef(T ref = nullptr)
        : m_ref(ref)
    {}
    ~CfRef()
    {
        if (m_ref)
            CFRelease(m_ref);
    }
    CfRef(const CfRef &) = delete;
    CfRef &operator=(const CfRef &) = delete;
    T get() const { return m_ref; }
    // For calls that store an owned reference through a pointer. The holder must still be null,
    // since an old reference would be overwritten without a release.
    T *out() { return &m_ref; }

private:
    T m_ref;
};

CfRef<CFStringRef> cfString(const QString &text)
{
    return CfRef<CFStringRef>(text.toCFString());
}

CfRef<CFDataRef> cfData(const QByteArray &bytes)
{
    return CfRef<CFDataRef>(CFDataCreate(kCFAllocatorDefault,
                                         reinterpret_cast<const UInt8 *>(bytes.constData()),
                                         CFIndex(bytes.size())));
}

// The item (service, account) of the generic-password class, plus any further attributes.
CfRef<CFMutableDictionaryRef> itemQuery(const QString &service, const QString &account)
{
    // The type callbacks make the dictionary retain what is put in it, so the two local strings
    // may be released when this function ends.
    CfRef<CFMutableDictionaryRef> query(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    const auto serviceName = cfString(service);
    const auto accountName = cfString(account);
    CFDictionarySetValue(query.get(), kSecClass, kSecClassGenericPassword);
    CFDictionarySetValue(query.get(), kSecAttrService, serviceName.get());
    CFDictionarySetValue(query.get(), kSecAttrAccount, accountName.get());
    return query;
}

CredentialError errorFor(OSStatus status)
{
    CfRef<CFStringRef> message(SecCopyErrorMessageString(status, nullptr));
    return credentialErrorForKeychainStatus(
        int(status), message.get() ? QString::fromCFString(message.get()) : QString());
}

} // namespace

AppleKeychainStore::AppleKeychainStore(QString service)
    : m_service(std::move(service))
{}

QCoro::Task<QByteArray> AppleKeychainStore::find(QString key)
{
    const auto query = itemQuery(m_service, key);
    CFDictionarySetValue(query.get(), kSecReturnData, kCFBooleanTrue);
    // Asking for data with a limit of one makes the result a single CFData, which the cast below
    // relies on.
    CFDictionarySetValue(query.get(), kSecMatchLimit, kSecMatchLimitOne);
    CfRef<CFTypeRef> result;
    const OSStatus status = SecItemCopyMatching(query.get(), result.out());
    if (status != errSecSuccess)
        throw errorFor(status);
    const auto data = static_cast<CFDataRef>(result.get());
    if (!data)
        throw errorFor(errSecInternalError);
    // Copies the bytes out, because result releases the CFData when the coroutine's locals are
    // destroyed.
    co_return QByteArray(reinterpret_cast<const char *>(CFDataGetBytePtr(data)),
                         qsizetype(CFDataGetLength(data)));
}

QCoro::Task<> AppleKeychainStore::write(QString key, QByteArray data)
{
    const auto query = itemQuery(m_service, key);
    const auto secret = cfData(data);
    // Replace the data of an item that is there; whatever the search answers otherwise, add one.
    const OSStatus found = SecItemCopyMatching(query.get(), nullptr);
    OSStatus status;
    if (found == errSecSuccess) {
        CfRef<CFMutableDictionaryRef> update(
            CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks));
        // The update dictionary names only what changes; the query selects the item, whose service
        // and account stay as they are.
        CFDictionarySetValue(update.get(), kSecValueData, secret.get());
        status = SecItemUpdate(query.get(), update.get());
    } else {
        CFDictionarySetValue(query.get(), kSecValueData, secret.get());
        status = SecItemAdd(query.get(), nullptr);
    }
    if (status != errSecSuccess)
        throw errorFor(status);
    co_return;
}

QCoro::Task<> AppleKeychainStore::remove(QString key)
{
    const auto query = itemQuery(m_service, key);
    const OSStatus status = SecItemDelete(query.get());
    // An absent item counts as a failure too: removing a key that was not stored throws.
    if (status != errSecSuccess)
        throw errorFor(status);
    co_return;
}

std::unique_ptr<CredentialStore> createCredentialStore(QString service)
{
    return std::make_unique<AppleKeychainStore>(std::move(service));
}

} // namespace vt
