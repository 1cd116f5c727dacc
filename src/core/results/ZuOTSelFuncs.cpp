#include "core/results/ZuOTSelFuncs.h"

#include "platform/TypedNumber.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/ResultHooks.h"
#include "core/results/ResultText.h"
#include "core/common/DataFormat.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "platform/Archive.h"
#include "platform/Format.h"

#include <QRect>
#include <QTextStream>

#include <cmath>
#include <memory>

IMPLEMENT_DYNAMIC(CZuOTPathFunc, CZuTableData)
IMPLEMENT_SERIAL(CZuOTDpFunc, CZuOTPathFunc, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CZuOTPcFunc, CZuOTPathFunc, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CZuOTMultiVecFunc, CZuRpmSelFunc, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(COTMultiVecFunc, CMultiVectorFunction, VERSIONABLE_SCHEMA | COTMultiVecFunc::kSchema)

// ---------------------------------------------------------------- path tables

CZuOTPathFunc::CZuOTPathFunc()
{
    SetTableDataType(kTableDataType);
}

CZuOTPathFunc::CZuOTPathFunc(const QString& name, CMElement* parent, int kind) : CZuOrderFuncs(name, parent, kind)
{
    SetTableDataType(kTableDataType);
}

CZuOTPathFunc::~CZuOTPathFunc() = default;

CZuTableData* CZuOTPathFunc::GetShownTable() const
{
    const CZuRpmSelFunc* f = GetOrderFunc(0);
    return f && f->GetRpmCount() > 0 ? f->GetRpmData(0) : nullptr;
}

COLORREF CZuOTPathFunc::GetTableCellColor(int, int, int) const
{
    return 0;
}

void CZuOTPathFunc::GetSelection(int, int, int, CZuSubsystemTable&) const {}

int CZuOTPathFunc::ChangeDataValue(int, int, int, double, BOOL)
{
    return 0;
}

CoreStatus CZuOTPathFunc::PasteFromClipboard(QTextStream&, int, const QPoint*)
{
    // The table takes no paste: it says so.
    return typed_number::TableTakesNoPaste();
}

int CZuOTPathFunc::GetTableRowCount(int) const
{
    const CZuTableData* t = GetShownTable();
    return t ? t->GetTableRowCount(0) : 0;
}

int CZuOTPathFunc::GetTableColCount(int) const
{
    const CZuTableData* t = GetShownTable();
    return t ? t->GetTableColCount(0) : 0;
}

int CZuOTPathFunc::GetTableFreqCount() const
{
    const CZuTableData* t = GetShownTable();
    return t ? t->GetTableFreqCount() : 0;
}

QString CZuOTPathFunc::GetFreqIndicator(int) const
{
    return QString();
}

QString CZuOTPathFunc::GetTableCellData(int row, int col, int curve, int format) const
{
    const CZuTableData* t = GetShownTable();
    if (!t || row < 0 || col < 0 || row >= GetTableRowCount(curve) || col >= GetTableColCount(row))
        return QString();
    return t->GetTableCellData(row, col, curve, format);
}

void CZuOTPathFunc::CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const
{
    const auto [firstRow, lastRow, firstCol, lastCol] =
        result_text::CopiedCellsOf(selection, GetTableRowCount(curve), GetTableColCount(0));
    if (header) {
        // The subsystem; the paths and contributions have no quantity of
        // their own: their columns name their units ("Inflow Power (W)").
        const ResultDisplayOptions o = GetResultDisplayOptions(GetSubsystemName());
        const QString quantity = GetDataTypeName(this, o.structure);
        const QString unit = GetDataUnitLabel(this, o.showInDB, o.structure, o.aWeighting);
        out << GetSubsystemName();
        if (!quantity.isEmpty() || !unit.isEmpty())
            out << Sprintf(QStringLiteral("\t%s [%s]"), {quantity, unit});
        out << "\r\n";
        out << GetTableCellData(0, 0, curve, 2);
        for (int c = firstCol; c <= lastCol; ++c)
            out << '\t' << GetTableCellData(0, c, curve, 2);
        out << "\r\n";
    }
    result_text::WriteCopiedRows(out, *this, curve, firstRow, lastRow, firstCol, lastCol, header);
}

QString CZuOTPathFunc::DumpOrder(int i) const
{
    QString text;
    const CZuRpmSelFunc* f = GetOrderFunc(i);
    for (int r = 0; r < f->GetRpmCount(); ++r) {
        const CZuTableData* p = f->GetRpmData(r);
        if (!p)
            continue;
        for (int t = 0; t < p->GetTableFreqCount(); ++t) {
            const int rows = p->GetTableRowCount(t);
            const int cols = p->GetTableColCount(t);
            if (rows <= 2)
                continue;
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < cols; ++x) {
                    if (y == 0 && x == 0) {
                        text += Sprintf(QStringLiteral("O=%g,R=%g,F=%s"),
                                        {GetOrder(i), f->GetRpm(r), p->GetFreqIndicator(t)});
                    } else if (x == 0) {
                        text += Sprintf(QStringLiteral("%s"), {p->GetTableCellData(y, 0, t, 2)});
                    } else {
                        text += Sprintf(x == cols - 1 ? QStringLiteral("\t%s\n") : QStringLiteral("\t%s"),
                                        {p->GetTableCellData(y, x, t, 2)});
                    }
                }
            }
            text += QLatin1Char('\n');
        }
    }
    return text;
}

void CZuOTPathFunc::Serialize(CArchive& ar)
{
    BYTE version = kVersion;
    if (ar.IsStoring())
        ar << version;
    else
        ar >> version; // read, not checked
    CZuTableData::Serialize(ar);
    SerializeOrderFuncs(ar, OrderFuncClass(), Tail::kSubsystemThenGear);
}

void CZuOTPcFunc::SetSubsystemTable(const CZuSubsystemTable* table)
{
    for (int i = 0; i < GetOrderCount(); ++i)
        GetRpmPcFunc(i)->SetSubsystemTable(table);
}

// ---------------------------------------------------------------- order-tracking multi-vector

CZuOTMultiVecFunc::CZuOTMultiVecFunc() = default;

CZuOTMultiVecFunc::CZuOTMultiVecFunc(const QString& name, CMElement* parent, int kind)
    : CZuOrderFuncs(name, parent, kind)
{
}

CZuOTMultiVecFunc::~CZuOTMultiVecFunc() = default;

BOOL CZuOTMultiVecFunc::AddOrder(double order, CZuRpmSelFunc* func)
{
    if (!func)
        return FALSE;
    AppendOrder(order, func);
    return TRUE;
}

COLORREF CZuOTMultiVecFunc::GetTableCellColor(int, int, int) const
{
    return 0;
}

void CZuOTMultiVecFunc::GetSelection(int, int, int, CZuSubsystemTable&) const {}

int CZuOTMultiVecFunc::ChangeDataValue(int, int, int, double, BOOL)
{
    return 0;
}

void CZuOTMultiVecFunc::CopyToClipboard(QTextStream&, BOOL, int, const QRect*) const {}

CoreStatus CZuOTMultiVecFunc::PasteFromClipboard(QTextStream&, int, const QPoint*)
{
    // The table takes no paste: it says so.
    return typed_number::TableTakesNoPaste();
}

QString CZuOTMultiVecFunc::GetFreqIndicator(int) const
{
    return QString();
}

QString CZuOTMultiVecFunc::GetTableCellData(int, int, int, int) const
{
    return QString();
}

int CZuOTMultiVecFunc::GetTableRowCount(int) const
{
    return 0;
}

int CZuOTMultiVecFunc::GetTableColCount(int) const
{
    return 0;
}

int CZuOTMultiVecFunc::GetTableFreqCount() const
{
    return 0;
}

QString CZuOTMultiVecFunc::DumpHeading() const
{
    return Sprintf(QStringLiteral("##### CZuOTMultiVecFunc #####\nSUBSYSTEM:\t%s\n\n"), {GetSubsystemName()});
}

QString CZuOTMultiVecFunc::DumpOrder(int i) const
{
    QString text;
    const CZuRpmSelFunc* sel = GetRpmSelFunc(i);
    for (int r = 0; r < sel->GetRpmCount(); ++r) {
        const auto* f = dynamic_cast<const CZuVecFunc*>(sel->GetRpmData(r));
        text += Sprintf(QStringLiteral("ORDER:%g, RPM:%g"), {GetOrder(i), sel->GetRpm(r)});
        const int subsystems = f ? f->GetSubsystemCount() : 0;
        for (int s = 0; s < subsystems; ++s)
            text += Sprintf(QStringLiteral("\t%s"), {f->GetSubsystem(s)});
        text += QLatin1Char('\n');
        const int lines = f ? f->GetDataCount() : 0;
        for (int k = 0; k < lines; ++k) {
            text += Sprintf(QStringLiteral("%g"), {f->DataIndex(k)});
            for (int s = 0; s < subsystems; ++s) {
                const double v = f->DataValue(k, s);
                text += std::isinf(v) && v > 0 ? QStringLiteral("\t---") : Sprintf(QStringLiteral("\t%e"), {v});
            }
            text += QLatin1Char('\n');
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void CZuOTMultiVecFunc::Serialize(CArchive& ar)
{
    BYTE version = kVersion;
    if (ar.IsStoring())
        ar << version;
    else
        ar >> version; // read, not checked
    CZuRpmSelFunc::Serialize(ar);
    SerializeOrderFuncs(ar, RUNTIME_CLASS(CZuRpmSelFunc), Tail::kGearThenSubsystem);
}

// ---------------------------------------------------------------- order multi-vector function

COTMultiVecFunc::COTMultiVecFunc() = default;

COTMultiVecFunc::COTMultiVecFunc(const QString& name, CZuSubsystemTable* columns, int pointCount, CMElement* parent,
                                 int kind)
    : CMultiVectorFunction(name, columns, pointCount, parent, kind)
{
}

COTMultiVecFunc::COTMultiVecFunc(const CMultiVectorFunction& source)
    : CMultiVectorFunction(source.GetName(), new CZuSubsystemTable(*source.GetSubsystemTable()), source.GetDataCount(),
                           source.GetOwner(), source.GetKind())
{
    CZuVecFunc::operator=(source);
    SetTableDataType(source.GetTableDataType());
    SetSubsystemName(source.GetSubsystemName());
}

QString COTMultiVecFunc::GetTableCellData(int row, int col, int curve, int format) const
{
    if (col == 0 && row >= 1) {
        if (row - 1 >= GetDataCount())
            return QString();
        return Sprintf(QStringLiteral("%.2f"), {DataIndex(row - 1)});
    }
    return CMultiVectorFunction::GetTableCellData(row, col, curve, format);
}

void COTMultiVecFunc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        SerializeParts(ar, static_cast<UINT>(kSchema));
    } else {
        const UINT schema = ar.GetObjectSchema();
        BYTE version = 0;
        ar >> version; // read, not checked
        SerializeParts(ar, schema);
    }
    m_orderList.Serialize(ar);
}
