#include "core/results/ResultText.h"

#include "platform/Format.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace result_text {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool StartsWithNoCase(const char* p, const char* end, const char* word)
{
    for (; *word; ++word, ++p) {
        if (p == end)
            return false;
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *word)
            return false;
    }
    return true;
}

} // namespace

bool ScanNumber(const QString& text, double& value)
{
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p != end && IsSpace(*p))
        ++p;
    bool negative = false;
    const char* q = p;
    if (q != end && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    if (StartsWithNoCase(q, end, "inf")) {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (StartsWithNoCase(q, end, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    const char* digitsStart = q;
    int mantissaDigits = 0;
    while (q != end && IsDigit(*q)) {
        ++q;
        ++mantissaDigits;
    }
    if (q != end && *q == '.') {
        ++q;
        while (q != end && IsDigit(*q)) {
            ++q;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (q != end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e != end && (*e == '+' || *e == '-'))
            ++e;
        if (e != end && IsDigit(*e)) {
            while (e != end && IsDigit(*e))
                ++e;
            q = e;
        }
    }
    double v = 0.0;
    const auto result = std::from_chars(digitsStart, q, v, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: scanf gives infinity, or zero for a
        // tiny value (a negative exponent).
        const std::string_view number(digitsStart, static_cast<size_t>(q - digitsStart));
        const size_t exp = number.find_first_of("eE");
        const bool tiny = exp != std::string_view::npos && exp + 1 < number.size() && number[exp + 1] == '-';
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        if (nl < 0) {
            lines.append(text.mid(start));
            break;
        }
        qsizetype lineEnd = nl;
        if (lineEnd > start && text.at(lineEnd - 1) == QLatin1Char('\r'))
            --lineEnd;
        lines.append(text.mid(start, lineEnd - start));
        start = nl + 1;
    }
    return lines;
}

QStringList SplitFields(const QString& line)
{
    return line.split(QLatin1Char('\t'));
}

int CountHeaderLines(const QStringList& lines, const QStringList& ownStarts)
{
    std::vector<QStringList> pieces;
    pieces.reserve(static_cast<size_t>(lines.size()));
    for (const QString& line : lines)
        pieces.push_back(SplitFields(line));
    return typed_number::CountTitleLines(pieces, ownStarts);
}

QString BandCentreText(double frequency)
{
    QString text = Sprintf(QStringLiteral("%3.3f"), {frequency});
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text;
    qsizetype last = text.size();
    while (last > point + 1 && text.at(last - 1) == QLatin1Char('0'))
        --last;
    if (last == point + 1)
        last = point;
    text.truncate(last);
    return text;
}

CopiedCells CopiedCellsOf(const QRect* selection, int rowCount, int colCount)
{
    CopiedCells cells;
    cells.lastRow = rowCount - 1;
    cells.lastCol = colCount - 1;
    if (selection) {
        const QRect r = selection->normalized();
        cells.firstRow = std::max(cells.firstRow, r.top());
        cells.lastRow = std::min(cells.lastRow, r.bottom());
        cells.firstCol = std::max(cells.firstCol, r.left());
        cells.lastCol = std::min(cells.lastCol, r.right());
    }
    return cells;
}

} // namespace result_text
