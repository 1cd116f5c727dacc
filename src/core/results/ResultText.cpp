/*
 * Cuts up pasted table text, builds the titles a copy writes into its header, and works out which
 * cells a copy takes. The titles and the check of a paste depend on each other: CheckPastedDisplay
 * finds Overall and average titles with patterns that mirror the formats of OverallTitle and
 * AverageTitle, and compares units with the output of UnitTitle. A change to one of the two
 * formats therefore needs its pattern changed too.
 */
#include "core/results/ResultText.h"

#include "core/common/DataFormat.h"
#include "platform/Format.h"

#include <QRegularExpression>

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
    // Zeros are removed only behind the point, so those of the whole number stay. 0.0004 is
    // printed as "0.000", loses its three zeros and then the point, and gives "0".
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
    // The negated test also sends a NaN step, and the negative step of falling RPM values, to the
    // title in rows.
    if (!(rpmStep > 0.0))
        return Sprintf(QStringLiteral(", average %d rows"), {halfWidth});
    return Sprintf(QStringLiteral(", average %g [RPM]"), {halfWidth * rpmStep});
}

QString UnitTitle(const CMElement* element, BOOL dB, BOOL velocity, BOOL aWeighting)
{
    return Sprintf(QStringLiteral("%s [%s]"),
                   {GetDataTypeName(element, velocity), GetDataUnitLabel(element, dB, velocity, aWeighting)});
}

namespace {

// The Overall title (OverallTitle) within a column title: at its start or
// after ", ".
const QRegularExpression& OverallPattern()
{
    // The group leaves out the leading ", ", so that the captured text compares directly with what
    // OverallTitle gives.
    static const QRegularExpression pattern(QStringLiteral("(?:^|, )(Overall [^ \\[\\]]+-[^ \\[\\]]+ \\[Hz\\])"));
    return pattern;
}

// The average title (AverageTitle) at the end of a column title.
const QRegularExpression& AveragePattern()
{
    // Here the group keeps the leading ", ", because the text of AverageTitle starts with it.
    static const QRegularExpression pattern(QStringLiteral("(, average (?:[^ \\[\\]]+ \\[RPM\\]|[0-9]+ rows))$"));
    return pattern;
}

} // namespace

CoreStatus CheckPastedDisplay(const std::vector<QStringList>& titleLines, int firstLine, const CopiedDisplay& shown)
{
    // The quantity and unit of every display of the table.
    QStringList units;
    for (BOOL dB : {FALSE, TRUE})
        for (BOOL velocity : {FALSE, TRUE})
            for (BOOL weighting : {FALSE, TRUE})
                units.append(UnitTitle(shown.element, dB, velocity, weighting));
    for (std::size_t n = 0; n < titleLines.size(); ++n) {
        const int line = firstLine + static_cast<int>(n);
        for (const QString& piece : titleLines[n]) {
            const QString title = piece.trimmed();
            if (title.isEmpty())
                continue;
            const QString quoted = typed_number::QuotedPiece(title);
            // The list of units can hold the table's own title too, so that one is let through
            // first. A text that matches no unit title passes this test.
            if (title != shown.unit && units.contains(title))
                return CoreStatus::Failed(PasteDisplayIds::PastedUnit, {line, quoted, shown.unit, quoted});
            const QRegularExpressionMatch overall = OverallPattern().match(title);
            // An empty shown.overall differs from every captured title, so a table without the
            // Overall display refuses them all.
            if (overall.hasMatch() && overall.captured(1) != shown.overall)
                return CoreStatus::Failed(PasteDisplayIds::PastedOverall, {line, quoted});
            const QRegularExpressionMatch average = AveragePattern().match(title);
            if (average.hasMatch() && average.captured(1) != shown.average)
                return CoreStatus::Failed(PasteDisplayIds::PastedAverage, {line, quoted});
        }
    }
    return CoreStatus();
}

CopiedCells CopiedCellsOf(const QRect* selection, int rowCount, int colCount)
{
    CopiedCells cells;
    cells.lastRow = rowCount - 1;
    cells.lastCol = colCount - 1;
    if (selection) {
        // Corners given in reverse are put in order before the limits are compared. Rows 0 to 3 of
        // a ten-row table give 1 to 3; the header row alone gives 1 to 0, an empty range for which
        // WriteCopiedRows writes nothing.
        const QRect r = selection->normalized();
        cells.firstRow = std::max(cells.firstRow, r.top());
        cells.lastRow = std::min(cells.lastRow, r.bottom());
        cells.firstCol = std::max(cells.firstCol, r.left());
        cells.lastCol = std::min(cells.lastCol, r.right());
    }
    return cells;
}

} // namespace result_text
