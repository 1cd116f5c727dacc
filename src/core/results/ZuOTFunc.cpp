#include "core/results/ZuOTFunc.h"

#include "platform/TypedNumber.h"

#include "core/results/ResultHooks.h"
#include "core/results/ResultText.h"
#include "core/results/ZuRpmFunc.h"
#include "core/bands/GfxUtil.h"
#include "core/common/BandHelpers.h"
#include "core/common/DataFormat.h"
#include "core/elements/StdioFile.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QPoint>
#include <QRect>
#include <QTextStream>

#include <algorithm>
#include <limits>
#include <memory>

IMPLEMENT_SERIAL(CZuOTFunc, CZuTableData, VERSIONABLE_SCHEMA | CZuOTFunc::kSchema)

namespace {
constexpr UINT kOrderHeaderFormatId = 7087;
constexpr double kMissing = std::numeric_limits<double>::infinity();
} // namespace

CZuOTFunc::CZuOTFunc()
{
    SetTableDataType(kTableDataType);
}

CZuOTFunc::CZuOTFunc(const QString& name, CMElement* parent, int kind) : CZuOrderFuncs(name, parent, kind)
{
    SetTableDataType(kTableDataType);
}

CZuOTFunc::~CZuOTFunc() = default;

CZuOTFunc* CZuOTFunc::CreateOTFunc(const QString& name, int kind, CMElement* parent, const QString& subsystemName,
                                   const double* freqs, int freqCount, const double* rpms, int rpmCount,
                                   const CArrayEx<double, double>& orders, float gearFactor)
{
    auto ot = std::make_unique<CZuOTFunc>(name, parent, kind);
    ot->SetSubsystemName(subsystemName);
    ot->SetGearFactor(gearFactor);
    for (int i = 0; i < orders.GetSize(); ++i) {
        CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(name, kind, parent, subsystemName, freqs, freqCount, rpms, rpmCount);
        if (!f)
            return nullptr;
        ot->AddOrder(orders[i], f);
    }
    return ot.release();
}

const COctaveManager* CZuOTFunc::GetBandSet() const
{
    return FindAnalysisBandSet(this);
}

int CZuOTFunc::GetRpmRowCount() const
{
    const CZuRpmFunc* f = GetRpmFunc(0);
    return f ? f->GetRpmCount() : 0;
}

double CZuOTFunc::GetOrderFrequency(int rpmRow, int order) const
{
    const CZuRpmFunc* f = GetRpmFunc(order);
    if (!f || rpmRow < 0 || rpmRow >= f->GetRpmCount())
        return 0.0;
    return OrderFrequency(f->GetRpm(rpmRow), GetOrder(order), GetGearFactor());
}

double CZuOTFunc::GetCellValue(int rpmRow, int order) const
{
    const CZuRpmFunc* f = GetRpmFunc(order);
    if (!f || rpmRow < 0 || rpmRow >= f->GetRpmCount())
        return kMissing;
    const int b = FindOrderBandIndexInt(f->GetRpm(rpmRow), GetOrder(order), GetGearFactor(), GetBandSet());
    const CZuFunc* row = f->GetRpmData(rpmRow);
    if (b < 0 || !row || b >= row->GetDataCount())
        return kMissing;
    return row->DataValue(b);
}

// ---------------------------------------------------------------- table interface

COLORREF CZuOTFunc::GetTableCellColor(int, int, int) const
{
    return 0;
}

void CZuOTFunc::GetSelection(int, int, int, CZuSubsystemTable&) const {}

int CZuOTFunc::ChangeDataValue(int, int, int, double, BOOL)
{
    return 0;
}

int CZuOTFunc::GetTableRowCount(int) const
{
    // Without an order the table has its header row only.
    return GetRpmRowCount() + 1;
}

int CZuOTFunc::GetTableColCount(int) const
{
    return GetOrderCount() + 1;
}

int CZuOTFunc::GetTableFreqCount() const
{
    return 0;
}

QString CZuOTFunc::GetFreqIndicator(int) const
{
    return QString();
}

QString CZuOTFunc::GetTableCellData(int row, int col, int, int format) const
{
    return CellText(row, col, format, true);
}

QString CZuOTFunc::CellText(int row, int col, int format, bool weighted) const
{
    if (row < 0 || col < 0 || row >= GetTableRowCount(0) || col >= GetTableColCount(0))
        return QString();
    const ResultDisplayOptions o = GetResultDisplayOptions(GetSubsystemName());
    if (row == 0 && col == 0)
        return Sprintf(QStringLiteral("%s [%s]"), {GetDataTypeName(this, o.structure), GetSubsystemName()});
    if (col == 0)
        return CGfxUtil::GetManipulatedFrequencyString(GetRpmFunc(0)->GetRpm(row - 1));
    if (row == 0)
        return FormatResString(kOrderHeaderFormatId, {GetOrder(col - 1)});
    // Each cell is weighted at its own frequency, that of its order at its RPM.
    const double f = weighted && o.aWeighting ? GetOrderFrequency(row - 1, col - 1) : 0.0;
    return FormatDataValue(this, GetCellValue(row - 1, col - 1), format, o.showInDB, o.structure, f);
}

void CZuOTFunc::CopyToClipboard(QTextStream& out, BOOL header, int, const QRect* selection) const
{
    const auto [firstRow, lastRow, firstCol, lastCol] =
        result_text::CopiedCellsOf(selection, GetTableRowCount(0), GetTableColCount(0));
    if (header) {
        const ResultDisplayOptions o = GetResultDisplayOptions(GetSubsystemName());
        out << GetSubsystemName() << '\t' << result_text::UnitTitle(this, o.showInDB, o.structure, o.aWeighting)
            << "\r\n";
        out << GetTableCellData(0, 0, 0, 2);
        for (int c = firstCol; c <= lastCol; ++c)
            out << '\t' << GetTableCellData(0, c, 0, 2);
        out << "\r\n";
    }
    // The values as the table shows them, A-weighted under A-weighting, as
    // the header's unit says.
    result_text::WriteCopiedRows(out, *this, 0, firstRow, lastRow, firstCol, lastCol, header);
}

CoreStatus CZuOTFunc::PasteFromClipboard(QTextStream& in, int, const QPoint* target)
{
    if (!target)
        return CoreStatus();
    const ResultDisplayOptions o = GetResultDisplayOptions(GetSubsystemName());
    const COctaveManager* bands = GetBandSet();
    // Rows are the RPM rows, columns the orders. A value reads as its cell
    // shows it: weighted at the frequency of its order at its RPM, as
    // CellText shows it. A titled line lands on the row of its RPM; a block
    // titled in another unit is refused.
    typed_number::PasteTitles titles{
        {GetSubsystemName(), GetTableCellData(0, 0, 0, 2)},
        {GetTableCellData(0, 0, 0, 2)},
        [this](int row) { return GetTableCellData(row + 1, 0, 0, 2); },
        result_text::PastedDisplayCheck(
            {this, result_text::UnitTitle(this, o.showInDB, o.structure, o.aWeighting), {}, {}})};
    return typed_number::ReadPastedCells(
        in.readAll(), titles,
        {std::max(target->y() - 1, 0), std::max(target->x() - 1, 0), GetRpmRowCount(), GetOrderCount()},
        [this](int row, int k) {
            return result_text::PasteCell{GetTableCellData(row + 1, k + 1, 0, result_text::kCopyValueFormat),
                                          result_text::PasteCell::Value};
        },
        [this, &o](int row, int k, double shown) {
            const double f = o.aWeighting ? GetOrderFrequency(row, k) : 0.0;
            return StoredOfShown(this, shown, o.showInDB, o.structure, f);
        },
        [this, bands](int row, int order, double value) {
            CZuRpmFunc* f = GetRpmFunc(order);
            if (f && row < f->GetRpmCount()) {
                const int b = FindOrderBandIndexInt(f->GetRpm(row), GetOrder(order), GetGearFactor(), bands);
                CZuFunc* data = f->GetRpmData(row);
                if (b >= 0 && data && b < data->GetDataCount())
                    data->DataValue(b) = value;
            }
        });
}

// ---------------------------------------------------------------- dump

QString CZuOTFunc::DumpOrder(int i) const
{
    const CZuRpmFunc* f = GetRpmFunc(i);
    QString text = Sprintf(QStringLiteral("%d"), {i + 1});
    for (int b = 0; b < f->GetFreqCount(); ++b)
        text += Sprintf(QStringLiteral("\t%g"), {f->GetFreq(b)});
    text += QLatin1Char('\n');
    for (int r = 0; r < f->GetRpmCount(); ++r) {
        text += Sprintf(QStringLiteral("%g"), {f->GetRpm(r)});
        const CZuFunc* row = f->GetRpmData(r);
        for (int b = 0; b < row->GetDataCount(); ++b)
            text += Sprintf(QStringLiteral("\t%e"), {row->DataValue(b)});
        text += QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
    return text;
}

// ---------------------------------------------------------------- archive

void CZuOTFunc::Serialize(CArchive& ar)
{
    // The schema is taken before the table-data part, whose child objects
    // would replace it, and checked right after that part.
    const UINT schema = ar.IsLoading() ? ar.GetObjectSchema() : static_cast<UINT>(kSchema);
    CZuTableData::Serialize(ar);
    if (ar.IsLoading() && schema != 0xFFFFFFFFu && schema < static_cast<UINT>(kSchema))
        ar.Fail(CArchiveException::badSchema, QStringLiteral("An order function of schema %1 cannot be read").arg(schema));
    SerializeOrderFuncs(ar, RUNTIME_CLASS(CZuRpmFunc), Tail::kSubsystemThenGear);
}
