#pragma once
// What the waterfall chart draws, worked out apart from any widget: the
// drawn RPM rows, the cells of the level map in display units (clamped to
// the held level range), the 22 contour colours and the colour of a level,
// the 23 legend labels, the captions and axis titles, the frequency axis
// range, the hit test under the mouse, the read-out text and the
// cross-hair with its labels.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CTlxRpmData;
class CTlxWaterFallDoc;

namespace waterfall {

// The contour colours, lowest level first, as red, green and blue
// components between 0 and 1.
constexpr int kColourCount = 22;
extern const float kContourColours[kColourCount][3];
// One colour as 8-bit channels (each component times 255, truncated).
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb ContourColour(int index);
// The colour band of a level: the 22 colours share the range from the
// minimum to the maximum in equal steps of (maximum - minimum) / 22, band k
// holding the levels from minimum + k step up to the next; levels below the
// minimum take band 0 and levels from minimum + 21 step on, the maximum and
// above included, band 21. -1 for a level that is not there (NaN).
int ColourIndex(double level, double minimum, double maximum);

// The rows drawn of n rows when skip rows are left out after each drawn
// one: all of them for a skip of 0 or less, else 0, skip + 1, 2 (skip + 1), ...
std::vector<int> DrawnRows(int rowCount, int skip);
int GetDrawnRowCount(int rowCount, int skip);

// The levels of a set as the chart draws them.
struct ChartData {
    std::vector<int> rows;         // the drawn rows, in order
    // Drawn row by drawn row, point by point; NaN where a cell is a gap,
    // minus infinity where it lies below any range.
    std::vector<double> levels;
    double minimum = 3.4028234663852886e38;
    double maximum = -3.4028234663852886e38;
    bool hasLevels = false;        // at least one level was not missing
    int points = 0;
    double Level(int drawnRow, int point) const
    {
        return levels[static_cast<std::size_t>(drawnRow) * static_cast<std::size_t>(points) + static_cast<std::size_t>(point)];
    }
};
// The level of a stored dB value in display units: the value itself, or in
// linear display 10^(L / 20) (times 2E-5 for sound pressure). NaN for a
// missing value.
double DisplayLevel(double level, int kind, bool linear);
// Fills the levels of the drawn rows. With hold, the range is the given one
// and a level below it is drawn as 0.99 minimum, one above it as 1.01
// maximum; without, the range is that of the levels. A missing level takes
// no part in the range: it is a gap (NaN), or with missingBelow (a narrow
// band line of amplitude 0) it lies below the range (minus infinity).
ChartData FillChartData(const CTlxRpmData& set, int skip, bool linear, bool hold, double holdMinimum,
                        double holdMaximum, bool missingBelow = false);

// The cell of a drawn point: from its abscissa and RPM to the next drawn
// ones; the last cell of a row or column is as wide as the one before
// (on a logarithmic frequency axis: the same ratio).
struct Cell {
    double f0 = 0.0, f1 = 0.0, r0 = 0.0, r1 = 0.0;
};
Cell CellOf(const CTlxRpmData& set, const ChartData& data, int drawnRow, int point, bool logFrequency);

// The legend: 23 labels from the minimum to the maximum in the steps of the
// colour bands, "%8.1e" in linear display, "%.1f" in dB; the colour bar
// runs over exactly that range.
QStringList LegendLabels(double minimum, double maximum, bool linear);
double LegendStep(double minimum, double maximum);

// Captions of the chart by kind (2 sound pressure, else vibration: velocity,
// or acceleration when the set holds acceleration) and display.
QString TitleText(int kind, bool linear, const QString& name, bool acceleration = false);
QString SubtitleText(int kind, bool linear, bool acceleration = false);
// The physical unit of a set's values in linear display: "Pa", "m/s" or "m/s2".
QString LinearUnit(int kind, bool acceleration);
// The titles of the horizontal and the vertical axis.
QString HorizontalAxisTitle(int orientation);
QString VerticalAxisTitle(int orientation);

// Whether the frequency axis is logarithmic: octave-band mode and a first
// abscissa value other than 0.
bool IsLogFrequencyAxis(bool octaveBand, const CTlxRpmData& set);
// The frequency range shown for a stored range: it ends where the cell of
// the last point at or below the maximum that is drawn in some row (not a
// gap) ends, so that the last band shows whole and empty bands above it
// take no room; on a logarithmic axis it starts at the whole decade below
// the minimum.
void FrequencyAxisRange(const CTlxRpmData& set, const ChartData& data, double minimum, double maximum,
                        bool logarithmic, double& lo, double& hi);
// The RPM range shown for a stored range: it ends where the cell of the
// last drawn row at or below the maximum ends, so that the last drawn row
// shows whole.
void RpmAxisRange(const CTlxRpmData& set, const ChartData& data, double minimum, double maximum, double& lo,
                  double& hi);

// The point and row under a frequency and RPM: the highest abscissa index
// whose value is at most the frequency and the highest row (drawn or not)
// whose RPM is at most the RPM, each searched from the last.
struct Hit {
    bool hit = false;
    int row = -1;
    int point = -1;
};
Hit HitTest(const CTlxRpmData& set, double frequency, double rpm);
// The read-out of a level (stored dB value) at a frequency and RPM.
QString ReadoutText(double level, int kind, bool linear, double frequency, double rpm, bool acceleration = false);

// The cross-hair: two lines, placed in graph values (h horizontal, v
// vertical) with the orientation they were placed with. -1 in both values
// means none. Tracking: -1 none, 1 the horizontal line follows the mouse,
// 0 the vertical one.
class CCrosshair {
public:
    enum Lines { kVerticalOnly = 0, kHorizontalOnly = 1, kBoth = -1 };
    enum HotSpot { kPlain = 0, kHorizontalLine = 9, kVerticalLine = 10 };

    bool IsShown() const { return m_h != -1.0 || m_v != -1.0; }
    double H() const { return m_h; }
    double V() const { return m_v; }
    int Orientation() const { return m_orientation; }
    int Tracking() const { return m_tracking; }
    void SetTracking(int mode) { m_tracking = mode; }
    void SetOrientation(int orientation) { m_orientation = orientation; }

    // Places the lines (kBoth, or only the tracked one, the other keeping
    // its value) in the document's orientation; outside the document's
    // stored axis ranges the cross-hair is hidden and tracking ends. True
    // when it is shown.
    bool Set(const CTlxWaterFallDoc& doc, double h, double v, int lines);
    // Before a rebuild: values placed in the other orientation are swapped,
    // then placed again with both lines (hidden when now outside).
    bool Replace(const CTlxWaterFallDoc& doc);
    // A click on the chart: on a line the tracking changes; a plain click
    // ends tracking and places the cross-hair unless click mode is set.
    // True when the cross-hair is to be placed at the mouse.
    bool OnClick(int hotSpot, bool clickMode);

    // "  %.1f Hz " / "%.1f RPM" of h and v in orientation 0, "  %.1f RPM " /
    // "%.1f Hz" in orientation 1.
    QString HorizontalLabel() const;
    QString VerticalLabel() const;

    static bool IsInAxisRange(const CTlxWaterFallDoc& doc, int orientation, double h, double v);

private:
    int m_orientation = 0;
    int m_tracking = -1;
    double m_h = -1.0;
    double m_v = -1.0;
};

// The document's RPM axis range becomes the span of the drawn rows (the
// RPM of row 0 to that of the last drawn row); nothing without rows.
void StoreDrawnRpmSpan(CTlxWaterFallDoc& doc, const CTlxRpmData& set, const ChartData& data);
// The stored frequency and RPM axis ranges, taken from the data and stored
// when both limits of an axis are -1.
void ResolveAxisRanges(CTlxWaterFallDoc& doc);

} // namespace waterfall
