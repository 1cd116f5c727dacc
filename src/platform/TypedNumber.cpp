/*
 * Reads numbers typed into fields or pasted as tab-separated text, and turns what cannot be read
 * into a refusal that says where and why. Read checks one number against a Field, and the pasted
 * readers add line and field numbers to its refusal. ReadPastedCells ties the rest together: it
 * splits the text, counts the title lines, decides whether the first column holds row titles,
 * finds the target row of a line and reads its cells. Values are collected first and written after
 * the last line has been read, so a refusal leaves the table unchanged.
 */
#include "platform/TypedNumber.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace typed_number {

Field IntegerField(long long min, long long max)
{
    return {Field::Integer, min, max, 0.0, 0.0};
}

Field DoubleField(double min, double max)
{
    return {Field::Double, 0, 0, min, max};
}

Field FloatField(float min, float max)
{
    return {Field::Float, 0, 0, static_cast<double>(min), static_cast<double>(max)};
}

// The widest finite range: Read still refuses infinity and NaN under it.
Field AnyDouble()
{
    constexpr double kMax = std::numeric_limits<double>::max();
    return DoubleField(-kMax, kMax);
}

Field AnyFloat()
{
    constexpr float kMax = std::numeric_limits<float>::max();
    return FloatField(-kMax, kMax);
}

// Yields either a value or a refusal, never both. Both ends of a range are allowed, and the
// out-of-range refusal carries them as text.
Reading Read(QStringView text, const Field& field)
{
    if (field.kind == Field::Integer) {
        const std::optional<long long> v = number_text::ReadLongLong(text, number_text::kWholeField);
        if (!v)
            return {std::nullopt, CoreStatus::Failed(TypedNumberIds::NotAnInteger)};
        if (*v < field.intMin || *v > field.intMax)
            return {std::nullopt, CoreStatus::Failed(TypedNumberIds::IntegerOutOfRange,
                                                     {QString::number(field.intMin), QString::number(field.intMax)})};
        // The ranges of the fields are those of an int or an unsigned at
        // most: exact in a double.
        return {static_cast<double>(*v), {}};
    }
    const std::optional<double> v = number_text::ReadDouble(text, number_text::kWholeField);
    if (!v)
        return {std::nullopt, CoreStatus::Failed(TypedNumberIds::NotANumber)};
    // A number beyond the float range lies outside every range of floats.
    const bool single = field.kind == Field::Float;
    // The range is tested on the value as it will be kept: 16777217 in a Float field is held as
    // 16777216, and that is what is compared and returned.
    const double held = single ? static_cast<double>(static_cast<float>(*v)) : *v;
    if (!std::isfinite(held) || held < field.realMin || held > field.realMax) {
        const QString lo = single ? number_text::FloatText(static_cast<float>(field.realMin))
                                  : number_text::DoubleText(field.realMin);
        const QString hi = single ? number_text::FloatText(static_cast<float>(field.realMax))
                                  : number_text::DoubleText(field.realMax);
        return {std::nullopt, CoreStatus::Failed(TypedNumberIds::NumberOutOfRange, {lo, hi})};
    }
    return {held, {}};
}

// Wraps the reason given by Read as the detail of a refusal that names the place. Line and field
// are passed in counting from 1.
Reading ReadPasted(QStringView text, int line, int field, const Field& kind)
{
    Reading reading = Read(text, kind);
    if (!reading.value)
        reading.refusal = CoreStatus::Failed(TypedNumberIds::NotAPastedNumber, {line, field, QuotedPiece(text)})
                              .WithDetail(reading.refusal.Text());
    return reading;
}

QString QuotedPiece(QStringView piece)
{
    if (piece.size() <= kQuotedPieceLength)
        return piece.toString();
    return piece.first(kQuotedPieceLength).toString() + QStringLiteral("...");
}

// Splits at "\n", "\r\n" or a lone "\r", and the pieces at tabs. A line has at least one piece, so
// an empty line is one empty piece and front() can be used on it. A final line break adds no extra
// line: "1\t2\n3" and "1\t2\n3\n" both give two lines.
std::vector<QStringList> SplitPastedText(const QString& text)
{
    std::vector<QStringList> lines;
    QStringView rest(text);
    // A byte order mark would otherwise stick to the first piece and keep it from reading as a
    // number.
    if (rest.startsWith(QChar(0xFEFF)))
        rest = rest.sliced(1);
    const qsizetype n = rest.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && rest[end] != QLatin1Char('\n') && rest[end] != QLatin1Char('\r'))
            ++end;
        QStringList pieces;
        qsizetype from = start;
        // Runs one step past the last character so that the last piece, which no tab closes, is
        // taken too; i == end is tested first because rest[i] may not exist there.
        for (qsizetype i = start; i <= end; ++i) {
            if (i == end || rest[i] == QLatin1Char('\t')) {
                pieces.append(rest.sliced(from, i - from).toString());
                from = i + 1;
            }
        }
        // A tab at the end of the line ends it.
        if (pieces.size() > 1 && pieces.back().isEmpty())
            pieces.removeLast();
        lines.push_back(std::move(pieces));
        // Steps over the second half of "\r\n", which would otherwise count as an empty line and
        // shift the line numbers.
        if (end < n && rest[end] == QLatin1Char('\r') && end + 1 < n && rest[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return lines;
}

// Tells a cell meant as a number from a title, without requiring that the number can be read. It
// walks over sign, digits, point and exponent, then judges by the character where it stopped.
bool StartsAsNumber(QStringView piece)
{
    const QStringView t = piece.trimmed();
    const qsizetype n = t.size();
    const auto digit = [&t, n](qsizetype k) { return k < n && t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9'); };
    qsizetype i = 0;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    // A sign or point alone is a word: "-" and ".x" fail here, while "-.5" passes.
    if (!digit(i) && !(i < n && t[i] == QLatin1Char('.') && digit(i + 1)))
        return false;
    while (digit(i))
        ++i;
    if (i < n && t[i] == QLatin1Char('.'))
        ++i;
    while (digit(i))
        ++i;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype e = i + 1;
        if (e < n && (t[e] == QLatin1Char('+') || t[e] == QLatin1Char('-')))
            ++e;
        // An exponent counts only with a digit in it. For "1e+" the walk stays at the "e", which
        // is no blank, so the piece still counts as a number.
        if (digit(e)) {
            while (digit(e))
                ++e;
            i = e;
        }
    }
    // A number and a word after a blank is a title ("100 [Hz]", "2 order");
    // a number that runs on into other characters ("1e999", "1\u00a0000",
    // "12abc") is a number the reader refuses.
    return i == n || (t[i] != QLatin1Char(' ') && t[i] != QLatin1Char('\t'));
}

// Decides whether the first column holds row titles instead of values. It needs at least one title
// line and one line after them; the last title line is the one compared with the data.
bool HasIndexField(const std::vector<QStringList>& lines, int titles, const QStringList& ownStarts)
{
    if (titles <= 0 || titles >= static_cast<int>(lines.size()))
        return false;
    const QStringList& head = lines[static_cast<size_t>(titles - 1)];
    qsizetype width = 0;
    for (size_t n = static_cast<size_t>(titles); n < lines.size(); ++n)
        width = std::max(width, lines[n].size());
    // Data wider than its titles has a column without a title: two titles over lines of three
    // pieces mean that the first piece is a row title.
    if (width > head.size())
        return true;
    if (head.size() <= 1)
        return false;
    // The corner of the titles: what stands above the row titles.
    const QString& corner = head.front();
    if (ownStarts.contains(corner) || IsBlankPiece(corner))
        return true;
    // A title that starts as a number does, with a word after a blank,
    // titles a column of values (a band, an RPM, an order).
    const QStringView t = QStringView(corner).trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    // Only the first word is judged: "100 Hz" gives "100", a number, so the column holds values;
    // "RPM" gives a word, so it holds row titles.
    return !StartsAsNumber(blank < 0 ? t : t.first(blank));
}

// The no-value text counts as blank too, so code that must tell the two apart has to ask
// IsNoValuePiece first.
bool IsBlankPiece(QStringView text)
{
    const QStringView t = text.trimmed();
    return t.isEmpty() || t == QStringView(kNoValueText);
}

bool IsNoValuePiece(QStringView text)
{
    return text.trimmed() == QStringView(kNoValueText);
}

PastedPiece ReadPastedPiece(QStringView text, int line, int field, const Field& kind)
{
    // Must come before the blank test, which would also accept the no-value text and report it as
    // Blank.
    if (IsNoValuePiece(text))
        return {PastedPiece::NoValue, 0.0, {}};
    if (IsBlankPiece(text))
        return {PastedPiece::Blank, 0.0, {}};
    Reading reading = ReadPasted(text, line, field, kind);
    if (!reading.value)
        return {PastedPiece::Refused, 0.0, std::move(reading.refusal)};
    return {PastedPiece::Number, *reading.value, {}};
}

// Needs at least one word and no piece that starts as a number; blanks are neutral. "RPM", "100
// [Hz]" is a title line, "RPM", "100" is not, and neither is a line of blanks.
bool IsTitleLine(const QStringList& pieces)
{
    bool word = false;
    for (const QString& piece : pieces) {
        if (IsBlankPiece(piece))
            continue;
        if (StartsAsNumber(piece))
            return false;
        word = true;
    }
    return word;
}

// Counts from the top and stops at the first line that is no title, so a later line of words is
// left among the data and not taken for a title.
int CountTitleLines(const std::vector<QStringList>& lines, const QStringList& ownStarts)
{
    int n = 0;
    for (const QStringList& pieces : lines) {
        // A line with a known start is a title even if other pieces start as numbers, as long as
        // some piece is a word. That condition matters when the start itself is blank or a number,
        // since a row of plain values must not pass.
        const bool ownStart = !pieces.isEmpty() && ownStarts.contains(pieces.first())
                              && std::any_of(pieces.begin(), pieces.end(), [](const QString& piece) {
                                     return !IsBlankPiece(piece)
                                            && !number_text::ReadDouble(piece, number_text::kWholeField);
                                 });
        if (!ownStart && !IsTitleLine(pieces))
            break;
        ++n;
    }
    return n;
}

// Gives the refusal of the first piece that is no number, or an ok status when no piece is
// refused.
CoreStatus RefusalOfTitleLine(const QStringList& pieces, int line)
{
    for (int i = 0; i < pieces.size(); ++i) {
        PastedPiece piece = ReadPastedPiece(pieces[i], line, i + 1);
        if (piece.kind == PastedPiece::Refused)
            return std::move(piece.refusal);
    }
    return CoreStatus();
}

namespace {

// Half a unit of the last digit a number's text shows: how far a value may
// lie from it and still be shown so ("1000.00": 0.005; "1050": 0.5;
// "1.5e+03": 50).
double HalfLastDigit(QStringView shown)
{
    const QStringView t = shown.trimmed();
    qsizetype e = t.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    const QStringView mantissa = e < 0 ? t : t.first(e);
    double exponent = 0.0;
    if (e >= 0) {
        // An exponent that is unreadable or outside -400 to 400 leaves the power at 0, as if none
        // were written.
        const Reading read = Read(t.sliced(e + 1), IntegerField(-400, 400));
        if (read.value)
            exponent = *read.value;
    }
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    const double decimals = point < 0 ? 0.0 : static_cast<double>(mantissa.size() - point - 1);
    // For "0.125" there are three decimals and no exponent, so this is 0.5 * 10^-3 = 0.0005.
    return 0.5 * std::pow(10.0, exponent - decimals);
}

} // namespace

// A row matches by equal trimmed text, or by a number close enough to the one shown. The search
// starts at from, runs to the end and then wraps to the rows before it. With equal titles the
// first match from there wins, so repeated titles land on successive rows. Gives -1 when no row
// matches.
int RowOfTitle(QStringView title, int rowCount, const std::function<QString(int row)>& rowTitle, int from)
{
    if (rowCount <= 0 || !rowTitle)
        return -1;
    const QStringView pasted = title.trimmed();
    const Reading number = Read(pasted, AnyDouble());
    const auto names = [&](int row) {
        const QString shown = rowTitle(row);
        if (QStringView(shown).trimmed() == pasted)
            return true;
        if (!number.value)
            return false;
        const Reading value = Read(shown, AnyDouble());
        if (!value.value)
            return false;
        // Shown "1000.00", a pasted 1000.004 matches because 0.004 is within 0.005, and 1000.01
        // does not. The small relative term makes room for binary rounding at the edge.
        const double slack = HalfLastDigit(shown) + 1e-12 * std::fabs(*value.value);
        return std::fabs(*number.value - *value.value) <= slack;
    };
    // The row after the line before first: a block's lines in the table's
    // order are found at once.
    from = std::clamp(from, 0, rowCount - 1);
    for (int row = from; row < rowCount; ++row)
        if (names(row))
            return row;
    for (int row = 0; row < from; ++row)
        if (names(row))
            return row;
    return -1;
}

// Holds only for a line of a single, non-empty piece; a wider title line is left to HasIndexField.
bool HeadsRowTitles(const QStringList& titleLine, const QStringList& titles)
{
    const QString corner = titleLine.size() == 1 ? titleLine.front().trimmed() : QString();
    return !corner.isEmpty() && (RowTitleColumnTitles().contains(corner) || titles.contains(corner));
}

CoreStatus RowTitleNamesNoRow(const QStringList& pieces, int line, const QString& firstRow, const QString& lastRow)
{
    // A cell that cannot be read is reported before the unknown title. The title itself, piece 0,
    // is left out of this check.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        PastedPiece piece = ReadPastedPiece(pieces.at(i), line, static_cast<int>(i) + 1);
        if (piece.kind == PastedPiece::Refused)
            return std::move(piece.refusal);
    }
    return CoreStatus::Failed(TypedNumberIds::PastedRowTitleNamesNoRow,
                              {line, QuotedPiece(QStringView(pieces.front()).trimmed()), firstRow, lastRow});
}

// Pastes a block into an area: rows are limited by rowEnd and columns by colEnd, both exclusive,
// and what falls beyond is dropped without a refusal. The write callback runs only when no piece
// was refused.
CoreStatus ReadPastedCells(const QString& text, const PasteTitles& pasteTitles, const PasteArea& area,
                           const PastedCellText& cellText, const StoredOfPasted& toStored,
                           const WritePastedCell& write)
{
    std::vector<QStringList> lines = SplitPastedText(text);
    // Empty lines before the block are passed over; every line keeps its
    // number in the text for a refusal.
    std::size_t lead = 0;
    while (lead < lines.size() && IsEmptyLine(lines[lead]))
        ++lead;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lead));
    const int firstLine = static_cast<int>(lead) + 1;
    if (lines.empty())
        return NothingPasted();
    const QStringList& ownStarts = pasteTitles.ownStarts;
    const int titles = CountTitleLines(lines, ownStarts);
    // With titles alone there is nothing to write, so the first line is reported as text that
    // should have been numbers.
    if (titles == static_cast<int>(lines.size()))
        return RefusalOfTitleLine(lines.front(), firstLine);
    if (titles > 0 && pasteTitles.checkTitles) {
        CoreStatus named = pasteTitles.checkTitles(
            std::vector<QStringList>(lines.begin(), lines.begin() + titles), firstLine);
        if (!named.ok())
            return named;
    }
    // The number of leading pieces that are not cell values: 1 when the lines carry row titles,
    // otherwise 0.
    int skip = HasIndexField(lines, titles, ownStarts) ? 1 : 0;
    // A one-column block under the title of a column of row titles ("RPM")
    // holds row titles, not levels.
    if (skip == 0 && titles > 0 && HeadsRowTitles(lines[static_cast<std::size_t>(titles - 1)], pasteTitles.indexTitles))
        skip = 1;
    // A block of row titles without a level after them pastes nothing,
    // wherever it is pasted.
    if (skip == 1 && std::none_of(lines.begin() + titles, lines.end(),
                                  [](const QStringList& fields) { return fields.size() > 1; }))
        return NothingPasted();
    struct Cell {
        int row, col;
        double value;
    };
    std::vector<Cell> cells;
    int landed = 0;
    // Reads one piece for one cell and queues its value. A piece that is accepted but stores
    // nothing still counts as landed, so such a block is not reported as an empty paste.
    const auto read = [&](const QString& piece, int line, int field, int row, int col) -> CoreStatus {
        PastedValue v = ReadPastedValue(piece, line, field, cellText(row, col),
                                        [&](double shown) { return toStored(row, col, shown); });
        if (v.kind == PastedValue::Refused)
            return std::move(v.refusal);
        ++landed;
        if (v.kind == PastedValue::Store)
            cells.push_back({row, col, v.stored});
        return CoreStatus();
    };
    // Titles are matched only when the lines carry them, the caller can name its rows and there
    // are rows to name; otherwise lines simply follow one another.
    const bool titledRows = skip == 1 && static_cast<bool>(pasteTitles.rowTitle) && area.rowEnd > 0;
    // One before the first row, so that an untitled first line lands on firstRow. Later, a line
    // with a blank title takes the row below the line before it.
    int previous = area.firstRow - 1;
    for (int n = titles; n < static_cast<int>(lines.size()); ++n) {
        const QStringList& fields = lines[static_cast<std::size_t>(n)];
        const int line = firstLine + n;
        int row = previous + 1;
        // A titled line lands on the row its title names, wherever the
        // block was pasted.
        if (titledRows && !IsBlankPiece(fields.front())) {
            row = RowOfTitle(fields.front(), area.rowEnd, pasteTitles.rowTitle, previous + 1);
            if (row < 0)
                return RowTitleNamesNoRow(fields, line, pasteTitles.rowTitle(0), pasteTitles.rowTitle(area.rowEnd - 1));
        }
        previous = row;
        // Titled lines may name rows in any order, so a later one can still fall inside the area;
        // untitled rows only increase, so the first one past the end finishes the block.
        if (row >= area.rowEnd) {
            if (titledRows)
                continue;
            break;
        }
        // In this mode a line fills one cell, and a line too short to have the piece is read as
        // empty text rather than passed over.
        if (area.lines == PasteArea::OnePiece) {
            if (area.firstCol < area.colEnd) {
                CoreStatus status =
                    read(skip < fields.size() ? fields.at(skip) : QString(), line, skip + 1, row, area.firstCol);
                if (!status.ok())
                    return status;
            }
            continue;
        }
        // The row was already counted above, so an empty line leaves its row unchanged and the
        // next line lands one row further down.
        if (area.lines == PasteArea::SkipEmpty && IsEmptyLine(fields))
            continue;
        int col = area.firstCol;
        // With skip 1 and firstCol 3, the line "1000", "5", "6" puts 5 in column 3 and 6 in column
        // 4, and a refusal names them as fields 2 and 3.
        for (int i = skip; i < fields.size() && col < area.colEnd; ++i, ++col) {
            CoreStatus status = read(fields.at(i), line, i + 1, row, col);
            if (!status.ok())
                return status;
        }
    }
    if (landed == 0)
        return NothingPasted();
    // Written in the order read, so when two lines name the same row the later one has the last
    // word.
    for (const Cell& c : cells)
        write(c.row, c.col, c.value);
    return CoreStatus();
}

} // namespace typed_number
