#pragma once

#include "boundedreply.h"

#include <chrono>

namespace vt {

// The kinds of exchange with the platform, each with bounds of its own.
enum class Exchange { Json, Generation, Poster, Clip };

// How long and how large each kind of exchange may be. A JSON answer of the platform is a few
// KiB and comes at once; the generation request is answered when the clip is made, about 40 s
// later, with nothing on the wire meanwhile; posters and clips are downloads, bounded by
// inactivity only, so a slow network that keeps moving is never cut off.
struct ExchangeBounds {
    RequestBounds json; // the defaults: 15 s to connect, 30 s of silence, 8 MiB
    // Three times the usual wait of the generation.
    RequestBounds generation{.idle = std::chrono::seconds(120)};
    RequestBounds poster{.maxBody = 16 * RequestBounds::kMiB};
    RequestBounds clip{.maxBody = 256 * RequestBounds::kMiB};

    const RequestBounds &of(Exchange exchange) const;
};

} // namespace vt
