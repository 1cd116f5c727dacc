#pragma once
// The rules of the shared controls, apart from their widgets: cell packing,
// Ctrl+arrow jumps, twips, colour values, the layout of image buttons and of
// the progress pane, blink periods, wizard placement and step colours, the
// messages of tree clicks, cutting texts to a width and cleaning chosen paths.
#include "platform/Types.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

// ---------------------------------------------------------------- grids

// A cell as grid messages carry it: column x 65536 + row.
constexpr int PackCell(int column, int row) { return column * 65536 + row; }
constexpr int CellColumn(int cell) { return cell / 65536; }
constexpr int CellRow(int cell) { return cell % 65536; }

// One axis of a Ctrl+arrow jump: from current by step (-1 or +1) within
// the non-fixed range fixed .. count - 1, where filled tells whether the
// cell at an index holds text. From a filled cell onto a filled neighbour
// it runs to the last filled cell of the run; otherwise it goes to the next
// filled cell; either way it stops at the ends of the range. An index whose
// first step leaves the range stays.
int JumpIndex(int current, int step, int fixed, int count, const std::function<bool(int)>& filled);

// Twips (1/1440 inch) and pixels at a logical resolution (dots per inch).
constexpr int TwipsToPixels(int twips, int dpi) { return twips * dpi / 1440; }
constexpr int PixelsToTwips(int pixels, int dpi) { return dpi > 0 ? pixels * 1440 / dpi : 0; }

// The entry of a list that begins with prefix, letter case ignored; the
// search starts at the second entry and wraps round to the first. -1 when
// none matches.
int FindListEntry(const QStringList& entries, const QString& prefix);

// Text cut from its end until it and "..." fit the width (as measure gives
// widths); the text itself when it fits.
QString CutToFit(const QString& text, int width, const std::function<int(const QString&)>& measure);

// ---------------------------------------------------------------- colours

constexpr COLORREF MakeColorRef(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
QColor ColorFromRef(COLORREF color);
COLORREF RefFromColor(const QColor& color);

// ---------------------------------------------------------------- buttons

// What an image button shows and where: client size, image size (empty for
// none), the text's extent (empty for no text), automatic layout or the
// explicit positions (-1 centres that coordinate), and the two margins.
struct SXButtonLayoutInput {
    QSize client;
    QSize image;
    QSize text;
    bool autoLayout = true;
    QPoint imagePos{-1, -1};
    QPoint textPos{-1, -1};
    int imageMargin = 4;
    int textMargin = 8;
};
struct SXButtonLayout {
    QPoint image; // top-left of the image
    QPoint text;  // top-left of the text
};
SXButtonLayout LayOutSXButton(const SXButtonLayoutInput& in);
// How far the focus rectangle lies inside a button of that size: 3 pixels,
// a quarter of the smaller side on a button less than 12 pixels wide or high.
int FocusInset(QSize client);

// The timer interval of a blink period: 0 is 2000 ms, 1 is 1000 ms, 2 is
// 500 ms, anything else milliseconds.
int BlinkInterval(int period);

// ---------------------------------------------------------------- status bar

// The progress bar and its text in the first pane of the status bar.
struct ProgressPaneLayout {
    QRect progress;
    QRect text;
};
ProgressPaneLayout LayOutProgressPane(const QRect& pane, int progressWidth);

// ---------------------------------------------------------------- wizards

enum class StepState { Later, Current, Done };
// A button covering the steps first .. last at the current step: later
// (disabled) below first, done above last, else current.
StepState StepRangeState(int current, int first, int last);
// The face colour of a step button.
COLORREF StepColor(StepState state);
// Where a wizard of that size opens: the anchor rectangle's corner (0 top
// left, 1 top right, 2 bottom left, 3 bottom right) is the anchor point;
// mode 0 puts the wizard right and below it, 1 left and below, 2 right and
// above, 3 left and above.
QPoint WizardTopLeft(const QRect& anchor, int corner, int mode, QSize size);

// ---------------------------------------------------------------- trees

// The message of a click on a part of a tree item. Kinds: 0 left click,
// 1 left double click, 2 right click, 3 right double click. Parts: 0 icon,
// 1 label, 2 state icon, 3 indent, 4 expand button, 5 right of the item,
// 6 anywhere on the item (sent after icon, label or state icon).
UINT TreeClickMessage(int kind, int part);

// ---------------------------------------------------------------- paths

// A chosen path as it is given back: absolute, without "." or ".." parts
// and without doubled separators.
QString CleanChosenPath(const QString& path);
