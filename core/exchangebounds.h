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
    // A connection, TLS included, is made within a few seconds on any working network.
    static constexpr std::chrono::milliseconds kConnect{15000};
    // Three times the usual wait of the generation.
    static constexpr std::chrono::milliseconds kGenerationIdle{120000};

    RequestBounds json{kConnect, std::chrono::seconds(30), 8 * RequestBounds::kMiB};
    RequestBounds generation{kConnect, kGenerationIdle, 8 * RequestBounds::kMiB};
    RequestBounds poster{kConnect, std::chrono::seconds(30), 16 * RequestBounds::kMiB};
    RequestBounds clip{kConnect, std::chrono::seconds(30), 256 * RequestBounds::kMiB};

    const RequestBounds &of(Exchange exchange) const;
};

} // namespace vt
