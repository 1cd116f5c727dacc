#pragma once
// Data elements that table views show: the table interface that views call,
// the record of the window that shows the element, and a property list.
//
// A table has one or more curves (tables selected by a list beside the
// grid); each is GetTableRowCount(curve) rows by GetTableColCount(row)
// columns, row 0 and column 0 holding headers.
#include "core/elements/MElement.h"
#include "core/elements/ZuStdData.h"
#include "platform/CoreStatus.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QObject;
class QPoint;
class QRect;
class QTextStream;
class CZuSubsystemTable;

// Deletes the frame that an element being deleted still records (the
// element's record is already cleared). The windows that listen to the
// element's going (core/elements/ElementLifetime.h) have closed before.
void CloseElementFrame(QObject* frame);

class CZuTableData : public CMElement, public IZuStdDataAccessor {
    DECLARE_SERIAL(CZuTableData)
public:
    CZuTableData();
    CZuTableData(const QString& name, CMElement* owner, int kind);
    // Closes the window that shows the element first.
    ~CZuTableData() override;

    // The table interface. The base answers an empty table.
    // Background colour of a cell (0 when the table has no colours).
    virtual COLORREF GetTableCellColor(int row, int col, int curve) const;
    // Adds the subsystem names a cell stands for to the table.
    virtual void GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const;
    // Sets the value at (row, col) of the data (not of the grid: no header
    // row or column) of that curve. Non-zero when it changed.
    virtual int ChangeDataValue(int row, int col, int curve, double value, BOOL flag);
    // Writes the cells of a curve (or all curves when curve is not below
    // GetTableFreqCount) as tab-separated lines with CR LF ends; a selection
    // rectangle in grid cells limits the rows and columns.
    virtual void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const;
    // Reads tab-separated values into the table from the target cell on.
    // Each value read is a number and nothing else
    // (typed_number::ReadPasted); a piece that is not refuses the paste,
    // which then changes nothing.
    virtual CoreStatus PasteFromClipboard(QTextStream& in, int curve, const QPoint* target);
    // PasteFromClipboard as one undo step: the values it overwrites (those
    // that ChangeDataValue changes with the flag set) are kept.
    CoreStatus PasteWithUndo(QTextStream& in, int curve, const QPoint* target);
    // Puts the values of the last undo step back; gives the curve of that
    // step, or -1 when there is nothing to undo.
    int UndoData();
    // The number of undo steps kept (at most kUndoDepth).
    int GetUndoBufferSize() const { return static_cast<int>(m_undo.size()); }
    static constexpr int kUndoDepth = 16;
    // The text of a grid cell; format is the number of decimals.
    virtual QString GetTableCellData(int row, int col, int curve, int format) const;
    virtual int GetTableRowCount(int curve) const;
    virtual int GetTableColCount(int row) const;
    // The number of curves.
    virtual int GetTableFreqCount() const;
    // The label of a curve in the select list.
    virtual QString GetFreqIndicator(int curve) const;
    // The entries of the select list (the curves unless a class says otherwise).
    virtual int GetTableIndexCount() const;
    virtual QString GetTableIndexText(int i) const;

    // The window that shows this element (not owned; null when none or
    // after that window is gone).
    QObject* GetThisFrameWnd() const { return m_frame.data(); }
    void SetThisFrameWnd(QObject* frame) { m_frame = frame; }
    // Clears the record and closes that window (derived classes call it
    // before they free their data, so no view sees half an element).
    void CloseThisFrame();

    int GetTableDataType() const { return m_tableDataType; }
    void SetTableDataType(int type) { m_tableDataType = type; }

    CZuStdDataList* GetZuStdDataList() override { return &m_stdDataList; }
    const CZuStdDataList* GetZuStdDataList() const override { return &m_stdDataList; }

    // The element part, a format version, the table data type and the
    // property list.
    void Serialize(CArchive& ar) override;

protected:
    void CopyFrom(const CMElement& source) override;
    // Called by ChangeDataValue (flag set) before it overwrites a value:
    // keeps the old value when an undo step is open.
    void RecordUndo(int row, int col, double oldValue);

private:
    int m_tableDataType = 0;
    CZuStdDataList m_stdDataList;
    QPointer<QObject> m_frame;
    struct UndoCell {
        int row;
        int col;
        double value;
    };
    struct UndoStep {
        int curve = 0;
        std::vector<UndoCell> cells;
    };
    std::vector<UndoStep> m_undo;
    bool m_recording = false;
};
