#pragma once
// A workbook in memory: sheets in order, each with sparse cells and the few
// formats the program sets (interior colour by index of the default
// 56-colour palette, bold, borders, column widths, struck-through font,
// diagonal borders), merged areas and cell notes. Written as .xlsx with
// libxlsxwriter; read from .xlsx by our own reader and from old .xls files
// through FreeXL. Of the formats, the .xlsx reader brings back the
// struck-through font and the diagonal borders (what marks a cell as
// crossed out); merged areas and notes are read as well. FreeXL reads
// cell values only.
//
// Cell values are texts or numbers. A text that reads back exactly as a
// number's shortest text ("1.5", "100", "1e-05") is written as a number;
// any other text stays text, so texts always read back unchanged. A number
// reads as its shortest text of up to 15 significant digits ("%.15g":
// trailing zeros dropped, "." as decimal point).
#include "platform/Exceptions.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

// A workbook that cannot be read or written: the file and the reason.
class CWorkbookException : public CException {
public:
    CWorkbookException(const QString& path, const QString& reason);
    const QString& GetPath() const { return m_path; }
    const QString& GetReason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// The largest sheet of the file formats.
constexpr int kMaxWorkbookRows = 1048576;
constexpr int kMaxWorkbookColumns = 16384;

struct WorkbookCell {
    QString text;        // a text (also dates, booleans and error values as read)
    double number = 0.0; // a number when isNumber
    bool isNumber = false;
    // Read from a shared rich text whose every run is struck through.
    bool textStruck = false;

    // The cell's value as text.
    QString Text() const;
};

// One edge of a cell's border: Excel line style and weight codes
// (continuous 1, dash -4115, dot -4118, double -4119, dash-dot 4,
// dash-dot-dot 5, slant dash-dot 13, none -4142; hairline 1, thin 2,
// medium -4138, thick 4) and a palette colour index (-1: automatic).
struct BorderEdge {
    int style = 0; // 0: no border set
    int weight = 2;
    int colorIndex = -1;
    bool operator==(const BorderEdge&) const = default;
};

struct CellFormat {
    int interiorColorIndex = 0; // 1 to 56, 0 for none
    bool bold = false;
    BorderEdge left, top, right, bottom;
    bool strikethrough = false;
    // The diagonal lines from the top left down and from the bottom left
    // up. The file format keeps one line style for both: when both are set,
    // the writer uses the style of the downward one.
    BorderEdge diagonalDown, diagonalUp;
    bool operator==(const CellFormat&) const = default;
    bool IsPlain() const { return *this == CellFormat{}; }
};

// A rectangle of cells, 1-based, both corners included.
struct WorkbookRange {
    int r1 = 1, c1 = 1, r2 = 1, c2 = 1;
    int RowCount() const { return r2 - r1 + 1; }
    int ColumnCount() const { return c2 - c1 + 1; }
    bool Contains(int row, int column) const { return row >= r1 && row <= r2 && column >= c1 && column <= c2; }
    bool operator==(const WorkbookRange&) const = default;
};

// An A1-style cell reference ("B7", "$B$7", letters in either case) inside
// the sheet limits; false for anything else.
bool ParseCellReference(QStringView text, int& row, int& column);
// A range reference "A1:C9" or a single cell "B2", with or without "$",
// optionally after a sheet name and "!" ("Sheet1!A1:C9", "'My data'!B2");
// the corners are put in order. False for anything else.
bool ParseRangeReference(const QString& text, WorkbookRange& range);

class WorkbookSheet {
public:
    struct Entry {
        int column;
        WorkbookCell cell;
    };
    using Row = std::vector<Entry>; // sorted by column

    explicit WorkbookSheet(const QString& name = QString()) : m_name(name) {}

    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // The cell at (row, column), 1-based; null when empty.
    const WorkbookCell* Cell(int row, int column) const;
    // Sets a cell (an empty text removes it).
    void SetText(int row, int column, const QString& text);
    void SetNumber(int row, int column, double value);
    // Appends a cell after every cell set so far (rows and columns in
    // increasing order); falls back to an ordered insert otherwise.
    void Append(int row, int column, WorkbookCell&& cell);

    const std::map<int, Row>& Rows() const { return m_rows; }
    std::size_t CellCount() const;

    // Formats by cell (row, column).
    CellFormat& Format(int row, int column) { return m_formats[{row, column}]; }
    const std::map<std::pair<int, int>, CellFormat>& Formats() const { return m_formats; }
    // Column widths in characters by column.
    std::map<int, double>& ColumnWidths() { return m_widths; }
    const std::map<int, double>& ColumnWidths() const { return m_widths; }

    // Merged areas. The value of a merged area is the value of its first
    // (top-left) cell.
    void AddMerge(const WorkbookRange& range);
    const std::vector<WorkbookRange>& Merges() const { return m_merges; }
    // The merged area that holds the cell, or the cell alone.
    WorkbookRange MergeArea(int row, int column) const;

    // Cell notes (comments) by cell; an empty text removes the note.
    void SetNote(int row, int column, const QString& text);
    // The note of a cell; empty without one.
    QString Note(int row, int column) const;
    const std::map<std::pair<int, int>, QString>& Notes() const { return m_notes; }

private:
    WorkbookCell& Slot(int row, int column);

    QString m_name;
    std::map<int, Row> m_rows;
    std::map<std::pair<int, int>, CellFormat> m_formats;
    std::map<int, double> m_widths;
    std::vector<WorkbookRange> m_merges;
    std::map<std::pair<int, int>, QString> m_notes;
    // The merged areas ordered by first row, with the largest last row of
    // every prefix, made when first asked after a change.
    mutable std::vector<WorkbookRange> m_mergeIndex;
    mutable std::vector<int> m_mergeReach;
    mutable bool m_mergeIndexStale = false;
};

struct Workbook {
    std::vector<WorkbookSheet> sheets;

    // The index of the sheet of that name (exact comparison), or -1.
    int FindSheet(const QString& name) const;
};

// Limits of the reader against damaged or hostile files, for the file as a
// whole as well as for each part. The defaults are set by what the
// program's own workbooks can hold: the largest is a channel database of at
// most 100,000 records of four cells (400,000 cells, a sheet part of some
// MiB); plans and sensor lists are far smaller. A file over a limit is
// refused; nothing is read from it.
struct WorkbookReadLimits {
    // Largest unpacked size of a sheet, of the shared strings or of a sheet's notes.
    qint64 maxPartBytes = qint64(8) << 20;
    // Largest unpacked size of the small parts (workbook, relationships, styles).
    qint64 maxSmallPartBytes = qint64(4) << 20;
    // Largest unpacked size of all parts read, together.
    qint64 maxTotalBytes = qint64(32) << 20;
    // Largest file read.
    qint64 maxFileBytes = qint64(64) << 20;
    // Most sheets listed by the workbook.
    int maxSheets = 256;
    // Most cells of all sheets together: cells with a value or a format,
    // merged areas and notes. A part listed for several sheets counts for
    // each of them.
    qint64 maxCells = 500000;
};

// Reads an .xlsx or an old .xls file (told apart by their first bytes).
// Throws CWorkbookException naming the file and the reason.
Workbook ReadWorkbookFile(const QString& path, const WorkbookReadLimits& limits = {});
// Reads the bytes of an .xlsx file; name is the file named in errors.
Workbook ReadXlsxData(const QByteArray& bytes, const QString& name, const WorkbookReadLimits& limits = {});
// What the child process that reads an old .xls file may take, by the
// file's size: a small file gets little, so that records that make the
// library allocate or loop without end are refused soon; a large genuine
// workbook gets up to the fixed caps.
struct XlsChildLimits {
    int cpuSeconds = 0;     // processor time of the child
    qint64 wallMs = 0;      // time the reader waits for the child's records
    qint64 memoryBytes = 0; // address space the child may add to what it was forked with
};
XlsChildLimits XlsChildLimitsFor(qint64 fileBytes);
// Puts the calling process (the child) under its limits: a signal when its
// processor time reaches cpuSeconds and its end a second later, an address
// space of inherited + memoryBytes (not under a sanitizer), no core file.
void LimitXlsChild(const XlsChildLimits& limits, qint64 inherited);
// Why a child that ended by itself gave no workbook, from its wait status
// and the processor seconds it used: empty when it finished; that reading
// the file took too long when its processor time ran out; else that it
// stopped on damaged data.
QString XlsChildFailure(int waitStatus, double cpuSecondsUsed, const XlsChildLimits& limits);

namespace WorkbookIds {
constexpr UINT XlsTookTooLong = 7410; // the reason: reading the file took too long
} // namespace WorkbookIds

// Reads an old .xls file through FreeXL, in a child process (see
// ReadXlsFile in Workbook.cpp).
Workbook ReadXlsFile(const QString& path, const WorkbookReadLimits& limits = {});
// Writes an .xlsx file through a temporary file beside it, renamed over
// the path only when the whole file was written. Throws CWorkbookException.
void WriteXlsxFile(const Workbook& book, const QString& path);

// The shortest text of a number (see the file comment).
QString NumberText(double value);
// True (and the value) when the text reads back exactly as a number's
// shortest text.
bool TextIsNumber(const QString& text, double& value);
