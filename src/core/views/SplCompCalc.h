#pragma once
// The numbers of the two SPL comparison windows of an RPM analysis:
//  - by single input power: the energy of one target cavity that each
//    source's input power alone causes, per RPM point and band, turned into
//    levels, split into stacked shares (dB or percent) and summed into
//    "O.A." and "O.A.(Excluding Selected Data)";
//  - structure-borne / air-borne: the target's levels by single source added
//    energetically into the groups "Structure", "Acoustic" and "O.A.".
// One axis (frequency or RPM) runs along the charts and the table; the other
// is held at one value. The windows only draw what these classes give.
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>
#include <vector>

class CZuRpmMultiVecFunc;

namespace SplComp {

// The value the line chart takes for a missing point (the largest
// single-precision number).
constexpr double kMissingPoint = 3.4028234663852886e38;
// The level of an energy whose product with the level factor is not above 0.
constexpr double kInvalidLevel = -307.0;
// A stacked share not above this is drawn as this (nothing visible).
constexpr double kMinShare = 1e-10;
// Window colours (0x00BBGGRR).
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kNavy = 0x800000;
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kGreen = 0x008000;

extern const QString kOverall;         // "O.A."
extern const QString kOverallExcluded; // "O.A.(Excluding Selected Data)"

// k = rho c^2 / (V p0^2) of a cavity of volume V [m3] (air 1.21 kg/m3,
// 343 m/s, p0 = 20 uPa); 0 when V is not above 0.
double LevelFactor(double volume);
// 10 log10(E k) [dB]; kInvalidLevel when E k is not above 0 (a target that
// is not a cavity has k = 0, so all its levels are invalid).
double Level(double energy, double factor);

// A level as the tables show it: the general format with that precision, or
// "---" when it has none.
QString FormatLevel(double level, bool valid, int precision = 2);

// The grid as clipboard text: every cell followed by a tab, every row ended
// by CR LF.
QString ClipboardText(const std::vector<QStringList>& rows);

struct AxisRange {
    double lower = 0.0;
    double upper = 0.0;
};
// A logarithmic frequency axis over whole decades: 10^floor(log10(min)) to
// 10^ceil(log10(max)), each bound 0 when its extent is not above 0.
AxisRange DecadeRange(double min, double max);
// The level axis: 10^floor(log10(min)) (0 when min is not above 0) to
// 10 x ceil(max / 10).
AxisRange LevelRange(double min, double max);

// The stacked shares of the sources over the points of a display.
// values[s][i] is source s's energy at point i, overall[i] their sum,
// structural[s] its kind. Per kind and point, P is the sum of the kind's
// non-negative values and N that of the absolute values of its negative
// ones; factor = 1 - N/P (0 when P is 0); h = factor x value / overall.
// Mode 1 gives h x 100 [%], mode 0 Level(overall, k) x h [dB]. A share not
// above kMinShare (also at a point whose overall energy is 0) is kMinShare.
std::vector<std::vector<double>> Shares(const std::vector<std::vector<double>>& values,
                                        const std::vector<double>& overall, const std::vector<bool>& structural,
                                        int mode, double factor);

// The area chart's series colours: the 15-bit generator seeded with 2, one
// hue per source in order (30 to 330 degrees), saturation 255 for
// structural sources and 80 for the others (32 with the running sums
// drawn), value 255.
std::vector<COLORREF> ShareColors(const std::vector<bool>& structural, bool cumulative);

// One entry of a comparison: a source or a group with its function over
// RPM rows and bands, its values along the current axis and how it is drawn.
struct CDataStruct {
    std::vector<double> values;
    std::vector<std::vector<double>> function; // [rpm row][band]; empty for the overall entries
    QString name;
    int shown = 1;
    int lineStyle = 0;
    COLORREF baseColor = 0;
    COLORREF drawnColor = 0;
};

// The line chart of the shown entries: y[e] has one value per x point
// (kMissingPoint for a gap), empty for an entry that is not shown; the
// extents are over the x points and the valid levels of the shown entries.
struct LineData {
    std::vector<double> x;
    std::vector<std::vector<double>> y;
    double xMin = kMissingPoint;
    double xMax = -kMissingPoint;
    double yMin = kMissingPoint;
    double yMax = -kMissingPoint;
};

// What both comparisons share: the RPM points and bands, the axis mode
// (0: x axis frequency at a fixed RPM, 1: x axis RPM in a fixed band), the
// fixed index and the entries.
class CCompCalcBase {
public:
    virtual ~CCompCalcBase() = default;

    bool HasData() const { return !m_rpms.empty(); }
    const std::vector<double>& Rpms() const { return m_rpms; }
    const std::vector<double>& Freqs() const { return m_freqs; }
    int GetAxisMode() const { return m_axis; }
    // Another axis mode; the fixed index goes back to 0.
    void SetAxisMode(int mode);
    int GetFixedIndex() const { return m_fixed; }
    // Ignored out of range.
    void SetFixedIndex(int index);
    // The points along the x axis and their values (band centres or RPMs).
    int PointCount() const;
    std::vector<double> XValues() const;
    // The values of the fixed axis as the drop-down list shows them ("%g").
    QStringList FixedValueTexts() const;

    const std::vector<CDataStruct>& Entries() const { return m_entries; }
    std::vector<CDataStruct>& Entries() { return m_entries; }
    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    QStringList EntryNames() const;

    // Takes the entries' values along the current axis and their colours.
    virtual void Recompute() = 0;
    // The level of entry e at point i; false when it has none.
    virtual bool LevelAt(int e, int i, double& level) const = 0;

    // The table: row 0 the entry names after an empty corner, then one row
    // per point with "%g" of its x value and the levels of the shown
    // entries (empty cells for the others).
    std::vector<QStringList> TableCells(int precision = 2) const;
    LineData Lines() const;

protected:
    // The entry's values along the axis from its function.
    void TakeValues(CDataStruct& entry) const;
    // Reads the RPM points and band centres of a table (none for null).
    void ReadAxes(const CZuRpmMultiVecFunc* table);

    std::vector<double> m_rpms;
    std::vector<double> m_freqs;
    int m_axis = 0;
    int m_fixed = 0;
    std::vector<CDataStruct> m_entries;
};

// The comparison by single input power: one entry per source (energies in
// J), then "O.A." and "O.A.(Excluding Selected Data)".
class CSplBySingleIPCalc : public CCompCalcBase {
public:
    // Copies the energies of the table (the table stays the caller's); each
    // source column is found by name in the first RPM point's vector.
    void SetEnergyTable(const CZuRpmMultiVecFunc* table);
    void SetLevelFactor(double factor) { m_factor = factor; }
    double GetLevelFactor() const { return m_factor; }
    int SourceCount() const { return m_sources; }
    QStringList SourceNames() const;

    // The entry indexes the user selected, in selection order.
    const std::vector<int>& Selection() const { return m_selection; }
    // Appends an entry index; false when it is there already or out of range.
    bool AddToSelection(int entry);
    void ClearSelection() { m_selection.clear(); }

    void Recompute() override;
    bool LevelAt(int e, int i, double& level) const override;
    // The stacked shares of the sources along the axis (see Shares).
    std::vector<std::vector<double>> SourceShares(int mode, const std::vector<bool>& structural) const;

private:
    double m_factor = 0.0;
    int m_sources = 0;
    std::vector<int> m_selection;
};

// The structure-borne / air-borne comparison: "Structure", "Acoustic" and
// "O.A." (levels in dB, HUGE_VAL where a group has none).
class CStAcSplCalc : public CCompCalcBase {
public:
    using NameTest = std::function<bool(const QString&)>;
    // Builds the three group functions from a table of levels by single
    // source (HUGE_VAL: no level); the table is not kept.
    void SetSplTable(const CZuRpmMultiVecFunc* table, const NameTest& isStructure, const NameTest& isAcoustic);
    // The highlighted entry, -1 for none; out-of-range indexes count as none.
    int GetSelectedEntry() const { return m_selected; }
    void SetSelectedEntry(int entry);

    void Recompute() override;
    bool LevelAt(int e, int i, double& level) const override;

private:
    int m_selected = -1;
};

} // namespace SplComp
