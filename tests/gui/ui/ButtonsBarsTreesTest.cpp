// Image and colour buttons, the blinking static, the progress status bar,
// the command-updated toolbar and the tree that tells which part was hit.
#include "gui/ui/ColorButton.h"
#include "gui/ui/ColorStaticST.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/CustomTreeCtrl.h"
#include "gui/ui/ProgressStatusBar.h"
#include "gui/ui/SXButton.h"
#include "gui/ui/ToolBarEx.h"
#include "gui/ui/UiResources.h"
#include "platform/Messages.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Every opaque pixel of the image is drawn at that place of the button.
void ExpectImageAt(QWidget& button, const QImage& image, QPoint at)
{
    const QImage shot = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage icon = image.convertToFormat(QImage::Format_ARGB32);
    int compared = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb p = icon.pixel(x, y);
            if (qAlpha(p) != 255)
                continue;
            ++compared;
            ASSERT_EQ(shot.pixel(at.x() + x, at.y() + y) | 0xFF000000u, p | 0xFF000000u) << "pixel " << x << "," << y;
        }
    EXPECT_GT(compared, 20);
}
} // namespace

// ---------------------------------------------------------------- image button

TEST(SXButton, IconsComeFromTheBundleByNumber)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    // The icons the dialogs ask for.
    for (UINT id : {5001u, 5004u, 5007u, 5010u, 5017u, 5018u, 5020u, 5025u, 5026u, 5028u, 5032u, 5035u, 5038u, 5039u, 5040u,
                    5041u, 5042u, 5043u, 5044u, 5045u})
        EXPECT_EQ(LoadBundleIcon(id, 16, 16).size(), QSize(16, 16)) << id;

    CSXButton button(QStringLiteral("..."));
    EXPECT_EQ(button.SetIcon(4999, 16, 16), 0);
    EXPECT_FALSE(button.HasImage());
    EXPECT_EQ(button.text(), QStringLiteral("..."));
    EXPECT_EQ(button.SetIcon(5026, 16, 16), 1);
    EXPECT_TRUE(button.HasImage());
    EXPECT_EQ(button.ImageSize(), QSize(16, 16));
    EXPECT_EQ(button.SetBitmap(2106, 64, 16), 1);
    EXPECT_EQ(button.ImageSize(), QSize(64, 16));
    EXPECT_EQ(button.SetBitmap(4999, 16, 16), 0);
}

TEST(SXButton, ImageBesideTheTextAndAloneCentred)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    const QImage icon = LoadBundleIcon(5026, 16, 16);
    ASSERT_FALSE(icon.isNull());

    CSXButton withText(QStringLiteral("Browse"));
    withText.resize(100, 24);
    ASSERT_EQ(withText.SetIcon(5026, 16, 16), 1);
    EXPECT_EQ(withText.ImagePosition(), QPoint(4, 4));
    ExpectImageAt(withText, icon, QPoint(4, 4));
    // The text starts right of the image and its margins, centred in the rest.
    const int textWidth = withText.fontMetrics().size(Qt::TextShowMnemonic, withText.text()).width();
    EXPECT_EQ(withText.TextPosition().x(), 8 + std::max(0, 100 - 8 - 16 - 4 - textWidth) / 2 + 16 + 4);

    CSXButton alone;
    alone.resize(31, 25);
    ASSERT_EQ(alone.SetIcon(5026, 16, 16), 1);
    ExpectImageAt(alone, icon, QPoint(7, 4));

    // Margins switch automatic layout back on and give the previous value.
    EXPECT_EQ(withText.SetImagePos(10, 2), QPoint(-1, -1));
    ExpectImageAt(withText, icon, QPoint(10, 2));
    EXPECT_EQ(withText.SetImageMargin(6), 4);
    ExpectImageAt(withText, icon, QPoint(6, 4));
}

TEST(SXButton, MaskedBitmapMapsTheTransparentColour)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    CSXButton button;
    button.resize(70, 20);
    // Bitmap 2106 shows its images on red 0, green 128, blue 128.
    ASSERT_EQ(button.SetMaskedBitmap(2106, 64, 16, MakeColorRef(0, 128, 128)), 1);
    const QImage shot = button.grab().toImage();
    const QPoint at = button.ImagePosition();
    // The first image is all background: it shows as the button face.
    EXPECT_EQ(QColor(shot.pixel(at + QPoint(8, 8))), button.palette().color(QPalette::Button));
}

TEST(SXButton, DefaultFrameAndMark)
{
    CSXButton button;
    button.SetDlgCtrlID(3018);
    QSignalSpy told(&button, &CSXButton::DefaultFrameChanged);
    EXPECT_FALSE(button.SetDefaultFrame(true));
    EXPECT_TRUE(button.SetDefaultFrame(false));
    ASSERT_EQ(told.count(), 2);
    EXPECT_EQ(told.at(0).at(0).toInt(), 3018);

    button.resize(40, 24);
    button.SetDefaultFrame(true);
    button.SetMarkColor(MakeColorRef(255, 0, 0));
    const QImage shot = button.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(39, 23)), QColor(Qt::black));
    // The mark: 7 red pixels on its first line, none on the eighth.
    EXPECT_EQ(QColor(shot.pixel(7, 1)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(1, 7)), QColor(255, 0, 0));
    EXPECT_NE(QColor(shot.pixel(1, 8)), QColor(255, 0, 0));
}

// ---------------------------------------------------------------- colour button

TEST(ColorButton, ColoursAndFace)
{
    CColorButton defaults;
    EXPECT_EQ(defaults.FaceColor(), RefFromColor(defaults.palette().color(QPalette::Button)));
    CColorButton two(MakeColorRef(0, 0, 0), 0xFF99CC);
    EXPECT_EQ(two.DisabledFaceColor(), RefFromColor(two.palette().color(QPalette::Button)));
    CColorButton three(0, 0xFF99CC, 0xC8C8C8);
    EXPECT_EQ(three.DisabledFaceColor(), 0xC8C8C8u);

    CColorButton button;
    button.resize(80, 40);
    button.setText(QStringLiteral("Step 1\nModel"));
    button.SetColor(MakeColorRef(0, 0, 0), 0xFF99CC);
    EXPECT_EQ(QColor(button.grab().toImage().pixel(4, 20)), QColor(204, 153, 255));
    button.SetColors(0, 0xFF99CC, 0xC8C8C8);
    button.setEnabled(false);
    EXPECT_EQ(QColor(button.grab().toImage().pixel(4, 20)), QColor(200, 200, 200));
}

// ---------------------------------------------------------------- blinking static

TEST(ColorStaticST, BlinkPeriodsAndTheSharedTimer)
{
    CColorStaticST label;
    EXPECT_EQ(label.GetVersionNumber(), 10);
    EXPECT_EQ(label.GetVersionText(), QStringLiteral("1.0"));
    struct Case {
        int period, ms;
    };
    for (const Case& c : {Case{0, 2000}, Case{1, 1000}, Case{2, 500}, Case{250, 250}}) {
        label.BlinkFore(true, c.period);
        EXPECT_TRUE(label.TimerActive());
        EXPECT_EQ(label.TimerInterval(), c.ms) << c.period;
    }
    // Switching the text blink off while the background blinks stops both.
    label.BlinkBack(true, 2);
    label.BlinkFore(false);
    EXPECT_FALSE(label.TimerActive());
}

TEST(ColorStaticST, EveryBlinkIsToldWithTheControlId)
{
    CColorStaticST label;
    label.SetDlgCtrlID(2071);
    label.SetForeBlinkColors(0x0000FF, 0x00FF00);
    CMessageTarget window;
    std::vector<WPARAM> posted;
    window.OnMessage(0x0450, [&posted](WPARAM w, LPARAM) {
        posted.push_back(w);
        return LRESULT(0);
    });
    label.SetBlinkNotify(&window, 0x0450);
    QSignalSpy blinked(&label, &CColorStaticST::Blinked);
    label.BlinkFore(true, 20);
    EXPECT_EQ(label.CurrentForeColor(), 0x0000FFu); // the first blink colour
    ASSERT_TRUE(blinked.wait(2000));
    EXPECT_EQ(blinked.at(0).at(0).toInt(), 2071);
    EXPECT_EQ(label.CurrentForeColor(), 0x00FF00u); // told on the blink into the second colour
    QApplication::processEvents();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front(), 2071u);
    label.BlinkFore(false);
    EXPECT_EQ(label.CurrentForeColor(), label.GetForeColor());
}

// ---------------------------------------------------------------- status bar

TEST(ProgressStatusBar, ProgressAndTextInTheFirstPane)
{
    CProgressStatusBar bar;
    bar.setSizeGripEnabled(false);
    bar.resize(400, 22);
    bar.show();
    bar.SetProgressText(QStringLiteral("Solving band 3"));
    EXPECT_FALSE(bar.ProgressCtrl()->isVisible());
    bar.ShowProgress(true);
    EXPECT_TRUE(bar.ProgressCtrl()->isVisible());
    EXPECT_TRUE(bar.TextCtrl()->isVisible());
    EXPECT_EQ(bar.ProgressCtrl()->geometry(), QRect(5, 2, 160, 18));
    EXPECT_EQ(bar.TextCtrl()->geometry().left(), 170);
    EXPECT_EQ(bar.TextCtrl()->geometry().width(), 225);
    EXPECT_EQ(bar.GetProgressText(), QStringLiteral("Solving band 3"));
    // The pane's own message stays away while the progress shows.
    bar.showMessage(QStringLiteral("Ready"));
    EXPECT_TRUE(bar.currentMessage().isEmpty());
    bar.ShowProgress(false);
    EXPECT_FALSE(bar.ProgressCtrl()->isVisible());
    EXPECT_FALSE(bar.TextCtrl()->isVisible());
    bar.showMessage(QStringLiteral("Ready"));
    EXPECT_EQ(bar.currentMessage(), QStringLiteral("Ready"));
}

// ---------------------------------------------------------------- toolbar

TEST(ToolBarEx, TheIdleUpdateTakesStatesFromTheChain)
{
    CCmdTarget target;
    bool saveEnabled = true;
    target.OnCommand(1122, [] {});
    target.OnUpdate(1122, [&saveEnabled](CCmdUI& ui) { ui.Enable(saveEnabled); });
    target.OnCommand(1200, [] {});
    target.OnUpdate(1200, [](CCmdUI& ui) { ui.SetCheck(1); });
    CCommandRouter router;
    router.SetChain({&target});

    CToolBarEx bar;
    QAction* save = bar.addAction(QStringLiteral("Save"));
    QAction* tree = bar.addAction(QStringLiteral("Tree"));
    QAction* unknown = bar.addAction(QStringLiteral("Nobody handles it"));
    QAction* plain = bar.addAction(QStringLiteral("No command"));
    CToolBarEx::SetCommandId(save, 1122);
    CToolBarEx::SetCommandId(tree, 1200);
    CToolBarEx::SetCommandId(unknown, 4321);
    bar.SetUpdateSource([&router](UINT id) { return router.Update(id); });

    // A hidden toolbar is left alone.
    bar.OnUpdateCmdUI();
    EXPECT_TRUE(unknown->isEnabled());

    bar.show();
    bar.OnUpdateCmdUI();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(tree->isChecked());
    EXPECT_FALSE(unknown->isEnabled());
    EXPECT_TRUE(plain->isEnabled());
    saveEnabled = false;
    bar.OnUpdateCmdUI();
    EXPECT_FALSE(save->isEnabled());
}

// ---------------------------------------------------------------- tree

namespace {
struct Tree {
    CCustomTreeCtrl tree;
    QTreeWidgetItem* engine;
    QTreeWidgetItem* mount;
    QTreeWidgetItem* cab;
    Tree()
    {
        tree.resize(300, 200);
        engine = new QTreeWidgetItem(&tree, {QStringLiteral("Engine")});
        mount = new QTreeWidgetItem(engine, {QStringLiteral("Mount")});
        mount->setFlags(mount->flags() | Qt::ItemIsUserCheckable);
        mount->setCheckState(0, Qt::Checked);
        cab = new QTreeWidgetItem(&tree, {QStringLiteral("Cab")});
        QPixmap icon(16, 16);
        icon.fill(Qt::blue);
        cab->setIcon(0, QIcon(icon));
        engine->setExpanded(true);
        tree.show();
        QApplication::processEvents();
    }
    std::vector<UINT> Click(Qt::MouseButton button, QPoint at, bool twice = false)
    {
        std::vector<UINT> messages;
        auto c = QObject::connect(&tree, &CCustomTreeCtrl::ItemClick, &tree,
                                  [&messages](UINT m, QTreeWidgetItem*) { messages.push_back(m); });
        if (twice)
            QTest::mouseDClick(tree.viewport(), button, {}, at);
        else
            QTest::mouseClick(tree.viewport(), button, {}, at);
        QObject::disconnect(c);
        return messages;
    }
    // A point on the text of an item (a few characters in).
    QPoint OnText(QTreeWidgetItem* item, int skip = 0) const
    {
        const QRect r = tree.visualItemRect(item);
        return QPoint(r.left() + skip + 4 + tree.fontMetrics().horizontalAdvance(QStringLiteral("Mo")), r.center().y());
    }
};
} // namespace

TEST(CustomTreeCtrl, ClicksTellThePartOfTheItem)
{
    Tree t;
    // Right click on a label: the label's message, then the item's.
    EXPECT_EQ(t.Click(Qt::RightButton, t.OnText(t.engine)), (std::vector<UINT>{0x8210, 0x8215}));
    EXPECT_EQ(t.Click(Qt::LeftButton, t.OnText(t.engine)), (std::vector<UINT>{0x8202, 0x8207}));
    // Far right of the text: only the right-of-item message.
    const QRect engine = t.tree.visualItemRect(t.engine);
    EXPECT_EQ(t.Click(Qt::LeftButton, QPoint(engine.left() + 200, engine.center().y())), (std::vector<UINT>{0x8206}));
    // The icon of an item.
    const QRect cab = t.tree.visualItemRect(t.cab);
    EXPECT_EQ(t.Click(Qt::RightButton, QPoint(cab.left() + 10, cab.center().y())), (std::vector<UINT>{0x820F, 0x8215}));
    // The check box of a child, its indentation and its parent's expand button.
    const QRect mount = t.tree.visualItemRect(t.mount);
    EXPECT_EQ(t.Click(Qt::LeftButton, QPoint(mount.left() + 10, mount.center().y())), (std::vector<UINT>{0x8203, 0x8207}));
    EXPECT_EQ(t.Click(Qt::LeftButton, QPoint(mount.left() - t.tree.indentation() - 4, mount.center().y())),
              (std::vector<UINT>{0x8204}));
    EXPECT_EQ(t.Click(Qt::LeftButton, QPoint(engine.left() - t.tree.indentation() / 2, engine.center().y())),
              (std::vector<UINT>{0x8205}));
    // Below the last item: nothing.
    const QRect last = t.tree.visualItemRect(t.cab);
    EXPECT_TRUE(t.Click(Qt::RightButton, QPoint(last.left() + 20, last.bottom() + 30)).empty());
}

TEST(CustomTreeCtrl, DoubleClicksAndTheTreesOwnHandlingGoesOn)
{
    Tree t;
    const std::vector<UINT> messages = t.Click(Qt::LeftButton, t.OnText(t.cab, 20), true);
    // The double click on the label, then on the item (a single press of the
    // pair tells its own click too).
    const std::vector<UINT> pair = {0x8209, 0x820E};
    EXPECT_NE(std::search(messages.begin(), messages.end(), pair.begin(), pair.end()), messages.end());
    for (UINT m : messages)
        EXPECT_TRUE(m == 0x8202 || m == 0x8207 || m == 0x8209 || m == 0x820E) << std::hex << m;
    EXPECT_EQ(t.tree.currentItem(), t.cab);
}

TEST(CustomTreeCtrl, WalkAndExpandAllReachEveryDepth)
{
    CCustomTreeCtrl tree;
    auto* a = new QTreeWidgetItem(&tree, {QStringLiteral("A")});
    auto* a1 = new QTreeWidgetItem(a, {QStringLiteral("a1")});
    auto* a2 = new QTreeWidgetItem(a, {QStringLiteral("a2")});
    auto* b = new QTreeWidgetItem(&tree, {QStringLiteral("B")});
    auto* b1 = new QTreeWidgetItem(b, {QStringLiteral("b1")});
    // On two levels the walk is: parent, its children, the next parent.
    std::vector<QTreeWidgetItem*> walk;
    for (QTreeWidgetItem* i = tree.topLevelItem(0); i; i = tree.GetNextTreeItem(i))
        walk.push_back(i);
    EXPECT_EQ(walk, (std::vector<QTreeWidgetItem*>{a, a1, a2, b, b1}));

    // Four levels: after d1 the walk climbs three levels to x2.
    auto* x = new QTreeWidgetItem(&tree, {QStringLiteral("X")});
    auto* x1 = new QTreeWidgetItem(x, {QStringLiteral("x1")});
    auto* c1 = new QTreeWidgetItem(x1, {QStringLiteral("c1")});
    auto* d1 = new QTreeWidgetItem(c1, {QStringLiteral("d1")});
    new QTreeWidgetItem(d1, {QStringLiteral("e1")});
    auto* x2 = new QTreeWidgetItem(x, {QStringLiteral("x2")});
    auto* c2 = new QTreeWidgetItem(x2, {QStringLiteral("c2")});
    new QTreeWidgetItem(c2, {QStringLiteral("d2")});
    auto* y = new QTreeWidgetItem(&tree, {QStringLiteral("Y")});
    new QTreeWidgetItem(y, {QStringLiteral("y1")});
    EXPECT_EQ(tree.ExpandAll(CCustomTreeCtrl::Expand), 1);
    for (QTreeWidgetItem* i : {a, b, x, x1, c1, d1, x2, c2, y})
        EXPECT_TRUE(i->isExpanded()) << i->text(0).toStdString();
    tree.ExpandAll(CCustomTreeCtrl::Collapse);
    for (QTreeWidgetItem* i : {a, x, d1, c2, y})
        EXPECT_FALSE(i->isExpanded()) << i->text(0).toStdString();
}
