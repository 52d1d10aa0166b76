#pragma once

// Runs a task to its end in a test, turning a thrown vt::Error into a value: QCoro 0.8's waitFor
// never returns when the awaited task throws.

#include "error.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <variant>

namespace vt::test {

template<class T> struct Outcome {
    std::optional<T> value;
    std::optional<std::string> error;     // the failure's message
    std::optional<std::string> errorName; // its type name

    bool ok() const { return !error.has_value(); }
};

template<class T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const vt::Error &e) {
        outcome.error = e.message();
        outcome.errorName = e.name();
    } catch (const std::exception &e) {
        outcome.error = e.what();
        outcome.errorName = "std::exception";
    }
    co_return outcome;
}

inline QCoro::Task<Outcome<std::monostate>> capture(QCoro::Task<> task)
{
    Outcome<std::monostate> outcome;
    try {
        co_await std::move(task);
        outcome.value = std::monostate{};
    } catch (const vt::Error &e) {
        outcome.error = e.message();
        outcome.errorName = e.name();
    } catch (const std::exception &e) {
        outcome.error = e.what();
        outcome.errorName = "std::exception";
    }
    co_return outcome;
}

template<class T> auto settle(QCoro::Task<T> task)
{
    return QCoro::waitFor(capture(std::move(task)));
}

} // namespace vt::test
