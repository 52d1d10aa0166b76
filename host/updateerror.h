#pragma once

#include "error.h"

namespace vt {

// A failure of the update facility: no manifest, a package that does not verify or unpack, an
// installation that cannot be replaced. It reaches only the caller of the facility's operation.
class UpdateError : public Error
{
public:
    explicit UpdateError(std::string text)
        : Error("UpdateError", std::move(text))
    {}
};

} // namespace vt
