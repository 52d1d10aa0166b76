/*
 * Answers the storage commands from JSON arguments, with at most one call each on the credential
 * store. A command enters through handle, waits for its turn, and goes on to run, which checks the
 * arguments and passes them to set, get or remove. Two counters order the turns: one numbers the
 * commands as they come, the other says whose number is up. A CredentialError leaves handle as a
 * BridgeError with the same message.
 */
#include "securestoragehandler.h"

#include "credentialstore.h"

#include <QCoro/QCoroSignal>
#include <QStringDecoder>

namespace vt {
namespace {

const std::string kSet = "secure_set";
const std::string kGet = "secure_get";
const std::string kDelete = "secure_delete";

// How a value of the wrong kind is described in an argument error.
std::string describe(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case Json::value_t::array:
        return "sequence";
    default:
        return "map";
    }
}

// Reads one string argument before anything touches the store.
std::string stringArgument(const Json &args, const std::string &name, const std::string &command)
{
    const auto prefix = "invalid args `" + name + "` for command `" + command + "`: ";
    if (!args.is_object() || !args.contains(name))
        throw BridgeError(prefix + "command " + command + " missing required key " + name);
    const Json &value = args.at(name);
    if (!value.is_string())
        throw BridgeError(prefix + "invalid type: " + describe(value) + ", expected a string");
    return value.get<std::string>();
}

QString qKey(const std::string &key)
{
    if (key.empty())
        throw BridgeError(CredentialError::invalidAttribute().message());
    return QString::fromStdString(key);
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Conversion to QString is what runs the decoder, so hasError is asked afterwards. Stateless
    // makes a sequence cut off at the end an error instead of keeping it for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

SecureStorageHandler::SecureStorageHandler(CredentialStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{}

bool SecureStorageHandler::handles(const std::string &command)
{
    return command == kSet || command == kGet || command == kDelete;
}

QCoro::Task<Json> SecureStorageHandler::handle(std::string command, Json args)
{
    const quint64 ticket = m_nextTicket++;
    // With tickets 0, 1 and 2 taken, the end of 0 sets m_serving to 1 and wakes both waiters; 2
    // sees it is not its turn and waits again.
    while (ticket != m_serving)
        co_await qCoro(this, &SecureStorageHandler::turnFinished);

    // Ends the turn on a throw too, or one failed command would hold up every later one. The
    // counter moves before the signal, so that a woken command sees the new number.
    struct TurnEnd {
        SecureStorageHandler *handler;
        ~TurnEnd()
        {
            ++handler->m_serving;
            Q_EMIT handler->turnFinished();
        }
    } turnEnd{this};

    try {
        co_return co_await run(command, args);
    } catch (const CredentialError &error) {
        throw BridgeError(error.message());
    }
}

QCoro::Task<Json> SecureStorageHandler::run(const std::string &command, const Json &args)
{
    if (command == kSet) {
        const auto key = stringArgument(args, "key", command);
        const auto value = stringArgument(args, "value", command);
        co_return co_await set(key, value);
    }
    // Anything but set and get ends in remove, so handles must have accepted the name beforehand.
    const auto key = stringArgument(args, "key", command);
    // Plain statements, no conditional operator: g++ 12 destroys a task temporary chosen by ?:
    // twice inside co_await.
    if (command == kGet)
        co_return co_await get(key);
    co_return co_await remove(key);
}

QCoro::Task<Json> SecureStorageHandler::set(const std::string &key, const std::string &value)
{
    co_await m_store.write(qKey(key), QByteArray::fromStdString(value));
    co_return Json(nullptr);
}

QCoro::Task<Json> SecureStorageHandler::get(const std::string &key)
{
    QByteArray data;
    try {
        data = co_await m_store.find(qKey(key));
    } catch (const CredentialError &error) {
        if (error.kind() != CredentialError::Kind::NotFound)
            throw;
        // null tells a missing key from a stored empty string, which comes back as "".
        co_return Json(nullptr);
    }
    if (!isValidUtf8(data))
        throw CredentialError::notUtf8();
    co_return Json(data.toStdString());
}

QCoro::Task<Json> SecureStorageHandler::remove(const std::string &key)
{
    // Deleting a key that is not there succeeds, so a repeated delete answers null too.
    try {
        co_await m_store.remove(qKey(key));
    } catch (const CredentialError &error) {
        if (error.kind() != CredentialError::Kind::NotFound)
            throw;
    }
    co_return Json(nullptr);
}

} // namespace vt

#include "moc_securestoragehandler.cpp"
