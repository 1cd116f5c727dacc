#include "core/results/ResultText.h"

#include "platform/Format.h"

#include <algorithm>
#include <vector>

namespace result_text {

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    for (const QStringList& pieces : typed_number::SplitPastedText(text))
        lines.append(pieces.join(QLatin1Char('\t')));
    return lines;
}

QStringList SplitFields(const QString& line)
{
    return line.split(QLatin1Char('\t'));
}

int CountHeaderLines(const std::vector<QStringList>& lines, const QStringList& ownStarts)
{
    return typed_number::CountTitleLines(lines, ownStarts);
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

QString OverallTitle(double firstCentre, double lastCentre)
{
    return Sprintf(QStringLiteral("Overall %g-%g [Hz]"), {firstCentre, lastCentre});
}

QString AverageTitle(int halfWidth, double rpmStep)
{
    if (halfWidth < 1)
        return QString();
    if (!(rpmStep > 0.0))
        return Sprintf(QStringLiteral(", average %d rows"), {halfWidth});
    return Sprintf(QStringLiteral(", average %g [RPM]"), {halfWidth * rpmStep});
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
