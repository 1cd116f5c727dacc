/*
 * Turns RPM tables of energies or levels into the curves, table cells, stacked shares and colours
 * that the SPL comparison windows draw. SetEnergyTable or SetSplTable first copies the table into
 * entries and axes through ReadAxes. Recompute then cuts each entry's function along the current
 * axis into its values, and LevelAt, TableCells, Lines and SourceShares read those values. The
 * setters for axis, fixed index and selection do not refresh the values, so Recompute has to run
 * after any of them before results are read.
 */
#include "core/views/SplCompCalc.h"

#include "core/bands/GfxUtil.h"
#include "platform/NumberText.h"
#include "core/elements/ZuFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/views/CavPcCalc.h"
#include "platform/Format.h"

#include <algorithm>

namespace SplComp {

const QString kOverall = QStringLiteral("O.A.");
const QString kOverallExcluded = QStringLiteral("O.A.(Excluding Selected Data)");

namespace {
// p0^2 = (20 uPa)^2.
constexpr double kRefSquared = 4e-10;
// CavPc::kRhoC2 is built from the same speed and density; change both together or the two windows
// give different levels for the same energy.
constexpr double kSpeed = 343.0;
constexpr double kDensity = 1.21;

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A row or band outside the function reads as 0, so short or empty functions need no check by the
// caller.
double Cell(const std::vector<std::vector<double>>& function, int row, int band)
{
    if (row < 0 || row >= static_cast<int>(function.size()))
        return 0.0;
    const std::vector<double>& r = function[static_cast<std::size_t>(row)];
    return band >= 0 && band < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(band)] : 0.0;
}
} // namespace

// The test is written as !(volume > 0) so that NaN is caught too. For 1 m3 the factor is 343 x 343
// x 1.21 / 4e-10, about 3.56e14, so an energy of 1e-6 J gives about 85.5 dB.
double LevelFactor(double volume)
{
    if (!(volume > 0.0))
        return 0.0;
    return kSpeed * kSpeed * kDensity / volume / kRefSquared;
}

// NaN, infinite, zero and negative products all end in the one constant kInvalidLevel, which lets
// LevelAt detect them by an exact comparison.
double Level(double energy, double factor)
{
    const double product = energy * factor;
    if (!(product > 0.0) || !std::isfinite(product))
        return kInvalidLevel;
    return 10.0 * std::log10(product);
}

QString FormatLevel(double level, bool valid, int precision)
{
    if (!valid)
        return QStringLiteral("---");
    QString text;
    return CGfxUtil::GenFormat(text, level, precision);
}

QString ClipboardText(const std::vector<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        for (const QString& cell : row)
            text += cell + QLatin1Char('\t');
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Extents of 25 and 8000 give 10 to 10000. The bound for a non-positive extent is 0 because it has
// no logarithm.
AxisRange DecadeRange(double min, double max)
{
    AxisRange r;
    r.lower = min > 0.0 ? std::pow(10.0, std::floor(std::log10(min))) : 0.0;
    r.upper = max > 0.0 ? std::pow(10.0, std::ceil(std::log10(max))) : 0.0;
    return r;
}

// The two bounds are rounded differently: the lower goes down to a power of ten, the upper up to a
// multiple of 10. Levels from 35 to 82 give 10 to 90.
AxisRange LevelRange(double min, double max)
{
    AxisRange r;
    r.lower = min > 0.0 ? std::pow(10.0, std::floor(std::log10(min))) : 0.0;
    r.upper = 10.0 * std::ceil(max * 0.1);
    return r;
}

// Negative energies cannot be stacked, so each kind's positive ones are scaled down to the kind's
// net sum. Structural values 4, 4 and -2 give the factor 1 - 2/8 = 0.75, so the two positive
// sources count 3 each and together make the net 6. With one other source of 4 the overall is 10,
// and mode 1 gives 30, 30 and 40 %; the negative source stays at kMinShare.
std::vector<std::vector<double>> Shares(const std::vector<std::vector<double>>& values,
                                        const std::vector<double>& overall, const std::vector<bool>& structural,
                                        int mode, double factor)
{
    const std::size_t points = overall.size();
    // A source with fewer values than there are overall points counts as 0 at the rest.
    auto value = [&](std::size_t s, std::size_t i) { return i < values[s].size() ? values[s][i] : 0.0; };
    // Netting factors per kind (0 structural, 1 other) and point.
    std::vector<double> netting[2];
    for (int kind = 0; kind < 2; ++kind) {
        netting[kind].assign(points, 0.0);
        for (std::size_t i = 0; i < points; ++i) {
            double positive = 0.0;
            double negative = 0.0;
            for (std::size_t s = 0; s < values.size(); ++s) {
                const bool isStructure = s < structural.size() && structural[s];
                if (isStructure != (kind == 0))
                    continue;
                const double v = value(s, i);
                if (v >= 0.0)
                    positive += v;
                else
                    negative += -v;
            }
            netting[kind][i] = positive > 0.0 ? 1.0 - negative / positive : 0.0;
        }
    }
    std::vector<std::vector<double>> shares(values.size(), std::vector<double>(points, kMinShare));
    for (std::size_t s = 0; s < values.size(); ++s) {
        // Sources past the end of the structural list count as not structural, as in the netting
        // loop above; both places must agree or a source gets the other kind's factor.
        const int kind = s < structural.size() && structural[s] ? 0 : 1;
        for (std::size_t i = 0; i < points; ++i) {
            // Skipping the point avoids a division by zero and leaves the preset kMinShare in
            // place.
            if (overall[i] == 0.0)
                continue;
            const double h = netting[kind][i] * value(s, i) / overall[i];
            // When the overall level is invalid (-307), a positive h gives a negative dB share,
            // which fails the test below and stays kMinShare.
            const double share = mode == 1 ? h * 100.0 : Level(overall[i], factor) * h;
            if (share > kMinShare)
                shares[s][i] = share;
        }
    }
    return shares;
}

// The fixed seed and the single draw per source keep each hue the same from one call to the next;
// the flags change only the saturation, so switching to the cumulative display keeps the hues.
std::vector<COLORREF> ShareColors(const std::vector<bool>& structural, bool cumulative)
{
    CavPc::CRandom15 random;
    random.Seed(2);
    std::vector<COLORREF> colors;
    for (const bool isStructure : structural) {
        const int hue = static_cast<int>(random.Next() * 0.009155552842799158 + 30.0);
        const int saturation = isStructure ? 255 : (cumulative ? 32 : 80);
        colors.push_back(CavPc::HsvToColor(hue, saturation, 255));
    }
    return colors;
}

// ---------------------------------------------------------------- shared

void CCompCalcBase::SetAxisMode(int mode)
{
    // Any mode other than 1 becomes 0. The fixed index is reset because it now points into the
    // other list, which may be shorter.
    m_axis = mode == 1 ? 1 : 0;
    m_fixed = 0;
}

// The index is checked against the held axis, not the one drawn: RPMs in axis mode 0, bands in
// mode 1.
void CCompCalcBase::SetFixedIndex(int index)
{
    const std::size_t count = m_axis == 0 ? m_rpms.size() : m_freqs.size();
    if (index >= 0 && static_cast<std::size_t>(index) < count)
        m_fixed = index;
}

int CCompCalcBase::PointCount() const
{
    return static_cast<int>(m_axis == 0 ? m_freqs.size() : m_rpms.size());
}

std::vector<double> CCompCalcBase::XValues() const
{
    return m_axis == 0 ? m_freqs : m_rpms;
}

// The position of a text in this list is the index that SetFixedIndex takes.
QStringList CCompCalcBase::FixedValueTexts() const
{
    QStringList texts;
    for (const double v : m_axis == 0 ? m_rpms : m_freqs)
        texts << Sprintf(QStringLiteral("%g"), {v});
    return texts;
}

QStringList CCompCalcBase::EntryNames() const
{
    QStringList names;
    for (const CDataStruct& e : m_entries)
        names << e.name;
    return names;
}

// With the fixed index 2, axis mode 0 reads function[2][i] across the bands of one RPM, and mode 1
// reads function[i][2] down the RPM rows of one band.
void CCompCalcBase::TakeValues(CDataStruct& entry) const
{
    const int n = PointCount();
    entry.values.assign(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        entry.values[static_cast<std::size_t>(i)] =
            m_axis == 1 ? Cell(entry.function, i, m_fixed) : Cell(entry.function, m_fixed, i);
}

// Everything is cleared before the table is tested, so an unusable table leaves HasData false,
// which callers check before they go on. The bands come from the first RPM point alone, and the
// vectors of the other points are read against that list.
void CCompCalcBase::ReadAxes(const CZuRpmMultiVecFunc* table)
{
    m_rpms.clear();
    m_freqs.clear();
    m_axis = 0;
    m_fixed = 0;
    m_entries.clear();
    if (!table || table->GetRpmCount() == 0 || !table->GetVecFunc(0))
        return;
    for (int r = 0; r < table->GetRpmCount(); ++r)
        m_rpms.push_back(table->GetRpm(r));
    const CZuVecFunc* first = table->GetVecFunc(0);
    for (int b = 0; b < first->GetDataCount(); ++b)
        m_freqs.push_back(first->DataIndex(b));
}

std::vector<QStringList> CCompCalcBase::TableCells(int precision) const
{
    const std::vector<double> x = XValues();
    std::vector<QStringList> rows;
    // The list starts with one empty string for the corner, so entry e stands in column e + 1 in
    // the header and in the rows below.
    QStringList header{QString()};
    for (const CDataStruct& e : m_entries)
        header << e.name;
    rows.push_back(header);
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        const double xi = x[static_cast<std::size_t>(i)];
        QStringList row{m_axis == 0 ? Sprintf(QStringLiteral("%g"), {xi}) : number_text::GridText(xi)};
        for (int e = 0; e < EntryCount(); ++e) {
            double level = 0.0;
            const bool valid = LevelAt(e, i, level);
            row << (m_entries[static_cast<std::size_t>(e)].shown ? FormatLevel(level, valid, precision) : QString());
        }
        rows.push_back(row);
    }
    return rows;
}

// A hidden entry keeps its empty slot, so y[e] still belongs to entry e. Missing points widen the
// x extents but not the y extents. If nothing is shown, the minima stay above the maxima, as they
// were initialised.
LineData CCompCalcBase::Lines() const
{
    LineData d;
    d.x = XValues();
    d.y.resize(m_entries.size());
    for (int e = 0; e < EntryCount(); ++e) {
        if (!m_entries[static_cast<std::size_t>(e)].shown)
            continue;
        std::vector<double>& y = d.y[static_cast<std::size_t>(e)];
        for (int i = 0; i < static_cast<int>(d.x.size()); ++i) {
            const double x = d.x[static_cast<std::size_t>(i)];
            d.xMin = std::min(d.xMin, x);
            d.xMax = std::max(d.xMax, x);
            double level = 0.0;
            if (!LevelAt(e, i, level)) {
                y.push_back(kMissingPoint);
                continue;
            }
            y.push_back(level);
            d.yMin = std::min(d.yMin, level);
            d.yMax = std::max(d.yMax, level);
        }
    }
    return d;
}

// ---------------------------------------------------------------- by single input

void CSplBySingleIPCalc::SetEnergyTable(const CZuRpmMultiVecFunc* table)
{
    // ReadAxes drops the old entries, so the selection, which holds indexes into them, is emptied
    // as well. Past the HasData test the table and its first vector are known not to be null.
    ReadAxes(table);
    m_sources = 0;
    m_selection.clear();
    if (!HasData())
        return;
    const CZuVecFunc* first = table->GetVecFunc(0);
    for (int j = 0; j < first->GetSubsystemCount(); ++j) {
        CDataStruct entry;
        entry.name = first->GetSubsystem(j);
        // The column is looked up once in the first RPM point's vector and reused for every RPM,
        // which relies on the same column order in all of them.
        const int column = first->GetIndex(entry.name);
        for (int r = 0; r < table->GetRpmCount(); ++r) {
            const CZuVecFunc* v = table->GetVecFunc(r);
            std::vector<double> row(m_freqs.size(), 0.0);
            // An RPM point without a vector, or with fewer bands or columns, leaves zeros, so each
            // row keeps the full band count.
            for (int b = 0; v && b < static_cast<int>(row.size()) && b < v->GetDataCount(); ++b)
                if (column < v->GetSubsystemCount())
                    row[static_cast<std::size_t>(b)] = v->DataValue(b, column);
            entry.function.push_back(std::move(row));
        }
        m_entries.push_back(std::move(entry));
    }
    // Counted before the two overall entries are appended, so they lie at m_sources and m_sources
    // + 1, where Recompute and SourceShares look for them.
    m_sources = static_cast<int>(m_entries.size());
    CDataStruct all;
    all.name = kOverall;
    all.lineStyle = 6;
    all.baseColor = all.drawnColor = kRed;
    CDataStruct rest;
    rest.name = kOverallExcluded;
    rest.shown = 0;
    rest.lineStyle = 2;
    rest.baseColor = rest.drawnColor = kRed;
    m_entries.push_back(std::move(all));
    m_entries.push_back(std::move(rest));
}

QStringList CSplBySingleIPCalc::SourceNames() const
{
    return EntryNames().mid(0, m_sources);
}

// The overall entries are accepted too, but Recompute matches the selection against sources, so
// their indexes exclude nothing from the second sum.
bool CSplBySingleIPCalc::AddToSelection(int entry)
{
    if (entry < 0 || entry >= EntryCount() || Contains(m_selection, entry))
        return false;
    m_selection.push_back(entry);
    return true;
}

// Sums energies, not levels; LevelAt converts afterwards. Energies 3, 1 and 2 with the second
// source selected give 6 for the overall and 5 for the one without the selection.
void CSplBySingleIPCalc::Recompute()
{
    if (!HasData())
        return;
    const int n = PointCount();
    CDataStruct& all = m_entries[static_cast<std::size_t>(m_sources)];
    CDataStruct& rest = m_entries[static_cast<std::size_t>(m_sources + 1)];
    all.values.assign(static_cast<std::size_t>(n), 0.0);
    rest.values.assign(static_cast<std::size_t>(n), 0.0);
    for (int s = 0; s < m_sources; ++s) {
        CDataStruct& source = m_entries[static_cast<std::size_t>(s)];
        TakeValues(source);
        const bool included = !Contains(m_selection, s);
        for (std::size_t i = 0; i < source.values.size(); ++i) {
            all.values[i] += source.values[i];
            if (included)
                rest.values[i] += source.values[i];
        }
        // Selected sources keep their own colour and the others turn grey; with no selection
        // nothing is greyed.
        source.drawnColor = m_selection.empty() || !included ? source.baseColor : kGrey;
    }
    rest.shown = m_selection.empty() ? 0 : 1;
}

// Before the first Recompute the values are empty, so the range test returns false. For an invalid
// energy, level is still set to kInvalidLevel, so callers must go by the return value.
bool CSplBySingleIPCalc::LevelAt(int e, int i, double& level) const
{
    if (e < 0 || e >= EntryCount())
        return false;
    const std::vector<double>& values = m_entries[static_cast<std::size_t>(e)].values;
    if (i < 0 || i >= static_cast<int>(values.size()))
        return false;
    level = Level(values[static_cast<std::size_t>(i)], m_factor);
    return level != kInvalidLevel;
}

// Uses the energies of the last Recompute, so the shares follow the axis and fixed index valid
// then. The structural flags must be in source order.
std::vector<std::vector<double>> CSplBySingleIPCalc::SourceShares(int mode, const std::vector<bool>& structural) const
{
    std::vector<std::vector<double>> values;
    for (int s = 0; s < m_sources; ++s)
        values.push_back(m_entries[static_cast<std::size_t>(s)].values);
    const std::vector<double> overall =
        HasData() ? m_entries[static_cast<std::size_t>(m_sources)].values : std::vector<double>();
    return Shares(values, overall, structural, mode, m_factor);
}

// ---------------------------------------------------------------- structure-borne / air-borne

void CStAcSplCalc::SetSplTable(const CZuRpmMultiVecFunc* table, const NameTest& isStructure,
                               const NameTest& isAcoustic)
{
    ReadAxes(table);
    m_selected = -1;
    if (!HasData())
        return;
    struct Group {
        QString name;
        COLORREF color;
        NameTest member;
    };
    // The last group takes every subsystem, including one that neither test accepts, so "O.A." can
    // exceed the sum of the other two.
    const Group groups[3] = {
        {QStringLiteral("Structure"), kNavy, isStructure},
        {QStringLiteral("Acoustic"), kMagenta, isAcoustic},
        {kOverall, kGreen, [](const QString&) { return true; }},
    };
    for (const Group& g : groups) {
        CDataStruct entry;
        entry.name = g.name;
        entry.baseColor = entry.drawnColor = g.color;
        entry.function.assign(m_rpms.size(), std::vector<double>(m_freqs.size(), 0.0));
        for (int r = 0; r < static_cast<int>(m_rpms.size()); ++r) {
            const CZuVecFunc* v = table->GetVecFunc(r);
            std::vector<double>& row = entry.function[static_cast<std::size_t>(r)];
            for (int j = 0; v && j < v->GetSubsystemCount(); ++j) {
                // An empty test function gives a group without members rather than a failing call.
                // Names are read from each RPM point's own vector, so the column order may differ
                // between points here.
                if (!g.member || !g.member(v->GetSubsystem(j)))
                    continue;
                for (int b = 0; b < static_cast<int>(row.size()) && b < v->GetDataCount(); ++b) {
                    const double level = v->DataValue(b, j);
                    // HUGE_VAL marks a missing level and would make the whole sum infinite. The
                    // others add as energies: 60 dB and 60 dB give 2e6, or about 63 dB.
                    if (level != HUGE_VAL)
                        row[static_cast<std::size_t>(b)] += std::pow(10.0, level * 0.1);
                }
            }
            // A sum of 0 means that nothing was added, since even a level of 0 dB contributes 1;
            // it becomes HUGE_VAL, which LevelAt reports as no level.
            for (double& s : row)
                s = s != 0.0 ? 10.0 * std::log10(s) : HUGE_VAL;
        }
        m_entries.push_back(std::move(entry));
    }
}

void CStAcSplCalc::SetSelectedEntry(int entry)
{
    m_selected = entry >= 0 && entry < EntryCount() ? entry : -1;
}

// The values are already levels and each group has its own function, so nothing is summed here; a
// selection greys the other entries.
void CStAcSplCalc::Recompute()
{
    for (int e = 0; e < EntryCount(); ++e) {
        CDataStruct& entry = m_entries[static_cast<std::size_t>(e)];
        TakeValues(entry);
        entry.drawnColor = m_selected < 0 || m_selected == e ? entry.baseColor : kGrey;
    }
}

// Unlike in the single-input comparison, level is left untouched when the result is false.
bool CStAcSplCalc::LevelAt(int e, int i, double& level) const
{
    if (e < 0 || e >= EntryCount())
        return false;
    const std::vector<double>& values = m_entries[static_cast<std::size_t>(e)].values;
    if (i < 0 || i >= static_cast<int>(values.size()) || values[static_cast<std::size_t>(i)] == HUGE_VAL)
        return false;
    level = values[static_cast<std::size_t>(i)];
    return true;
}

} // namespace SplComp
