#pragma once
// The numbers of the cavity power-contribution window: for one cavity of an
// RPM analysis, how much each contributing subsystem adds to its sound
// pressure level, in three presentations:
//   mode 0  SPL shares [dB]: rate [%] x total SPL x 0.01, so that the
//           stacked bars add up to the total SPL;
//   mode 1  the rates [%];
//   mode 2  the SPL each contributor alone would give in the cavity, from
//           its power, with the overall level of all contributors and the
//           overall level of those the user did not select.
// Each runs over frequency at one RPM (axis 0) or over RPM at one band
// (axis 1). The bar and line colours and the hover test of the stacked
// chart are here too, so that the window only draws.
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <vector>

class CAnalysisProject;
class CModelProject;
class CHSEAPowerContribution;
class CZuRpmFunc;
class CZuRpmPcFunc;
class CZuRpmResultData;

namespace CavPc {

// rho c^2 of air (1.21 kg/m3, 343 m/s), 2 pi, 1 / (20 uPa)^2.
constexpr double kRhoC2 = 343.0 * 343.0 * 1.21;
constexpr double kTwoPi = 6.28318530717959;
constexpr double kInvRefSquared = 2.5e9;
// The value of a share with no rate; shown as a missing value.
constexpr double kNoShare = 1e-10;

// A mode-0 / mode-1 value of a contributor: its rate (mode 1) or its share
// of the total SPL (mode 0) when the rate is above 0, else kNoShare.
double ShareValue(int mode, double rate, double totalSpl);

// The mean square pressure over (20 uPa)^2 that a power P [W] at the band
// centre f keeps in a cavity of loss factor eta and volume V [m3]:
// E = P / (2 pi f), p^2 = E / eta x rho c^2 / V. NaN (a missing value) when
// eta, V or f is not above 0.
double PressureRatio(double power, double frequency, double eta, double volume);
// 10 log10 of a pressure ratio.
double RatioToLevel(double ratio);

// Mode 2 over the points of a display. powers[r][p] is the power of
// contributor r at point p; include[r] is 0 for a contributor the user
// selected (left out of the second overall level). Gives one row per
// contributor and then "O.A." and "O.A.(Excluding Selected Data)": a
// contributor without power at a point gets 0, one whose point has no valid
// eta or volume NaN and nothing in the overall levels; an overall level
// with nothing in it stays 0.
struct Mode2Point {
    double frequency = 0.0;
    double eta = 0.0;
};
std::vector<std::vector<double>> Mode2Values(const std::vector<std::vector<double>>& powers,
                                             const std::vector<Mode2Point>& points, double volume,
                                             const std::vector<int>& include);

// The row of the stacked chart under a position in chart units (x counts
// points from 1, y is the value axis); values[r][p] are the rows' values.
// -1 when the position lies outside the stack or the point range.
int HoverRow(const std::vector<std::vector<double>>& values, double x, double y);

// The volume of the model's cavity of that name (a wave suffix is allowed);
// 0 for a structure, an unknown name or no model.
double CavityVolumeIn(const CModelProject* model, const QString& name);

// A 15-bit pseudo-random generator (0 to 32767), reseeded for each drawing
// so that the colours repeat.
class CRandom15 {
public:
    explicit CRandom15(unsigned seed = 1) : m_state(seed) {}
    void Seed(unsigned seed) { m_state = seed; }
    int Next();

private:
    unsigned m_state;
};

// Hue (degrees), saturation and value (0 to 255) to a window colour
// (0x00BBGGRR), 60-degree sectors from red.
COLORREF HsvToColor(int hue, int saturation, int value);
// The position of the first row whose structure flag differs from row 0's;
// -1 when all rows are alike.
int TypeBoundary(const std::vector<bool>& structure);
// The bar colours of the rows: the generator seeded with 2, row j takes
// hue rand() x 300 / 32767 + 30, saturation 255 up to the type boundary,
// else 32 (cumulative display) or 80, value 255.
std::vector<COLORREF> BarColors(int rows, int boundary, bool cumulative);

// The numbers of one display.
struct Display {
    // The row names (in mode 2 with the two overall rows at the end).
    QStringList rows;
    // The points' data indexes (band centres for axis 0, RPMs for axis 1).
    std::vector<double> index;
    // values[row][point].
    std::vector<std::vector<double>> values;
};

// The data of one cavity's power-contribution function.
class CCavPcCalc {
public:
    // The function (its owner the RPM result data, whose owner the analysis
    // project) and the cavity name.
    CCavPcCalc(CZuRpmPcFunc* function, const QString& cavity);

    CZuRpmPcFunc* GetFunction() const { return m_function; }
    const QString& GetCavity() const { return m_cavity; }
    CZuRpmResultData* GetResultData() const;
    CAnalysisProject* GetProject() const;

    // The cavity's total SPL per RPM: an SPL result of the cavity under the
    // result data is reused, else it is calculated and added to the tree.
    CZuRpmFunc* ObtainTotalSpl();
    void SetTotalSpl(CZuRpmFunc* spl) { m_spl = spl; }
    CZuRpmFunc* GetTotalSpl() const { return m_spl; }

    // The first-index list: "%g RPM" of every RPM (axis 0) or "%g Hz" of
    // every band of the first RPM's table (axis 1).
    QStringList EntryTexts(int axis) const;
    // The contributor rows of a display: every subsystem whose power at
    // the first band of the table (RPM entry for axis 0, the first RPM for
    // axis 1) is not 0.
    QStringList Contributors(int axis, int entry) const;

    // The cavity's volume from the model (0 when unknown).
    double CavityVolume() const;
    // The cavity's intrinsic loss factor at RPM i in an analysis band.
    double CavityEta(int rpm, int band) const;

    // The display of a mode, axis and entry; include as for Mode2Values
    // (missing entries count as 1). Empty without a function.
    Display Compute(int mode, int axis, int entry, const std::vector<int>& include) const;

private:
    const CHSEAPowerContribution* Table(int rpm) const;
    double TotalSpl(int rpm, int band) const;
    // Whether the total SPL is still under the result data.
    bool HoldsTotalSpl() const;

    CZuRpmPcFunc* m_function;
    QString m_cavity;
    CZuRpmFunc* m_spl = nullptr;
};

} // namespace CavPc
