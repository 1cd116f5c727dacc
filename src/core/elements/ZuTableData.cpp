/*
 * Gives table elements their default answers, an empty table, and the undo, window and storage
 * parts they share. PasteWithUndo opens a step and calls the virtual paste; ChangeDataValue is
 * expected to report old values through RecordUndo, and UndoData later writes them back through
 * ChangeDataValue.
 */
#include "core/elements/ZuTableData.h"

#include "core/elements/ElementLifetime.h"
#include "core/elements/ZuStringList.h"
#include "platform/Archive.h"

#include <QObject>

IMPLEMENT_SERIAL(CZuTableData, CMElement, 1)

namespace {
constexpr WORD kTableDataVersion = 1;
}

CZuTableData::CZuTableData() = default;

CZuTableData::CZuTableData(const QString& name, CMElement* owner, int kind) : CMElement(name, owner, kind) {}

void CloseElementFrame(QObject* frame)
{
    delete frame;
}

CZuTableData::~CZuTableData()
{
    // The windows that show it go while it is whole.
    AnnounceElementGoing(this);
    CloseThisFrame();
}

void CZuTableData::CloseThisFrame()
{
    QObject* frame = m_frame.data();
    // Clearing the record first keeps code run by the window's deletion from finding the window
    // here.
    m_frame = nullptr;
    CloseElementFrame(frame);
}

COLORREF CZuTableData::GetTableCellColor(int, int, int) const
{
    return 0;
}

void CZuTableData::GetSelection(int, int, int, CZuSubsystemTable&) const {}

int CZuTableData::ChangeDataValue(int, int, int, double, BOOL)
{
    return 0;
}

void CZuTableData::CopyToClipboard(QTextStream&, BOOL, int, const QRect*) const {}

CoreStatus CZuTableData::PasteFromClipboard(QTextStream&, int, const QPoint*)
{
    return CoreStatus();
}

CoreStatus CZuTableData::PasteWithUndo(QTextStream& in, int curve, const QPoint* target)
{
    // The step keeps one curve for all its cells, so the paste must change values of that curve
    // only.
    m_undo.push_back(UndoStep{curve, {}});
    m_recording = true;
    CoreStatus pasted = PasteFromClipboard(in, curve, target);
    m_recording = false;
    // A paste that changed nothing leaves nothing to undo.
    if (m_undo.back().cells.empty())
        m_undo.pop_back();
    else if (static_cast<int>(m_undo.size()) > kUndoDepth)
        m_undo.erase(m_undo.begin());
    return pasted;
}

void CZuTableData::RecordUndo(int row, int col, double oldValue)
{
    // Changes outside PasteWithUndo are not recorded, so they cannot be undone.
    if (m_recording && !m_undo.empty())
        m_undo.back().cells.push_back({row, col, oldValue});
}

int CZuTableData::UndoData()
{
    if (m_undo.empty())
        return -1;
    // The step is taken off the stack before it is replayed. A cell changed from 5 to 7 to 9 has 5
    // and 7 recorded; the replay writes 7, then 5.
    const UndoStep step = std::move(m_undo.back());
    m_undo.pop_back();
    // Back to front, so a cell changed twice gets its first value.
    for (auto it = step.cells.rbegin(); it != step.cells.rend(); ++it)
        ChangeDataValue(it->row, it->col, step.curve, it->value, FALSE);
    return step.curve;
}

QString CZuTableData::GetTableCellData(int, int, int, int) const
{
    return QString();
}

int CZuTableData::GetTableRowCount(int) const
{
    return 0;
}

int CZuTableData::GetTableColCount(int) const
{
    return 0;
}

int CZuTableData::GetTableFreqCount() const
{
    return 0;
}

QString CZuTableData::GetFreqIndicator(int) const
{
    return QString();
}

int CZuTableData::GetTableIndexCount() const
{
    // By default the select list follows the curves, so a class that overrides the curve methods
    // gets matching entries.
    return GetTableFreqCount();
}

QString CZuTableData::GetTableIndexText(int i) const
{
    return GetFreqIndicator(i);
}

void CZuTableData::CopyFrom(const CMElement& source)
{
    CMElement::CopyFrom(source);
    // A source that is no table gives only its element part. The window record and the undo steps
    // are not copied.
    if (auto* t = dynamic_cast<const CZuTableData*>(&source)) {
        m_tableDataType = t->m_tableDataType;
        m_stdDataList = t->m_stdDataList;
    }
}

void CZuTableData::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kTableDataVersion << static_cast<std::int32_t>(m_tableDataType);
    } else {
        WORD version = 0;
        std::int32_t type = 0;
        ar >> version;
        if (version != kTableDataVersion)
            ar.Fail(CArchiveException::badSchema, QStringLiteral("Table data of format %1 cannot be read").arg(version));
        ar >> type;
        m_tableDataType = type;
    }
    // The list is a member, so it is stored in place, without an object tag, right after the type
    // in both directions.
    m_stdDataList.Serialize(ar);
}
