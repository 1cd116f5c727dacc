/*
 * Turns subsystem outlines into flat shapes for drawing and picking, and chooses their colours.
 * ProjectModel gives the shapes, Bounds their common rectangle, and FitInto the scale and offset
 * that centre it in a viewport. HitTest works in the coordinates of the shapes it is given, so the
 * position and the tolerance must be in those same units.
 */
#include "core/modeldb/ModelPicture.h"

#include <algorithm>
#include <cmath>

namespace model_picture {

namespace {
const double kCos30 = std::sqrt(3.0) / 2.0;
constexpr double kSin30 = 0.5;

// Finds the nearest point of the segment by projecting p on it and clamping to the ends. For a
// (0,0), b (10,0) and p (13,4), t is 1.3, clamped to 1, and the distance is 5. When both ends
// coincide, t stays 0 and the distance to a results.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double length2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = 0.0;
    if (length2 > 0.0)
        t = std::clamp(((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / length2, 0.0, 1.0);
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

// Even-odd rule over the closed polygon.
bool Inside(const std::vector<QPointF>& polygon, const QPointF& p)
{
    bool inside = false;
    const std::size_t n = polygon.size();
    // j trails i by one corner and starts at the last, so the closing edge is tested too.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[j];
        // True only when the ends lie on different sides of p's height. This skips horizontal
        // edges, so the division below never has a zero divisor, and counts a shared corner
        // consistently.
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double x = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (p.x() < x)
                inside = !inside;
        }
    }
    return inside;
}

bool NearOutline(const std::vector<QPointF>& points, const QPointF& p, double tolerance)
{
    const std::size_t n = points.size();
    if (n == 1)
        return SegmentDistance(p, points[0], points[0]) <= tolerance;
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (SegmentDistance(p, points[i], points[i + 1]) <= tolerance)
            return true;
    // The closing edge needs three points; with two it would be the same segment again.
    return n >= 3 && SegmentDistance(p, points[n - 1], points[0]) <= tolerance;
}

int Component(float value)
{
    // Clamps before scaling, so 1.5 gives 255; 0.5 gives 127.5, rounded to 128.
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}
} // namespace

// An isometric view: x runs right and down, y left and down, and z is subtracted because screen y
// grows downwards. Point (0,0,1) lands at (0,-1).
QPointF Project(const ModelPoint& point)
{
    return QPointF((point.x - point.y) * kCos30, (point.x + point.y) * kSin30 - point.z);
}

std::vector<Shape> ProjectModel(const CModelSubsystemSet& subsystems)
{
    std::vector<Shape> shapes;
    shapes.reserve(static_cast<std::size_t>(subsystems.GetCount()));
    // Even an empty outline yields a shape, so a shape's index is also its subsystem's index in
    // the set.
    for (int i = 0; i < subsystems.GetCount(); ++i) {
        const CModelSubsystem* s = subsystems.GetAt(i);
        Shape shape;
        shape.filled = CModelSubsystem::IsStructuralType(s->GetType());
        shape.points.reserve(s->Outline().size());
        for (const ModelPoint& p : s->Outline())
            shape.points.push_back(Project(p));
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

QRectF Bounds(const std::vector<Shape>& shapes)
{
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const Shape& s : shapes) {
        for (const QPointF& p : s.points) {
            // The first point sets all four edges; starting from 0 would wrongly draw the origin
            // into the rectangle.
            if (!any) {
                left = right = p.x();
                top = bottom = p.y();
                any = true;
                continue;
            }
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    return any ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF();
}

Fit FitInto(const QRectF& bounds, const QSizeF& viewport, double margin)
{
    // At least 1 is kept so that a large margin cannot make the scale zero or negative.
    const double width = std::max(viewport.width() - 2.0 * margin, 1.0);
    const double height = std::max(viewport.height() - 2.0 * margin, 1.0);
    Fit fit;
    if (bounds.width() > 0.0 && bounds.height() > 0.0)
        fit.scale = std::min(width / bounds.width(), height / bounds.height());
    else if (bounds.width() > 0.0)
        fit.scale = width / bounds.width();
    else if (bounds.height() > 0.0)
        fit.scale = height / bounds.height();
    const QPointF viewCentre(viewport.width() / 2.0, viewport.height() / 2.0);
    fit.offset = viewCentre - bounds.center() * fit.scale;
    return fit;
}

int HitTest(const std::vector<Shape>& shapes, const QPointF& at, double tolerance)
{
    // Runs from the last shape to the first, so where shapes overlap the later one is picked.
    for (int i = static_cast<int>(shapes.size()) - 1; i >= 0; --i) {
        const Shape& s = shapes[static_cast<std::size_t>(i)];
        if (s.points.empty())
            continue;
        // Only structures can be hit in their interior; acoustic spaces are hit near their
        // outline.
        if (s.filled && s.points.size() >= 3 && Inside(s.points, at))
            return i;
        if (NearOutline(s.points, at, tolerance))
            return i;
    }
    return -1;
}

COLORREF MakeColor(int red, int green, int blue)
{
    // Red is in the lowest byte, so (255, 0, 0) gives 0x0000FF. The masks keep a value from
    // spilling into its neighbour.
    return static_cast<COLORREF>(red & 0xFF) | (static_cast<COLORREF>(green & 0xFF) << 8) |
           (static_cast<COLORREF>(blue & 0xFF) << 16);
}

COLORREF DefaultColor(int type)
{
    return CModelSubsystem::IsStructuralType(type) ? MakeColor(192, 192, 192) : MakeColor(128, 176, 255);
}

COLORREF SelectionColor()
{
    return MakeColor(255, 0, 0);
}

COLORREF ColorFromComponents(float red, float green, float blue)
{
    return MakeColor(Component(red), Component(green), Component(blue));
}

COLORREF DrawColor(int type, bool selected, bool hasColor, COLORREF color)
{
    // A given colour wins even over the selection.
    if (hasColor)
        return color;
    return selected ? SelectionColor() : DefaultColor(type);
}

} // namespace model_picture
