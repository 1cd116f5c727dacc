/*
 * Shows one value per band and column as table text, copies it to the clipboard and reads edited
 * text back into the stored values. Row 0 and column 0 of the table hold titles, so table cell (r,
 * c) is data value (r - 1, c - 1). Copying and pasting both go through GetTableCellData, and
 * pasting reverses its conversion with StoredOfShown before ChangeDataValue stores the result.
 * Serialization appends the column table and the subsystem name to the base part, in a fixed
 * order.
 */
#include "core/results/MultiVectorFunction.h"

#include "platform/TypedNumber.h"

#include "core/results/ResultHooks.h"
#include "core/results/ResultText.h"
#include "core/bands/GfxUtil.h"
#include "core/common/DataFormat.h"
#include "platform/Archive.h"
#include "platform/Format.h"

#include <QPoint>
#include <QRect>
#include <QTextStream>

#include <algorithm>
#include <memory>

IMPLEMENT_SERIAL(CMultiVectorFunction, CZuVecFunc, VERSIONABLE_SCHEMA | CMultiVectorFunction::kSchema)

CMultiVectorFunction::CMultiVectorFunction() = default;

// The column table must come from new and must not be deleted by the caller: the destructor and a
// later load both delete it.
CMultiVectorFunction::CMultiVectorFunction(const QString& name, CZuSubsystemTable* columns, int bandCount,
                                           CMElement* parent, int kind)
    : CZuVecFunc(name, columns, bandCount, parent, kind), m_pColumnTable(columns)
{
}

CMultiVectorFunction::~CMultiVectorFunction()
{
    delete m_pColumnTable;
}

QString CMultiVectorFunction::GetTableCellData(int row, int col, int curve, int format) const
{
    if (row < 0 || col < 0 || row >= GetTableRowCount(curve) || col >= GetTableColCount(row))
        return QString();
    const QString subsystem = GetSubsystemName();
    const ResultDisplayOptions o = GetResultDisplayOptions(subsystem);
    if (row == 0) {
        if (col == 0)
            return Sprintf(QStringLiteral("%s [%s]"), {GetDataTypeName(this, o.structure), subsystem});
        // Without an own column table the titles come from the base class.
        return m_pColumnTable ? m_pColumnTable->At(col - 1) : GetSubsystem(col - 1);
    }
    if (col == 0)
        return CGfxUtil::GetManipulatedFrequencyString(DataIndex(row - 1));
    // Titles are already answered above, so this check guards only the value cells.
    if (curve < 0 || curve >= GetTableFreqCount() || col - 1 >= GetSubsystemCount())
        return QString();
    // The display options and the final 0.0 must match those given to StoredOfShown in the paste
    // methods, or a copied value would not paste back as itself.
    return FormatDataValue(this, DataValue(row - 1, col - 1), format, o.showInDB, o.structure, 0.0);
}

void CMultiVectorFunction::CopyToClipboard(QTextStream& out, BOOL header, int, const QRect* selection) const
{
    const auto [firstRow, lastRow, firstCol, lastCol] =
        result_text::CopiedCellsOf(selection, GetTableRowCount(0), GetTableColCount(0));
    if (header) {
        const QString subsystem = GetSubsystemName();
        const ResultDisplayOptions o = GetResultDisplayOptions(subsystem);
        out << subsystem << '\t' << result_text::UnitTitle(this, o.showInDB, o.structure, FALSE) << "\r\n";
        out << "RPM";
        for (int c = firstCol; c <= lastCol; ++c)
            out << '\t' << GetTableCellData(0, c, 0, 2);
        out << "\r\n";
    }
    result_text::WriteCopiedRows(out, *this, 0, firstRow, lastRow, firstCol, lastCol, header);
}

result_text::PastedValue CMultiVectorFunction::ReadPastedCell(const QString& piece, int line, int field, int point,
                                                              int column) const
{
    // As GetTableCellData shows a value: in dB or linear, not weighted.
    const ResultDisplayOptions o = GetResultDisplayOptions(GetSubsystemName());
    // Point and column count from 0 here, so both move by one past the titles.
    const result_text::PasteCell cell{GetTableCellData(point + 1, column + 1, 0, result_text::kCopyValueFormat),
                                      result_text::PasteCell::Value};
    return result_text::ReadPastedValue(piece, line, field, cell, [this, &o](double shown) {
        return StoredOfShown(this, shown, o.showInDB, o.structure, 0.0);
    });
}

CoreStatus CMultiVectorFunction::PasteFromClipboard(QTextStream& in, int, const QPoint* target)
{
    // Without a target cell nothing is read from the stream and no value changes.
    if (!target)
        return CoreStatus();
    // A value reads as GetTableCellData shows it: in dB or linear, not
    // weighted. Rows and columns of the table from 1; its cells from 0.
    // A titled line lands on the row of its title; a block titled in
    // another unit is refused.
    const ResultDisplayOptions o = GetResultDisplayOptions(GetSubsystemName());
    // The unit title is built with the same arguments as in CopyToClipboard, so the check compares
    // like with like.
    typed_number::PasteTitles titles{
        {GetSubsystemName(), QStringLiteral("RPM"), GetTableCellData(0, 0, 0, 2)},
        {GetTableCellData(0, 0, 0, 2)},
        [this](int point) { return GetTableCellData(point + 1, 0, 0, 2); },
        result_text::PastedDisplayCheck({this, result_text::UnitTitle(this, o.showInDB, o.structure, FALSE), {}, {}})};
    // The target counts the title row and column, the data position does not: x = 3, y = 5 starts
    // at point 4, column 2, while a target on a title (0) starts at the first data cell, just as 1
    // does.
    return typed_number::ReadPastedCells(
        in.readAll(), titles,
        {std::max(target->y(), 1) - 1, std::max(target->x(), 1) - 1, GetTableRowCount(0) - 1,
         GetTableColCount(0) - 1},
        [this](int point, int column) {
            return result_text::PasteCell{
                GetTableCellData(point + 1, column + 1, 0, result_text::kCopyValueFormat),
                result_text::PasteCell::Value};
        },
        [this, &o](int, int, double shown) { return StoredOfShown(this, shown, o.showInDB, o.structure, 0.0); },
        [this](int point, int column, double value) { ChangeDataValue(point, column, 0, value, TRUE); });
}

void CMultiVectorFunction::Serialize(CArchive& ar)
{
    // The schema is read before the base part, whose child objects would
    // replace it.
    const UINT schema = ar.IsLoading() ? ar.GetObjectSchema() : static_cast<UINT>(kSchema);
    SerializeParts(ar, schema);
}

void CMultiVectorFunction::SerializeParts(CArchive& ar, UINT schema)
{
    // Schema 0 is refused, while 0xFFFFFFFF, the archive's value for no known schema, passes and
    // is read below like schema 2.
    if (ar.IsLoading() && schema != 0xFFFFFFFFu && schema < 1)
        ar.Fail(CArchiveException::badSchema,
                QStringLiteral("A multi-vector function of schema %1 cannot be read").arg(schema));
    CZuVecFunc::Serialize(ar);
    if (ar.IsStoring()) {
        // The loading branch must read these two in the same order.
        ar.WriteObject(m_pColumnTable);
        ar << m_strSubsystemName;
        return;
    }
    delete m_pColumnTable;
    // Cleared before the read, so that an exception thrown there does not leave the destructor a
    // deleted pointer.
    m_pColumnTable = nullptr;
    m_pColumnTable = ar.ReadOwned<CZuSubsystemTable>().release();
    // Schema 1 stored no name; reading one would consume the data that follows, and clearing drops
    // a name set before the load.
    if (schema == 0xFFFFFFFFu || schema >= 2)
        ar >> m_strSubsystemName;
    else
        m_strSubsystemName.clear();
}
