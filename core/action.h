#pragma once

// Every action a view-model or the application root starts goes through startAction: the task's
// outcome (a value or a failure, never an exception) reaches a handler that runs only while its
// receiver lives, and the services the task works on stay alive until it has ended.

#include "blobregistry.h"
#include "error.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vt {

// How a task ended: its value, or the message and type name of the failure that ended it.
template<class T = void> struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    std::optional<Value> value;
    std::optional<std::string> error;     // the failure's message
    std::optional<std::string> errorName; // its type name; "std::exception" when not one of ours

    bool ok() const { return !error.has_value(); }
    // The failure is one of the system's own error types (a vt::Error), not a fault.
    bool expected() const { return ok() || m_expected; }

    void fail(const Error &failure)
    {
        error = failure.message();
        errorName = failure.name();
        m_expected = true;
    }
    void fail(std::string what)
    {
        error = std::move(what);
        errorName = "std::exception";
        m_expected = false;
    }

private:
    bool m_expected = true;
};

// Awaits the task and turns whatever it threw into the outcome's failure.
template<class T> QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.value = std::monostate{};
        } else {
            outcome.value = co_await std::move(task);
        }
    } catch (const Error &failure) {
        outcome.fail(failure);
    } catch (const std::exception &failure) {
        outcome.fail(failure.what());
    } catch (...) {
        outcome.fail("unknown exception");
    }
    co_return outcome;
}

namespace detail {

void logUnexpectedFailure(const char *where, const std::string &what);
// Drops the last hold on the services on a later turn of the event loop: the task that ends here
// may be resuming inside a signal of one of them (a network reply, a key job).
void releaseLater(std::shared_ptr<const void> keepAlive);

template<class T, class Handler>
QCoro::Task<> runAction(QPointer<QObject> receiver, std::shared_ptr<const void> keepAlive,
                        QCoro::Task<T> task, Handler handler)
{
    Outcome<T> outcome = co_await outcomeOf(std::move(task));
    if (!outcome.expected())
        logUnexpectedFailure("action", *outcome.error);
    if (receiver) {
        try {
            handler(std::move(outcome));
        } catch (const std::exception &fault) {
            logUnexpectedFailure("action handler", fault.what());
        } catch (...) {
            logUnexpectedFailure("action handler", "unknown exception");
        }
    }
    releaseLater(std::move(keepAlive));
}

} // namespace detail

// Runs task to its end and hands its Outcome<T> to handler, only while receiver lives; keepAlive
// (the services the task works on) is held until then. The handler may run before startAction
// returns when the task completes at once, so set any "busy" state before starting.
template<class T, class Handler>
void startAction(QObject *receiver, std::shared_ptr<const void> keepAlive, QCoro::Task<T> task,
                 Handler handler)
{
    detail::runAction(QPointer<QObject>(receiver), std::move(keepAlive), std::move(task),
                      std::move(handler));
}

// Runs a task that answers a blob address (a fetched poster or clip): take(address) gets it while
// receiver lives and answers whether it kept it. An address nobody keeps (the receiver gone
// meanwhile, or take declined it) is released at once, so a late answer never stays in the
// registry. blobs must live as long as keepAlive does. A failure is dropped: the caller keeps its
// placeholder.
template<class Take>
void startBlobAction(QObject *receiver, std::shared_ptr<const void> keepAlive, BlobRegistry &blobs,
                     QCoro::Task<QString> task, Take take)
{
    // Not the receiver: the handler must run after it has gone too.
    startAction(QCoreApplication::instance(), std::move(keepAlive), std::move(task),
                [alive = QPointer<QObject>(receiver), &blobs,
                 take = std::move(take)](Outcome<QString> fetched) mutable {
                    if (!fetched.ok())
                        return;
                    if (!alive || !take(*fetched.value))
                        blobs.release(*fetched.value);
                });
}

} // namespace vt
