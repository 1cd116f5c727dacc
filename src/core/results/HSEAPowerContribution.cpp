/*
 * Holds, per frequency band, the power that one subsystem exchanges with the others and with its
 * input, and presents it as a table, as colours and as text. Each band has one slot per subsystem
 * of the table and a last slot for the input power. Callers write power and leak through
 * GetValuePtr and then call Recompute, which derives the sums, counts, rates and sorted orders
 * that the table, colour and copy methods read. Loading does the same after reading the two stored
 * arrays.
 */
#include "core/results/HSEAPowerContribution.h"

#include "core/results/ModelSubsystemHighlighter.h"
#include "core/results/ResultHooks.h"
#include "core/results/ResultText.h"
#include "core/bands/GfxUtil.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QTextStream>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

IMPLEMENT_SERIAL(CHSEAPowerContribution, CZuFuncElement, VERSIONABLE_SCHEMA | CHSEAPowerContribution::kSchema)

namespace {

constexpr UINT kInputPowerLabelId = 6090;
constexpr UINT kNameFormatId = 7036;

// The colour scale from blue (step 0) to red (step 15); the 3-D model takes
// its steps as components from 0 to 1 (divided by 255).
constexpr int kScale[CHSEAPowerContribution::kColorSteps][3] = {
    {0, 0, 255},   {0, 66, 255},  {0, 135, 255}, {0, 204, 255}, {0, 255, 240}, {0, 255, 173},
    {0, 255, 99},  {0, 255, 33},  {33, 255, 0},  {99, 255, 0},  {173, 255, 0}, {240, 255, 0},
    {255, 204, 0}, {255, 135, 0}, {255, 66, 0},  {255, 0, 0},
};

} // namespace

// Sizes no arrays; Serialize does that once it has read the counts.
CHSEAPowerContribution::CHSEAPowerContribution()
{
    SetKind(kKind);
    SetTableDataType(1);
}

CHSEAPowerContribution::CHSEAPowerContribution(const QString& subsystemName, const CZuSubsystemTable* table,
                                               int bandCount, CMElement* parent)
    : CZuFuncElement(subsystemName, bandCount, parent, kKind), m_pTable(table)
{
    // Replaces the bare subsystem name that the base constructor was given with the formatted one.
    SetName(FormatResString(kNameFormatId, {subsystemName}));
    SetTableDataType(1);
    Allocate(GetDataCount(), table ? table->GetCount() : 0);
}

// Discards all earlier contents and sets everything to zero, with -1 in the orders for "no flow at
// this position". Negative counts are taken as 0.
void CHSEAPowerContribution::Allocate(int bands, int n)
{
    m_nBands = std::max(bands, 0);
    m_n = std::max(n, 0);
    // Slots 0 to n - 1 are the subsystems and slot n is the input power, hence n + 1 cells per
    // band: 3 bands and 4 subsystems give 15. The widening casts come before the product so that
    // it is not computed in int.
    const size_t cells = static_cast<size_t>(m_nBands) * static_cast<size_t>(m_n + 1);
    const size_t b = static_cast<size_t>(m_nBands);
    m_power.assign(cells, 0.0);
    m_leak.assign(cells, 0.0);
    m_rate.assign(cells, 0.0);
    m_inflowSum.assign(b, 0.0);
    m_outflowSum.assign(b, 0.0);
    m_inflowOrder.assign(cells, -1);
    m_outflowOrder.assign(cells, -1);
    m_inflowCount.assign(b, 0);
    m_outflowCount.assign(b, 0);
}

// Gives a reference for writing. A changed power shows in the sums, rates and orders only after
// Recompute, and Allocate makes earlier references invalid.
double& CHSEAPowerContribution::GetValuePtr(int band, int slot, int array)
{
    if (!InRange(band, slot))
        throw std::out_of_range("CHSEAPowerContribution::GetValuePtr");
    switch (array) {
    case kPower:
        return m_power[At(band, slot)];
    case kLeak:
        return m_leak[At(band, slot)];
    case kRate:
        return m_rate[At(band, slot)];
    default:
        throw std::out_of_range("CHSEAPowerContribution::GetValuePtr: array");
    }
}

// Unlike GetValuePtr, answers 0.0 for a bad band, slot or array instead of throwing.
double CHSEAPowerContribution::GetValue(int band, int slot, int array) const
{
    if (!InRange(band, slot))
        return 0.0;
    switch (array) {
    case kPower:
        return m_power[At(band, slot)];
    case kLeak:
        return m_leak[At(band, slot)];
    case kRate:
        return m_rate[At(band, slot)];
    default:
        return 0.0;
    }
}

// Band -1 stands for every band. With a single band given, the sums and counts of the others end
// at 0 and their rates stay as they were, while the orders are rebuilt for all.
void CHSEAPowerContribution::Recompute(int band)
{
    std::fill(m_inflowSum.begin(), m_inflowSum.end(), 0.0);
    std::fill(m_outflowSum.begin(), m_outflowSum.end(), 0.0);
    std::fill(m_inflowCount.begin(), m_inflowCount.end(), 0);
    std::fill(m_outflowCount.begin(), m_outflowCount.end(), 0);
    for (int b = 0; b < m_nBands; ++b) {
        if (band != -1 && b != band)
            continue;
        for (int j = 0; j <= m_n; ++j) {
            const double p = m_power[At(b, j)];
            // The sign gives the direction: positive power flows in, negative flows out, and zero
            // belongs to neither side. The outflow sum is kept as a positive number.
            if (p > 0.0) {
                m_inflowSum[static_cast<size_t>(b)] += p;
                ++m_inflowCount[static_cast<size_t>(b)];
            } else if (p < 0.0) {
                m_outflowSum[static_cast<size_t>(b)] += -p;
                ++m_outflowCount[static_cast<size_t>(b)];
            }
        }
        // Both directions are rated against the larger of the two sums, so their percentages
        // compare directly. Powers 6, 2 and -4 give sums 8 and 4, and rates 75, 25 and -50. A band
        // without flow gets rates of 0 rather than a division by zero.
        const double m = std::max(m_inflowSum[static_cast<size_t>(b)], m_outflowSum[static_cast<size_t>(b)]);
        for (int j = 0; j <= m_n; ++j)
            m_rate[At(b, j)] = m != 0.0 ? m_power[At(b, j)] * 100.0 / m : 0.0;
    }
    // The orders of every band: inflows by decreasing power, outflows from
    // the most negative power up (a selection sort that takes the first
    // extreme value of the remaining positions).
    for (int b = 0; b < m_nBands; ++b) {
        // The band's row of the order array is filled from the front with slot numbers; the
        // positions behind the last flow keep -1, which the readers take as the end.
        int* in = &m_inflowOrder[At(b, 0)];
        int* out = &m_outflowOrder[At(b, 0)];
        std::fill(in, in + m_n + 1, -1);
        std::fill(out, out + m_n + 1, -1);
        int nin = 0;
        int nout = 0;
        for (int j = 0; j <= m_n; ++j) {
            const double p = m_power[At(b, j)];
            if (p > 0.0)
                in[nin++] = j;
            else if (p < 0.0)
                out[nout++] = j;
        }
        auto power = [&](int slot) { return m_power[At(b, slot)]; };
        // Slots are exchanged, not powers, so the data stay where they are. Powers 2, 6, 5 in
        // slots 0, 1, 2 give the order 1, 2, 0.
        for (int i = 0; i < nin; ++i) {
            int best = i;
            for (int k = i + 1; k < nin; ++k) {
                if (power(in[k]) > power(in[best]))
                    best = k;
            }
            std::swap(in[i], in[best]);
        }
        for (int i = 0; i < nout; ++i) {
            int best = i;
            for (int k = i + 1; k < nout; ++k) {
                // Less-than, because outflows are negative: -4 comes before -1.
                if (power(out[k]) < power(out[best]))
                    best = k;
            }
            std::swap(out[i], out[best]);
        }
    }
}

double CHSEAPowerContribution::GetInflowSum(int band) const
{
    return band >= 0 && band < m_nBands ? m_inflowSum[static_cast<size_t>(band)] : 0.0;
}

double CHSEAPowerContribution::GetOutflowSum(int band) const
{
    return band >= 0 && band < m_nBands ? m_outflowSum[static_cast<size_t>(band)] : 0.0;
}

int CHSEAPowerContribution::GetInflowCount(int band) const
{
    return band >= 0 && band < m_nBands ? m_inflowCount[static_cast<size_t>(band)] : 0;
}

int CHSEAPowerContribution::GetOutflowCount(int band) const
{
    return band >= 0 && band < m_nBands ? m_outflowCount[static_cast<size_t>(band)] : 0;
}

// Turns a position in the sorted order into a slot. A result of -1 means either indices out of
// range or a position behind the last flow, so callers test it before they index with it.
int CHSEAPowerContribution::OrderSlot(int band, int position, bool inflow) const
{
    if (!InRange(band, position))
        return -1;
    return inflow ? m_inflowOrder[At(band, position)] : m_outflowOrder[At(band, position)];
}

int CHSEAPowerContribution::GetInflowSubsystem(int band, int position) const
{
    return OrderSlot(band, position, true);
}

int CHSEAPowerContribution::GetOutflowSubsystem(int band, int position) const
{
    return OrderSlot(band, position, false);
}

// Subsystem names are looked up in the table at each call, not kept here; without a table they are
// empty, while the input power slot still has its label.
QString CHSEAPowerContribution::GetRowSubsystemName(int slot) const
{
    if (slot >= 0 && slot < m_n)
        return m_pTable ? m_pTable->At(slot) : QString();
    if (slot == m_n)
        return ResString(kInputPowerLabelId);
    return QString();
}

int CHSEAPowerContribution::GetColorStep(int band, int position, bool inflow) const
{
    const int slot = OrderSlot(band, position, inflow);
    if (slot < 0)
        return -1;
    const double r = std::fabs(m_rate[At(band, slot)]);
    // The reference is the strongest flow of the same direction, at position 0. That position is
    // filled whenever any later one is, so its slot is valid here. Magnitudes are used because
    // outflow rates are negative.
    const double r0 = std::fabs(m_rate[At(band, OrderSlot(band, 0, inflow))]);
    // A zero reference rate (flows not yet recomputed) gives the first step.
    if (!(r0 > 0.0))
        return 0;
    // Rates 75 and 25 give 25 * 15 / 75 = step 5, and the strongest flow itself gets step 15.
    const double step = std::floor(r * 15.0 / r0);
    // Keeps the result a valid index into the colour scale.
    return static_cast<int>(std::clamp(step, 0.0, 15.0));
}

COLORREF CHSEAPowerContribution::StepColor(int step)
{
    // Also guards the lookup against -1, which becomes step 0.
    const int s = std::clamp(step, 0, kColorSteps - 1);
    // Red goes in the lowest byte, then green, then blue: step 0 gives 0x00FF0000.
    return static_cast<COLORREF>(kScale[s][0]) | (static_cast<COLORREF>(kScale[s][1]) << 8)
           | (static_cast<COLORREF>(kScale[s][2]) << 16);
}

// A name column highlights the one subsystem in that cell; a power or rate column colours the
// flows of its whole direction, whatever the row. The row number column does nothing.
void CHSEAPowerContribution::ColorModelSubsystems(int row, int col, int band, IModelSubsystemHighlighter* model) const
{
    if (!model || band < 0 || band >= m_nBands)
        return;
    if (col == 1 || col == 4) {
        QString name = GetTableCellData(row, col, band, 0);
        if (name.isEmpty())
            return;
        // Works on a local copy, so the table's own names keep their sign.
        CGfxUtil::RemoveWaveSign(name);
        model->Highlight(name);
        return;
    }
    bool inflow = false;
    if (col == 2 || col == 3)
        inflow = true;
    else if (col != 5 && col != 6)
        return;
    for (int pos = 0; pos < m_n; ++pos) {
        const int slot = OrderSlot(band, pos, inflow);
        if (slot < 0)
            continue;
        QString name = GetRowSubsystemName(slot);
        // Asked for before the wave sign is taken off the name. Flows of other wave types are left
        // uncoloured.
        const int wave = CGfxUtil::GetWaveType(name, 1);
        if (wave != CGfxUtil::kWaveFlexural && wave != CGfxUtil::kWaveAcoustic)
            continue;
        CGfxUtil::RemoveWaveSign(name);
        // Cannot be -1, since the slot was found above, so it may index the scale directly.
        const int step = GetColorStep(band, pos, inflow);
        model->HighlightWithColor(name, static_cast<float>(kScale[step][0]) / 255.0f,
                                  static_cast<float>(kScale[step][1]) / 255.0f,
                                  static_cast<float>(kScale[step][2]) / 255.0f);
    }
}

// ---------------------------------------------------------------- table interface

COLORREF CHSEAPowerContribution::GetTableCellColor(int row, int col, int band) const
{
    // Only the rate columns are coloured. Row 1 shows position 0, hence row - 1; the total row
    // lies behind the last flow of both directions and so gets no step and no colour.
    if (row <= 0 || (col != 3 && col != 6))
        return 0;
    const int step = GetColorStep(band, row - 1, col == 3);
    return step < 0 ? 0 : StepColor(step);
}

void CHSEAPowerContribution::GetSelection(int row, int col, int band, CZuSubsystemTable& table) const
{
    table.Add(GetTableCellData(row, col, band, 0));
}

int CHSEAPowerContribution::GetTableRowCount(int band) const
{
    if (band < 0 || band >= m_nBands)
        return 0;
    // The longer direction sets the length, plus the title and total rows: 3 inflows and 1 outflow
    // make 5 rows.
    return std::max(GetInflowCount(band), GetOutflowCount(band)) + 2;
}

int CHSEAPowerContribution::GetTableColCount(int) const
{
    return 7;
}

int CHSEAPowerContribution::GetTableFreqCount() const
{
    return m_nBands;
}

QString CHSEAPowerContribution::GetFreqIndicator(int band) const
{
    // The band must also have a frequency in the base class data, not only a row in the arrays
    // here.
    if (band < 0 || band >= m_nBands || band >= GetDataCount())
        return QString();
    return CGfxUtil::GetManipulatedFrequencyString(DataIndex(band));
}

QString CHSEAPowerContribution::GetTableCellData(int row, int col, int band, int format) const
{
    // A band out of range has 0 rows, so the test below turns every cell of it away before any
    // array is touched.
    const int rows = GetTableRowCount(band);
    if (row < 0 || row >= rows || col < 0 || col >= 7)
        return QString();
    if (row == 0) {
        switch (col) {
        case 0:
            return GetFreqIndicator(band);
        case 1:
            return QStringLiteral("Flow in from");
        case 2:
            return QStringLiteral("Inflow Power (W)");
        case 3:
            return QStringLiteral("Rate (%)");
        case 4:
            return QStringLiteral("Flow out to");
        case 5:
            return QStringLiteral("Outflow Power (W)");
        default:
            return QStringLiteral("Rate (%)");
        }
    }
    const bool total = row == rows - 1;
    if (col == 0)
        return total ? QString() : Sprintf(QStringLiteral("%d"), {row});
    // Columns 1 to 3 show the inflow and 4 to 6 the outflow, each in its own order, so the two
    // halves of a row are unrelated flows.
    const bool inflow = col <= 3;
    if (total) {
        QString text;
        switch (col) {
        case 1:
            return QStringLiteral("<<Inflow>>");
        case 4:
            return QStringLiteral("<<Outflow>>");
        case 2:
            return CGfxUtil::SciFormat(text, GetInflowSum(band), format);
        case 5:
            return CGfxUtil::SciFormat(text, GetOutflowSum(band), format);
        default:
            return QString();
        }
    }
    const int slot = OrderSlot(band, row - 1, inflow);
    // The shorter direction runs out first, and its remaining cells stay empty.
    if (slot < 0)
        return QString();
    const double power = m_power[At(band, slot)];
    const double leak = m_leak[At(band, slot)];
    QString text;
    switch (col) {
    case 1:
    case 4:
        return Sprintf(QStringLiteral("%s"), {GetRowSubsystemName(slot)});
    case 2: {
        // The leak is part of the power and is shown split off: power 5 with leak 2 reads as 3 +
        // 2, in the given number format.
        CGfxUtil::SciFormat(text, power - leak, format);
        if (leak > 0.0) {
            QString leakText;
            text += QStringLiteral(" + ") + CGfxUtil::SciFormat(leakText, leak, format);
        }
        return text;
    }
    case 5: {
        // Outflow values are negative, so the split uses magnitudes: power -5 with leak -2 also
        // reads as 3 + 2.
        const double leakMagnitude = std::fabs(leak);
        CGfxUtil::SciFormat(text, std::fabs(power) - leakMagnitude, format);
        if (leakMagnitude > 0.0) {
            QString leakText;
            text += QStringLiteral(" + ") + CGfxUtil::SciFormat(leakText, leakMagnitude, format);
        }
        return text;
    }
    case 3:
        return CGfxUtil::GenFormat(text, m_rate[At(band, slot)], format);
    default:
        // Column 6 drops the minus sign that outflow rates carry.
        return CGfxUtil::GenFormat(text, std::fabs(m_rate[At(band, slot)]), format);
    }
}

void CHSEAPowerContribution::CopyToClipboard(QTextStream& out, BOOL header, int band, const QRect* selection) const
{
    if (selection) {
        // A window's copy: the selected cells of the band's table as it
        // shows them, its title row and its row numbers once with the header.
        if (band < 0 || band >= m_nBands)
            return;
        const auto [firstRow, lastRow, firstCol, lastCol] =
            result_text::CopiedCellsOf(selection, GetTableRowCount(band), GetTableColCount(band));
        if (header) {
            out << GetTableCellData(0, 0, band, 2);
            for (int c = firstCol; c <= lastCol; ++c)
                out << '\t' << GetTableCellData(0, c, band, 2);
            out << "\r\n";
        }
        result_text::WriteCopiedRows(out, *this, band, firstRow, lastRow, firstCol, lastCol, header);
        return;
    }
    // Without a selection: every band's sources with their power, leak and rate.
    for (int b = 0; b < m_nBands; ++b) {
        // Rows are written without a line end behind them, so the first break closes the band's
        // last row and the second leaves an empty line.
        if (b > 0)
            out << "\n\n";
        const double centre = b < GetDataCount() ? DataIndex(b) : 0.0;
        out << Sprintf(QStringLiteral("%s\tPower(W)\tLeak(W)\tRate(%%)"), {result_text::BandCentreText(centre)});
        // Stops before slot m_n, so the input power is not among these rows. They follow slot
        // order, not the sorted orders.
        for (int j = 0; j < m_n; ++j) {
            const double power = m_power[At(b, j)];
            const double leak = m_leak[At(b, j)];
            const double rate = m_rate[At(b, j)];
            // Leaves out a source whose power is nothing but leak, as well as one with neither.
            if (power - leak == 0.0)
                continue;
            out << '\n' << GetRowSubsystemName(j);
            // Without a leak its column stays empty, but the tab remains so that the rate keeps
            // its place under the heading.
            if (leak != 0.0)
                out << Sprintf(QStringLiteral("\t%e\t%e\t%e"), {power - leak, leak, rate});
            else
                out << Sprintf(QStringLiteral("\t%e\t\t%e"), {power - leak, rate});
        }
    }
    if (m_nBands > 0)
        out << '\n';
}

// ---------------------------------------------------------------- archive

void CHSEAPowerContribution::Serialize(CArchive& ar)
{
    const UINT schema = ar.IsLoading() ? ar.GetObjectSchema() : static_cast<UINT>(kSchema);
    if (ar.IsLoading() && schema != 0xFFFFFFFFu && schema < static_cast<UINT>(kSchema))
        ar.Fail(CArchiveException::badSchema,
                QStringLiteral("A power contribution of schema %1 cannot be read").arg(schema));
    // The base part comes first in both directions, since loading takes the band count from it
    // below.
    CZuFuncElement::Serialize(ar);
    if (ar.IsStoring()) {
        // Only the count, all powers and then all leaks are stored; everything else is derived
        // again on loading.
        ar << static_cast<std::int32_t>(m_n);
        for (int b = 0; b < m_nBands; ++b) {
            for (int j = 0; j <= m_n; ++j)
                ar << m_power[At(b, j)];
        }
        for (int b = 0; b < m_nBands; ++b) {
            for (int j = 0; j <= m_n; ++j)
                ar << m_leak[At(b, j)];
        }
        return;
    }
    std::int32_t n = 0;
    ar >> n;
    // INT_MAX is refused because the n + 1 slots per band would overflow an int.
    if (n < 0 || n == INT_MAX)
        ar.Fail(CArchiveException::generic, QStringLiteral("A power contribution has a bad subsystem count"));
    const int bands = GetDataCount();
    // Two arrays of (n + 1) doubles per band must follow.
    ar.CheckCount(static_cast<quint64>(bands) * (static_cast<quint64>(n) + 1u) * 2u, 8);
    Allocate(bands, n);
    for (double& v : m_power)
        ar >> v;
    for (double& v : m_leak)
        ar >> v;
    // Must follow the reading of the powers; Allocate left the sums at 0 and the orders at -1,
    // which would show an empty table.
    Recompute(-1);
}
