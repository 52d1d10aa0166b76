// The secure storage commands against the real Secret Service of the test session.

#include "credentialstore.h"
#include "hostbridge.h"
#include "securestoragehandler.h"
#include "settle.h"
#include "testkeychain.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

using namespace vt;
using vt::test::settle;
using namespace std::chrono_literals;

namespace {

// Sends secure_set, secure_get and secure_delete as JSON through HostBridge and
// SecureStorageHandler to a KeychainCredentialStore, and checks the JSON or the error text that
// comes back. Most tests share the one key below, so init deletes it before each of them and no
// two runs may use the same store at once. The program has two modes: started plainly it runs the
// tests, and started with "probe" it answers a single command on standard output. storeStates uses
// the second mode to run this same executable under another bus address. The helpers secret-tool
// and dbus-run-session must be on the path.
const std::string kKey = "vt_test_key";

// Writes an item the way another program would: libsecret's own tool with QtKeychain's
// attributes, holding bytes that are not UTF-8.
bool storeForeignItem(const std::string &key, const QByteArray &bytes)
{
    QProcess tool;
    // secret-tool reads the secret from its standard input, so the bytes never pass through an
    // argument. The attributes have to match those the store looks up, or secure_get would find no
    // item.
    tool.start("secret-tool", {"store", "--label=foreign", "user", QString::fromStdString(key),
                               "server", vt::test::kKeychainService, "type", "plaintext"});
    if (!tool.waitForStarted())
        return false;
    tool.write(bytes);
    // Ends the tool's input. secret-tool reads up to the end of it, so without this the wait below
    // would run into its time-out.
    tool.closeWriteChannel();
    return tool.waitForFinished() && tool.exitCode() == 0;
}

} // namespace

// One instance serves all test functions, so the bridge and the store's contents carry over from
// one to the next; only kKey is reset in between.
class SecureStorageTest : public QObject
{
    Q_OBJECT
private:
    KeychainCredentialStore m_store{vt::test::kKeychainService};
    // Built from m_store, as m_bridge is from this: members are constructed in the order of
    // declaration, so the three must stay in this order.
    SecureStorageHandler m_handler{m_store};
    HostBridge m_bridge{m_handler};

    // Waits for the command's end and returns an outcome with ok(), value and error, so a failing
    // command does not throw into the test. The deduced return type requires the definition to
    // stand before the members that call it.
    auto invoke(const std::string &command, const Json &args)
    {
        return settle(m_bridge.invoke(command, args));
    }
    // Only for reads expected to succeed, since value is dereferenced without asking ok(). An
    // absent key qualifies, as it reads as JSON null; a read that should fail goes through invoke.
    Json get(const std::string &key) { return *invoke("secure_get", {{"key", key}}).value; }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so what a failed or
    // aborted run left behind cannot reach the next. Deleting an absent key succeeds, which lets
    // it pass on an empty store too.
    void init() { QVERIFY(invoke("secure_delete", {{"key", kKey}}).ok()); }
    void cleanupTestCase() { invoke("secure_delete", {{"key", kKey}}); }

    void roundTripKeepsEveryCharacter()
    {
        const std::string value =
            "Привет, мир ✓\nвторая строка\r\n\ttab \"quotes\" 🎙";
        QVERIFY(invoke("secure_set", {{"key", kKey}, {"value", value}}).ok());
        // Comparing the dumps shows both texts on a mismatch and keeps the types apart: an empty
        // string dumps as two quotes, a missing entry as null.
        QCOMPARE(get(kKey).dump(), Json(value).dump());
    }

    void replaceAndEmptyValue()
    {
        QVERIFY(invoke("secure_set", {{"key", kKey}, {"value", "first"}}).ok());
        QVERIFY(invoke("secure_set", {{"key", kKey}, {"value", "second"}}).ok());
        QCOMPARE(get(kKey).dump(), Json("second").dump());
        QVERIFY(invoke("secure_set", {{"key", kKey}, {"value", ""}}).ok());
        QCOMPARE(get(kKey).dump(), Json("").dump()); // stored empty, not absent
    }

    void valueWithNulArrivesWhole()
    {
        // The length is explicit because construction from the bare literal would stop at the NUL
        // and give just "a".
        const std::string value("a\0b", 3);
        QVERIFY(invoke("secure_set", {{"key", kKey}, {"value", value}}).ok());
        QCOMPARE(get(kKey).dump(), Json(value).dump());
    }

    // Any value replaces any earlier one exactly, whatever form either is stored in.
    void everyValueReplacesEveryOther_data()
    {
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<QByteArray>("value");
        const QByteArray nul("a\0b", 3);
        const QByteArray text("plain text");
        const QByteArray lookalike("Ã©Ã¿ \xef\xbf\xbd AAEC=="); // mojibake, U+FFFD, base64-like
        const QByteArray large(64 * 1024, 'k');
        // A row's name reads "value over earlier", while the data follow in column order, earlier
        // first.
        QTest::newRow("NUL over text") << text << nul;
        QTest::newRow("text over NUL") << nul << text;
        QTest::newRow("NUL over NUL") << QByteArray("\0", 1) << nul;
        QTest::newRow("look-alike text over NUL") << nul << lookalike;
        QTest::newRow("64 KB over text") << text << large;
        // 65536 bytes of 'k' and then "a\0b" put the NUL at index 65537, so a look at the
        // beginning alone would take this value for plain text.
        QTest::newRow("64 KB with a NUL over text") << text << (large + nul);
        QTest::newRow("text over 64 KB") << large << text;
    }
    void everyValueReplacesEveryOther()
    {
        QFETCH(QByteArray, earlier);
        QFETCH(QByteArray, value);
        // toStdString copies by size, so a NUL in the row's bytes does not shorten the value.
        QVERIFY(invoke("secure_set", {{"key", kKey}, {"value", earlier.toStdString()}}).ok());
        QVERIFY(invoke("secure_set", {{"key", kKey}, {"value", value.toStdString()}}).ok());
        QCOMPARE(QByteArray::fromStdString(get(kKey).get<std::string>()), value);
    }

    // The macOS keychain's statuses, as the interface is told them (the table is data, checked
    // here on every platform).
    void keychainStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("systemText");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        using Kind = CredentialError::Kind;
        const auto unavailable = int(Kind::StoreUnavailable);
        const auto failure = int(Kind::StoreFailure);
        // The one row whose text leaves out what the system said: NotFound has a fixed message.
        // The other kinds append the system's text to their prefix, or "error code" and the number
        // when that text is empty.
        QTest::newRow("item not found")
            << -25300 << "The specified item could not be found." << int(Kind::NotFound)
            << "No matching entry found in secure storage";
        QTest::newRow("not available") << -25291 << "No keychain is available." << unavailable
                                       << "Couldn't access platform secure storage: No keychain "
                                          "is available.";
        QTest::newRow("read-only") << -25292 << "" << unavailable
                                   << "Couldn't access platform secure storage: error code -25292";
        QTest::newRow("no such keychain") << -25294 << "The keychain does not exist." << unavailable
                                          << "Couldn't access platform secure storage: The "
                                             "keychain does not exist.";
        QTest::newRow("invalid keychain") << -25295 << "" << unavailable
                                          << "Couldn't access platform secure storage: error "
                                             "code -25295";
        QTest::newRow("interaction not allowed")
            << -25308 << "User interaction is not allowed." << failure
            << "Platform secure storage failure: User interaction is not allowed.";
        // -25293 is a failure although its neighbours -25292 and -25294 count as unavailable, so
        // the statuses have to be told apart one by one and not by range.
        QTest::newRow("authorisation failed") << -25293 << "" << failure
                                              << "Platform secure storage failure: error code "
                                                 "-25293";
        QTest::newRow("cancelled by the user")
            << -128 << "The user canceled the operation." << failure
            << "Platform secure storage failure: The user canceled the operation.";
    }
    void keychainStatuses()
    {
        QFETCH(int, status);
        QFETCH(QString, systemText);
        const CredentialError error = credentialErrorForKeychainStatus(status, systemText);
        // QTEST compares with the named column of the current row, which is why "kind" and "text"
        // are not fetched above.
        QTEST(int(error.kind()), "kind");
        QTEST(QString::fromStdString(error.message()), "text");
    }

    void absenceIsNull()
    {
        QCOMPARE(get("vt_test_never_stored").dump(), Json(nullptr).dump());
        // The second pass deletes what the first has surely left absent: repeating a deletion
        // stays a success that answers null.
        for (int i = 0; i < 2; ++i) {
            const auto deleted = invoke("secure_delete", {{"key", "vt_test_never_stored"}});
            QVERIFY(deleted.ok());
            QCOMPARE(deleted.value->dump(), Json(nullptr).dump());
        }
        // An entry that existed and was deleted must read the same as one never stored.
        QVERIFY(invoke("secure_set", {{"key", kKey}, {"value", "v"}}).ok());
        QVERIFY(invoke("secure_delete", {{"key", kKey}}).ok());
        QCOMPARE(get(kKey).dump(), Json(nullptr).dump());
    }

    void argumentErrors_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("error");
        const QString empty = "Attribute user is invalid: cannot be empty";
        QTest::newRow("set empty key") << "secure_set"
                                       << R"({"key":"","value":"v"})" << empty;
        QTest::newRow("get empty key") << "secure_get"
                                       << R"({"key":""})" << empty;
        QTest::newRow("delete empty key") << "secure_delete"
                                          << R"({"key":""})" << empty;
        QTest::newRow("get without key") << "secure_get"
                                         << "{}"
                                         << "invalid args `key` for command `secure_get`: command "
                                            "secure_get missing required key key";
        // The key is spelled out inside the JSON text and must stay equal to kKey, because
        // argumentErrors looks under kKey to see that nothing was stored.
        QTest::newRow("set without value") << "secure_set"
                                           << R"({"key":"vt_test_key"})"
                                           << "invalid args `value` for command `secure_set`: "
                                              "command secure_set missing required key value";
        QTest::newRow("set without both reports the key")
            << "secure_set"
            << "{}"
            << "invalid args `key` for command `secure_set`: command secure_set missing required "
               "key key";
        QTest::newRow("key not a string") << "secure_delete"
                                          << R"({"key":5})"
                                          << "invalid args `key` for command `secure_delete`: "
                                             "invalid type: integer `5`, expected a string";
        // A null value is a wrong type, not a missing one, so its message differs from that of
        // "set without value".
        QTest::newRow("value null") << "secure_set"
                                    << R"({"key":"vt_test_key","value":null})"
                                    << "invalid args `value` for command `secure_set`: invalid "
                                       "type: null, expected a string";
        QTest::newRow("unknown command") << "secure_list"
                                         << "{}"
                                         << "Command secure_list not found";
    }

    void argumentErrors()
    {
        QFETCH(QString, command);
        QFETCH(QString, args);
        QFETCH(QString, error);
        const auto outcome = invoke(command.toStdString(), Json::parse(args.toStdString()));
        // A command that unexpectedly succeeds shows up as "(none)" in the comparison.
        QCOMPARE(QString::fromStdString(outcome.error.value_or("(none)")), error);
        QCOMPARE(get(kKey).dump(), Json(nullptr).dump()); // nothing was stored
    }

    void extraMembersAreIgnored()
    {
        QVERIFY(invoke("secure_set", {{"key", kKey}, {"value", "v"}, {"extra", 1}}).ok());
        QCOMPARE(get(kKey).dump(), Json("v").dump());
    }

    void foreignItemThatIsNotUtf8()
    {
        // Three bytes and the six of " voice" make 9. 0xff and 0xfe occur nowhere in UTF-8, and
        // 0x80 cannot begin a character.
        QVERIFY(storeForeignItem(kKey, QByteArray("\xff\xfe\x80 voice", 9)));
        const auto read = invoke("secure_get", {{"key", kKey}});
        QCOMPARE(read.error, std::optional<std::string>("Data is not UTF-8 encoded"));
        // An item that cannot be read can still be deleted, so the key is not blocked for good.
        QVERIFY(invoke("secure_delete", {{"key", kKey}}).ok());
        QCOMPARE(get(kKey).dump(), Json(nullptr).dump());
    }

    void storeStates_data()
    {
        QTest::addColumn<QString>("busAddress"); // empty: a private bus without a Secret Service
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answerStart");
        const QString unavailable = "Couldn't access platform secure storage: ";
        // Not empty, so storeStates takes the branch that only replaces the address, and the child
        // finds no bus to connect to.
        QTest::newRow("no session bus, get") << "disabled:"
                                             << "secure_get" << unavailable;
        QTest::newRow("no session bus, delete") << "disabled:"
                                                << "secure_delete" << unavailable;
        QTest::newRow("no Secret Service, get") << ""
                                                << "secure_get" << unavailable;
        QTest::newRow("no Secret Service, set") << ""
                                                << "secure_set" << unavailable;
        // The counterpart to the failing rows: on the test's own bus the same probe gets an
        // answer. The variable must be set, since an empty address would select the private bus.
        QTest::newRow("unlocked store, get")
            << QString(qgetenv("DBUS_SESSION_BUS_ADDRESS")) << "secure_get"
            << "null";
    }

    // Which store states count as unavailable: the promoter sees the store could not be reached,
    // never a silent "not paired".
    void storeStates()
    {
        QFETCH(QString, busAddress);
        QFETCH(QString, command);
        QFETCH(QString, answerStart);
        const QStringList probe{"probe", command, "vt_test_never_stored"};
        QProcess process;
        QTemporaryDir dir;
        if (busAddress.isEmpty()) {
            // A bus daemon that knows no services at all.
            QFile config(dir.filePath("bus.conf"));
            QVERIFY(config.open(QIODevice::WriteOnly));
            // The configuration names no service folders, so the daemon cannot start a Secret
            // Service on demand either.
            config.write(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration "
                "1.0//EN\" "
                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
            // Flushes the text to disk before the daemon reads it.
            config.close();
            // dbus-run-session starts a daemon with this configuration, runs what follows "--"
            // with that bus as its session bus, and stops the daemon when the program ends.
            process.start("dbus-run-session",
                          QStringList{"--config-file=" + config.fileName(), "--",
                                      QCoreApplication::applicationFilePath()} +
                              probe);
        } else {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
            process.setProcessEnvironment(env);
            process.start(QCoreApplication::applicationFilePath(), probe);
        }
        QVERIFY(process.waitForFinished(30000));
        const QString answer = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        // Only the beginning is compared, because what follows the prefix is the system's own
        // wording.
        QVERIFY2(answer.startsWith(answerStart), qPrintable(answer));
    }

    void commandsAreAnsweredInArrivalOrder()
    {
        // Started together, answered one after the other: the read sees the second write.
        std::vector<std::string> order;
        // The coroutine reaches `order` through the lambda object, so both must outlive the tasks;
        // the task and the name are parameters by value and live in the coroutine itself.
        auto track = [&](QCoro::Task<Json> task, std::string name) -> QCoro::Task<Json> {
            Json result = co_await std::move(task);
            // Runs after the command's answer, so `order` records answers and not starts.
            order.push_back(std::move(name));
            co_return result;
        };
        auto first = track(m_bridge.invoke("secure_set", {{"key", kKey}, {"value", "1"}}), "set 1");
        auto second =
            track(m_bridge.invoke("secure_set", {{"key", kKey}, {"value", "2"}}), "set 2");
        auto read = track(m_bridge.invoke("secure_get", {{"key", kKey}}), "get");
        QCOMPARE(QCoro::waitFor(std::move(read)).dump(), Json("2").dump());
        // Both writes must have finished before `order` is compared, even if the read were
        // answered ahead of them.
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(order, (std::vector<std::string>{"set 1", "set 2", "get"}));
    }

    // Deferred deletions flushed between the Secret Service's answer and the command's resumption
    // (a scene's teardown does this; so does each pass of a test's wait) lose no answer, and the
    // commands after it are still served.
    void answeredThroughFlushesOfDeferredDeletions()
    {
        // A handler of its own: an unanswered command would hold the fixture's queue, and
        // cleanupTestCase behind it.
        KeychainCredentialStore store(vt::test::kKeychainService);
        SecureStorageHandler handler(store);
        HostBridge bridge(handler);
        using Outcome = std::shared_ptr<std::optional<std::string>>;
        // Captures nothing (a coroutine would read its captures from the lambda) and shares its
        // outcome, which an answer after the wait gave up still finds.
        const auto ask = [](HostBridge &bridge, std::string command, Json args,
                            Outcome outcome) -> QCoro::Task<> {
            // An error becomes the outcome's text, so the outcome stays empty only while no answer
            // has come.
            try {
                *outcome = (co_await bridge.invoke(command, args)).dump();
            } catch (const std::exception &error) {
                *outcome = error.what();
            }
        };
        const auto answered = [&](const std::string &command, const Json &args) {
            const auto outcome = std::make_shared<std::optional<std::string>>();
            auto asking = ask(bridge, command, args, outcome);
            // Turns a lost answer into the text "no answer" instead of an endless wait.
            QDeadlineTimer deadline(10s);
            while (!*outcome && !deadline.hasExpired()) {
                QCoreApplication::processEvents(); // one pass
                // processEvents leaves deferred deletions alone when no event loop is running, so
                // they are delivered explicitly, once per pass.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QTest::qSleep(1);
            }
            return QString::fromStdString(outcome->value_or(command + ": no answer"));
        };
        QCOMPARE(answered("secure_set", {{"key", kKey}, {"value", "v"}}), QStringLiteral("null"));
        QCOMPARE(answered("secure_get", {{"key", kKey}}), QStringLiteral("\"v\""));
        QCOMPARE(answered("secure_delete", {{"key", kKey}}), QStringLiteral("null"));
        QCOMPARE(answered("secure_get", {{"key", kKey}}), QStringLiteral("null"));
    }
};

// "probe <command> <key>" runs one command and prints its outcome; the store-state test starts the
// program so in environments the test cannot switch in its own process.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Four arguments with the program's name, as storeStates passes them.
    if (argc == 4 && std::string(argv[1]) == "probe") {
        KeychainCredentialStore store(vt::test::kKeychainService);
        SecureStorageHandler handler(store);
        HostBridge bridge(handler);
        const auto outcome =
            settle(bridge.invoke(argv[2], Json{{"key", argv[3]}, {"value", "probe"}}));
        std::printf("%s\n", outcome.ok() ? outcome.value->dump().c_str() : outcome.error->c_str());
        // Zero for a failed command as well: the outcome is in the printed line, which is all that
        // storeStates reads.
        return 0;
    }
    SecureStorageTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_securestorage.moc"
