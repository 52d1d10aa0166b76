#pragma once

// Runs a task to its end in a test, turning a thrown failure into the outcome's error: QCoro 0.8's
// waitFor never returns when the awaited task throws.

#include "action.h"

#include <QCoro/QCoroTask>

namespace vt::test {

using vt::Outcome;

template<class T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    return outcomeOf(std::move(task));
}

template<class T> auto settle(QCoro::Task<T> task)
{
    return QCoro::waitFor(outcomeOf(std::move(task)));
}

} // namespace vt::test
