#include "svgpath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt {
namespace {

// Path data's own character classes: ASCII only, whatever else Unicode counts as a space or digit.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Reads the numbers and flags of path data, skipping the spaces and commas between them.
class PathReader
{
public:
    explicit PathReader(QStringView data)
        : m_data(data)
    {}

    bool atEnd()
    {
        skipSeparators();
        return m_position >= m_data.size();
    }
    bool atCommand() { return !atEnd() && isLetter(m_data[m_position]); }
    QChar command() { return m_data[m_position++]; }

    std::optional<qreal> number()
    {
        skipSeparators();
        const qsizetype start = m_position;
        accept(u"+-");
        const qsizetype integral = digits();
        qsizetype fraction = 0;
        if (accept(u"."))
            fraction = digits();
        if (integral + fraction == 0)
            return std::nullopt;
        if (accept(u"eE")) {
            accept(u"+-");
            if (digits() == 0)
                return std::nullopt;
        }
        bool ok = false;
        const qreal value = m_data.sliced(start, m_position - start).toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
    }

    std::optional<QPointF> point()
    {
        const auto x = number();
        const auto y = x ? number() : std::nullopt;
        return y ? std::optional(QPointF(*x, *y)) : std::nullopt;
    }

    // An arc's flag: one character, which SVG lets stand without a separator after it.
    std::optional<bool> flag()
    {
        skipSeparators();
        if (m_position < m_data.size() &&
            (m_data[m_position] == u'0' || m_data[m_position] == u'1'))
            return m_data[m_position++] == u'1';
        return std::nullopt;
    }

private:
    // White space, then at most one comma and white space after it.
    void skipSeparators()
    {
        skipSpace();
        if (m_position < m_data.size() && m_data[m_position] == u',') {
            ++m_position;
            skipSpace();
        }
    }
    void skipSpace()
    {
        while (m_position < m_data.size() && isSpace(m_data[m_position]))
            ++m_position;
    }
    bool accept(QStringView characters)
    {
        if (m_position < m_data.size() && characters.contains(m_data[m_position])) {
            ++m_position;
            return true;
        }
        return false;
    }
    qsizetype digits()
    {
        const qsizetype start = m_position;
        while (m_position < m_data.size() && isDigit(m_data[m_position]))
            ++m_position;
        return m_position - start;
    }

    QStringView m_data;
    qsizetype m_position = 0;
};

qreal angleBetween(QPointF u, QPointF v)
{
    return std::atan2(u.x() * v.y() - u.y() * v.x(), u.x() * v.x() + u.y() * v.y());
}

// An elliptical arc from the path's current point to `to`, as cubic Béziers of at most a quarter
// turn each (SVG 1.1, appendix F.6: from the end points to the centre, then the arc). False for
// radii too large to compute with.
bool arcTo(QPainterPath &path, qreal rx, qreal ry, qreal rotationDegrees, bool largeArc, bool sweep,
           QPointF to)
{
    const QPointF from = path.currentPosition();
    if (from == to)
        return true;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (qFuzzyIsNull(rx) || qFuzzyIsNull(ry)) {
        path.lineTo(to);
        return true;
    }
    const qreal phi = rotationDegrees * std::numbers::pi / 180;
    const qreal cosPhi = std::cos(phi);
    const qreal sinPhi = std::sin(phi);
    const QPointF half = (from - to) / 2;
    const QPointF p(cosPhi * half.x() + sinPhi * half.y(), -sinPhi * half.x() + cosPhi * half.y());
    // How far apart the end points are against the radii: past 1 the radii cannot reach, and are
    // scaled up until they just do, which puts the centre halfway between the points.
    const qreal reach = p.x() * p.x() / (rx * rx) + p.y() * p.y() / (ry * ry);
    if (!std::isfinite(reach) || reach <= 0)
        return false;
    if (reach > 1) {
        rx *= std::sqrt(reach);
        ry *= std::sqrt(reach);
    }
    // F.6.5.2's root, divided through by rx²ry².
    const qreal coefficient =
        (largeArc == sweep ? -1 : 1) * std::sqrt(std::max<qreal>(0, (1 - reach) / reach));
    const QPointF centreP(coefficient * rx * p.y() / ry, -coefficient * ry * p.x() / rx);
    const QPointF centre = QPointF(cosPhi * centreP.x() - sinPhi * centreP.y(),
                                   sinPhi * centreP.x() + cosPhi * centreP.y()) +
                           (from + to) / 2;
    const QPointF startVector((p.x() - centreP.x()) / rx, (p.y() - centreP.y()) / ry);
    const QPointF endVector((-p.x() - centreP.x()) / rx, (-p.y() - centreP.y()) / ry);
    const qreal start = angleBetween(QPointF(1, 0), startVector);
    qreal turn = angleBetween(startVector, endVector);
    if (!sweep && turn > 0)
        turn -= 2 * std::numbers::pi;
    else if (sweep && turn < 0)
        turn += 2 * std::numbers::pi;

    const auto onEllipse = [&](qreal x, qreal y) {
        return centre +
               QPointF(rx * x * cosPhi - ry * y * sinPhi, rx * x * sinPhi + ry * y * cosPhi);
    };
    const int segments =
        std::max(1, int(std::ceil(std::abs(turn) / (std::numbers::pi / 2) - 1e-9)));
    const qreal step = turn / segments;
    const qreal handle = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i) {
        const qreal a1 = start + i * step;
        const qreal a2 = a1 + step;
        const QPointF end = i == segments - 1 ? to : onEllipse(std::cos(a2), std::sin(a2));
        path.cubicTo(
            onEllipse(std::cos(a1) - handle * std::sin(a1), std::sin(a1) + handle * std::cos(a1)),
            onEllipse(std::cos(a2) + handle * std::sin(a2), std::sin(a2) - handle * std::cos(a2)),
            end);
    }
    return true;
}

} // namespace

std::optional<QPainterPath> parseSvgPath(QStringView data)
{
    QPainterPath path;
    PathReader reader(data);
    QPointF subpathStart;
    QChar command;
    while (!reader.atEnd()) {
        if (reader.atCommand())
            command = reader.command();
        // Data begins with a move.
        if (path.elementCount() == 0 && command.toUpper() != u'M')
            return std::nullopt;
        const bool relative = command.isLower();
        const QPointF origin = relative ? path.currentPosition() : QPointF();
        switch (command.toUpper().unicode()) {
        case u'M': {
            const auto to = reader.point();
            if (!to)
                return std::nullopt;
            path.moveTo(origin + *to);
            subpathStart = path.currentPosition();
            // Further pairs after a move are lines.
            command = relative ? u'l' : u'L';
            break;
        }
        case u'L': {
            const auto to = reader.point();
            if (!to)
                return std::nullopt;
            path.lineTo(origin + *to);
            break;
        }
        case u'H': {
            const auto x = reader.number();
            if (!x)
                return std::nullopt;
            path.lineTo(origin.x() + *x, path.currentPosition().y());
            break;
        }
        case u'V': {
            const auto y = reader.number();
            if (!y)
                return std::nullopt;
            path.lineTo(path.currentPosition().x(), origin.y() + *y);
            break;
        }
        case u'A': {
            const auto radii = reader.point();
            const auto rotation = radii ? reader.number() : std::nullopt;
            const auto largeArc = rotation ? reader.flag() : std::nullopt;
            const auto sweep = largeArc ? reader.flag() : std::nullopt;
            const auto to = sweep ? reader.point() : std::nullopt;
            if (!to)
                return std::nullopt;
            if (!arcTo(path, radii->x(), radii->y(), *rotation, *largeArc, *sweep, origin + *to))
                return std::nullopt;
            break;
        }
        case u'Z':
            path.closeSubpath();
            path.moveTo(subpathStart);
            // A close takes no numbers: what follows must be a command.
            if (!reader.atEnd() && !reader.atCommand())
                return std::nullopt;
            break;
        default:
            return std::nullopt;
        }
    }
    return path;
}

} // namespace vt
