#pragma once
// The program's workbook helper: a workbook in memory with a current sheet,
// cell texts by row and column (1-based), sheets found, added and
// activated by name or position, a few range formats, and saving as
// .xlsx. No office program is involved: workbooks are read from and
// written to files (see Workbook.h). Operations report a missing
// precondition (no workbook, an argument below 1, a sheet number beyond
// the count) by FALSE, -1 or an empty text.
#include "core/office/Workbook.h"
#include "platform/Types.h"

#include <QString>
#include <memory>

class CExcelWrapper {
public:
    // Excel's file-format codes that callers ask for; all three write .xlsx.
    static constexpr int kFormatWorkbookNormal = 43;
    static constexpr int kFormatExcel8 = 56;
    static constexpr int kFormatOpenXml = 61;
    // Border edges of SetBorder.
    static constexpr int kEdgeLeft = 7;
    static constexpr int kEdgeTop = 8;
    static constexpr int kEdgeBottom = 9;
    static constexpr int kEdgeRight = 10;
    static constexpr int kInsideVertical = 11;
    static constexpr int kInsideHorizontal = 12;
    // The longest text a cell holds.
    static constexpr int kMaxCellText = 32767;

    // A range of cells, both corners included.
    struct Range {
        int r1, c1, r2, c2;
    };

    CExcelWrapper();
    virtual ~CExcelWrapper();
    CExcelWrapper(const CExcelWrapper&) = delete;
    CExcelWrapper& operator=(const CExcelWrapper&) = delete;

    // Starts the helper (always succeeds; the flag is kept for callers).
    BOOL Create(BOOL visible);
    // Opens the workbook file (.xlsx or old .xls); without a path makes a
    // new workbook with one sheet "Sheet1". The first sheet becomes the
    // current one. FALSE without Create, or when the file cannot be read
    // (the workbook held before stays; GetLastError says why).
    BOOL Open(const QString& path = QString());
    // Closes the workbook, saved first to the path (or in place) when save
    // is non-zero; FALSE without a workbook or when the save fails.
    BOOL CloseWorkbook(BOOL save, const QString& path = QString());
    // Writes the workbook as .xlsx (format 43, 56 and 61 all mean .xlsx;
    // other codes fail). A path ending ".xls" is written under the same name
    // with ".xlsx". Without a path the workbook is saved in place. The file
    // is written beside the target and renamed over it only on success.
    BOOL SaveAs(const QString& path, int format);
    // Drops the workbook; FALSE when the helper was not started.
    BOOL Quit();
    // The same as Quit: there is no other process to end.
    BOOL KillProcess();
    // The workbook's file path (empty for a new, unsaved workbook).
    QString GetFullName() const;
    // Why the last Open or SaveAs failed: the whole sentence, naming the
    // file, and the reason alone as a sentence of its own (for a message
    // that names the file itself).
    const QString& GetLastError() const { return m_lastError; }
    QString GetLastReason() const;

    // Sheets.
    int GetSheetCount() const;
    int FindSheet(const QString& name) const;
    BOOL ActivateSheet(const QString& name);
    BOOL ActivateSheetByIndex(int n);
    // Adds a sheet after sheet number after (0: first) and makes it
    // current; FALSE for a name Excel refuses (empty, over 31 characters,
    // one of : / \ ? * [ ], or a name in use, compared without case).
    BOOL AddSheet(const QString& name, int after);
    // The current sheet's name; empty without one.
    QString GetSheetName() const;
    // Removes : / \ ? * [ ] and cuts a name of 32 characters or more to 31.
    static QString MakeSheetName(const QString& text);

    // Cells of the current sheet, or of sheet n.
    QString GetCellText(int row, int col) const;
    QString GetSheetCellText(int n, int row, int col) const;
    // FALSE beyond the last row or column or for a text over 32767 characters.
    BOOL SetCellText(int row, int col, const QString& text);
    // "A5", "AA5", "AAA5": the A1-style address of a cell.
    static QString CellAddress(int row, int col);
    // The range of the two corners (the first alone when r2 or c2 <= 0).
    static Range GetRange(int r1, int c1, int r2, int c2);

    // Formats of a range of the current sheet.
    BOOL SetInteriorColor(int r1, int c1, int r2, int c2, int index);
    BOOL SetFontBold(int r1, int c1, int r2, int c2, BOOL bold);
    BOOL SetBorder(int r1, int c1, int r2, int c2, int edge, int style, int weight, int color);
    // Sizes each column from its longest text.
    BOOL AutoFitColumns(int c1, int c2);

    // The workbook held (null without one).
    const Workbook* GetWorkbook() const { return m_book.get(); }

private:
    WorkbookSheet* Current();
    const WorkbookSheet* Current() const;
    // The range in order and inside the sheet limits, or false.
    static bool Normalise(Range& range);

    bool m_started = false;
    BOOL m_visible = FALSE;
    std::unique_ptr<Workbook> m_book;
    int m_current = -1; // index of the current sheet
    QString m_fullName;
    QString m_lastError;
    QString m_lastReason;
};

// TRUE when the path's extension, lower-cased, is ".xlsx" or ".xls".
BOOL IsExcelFile(const QString& path);
