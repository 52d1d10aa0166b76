/*
 * Picks the text by the failure's dynamic type: message() for an Error, UTF-8 what() otherwise.
 */
#include "failuretext.h"

#include "error.h"

namespace vt {

QString failureText(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const Error *>(&failure))
        return QString::fromStdString(error->message());
    return QString::fromUtf8(failure.what());
}

} // namespace vt
