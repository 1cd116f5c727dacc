/*
 * Keeps a grid of values as one row object per RPM, with each row indexed by frequency, and turns
 * it into table cells, clipboard text, a text dump and an archive form. Callers address a cell as
 * curve and position, and the axis mode decides which of the two is the RPM row. A shown cell
 * passes from the stored value through the moving average, then the optional band sum, then the
 * unit conversion; pasting runs the conversion backwards and stores the result. The RPM values and
 * the row pointers are parallel arrays, so whatever changes one must change the other.
 */
#include "core/results/ZuRpmFunc.h"

#include "platform/TypedNumber.h"

#include "core/elements/ElementLifetime.h"
#include "core/results/BandSum.h"
#include "core/results/ResultHooks.h"
#include "core/results/ResultText.h"
#include "core/bands/GfxUtil.h"
#include "core/common/DataFormat.h"
#include "core/elements/StdioFile.h"
#include "platform/Archive.h"
#include "platform/Format.h"

#include <QPoint>
#include <QRect>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

IMPLEMENT_SERIAL(CZuRpmFunc, CZuTableData, VERSIONABLE_SCHEMA | CZuRpmFunc::kSchema)

bool IsRmsAveragedKind(int kind)
{
    // These kinds are averaged through their squares, so a mean over RPM rows follows energy
    // rather than amplitude.
    return kind == ElementKind::Pressure || kind == ElementKind::Velocity || kind == ElementKind::BandResponse ||
           kind == ElementKind::LocalPointBandResponse;
}

// Zero, negative and NaN entries are left out of both the sum and the divisor, so a gap in the
// data does not pull the average down. For the window 3, 0, 4 an RMS kind gives sqrt((9 + 16) / 2)
// = 3.54 and any other kind gives (3 + 4) / 2 = 3.5.
double AverageWindowValues(const double* values, int count, int kind)
{
    const bool rms = IsRmsAveragedKind(kind);
    double sum = 0.0;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        // Written as a negated test because a NaN fails every comparison: v <= 0.0 would let it
        // through and spoil the whole sum.
        if (!(v > 0.0))
            continue;
        sum += rms ? v * v : v;
        ++kept;
    }
    if (kept == 0)
        return 0.0;
    return rms ? std::sqrt(sum / kept) : sum / kept;
}

CZuRpmFunc::CZuRpmFunc() = default;

// A negative count is clamped to zero before the cast, since as size_t it would become a huge
// vector length.
CZuRpmFunc::CZuRpmFunc(const QString& name, int freqCount, CMElement* parent, int kind)
    : CZuTableData(name, parent, kind), m_freqs(static_cast<size_t>(std::max(freqCount, 0)), 0.0)
{
}

// The rows are raw owning pointers, so they have to be deleted explicitly. This is done last, so
// the table still holds its rows during the two calls before it.
CZuRpmFunc::~CZuRpmFunc()
{
    AnnounceElementGoing(this);
    CloseThisFrame();
    RemoveAllData();
}

CZuRpmFunc* CZuRpmFunc::CreateRpmFunc(const QString& name, int kind, CMElement* parent, const QString& subsystemName,
                                      const double* freqs, int freqCount, const double* rpms, int rpmCount)
{
    if (freqCount < 0 || rpmCount < 0 || (freqCount != 0 && !freqs) || (rpmCount != 0 && !rpms))
        return nullptr;
    auto* f = new CZuRpmFunc(name, freqCount, parent, kind);
    f->SetSubsystemName(subsystemName);
    // Must come before the loop below: in mode 0 IndexValue refers to the frequencies, while in
    // the default mode 1 it would refer to the still empty RPM list and throw.
    f->SetAxisMode(0);
    for (int i = 0; i < freqCount; ++i)
        f->IndexValue(i) = freqs[i];
    for (int r = 0; r < rpmCount; ++r) {
        // Each row carries its own copy of the frequencies, so a later change through IndexValue
        // does not reach the rows. The row gets no parent because the table owns it through
        // m_rows.
        auto* row = new CZuFunc(Sprintf(QStringLiteral("%g"), {rpms[r]}), freqCount, nullptr, ElementKind::None);
        for (int i = 0; i < freqCount; ++i) {
            row->DataIndex(i) = freqs[i];
            row->DataValue(i) = 0.0;
        }
        f->AddRpmData(rpms[r], row);
    }
    return f;
}

CZuRpmFunc* CZuRpmFunc::CreateRpmFunc(const QString& name, int kind, CMElement* parent, const QString& subsystemName,
                                      const std::vector<double>& freqs, const std::vector<double>& rpms)
{
    return CreateRpmFunc(name, kind, parent, subsystemName, freqs.data(), static_cast<int>(freqs.size()), rpms.data(),
                         static_cast<int>(rpms.size()));
}

// ---------------------------------------------------------------- rows and values

void CZuRpmFunc::AddRpmData(double rpm, CZuFunc* row)
{
    if (!row)
        return;
    // The two pushes keep RPM i and row i together. Values are neither sorted nor checked for
    // duplicates, so rows stay in the order they were added, and the moving average takes
    // neighbours in that order.
    m_rpms.push_back(rpm);
    m_rows.push_back(row);
}

void CZuRpmFunc::RemoveRpmData(int index, int n)
{
    if (index < 0 || index >= GetRpmCount() || n <= 0)
        return;
    // n is limited to the row count before the addition, so a very large n cannot overflow the
    // int. With 5 rows, index 3 and n = INT_MAX, this gives min(5, 3 + 5) = 5, and rows 3 and 4
    // go.
    const int last = std::min(GetRpmCount(), index + std::min(n, GetRpmCount()));
    for (int i = index; i < last; ++i)
        delete m_rows[static_cast<size_t>(i)];
    // The deleted pointers and their RPM values leave together; erasing from one array alone would
    // pair the remaining rows with the wrong speeds.
    m_rows.erase(m_rows.begin() + index, m_rows.begin() + last);
    m_rpms.erase(m_rpms.begin() + index, m_rpms.begin() + last);
}

void CZuRpmFunc::RemoveAllData()
{
    for (CZuFunc* row : m_rows)
        delete row;
    m_rows.clear();
    m_rpms.clear();
}

double CZuRpmFunc::GetRpm(int row) const
{
    return row >= 0 && row < GetRpmCount() ? m_rpms[static_cast<size_t>(row)] : 0.0;
}

double CZuRpmFunc::GetFreq(int i) const
{
    return i >= 0 && i < GetFreqCount() ? m_freqs[static_cast<size_t>(i)] : 0.0;
}

CZuFunc* CZuRpmFunc::GetRpmData(int row) const
{
    return row >= 0 && row < GetRpmCount() ? m_rows[static_cast<size_t>(row)] : nullptr;
}

// The frequency index is checked against the row's own length and not against the frequency list,
// because AddRpmData accepts rows of any length.
bool CZuRpmFunc::HasCell(int row, int freqIndex) const
{
    const CZuFunc* f = GetRpmData(row);
    return f && freqIndex >= 0 && freqIndex < f->GetDataCount();
}

double& CZuRpmFunc::DataValue(int row, int freqIndex)
{
    if (!HasCell(row, freqIndex))
        throw std::out_of_range("CZuRpmFunc::DataValue");
    return m_rows[static_cast<size_t>(row)]->DataValue(freqIndex);
}

double CZuRpmFunc::DataValue(int row, int freqIndex) const
{
    if (!HasCell(row, freqIndex))
        throw std::out_of_range("CZuRpmFunc::DataValue");
    return m_rows[static_cast<size_t>(row)]->DataValue(freqIndex);
}

double CZuRpmFunc::GetValue(int row, int freqIndex) const
{
    return HasCell(row, freqIndex) ? m_rows[static_cast<size_t>(row)]->DataValue(freqIndex) : 0.0;
}

// The comparison is exact, so a speed that was computed or rounded differently is not found. With
// duplicate speeds the lowest row wins.
int CZuRpmFunc::GetRpmIndex(double rpm) const
{
    for (int i = 0; i < GetRpmCount(); ++i) {
        if (m_rpms[static_cast<size_t>(i)] == rpm)
            return i;
    }
    return -1;
}

CZuFunc* CZuRpmFunc::FindRpmData(double rpm) const
{
    // A failed search passes -1 on, which GetRpmData answers with null.
    return GetRpmData(GetRpmIndex(rpm));
}

// ---------------------------------------------------------------- axis-dependent access

int CZuRpmFunc::GetIndexCount() const
{
    return m_nAxisMode == 1 ? GetRpmCount() : GetFreqCount();
}

double CZuRpmFunc::IndexValue(int i) const
{
    return m_nAxisMode == 1 ? GetRpm(i) : GetFreq(i);
}

// Hands out a reference into the live array, so it becomes invalid once rows are added or removed
// in mode 1. Writing through it in mode 1 changes a row's speed but not the row's name.
double& CZuRpmFunc::IndexValue(int i)
{
    std::vector<double>& values = m_nAxisMode == 1 ? m_rpms : m_freqs;
    if (i < 0 || i >= static_cast<int>(values.size()))
        throw std::out_of_range("CZuRpmFunc::IndexValue");
    return values[static_cast<size_t>(i)];
}

// The one place that maps a curve and position to storage for reading and storing single values.
// Curve 4 at position 2 is row 2, frequency 4 in mode 1, and row 4, frequency 2 in mode 0. No
// range is checked here; GetValue and HasCell do that afterwards.
void CZuRpmFunc::CellOf(int curve, int pos, int& row, int& freqIndex) const
{
    if (m_nAxisMode == 1) {
        row = pos;
        freqIndex = curve;
    } else {
        row = curve;
        freqIndex = pos;
    }
}

double CZuRpmFunc::CurveValue(int curve, int pos) const
{
    int row = 0;
    int freqIndex = 0;
    CellOf(curve, pos, row, freqIndex);
    return GetValue(row, freqIndex);
}

// The average runs across neighbouring RPM rows at one frequency in both axis modes, which is why
// the pair is resolved to a row first. With 5 rows and half width 1, rows 1 to 3 have a full
// window while rows 0 and 4 return kNoAveragedValue. With the average off, a cell out of range
// gives 0.0 instead.
double CZuRpmFunc::GetAveragedValue(int curve, int pos) const
{
    const int w = m_nAverageWidth;
    if (w < 1)
        return CurveValue(curve, pos);
    int c = 0;
    int f = 0;
    CellOf(curve, pos, c, f);
    // Cells near the ends of the RPM range have no full window: no level
    // (shown "----" and not drawn) rather than a shortened window or 0.
    if (c - w < 0 || c + w > GetRpmCount() - 1)
        return kNoAveragedValue;
    std::vector<double> window;
    window.reserve(static_cast<size_t>(2 * w + 1));
    for (int r = c - w; r <= c + w; ++r)
        window.push_back(GetValue(r, f));
    return AverageWindowValues(window.data(), static_cast<int>(window.size()), GetKind());
}

// Sums the averaged values of one RPM row over the band range, so averaging comes before summing.
// In mode 1 the row is the position and the curve has no influence on the sum, so every curve
// shows the same level. Without a valid range the cell's own averaged value is returned.
double CZuRpmFunc::GetBandLevel(int curve, int pos, BOOL structure, BOOL aWeighting) const
{
    if (m_nBandFirst < 0 || m_nBandLast < 0 || m_nBandLast < m_nBandFirst)
        return GetAveragedValue(curve, pos);
    const int row = m_nAxisMode == 1 ? pos : curve;
    // The range is view state and may reach past the frequencies held: with 10 frequencies, a
    // range of 2 to 50 is summed over 2 to 9.
    const int last = std::min(m_nBandLast, GetFreqCount() - 1);
    return EnergeticBandSum(
        this, m_nBandFirst, last, structure, aWeighting,
        [&](int g) { return m_nAxisMode == 1 ? GetAveragedValue(g, row) : GetAveragedValue(row, g); },
        [&](int g) { return GetFreq(g); });
}

// ---------------------------------------------------------------- table interface

COLORREF CZuRpmFunc::GetTableCellColor(int, int, int) const
{
    return 0;
}

void CZuRpmFunc::GetSelection(int, int, int, CZuSubsystemTable&) const {}

// Editing a cell through this call changes nothing; new values arrive through PasteFromClipboard
// and StoreValue.
int CZuRpmFunc::ChangeDataValue(int, int, int, double, BOOL)
{
    return 0;
}

// One more than the index count for the header row, so grid row r shows position r - 1.
int CZuRpmFunc::GetTableRowCount(int) const
{
    return GetIndexCount() + 1;
}

int CZuRpmFunc::GetTableColCount(int) const
{
    return 2;
}

int CZuRpmFunc::GetTableFreqCount() const
{
    return m_nAxisMode == 1 ? GetFreqCount() : GetRpmCount();
}

// Names the curve and not the index axis, so despite the method's name it returns an RPM value in
// mode 0.
QString CZuRpmFunc::GetFreqIndicator(int curve) const
{
    if (curve < 0 || curve >= GetTableFreqCount())
        return QString();
    if (m_nAxisMode == 1)
        return Sprintf(QStringLiteral("%g"), {GetFreq(curve)});
    return Sprintf(QStringLiteral("%.2f"), {GetRpm(curve)});
}

// Row 0 is answered before the curve is checked, so the headers are available even when the table
// has no curves; CopyToClipboard asks for them with curve 0 in that case.
QString CZuRpmFunc::GetTableCellData(int row, int col, int curve, int format) const
{
    const int count = GetIndexCount();
    if (row < 0 || row > count)
        return QString();
    if (col == 0) {
        if (row == 0)
            return m_nAxisMode == 1 ? QStringLiteral("RPM") : QStringLiteral("Freq. [Hz]");
        if (m_nAxisMode == 1)
            return Sprintf(QStringLiteral("%.2f"), {GetRpm(row - 1)});
        return CGfxUtil::GetManipulatedFrequencyString(GetFreq(row - 1));
    }
    if (col != 1)
        return QString();
    const ResultDisplayOptions o = GetResultDisplayOptions(m_strSubsystemName);
    if (row == 0)
        return result_text::UnitTitle(this, o.showInDB, o.structure, o.aWeighting);
    if (curve < 0 || curve >= GetTableFreqCount())
        return QString();
    return FormatShownValue(ShownCell(row - 1, curve, o), format);
}

// Cell text, cell numbers and the paste comparison all come through here, so they agree on what a
// cell shows. A band range takes precedence over the single value, and its level goes out as a
// fixed number without passing through ShowDataValue.
ShownValue CZuRpmFunc::ShownCell(int pos, int curve, const ResultDisplayOptions& o) const
{
    if (m_nBandFirst >= 0 && m_nBandLast >= 0) {
        const double level = GetBandLevel(curve, pos, o.structure, o.aWeighting);
        // kNoAveragedValue is a marker and not a level, so it is turned into "no number" before it
        // can be formatted or plotted.
        if (level == kNoAveragedValue)
            return {ShownValue::Form::None, 0.0};
        return {ShownValue::Form::Fixed, level};
    }
    // The weighting depends on the frequency of the cell, which is the curve in mode 1 and the
    // position in mode 0. PasteFromClipboard picks it by the same rule so that the conversion back
    // matches.
    const double cellFreq = o.aWeighting ? (m_nAxisMode == 1 ? GetFreq(curve) : GetFreq(pos)) : 0.0;
    return ShowDataValue(this, GetAveragedValue(curve, pos), o.showInDB, o.structure, cellFreq);
}

void CZuRpmFunc::GetTableColumnValues(int col, int curve, std::vector<double>& values, std::vector<char>& has) const
{
    const int rows = GetIndexCount();
    // Both arrays get their full length before the arguments are checked, so a wrong column or
    // curve yields zeros with every flag clear rather than stale content.
    values.assign(static_cast<size_t>(std::max(rows, 0)), 0.0);
    has.assign(static_cast<size_t>(std::max(rows, 0)), 0);
    if (col != 1 || curve < 0 || curve >= GetTableFreqCount())
        return;
    // The display options once for the column.
    const ResultDisplayOptions o = GetResultDisplayOptions(m_strSubsystemName);
    for (int r = 0; r < rows; ++r) {
        const ShownValue shown = ShownCell(r, curve, o);
        if (shown.HasNumber()) {
            values[static_cast<size_t>(r)] = shown.number;
            has[static_cast<size_t>(r)] = 1;
        }
    }
}

// The output value is written only on success and keeps its old content otherwise.
bool CZuRpmFunc::GetTableCellValue(int row, int col, int curve, double& value) const
{
    if (row < 1 || row > GetIndexCount() || col != 1 || curve < 0 || curve >= GetTableFreqCount())
        return false;
    const ShownValue shown = ShownCell(row - 1, curve, GetResultDisplayOptions(m_strSubsystemName));
    if (!shown.HasNumber())
        return false;
    value = shown.number;
    return true;
}

// In mode 1 a band sum covers all curves alike, so the title names just the range and drops the
// single frequency. In mode 0 the speed still identifies the column and the range is appended, as
// in "1500 [RPM], " followed by the range title.
QString CZuRpmFunc::CurveHeader(int curve) const
{
    // What the column holds: the curve's band or RPM, or the sum over the
    // band range of the Overall display, and the width of a moving average.
    const result_text::CopiedDisplay shown = ShownDisplay(GetResultDisplayOptions(m_strSubsystemName));
    QString title;
    if (m_nAxisMode == 0)
        title = Sprintf(QStringLiteral("%g [RPM]"), {GetRpm(curve)});
    else if (shown.overall.isEmpty())
        title = Sprintf(QStringLiteral("%g [Hz]"), {GetFreq(curve)});
    if (!shown.overall.isEmpty())
        title = title.isEmpty() ? shown.overall : title + QStringLiteral(", ") + shown.overall;
    return title + shown.average;
}

result_text::CopiedDisplay CZuRpmFunc::ShownDisplay(const ResultDisplayOptions& o) const
{
    result_text::CopiedDisplay shown{this, result_text::UnitTitle(this, o.showInDB, o.structure, o.aWeighting), {}, {}};
    // The upper end is clamped as in GetBandLevel, so the title names the bands that are really
    // summed.
    if (m_nBandFirst >= 0 && m_nBandLast >= m_nBandFirst && m_nBandFirst < GetFreqCount())
        shown.overall =
            result_text::OverallTitle(GetFreq(m_nBandFirst), GetFreq(std::min(m_nBandLast, GetFreqCount() - 1)));
    const double step = result_text::RpmStep(GetRpmCount(), [this](int i) { return GetRpm(i); });
    shown.average = result_text::AverageTitle(m_nAverageWidth, step);
    return shown;
}

void CZuRpmFunc::CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const
{
    const int curves = GetTableFreqCount();
    int firstRow = 1;
    int lastRow = GetTableRowCount(0) - 1;
    if (curve >= 0 && curve < curves) {
        if (selection) {
            // A rectangle dragged upwards is turned the right way round first. Its rows are then
            // cut to the data rows: with 10 positions, a selection of rows 3 to 20 copies 3 to 10,
            // and one of rows 0 to 4 copies 1 to 4. Its columns play no part.
            const QRect r = selection->normalized();
            if (r.top() >= 1)
                firstRow = r.top();
            if (r.bottom() <= lastRow)
                lastRow = r.bottom();
        }
        if (header) {
            out << m_strSubsystemName << '\t' << CurveHeader(curve) << "\r\n";
            out << GetTableCellData(0, 0, curve, 2) << '\t' << GetTableCellData(0, 1, curve, 2) << "\r\n";
        }
        for (int r = firstRow; r <= lastRow; ++r) {
            if (header)
                out << GetTableCellData(r, 0, curve, 2) << '\t';
            out << GetTableCellData(r, 1, curve, result_text::kCopyValueFormat) << "\r\n";
        }
        return;
    }
    // Every curve, one column each (curve -1, as the window asks with every
    // curve plotted, or a curve beyond the last); the rectangle is not used.
    if (header) {
        out << m_strSubsystemName << '\t' << GetTableCellData(0, 1, 0, 2) << "\r\n";
        out << GetTableCellData(0, 0, 0, 2);
        for (int k = 0; k < curves; ++k)
            out << '\t' << CurveHeader(k);
        out << "\r\n";
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        if (header)
            out << GetTableCellData(r, 0, 0, 2) << '\t';
        for (int k = 0; k < curves; ++k) {
            if (k > 0)
                out << '\t';
            out << GetTableCellData(r, 1, k, result_text::kCopyValueFormat);
        }
        out << "\r\n";
    }
}

// A cell that does not exist is skipped silently, where DataValue would throw.
void CZuRpmFunc::StoreValue(int curve, int pos, double value)
{
    int row = 0;
    int freqIndex = 0;
    CellOf(curve, pos, row, freqIndex);
    if (HasCell(row, freqIndex))
        m_rows[static_cast<size_t>(row)]->DataValue(freqIndex) = value;
}

CoreStatus CZuRpmFunc::PasteFromClipboard(QTextStream& in, int curve, const QPoint* target)
{
    const int curves = GetTableFreqCount();
    // Unlike copying, where any curve out of range means the whole table, pasting accepts just -1
    // for that; other invalid curves return a default status with the stream unread.
    if (curve != -1 && (curve < 0 || curve >= curves))
        return CoreStatus();
    const ResultDisplayOptions o = GetResultDisplayOptions(m_strSubsystemName);
    // A cell shows the band sum of the Overall display, a moving average, or
    // its one value (in dB or linear, A-weighted at the cell's frequency).
    const result_text::PasteCell::Shows shows = m_nBandFirst >= 0 && m_nBandLast >= 0 ? result_text::PasteCell::Sum
                                                : m_nAverageWidth >= 1           ? result_text::PasteCell::Average
                                                                                 : result_text::PasteCell::Value;
    // Rows are the RPM positions, columns the curves. Into one curve every
    // line gives its one value from the target row on; into the whole table
    // every line gives a value to each curve from the first row on.
    typed_number::PasteArea area{0, 0, GetIndexCount(), curves, typed_number::PasteArea::EachLine};
    if (curve != -1)
        area = {target ? std::max(target->y() - 1, 0) : 0, curve, GetIndexCount(), curve + 1,
                typed_number::PasteArea::OnePiece};
    // A titled line lands on the row of its RPM or band; a block titled
    // in another display is refused.
    typed_number::PasteTitles titles{{m_strSubsystemName, GetTableCellData(0, 0, 0, 2)},
                                     {GetTableCellData(0, 0, 0, 2)},
                                     [this](int pos) { return GetTableCellData(pos + 1, 0, 0, 2); },
                                     result_text::PastedDisplayCheck(ShownDisplay(o))};
    return typed_number::ReadPastedCells(
        in.readAll(), titles, area,
        [this, &o, shows](int pos, int c) {
            return result_text::PasteCell{FormatShownValue(ShownCell(pos, c, o), result_text::kCopyValueFormat),
                                          shows};
        },
        [this, &o](int pos, int c, double shown) {
            const double f = o.aWeighting ? (m_nAxisMode == 1 ? GetFreq(c) : GetFreq(pos)) : 0.0;
            return StoredOfShown(this, shown, o.showInDB, o.structure, f);
        },
        [this](int pos, int c, double value) { StoreValue(c, pos, value); });
}

// ---------------------------------------------------------------- dump

int CZuRpmFunc::WriteData(CStdioFile* file, const QString&)
{
    if (!file)
        return FALSE;
    file->WriteString(QStringLiteral("##### SUBSYSTEM #####\n\n"));
    file->WriteString(Sprintf(QStringLiteral("%s\n"), {m_strSubsystemName}));
    file->WriteString(QStringLiteral("\n##### RPM INDEX #####\n\n"));
    for (int i = 0; i < GetRpmCount(); ++i)
        file->WriteString(Sprintf(QStringLiteral("%d\t%g\n"), {i, GetRpm(i)}));
    file->WriteString(QStringLiteral("\n##### FREQ INDEX #####\n\n"));
    for (int i = 0; i < GetFreqCount(); ++i)
        file->WriteString(Sprintf(QStringLiteral("%d\t%g\n"), {i, GetFreq(i)}));
    file->WriteString(QStringLiteral("\n##### DATA #####\n\n"));
    for (int r = 0; r < GetRpmCount(); ++r) {
        QString line = Sprintf(QStringLiteral("%d"), {r});
        const CZuFunc* row = GetRpmData(r);
        // Runs over the row's own length, so a row shorter or longer than the frequency list is
        // written as it is.
        for (int i = 0; i < row->GetDataCount(); ++i)
            line += Sprintf(QStringLiteral("\t%e"), {row->DataValue(i)});
        line += QLatin1Char('\n');
        file->WriteString(line);
    }
    return TRUE;
}

// ---------------------------------------------------------------- archive

void CZuRpmFunc::Serialize(CArchive& ar)
{
    CZuTableData::Serialize(ar);
    if (ar.IsStoring()) {
        SerializeValues(ar, m_rpms);
        SerializeValues(ar, m_freqs);
        ar << m_strSubsystemName;
        ar << static_cast<std::int32_t>(m_rows.size());
        for (const CZuFunc* row : m_rows)
            ar.WriteObject(row);
        return;
    }
    std::vector<double> rpms;
    std::vector<double> freqs;
    QString subsystem;
    std::int32_t count = 0;
    SerializeValues(ar, rpms);
    SerializeValues(ar, freqs);
    ar >> subsystem >> count;
    std::vector<std::unique_ptr<CZuFunc>> rows;
    if (count > 0) {
        // Every row takes at least a two-byte object tag.
        ar.CheckCount(static_cast<quint64>(count), 2);
        for (std::int32_t i = 0; i < count; ++i) {
            rows.emplace_back(static_cast<CZuFunc*>(ReadOwnedElement(ar, RUNTIME_CLASS(CZuFunc))));
        }
    }
    // Every accessor checks a row index against the RPM count and then uses it on m_rows, so
    // unequal lengths would read beyond the rows. A count of zero or less reads no rows and
    // therefore fits only an empty RPM list.
    if (rows.size() != rpms.size())
        ar.Fail(CArchiveException::generic,
                QStringLiteral("An RPM function holds %1 rows for %2 RPM values").arg(rows.size()).arg(rpms.size()));
    // The old rows are deleted only now that the new data is complete; ownership then passes from
    // the unique_ptrs to the raw pointers in m_rows.
    RemoveAllData();
    m_rpms.swap(rpms);
    m_freqs.swap(freqs);
    m_strSubsystemName = subsystem;
    for (auto& row : rows)
        m_rows.push_back(row.release());
}
