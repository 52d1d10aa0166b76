#pragma once

namespace vt {

// Qt Quick 6.4 gives assistive technology no value for a progress bar: its items offer a value
// only in the roles of sliders, spin boxes, dials and scroll bars. Once this is installed, every
// ProgressBar control with accessible properties set reports its value between its from and to
// too, as a screen reader expects of a progress indicator. Installing twice changes nothing.
void installAccessibleProgressBars();

} // namespace vt
