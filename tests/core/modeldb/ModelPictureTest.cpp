// The picture of a model: isometric projection, the fit into a view, the
// hit test and the drawing colours, against values worked out by hand.
#include "core/modeldb/ModelPicture.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace model_picture;

namespace {

// The share of the model's x and y axes that goes sideways in the picture; the 0.5 in the expected
// values is sin 30°.
constexpr double kCos30 = 0.8660254037844386;

void ExpectPoint(const QPointF& got, double x, double y, const char* what)
{
    EXPECT_NEAR(got.x(), x, 1e-9) << what;
    EXPECT_NEAR(got.y(), y, 1e-9) << what;
}

// The corners run from the top left through the top right, with y growing downward. The edge from
// the last corner back to the first is not listed, and the hit test has to close it.
Shape Square(double left, double top, double size, bool filled)
{
    return Shape{{{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}}, filled};
}

} // namespace

TEST(ModelPicture, IsometricProjectionOfTheAxesAndACorner)
{
    // All values here follow u = (x - y) cos 30° and v = (x + y) / 2 - z, with v growing downward.
    // For (1, 1, 1) that is u = 0 and v = 1 - 1 = 0.
    ExpectPoint(Project({1, 0, 0}), kCos30, 0.5, "x to the lower right");
    ExpectPoint(Project({0, 1, 0}), -kCos30, 0.5, "y to the lower left");
    ExpectPoint(Project({0, 0, 1}), 0.0, -1.0, "z up");
    ExpectPoint(Project({1, 1, 1}), 0.0, 0.0, "the viewing direction falls on the origin");
    // A corner of the example cabin: u = 2.7 cos 30°, v = 1.3 / 2 - 1.1.
    ExpectPoint(Project({2, -0.7, 1.1}), 2.7 * kCos30, -0.45, "cabin corner");
}

TEST(ModelPicture, ModelShapesFollowTheModelOrderAndFillOnlyStructures)
{
    CModelSubsystemSet set;
    auto shell = std::make_unique<CModelShell>(QStringLiteral("Panel"), 1);
    shell->Outline() = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
    // The set takes ownership and leaves shell empty, so the outline has to be filled before this
    // line.
    set.Add(std::move(shell));
    auto cavity = std::make_unique<CModelCavity>(QStringLiteral("Cabin"), CModelSubsystem::kTypeCavity);
    cavity->Outline() = {{0, 0, 2}};
    set.Add(std::move(cavity));
    const std::vector<Shape> shapes = ProjectModel(set);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_TRUE(shapes[0].filled);
    EXPECT_FALSE(shapes[1].filled);
    ASSERT_EQ(shapes[0].points.size(), 3u);
    // v = (1 + 0) / 2 - 1 = -0.5, above the origin because z outweighs x.
    ExpectPoint(shapes[0].points[2], kCos30, -0.5, "(1, 0, 1)");
    // Bounds: u from 0 to cos 30°, v from -2 (the cavity point) to 0.5.
    const QRectF b = Bounds(shapes);
    EXPECT_NEAR(b.left(), 0.0, 1e-12);
    EXPECT_NEAR(b.right(), kCos30, 1e-12);
    EXPECT_NEAR(b.top(), -2.0, 1e-12);
    EXPECT_NEAR(b.bottom(), 0.5, 1e-12);
    // Without any point there is no extent, and the result is a null rectangle that callers can
    // test for.
    EXPECT_TRUE(Bounds({}).isNull());
}

TEST(ModelPicture, FitScalesUniformlyAndCentres)
{
    // The scale is the smaller ratio of room inside the margins to extent. dx and dy are the
    // view's centre less the scaled centre of the bounds, so bounds centred on the origin give
    // just the centre, (110, 60) in the first case.
    struct Case {
        const char* what;
        QRectF bounds;
        QSizeF viewport;
        double margin;
        double scale, dx, dy;
    };
    const Case cases[] = {
        // 200 x 100 left inside the margins; the height limits: 100 / 2.
        {"square bounds in a wide view", QRectF(-1, -1, 2, 2), QSizeF(220, 120), 10, 50, 110, 60},
        // min(100 / 4, 100 / 2) = 25; centre (50, 50) - (2, 1) x 25.
        {"wide bounds in a square view", QRectF(0, 0, 4, 2), QSizeF(100, 100), 0, 25, 0, 25},
        // Only the width counts: 80 / 4; (50, 30) - (2, 5) x 20.
        {"a horizontal line", QRectF(0, 5, 4, 0), QSizeF(100, 60), 10, 20, 10, -70},
        // Scale 1; (50, 30) - (3, 4).
        {"a single point", QRectF(3, 4, 0, 0), QSizeF(100, 60), 10, 1, 47, 26},
        // Margins eat the view: one pixel is left, 1 / 2.
        {"a view smaller than its margins", QRectF(-1, -1, 2, 2), QSizeF(10, 10), 10, 0.5, 5, 5},
    };
    for (const Case& c : cases) {
        const Fit fit = FitInto(c.bounds, c.viewport, c.margin);
        EXPECT_NEAR(fit.scale, c.scale, 1e-12) << c.what;
        EXPECT_NEAR(fit.offset.x(), c.dx, 1e-9) << c.what;
        EXPECT_NEAR(fit.offset.y(), c.dy, 1e-9) << c.what;
    }
    const Fit fit = FitInto(QRectF(-1, -1, 2, 2), QSizeF(220, 120), 10);
    // Map scales first and then shifts: 1 x 50 + 110 = 160 and 1 x 50 + 60 = 110. Unmap has to
    // undo the steps in reverse order.
    ExpectPoint(fit.Map(QPointF(1, 1)), 160, 110, "corner mapped");
    ExpectPoint(fit.Unmap(QPointF(160, 110)), 1, 1, "and back");
}

TEST(ModelPicture, HitTestPrefersTheShapeDrawnLast)
{
    const std::vector<Shape> shapes = {
        Square(0, 0, 10, true),                 // 0: a filled panel
        Square(5, 5, 10, false),                // 1: an outline only, over the panel
        Shape{{{30, 30}}, false},               // 2: a single point
        Shape{{}, true},                        // 3: nothing to hit
        Shape{{{40, 0}, {50, 0}}, true},        // 4: a line (too few points to fill)
    };
    // expected is an index into shapes, or -1 for no hit. The result is as if the shapes were
    // tried from last to first, taking one that has an edge within the tolerance or, when filled,
    // contains the point.
    struct Case {
        const char* what;
        QPointF at;
        double tolerance;
        int expected;
    };
    // Distances are measured straight: 0.6 off on both axes is 0.85 and hits, 0.8 is 1.13 and
    // misses. An edge ends at its corners, so (51.5, 0) is 1.5 from the line although it lies on
    // its extension.
    const Case cases[] = {
        {"inside the panel only", {2, 2}, 1, 0},
        {"inside both, 2 away from the outline", {7, 7}, 1, 0},
        {"the outline drawn later is within 3", {7, 7}, 3, 1},
        {"inside an unfilled outline hits nothing", {12, 12}, 1, -1},
        {"on the unfilled outline's right edge", {15.5, 10}, 1, 1},
        {"the closing edge of the outline", {4.5, 12}, 1, 1},
        {"near the single point", {30.6, 30.6}, 1, 2},
        {"just beyond the single point", {30.8, 30.8}, 1, -1},
        {"on the line", {45, 0.5}, 1, 4},
        {"beside the line's end", {51.5, 0}, 1, -1},
        {"nowhere", {100, 100}, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTest(shapes, c.at, c.tolerance), c.expected) << c.what;
}

TEST(ModelPicture, DrawingColours)
{
    // Red sits in the lowest byte and blue in the third, the layout of a COLORREF.
    EXPECT_EQ(MakeColor(1, 2, 3), 0x030201u);
    EXPECT_EQ(ColorFromComponents(1.0f, 0.5f, 0.0f), MakeColor(255, 128, 0)) << "127.5 rounds up";
    EXPECT_EQ(ColorFromComponents(2.0f, -1.0f, 0.2f), MakeColor(255, 0, 51)) << "clamped";
    // A colour given in bytes and passed as components comes back unchanged.
    for (int k = 0; k < 256; ++k) {
        // The quotient is rounded to a float, so multiplying by 255 may land just below k.
        // Rounding to the nearest brings k back where cutting off could give k - 1.
        const float f = static_cast<float>(k) / 255.0f;
        ASSERT_EQ(ColorFromComponents(f, f, f), MakeColor(k, k, k)) << k;
    }
    const COLORREF given = MakeColor(10, 20, 30);
    const COLORREF shell = DefaultColor(1);
    const COLORREF cavity = DefaultColor(CModelSubsystem::kTypeCavity);
    EXPECT_NE(shell, cavity);
    EXPECT_EQ(DefaultColor(0), DefaultColor(4)) << "all structures alike";
    EXPECT_EQ(DefaultColor(5), DefaultColor(7)) << "all acoustic spaces alike";
    // The given colour is passed each time but counts only when the third argument is true. The
    // order is given colour, then selection, then the default of the type.
    EXPECT_EQ(DrawColor(1, false, false, given), shell);
    EXPECT_EQ(DrawColor(6, false, false, given), cavity);
    EXPECT_EQ(DrawColor(1, true, false, given), SelectionColor());
    EXPECT_EQ(DrawColor(1, true, true, given), given) << "a given colour beats the selection";
    EXPECT_EQ(DrawColor(6, false, true, given), given);
}
