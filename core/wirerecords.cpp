/*
 * Expands the record list into explicit instantiations of validate and toJson, which the header
 * declares as extern templates.
 */
#include "wirerecords.h"

namespace vt {

#define VT_WIRE_INSTANTIATE(R)                                                                     \
    template R validate<R>(const Json &);                                                          \
    template Json toJson<R>(const R &);
VT_WIRE_RECORDS(VT_WIRE_INSTANTIATE)
#undef VT_WIRE_INSTANTIATE

} // namespace vt
