/*
 * Implements result elements that hold one result per RPM entry: two add little more than a
 * subsystem name to the entry list, while the third also presents its entries as a table. A table
 * request names a curve and a position, which CellOf turns into an entry and a point according to
 * the axis mode. GetValue reads that cell, GetAveragedValue smooths it and GetBandLevel sums a
 * band range; ShownCell chooses between the last two for cell text, single numbers and whole
 * columns. The first entry's points and subsystems size the table. Under an owner that holds
 * orders, entries stand for orders and points for RPM values, which changes averaging, weighting
 * and headers.
 */
#include "core/results/ZuRpmSelFuncs.h"

#include "platform/TypedNumber.h"
#include "core/elements/ElementLifetime.h"
#include "core/elements/OrderResultOwner.h"
#include "core/results/BandSum.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/ResultEnvironment.h"
#include "core/results/ResultHooks.h"
#include "core/results/ResultText.h"
#include "core/results/ZuRpmFunc.h"
#include "core/bands/GfxUtil.h"
#include "core/common/BandHelpers.h"
#include "core/common/DataFormat.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "platform/Archive.h"
#include "platform/Format.h"

#include <QRect>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

// The archive stores these class names and creates the objects through their default constructors
// on loading, so renaming a class or dropping its default constructor breaks the reading of saved
// files.
IMPLEMENT_SERIAL(CZuRpmDpFunc, CZuRpmSelFunc, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CZuRpmPcFunc, CZuRpmSelFunc, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CZuRpmMultiVecFunc, CZuRpmSelFunc, VERSIONABLE_SCHEMA | 0)

namespace {

// The entries, then the subsystem name.
void SerializeSelFunc(CZuRpmSelFunc& f, CArchive& ar, QString& subsystemName)
{
    // The schema number is fetched but not used: no branch here depends on it, so there is a
    // single layout to read.
    if (ar.IsLoading())
        ar.GetObjectSchema();
    // The qualified call runs the base version directly. An unqualified one would dispatch to the
    // derived Serialize, which calls this helper again without end.
    f.CZuRpmSelFunc::Serialize(ar);
    // The name follows the entries in both directions. Changing the order on one side alone would
    // make stored data unreadable.
    if (ar.IsStoring())
        ar << subsystemName;
    else
        ar >> subsystemName;
}

} // namespace

// ---------------------------------------------------------------- dominant paths

CZuRpmDpFunc::CZuRpmDpFunc() = default;

CZuRpmDpFunc::CZuRpmDpFunc(const QString& title, CMElement* parent, int kind) : CZuRpmSelFunc(title, parent, kind) {}

void CZuRpmDpFunc::Serialize(CArchive& ar)
{
    SerializeSelFunc(*this, ar, m_strSubsystemName);
}

// ---------------------------------------------------------------- power contribution

CZuRpmPcFunc::CZuRpmPcFunc() = default;

CZuRpmPcFunc::CZuRpmPcFunc(const QString& title, CMElement* parent, int kind) : CZuRpmSelFunc(title, parent, kind) {}

// Done in this destructor and not left to the base class: after this body the subsystem name is
// destroyed and the object counts as a plain CZuRpmSelFunc, so a dynamic_cast to this type would
// fail.
CZuRpmPcFunc::~CZuRpmPcFunc()
{
    // Its window goes while the function is whole.
    AnnounceElementGoing(this);
}

BOOL CZuRpmPcFunc::IsAcoustic() const
{
    const IResultEnvironment* env = ResultEnvironment();
    // Without a result environment the answer is FALSE, which callers cannot tell from a subsystem
    // that is not acoustic.
    return env && env->IsAcoustic(m_strSubsystemName) ? TRUE : FALSE;
}

CHSEAPowerContribution* CZuRpmPcFunc::GetContribution(int i) const
{
    // An entry of another type gives null as well, so callers test the pointer and not just the
    // index.
    return dynamic_cast<CHSEAPowerContribution*>(GetRpmData(i));
}

int CZuRpmPcFunc::SetSubsystemTable(const CZuSubsystemTable* table)
{
    for (int i = 0; i < GetRpmCount(); ++i) {
        if (CHSEAPowerContribution* pc = GetContribution(i))
            pc->SetSubsystemTable(table);
    }
    // The count includes entries that were skipped because they hold no power-contribution table.
    return GetRpmCount();
}

void CZuRpmPcFunc::Serialize(CArchive& ar)
{
    SerializeSelFunc(*this, ar, m_strSubsystemName);
}

// ---------------------------------------------------------------- multi-vector

CZuRpmMultiVecFunc::CZuRpmMultiVecFunc() = default;

CZuRpmMultiVecFunc::CZuRpmMultiVecFunc(const QString& title, CMElement* parent, int kind)
    : CZuRpmSelFunc(title, parent, kind)
{
}

// The axis mode, average width and band pair are not stored. A loaded function starts with mode
// -1, width 0 and no band pair until they are set again.
void CZuRpmMultiVecFunc::Serialize(CArchive& ar)
{
    SerializeSelFunc(*this, ar, m_strSubsystemName);
}

bool CZuRpmMultiVecFunc::HoldsOrders() const
{
    // Asked of the owner on each call and kept in no flag, so the answer follows the element's
    // place in the tree.
    return dynamic_cast<const IOrderResultOwner*>(GetOwner()) != nullptr;
}

double CZuRpmMultiVecFunc::WeightingFrequency(int entry, int point) const
{
    const auto* orders = dynamic_cast<const IOrderResultOwner*>(GetOwner());
    // Without orders the frequency depends on the point alone and comes from the first entry's
    // bands.
    if (!orders)
        return GetFreq(point);
    // The range is tested here because GetRpm is about to be called with the entry. GetFreq tests
    // its own index.
    if (entry < 0 || entry >= GetRpmCount())
        return 0.0;
    // With orders, GetFreq gives an RPM value and GetRpm gives the order number; the two names
    // keep their meaning for the ordinary case.
    return OrderFrequency(GetFreq(point), GetRpm(entry), orders->GetOrderGearFactor());
}

CZuVecFunc* CZuRpmMultiVecFunc::GetVecFunc(int i) const
{
    return dynamic_cast<CZuVecFunc*>(GetRpmData(i));
}

int CZuRpmMultiVecFunc::GetFreqCount() const
{
    const CZuVecFunc* f = GetVecFunc(0);
    return f ? f->GetDataCount() : 0;
}

double CZuRpmMultiVecFunc::GetFreq(int i) const
{
    // The first entry stands for the whole table; other entries are not compared with it.
    const CZuVecFunc* f = GetVecFunc(0);
    return f && i >= 0 && i < f->GetDataCount() ? f->DataIndex(i) : 0.0;
}

int CZuRpmMultiVecFunc::GetSubsystemCount() const
{
    const CZuVecFunc* f = GetVecFunc(0);
    return f ? f->GetSubsystemCount() : 0;
}

int CZuRpmMultiVecFunc::GetIndexCount() const
{
    // Each mode other than 1, the initial -1 included, runs the index over the points.
    return m_nAxisMode == 1 ? GetRpmCount() : GetFreqCount();
}

double CZuRpmMultiVecFunc::IndexValue(int i) const
{
    if (m_nAxisMode == 1)
        return i >= 0 && i < GetRpmCount() ? GetRpm(i) : 0.0;
    return GetFreq(i);
}

// A write in mode 1 changes the RPM of an entry. In the other modes it changes the point value of
// the first entry alone, which is where GetFreq reads the axis from.
double& CZuRpmMultiVecFunc::IndexValue(int i)
{
    if (m_nAxisMode == 1)
        return GetRpm(i);
    CZuVecFunc* f = GetVecFunc(0);
    if (!f)
        throw std::out_of_range("CZuRpmMultiVecFunc::IndexValue");
    return f->DataIndex(i);
}

// Curve 3 at position 5 is entry 5, band 3 in mode 1, and entry 3, band 5 otherwise. Other methods
// that take a curve and a position rely on this mapping, so a change here moves their cells too.
void CZuRpmMultiVecFunc::CellOf(int curve, int pos, int& entry, int& band) const
{
    if (m_nAxisMode == 1) {
        entry = pos;
        band = curve;
    } else {
        entry = curve;
        band = pos;
    }
}

double& CZuRpmMultiVecFunc::DataValue(int curve, int pos, int subsystem)
{
    int entry = 0;
    int band = 0;
    CellOf(curve, pos, entry, band);
    CZuVecFunc* f = GetVecFunc(entry);
    if (!f)
        throw std::out_of_range("CZuRpmMultiVecFunc::DataValue");
    return f->DataValue(band, subsystem);
}

double CZuRpmMultiVecFunc::GetValue(int curve, int pos, int subsystem) const
{
    int entry = 0;
    int band = 0;
    CellOf(curve, pos, entry, band);
    const CZuVecFunc* f = GetVecFunc(entry);
    // An entry may hold fewer bands or subsystems than the first one, which sizes the table. Such
    // cells read as 0.0 here.
    if (!f || band < 0 || band >= f->GetDataCount() || subsystem < 0 || subsystem >= f->GetSubsystemCount())
        return 0.0;
    return f->DataValue(band, subsystem);
}

int CZuRpmMultiVecFunc::GetAverageRowCount() const
{
    // Entries are the rows of the average unless they are orders; orders may hold different
    // numbers of RPM values, so the longest one counts.
    if (!HoldsOrders())
        return GetRpmCount();
    int most = 0;
    for (int i = 0; i < GetRpmCount(); ++i)
        if (const CZuVecFunc* f = GetVecFunc(i))
            most = std::max(most, f->GetDataCount());
    return most;
}

// The window holds 2w + 1 values centred on the cell. With w = 1 and ten entries, entry 4 averages
// entries 3, 4 and 5, while entries 0 and 9 have no full window and give kNoAveragedValue. A width
// below 1 returns the plain value.
double CZuRpmMultiVecFunc::GetAveragedValue(int curve, int pos, int subsystem) const
{
    const int w = m_nAverageWidth;
    if (w < 1)
        return GetValue(curve, pos, subsystem);
    int c = 0;
    int b = 0;
    CellOf(curve, pos, c, b);
    std::vector<double> window;
    if (HoldsOrders()) {
        // The points are the RPM values: the window runs over the RPM values
        // of the one order (neighbouring orders are other quantities).
        const CZuVecFunc* f = GetVecFunc(c);
        // Only the subsystem needs a test here; the window test below also keeps the point index
        // in range.
        if (!f || subsystem < 0 || subsystem >= f->GetSubsystemCount())
            return 0.0;
        // No full window near the ends of the RPM values: no level.
        if (b - w < 0 || b + w > f->GetDataCount() - 1)
            return kNoAveragedValue;
        for (int p = b - w; p <= b + w; ++p)
            window.push_back(f->DataValue(p, subsystem));
        return AverageWindowValues(window.data(), static_cast<int>(window.size()), GetKind());
    }
    // Without orders the window runs across entries, so the ends are those of the RPM list and the
    // band stays fixed.
    if (c - w < 0 || c + w > GetRpmCount() - 1)
        return kNoAveragedValue;
    for (int e = c - w; e <= c + w; ++e) {
        const CZuVecFunc* f = GetVecFunc(e);
        const bool ok = f && b >= 0 && b < f->GetDataCount() && subsystem >= 0 && subsystem < f->GetSubsystemCount();
        // An entry without this cell adds 0.0 instead of being left out, so the window keeps its
        // full size and the average is drawn towards zero.
        window.push_back(ok ? f->DataValue(b, subsystem) : 0.0);
    }
    return AverageWindowValues(window.data(), static_cast<int>(window.size()), GetKind());
}

bool CZuRpmMultiVecFunc::SumsBands() const
{
    // Over orders the points are RPM values, not bands: there is no band
    // range to sum, each cell is the order's own level.
    return m_nBandFirst >= 0 && m_nBandLast >= 0 && !HoldsOrders();
}

double CZuRpmMultiVecFunc::GetBandLevel(int curve, int pos, int subsystem, BOOL structure, BOOL aWeighting) const
{
    // A reversed pair, such as 5 to 2, describes no range, so the cell falls back to its averaged
    // value.
    if (!SumsBands() || m_nBandLast < m_nBandFirst)
        return GetAveragedValue(curve, pos, subsystem);
    // The band named by the cell is not used from here on: in mode 0 each row of a curve therefore
    // gives the same sum.
    const int entry = m_nAxisMode == 1 ? pos : curve;
    // The range may reach past the last band. With 20 bands, a pair of 10 to 30 sums bands 10 to
    // 19.
    const int last = std::min(m_nBandLast, GetFreqCount() - 1);
    return EnergeticBandSum(
        this, m_nBandFirst, last, structure, aWeighting,
        [&](int g) {
            // The running band takes the curve's place in mode 1 and the position's place
            // otherwise, as CellOf expects. Averaging over RPM comes first, then the sum over
            // bands.
            return m_nAxisMode == 1 ? GetAveragedValue(g, entry, subsystem) : GetAveragedValue(entry, g, subsystem);
        },
        [&](int g) { return WeightingFrequency(entry, g); });
}

COLORREF CZuRpmMultiVecFunc::GetTableCellColor(int, int, int) const
{
    return 0;
}

void CZuRpmMultiVecFunc::GetSelection(int, int, int, CZuSubsystemTable&) const {}

int CZuRpmMultiVecFunc::ChangeDataValue(int, int, int, double, BOOL)
{
    // The value is dropped and no entry is touched: the table is read-only through this interface.
    // Data is written through the reference form of DataValue.
    return 0;
}

CoreStatus CZuRpmMultiVecFunc::PasteFromClipboard(QTextStream&, int, const QPoint*)
{
    // The table takes no paste: it says so.
    return typed_number::TableTakesNoPaste();
}

int CZuRpmMultiVecFunc::GetTableRowCount(int) const
{
    // The extra row is the header; the extra column of GetTableColCount holds the index values.
    return GetIndexCount() + 1;
}

int CZuRpmMultiVecFunc::GetTableColCount(int) const
{
    return GetSubsystemCount() + 1;
}

int CZuRpmMultiVecFunc::GetTableFreqCount() const
{
    // Counts the curves, which lie on whichever axis the index does not use.
    return m_nAxisMode == 1 ? GetFreqCount() : GetRpmCount();
}

QString CZuRpmMultiVecFunc::GetFreqIndicator(int curve) const
{
    if (m_nAxisMode != 0)
        return curve >= 0 && curve < GetFreqCount() ? Sprintf(QStringLiteral("%g"), {GetFreq(curve)}) : QString();
    return curve >= 0 && curve < GetRpmCount() ? Sprintf(QStringLiteral("%.2f"), {GetRpm(curve)}) : QString();
}

// Row 0 and column 0 are headers, so grid row 3, column 2 shows position 2 of subsystem 1. The
// format applies to value cells alone.
QString CZuRpmMultiVecFunc::GetTableCellData(int row, int col, int curve, int format) const
{
    const int count = GetIndexCount();
    // The limits are inclusive because the headers shift both axes by one: row count is the last
    // index row.
    if (row < 0 || row > count || col < 0 || col > GetSubsystemCount())
        return QString();
    if (col == 0) {
        if (row == 0 && HoldsOrders())
            return m_nAxisMode != 0 ? QStringLiteral("Order") : QStringLiteral("RPM");
        if (row == 0)
            return m_nAxisMode != 0 ? QStringLiteral("RPM") : QStringLiteral("Freq. [Hz]");
        if (m_nAxisMode == 1)
            return Sprintf(QStringLiteral("%.2f"), {GetRpm(row - 1)});
        return CGfxUtil::GetManipulatedFrequencyString(GetFreq(row - 1));
    }
    if (row == 0) {
        const CZuVecFunc* f = GetVecFunc(0);
        return f ? f->GetSubsystem(col - 1) : QString();
    }
    // The curve is tested only now, since headers do not depend on it and are given for any curve.
    if (curve < 0 || curve >= GetTableFreqCount())
        return QString();
    return FormatShownValue(ShownCell(row - 1, col - 1, curve, GetResultDisplayOptions(m_strSubsystemName)), format);
}

// Cell text, single values and whole columns all come through here, so what is drawn and what is
// computed from the table stay in step.
ShownValue CZuRpmMultiVecFunc::ShownCell(int pos, int subsystem, int curve, const ResultDisplayOptions& o) const
{
    if (SumsBands()) {
        // The structure and A-weighting options go into the sum itself, because weighting differs
        // from band to band and cannot be applied to the finished total. The dB option is not
        // consulted for sums.
        const double level = GetBandLevel(curve, pos, subsystem, o.structure, o.aWeighting);
        if (level == kNoAveragedValue)
            return {ShownValue::Form::None, 0.0};
        return {ShownValue::Form::Fixed, level};
    }
    int entry = 0;
    int point = 0;
    CellOf(curve, pos, entry, point);
    // A frequency of 0.0 is passed when A-weighting is off.
    const double cellFreq = o.aWeighting ? WeightingFrequency(entry, point) : 0.0;
    return ShowDataValue(this, GetAveragedValue(curve, pos, subsystem), o.showInDB, o.structure, cellFreq);
}

void CZuRpmMultiVecFunc::GetTableColumnValues(int col, int curve, std::vector<double>& values, std::vector<char>& has) const
{
    const int rows = GetIndexCount();
    // Both vectors are sized and cleared before the range test, so after a bad column or curve
    // they hold one entry per row, all marked as without a number.
    values.assign(static_cast<size_t>(std::max(rows, 0)), 0.0);
    has.assign(static_cast<size_t>(std::max(rows, 0)), 0);
    if (col < 1 || col > GetSubsystemCount() || curve < 0 || curve >= GetTableFreqCount())
        return;
    // The display options once for the column.
    const ResultDisplayOptions o = GetResultDisplayOptions(m_strSubsystemName);
    for (int r = 0; r < rows; ++r) {
        const ShownValue shown = ShownCell(r, col - 1, curve, o);
        if (shown.HasNumber()) {
            values[static_cast<size_t>(r)] = shown.number;
            has[static_cast<size_t>(r)] = 1;
        }
    }
}

bool CZuRpmMultiVecFunc::GetTableCellValue(int row, int col, int curve, double& value) const
{
    if (row < 1 || row > GetIndexCount() || col < 1 || col > GetSubsystemCount() || curve < 0 ||
        curve >= GetTableFreqCount())
        return false;
    const ShownValue shown = ShownCell(row - 1, col - 1, curve, GetResultDisplayOptions(m_strSubsystemName));
    // On false the caller's value is left as it was.
    if (!shown.HasNumber())
        return false;
    value = shown.number;
    return true;
}

void CZuRpmMultiVecFunc::CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const
{
    if (curve < 0 || curve >= GetTableFreqCount())
        return;
    const auto [firstRow, lastRow, firstCol, lastCol] =
        result_text::CopiedCellsOf(selection, GetTableRowCount(curve), GetTableColCount(0));
    if (header) {
        const ResultDisplayOptions o = GetResultDisplayOptions(m_strSubsystemName);
        out << m_strSubsystemName;
        // The curve copied: a point (a band, or an RPM of orders) or an
        // entry (an RPM, or an order).
        // A display of band sums says the range summed instead of the band,
        // and a moving average its width.
        const bool orders = HoldsOrders();
        QString title;
        // With band sums in mode 1 neither branch applies and the title stays empty, because the
        // curve's own band would mislead.
        if (m_nAxisMode == 0)
            title = Sprintf(orders ? QStringLiteral("%g [Order]") : QStringLiteral("%g [RPM]"), {GetRpm(curve)});
        else if (!SumsBands())
            title = Sprintf(orders ? QStringLiteral("%g [RPM]") : QStringLiteral("%g [Hz]"), {GetFreq(curve)});
        if (SumsBands() && m_nBandLast >= m_nBandFirst && m_nBandFirst < GetFreqCount()) {
            const QString overall =
                result_text::OverallTitle(GetFreq(m_nBandFirst), GetFreq(std::min(m_nBandLast, GetFreqCount() - 1)));
            // In mode 0 the sum is appended, giving the RPM and then the range; in mode 1 the
            // range stands alone.
            title = title.isEmpty() ? overall : title + QStringLiteral(", ") + overall;
        }
        // The average runs over the RPM values: the entries, or with
        // orders the points of an order.
        const double step = orders ? result_text::RpmStep(GetFreqCount(), [this](int i) { return GetFreq(i); })
                                   : result_text::RpmStep(GetRpmCount(), [this](int i) { return GetRpm(i); });
        title += result_text::AverageTitle(m_nAverageWidth, step);
        out << '\t' << title;
        out << Sprintf(QStringLiteral("\t%s [%s]\r\n"),
                       {GetDataTypeName(this, o.structure),
                        GetDataUnitLabel(this, o.showInDB, o.structure, o.aWeighting)});
        out << GetTableCellData(0, 0, curve, 2);
        // The header row follows the copied columns, so headings stay above their values in a
        // partial selection.
        for (int c = firstCol; c <= lastCol; ++c)
            out << '\t' << GetTableCellData(0, c, curve, 2);
        out << "\r\n";
    }
    result_text::WriteCopiedRows(out, *this, curve, firstRow, lastRow, firstCol, lastCol, header);
}

// Writes the stored values: averaging, band sums and display options have no part in it. Each
// entry uses its own counts, so entries of different sizes are written whole. FALSE is returned
// for a null file only.
int CZuRpmMultiVecFunc::WriteData(CStdioFile* file, const QString&)
{
    if (!file)
        return FALSE;
    for (int e = 0; e < GetRpmCount(); ++e) {
        QString text = Sprintf(QStringLiteral("%g"), {GetRpm(e)});
        const CZuVecFunc* f = GetVecFunc(e);
        // An entry without a vector function counts zero subsystems and bands, which keeps the
        // loops from touching the null pointer. Its RPM line and the blank separator are still
        // written.
        const int subsystems = f ? f->GetSubsystemCount() : 0;
        for (int s = 0; s < subsystems; ++s)
            text += Sprintf(QStringLiteral("\t%s"), {f->GetSubsystem(s)});
        text += QLatin1Char('\n');
        const int bands = f ? f->GetDataCount() : 0;
        for (int b = 0; b < bands; ++b) {
            text += Sprintf(QStringLiteral("%g"), {f->DataIndex(b)});
            for (int s = 0; s < subsystems; ++s)
                text += Sprintf(QStringLiteral("\t%e"), {f->DataValue(b, s)});
            text += QLatin1Char('\n');
        }
        text += QLatin1Char('\n');
        file->WriteString(text);
    }
    return TRUE;
}
