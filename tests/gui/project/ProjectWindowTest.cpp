// The project window: tabs per child project, the tree protocol messages,
// mouse messages to the main window and the delete rule by element kind.
#include "core/elements/ElementLifetime.h"
#include "core/elements/MElement.h"
#include "core/projectbase/BaseProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/project/VARNODoc.h"
#include "gui/project/DockTreeWnd.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Records the messages the project window sends to the main window.
class Recorder : public CMessageTarget {
public:
    // The LPARAM is not kept: for a rename it points to a variable of the sender, which need not
    // exist once the message has been handled.
    struct Entry {
        UINT message;
        WPARAM wParam;
    };
    std::vector<Entry> entries;
    // The answer given to a rename request; FALSE refuses it.
    BOOL renameOutcome = FALSE;
    QString renamedTo;

protected:
    // Returns true for each message, so the sender sees it as handled, whether it is recorded only
    // or answered as well.
    bool OnUnhandledMessage(CMessageEvent& m) override
    {
        entries.push_back({m.Message(), m.WParam()});
        // WPARAM carries the edited label and LPARAM the address of the sender's BOOL. Both are
        // used only within this call, so the message has to be sent and not posted.
        if (m.Message() == Msg::RenameResult) {
            auto* edit = reinterpret_cast<TreeLabelEdit*>(m.WParam());
            renamedTo = edit->text;
            // The element takes the new name only if the rename is accepted; the sender learns the
            // outcome through its BOOL either way.
            if (renameOutcome)
                edit->element->SetName(edit->text);
            *reinterpret_cast<BOOL*>(m.LParam()) = renameOutcome;
        }
        return true;
    }
};

class ProjectWindowTest : public ::testing::Test {
protected:
    // Routes the window's messages to the recorder and makes doc the open document, so that a
    // change made through the window can be read from doc's modified flag.
    void SetUp() override
    {
        window.SetMainWindow(&main);
        m_open = InstallHook(SetOpenProjectDocument, &doc);
        // Clears the flag last, so that a later IsModified() tells of the test's own steps.
        doc.SetModifiedFlag(FALSE);
    }
    // The tabs go while the projects still live. Members are destroyed in reverse order of
    // declaration, so projects goes before window, and trees still open then would refer to
    // deleted elements.
    void TearDown() override
    {
        window.RemoveAllTabs();
        m_open.Restore();
    }
    // A project element with a name, kept alive by the fixture.
    CMElement* Project(const char* name)
    {
        // The vector holds pointers, so when it grows only these move; the elements stay where
        // they are and the pointers returned earlier remain valid.
        projects.push_back(std::make_unique<CBaseProject>(QString::fromLatin1(name), nullptr, ElementKind::Project));
        return projects.back().get();
    }
    // Hangs a new element under its owner. It is not put into projects, which holds the roots
    // only. A tree that is already open gets the element from a separate AddElement call or
    // message in the test.
    static CMElement* Child(CMElement* owner, const char* name, int kind)
    {
        auto* e = new CMElement(QString::fromLatin1(name), nullptr, kind);
        // Listed as the project's AddElement lists it; the test tells the
        // window itself, as that call does.
        const CShownTreeChange asTheProjectsCall;
        owner->AddChild(e);
        return e;
    }
    // Replaces the selection in the active tab. The elements are selected one by one in the order
    // given, which matters to the delete tests, where the first selected element decides.
    void Select(const std::vector<CMElement*>& elements)
    {
        CMTreeCtrlEx* tree = window.GetActiveTree();
        tree->SelectionModel()->clearSelection();
        for (CMElement* e : elements)
            tree->SelectionModel()->select(tree->IndexOf(e), QItemSelectionModel::Select);
    }
    // The project becomes the root of its own new tab, and that tab becomes the active one.
    void AddTabFor(CMElement* project)
    {
        window.AddTab(project->GetName())->AddRootElement(project);
    }

    // Declared first, so the environment exists before the document and the windows are built and
    // is the last to go.
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    Recorder main;
    CDockTreeWnd window;
    std::vector<std::unique_ptr<CMElement>> projects;
    CScopedHook m_open;
};

// The tabs are Model 0, DAQ1 1, DAQ2 2 and Analysis3 3. With tab 1 removed, the trees of 2 and 3
// must be found at 1 and 2.
TEST_F(ProjectWindowTest, RemovingAMiddleTabShiftsTheLaterTreesDown)
{
    std::vector<CMElement*> roots = {Project("Model"), Project("DAQ1"), Project("DAQ2"), Project("Analysis3")};
    for (CMElement* p : roots)
        AddTabFor(p);
    ASSERT_EQ(window.GetTabCount(), 4);
    EXPECT_EQ(window.GetActiveTabIndex(), 3) << "a new tab becomes the active one";
    // Keeps the tree pointers to compare them after the removal: the same objects must move down,
    // not new trees with the same content.
    CMTreeCtrlEx* third = window.GetTreeAt(2);
    CMTreeCtrlEx* fourth = window.GetTreeAt(3);

    window.RemoveTab(1);
    ASSERT_EQ(window.GetTabCount(), 3);
    EXPECT_EQ(window.GetTreeAt(1), third);
    EXPECT_EQ(window.GetTreeAt(2), fourth);
    EXPECT_EQ(window.GetTabText(1), QStringLiteral("DAQ2"));
    // Index 3 held the last tree before the removal; now it is past the end and gives nullptr, not
    // a leftover pointer.
    EXPECT_EQ(window.GetTreeAt(3), nullptr);

    // Indexes outside the tabs change nothing.
    window.RemoveTab(-1);
    window.RemoveTab(3);
    EXPECT_EQ(window.GetTabCount(), 3);
}

TEST_F(ProjectWindowTest, AddMessageWithMinusOneGoesToTheActiveTab)
{
    CMElement* model = Project("Model");
    CMElement* daq = Project("DAQ1");
    AddTabFor(model);
    AddTabFor(daq);
    // Adding the DAQ1 tab made it the active one. Going back to tab 0 lets the test tell the
    // active tab from the one added last.
    window.ActivateTab(0);

    CMElement* added = Child(model, "Energy", ElementKind::Energy);
    // WPARAM is unsigned, so -1 travels as its largest value and the window has to recognise it as
    // the active tab before using it as an index.
    SendMessage(window.Handle(), Msg::AddElement, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(added));
    EXPECT_TRUE(window.GetTreeAt(0)->IndexOf(added).isValid());
    EXPECT_EQ(window.GetTreeAt(0)->rowCount(window.GetTreeAt(0)->IndexOf(model)), 1);
    EXPECT_TRUE(doc.IsModified());
}

// The project's call marks the document when it changes a list; told of an
// element its owner lists already, the window shows its text again and
// marks nothing either.
TEST_F(ProjectWindowTest, TheProjectsCallOnAnElementListedAlreadyMarksNothing)
{
    // The fixture hands out its roots as CMElement, while the AddElement call tested here needs
    // the project class.
    auto* project = dynamic_cast<CBaseProject*>(Project("Model"));
    AddTabFor(project);
    // Lets the project reach this window by itself, so the test sends no message of its own. The
    // hook is put back when the test ends.
    const CScopedHook shown = InstallHook(SetProjectWindow, static_cast<IProjectWindow*>(&window));
    auto* added = new CMElement(QStringLiteral("Energy"), nullptr, ElementKind::Energy);
    EXPECT_EQ(project->AddElement(project, added), 0);
    EXPECT_TRUE(window.GetTreeAt(0)->IndexOf(added).isValid());
    EXPECT_TRUE(doc.IsModified());

    // Clears the mark left by the first call; otherwise the check after the second call could not
    // tell who set it.
    doc.SetModifiedFlag(FALSE);
    added->SetName(QStringLiteral("Energy renamed"));
    EXPECT_EQ(project->AddElement(project, added), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(window.GetTreeAt(0)->data(window.GetTreeAt(0)->IndexOf(added)).toString(), QStringLiteral("Energy renamed"));
    // The second call with the same element must not list it twice.
    EXPECT_EQ(project->GetChildCount(), 1);
}

TEST_F(ProjectWindowTest, MessagesNamingNoTabDoNothing)
{
    CMElement* model = Project("Model");
    CMElement* added = Child(model, "Energy", ElementKind::Energy);

    // No tab at all: -1 has no active tab.
    SendMessage(window.Handle(), Msg::AddElement, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(added));
    EXPECT_FALSE(doc.IsModified());

    AddTabFor(model);
    // With one tab only index 0 is valid: 1 is just past the end, 7 is further out, and -2 is
    // negative without being the -1 that means the active tab.
    for (WPARAM tab : {WPARAM(1), WPARAM(7), static_cast<WPARAM>(-2)}) {
        SendMessage(window.Handle(), Msg::AddElement, tab, reinterpret_cast<LPARAM>(added));
        SendMessage(window.Handle(), Msg::RemoveElement, tab, reinterpret_cast<LPARAM>(added));
        EXPECT_FALSE(doc.IsModified()) << "tab " << static_cast<long long>(tab);
    }
    // The remove messages must not have taken the element from its owner either.
    EXPECT_EQ(added->GetOwner(), model);
}

TEST_F(ProjectWindowTest, RemoveMessageLeavesTheElementToItsOwnerToDelete)
{
    CMElement* model = Project("Model");
    AddTabFor(model);
    CMElement* first = Child(model, "First", ElementKind::Energy);
    CMElement* gone = Child(model, "Gone", ElementKind::VibrationLevel);
    CMElement* last = Child(model, "Last", ElementKind::Energy);
    for (CMElement* e : {first, gone, last})
        window.GetTreeAt(0)->AddElement(e);
    // Expands the items so that the last check means something: a view whose model is reset loses
    // its expanded state, while removing single rows keeps it.
    window.GetViewAt(0)->expandAll();

    SendMessage(window.Handle(), Msg::RemoveElement, 0, reinterpret_cast<LPARAM>(gone));
    EXPECT_TRUE(doc.IsModified());
    // The element is still where it was, and its owner deletes it.
    ASSERT_EQ(model->GetChildCount(), 3);
    // The message marks the document but leaves the list of children alone; deleting is a second
    // step, done by the owner.
    EXPECT_EQ(model->GetChild(1), gone);
    {
        // As the project's DeleteElement does after the message.
        const CShownTreeChange asTheProjectsCall;
        EXPECT_TRUE(model->DeleteChild(gone, TRUE));
    }
    // Gives work queued by the message or the deletion its turn before the rows are counted.
    QCoreApplication::processEvents();
    CMTreeCtrlEx* tree = window.GetTreeAt(0);
    ASSERT_EQ(tree->rowCount(tree->IndexOf(model)), 2);
    // Last was row 2 and moves up to row 1 once Gone has left.
    EXPECT_EQ(CMTreeCtrl::ElementOf(tree->index(1, 0, tree->IndexOf(model))), last);
    EXPECT_TRUE(window.GetViewAt(0)->isExpanded(tree->IndexOf(model))) << "the tree keeps its expanded items";
}

// Here the remove message is not followed by a deletion. The element still belongs to its owner,
// so after the event loop has run the tree must have both rows again.
TEST_F(ProjectWindowTest, RemovedElementThatStaysShowsAgain)
{
    CMElement* model = Project("Model");
    AddTabFor(model);
    CMElement* kept = Child(model, "Kept", ElementKind::Energy);
    CMElement* other = Child(model, "Other", ElementKind::Energy);
    window.GetTreeAt(0)->AddElement(kept);
    window.GetTreeAt(0)->AddElement(other);
    SendMessage(window.Handle(), Msg::RemoveElement, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kept));
    QCoreApplication::processEvents();
    CMTreeCtrlEx* tree = window.GetTreeAt(0);
    ASSERT_EQ(tree->rowCount(tree->IndexOf(model)), 2);
    EXPECT_EQ(model->GetChild(0), kept) << "the order of the elements is kept";
}

TEST_F(ProjectWindowTest, DoubleClickPostsOneOpenCommandOutsideTheButtonSquares)
{
    CMElement* model = Project("Model");
    AddTabFor(model);
    QWidget* viewport = window.GetViewAt(0)->viewport();
    // The positions are worked out from the side of a square, so the test holds for whatever size
    // the window uses.
    const int side = window.ButtonSide();

    // The command is posted, not sent, so it reaches the recorder only when its posted events are
    // delivered; without that call the entries would stay empty and the first check would prove
    // nothing.
    auto doubleClick = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(p), viewport->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &e);
        QCoreApplication::sendPostedEvents(&main);
    };
    doubleClick(QPoint(side * 4 - 1, side - 1)); // the fourth square
    doubleClick(QPoint(1, 1));                   // the first square
    EXPECT_TRUE(main.entries.empty());

    // Five pixels to the right of the fourth square and below the row of squares, so the click
    // belongs to the tree.
    doubleClick(QPoint(side * 4 + 5, side + 5));
    ASSERT_EQ(main.entries.size(), 1u);
    EXPECT_EQ(main.entries[0].message, Msg::Command);
    EXPECT_EQ(main.entries[0].wParam, Cmd::OpenSelection);

    // With the mask cleared the squares are gone.
    main.entries.clear();
    // The same point (1, 1) was swallowed before; with no square there it must now post its
    // command.
    window.SetButtonMask(0);
    doubleClick(QPoint(1, 1));
    EXPECT_EQ(main.entries.size(), 1u);
}

TEST_F(ProjectWindowTest, DoubleClickOnANodeAlsoExpandsOrCollapsesIt)
{
    CMElement* model = Project("Model");
    // The folder and its child are hung under the model before the tab is made, so they come into
    // the tree with the root and need no AddElement.
    CMElement* folder = Child(model, "Folder", ElementKind::Project);
    CMElement* leaf = Child(folder, "Result", ElementKind::Energy);
    AddTabFor(model);
    QTreeView* view = window.GetViewAt(0);
    view->resize(400, 300);
    CMTreeCtrlEx* tree = window.GetTreeAt(0);
    const QModelIndex folderIndex = tree->IndexOf(folder);
    // The folder needs a visible row: below a collapsed parent its rectangle would be empty and
    // the clicks would miss it.
    view->expand(tree->IndexOf(model));
    ASSERT_FALSE(view->isExpanded(folderIndex));

    // A double-click as the mouse gives it: press, release, double-click, release.
    auto doubleClick = [&](QPoint p) {
        const QPointF at(p);
        const QPointF global = view->viewport()->mapToGlobal(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            // As Qt reports it, the button being released no longer counts among those held down,
            // while on a press or double-click it does.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &e);
        }
        QCoreApplication::sendPostedEvents(&main);
    };
    const QPoint onFolder = view->visualRect(folderIndex).center();
    // Guards the test itself: under a button square the double-click would be ignored and the
    // folder would not expand.
    ASSERT_FALSE(window.InButtonSquare(onFolder));
    doubleClick(onFolder);
    EXPECT_TRUE(view->isExpanded(folderIndex));
    doubleClick(onFolder);
    EXPECT_FALSE(view->isExpanded(folderIndex));
    // Expanding and collapsing come on top of the command, so two double-clicks give two entries.
    EXPECT_EQ(main.entries.size(), 2u) << "each double-click still opens the selection";
    // The second double-click began on a selected label: no rename follows.
    EXPECT_FALSE(QTest::qWaitFor([&] { return view->viewport()->findChild<QLineEdit*>() != nullptr; },
                                 3 * QApplication::doubleClickInterval()));

    // A node without children stays as it is; a double-click on the button
    // squares does nothing at all, whatever node lies under it.
    doubleClick(onFolder);
    // The call before this expanded the folder for the second time, which gives the leaf a row to
    // click on. The click must leave the folder expanded.
    doubleClick(view->visualRect(tree->IndexOf(leaf)).center());
    EXPECT_TRUE(view->isExpanded(folderIndex));
    // x = 1 lies in the first square and y is the middle of the model's row, so the point is over
    // both a square and a node that could collapse.
    const QPoint inSquare(1, view->visualRect(tree->IndexOf(model)).center().y());
    ASSERT_TRUE(window.InButtonSquare(inSquare));
    // Drops the commands of the double-clicks so far, so that an empty list afterwards speaks for
    // this one alone.
    main.entries.clear();
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(inSquare), view->viewport()->mapToGlobal(QPointF(inSquare)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &e);
    QCoreApplication::sendPostedEvents(&main);
    EXPECT_TRUE(view->isExpanded(tree->IndexOf(model)));
    EXPECT_TRUE(main.entries.empty());
}

// The entries are there without delivering posted events, so these messages are sent directly,
// unlike the open command of the left button. One message belongs to each of press, release and
// double-click, in that order.
TEST_F(ProjectWindowTest, RightButtonSendsItsThreeMessages)
{
    AddTabFor(Project("Model"));
    QWidget* viewport = window.GetViewAt(0)->viewport();
    const QPointF p(30, 30);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        QMouseEvent e(type, p, viewport->mapToGlobal(p), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &e);
    }
    ASSERT_EQ(main.entries.size(), 3u);
    EXPECT_EQ(main.entries[0].message, Msg::ResultMenuDown);
    EXPECT_EQ(main.entries[1].message, Msg::ResultMenuUp);
    EXPECT_EQ(main.entries[2].message, Msg::ResultMenuDoubleClick);
}

// Editing a label goes through setData, which asks the main window and returns its answer. The
// recorder refuses first, and the element keeps its name although the request carried the new
// text; then it accepts.
TEST_F(ProjectWindowTest, LabelEditAsksTheMainWindow)
{
    CMElement* model = Project("Model");
    AddTabFor(model);
    CMElement* result = Child(model, "Result", ElementKind::HybridResult);
    CMTreeCtrlEx* tree = window.GetTreeAt(0);
    tree->AddElement(result);

    EXPECT_FALSE(tree->setData(tree->IndexOf(result), QStringLiteral("Renamed")));
    EXPECT_EQ(main.renamedTo, QStringLiteral("Renamed"));
    EXPECT_EQ(result->GetName(), QStringLiteral("Result"));

    // From here the recorder sets the name itself before it answers, and the tree must then show
    // it.
    main.renameOutcome = TRUE;
    EXPECT_TRUE(tree->setData(tree->IndexOf(result), QStringLiteral("Renamed")));
    EXPECT_EQ(tree->data(tree->IndexOf(result)).toString(), QStringLiteral("Renamed"));
}

TEST(ProjectWindowKinds, DeletableKindsAreTheResultKinds)
{
    using namespace ElementKind;
    const std::vector<int> deletable = {InputPower, Energy, HybridResult, VibrationLevel, Spl,
                                        DominantPaths, PowerContribution, RpmResultData,
                                        VibrationLevelComparison, SplComparison, OtResultData,
                                        SplBySingleInput, SplFolder, ResultVibrationLevelComparison,
                                        ResultSplComparison};
    // Goes through each value from None to one past Last, so a kind missing from the list above
    // must be refused, as must a value outside the range. A change to the rule needs the same
    // change in the list.
    for (int kind = None; kind <= Last + 1; ++kind) {
        const bool expected = std::find(deletable.begin(), deletable.end(), kind) != deletable.end();
        EXPECT_EQ(CDockTreeWnd::IsDeletableKind(kind), expected) << "kind " << kind;
    }
}

// The answer depends on the first selected element alone: a result by itself can be deleted, but
// not when a model was selected before it.
TEST_F(ProjectWindowTest, DeleteNeedsADeletableFirstSelection)
{
    CMElement* model = Project("Model");
    AddTabFor(model);
    CMElement* data = Child(model, "HSEA", ElementKind::HybridModel);
    CMElement* result = Child(model, "SPL", ElementKind::Spl);
    window.GetTreeAt(0)->AddElement(data);
    window.GetTreeAt(0)->AddElement(result);

    EXPECT_FALSE(window.CanDeleteSelection()) << "empty selection";
    Select({data});
    EXPECT_FALSE(window.CanDeleteSelection());
    Select({result});
    EXPECT_TRUE(window.CanDeleteSelection());
    // The order is the point here: the model is selected first, so the result after it does not
    // count.
    Select({data, result});
    EXPECT_FALSE(window.CanDeleteSelection()) << "the first selected element decides";
}

TEST_F(ProjectWindowTest, DeleteAsksForEachElementAndSkipsDeletedDescendants)
{
    CMElement* model = Project("Model");
    AddTabFor(model);
    CMElement* a = Child(model, "A", ElementKind::HybridResult);
    CMElement* inner = Child(a, "Inner", ElementKind::VibrationLevel);
    CMElement* b = Child(model, "B", ElementKind::Spl);
    CMElement* c = Child(model, "C", ElementKind::InputPower);
    window.GetTreeAt(0)->AddElement(a);
    window.GetTreeAt(0)->AddElement(b);
    window.GetTreeAt(0)->AddElement(c);
    window.GetViewAt(0)->expandAll();
    // Inner is selected along with its parent A, so its pointer is stale once A has been deleted;
    // the window has to drop it from its work without touching it.
    Select({a, inner, b, c});

    // The answers are used up in the order of the questions. Four elements are selected but three
    // answers queued, because A takes Inner with it.
    env.ui().QueueAnswer(IDYES); // A (and Inner with it)
    env.ui().QueueAnswer(IDNO);  // B stays
    env.ui().QueueAnswer(IDYES); // C
    window.DeleteSelection();

    const auto messages = env.ui().Messages();
    ASSERT_EQ(messages.size(), 3u) << "Inner went with A and is not asked for";
    EXPECT_EQ(messages[0], QStringLiteral("Delete \"A\"?"));
    EXPECT_EQ(messages[1], QStringLiteral("Delete \"B\"?"));
    // A no holds for its own element only: B stays, and C after it is still asked for and deleted.
    ASSERT_EQ(model->GetChildCount(), 1);
    EXPECT_EQ(model->GetChild(0), b);
    EXPECT_EQ(window.GetTreeAt(0)->rowCount(window.GetTreeAt(0)->IndexOf(model)), 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ProjectWindowTest, DeclinedDeleteLeavesTheDocumentUnmodified)
{
    CMElement* model = Project("Model");
    AddTabFor(model);
    // Neither this nor the AddElement on the tree marks the document, so the last check speaks for
    // the declined question alone.
    CMElement* r = Child(model, "R", ElementKind::ResultVibrationLevelComparison);
    window.GetTreeAt(0)->AddElement(r);
    Select({r});
    env.ui().QueueAnswer(IDNO);
    window.DeleteSelection();
    EXPECT_EQ(model->GetChildCount(), 1);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace

namespace {

TEST_F(ProjectWindowTest, ReturnAndDeleteKeysPostTheirCommands)
{
    AddTabFor(Project("Model"));
    QTreeView* view = window.GetViewAt(0);
    // The A key is the counter-check: it must post no command, which leaves two entries for three
    // keys.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Delete), int(Qt::Key_A)}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    }
    // Both commands are posted, so they are delivered here, in the order of the keys.
    QCoreApplication::sendPostedEvents(&main);
    ASSERT_EQ(main.entries.size(), 2u);
    EXPECT_EQ(main.entries[0].wParam, Cmd::OpenSelection);
    EXPECT_EQ(main.entries[1].wParam, Cmd::EditDelete);
}

} // namespace

namespace {

TEST_F(ProjectWindowTest, ALabelShowsInFullAsTheItemsTip)
{
    CMElement* model = Project("Model");
    CMElement* result = Child(model, "Power Contribution [Cabin (air) front row left, engine at full load]", 5);
    AddTabFor(model);
    CMTreeCtrlEx* tree = window.GetTreeAt(0);
    // Makes the window far too narrow for the long label. The tip must still be the whole name,
    // not a shortened text.
    window.resize(120, 300);
    EXPECT_EQ(tree->data(tree->IndexOf(result), Qt::ToolTipRole).toString(), result->GetName());
    // The tip is there for a short label too, whether or not it fits.
    EXPECT_EQ(tree->data(tree->IndexOf(model), Qt::ToolTipRole).toString(), QStringLiteral("Model"));
}

} // namespace
