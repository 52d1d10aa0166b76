/*
 * Picks the bounds for a kind of exchange; a value outside the enumerators also gets the JSON
 * ones.
 */
#include "exchangebounds.h"

namespace vt {

const RequestBounds &ExchangeBounds::of(Exchange exchange) const
{
    switch (exchange) {
    case Exchange::Generation:
        return generation;
    case Exchange::Poster:
        return poster;
    case Exchange::Clip:
        return clip;
    case Exchange::Json:
        break;
    }
    return json;
}

} // namespace vt
