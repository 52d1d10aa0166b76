/*
 * Logs failures nobody expected and hands a hold on an action's services to a queued call on the
 * application.
 */
#include "action.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>

namespace vt::detail {

Q_LOGGING_CATEGORY(lcAction, "vitrella.action")

void logUnexpectedFailure(const char *where, const std::string &what)
{
    qCWarning(lcAction, "%s ended with an unexpected failure: %s", where, what.c_str());
}

void releaseLater(std::shared_ptr<const void> keepAlive)
{
    if (!keepAlive)
        return;
    auto *application = QCoreApplication::instance();
    if (!application)
        return; // no event loop left: the hold goes with this frame
    // Queued even on the application's own thread, so a last release does not run the services'
    // destructors inside the caller's frame.
    QMetaObject::invokeMethod(
        application, [hold = std::move(keepAlive)]() mutable { hold.reset(); },
        Qt::QueuedConnection);
}

} // namespace vt::detail
