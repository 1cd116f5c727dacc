// The rules of the shared controls, without widgets.
#include "gui/ui/ControlRules.h"
#include "platform/UiSink.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// A column of a grid: index 0 is the fixed row, "-" an empty cell.
std::function<bool(int)> Filled(const std::vector<const char*>& cells)
{
    return [cells](int i) { return std::string(cells[static_cast<std::size_t>(i)]) != "-"; };
}
} // namespace

TEST(GridRules, CtrlArrowJumpsAlongAColumn)
{
    const std::vector<const char*> mixed = {"hdr", "a", "b", "c", "-", "-", "d", "-", "-"};
    const std::vector<const char*> full = {"hdr", "a", "b", "c", "d", "e", "f", "g", "h"};
    struct Case {
        const std::vector<const char*>* column;
        int from;
        int step;
        int to;
    };
    const Case cases[] = {
        {&mixed, 1, +1, 3}, // along the filled run to its last cell
        {&mixed, 3, +1, 6}, // over the gap to the next filled cell
        {&mixed, 6, +1, 8}, // no filled cell follows: the last row
        {&mixed, 8, +1, 8}, // already at the end
        {&full, 1, +1, 8},  // all filled: to the end
        {&mixed, 1, -1, 1}, // never into the fixed row
        {&mixed, 6, -1, 3}, // up over the gap
        {&mixed, 3, -1, 1}, // up the run to its first cell
        {&mixed, 5, -1, 3}, // from an empty cell to the next filled one above
    };
    for (const Case& c : cases)
        EXPECT_EQ(JumpIndex(c.from, c.step, 1, 9, Filled(*c.column)), c.to) << "from " << c.from << " step " << c.step;
}

TEST(GridRules, CtrlRightInTheLastColumnStays)
{
    const std::vector<const char*> row = {"hdr", "x", "y"};
    EXPECT_EQ(JumpIndex(2, +1, 1, 3, Filled(row)), 2);
    EXPECT_EQ(JumpIndex(1, +1, 1, 3, Filled(row)), 2);
}

TEST(GridRules, CellsPackColumnHighRowLow)
{
    EXPECT_EQ(PackCell(3, 7), 3 * 65536 + 7);
    EXPECT_EQ(CellColumn(PackCell(3, 7)), 3);
    EXPECT_EQ(CellRow(PackCell(3, 7)), 7);
}

TEST(GridRules, TwipsAndPixels)
{
    // 1440 twips are one inch.
    EXPECT_EQ(TwipsToPixels(1440, 96), 96);
    EXPECT_EQ(TwipsToPixels(240, 96), 16);
    EXPECT_EQ(TwipsToPixels(100, 96), 6); // 6.67 cut
    EXPECT_EQ(PixelsToTwips(16, 96), 240);
    EXPECT_EQ(PixelsToTwips(16, 120), 192);
}

TEST(GridRules, ListSearchIgnoresCaseStartsAtTheSecondEntryAndWraps)
{
    const QStringList entries = {QStringLiteral("Accel"), QStringLiteral("Mic"), QStringLiteral("accel B"), QStringLiteral("Hammer")};
    EXPECT_EQ(FindListEntry(entries, QStringLiteral("ACC")), 2);  // the second entry on is searched first
    EXPECT_EQ(FindListEntry(entries, QStringLiteral("accel ")), 2);
    EXPECT_EQ(FindListEntry(entries, QStringLiteral("Accel")), 2);
    EXPECT_EQ(FindListEntry({QStringLiteral("Accel"), QStringLiteral("Mic")}, QStringLiteral("acc")), 0); // wraps
    EXPECT_EQ(FindListEntry(entries, QStringLiteral("ham")), 3);
    EXPECT_EQ(FindListEntry(entries, QStringLiteral("laser")), -1);
    EXPECT_EQ(FindListEntry({}, QStringLiteral("a")), -1);
}

TEST(GridRules, TextsAreCutFromTheEndWithDots)
{
    // One unit per character.
    auto measure = [](const QString& t) { return static_cast<int>(t.size()); };
    EXPECT_EQ(CutToFit(QStringLiteral("Engine"), 6, measure), QStringLiteral("Engine"));
    EXPECT_EQ(CutToFit(QStringLiteral("Engine mount"), 8, measure), QStringLiteral("Engin..."));
    EXPECT_EQ(CutToFit(QStringLiteral("Engine"), 2, measure), QStringLiteral("..."));
}

TEST(Colors, ColorRefIsBlueGreenRed)
{
    EXPECT_EQ(ColorFromRef(0xFF99CC), QColor(204, 153, 255));
    EXPECT_EQ(ColorFromRef(0xEEA09E), QColor(158, 160, 238));
    EXPECT_EQ(ColorFromRef(0xFFFF00), QColor(0, 255, 255));
    EXPECT_EQ(RefFromColor(QColor(204, 153, 255)), 0xFF99CCu);
    EXPECT_EQ(MakeColorRef(200, 200, 200), 0xC8C8C8u);
}

TEST(ButtonRules, ImageBesideTextWithMargins)
{
    SXButtonLayoutInput in;
    in.client = QSize(100, 24);
    in.image = QSize(16, 16);
    in.text = QSize(40, 14);
    in.imageMargin = 4;
    in.textMargin = 8;
    const SXButtonLayout l = LayOutSXButton(in);
    EXPECT_EQ(l.image, QPoint(4, 4));
    // 8 + (100 - 8 - 16 - 4 - 40) / 2 + 16 + 4 = 44; y centred and one higher.
    EXPECT_EQ(l.text, QPoint(44, 4));
}

TEST(ButtonRules, ImageOrTextAloneIsCentred)
{
    SXButtonLayoutInput image;
    image.client = QSize(31, 25);
    image.image = QSize(16, 16);
    EXPECT_EQ(LayOutSXButton(image).image, QPoint(7, 4));

    SXButtonLayoutInput text;
    text.client = QSize(100, 24);
    text.text = QSize(40, 14);
    EXPECT_EQ(LayOutSXButton(text).text, QPoint(30, 4));

    // A text too wide for the room beside the image starts right after the margins.
    SXButtonLayoutInput wide;
    wide.client = QSize(60, 24);
    wide.image = QSize(16, 16);
    wide.text = QSize(80, 14);
    EXPECT_EQ(LayOutSXButton(wide).text.x(), 8 + 16 + 4);
}

TEST(ButtonRules, ExplicitPositionsAndCentredCoordinates)
{
    SXButtonLayoutInput in;
    in.client = QSize(100, 24);
    in.image = QSize(16, 16);
    in.text = QSize(40, 14);
    in.autoLayout = false;
    in.imagePos = QPoint(2, -1);
    in.textPos = QPoint(-1, 3);
    const SXButtonLayout l = LayOutSXButton(in);
    EXPECT_EQ(l.image, QPoint(2, 4));
    EXPECT_EQ(l.text, QPoint(30, 3));
}

TEST(ButtonRules, FocusInset)
{
    EXPECT_EQ(FocusInset(QSize(100, 24)), 3);
    EXPECT_EQ(FocusInset(QSize(100, 10)), 2); // 10 / 4
    EXPECT_EQ(FocusInset(QSize(8, 40)), 2);
    EXPECT_EQ(FocusInset(QSize(12, 12)), 3);
}

TEST(StaticRules, BlinkPeriods)
{
    const std::pair<int, int> cases[] = {{0, 2000}, {1, 1000}, {2, 500}, {250, 250}, {3, 3}};
    for (auto [period, ms] : cases)
        EXPECT_EQ(BlinkInterval(period), ms) << period;
}

TEST(StatusBarRules, ProgressAndTextInTheFirstPane)
{
    const ProgressPaneLayout l = LayOutProgressPane(QRect(0, 0, 400, 22), 160);
    EXPECT_EQ(l.progress, QRect(5, 2, 160, 18));
    EXPECT_EQ(l.text.left(), 170);
    EXPECT_EQ(l.text.width(), 225);
    EXPECT_EQ(l.text.top(), 2);
    // A pane that does not start at the left edge moves both.
    const ProgressPaneLayout moved = LayOutProgressPane(QRect(30, 4, 400, 22), 160);
    EXPECT_EQ(moved.progress.topLeft(), QPoint(35, 6));
    EXPECT_EQ(moved.text.left(), 200);
    EXPECT_EQ(moved.text.width(), 225);
}

TEST(WizardRules, StepStatesAndColours)
{
    // A button of step 3 (first = last = 3) and one covering steps 2 to 4.
    struct Case {
        int current, first, last;
        StepState state;
        COLORREF colour;
    };
    const Case cases[] = {
        {2, 3, 3, StepState::Later, 0xC8C8C8}, {3, 3, 3, StepState::Current, 0xFF99CC}, {4, 3, 3, StepState::Done, 0xEEA09E},
        {1, 2, 4, StepState::Later, 0xC8C8C8}, {2, 2, 4, StepState::Current, 0xFF99CC}, {4, 2, 4, StepState::Current, 0xFF99CC},
        {5, 2, 4, StepState::Done, 0xEEA09E},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepRangeState(c.current, c.first, c.last), c.state) << c.current << " in " << c.first << ".." << c.last;
        EXPECT_EQ(StepColor(c.state), c.colour);
    }
}

TEST(WizardRules, PlacementBesideTheAnchor)
{
    const QRect anchor(100, 50, 300, 200); // right and bottom edges at 400 and 250
    const QSize size(120, 80);
    struct Case {
        int corner, mode;
        QPoint topLeft;
    };
    const Case cases[] = {
        {2, 0, QPoint(100, 250)}, // below the anchor, left edges aligned
        {0, 0, QPoint(100, 50)},  {1, 0, QPoint(400, 50)},  {3, 0, QPoint(400, 250)},
        {1, 1, QPoint(280, 50)},  {2, 2, QPoint(100, 170)}, {3, 3, QPoint(280, 170)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WizardTopLeft(anchor, c.corner, c.mode, size), c.topLeft) << c.corner << "/" << c.mode;
}

TEST(TreeRules, ClickMessagesByKindAndPart)
{
    EXPECT_EQ(TreeClickMessage(0, 0), 0x8201u); // left click, icon
    EXPECT_EQ(TreeClickMessage(0, 6), 0x8207u); // left click, anywhere
    EXPECT_EQ(TreeClickMessage(1, 1), 0x8209u); // left double click, label
    EXPECT_EQ(TreeClickMessage(2, 1), 0x8210u); // right click, label
    EXPECT_EQ(TreeClickMessage(2, 6), 0x8215u); // right click, anywhere
    EXPECT_EQ(TreeClickMessage(3, 4), 0x821Au); // right double click, button
    EXPECT_EQ(TreeClickMessage(3, 6), 0x821Cu);
}

TEST(PathRules, ChosenPathsAreAbsoluteAndClean)
{
    EXPECT_EQ(CleanChosenPath(QStringLiteral("/data//a.txt")), QStringLiteral("/data/a.txt"));
    EXPECT_EQ(CleanChosenPath(QStringLiteral("/data/x/../b.txt")), QStringLiteral("/data/b.txt"));
    EXPECT_EQ(CleanChosenPath(QStringLiteral("//data/c/")), QStringLiteral("/data/c"));
    EXPECT_TRUE(QFileInfo(CleanChosenPath(QStringLiteral("rel.txt"))).isAbsolute());
}

TEST(PathRules, FoldersInsideARoot)
{
    EXPECT_TRUE(IsInsideFolder(QStringLiteral("/work/proj"), QStringLiteral("/work/proj")));
    EXPECT_TRUE(IsInsideFolder(QStringLiteral("/work/proj/a/b"), QStringLiteral("/work/proj/")));
    EXPECT_FALSE(IsInsideFolder(QStringLiteral("/work/project2"), QStringLiteral("/work/proj")));
    EXPECT_FALSE(IsInsideFolder(QStringLiteral("/work"), QStringLiteral("/work/proj")));
    EXPECT_TRUE(IsInsideFolder(QStringLiteral("/anything"), QStringLiteral("/")));
    EXPECT_FALSE(IsInsideFolder(QString(), QStringLiteral("/work")));
}
