/*
 * Turns the power-contribution tables of one cavity into display rows, one per contributing
 * subsystem, with a value for each band or each RPM. Compute picks the points along the chosen
 * axis and finds each subsystem by name. Mode 2 converts powers to levels with the cavity's loss
 * factor and volume and adds two overall rows; other modes use the rates, scaled by the total SPL
 * except in mode 1. Compute does not start the SPL calculation, so ObtainTotalSpl has to run first
 * for the scaled shares. The free functions hold the arithmetic, the hit test and the bar colours.
 */
#include "core/views/CavPcCalc.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/GfxUtil.h"
#include "platform/NumberText.h"
#include "core/elements/ZuData.h"
#include "core/elements/ZuStringList.h"
#include "core/model/ModelProject.h"
#include "core/model/SEAModelData.h"
#include "core/modeldb/ModelData.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CavPc {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Searches by name, as slot numbers need not agree between the tables of different RPMs. The first
// match wins; -1 means the table lacks the subsystem.
int SlotOf(const CHSEAPowerContribution& table, const QString& name)
{
    for (int k = 0; k < table.GetSubsystemCount(); ++k)
        if (table.GetRowSubsystemName(k) == name)
            return k;
    return -1;
}
} // namespace

double ShareValue(int mode, double rate, double totalSpl)
{
    // Written as a negation so that a NaN rate also ends as no share.
    if (!(rate > 0.0))
        return kNoShare;
    // The rate is a percentage: 25 with a total of 80 gives 25 in mode 1 and 20 otherwise.
    return mode == 1 ? rate : rate * totalSpl * 0.01;
}

// Solves the power balance, power = 2 pi f * eta * energy, for the energy and turns it into a
// squared pressure ratio. The result stays linear so that contributions can be added before
// RatioToLevel is applied.
double PressureRatio(double power, double frequency, double eta, double volume)
{
    // A missing loss factor, volume or frequency arrives as 0.0 and would divide by zero; NaN
    // marks the point as not computable.
    if (!(eta > 0.0) || !(volume > 0.0) || !(frequency > 0.0))
        return kNaN;
    const double energy = power / kTwoPi / frequency;
    return energy / eta * kRhoC2 / volume * kInvRefSquared;
}

double RatioToLevel(double ratio)
{
    // A ratio of 100 gives 20. Zero would give minus infinity, so Mode2Values keeps zeros away.
    return 10.0 * std::log10(ratio);
}

// The result has one row per contributor, then the sum of all, then the sum of the included ones.
// Two contributors with a ratio of 100 each show 20 and 20, and their sum of 200 shows about 23;
// with one excluded the last row shows 20.
std::vector<std::vector<double>> Mode2Values(const std::vector<std::vector<double>>& powers,
                                             const std::vector<Mode2Point>& points, double volume,
                                             const std::vector<int>& include)
{
    const std::size_t n = powers.size();
    std::vector<std::vector<double>> values(n + 2, std::vector<double>(points.size(), 0.0));
    std::vector<double>& all = values[n];
    std::vector<double>& rest = values[n + 1];
    for (std::size_t r = 0; r < n; ++r) {
        // A row beyond the end of the include list counts as included.
        const bool included = r >= include.size() || include[r] == 1;
        for (std::size_t p = 0; p < points.size(); ++p) {
            const double power = p < powers[r].size() ? powers[r][p] : 0.0;
            if (!(power > 0.0))
                continue;
            const double q = PressureRatio(power, points[p].frequency, points[p].eta, volume);
            // NaN is kept in the single cell and out of both sums, which it would otherwise turn
            // into NaN for this point.
            if (std::isnan(q)) {
                values[r][p] = kNaN;
                continue;
            }
            values[r][p] = RatioToLevel(q);
            all[p] += q;
            if (included)
                rest[p] += q;
        }
    }
    // Both rows are still linear sums here. A 0.0 means that nothing was added, and it stays 0.0.
    for (std::vector<double>* overall : {&all, &rest})
        for (double& v : *overall)
            if (v != 0.0)
                v = RatioToLevel(v);
    return values;
}

// Finds the band of a stacked area plot under the cursor, with points at x = 1, 2, 3 and so on.
// For x = 2.25 the points 1 and 2 are blended with t = 0.25; if the first row has 10 and 20 there,
// its upper edge is at 12.5 and y = 12 hits row 0.
int HoverRow(const std::vector<std::vector<double>>& values, double x, double y)
{
    const std::size_t points = values.empty() ? 0 : values.front().size();
    const double shifted = x - 1.0;
    const double whole = std::floor(shifted);
    // Needs a point on both sides, so x at or beyond the last point hits nothing. The negation
    // also catches NaN.
    if (!(whole >= 0.0) || whole + 1.0 >= static_cast<double>(points))
        return -1;
    const auto d = static_cast<std::size_t>(whole);
    const double t = shifted - whole;
    double at = 0.0;
    double next = 0.0;
    for (std::size_t r = 0; r < values.size(); ++r) {
        if (values[r].size() <= d + 1)
            return -1;
        at += values[r][d];
        next += values[r][d + 1];
        // Rows are tested from the bottom up, so the first edge above the cursor names the row.
        if (y - at - t * (next - at) < 0.0)
            return static_cast<int>(r);
    }
    return -1;
}

double CavityVolumeIn(const CModelProject* model, const QString& name)
{
    if (!model)
        return 0.0;
    QString bare = name;
    // The name is tried as given first and loses its wave sign only if the model does not know it.
    if (!model->GetModelSubsystem(bare, FALSE, FALSE))
        CGfxUtil::RemoveWaveSign(bare);
    const auto* cavity = dynamic_cast<const CModelCavity*>(model->GetModelSubsystem(bare, FALSE, FALSE));
    return cavity ? cavity->m_dVolume : 0.0;
}

// Yields 0 to 32767. The same seed repeats the same sequence, which BarColors depends on.
int CRandom15::Next()
{
    m_state = m_state * 1103515245u + 12345u;
    return static_cast<int>((m_state / 65536u) % 32768u);
}

// Hue is in degrees, saturation and value run from 0 to 255. Hue 60 with both at 255 falls in
// sector 1 with f = 0, so red and green are 255 and blue is 0: yellow.
COLORREF HsvToColor(int hue, int saturation, int value)
{
    const double s = saturation / 255.0;
    const double v = value;
    double r = v, g = v, b = v;
    if (s > 0.0) {
        const double h = std::fmod(std::max(hue, 0), 360) / 60.0;
        const int sector = static_cast<int>(h);
        const double f = h - sector;
        const double p = v * (1.0 - s);
        const double q = v * (1.0 - s * f);
        const double t = v * (1.0 - s * (1.0 - f));
        switch (sector) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
        }
    }
    auto c = [](double x) { return static_cast<COLORREF>(std::lround(std::clamp(x, 0.0, 255.0))); };
    // COLORREF keeps red in the lowest byte; the clamp above stops a channel from spilling into
    // the next.
    return c(r) | (c(g) << 8) | (c(b) << 16);
}

// Gives the index of the first element that differs from the front one: true, true, false gives 2.
// A uniform or empty list gives -1.
int TypeBoundary(const std::vector<bool>& structure)
{
    for (std::size_t i = 1; i < structure.size(); ++i)
        if (structure[i] != structure.front())
            return static_cast<int>(i);
    return -1;
}

std::vector<COLORREF> BarColors(int rows, int boundary, bool cumulative)
{
    CRandom15 random;
    // Seeded anew on each call, so a row's hue depends on its position alone and stays the same
    // when rows are added. Hues run from 30 to 330.
    random.Seed(2);
    std::vector<COLORREF> colors;
    for (int j = 0; j < rows; ++j) {
        const int hue = static_cast<int>(random.Next() * 300.0 / 32767.0 + 30.0);
        const int saturation = j <= boundary ? 255 : (cumulative ? 32 : 80);
        colors.push_back(HsvToColor(hue, saturation, 255));
    }
    return colors;
}

// ---------------------------------------------------------------- data

CCavPcCalc::CCavPcCalc(CZuRpmPcFunc* function, const QString& cavity) : m_function(function), m_cavity(cavity) {}

CZuRpmResultData* CCavPcCalc::GetResultData() const
{
    return m_function ? dynamic_cast<CZuRpmResultData*>(m_function->GetOwner()) : nullptr;
}

CAnalysisProject* CCavPcCalc::GetProject() const
{
    return CAnalysisProject::FindOwningProject(m_function);
}

CZuRpmFunc* CCavPcCalc::ObtainTotalSpl()
{
    CAnalysisProject* project = GetProject();
    CZuRpmResultData* data = GetResultData();
    // The result is kept, so the calculation is asked for again only while there is none.
    if (project && data && !m_spl)
        m_spl = project->CalcSPL(data, m_cavity, 1, 0);
    return m_spl;
}

const CHSEAPowerContribution* CCavPcCalc::Table(int rpm) const
{
    return m_function ? m_function->GetContribution(rpm) : nullptr;
}

QStringList CCavPcCalc::EntryTexts(int axis) const
{
    QStringList texts;
    if (!m_function)
        return texts;
    if (axis == 0) {
        for (int i = 0; i < m_function->GetRpmCount(); ++i)
            texts << number_text::GridText(m_function->GetRpm(i)) + QStringLiteral(" RPM");
    } else if (const CHSEAPowerContribution* first = Table(0)) {
        for (int i = 0; i < first->GetDataCount(); ++i)
            texts << Sprintf(QStringLiteral("%g Hz"), {first->DataIndex(i)});
    }
    return texts;
}

QStringList CCavPcCalc::Contributors(int axis, int entry) const
{
    QStringList rows;
    const CHSEAPowerContribution* table = Table(axis == 0 ? entry : 0);
    // The test for bands comes before the reads of band 0 below, which decide whether a subsystem
    // is listed.
    if (!table || table->GetBandCount() == 0)
        return rows;
    for (int k = 0; k < table->GetSubsystemCount(); ++k)
        if (table->GetValue(0, k, CHSEAPowerContribution::kPower) != 0.0)
            rows << table->GetRowSubsystemName(k);
    return rows;
}

double CCavPcCalc::CavityVolume() const
{
    CAnalysisProject* project = GetProject();
    return CavityVolumeIn(project ? project->GetModelProject() : nullptr, m_cavity);
}

double CCavPcCalc::CavityEta(int rpm, int band) const
{
    CAnalysisProject* project = GetProject();
    CZuRpmResultData* data = GetResultData();
    const CModelProject* model = project ? project->GetModelProject() : nullptr;
    if (!project || !data || !m_function || band < 0)
        return 0.0;
    // The result of the same RPM (the function's entries follow the data's).
    const double value = m_function->GetRpm(rpm);
    // The same index is tried first and accepted only if its RPM is equal; otherwise the list is
    // searched.
    int entry = rpm < data->GetRpmCount() && data->GetRpm(rpm) == value ? rpm : -1;
    for (int i = 0; entry < 0 && i < data->GetRpmCount(); ++i)
        if (data->GetRpm(i) == value)
            entry = i;
    const CHSEAResultData* result = entry >= 0 ? data->GetResultData(entry) : nullptr;
    CSEAModelData* sea = result ? result->GetModelData(FALSE) : nullptr;
    const std::vector<int>& map = project->GetBandIndexMap();
    // The function's bands are numbered differently from the model's; a band without a model
    // counterpart gives 0.0.
    const int modelBand = band < static_cast<int>(map.size()) ? map[static_cast<std::size_t>(band)] : -1;
    if (!sea || modelBand < 0)
        return 0.0;
    // The cavity's name with its wave suffix in the model's tables.
    QString name = m_cavity;
    CGfxUtil::RemoveWaveSign(name);
    // The stripped name is kept only if the model knows it.
    if (!model || model->GetSubsystemType(name, TRUE) < 0)
        name = m_cavity;
    const double eta = sea->ExtractIntrinsicDlf(name, static_cast<UINT>(modelBand));
    // No value becomes 0.0, which PressureRatio answers with NaN.
    return eta == kZuNoValue ? 0.0 : eta;
}

// Compares pointers without dereferencing m_spl, which may point to a deleted element. The walk
// covers all descendants of the result data.
bool CCavPcCalc::HoldsTotalSpl() const
{
    // The SPL is an element of the tree: the user may have deleted it.
    std::vector<const CMElement*> open{GetResultData()};
    while (!open.empty()) {
        const CMElement* e = open.back();
        open.pop_back();
        if (!e)
            continue;
        for (int i = 0; i < e->GetChildCount(); ++i) {
            if (e->GetChild(i) == m_spl)
                return true;
            open.push_back(e->GetChild(i));
        }
    }
    return false;
}

// Dereferences m_spl, so HoldsTotalSpl has to be true first, as Compute ensures.
double CCavPcCalc::TotalSpl(int rpm, int band) const
{
    if (!m_spl || !m_function)
        return 0.0;
    const double value = m_function->GetRpm(rpm);
    const int row = rpm < m_spl->GetRpmCount() && m_spl->GetRpm(rpm) == value ? rpm : m_spl->GetRpmIndex(value);
    return row >= 0 ? m_spl->GetValue(row, band) : 0.0;
}

Display CCavPcCalc::Compute(int mode, int axis, int entry, const std::vector<int>& include) const
{
    Display d;
    const CHSEAPowerContribution* first = Table(axis == 0 ? entry : 0);
    if (!first)
        return d;
    d.rows = Contributors(axis, entry);
    // The points: the bands of the RPM's table, or the RPMs at one band.
    struct Point {
        int rpm;
        int band;
    };
    std::vector<Point> points;
    if (axis == 0) {
        for (int j = 0; j < first->GetDataCount(); ++j) {
            points.push_back({entry, j});
            d.index.push_back(first->DataIndex(j));
        }
    } else {
        for (int i = 0; i < m_function->GetRpmCount(); ++i) {
            points.push_back({i, entry});
            d.index.push_back(m_function->GetRpm(i));
        }
    }
    auto value = [&](const QString& name, const Point& p, int array) {
        const CHSEAPowerContribution* table = Table(p.rpm);
        const int slot = table ? SlotOf(*table, name) : -1;
        // A subsystem missing from the table of one RPM contributes 0.0 there, so each row keeps
        // one value per point.
        return slot >= 0 ? table->GetValue(p.band, slot, array) : 0.0;
    };
    if (mode != 2) {
        // Asked once, before the loops, as it walks the tree. Without the SPL the total is 0.0,
        // which leaves mode 1 unaffected.
        const bool spl = HoldsTotalSpl();
        for (const QString& name : d.rows) {
            std::vector<double> row;
            for (const Point& p : points)
                row.push_back(ShareValue(mode, value(name, p, CHSEAPowerContribution::kRate), spl ? TotalSpl(p.rpm, p.band) : 0.0));
            d.values.push_back(std::move(row));
        }
        return d;
    }
    std::vector<std::vector<double>> powers;
    for (const QString& name : d.rows) {
        std::vector<double> row;
        for (const Point& p : points)
            row.push_back(value(name, p, CHSEAPowerContribution::kPower));
        powers.push_back(std::move(row));
    }
    std::vector<Mode2Point> m2;
    for (const Point& p : points) {
        const CHSEAPowerContribution* table = Table(p.rpm);
        const double f = table && p.band < table->GetDataCount() ? table->DataIndex(p.band) : 0.0;
        m2.push_back({f, CavityEta(p.rpm, p.band)});
    }
    d.values = Mode2Values(powers, m2, CavityVolume(), include);
    // These labels match the two rows that Mode2Values appends, in the same order; rows and values
    // must stay equally long.
    d.rows << QStringLiteral("O.A.") << QStringLiteral("O.A.(Excluding Selected Data)");
    return d;
}

} // namespace CavPc
