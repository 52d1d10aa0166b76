#pragma once

#include <QPainterPath>
#include <QStringView>

#include <optional>

namespace vt {

// The path of an SVG path's data ("M9 2.5 H15 A3 3 0 0 1 18 5.5 Z"): moves, lines (L, H, V),
// elliptical arcs (A) and closes (Z), absolute or relative, with the implicit repetition SVG
// allows. Arcs become cubic Béziers, as SVG's own conversion defines them. Empty data is an empty
// path; anything else (data that does not begin with a move, curves the interface's icons do not
// use, malformed numbers, radii too large to compute with) is nullopt.
std::optional<QPainterPath> parseSvgPath(QStringView data);

} // namespace vt
