#pragma once

#include <QIcon>

namespace vt {

// The program's icon for its windows, from the compiled-in PNG.
QIcon appIcon();

} // namespace vt
