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
        return m_pColumnTable ? m_pColumnTable->At(col - 1) : GetSubsystem(col - 1);
    }
    if (col == 0)
        return CGfxUtil::GetManipulatedFrequencyString(DataIndex(row - 1));
    if (curve < 0 || curve >= GetTableFreqCount() || col - 1 >= GetSubsystemCount())
        return QString();
    return FormatDataValue(this, DataValue(row - 1, col - 1), format, o.showInDB, o.structure, 0.0);
}

void CMultiVectorFunction::CopyToClipboard(QTextStream& out, BOOL header, int, const QRect* selection) const
{
    const auto [firstRow, lastRow, firstCol, lastCol] =
        result_text::CopiedCellsOf(selection, GetTableRowCount(0), GetTableColCount(0));
    if (header) {
        const QString subsystem = GetSubsystemName();
        const ResultDisplayOptions o = GetResultDisplayOptions(subsystem);
        out << Sprintf(QStringLiteral("%s\t%s [%s]\r\n"),
                       {subsystem, GetDataTypeName(this, o.structure),
                        GetDataUnitLabel(this, o.showInDB, o.structure, FALSE)});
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
    const result_text::PasteCell cell{GetTableCellData(point + 1, column + 1, 0, result_text::kCopyValueFormat),
                                      result_text::PasteCell::Value};
    return result_text::ReadPastedValue(piece, line, field, cell, [this, &o](double shown) {
        return StoredOfShown(this, shown, o.showInDB, o.structure, 0.0);
    });
}

CoreStatus CMultiVectorFunction::PasteFromClipboard(QTextStream& in, int, const QPoint* target)
{
    const QString subsystem = GetSubsystemName();
    const std::vector<QStringList> lines = result_text::SplitPasted(in.readAll());
    if (!target)
        return CoreStatus();
    if (lines.empty() || typed_number::IsEmptyLine(lines.front()))
        return result_text::NothingPasted();
    const QStringList ownStarts = {subsystem, QStringLiteral("RPM"), GetTableCellData(0, 0, 0, 2)};
    const int headers = result_text::CountHeaderLines(lines, ownStarts);
    if (headers == static_cast<int>(lines.size()))
        return typed_number::RefusalOfTitleLine(lines.front(), 1);
    const int skipFields = typed_number::HasIndexField(lines, headers, ownStarts) ? 1 : 0;
    const int lastRow = GetTableRowCount(0) - 1;
    const int lastCol = GetTableColCount(0) - 1;
    // Every value is read before any is written: a piece that is no number
    // (a word, or a level beyond what the table holds) refuses the paste,
    // which then changes nothing. A blank piece stores 0.0 on a cell that
    // shows a value; an empty line writes nothing and uses up its row.
    struct Cell {
        int row, col;
        double value;
    };
    std::vector<Cell> cells;
    int landed = 0;
    int row = std::max(target->y(), 1);
    const int firstCol = std::max(target->x(), 1);
    for (int n = headers; n < static_cast<int>(lines.size()) && row <= lastRow; ++n, ++row) {
        const QStringList& fields = lines[static_cast<size_t>(n)];
        if (typed_number::IsEmptyLine(fields))
            continue;
        int col = firstCol;
        for (int i = skipFields; i < fields.size() && col <= lastCol; ++i, ++col) {
            const result_text::PastedValue v = ReadPastedCell(fields.at(i), n + 1, i + 1, row - 1, col - 1);
            if (v.kind == result_text::PastedValue::Refused)
                return v.refusal;
            ++landed;
            if (v.kind == result_text::PastedValue::Store)
                cells.push_back({row - 1, col - 1, v.stored});
        }
    }
    if (landed == 0)
        return result_text::NothingPasted();
    for (const Cell& c : cells)
        ChangeDataValue(c.row, c.col, 0, c.value, TRUE);
    return CoreStatus();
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
    if (ar.IsLoading() && schema != 0xFFFFFFFFu && schema < 1)
        ar.Fail(CArchiveException::badSchema,
                QStringLiteral("A multi-vector function of schema %1 cannot be read").arg(schema));
    CZuVecFunc::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pColumnTable);
        ar << m_strSubsystemName;
        return;
    }
    delete m_pColumnTable;
    m_pColumnTable = nullptr;
    m_pColumnTable = ar.ReadOwned<CZuSubsystemTable>().release();
    if (schema == 0xFFFFFFFFu || schema >= 2)
        ar >> m_strSubsystemName;
    else
        m_strSubsystemName.clear();
}
