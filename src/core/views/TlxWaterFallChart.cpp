/*
 * Turns an RPM spectra set into what a waterfall chart needs: the rows to draw, levels, colours,
 * cell edges, axis ranges and texts, and the way back from a chart position to a row and point.
 * FillChartData begins the path by choosing rows with DrawnRows and converting levels with
 * DisplayLevel; CellOf and the axis range functions then combine its result with the same set,
 * which must not change in between. A drawn row is a position in data.rows, not a row number of
 * the set. The searches by frequency or RPM expect ascending values. The cross-hair works in axis
 * values and takes its limits from the document.
 */
#include "core/views/TlxWaterFallChart.h"

#include "core/views/TlxWaterFallDoc.h"
#include "platform/Format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace waterfall {

const float kContourColours[kColourCount][3] = {
    {0.00f, 0.15f, 0.52f}, {0.00f, 0.15f, 0.73f}, {0.00f, 0.15f, 0.99f}, {0.00f, 0.34f, 1.00f},
    {0.00f, 0.46f, 1.00f}, {0.00f, 0.60f, 1.00f}, {0.00f, 0.73f, 1.00f}, {0.00f, 0.88f, 0.99f},
    {0.00f, 0.84f, 0.78f}, {0.00f, 0.76f, 0.58f}, {0.00f, 0.73f, 0.45f}, {0.00f, 0.76f, 0.28f},
    {0.00f, 0.85f, 0.22f}, {0.19f, 0.91f, 0.06f}, {0.58f, 0.87f, 0.17f}, {0.75f, 0.91f, 0.07f},
    {0.90f, 0.95f, 0.07f}, {0.98f, 0.98f, 0.27f}, {0.92f, 0.85f, 0.00f}, {0.95f, 0.72f, 0.00f},
    {0.96f, 0.50f, 0.00f}, {0.98f, 0.20f, 0.16f},
};

Rgb ContourColour(int index)
{
    const float* c = kContourColours[std::clamp(index, 0, kColourCount - 1)];
    const auto channel = [](float component) { return static_cast<int>(component * 255.0f); };
    return {channel(c[0]), channel(c[1]), channel(c[2])};
}

double LegendStep(double minimum, double maximum)
{
    return (maximum - minimum) / kColourCount;
}

// Splits the range into equal bands. With 22 colours and a range of 40 to 84 the step is 2, so a
// level of 57 gives 8.5 and lands in band 8. A level of exactly 84 gives 22 and is held at 21, the
// last band.
int ColourIndex(double level, double minimum, double maximum)
{
    if (std::isnan(level))
        return -1;
    const double step = LegendStep(minimum, maximum);
    // Written as a negation so that a NaN step is caught along with an empty or reversed range.
    if (!(step > 0.0))
        return 0;
    const double band = std::floor((level - minimum) / step);
    if (!(band > 0.0))
        return 0;
    // The comparison is made on the double, since converting an infinite or very large value to
    // int is undefined.
    return band >= kColourCount - 1 ? kColourCount - 1 : static_cast<int>(band);
}

namespace {
// The distance between two drawn rows. A skip that leaves out every row
// after the first (INT_MAX included, whose skip + 1 an int cannot hold)
// is a stride past the last row.
int RowStride(int rowCount, int skip)
{
    // The skip counts the rows left out between two drawn ones: 2 gives a stride of 3.
    if (skip <= 0)
        return 1;
    return skip >= rowCount - 1 ? std::max(rowCount, 1) : skip + 1;
}
} // namespace

std::vector<int> DrawnRows(int rowCount, int skip)
{
    std::vector<int> rows;
    if (rowCount <= 0)
        return rows;
    const int stride = RowStride(rowCount, skip);
    rows.reserve(static_cast<std::size_t>(GetDrawnRowCount(rowCount, skip)));
    // r < rowCount - stride keeps r + stride within the int range.
    for (int r = 0;; r += stride) {
        // The test follows the push, so row 0 is always drawn. Ten rows at stride 3 give 0, 3, 6
        // and 9, and 9 ends the loop because it is not below 7.
        rows.push_back(r);
        if (r >= rowCount - stride)
            break;
    }
    return rows;
}

int GetDrawnRowCount(int rowCount, int skip)
{
    if (rowCount <= 0)
        return 0;
    const int stride = RowStride(rowCount, skip);
    // Must agree with the loop in DrawnRows: ten rows at stride 3 give 9 / 3 + 1 = 4.
    return (rowCount - 1) / stride + 1;
}

double DisplayLevel(double level, int kind, bool linear)
{
    // The missing marker is a stored level, so it is compared before any conversion to a linear
    // value.
    if (level == CTlxWaterFallDoc::kMissingLevel || std::isnan(level))
        return std::numeric_limits<double>::quiet_NaN();
    return linear ? CTlxWaterFallDoc::ValueOf(kind, level) : level;
}

ChartData FillChartData(const CTlxRpmData& set, int skip, bool linear, bool hold, double holdMinimum,
                        double holdMaximum, bool missingBelow)
{
    ChartData data;
    data.rows = DrawnRows(set.GetRowCount(), skip);
    data.points = set.GetPointCount();
    // Levels are appended row after row, data.points to a row, in the order of data.rows.
    data.levels.reserve(data.rows.size() * static_cast<std::size_t>(data.points));
    if (hold) {
        data.minimum = holdMinimum;
        data.maximum = holdMaximum;
    }
    const int kind = set.GetKind();
    for (int row : data.rows) {
        for (int j = 0; j < data.points; ++j) {
            double v = DisplayLevel(set.GetValue(row, j), kind, linear);
            if (std::isnan(v)) {
                // Minus infinity is no longer NaN: ColourIndex puts it in the lowest band of a
                // finite range, and FrequencyAxisRange counts the point as drawn. It touches
                // neither hasLevels nor the limits, so it cannot drag the minimum down.
                if (missingBelow)
                    v = -std::numeric_limits<double>::infinity();
            } else {
                data.hasLevels = true;
                if (hold) {
                    if (v < holdMinimum)
                        v = 0.99 * holdMinimum;
                    else if (v > holdMaximum)
                        v = 1.01 * holdMaximum;
                } else {
                    data.minimum = std::min(data.minimum, v);
                    data.maximum = std::max(data.maximum, v);
                }
            }
            data.levels.push_back(v);
        }
    }
    return data;
}

namespace {

// The far edge of entry i of n ordered coordinates: the next one, or for the
// last one a step (or ratio) as large as the one before.
double FarEdge(const std::vector<double>& at, std::size_t i, bool logarithmic)
{
    // For the last of 100 and 125 the edge is 125 * 1.25 = 156.25 on a logarithmic axis and 150 on
    // a linear one. A lone 100 ends at 200 or 101.
    if (i + 1 < at.size())
        return at[i + 1];
    if (at.size() >= 2) {
        const double a = at[at.size() - 2], b = at.back();
        if (logarithmic && a > 0.0 && b > 0.0)
            return b * (b / a);
        return b + (b - a);
    }
    return logarithmic && at[i] > 0.0 ? at[i] * 2.0 : at[i] + 1.0;
}

} // namespace

Cell CellOf(const CTlxRpmData& set, const ChartData& data, int drawnRow, int point, bool logFrequency)
{
    Cell cell;
    const auto p = static_cast<std::size_t>(point);
    cell.f0 = set.GetAbscissa(point);
    cell.f1 = FarEdge(set.GetAbscissaArray(), p, logFrequency);
    // Only the neighbours matter: the drawn row and the ones beside it.
    const auto k = static_cast<std::size_t>(drawnRow);
    cell.r0 = set.GetRpm(data.rows[k]);
    // The cell reaches to the next drawn row and so covers the skipped ones: with RPMs 1000, 1100
    // and 1200 and a skip of 1, the first cell runs from 1000 to 1200.
    if (k + 1 < data.rows.size()) {
        cell.r1 = set.GetRpm(data.rows[k + 1]);
    } else if (k >= 1) {
        // The last drawn row has no successor and repeats the step before it, so 1000 and 1200 end
        // at 1400.
        const double before = set.GetRpm(data.rows[k - 1]);
        cell.r1 = cell.r0 + (cell.r0 - before);
    } else {
        cell.r1 = cell.r0 + 1.0;
    }
    return cell;
}

QStringList LegendLabels(double minimum, double maximum, bool linear)
{
    const double step = LegendStep(minimum, maximum);
    const QString format = linear ? QStringLiteral("%8.1e") : QStringLiteral("%.1f");
    QStringList labels;
    // One label more than there are colours, as the labels name the band edges. Multiplying by k
    // avoids the rounding error that repeated adding would build up.
    for (int k = 0; k <= kColourCount; ++k)
        labels << Sprintf(format, {minimum + k * step});
    return labels;
}

QString TitleText(int kind, bool linear, const QString& name, bool acceleration)
{
    QString format;
    // Pressure is tested first, so the acceleration mark has no effect on it; any other kind is
    // titled as vibration.
    if (kind == CTlxWaterFallDoc::kPressure)
        format = linear ? QStringLiteral("Pressure[%s]") : QStringLiteral("SPL[%s]");
    else if (acceleration)
        format = linear ? QStringLiteral("Acceleration[%s]") : QStringLiteral("VAL[%s]");
    else
        format = linear ? QStringLiteral("Vibration[%s]") : QStringLiteral("VVL[%s]");
    return Sprintf(format, {name});
}

QString SubtitleText(int kind, bool linear, bool acceleration)
{
    if (linear)
        return LinearUnit(kind, acceleration);
    if (kind == CTlxWaterFallDoc::kPressure)
        return QStringLiteral("dB (ref=2E-5Pa)");
    return acceleration ? QStringLiteral("dB (ref=1m/s2)") : QStringLiteral("dB (ref=1m/s)");
}

QString LinearUnit(int kind, bool acceleration)
{
    if (kind == CTlxWaterFallDoc::kPressure)
        return QStringLiteral("Pa");
    return acceleration ? QStringLiteral("m/s2") : QStringLiteral("m/s");
}

QString HorizontalAxisTitle(int orientation)
{
    return orientation == 0 ? QStringLiteral("Freq.[Hz]") : QStringLiteral("RPM");
}

QString VerticalAxisTitle(int orientation)
{
    return orientation == 0 ? QStringLiteral("RPM") : QStringLiteral("Freq.[Hz]");
}

bool IsLogFrequencyAxis(bool octaveBand, const CTlxRpmData& set)
{
    // Zero has no place on a logarithmic axis. Testing the first point is enough for an ascending
    // abscissa that starts at or above zero.
    return octaveBand && set.GetPointCount() > 0 && set.GetAbscissa(0) != 0.0;
}

// Ends the axis at the edge of the last drawn cell. Take points 100, 125, 160 and 200 and a
// maximum of 160: if 160 has a level in some drawn row, hi is 200; if it has none but 125 does, hi
// is 160. With no point at or below the maximum, hi stays the maximum.
void FrequencyAxisRange(const CTlxRpmData& set, const ChartData& data, double minimum, double maximum,
                        bool logarithmic, double& lo, double& hi)
{
    lo = minimum;
    hi = maximum;
    const std::vector<double>& at = set.GetAbscissaArray();
    const auto drawn = [&data](std::size_t j) {
        if (j >= static_cast<std::size_t>(data.points))
            return false;
        for (std::size_t k = 0; k < data.rows.size(); ++k)
            if (!std::isnan(data.Level(static_cast<int>(k), static_cast<int>(j))))
                return true;
        return false;
    };
    // The last point within the range, and the last one drawn among them.
    std::size_t last = at.size();
    for (std::size_t j = at.size(); j-- > 0;)
        if (at[j] <= maximum) {
            last = j;
            break;
        }
    if (last < at.size()) {
        // If no point has a level, the end stays at the last point within the range.
        std::size_t end = last;
        for (std::size_t j = last + 1; j-- > 0;)
            if (drawn(j)) {
                end = j;
                break;
            }
        // The cell of a drawn point ends where the next point begins.
        hi = FarEdge(at, end, logarithmic);
        // Levels that all lie below the minimum would turn the range round, so the undrawn points
        // count again here.
        if (hi <= lo)
            hi = std::max(maximum, FarEdge(at, last, logarithmic));
    }
    // The lower end drops to a power of ten, 25 to 10 for example. This comes after the check of
    // hi against lo, which a smaller lo cannot upset.
    if (logarithmic && minimum > 0.0)
        lo = std::pow(10.0, std::floor(std::log10(minimum)));
}

void RpmAxisRange(const CTlxRpmData& set, const ChartData& data, double minimum, double maximum, double& lo,
                  double& hi)
{
    lo = minimum;
    hi = maximum;
    for (std::size_t k = data.rows.size(); k-- > 0;)
        if (set.GetRpm(data.rows[k]) <= maximum) {
            // Only r1 is wanted, but CellOf also reads abscissa point 0, so the set needs at least
            // one point. Taking the larger value keeps the axis from ending below the maximum
            // asked for.
            hi = std::max(hi, CellOf(set, data, static_cast<int>(k), 0, false).r1);
            break;
        }
}

// Finds the cell whose lower edges lie at or below the position: with points 100, 125 and 160, 130
// Hz gives point 1. There is no upper limit, so anything past the last point or row hits the last
// one. It searches all rows of the set, including those a skip leaves undrawn.
Hit HitTest(const CTlxRpmData& set, double frequency, double rpm)
{
    Hit hit;
    for (int j = set.GetPointCount() - 1; j >= 0; --j)
        if (set.GetAbscissa(j) <= frequency) {
            hit.point = j;
            break;
        }
    for (int r = set.GetRowCount() - 1; r >= 0; --r)
        if (set.GetRpm(r) <= rpm) {
            hit.row = r;
            break;
        }
    hit.hit = hit.point >= 0 && hit.row >= 0;
    return hit;
}

QString ReadoutText(double level, int kind, bool linear, double frequency, double rpm, bool acceleration)
{
    // The fraction is cut off, so 31.5 Hz reads as 31Hz.
    const int f = static_cast<int>(frequency);
    const int r = static_cast<int>(rpm);
    if (!linear)
        return Sprintf(QStringLiteral("%.1fdB at %dHz, %dRPM"), {level, f, r});
    // Expects the stored level, not the result of DisplayLevel, because the conversion is done
    // here. The unit becomes part of the format and must not contain a percent sign.
    return Sprintf(QStringLiteral("%9.3e") + LinearUnit(kind, acceleration) + QStringLiteral(" at %dHz, %dRPM"),
                   {CTlxWaterFallDoc::ValueOf(kind, level), f, r});
}

// ---------------------------------------------------------------- cross-hair

bool CCrosshair::IsInAxisRange(const CTlxWaterFallDoc& doc, int orientation, double h, double v)
{
    const auto within = [](double lo, double hi, double x) { return lo <= x && x <= hi; };
    // Orientation 0 has frequency across and RPM upwards; any other value swaps the two.
    const double f = orientation == 0 ? h : v;
    const double r = orientation == 0 ? v : h;
    return within(doc.m_dFreqAxisMin, doc.m_dFreqAxisMax, f) && within(doc.m_dRpmAxisMin, doc.m_dRpmAxisMax, r);
}

bool CCrosshair::Set(const CTlxWaterFallDoc& doc, double h, double v, int lines)
{
    m_orientation = doc.m_nOrientation;
    // A tracked line moves alone: the other keeps its place.
    if (lines == kHorizontalOnly && IsShown())
        h = m_h;
    else if (lines == kVerticalOnly && IsShown())
        v = m_v;
    if (!IsInAxisRange(doc, m_orientation, h, v)) {
        // A position outside the axes resets both lines and ends the tracking, even if just one of
        // them was moved.
        m_h = m_v = -1.0;
        m_tracking = -1;
        return false;
    }
    m_h = h;
    m_v = v;
    return true;
}

bool CCrosshair::Replace(const CTlxWaterFallDoc& doc)
{
    // The swap has to come before Set, which overwrites m_orientation; without it a frequency
    // would be checked against the RPM range.
    if (doc.m_nOrientation != m_orientation)
        std::swap(m_h, m_v);
    return Set(doc, m_h, m_v, kBoth);
}

// m_tracking is 1 for the horizontal line, 0 for the vertical one and -1 for none. A click on
// either line picks it up if none is tracked and otherwise lets go, whichever was held. True comes
// back just for a click off both lines outside click mode, which also ends the tracking.
bool CCrosshair::OnClick(int hotSpot, bool clickMode)
{
    if (hotSpot == kHorizontalLine) {
        m_tracking = m_tracking == -1 ? 1 : -1;
        return false;
    }
    if (hotSpot == kVerticalLine) {
        m_tracking = m_tracking != -1 ? -1 : 0;
        return false;
    }
    if (clickMode)
        return false;
    m_tracking = -1;
    return true;
}

QString CCrosshair::HorizontalLabel() const
{
    return Sprintf(m_orientation == 0 ? QStringLiteral("  %.1f Hz ") : QStringLiteral("  %.1f RPM "), {m_h});
}

QString CCrosshair::VerticalLabel() const
{
    return Sprintf(m_orientation == 0 ? QStringLiteral("%.1f RPM") : QStringLiteral("%.1f Hz"), {m_v});
}

// ---------------------------------------------------------------- axis ranges

void StoreDrawnRpmSpan(CTlxWaterFallDoc& doc, const CTlxRpmData& set, const ChartData& data)
{
    if (data.rows.empty())
        return;
    // Row 0 is the first one drawn at any skip. The last drawn row can lie before the last row of
    // the set: ten rows with a skip of 3 end at row 8.
    doc.m_dRpmAxisMin = set.GetRpm(0);
    doc.m_dRpmAxisMax = set.GetRpm(data.rows.back());
}

void ResolveAxisRanges(CTlxWaterFallDoc& doc)
{
    double lo = 0.0, hi = 0.0;
    // Both ends at -1 mean the range is not set yet; a range with one end at -1 is kept. If the
    // document has no data range, the marks stay and a later call can still fill them.
    if (doc.m_dFreqAxisMin == -1.0 && doc.m_dFreqAxisMax == -1.0 && doc.GetFreqDataRange(lo, hi)) {
        doc.m_dFreqAxisMin = lo;
        doc.m_dFreqAxisMax = hi;
    }
    if (doc.m_dRpmAxisMin == -1.0 && doc.m_dRpmAxisMax == -1.0 && doc.GetRpmDataRange(lo, hi)) {
        doc.m_dRpmAxisMin = lo;
        doc.m_dRpmAxisMax = hi;
    }
}

} // namespace waterfall
