/*
 * Token stores run here against a ScriptedBridge, which records each command and can fail a chosen
 * one, while settle turns a store operation into an outcome with a value or an error. The keychain
 * store sends the device id and refresh token through the bridge, but sets and reads the access
 * token without a recorded command. createTokenStore picks the store by whether it is given a
 * bridge.
 */
#include "scriptedbridge.h"
#include "settle.h"
#include "tokenstore.h"

#include <QTest>

using namespace vt;
using vt::test::ScriptedBridge;
using vt::test::settle;

class TokenStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keychainStoreSequencesItsCommands()
    {
        // Declared before the store that uses it, so it is destroyed after it.
        ScriptedBridge bridge;
        KeychainTokenStore store(bridge);
        store.setAccess(AccessToken{"old", 1});
        QVERIFY(settle(store.setPairing("dev-1", "rt-1")).ok());
        QCOMPARE(store.getAccess(), (AccessToken{"old", 1})); // pairing leaves the access token
        // The outcome's value is itself an optional: the outer level says the read succeeded, the
        // inner one whether anything was stored.
        QCOMPARE(*settle(store.getDeviceId()).value, std::optional<std::string>("dev-1"));
        QCOMPARE(*settle(store.getRefresh()).value, std::optional<std::string>("rt-1"));
        QVERIFY(settle(store.clear()).ok());
        QCOMPARE(bridge.calls, (std::vector<std::string>{
                                   "secure_set device_id", "secure_set refresh_token",
                                   "secure_get device_id", "secure_get refresh_token",
                                   "secure_delete device_id", "secure_delete refresh_token"}));
        QVERIFY(bridge.items.empty());
        QVERIFY(!store.getAccess());
        // This read comes after the call list has been compared, since reads are recorded too.
        QVERIFY(!settle(store.getDeviceId()).value->has_value());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("operation");
        // Zero-based index of the bridge command that fails: 0 hits the device id, 1 the refresh
        // token.
        QTest::addColumn<int>("failingCall");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("accessKept");
        QTest::addColumn<QStringList>("itemsLeft");
        QTest::newRow("first write") << "pair" << 0 << QStringList{"secure_set device_id"} << true
                                     << QStringList{"device_id=old-dev", "refresh_token=old-rt"};
        // There is no rollback: command 0 has already replaced old-dev with dev-2 when command 1
        // fails, so the old token stays beside the new id.
        QTest::newRow("second write keeps the new device id beside the old token")
            << "pair" << 1 << QStringList{"secure_set device_id", "secure_set refresh_token"}
            << true << QStringList{"device_id=dev-2", "refresh_token=old-rt"};
        QTest::newRow("first deletion stops clear")
            << "clear" << 0 << QStringList{"secure_delete device_id"} << true
            << QStringList{"device_id=old-dev", "refresh_token=old-rt"};
        // The access token goes only once both deletions have succeeded, so a failed clear can
        // leave it in place with the device id already gone.
        QTest::newRow("second deletion keeps the access token")
            << "clear" << 1 << QStringList{"secure_delete device_id", "secure_delete refresh_token"}
            << true << QStringList{"refresh_token=old-rt"};
    }

    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(int, failingCall);
        QFETCH(QStringList, calls);
        QFETCH(bool, accessKept);
        QFETCH(QStringList, itemsLeft);

        ScriptedBridge bridge;
        // Seeding the items directly records no command, so the failing index counts from the
        // first command of the operation under test.
        bridge.items = {{"device_id", "old-dev"}, {"refresh_token", "old-rt"}};
        bridge.failures[std::size_t(failingCall)] = "Platform secure storage failure: boom";
        KeychainTokenStore store(bridge);
        store.setAccess(AccessToken{"tok", 5});

        const auto outcome =
            operation == "pair" ? settle(store.setPairing("dev-2", "rt-2")) : settle(store.clear());
        QCOMPARE(outcome.error,
                 std::optional<std::string>("Platform secure storage failure: boom"));
        QStringList actualCalls;
        for (const auto &call : bridge.calls)
            actualCalls << QString::fromStdString(call);
        QCOMPARE(actualCalls, calls);
        QCOMPARE(store.getAccess().has_value(), accessKept);
        QStringList items;
        for (const auto &[key, value] : bridge.items)
            items << QString::fromStdString(key + '=' + value);
        QCOMPARE(items, itemsLeft);
    }

    void memoryStoreForgetsEverythingOnClear()
    {
        auto store = createTokenStore(nullptr);
        // The cast gives null for a different concrete type, so this checks which store was
        // chosen.
        QVERIFY(dynamic_cast<MemoryTokenStore *>(store.get()));
        // Nothing stored is a successful read with no value, not an error.
        QVERIFY(!settle(store->getDeviceId()).value->has_value());
        QVERIFY(settle(store->setPairing("d", "r")).ok());
        store->setAccess(AccessToken{"t", 1});
        QCOMPARE(*settle(store->getRefresh()).value, std::optional<std::string>("r"));
        QCOMPARE(*settle(store->getRefresh()).value,
                 std::optional<std::string>("r")); // a read keeps it
        QVERIFY(settle(store->clear()).ok());
        QVERIFY(!settle(store->getDeviceId()).value->has_value());
        QVERIFY(!settle(store->getRefresh()).value->has_value());
        QVERIFY(!store->getAccess());
    }

    void bridgePresenceChoosesTheKeychainStore()
    {
        ScriptedBridge bridge;
        QVERIFY(dynamic_cast<KeychainTokenStore *>(createTokenStore(&bridge).get()));
    }
};

QTEST_GUILESS_MAIN(TokenStoreTest)
#include "tst_tokenstore.moc"
