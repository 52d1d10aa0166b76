// The device credentials through the real host bridge and the Secret Service of the test session.

#include "credentialstore.h"
#include "hostbridge.h"
#include "securestoragehandler.h"
#include "settle.h"
#include "testkeychain.h"
#include "tokenstore.h"

#include <QTest>

using namespace vt;
using vt::test::settle;

namespace {

// A credential store whose every write fails the way a locked keychain does.
class RefusingStore final : public CredentialStore
{
public:
    QCoro::Task<QByteArray> find(QString) override
    {
        throw CredentialError::notFound();
        // Never reached, but the co_return makes this a coroutine, so the throw is held in the
        // task and appears when it is awaited, not at the call.
        co_return {};
    }
    QCoro::Task<> write(QString, QByteArray) override
    {
        throw CredentialError::unavailable("The collection is locked");
        co_return;
    }
    QCoro::Task<> remove(QString) override { co_return; }
};

} // namespace

// Pairs, reads and clears through KeychainTokenStore over the real bridge, then looks into the
// same keychain from a second store or directly. The failure case swaps in a chain of its own over
// RefusingStore.
class KeychainTokenStoreTest : public QObject
{
    Q_OBJECT
private:
    // Each of these three members is built over the one before it, so their declaration order
    // matters: construction follows it and destruction reverses it.
    KeychainCredentialStore m_credentials{vt::test::kKeychainService};
    SecureStorageHandler m_handler{m_credentials};
    HostBridge m_bridge{m_handler};

private Q_SLOTS:
    // The keychain outlives a test, so leftovers of an earlier test or run are removed before each
    // one.
    void init() { QVERIFY(settle(KeychainTokenStore(m_bridge).clear()).ok()); }

    void pairingSurvivesANewStore()
    {
        {
            // The inner scope destroys the first store, so whatever the second one returns can
            // only have come from the keychain.
            KeychainTokenStore first(m_bridge);
            QVERIFY(settle(first.setPairing("dev-7", "rt:with:colons")).ok());
            first.setAccess(AccessToken{"access", 42});
        }
        KeychainTokenStore second(m_bridge);
        QCOMPARE(*settle(second.getDeviceId()).value, std::optional<std::string>("dev-7"));
        QCOMPARE(*settle(second.getRefresh()).value, std::optional<std::string>("rt:with:colons"));
        QVERIFY(!second.getAccess()); // the access token never leaves memory
    }

    void clearRemovesBothItems()
    {
        KeychainTokenStore store(m_bridge);
        QVERIFY(settle(store.setPairing("dev-8", "rt-8")).ok());
        store.setAccess(AccessToken{"access", 1});
        QVERIFY(settle(store.clear()).ok());
        QVERIFY(!store.getAccess());
        for (const char *key : {"device_id", "refresh_token"}) {
            // Asks the credential store directly, so a token store that merely forgot its values
            // would not pass.
            const auto item = settle(m_credentials.find(key));
            QCOMPARE(item.error,
                     std::optional<std::string>("No matching entry found in secure storage"));
        }
    }

    void failingFirstWriteIsReportedUnchanged()
    {
        RefusingStore refusing;
        SecureStorageHandler handler(refusing);
        HostBridge bridge(handler);
        KeychainTokenStore store(bridge);
        // RefusingStore supplies only "The collection is locked"; the outcome must carry that text
        // behind the general prefix.
        const auto outcome = settle(store.setPairing("dev-9", "rt-9"));
        QCOMPARE(outcome.error,
                 std::optional<std::string>(
                     "Couldn't access platform secure storage: The collection is locked"));
    }
};

QTEST_GUILESS_MAIN(KeychainTokenStoreTest)
#include "tst_keychaintokenstore.moc"
