/*
 * Holds calculations for the controls as free functions without stored state: cell jumps, list
 * search, text fitting, colour conversion, layouts, blink times and paths. Text widths and cell
 * contents come in through callbacks, so the functions need no widget. Results depend on the
 * arguments, except that a relative path is resolved against the current folder.
 */
#include "gui/ui/ControlRules.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

// Moves like a jump to the edge of a data block. With cells 2 to 5 filled, a step of 1 from 2 runs
// on to the empty cell 6 and steps back to 5; from 5 it skips empty cells to the next filled one.
// The first and last cells end the search whether filled or not.
int JumpIndex(int current, int step, int fixed, int count, const std::function<bool(int)>& filled)
{
    const int first = fixed;
    const int last = count - 1;
    int candidate = current + step;
    if (step == 0 || candidate < first || candidate > last)
        return current;
    auto inside = [&](int i) { return i > first && i < last; };
    if (filled(current) && filled(candidate)) {
        while (inside(candidate) && filled(candidate))
            candidate += step;
        // Stopped on an empty cell inside the range: back onto the run.
        if (inside(candidate))
            candidate -= step;
    } else {
        while (inside(candidate) && !filled(candidate))
            candidate += step;
    }
    return candidate;
}

int FindListEntry(const QStringList& entries, const QString& prefix)
{
    const int n = static_cast<int>(entries.size());
    // Starts at entry 1 and wraps round, so entry 0 is tried last: three entries are tested as 1,
    // 2, 0.
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (entries[i].startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString CutToFit(const QString& text, int width, const std::function<int(const QString&)>& measure)
{
    if (measure(text) <= width)
        return text;
    static const QString dots = QStringLiteral("...");
    QString cut = text;
    // With one unit per character and a width of 6, "abcdefgh" ends as "abc...". If nothing fits,
    // the dots alone remain, even when they are wider than the width.
    while (!cut.isEmpty()) {
        cut.chop(1);
        if (measure(cut + dots) <= width)
            break;
    }
    return cut + dots;
}

QColor ColorFromRef(COLORREF color)
{
    // Red is the low byte: 0xFF99CC gives red 204, green 153, blue 255.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF), static_cast<int>((color >> 16) & 0xFF));
}

COLORREF RefFromColor(const QColor& color) { return MakeColorRef(color.red(), color.green(), color.blue()); }

SXButtonLayout LayOutSXButton(const SXButtonLayoutInput& in)
{
    const int cw = in.client.width();
    const int ch = in.client.height();
    const bool hasImage = !in.image.isEmpty();
    const bool hasText = !in.text.isEmpty();
    auto centre = [](int outer, int inner) { return (outer - inner) >> 1; };
    SXButtonLayout out;
    if (hasImage) {
        // Without automatic layout, -1 centres that axis and another value is used as it is.
        if (!in.autoLayout)
            out.image = QPoint(in.imagePos.x() == -1 ? centre(cw, in.image.width()) : in.imagePos.x(),
                               in.imagePos.y() == -1 ? centre(ch, in.image.height()) : in.imagePos.y());
        else if (hasText)
            out.image = QPoint(in.imageMargin, centre(ch, in.image.height()));
        else
            out.image = QPoint(centre(cw, in.image.width()), centre(ch, in.image.height()));
    }
    if (hasText) {
        // A centred text sits one pixel higher.
        const int centredY = centre(ch, in.text.height()) - 1;
        if (!in.autoLayout) {
            out.text = QPoint(in.textPos.x() == -1 ? centre(cw, in.text.width()) : in.textPos.x(),
                              in.textPos.y() == -1 ? centredY : in.textPos.y());
        } else if (hasImage) {
            const int iw = in.image.width();
            // Centres the text in the room right of the image. Width 100, margins 4, image 16 and
            // text 40 leave 36 spare, so the text starts at 4 + 18 + 16 + 4 = 42. The clamp to 0
            // keeps a too wide text from sliding over the image.
            const int spare = std::max(0, cw - in.textMargin - iw - in.imageMargin - in.text.width());
            out.text = QPoint(in.textMargin + spare / 2 + iw + in.imageMargin, centredY);
        } else {
            out.text = QPoint(centre(cw, in.text.width()), centredY);
        }
    }
    return out;
}

int FocusInset(QSize client)
{
    // Small buttons get a smaller inset, so the frame does not collapse: 10 by 20 gives 2.
    if (client.width() < 12 || client.height() < 12)
        return std::min(client.width(), client.height()) / 4;
    return 3;
}

int BlinkInterval(int period)
{
    switch (period) {
    case 0: return 2000;
    case 1: return 1000;
    case 2: return 500;
    // Any other value is the interval itself in milliseconds.
    default: return period;
    }
}

ProgressPaneLayout LayOutProgressPane(const QRect& pane, int progressWidth)
{
    // The pane's right edge is exclusive, as the pane's width counts.
    const int right = pane.left() + pane.width();
    const int height = pane.height() - 4;
    ProgressPaneLayout out;
    out.progress = QRect(pane.left() + 5, pane.top() + 2, progressWidth, height);
    const int textLeft = pane.left() + progressWidth + 10;
    // A pane at 0 of width 200 with a progress width of 100 puts the bar at 5 and the text at 110,
    // 85 wide. In a pane too narrow the text width becomes 0, not negative.
    out.text = QRect(textLeft, pane.top() + 2, std::max(0, right - 5 - textLeft), height);
    return out;
}

// Both ends belong to the range: for 2 to 4, step 1 gives Later and step 5 gives Done.
StepState StepRangeState(int current, int first, int last)
{
    if (current < first)
        return StepState::Later;
    if (current > last)
        return StepState::Done;
    return StepState::Current;
}

COLORREF StepColor(StepState state)
{
    switch (state) {
    case StepState::Current: return 0xFF99CC;
    case StepState::Done: return 0xEEA09E;
    case StepState::Later: break;
    }
    return 0xC8C8C8;
}

QPoint WizardTopLeft(const QRect& anchor, int corner, int mode, QSize size)
{
    // The rectangle's right and bottom edges lie just outside it.
    const int right = anchor.left() + anchor.width();
    const int bottom = anchor.top() + anchor.height();
    QPoint p;
    switch (corner) {
    case 1: p = QPoint(right, anchor.top()); break;
    case 2: p = QPoint(anchor.left(), bottom); break;
    case 3: p = QPoint(right, bottom); break;
    default: p = anchor.topLeft(); break;
    }
    // The mode decides which corner of the window touches the point: 1 shifts it left, 2 up, 3
    // both. A point of (110, 60) with mode 3 and size 40 by 20 gives (70, 40).
    if (mode == 1 || mode == 3)
        p.rx() -= size.width();
    if (mode == 2 || mode == 3)
        p.ry() -= size.height();
    return p;
}

// Each kind takes seven consecutive numbers, so part must stay within 0 to 6 to keep messages
// distinct: kind 2, part 3 gives 0x8212.
UINT TreeClickMessage(int kind, int part) { return 0x8201 + static_cast<UINT>(kind * 7 + part); }

QString CleanChosenPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    // Removes "." and ".." parts and doubled separators, so different spellings of a path compare
    // equal. Symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
