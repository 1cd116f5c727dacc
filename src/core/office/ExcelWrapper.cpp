/*
 * Keeps one workbook in memory with the index of its current sheet, and answers 1-based row,
 * column and sheet calls from it. Create has to come before Open, and Open before sheet or cell
 * work, because those calls go through Current or test m_book first. Open and SaveAs catch the
 * exceptions of the file reader and writer and store their texts, so callers see a failure only as
 * a return value. Cell values and formats are changed in memory; a file is touched only by SaveAs,
 * directly or through CloseWorkbook.
 */
#include "core/office/ExcelWrapper.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Excel's "no colour" index.
constexpr int kColorIndexNone = -4142;

// The apostrophe is not in this set because AddSheet refuses it only at the two ends of a name.
bool IsForbiddenSheetChar(QChar c)
{
    return c == QLatin1Char(':') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('?') ||
           c == QLatin1Char('*') || c == QLatin1Char('[') || c == QLatin1Char(']');
}

} // namespace

// Judges by the name alone, so the file need not exist. ReadWorkbookFile picks its reader from the
// first bytes instead.
BOOL IsExcelFile(const QString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".xlsx")) || lower.endsWith(QLatin1String(".xls")) ? TRUE : FALSE;
}

CExcelWrapper::CExcelWrapper() = default;

// Unsaved changes are dropped here; a caller who wants them kept calls SaveAs or CloseWorkbook
// first.
CExcelWrapper::~CExcelWrapper() { Quit(); }

BOOL CExcelWrapper::Create(BOOL visible)
{
    m_started = true;
    m_visible = visible;
    return TRUE;
}

BOOL CExcelWrapper::Open(const QString& path)
{
    if (!m_started)
        return FALSE;
    // Built aside and moved into m_book at the end, which is what leaves the earlier workbook, its
    // current sheet and its path untouched when reading throws.
    auto book = std::make_unique<Workbook>();
    if (path.isEmpty()) {
        book->sheets.emplace_back(QStringLiteral("Sheet1"));
    } else {
        try {
            *book = ReadWorkbookFile(path);
        } catch (const CWorkbookException& e) {
            m_lastError = e.Message();
            m_lastReason = e.GetReason();
            return FALSE;
        }
        if (book->sheets.empty()) {
            // The exception is made only for its wording and is not thrown, so this failure reads
            // like those of the reader.
            const CWorkbookException e(path, QStringLiteral("it has no worksheet"));
            m_lastError = e.Message();
            m_lastReason = e.GetReason();
            return FALSE;
        }
    }
    m_book = std::move(book);
    m_current = 0;
    // Stored as an absolute path, so a later change of the working directory does not redirect a
    // save in place.
    m_fullName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_lastError.clear();
    m_lastReason.clear();
    return TRUE;
}

QString CExcelWrapper::GetLastReason() const
{
    // Turns the clause kept from the exception into a sentence: "it has no worksheet" becomes "It
    // has no worksheet.". The empty test must come before reason[0] is touched.
    QString reason = m_lastReason.trimmed();
    if (reason.isEmpty())
        return reason;
    reason[0] = reason[0].toUpper();
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return reason;
}

BOOL CExcelWrapper::CloseWorkbook(BOOL save, const QString& path)
{
    if (!m_book)
        return FALSE;
    // A failed save returns before the reset, so the workbook stays open and can be saved under
    // another path.
    if (save && !SaveAs(path, kFormatWorkbookNormal))
        return FALSE;
    m_book.reset();
    m_current = -1;
    m_fullName.clear();
    return TRUE;
}

BOOL CExcelWrapper::SaveAs(const QString& path, int format)
{
    if (!m_book)
        return FALSE;
    // The code is only checked, it does not change what is written.
    if (format != kFormatWorkbookNormal && format != kFormatExcel8 && format != kFormatOpenXml) {
        m_lastError = QStringLiteral("The file format %1 cannot be written.").arg(format);
        m_lastReason = m_lastError;
        return FALSE;
    }
    // A workbook opened from "Data.xls" and saved without a path goes to "Data.xlsx", and the old
    // file stays as it was.
    QString target = path.isEmpty() ? m_fullName : path;
    if (target.isEmpty()) {
        m_lastError = QStringLiteral("The new workbook has no file name yet.");
        m_lastReason = m_lastError;
        return FALSE;
    }
    // Old .xls workbooks are read but written as .xlsx.
    if (target.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        target = target.left(target.size() - 4) + QStringLiteral(".xlsx");
    try {
        WriteXlsxFile(*m_book, target);
    } catch (const CWorkbookException& e) {
        m_lastError = e.Message();
        m_lastReason = e.GetReason();
        return FALSE;
    }
    // From here on the workbook belongs to the file just written, so the next save without a path
    // goes there.
    m_fullName = QFileInfo(target).absoluteFilePath();
    m_lastError.clear();
    m_lastReason.clear();
    return TRUE;
}

// Clears m_started too, so Create is needed again before the next Open.
BOOL CExcelWrapper::Quit()
{
    if (!m_started)
        return FALSE;
    m_book.reset();
    m_current = -1;
    m_fullName.clear();
    m_started = false;
    return TRUE;
}

BOOL CExcelWrapper::KillProcess() { return Quit(); }

QString CExcelWrapper::GetFullName() const { return m_book ? m_fullName : QString(); }

// The pointer leads into the sheets vector. Do not keep it across AddSheet, Open or Quit, which
// can move or free the sheets.
WorkbookSheet* CExcelWrapper::Current()
{
    return m_book && m_current >= 0 && m_current < static_cast<int>(m_book->sheets.size())
        ? &m_book->sheets[static_cast<std::size_t>(m_current)]
        : nullptr;
}

// The cast is harmless because the other overload changes nothing.
const WorkbookSheet* CExcelWrapper::Current() const { return const_cast<CExcelWrapper*>(this)->Current(); }

int CExcelWrapper::GetSheetCount() const { return m_book ? static_cast<int>(m_book->sheets.size()) : -1; }

// Gives a 1-based number, or -1. The comparison heeds case while AddSheet's does not: with a sheet
// "Data", "data" is not found here and yet is refused as a new name.
int CExcelWrapper::FindSheet(const QString& name) const
{
    if (!m_book || name.isNull())
        return -1;
    const int i = m_book->FindSheet(name);
    return i < 0 ? -1 : i + 1;
}

BOOL CExcelWrapper::ActivateSheet(const QString& name)
{
    const int n = FindSheet(name);
    return n < 0 ? FALSE : ActivateSheetByIndex(n);
}

BOOL CExcelWrapper::ActivateSheetByIndex(int n)
{
    if (!m_book || n < 1 || n > GetSheetCount())
        return FALSE;
    m_current = n - 1;
    return TRUE;
}

BOOL CExcelWrapper::AddSheet(const QString& name, int after)
{
    if (!m_book || after < 0 || after > GetSheetCount())
        return FALSE;
    if (name.isEmpty() || name.size() > 31 || std::any_of(name.begin(), name.end(), IsForbiddenSheetChar) ||
        name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return FALSE;
    for (const WorkbookSheet& s : m_book->sheets)
        if (s.Name().compare(name, Qt::CaseInsensitive) == 0)
            return FALSE;
    // The 1-based number of the sheet before equals the 0-based index of the new one, so after
    // serves for both. With two sheets and after = 1 the new sheet gets index 1 and the old second
    // sheet moves to index 2.
    m_book->sheets.insert(m_book->sheets.begin() + after, WorkbookSheet(name));
    m_current = after;
    return TRUE;
}

QString CExcelWrapper::GetSheetName() const
{
    const WorkbookSheet* sheet = Current();
    return sheet ? sheet->Name() : QString();
}

// The cut comes after the removal, so removed characters do not use up length. The result can
// still be empty or already in use, which AddSheet checks.
QString CExcelWrapper::MakeSheetName(const QString& text)
{
    QString name;
    for (const QChar c : text)
        if (!IsForbiddenSheetChar(c))
            name += c;
    if (name.size() >= 32)
        name.truncate(31);
    return name;
}

QString CExcelWrapper::GetCellText(int row, int col) const
{
    const WorkbookSheet* sheet = Current();
    if (!sheet || row < 1 || col < 1)
        return QString();
    const WorkbookCell* cell = sheet->Cell(row, col);
    return cell ? cell->Text() : QString();
}

QString CExcelWrapper::GetSheetCellText(int n, int row, int col) const
{
    if (!m_book || n < 1 || row < 1 || col < 1 || n > GetSheetCount())
        return QString();
    const WorkbookCell* cell = m_book->sheets[static_cast<std::size_t>(n - 1)].Cell(row, col);
    return cell ? cell->Text() : QString();
}

// An empty text removes the cell. A text that looks like a number stays text here and becomes a
// number only when the file is written.
BOOL CExcelWrapper::SetCellText(int row, int col, const QString& text)
{
    WorkbookSheet* sheet = Current();
    if (!sheet || row < 1 || col < 1 || row > kMaxWorkbookRows || col > kMaxWorkbookColumns || text.size() > kMaxCellText)
        return FALSE;
    sheet->SetText(row, col, text);
    return TRUE;
}

QString CExcelWrapper::CellAddress(int row, int col)
{
    QString letters;
    // Column letters have no zero digit, hence the k - 1 in both places. Column 28 gives 'B' (27 %
    // 26 = 1), then k = 1 gives 'A', so "AB"; column 26 gives "Z" and ends, since 25 / 26 is 0.
    for (int k = col; k > 0; k = (k - 1) / 26)
        letters.prepend(QChar(u'A' + (k - 1) % 26));
    return letters + QString::number(row);
}

CExcelWrapper::Range CExcelWrapper::GetRange(int r1, int c1, int r2, int c2)
{
    if (r2 <= 0 || c2 <= 0)
        return Range{r1, c1, r1, c1};
    return Range{r1, c1, r2, c2};
}

bool CExcelWrapper::Normalise(Range& r)
{
    if (r.r1 > r.r2)
        std::swap(r.r1, r.r2);
    if (r.c1 > r.c2)
        std::swap(r.c1, r.c2);
    // Formats are set cell by cell, so a range is held to a million cells: 1000 by 1000 passes,
    // 1001 by 1000 does not. The limits are tested first, and the product is taken in long long
    // because it can exceed an int.
    return r.r1 >= 1 && r.c1 >= 1 && r.r2 <= kMaxWorkbookRows && r.c2 <= kMaxWorkbookColumns &&
           static_cast<long long>(r.r2 - r.r1 + 1) * (r.c2 - r.c1 + 1) <= 1000000;
}

BOOL CExcelWrapper::SetInteriorColor(int r1, int c1, int r2, int c2, int index)
{
    WorkbookSheet* sheet = Current();
    Range range = GetRange(r1, c1, r2, c2);
    if (!sheet || !Normalise(range) || (index != kColorIndexNone && (index < 1 || index > 56)))
        return FALSE;
    // The "no colour" index is stored as 0, for which the writer sets no fill.
    for (int r = range.r1; r <= range.r2; ++r)
        for (int c = range.c1; c <= range.c2; ++c)
            sheet->Format(r, c).interiorColorIndex = index == kColorIndexNone ? 0 : index;
    return TRUE;
}

BOOL CExcelWrapper::SetFontBold(int r1, int c1, int r2, int c2, BOOL bold)
{
    WorkbookSheet* sheet = Current();
    Range range = GetRange(r1, c1, r2, c2);
    if (!sheet || !Normalise(range))
        return FALSE;
    for (int r = range.r1; r <= range.r2; ++r)
        for (int c = range.c1; c <= range.c2; ++c)
            sheet->Format(r, c).bold = bold != 0;
    return TRUE;
}

BOOL CExcelWrapper::SetBorder(int r1, int c1, int r2, int c2, int edge, int style, int weight, int color)
{
    WorkbookSheet* sheet = Current();
    Range range = GetRange(r1, c1, r2, c2);
    if (!sheet || !Normalise(range) || edge < kEdgeLeft || edge > kInsideHorizontal)
        return FALSE;
    // A negative colour leaves the colour the edge had before.
    auto apply = [&](BorderEdge& e) {
        e.style = style;
        e.weight = weight;
        if (color >= 0)
            e.colorIndex = color;
    };
    for (int r = range.r1; r <= range.r2; ++r) {
        for (int c = range.c1; c <= range.c2; ++c) {
            CellFormat& f = sheet->Format(r, c);
            switch (edge) {
            case kEdgeLeft: if (c == range.c1) apply(f.left); break;
            case kEdgeTop: if (r == range.r1) apply(f.top); break;
            case kEdgeBottom: if (r == range.r2) apply(f.bottom); break;
            case kEdgeRight: if (c == range.c2) apply(f.right); break;
            // An inner line belongs to both cells beside it. For B2:C3 column B gets its right
            // edge and column C its left edge, while the outer rim stays as it was.
            case kInsideVertical:
                if (c < range.c2) apply(f.right);
                if (c > range.c1) apply(f.left);
                break;
            // Only kInsideHorizontal can arrive here, since other edge values were refused above.
            default:
                if (r < range.r2) apply(f.bottom);
                if (r > range.r1) apply(f.top);
                break;
            }
        }
    }
    return TRUE;
}

BOOL CExcelWrapper::AutoFitColumns(int c1, int c2)
{
    WorkbookSheet* sheet = Current();
    if (!sheet || c1 < 1 || c2 < c1 || c2 > kMaxWorkbookColumns)
        return FALSE;
    std::map<int, qsizetype> longest;
    for (const auto& [row, cells] : sheet->Rows()) {
        for (const WorkbookSheet::Entry& e : cells) {
            if (e.column < c1 || e.column > c2)
                continue;
            qsizetype length = 0;
            // A text with line breaks counts by its longest line: "Source\nroom" has lines of 6
            // and 4 characters and asks for a width of 7.
            for (const QString& line : e.cell.Text().split(QLatin1Char('\n')))
                length = std::max(length, line.size());
            qsizetype& best = longest[e.column];
            best = std::max(best, length);
        }
    }
    // Columns without a cell are not in the map and keep their width. The width is capped at 255.
    for (const auto& [column, length] : longest)
        sheet->ColumnWidths()[column] = std::min<double>(255.0, static_cast<double>(length) + 1.0);
    return TRUE;
}
