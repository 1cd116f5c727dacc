// The calculation dialogs: the subsystem chooser and its message, the
// source / target definition with its picker, the result chooser's tick,
// one of each at a time, and their closing without a word when what they
// hold leaves the project.
#include "gui/analysis/CalcDialogs.h"

#include "core/analysis/AnalysisProject.h"
#include "core/model/ModelProject.h"
#include "core/model/ModelProjectFixtures.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/results/ModelSubsystemHighlighter.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/ModelViews.h"
#include "platform/Messages.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The main window as the dialogs see it: it records their messages, with
// the chooser's table read during the call.
class Frame : public QWidget {
public:
    // One received message. The project stays a plain LPARAM, as the tests only compare it with an
    // address.
    struct Got {
        UINT message;
        QStringList table;
        LPARAM project;
    };
    std::vector<Got> got;

protected:
    bool event(QEvent* e) override
    {
        // Other events go on to QWidget, so the frame still behaves as an ordinary parent window.
        if (e->type() != CMessageEvent::EventType())
            return QWidget::event(e);
        auto* m = static_cast<CMessageEvent*>(e);
        // ResultChosen does not carry a subsystem table, so its WPARAM must not be cast to one.
        // For the other messages the names are copied out and the table pointer is not kept.
        const auto* table = m->Message() == Msg::ResultChosen ? nullptr : reinterpret_cast<const CZuSubsystemTable*>(m->WParam());
        got.push_back({m->Message(), table ? table->Names() : QStringList(), m->LParam()});
        return true;
    }
};

class RecordingViews : public IModelSubsystemHighlighter {
public:
    BOOL Highlight(const QString& name) override
    {
        names << name;
        return TRUE;
    }
    // Not recorded, so names holds only the calls without a colour.
    BOOL HighlightWithColor(const QString&, float, float, float) override { return TRUE; }
    QStringList names;
};

// A root with the small car model (Dash Panel, Floor-L, Floor-R, Cabin),
// the target Cabin and the source Floor-L, and two analysis projects, all
// shown in a project window.
class CalcDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model is added first and the analysis projects after it, so the tabs are 0 for the
        // model, 1 for Analysis1 and 2 for Analysis2. The tests rely on these numbers.
        model = new CModelProject(QStringLiteral("Model"));
        root.AddProject(model);
        // A failure here ends SetUp, and the test body is then skipped.
        ASSERT_NE(model->CreateASEAModelData(model_project_test::WriteSmallModel(env.tempPath())), nullptr);
        root.SetTargetSubsystem(QStringLiteral("Cabin"));
        root.GetSubsystemTable()->Add(QStringLiteral("Floor-L"));
        for (const char* name : {"Analysis1", "Analysis2"}) {
            auto* a = new CAnalysisProject(QString::fromLatin1(name));
            root.AddProject(a);
            analyses.push_back(a);
        }
        for (int i = 0; i < root.GetProjectCount(); ++i)
            window.AddProjectTab(root.GetProjectAt(i));
    }
    void TearDown() override
    {
        // Each dialog class keeps its one open instance outside the fixture, so a dialog left open
        // would reach into the next test. Closing here happens while the frame, the window and the
        // projects still exist, because members are destroyed only after TearDown.
        CDlgSelectCalcSubsystem::Close();
        CDlgSrcTrgDefinition::Close();
        CDlgSelectResult::Close();
        Flush();
    }
    // No event loop runs in these tests, so dialogs waiting for a deferred delete stay in memory
    // until this delivers the event. The null receiver means that it covers all objects.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    static QStringList Items(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // Selects elements in the active tab's tree.
    void Select(int tab, CMElement* element)
    {
        // The tab has to be active first, since the tree is then asked of the active tab.
        window.ActivateTab(tab);
        CMTreeCtrlEx* tree = window.GetActiveTree();
        // Cleared in every case, so a null element leaves the tree with no selection.
        tree->SelectionModel()->clearSelection();
        if (element)
            tree->SelectionModel()->select(tree->IndexOf(element), QItemSelectionModel::Select);
    }

    testing_support::TestEnvironment env;
    CVARNOProject root;
    CModelProject* model = nullptr;
    std::vector<CAnalysisProject*> analyses;
    CDockTreeWnd window;
    // Declared after the window it points to, so it is destroyed before the window is.
    CScopedHook installed = InstallHook(SetProjectWindow, &window);
    Frame frame;
};

// ---------------------------------------------------------------- subsystem chooser

CDlgSelectCalcSubsystem* Chooser(Frame& frame, CAnalysisProject* project, CDockTreeWnd* window)
{
    // Null while another chooser is open; it is passed on for the caller to assert.
    CDlgSelectCalcSubsystem* dlg = CDlgSelectCalcSubsystem::Open(&frame);
    if (!dlg)
        return nullptr;
    // The tests address these rows by index: 0 is Floor-L, 1 is Dash Panel and 2 is Cabin.
    dlg->AddSubsystem(QStringLiteral("Floor-L"), TRUE);
    dlg->AddSubsystem(QStringLiteral("Dash Panel"), FALSE);
    dlg->AddSubsystem(QStringLiteral("Cabin"), TRUE);
    dlg->SetMessage(Msg::RunInputIdentification);
    dlg->SetProject(project);
    // Watching the window is what lets the chooser notice that its project's tab has gone.
    dlg->WatchProjectWindow(window);
    dlg->Show();
    return dlg;
}

TEST_F(CalcDialogsTest, ChooserSendsTheCheckedNamesWithItsMessageAndProject)
{
    RecordingViews views;
    // Installed before the chooser is opened, because the ticked names are highlighted without a
    // click. The views are declared first so that they outlive the hook.
    const CScopedHook open = InstallHook(OpenModelViews::EntrySetter(0), &views);
    CDlgSelectCalcSubsystem* dlg = Chooser(frame, analyses[0], &window);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    // Ticked although Dash Panel is not, so this box does not tell whether all rows are checked.
    EXPECT_TRUE(dlg->SelectAllCheck()->isChecked());
    EXPECT_EQ(views.names, (QStringList{"Floor-L", "Cabin"}));
    EXPECT_EQ(CDlgSelectCalcSubsystem::Open(&frame), nullptr) << "one at a time";
    // Rows 1 and 2 are now ticked. The table must hold Dash Panel and then Cabin, the order of the
    // list.
    dlg->List()->item(1)->setCheckState(Qt::Checked);
    dlg->List()->item(0)->setCheckState(Qt::Unchecked);
    dlg->OkButton()->click();
    ASSERT_EQ(frame.got.size(), 1u);
    EXPECT_EQ(frame.got[0].message, Msg::RunInputIdentification);
    EXPECT_EQ(frame.got[0].table, (QStringList{"Dash Panel", "Cabin"}));
    EXPECT_EQ(frame.got[0].project, reinterpret_cast<LPARAM>(analyses[0]));
    // The instance is given up as soon as OK is handled, without waiting for a Flush.
    EXPECT_EQ(CDlgSelectCalcSubsystem::Get(), nullptr);
}

TEST_F(CalcDialogsTest, ChooserWithEverythingUncheckedSendsAnEmptyTable)
{
    CDlgSelectCalcSubsystem* dlg = Chooser(frame, analyses[0], &window);
    ASSERT_NE(dlg, nullptr);
    // The box starts out ticked, so one click unticks it and clears all three rows.
    dlg->SelectAllCheck()->click();
    for (int i = 0; i < dlg->List()->count(); ++i)
        EXPECT_EQ(dlg->List()->item(i)->checkState(), Qt::Unchecked);
    dlg->OkButton()->click();
    ASSERT_EQ(frame.got.size(), 1u);
    EXPECT_TRUE(frame.got[0].table.isEmpty());
}

TEST_F(CalcDialogsTest, ChooserCloses)
{
    // Cancel: nothing sent.
    CDlgSelectCalcSubsystem* dlg = Chooser(frame, analyses[0], &window);
    ASSERT_NE(dlg, nullptr);
    dlg->reject();
    EXPECT_EQ(CDlgSelectCalcSubsystem::Get(), nullptr);
    Flush();
    // The project leaves (its tab goes): closed, nothing sent.
    ASSERT_NE(Chooser(frame, analyses[0], &window), nullptr);
    // Taken before tab 1, so that index 1 still means Analysis1 below.
    window.RemoveTab(2); // Analysis2: not its project
    EXPECT_NE(CDlgSelectCalcSubsystem::Get(), nullptr);
    window.RemoveTab(1);
    EXPECT_EQ(CDlgSelectCalcSubsystem::Get(), nullptr);
    Flush();
    // The project closes.
    ASSERT_NE(Chooser(frame, analyses[1], &window), nullptr);
    // Analysis2's own tab went earlier in this test, so here the chooser has to react to the
    // window being emptied.
    window.RemoveAllTabs();
    EXPECT_EQ(CDlgSelectCalcSubsystem::Get(), nullptr);
    // Covers all three ways of closing above.
    EXPECT_TRUE(frame.got.empty());
}

// ---------------------------------------------------------------- source / target definition

TEST_F(CalcDialogsTest, DefinitionOffersTheModelSubsystemsThatAreNoSources)
{
    CDlgSrcTrgDefinition* dlg = CDlgSrcTrgDefinition::Open(&root, &frame);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(CDlgSrcTrgDefinition::Open(&root, &frame), nullptr);
    EXPECT_EQ(Items(dlg->SourceList()), QStringList{"Floor-L"});
    // The model's four subsystems less the source Floor-L, in model order.
    EXPECT_EQ(Items(dlg->TargetCombo()), (QStringList{"Dash Panel", "Floor-R", "Cabin"}));
    EXPECT_EQ(dlg->TargetCombo()->currentText(), QStringLiteral("Cabin"));

    dlg->AddButton()->click();
    CDlgSelectSubsystem* picker = dlg->GetPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->IsModeless());
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Add Sources"));
    // The picker also leaves out the current target: four subsystems less Floor-L and Cabin make
    // two.
    EXPECT_EQ(picker->GetSubsystems(), (QStringList{"Dash Panel", "Floor-R"}));
    dlg->AddButton()->click();
    EXPECT_EQ(dlg->GetPicker(), picker) << "one picker";

    ASSERT_TRUE(picker->SelectSubsystem(QStringLiteral("Floor-R")));
    // OK in the picker adds to the dialog's list and leaves the picker open for further sources.
    // Floor-R then disappears from both the targets and the candidates.
    picker->OkButton()->click();
    EXPECT_EQ(Items(dlg->SourceList()), (QStringList{"Floor-L", "Floor-R"}));
    EXPECT_EQ(Items(dlg->TargetCombo()), (QStringList{"Dash Panel", "Cabin"}));
    EXPECT_EQ(picker->GetSubsystems(), QStringList{"Dash Panel"}) << "the picker's candidates follow";
    EXPECT_TRUE(picker->isVisible());

    // A source listed already: message 7109, the list stays.
    picker->SetSubsystems({QStringLiteral("Floor-L")});
    // The dialog would not offer Floor-L itself; the candidate list was replaced by hand to reach
    // this case.
    picker->SelectSubsystem(QStringLiteral("Floor-L"));
    picker->OkButton()->click();
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("\"Floor-L\" is already a source.")});
    EXPECT_EQ(Items(dlg->SourceList()), (QStringList{"Floor-L", "Floor-R"}));

    picker->CancelButton()->click();
    EXPECT_EQ(dlg->GetPicker(), nullptr);
    // The dialog works on its own list. The root's table changes only when accept() succeeds.
    EXPECT_EQ(root.GetSubsystemTable()->Names(), QStringList{"Floor-L"}) << "nothing before OK";
    dlg->accept();
    EXPECT_EQ(root.GetSubsystemTable()->Names(), (QStringList{"Floor-L", "Floor-R"}));
    EXPECT_EQ(root.GetTargetSubsystem(), QStringLiteral("Cabin"));
    EXPECT_EQ(CDlgSrcTrgDefinition::Get(), nullptr);
}

TEST_F(CalcDialogsTest, DeletingThreeSourcesAsksOnce)
{
    // Added before Open, since the dialog takes its sources from the root. With Floor-L there are
    // three.
    root.GetSubsystemTable()->Add(QStringLiteral("Floor-R"));
    root.GetSubsystemTable()->Add(QStringLiteral("Dash Panel"));
    CDlgSrcTrgDefinition* dlg = CDlgSrcTrgDefinition::Open(&root, &frame);
    ASSERT_NE(dlg, nullptr);
    dlg->SourceList()->selectAll();
    // Answers are queued before the click, because the question is put and answered within it.
    env.ui().QueueAnswer(IDNO);
    dlg->DeleteButton()->click();
    EXPECT_EQ(dlg->SourceList()->count(), 3);
    // The rows are still selected after the No, so the second click needs no new selection.
    env.ui().QueueAnswer(IDYES);
    dlg->DeleteButton()->click();
    EXPECT_EQ(dlg->SourceList()->count(), 0);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>(2, QStringLiteral("Delete the selected sources?")));
    // With no sources left, all four model subsystems can be the target again.
    EXPECT_EQ(Items(dlg->TargetCombo()).size(), 4);
    dlg->DeleteButton()->click(); // nothing selected: no question
    EXPECT_EQ(env.ui().Messages().size(), 2u);
}

TEST_F(CalcDialogsTest, DefinitionRefusesAnIncompleteChoiceAndCancelWritesNothing)
{
    CDlgSrcTrgDefinition* dlg = CDlgSrcTrgDefinition::Open(&root, &frame);
    ASSERT_NE(dlg, nullptr);
    // Index -1 means no target. Floor-L is still a source at this point, so the target is the only
    // thing missing.
    dlg->TargetCombo()->setCurrentIndex(-1);
    dlg->accept();
    // Now a target is chosen, so once the sources are deleted the second accept() can fail only
    // for want of a source.
    dlg->TargetCombo()->setCurrentIndex(0);
    dlg->SourceList()->selectAll();
    env.ui().QueueAnswer(IDYES);
    dlg->DeleteButton()->click();
    dlg->accept();
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{QStringLiteral("Choose the target subsystem."),
                                                         QStringLiteral("Delete the selected sources?"),
                                                         QStringLiteral("Add at least one source subsystem.")}));
    // Both refusals left the dialog open.
    EXPECT_EQ(CDlgSrcTrgDefinition::Get(), dlg);
    dlg->reject();
    EXPECT_EQ(CDlgSrcTrgDefinition::Get(), nullptr);
    // Neither the deleted source nor the changed target reached the root.
    EXPECT_EQ(root.GetSubsystemTable()->Names(), QStringList{"Floor-L"});
    EXPECT_EQ(root.GetTargetSubsystem(), QStringLiteral("Cabin"));
}

TEST_F(CalcDialogsTest, DefinitionClosesWithTheProjectWritingNothing)
{
    CDlgSrcTrgDefinition* dlg = CDlgSrcTrgDefinition::Open(&root, &frame);
    ASSERT_NE(dlg, nullptr);
    dlg->WatchProjectWindow(&window);
    // The picker is left open on purpose, so the dialog has to close with it still showing.
    dlg->AddButton()->click();
    window.RemoveAllTabs();
    EXPECT_EQ(CDlgSrcTrgDefinition::Get(), nullptr);
    // Carries out the deferred deletes while the root is still there to be checked.
    Flush();
    EXPECT_EQ(root.GetSubsystemTable()->Names(), QStringList{"Floor-L"});
}

// ---------------------------------------------------------------- result chooser

TEST_F(CalcDialogsTest, ResultChooserTakesOnlyResultsOfAComparableProject)
{
    CAnalysisProject* a = analyses[0];
    CAnalysisProject* b = analyses[1];
    // The function in Analysis1 that a result is chosen for. Analysis2 gets one element that is a
    // result data set and one that is not.
    auto* spl = new CMElement(QStringLiteral("SPL [Cabin]"), a, ElementKind::Spl);
    a->AddElement(a, spl);
    auto* result = new CMElement(QStringLiteral("Result #1"), b, ElementKind::RpmResultData);
    b->AddElement(b, result);
    auto* other = new CMElement(QStringLiteral("Energy"), b, ElementKind::Energy);
    b->AddElement(b, other);
    // The elements were added to the project directly; they are put in the tree by hand so that
    // Select can find them there.
    window.GetTreeAt(2)->AddElement(result);
    window.GetTreeAt(2)->AddElement(other);

    CDlgSelectResult* dlg = CDlgSelectResult::Open(a, spl, &frame);
    ASSERT_NE(dlg, nullptr);
    dlg->WatchProjectWindow(&window);
    EXPECT_TRUE(dlg->Timer()->isActive());
    EXPECT_EQ(dlg->Timer()->interval(), 500);

    Select(2, result);
    // The tick is called directly instead of waiting 500 ms. It reads the selection in the project
    // window and updates the texts, the OK button and the result.
    dlg->OnTimer();
    EXPECT_EQ(dlg->ProjectText()->text(), QStringLiteral("Analysis2"));
    EXPECT_EQ(dlg->ResultText()->text(), QStringLiteral("Result #1"));
    EXPECT_TRUE(dlg->OkButton()->isEnabled());
    EXPECT_EQ(dlg->GetResultData(), result);

    Select(2, other); // not a result data set
    dlg->OnTimer();
    EXPECT_EQ(dlg->ProjectText()->text(), QStringLiteral("Analysis2"));
    // The project can be compared, so it keeps its name; only the result is emptied and OK
    // disabled.
    EXPECT_TRUE(dlg->ResultText()->text().isEmpty());
    EXPECT_FALSE(dlg->OkButton()->isEnabled());
    EXPECT_EQ(dlg->GetResultData(), nullptr);

    // Other RPM options: not available.
    b->GetRPMOptions().SetEndRpm(4000.0f);
    // The same element was accepted above. Only the end RPM differs now, and that alone rules the
    // project out.
    Select(2, result);
    dlg->OnTimer();
    EXPECT_EQ(dlg->ProjectText()->text(), QStringLiteral("Not Available"));
    EXPECT_FALSE(dlg->OkButton()->isEnabled());
    EXPECT_EQ(dlg->GetResultData(), nullptr);
    // Copying the options of Analysis1 makes the two projects comparable again.
    b->GetRPMOptions() = a->GetRPMOptions();

    // Another kind of analysis: not available.
    b->SetProjectType(1);
    // The selection has not changed, so the tick must check the project afresh each time and not
    // only on a new selection.
    dlg->OnTimer();
    EXPECT_EQ(dlg->ProjectText()->text(), QStringLiteral("Not Available"));
    b->SetProjectType(0);

    dlg->OnTimer();
    ASSERT_TRUE(dlg->OkButton()->isEnabled());
    dlg->OkButton()->click();
    ASSERT_EQ(frame.got.size(), 1u);
    EXPECT_EQ(frame.got[0].message, Msg::ResultChosen);
    EXPECT_EQ(CDlgSelectResult::Get(), nullptr);
}

TEST_F(CalcDialogsTest, ResultChooserClosesWhenItsFunctionLeavesAndANewOneReplacesIt)
{
    CAnalysisProject* a = analyses[0];
    auto* spl = new CMElement(QStringLiteral("SPL [Cabin]"), a, ElementKind::Spl);
    a->AddElement(a, spl);
    window.GetTreeAt(1)->AddElement(spl);
    CDlgSelectResult* first = CDlgSelectResult::Open(a, spl, &frame);
    // Unlike the other two dialogs, which return null while one is open, this one replaces the
    // open instance.
    CDlgSelectResult* second = CDlgSelectResult::Open(a, spl, &frame);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(CDlgSelectResult::Get(), second);
    // The first dialog can still be read here, because its deletion is deferred until the Flush
    // below.
    EXPECT_FALSE(first->isVisible());
    Flush();
    second->WatchProjectWindow(&window);
    // Deleting the function closes the chooser, and no result is sent.
    a->DeleteElement(spl);
    EXPECT_EQ(CDlgSelectResult::Get(), nullptr);
    EXPECT_TRUE(frame.got.empty());
}

} // namespace
