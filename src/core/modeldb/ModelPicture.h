#pragma once
// The picture of a model in the 3-D model view: the outlines of its
// subsystems in a fixed isometric projection, fitted into the view; which
// outline a point of the view hits; the colour each subsystem is drawn in.
//
// Projection (screen coordinates, y downwards): the model's x axis points to
// the lower right and its y axis to the lower left, each 30 degrees below the
// horizontal; z points up:
//   u = (x - y) cos 30°,  v = (x + y) sin 30° - z.
#include "core/modeldb/ModelData.h"
#include "platform/Types.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace model_picture {

QPointF Project(const ModelPoint& point);

// One subsystem's outline as drawn: its projected points in drawing order
// (closed when it has three or more) and whether its inside is filled (the
// structures; the acoustic spaces are drawn as outlines only).
struct Shape {
    std::vector<QPointF> points;
    bool filled = false;
};

// The shapes of the subsystems, in model order.
std::vector<Shape> ProjectModel(const CModelSubsystemSet& subsystems);
// The smallest rectangle holding every point; a null rectangle without points.
QRectF Bounds(const std::vector<Shape>& shapes);

// The mapping of projected points into the view: p x scale + offset.
struct Fit {
    double scale = 1.0;
    QPointF offset;
    QPointF Map(const QPointF& p) const { return p * scale + offset; }
    QPointF Unmap(const QPointF& p) const { return (p - offset) / scale; }
};
// The largest uniform scale that puts the bounds inside the viewport less
// the margin on every side, centred in the viewport. Bounds without extent
// in one direction are scaled by the other; a single point keeps scale 1.
// A viewport smaller than its margins counts as one pixel wide or high.
Fit FitInto(const QRectF& bounds, const QSizeF& viewport, double margin);

// The index of the shape that a point hits (both in the same coordinates):
// a filled shape of three or more points hits inside; any shape hits within
// the tolerance of its outline (a single point within the tolerance of it).
// Where shapes overlap the one drawn last wins; -1 when none is hit.
int HitTest(const std::vector<Shape>& shapes, const QPointF& at, double tolerance);

// Colours (COLORREF: red in the low byte).
COLORREF MakeColor(int red, int green, int blue);
// The colour of a subsystem of that type before any highlighting:
// structures grey, acoustic spaces light blue.
COLORREF DefaultColor(int type);
// The colour of selected subsystems that were given no colour of their own.
COLORREF SelectionColor();
// A colour of components 0 to 1 (clamped), each rounded to 0..255.
COLORREF ColorFromComponents(float red, float green, float blue);
// The colour a subsystem is drawn in: the colour it was given, else the
// selection colour when it is selected, else the default of its type.
COLORREF DrawColor(int type, bool selected, bool hasColor, COLORREF color);

} // namespace model_picture
