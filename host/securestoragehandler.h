#pragma once

#include "json.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <string>

namespace vt {

class CredentialStore;

// The host's secure storage commands: secure_set, secure_get and secure_delete, each one
// operation on the credential store, answered one at a time in arrival order. Failures throw
// BridgeError with the text the interface shows.
class SecureStorageHandler : public QObject
{
    Q_OBJECT
public:
    explicit SecureStorageHandler(CredentialStore &store, QObject *parent = nullptr);

    static bool handles(const std::string &command);
    QCoro::Task<Json> handle(std::string command, Json args);

Q_SIGNALS:
    void turnFinished(); // wakes the commands waiting for their turn

private:
    QCoro::Task<Json> run(const std::string &command, const Json &args);
    QCoro::Task<Json> set(const std::string &key, const std::string &value);
    QCoro::Task<Json> get(const std::string &key);
    QCoro::Task<Json> remove(const std::string &key);

    CredentialStore &m_store;
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
};

} // namespace vt
