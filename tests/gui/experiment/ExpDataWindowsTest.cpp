// The data management dialog, the view-data selection and the two data
// comparisons over a hand-made DAQ project: use flags and Cancel, the
// external project's controls and options sheet, the tree's checks, Apply
// per time stamp, check by date, the tables' marks, the chart, the
// clipboard, the messages between the windows and the local points.
#include "core/experiment/CompFixture.h"
#include "core/experiment/ExpDataManagement.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "gui/experiment/DlgDaqDataManagement.h"
#include "gui/experiment/DlgExpDataComp.h"
#include "gui/experiment/DlgSelectViewData.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/measurement/OctavePages.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/CustomTreeCtrl.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/MSFlexGrid.h"
#include "gui/ui/SXButton.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include "gui/ui/CustomPlot.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

using comp_test::CompProject;
using comp_test::LocalTime;

namespace {

// A parent window that records the messages it is sent.
class DataWindowParent : public QWidget {
public:
    // Messages stand in the order of arrival, so back() is the latest one. In each tuple, 0 is the
    // message number, 1 the WPARAM and 2 the LPARAM.
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> messages;
    std::vector<int> listSizes; // sizes of the checked lists sent with 0x8303

    // Compares the message number alone, whatever the parameters, and gives 0 when none arrived.
    // The tests use it to prove both that something was sent and that nothing was.
    int Count(UINT id) const
    {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                              [id](const auto& m) { return std::get<0>(m) == id; }));
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == CMessageEvent::EventType()) {
            auto* m = static_cast<CMessageEvent*>(e);
            messages.emplace_back(m->Message(), m->WParam(), m->LParam());
            // WPARAM holds the address of the sender's list, which need not live on after the
            // message. The size is therefore read at once, and only that number is kept.
            if (m->Message() == ViewDataMsg::CheckedList)
                listSizes.push_back(reinterpret_cast<const CMElementList*>(m->WParam())->GetSize());
            return true;
        }
        return QWidget::event(e);
    }
};

// processEvents() leaves objects given to deleteLater() alive while no event loop runs, as in
// these tests. The deferred deletes are sent in a second step, so that those asked for by the
// first step's handlers are done as well.
void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const std::vector<double> kBands = {100.0, 200.0};
const std::vector<double> kRpms = {1000.0, 2000.0};

// A group "P1" (Engine to Cabin) with experiments whose Engine and Cabin
// functions hold the given values at every RPM.
struct Project {
    // Declared before the project, so it is set up first and torn down last; p and all it holds
    // live within the environment.
    testing_support::TestEnvironment env;
    CompProject p;
    CVARNOExp* group = nullptr;
    // Indexed from 0 while the experiment numbers begin at 1: x[1] is the experiment shown as
    // "#02". Experiments made by a direct call of Add() are not in here.
    std::vector<CDAQExperiment*> x;

    // One inner vector per experiment, holding its linear amplitudes at 100 and 200 Hz. An
    // amplitude of 1.0 shows as 0.00 dB, so the default gives two experiments that are equal at
    // both bands.
    explicit Project(const std::vector<std::vector<double>>& engine = {{1.0, 1.0}, {1.0, 1.0}})
    {
        group = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"));
        // Experiment n on March 5 + n.
        for (std::size_t i = 0; i < engine.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            x.push_back(Add(group, n, LocalTime(2024, 3, 5 + n, 9), engine[i]));
        }
    }
    // The last argument is the experiment's use flag, not its check in a tree. The caller keeps
    // the returned pointer, since x is left alone.
    CDAQExperiment* Add(CVARNOExp* g, int number, const CTime& time, const std::vector<double>& values,
                        int check = 1)
    {
        CDAQExperiment* e = p.AddExperiment(g, number, time, check);
        // One row per RPM, both with the same values, so what a test expects does not depend on
        // the RPM chosen as the fixed value. The name comes from the group: in a "Floor" group the
        // function belongs to Floor.
        CompProject::AddRpmFunc(e, g->GetFirstSubsystemName(), kBands, kRpms, {values, values});
        // The Cabin function is the same in all experiments. A test that needs levels that differ
        // has to look at the group's first subsystem.
        CompProject::AddRpmFunc(e, QStringLiteral("Cabin"), kBands, kRpms, {{1.0, 1.0}, {1.0, 1.0}});
        return e;
    }
    // Holds the first group alone; a test with a second group adds it to the returned list.
    CMElementList Groups() const
    {
        CMElementList list;
        list.Add(group);
        return list;
    }
};

// EXPECT_NE records the failure but goes on, since an ASSERT would need a function returning void.
// A null item therefore reaches the caller: Checked() takes it as unchecked, a direct call on the
// item needs it to exist.
QTreeWidgetItem* ItemOf(CDlgSelectViewData& w, const CMElement* e)
{
    QTreeWidgetItem* item = w.FindItem(e);
    EXPECT_NE(item, nullptr);
    return item;
}

// A partly checked item counts as not checked, just like a null one.
bool Checked(const QTreeWidgetItem* item) { return item && item->checkState(0) == Qt::Checked; }

// A selection window of the parent over the groups with those checked.
CDlgSelectViewData* OpenSelection(QWidget& parent, const CMElementList& groups,
                                  std::initializer_list<CDAQExperiment*> checked)
{
    CDlgSelectViewData* w = CDlgSelectViewData::CreateInstance(&parent, &parent);
    EXPECT_NE(w, nullptr);
    CMElementList list;
    for (CDAQExperiment* x : checked)
        list.Add(x);
    // Groups and checks are handed over before Create(), so the tree starts with them. Opening
    // reports no list to the parent: a test that counts the lists finds a single one after its
    // first change.
    w->SetGroups(groups);
    w->SetCheckedExperiments(list);
    w->Create();
    return w;
}

} // namespace

// ---------------------------------------------------------------- data management

TEST(DataManagement, CancelRestoresTheFlagsAndOkKeepsThem)
{
    Project pr({{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}});
    // Both passes work on the same project, so the second one needs the flags as the first one
    // found them.
    for (bool cancel : {true, false}) {
        CDlgDaqDataManagement* d = CDlgDaqDataManagement::CreateSingleton(pr.group, nullptr);
        ASSERT_NE(d, nullptr);
        // While one dialog exists, a second one is refused with null instead of the first being
        // returned; Open() is the call that returns the existing one.
        EXPECT_EQ(CDlgDaqDataManagement::CreateSingleton(pr.group, nullptr), nullptr);
        d->SetElement(&pr.p.daq);
        d->Create();
        ASSERT_EQ(d->List()->topLevelItemCount(), 3);
        EXPECT_EQ(d->List()->topLevelItem(1)->text(0), "#02");
        EXPECT_EQ(d->List()->topLevelItem(1)->text(3), "");
        // Two row check boxes and the group's.
        d->List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        d->List()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        // The box says "not used", so ticking it takes the group's flag from 1 to 0.
        d->GroupNotUsedBox()->click();
        // The flags change in the project as soon as a box does, before OK or Cancel. That is why
        // Cancel has something to put back, while OK has just to leave the flags alone.
        EXPECT_EQ(pr.x[0]->GetCheck(), 0);
        EXPECT_EQ(pr.x[1]->GetCheck(), 1);
        EXPECT_EQ(pr.x[2]->GetCheck(), 0);
        EXPECT_EQ(pr.group->GetCheck(), 0);
        if (cancel)
            d->CancelButton()->click();
        else
            d->OkButton()->click();
        Settle();
        EXPECT_EQ(CDlgDaqDataManagement::GetInstance(), nullptr);
        // Cancel brings the flags back to the 1 they had at opening, OK leaves them at 0. The
        // second experiment was not touched and is not asked about again.
        const int expected = cancel ? 1 : 0;
        EXPECT_EQ(pr.x[0]->GetCheck(), expected) << cancel;
        EXPECT_EQ(pr.x[2]->GetCheck(), expected) << cancel;
        EXPECT_EQ(pr.group->GetCheck(), expected) << cancel;
        // The OK pass ends with flags at 0. Setting them back makes each pass start alike,
        // whatever the order of the loop.
        for (CDAQExperiment* e : pr.x)
            e->SetCheck(1);
        pr.group->SetCheck(1);
    }
}

namespace {

// The open project as the dialogs see it: only its modified flag.
class FlagDocument : public IProjectDocument {
public:
    // A BOOL can hold any number, so it is compared with FALSE; 2 would count as modified too. The
    // parameter hides the member, hence this->.
    void SetModifiedFlag(BOOL modified) override { this->modified = modified != FALSE; }
    const QString& GetPathName() const override { return path; }
    bool modified = false;
    QString path;
};

} // namespace

// Flags kept as changed are to be saved with the project; flags put back,
// or kept unchanged, are not.
TEST(DataManagement, KeptChangedFlagsMarkTheProjectModified)
{
    Project pr({{1.0, 1.0}, {1.0, 1.0}});
    FlagDocument doc;
    // doc is declared before the hook and so outlives it; the link does not point to a destroyed
    // document while the hook is in place.
    const CScopedHook scoped = InstallHook(SetOpenProjectDocumentLink, &doc);
    // Closing the window counts like OK. The flag is expected just where a change was made and not
    // cancelled, so the last two rows show that confirming alone does not mark the project.
    const struct {
        const char* how;
        bool change;
        bool modified;
    } rows[] = {{"ok", true, true}, {"close", true, true}, {"cancel", true, false}, {"ok", false, false},
                {"close", false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.how) + (row.change ? " after a change" : " without one"));
        // All rows share one document. Without this the true left by "close" would still stand in
        // the "cancel" row and fail it.
        doc.modified = false;
        CDlgDaqDataManagement* d = CDlgDaqDataManagement::CreateSingleton(pr.group, nullptr);
        ASSERT_NE(d, nullptr);
        d->SetElement(&pr.p.daq);
        d->Create();
        if (row.change)
            d->List()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        if (std::string(row.how) == "ok")
            d->OkButton()->click();
        else if (std::string(row.how) == "cancel")
            d->CancelButton()->click();
        else
            d->close();
        Settle();
        EXPECT_EQ(doc.modified, row.modified);
        // The next row unchecks the same experiment. If its flag had stayed at 0, its box would
        // start unchecked and the step would change nothing.
        for (CDAQExperiment* e : pr.x)
            e->SetCheck(1);
    }
}

TEST(ViewDataSelection, ApplyingTheUseFlagsMarksTheProjectModified)
{
    Project pr;
    FlagDocument doc;
    const CScopedHook scoped = InstallHook(SetOpenProjectDocumentLink, &doc);
    DataWindowParent parent;
    // Only the first experiment is checked in the tree, while both have their use flag at 1.
    // Applying therefore has one real change to make: the second one's flag goes to 0.
    CDlgSelectViewData* w = OpenSelection(parent, pr.Groups(), {pr.x[0]});
    // The answer is queued before the click, because click() runs the handler, and with it the
    // question, before it returns.
    pr.env.ui().QueueAnswer(IDNO);
    w->ButtonAt(CDlgSelectViewData::ApplyUseFlags)->click();
    EXPECT_FALSE(doc.modified) << "declined";
    pr.env.ui().QueueAnswer(IDYES);
    w->ButtonAt(CDlgSelectViewData::ApplyUseFlags)->click();
    EXPECT_EQ(pr.x[1]->GetCheck(), 0);
    EXPECT_TRUE(doc.modified);
    CDlgSelectViewData::DestroyInstance(&parent);
}

TEST(DataManagement, ASecondOpeningShowsTheDialogWithItsFirstGroup)
{
    Project pr;
    CVARNOExp* other = pr.p.AddGroup(QStringLiteral("Floor"), QStringLiteral("Cabin"), QStringLiteral("P2"));
    QWidget frame;
    CDlgDaqDataManagement* d = CDlgDaqDataManagement::Open(pr.group, &frame);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GroupNameEdit()->text(), pr.group->GetName());
    EXPECT_TRUE(d->isVisible());
    // A second Open() returns the existing dialog and does not switch it to the group passed in;
    // the flags it would restore on Cancel belong to the first group.
    EXPECT_EQ(CDlgDaqDataManagement::Open(other, &frame), d);
    EXPECT_EQ(d->GetGroup(), pr.group);
    // The close box keeps the flags as changed.
    d->List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    d->close();
    Settle();
    EXPECT_EQ(CDlgDaqDataManagement::GetInstance(), nullptr);
    EXPECT_EQ(pr.x[0]->GetCheck(), 0);
}

TEST(DataManagement, DeletingExperimentsWithoutFileThenCancelTouchesOnlyThoseLeft)
{
    Project pr;
    CDlgDaqDataManagement* d = CDlgDaqDataManagement::CreateSingleton(pr.group, nullptr);
    d->SetElement(&pr.p.daq);
    d->Create();
    // Declined: nothing changes.
    pr.env.ui().QueueAnswer(IDCANCEL);
    // The deletion asks first, and the queued IDCANCEL ends it there: both experiments stay in the
    // group.
    d->DeleteButton()->click();
    EXPECT_EQ(pr.group->GetChildCount(), 2);
    // No experiment here has a data file: both go.
    pr.env.ui().QueueAnswer(IDOK);
    d->DeleteButton()->click();
    EXPECT_EQ(pr.group->GetChildCount(), 0);
    EXPECT_EQ(d->List()->topLevelItemCount(), 0);
    // The flag is changed past the dialog to give Cancel some work: it goes from 0 back to the 1
    // found at opening. The two deleted experiments also had flags noted, which Cancel has to
    // leave out.
    pr.group->SetCheck(0);
    d->CancelButton()->click();
    EXPECT_EQ(pr.group->GetCheck(), 1);
    Settle();
}

TEST(DataManagement, ExternalProjectDisablesFileWorkAndShowsTwoOptionPages)
{
    Project pr;
    for (bool external : {false, true}) {
        // The kind is set before the dialog is made, so that the dialog finds it when it sets up
        // its buttons.
        pr.p.daq.SetKind(external ? ElementKind::ExternalDaqProject : ElementKind::Project);
        CDlgDaqDataManagement* d = CDlgDaqDataManagement::CreateSingleton(pr.group, nullptr);
        d->SetElement(&pr.p.daq);
        d->Create();
        EXPECT_EQ(d->OpenButton()->isEnabled(), !external);
        EXPECT_EQ(d->FileCheckButton()->isEnabled(), !external);
        EXPECT_EQ(d->DeleteButton()->isEnabled(), !external);
        // The sheet comes back as a plain pointer and the test takes it over, so it is freed even
        // when an ASSERT below leaves the test early.
        std::unique_ptr<CPSheetAnaOptions> sheet(d->MakeOptionsSheet(*pr.x[0]));
        if (external) {
            // For an external project the calculation options and the band averaging drop out. The
            // two pages left keep their order but move up: the local points go from index 1 to 0,
            // the octaves from 3 to 1.
            ASSERT_EQ(sheet->GetPageCount(), 2);
            EXPECT_NE(dynamic_cast<CPPageLocalPoint*>(sheet->GetPage(0)), nullptr);
            EXPECT_NE(dynamic_cast<CPPageOctave*>(sheet->GetPage(1)), nullptr);
        } else {
            ASSERT_EQ(sheet->GetPageCount(), 4);
            EXPECT_NE(dynamic_cast<CPPageCalcOptions*>(sheet->GetPage(0)), nullptr);
            EXPECT_NE(dynamic_cast<CPPageLocalPoint*>(sheet->GetPage(1)), nullptr);
            EXPECT_NE(dynamic_cast<CPPageBandAve*>(sheet->GetPage(2)), nullptr);
            EXPECT_NE(dynamic_cast<CPPageOctave*>(sheet->GetPage(3)), nullptr);
        }
        // The sheet goes before the dialog that made it.
        sheet.reset();
        // The result tells whether there was a dialog to destroy: 1 here, and 0 for the extra call
        // after the loop.
        EXPECT_EQ(CDlgDaqDataManagement::DestroyInstance(), 1);
    }
    EXPECT_EQ(CDlgDaqDataManagement::DestroyInstance(), 0);
}

TEST(DataManagement, ComparisonSelectsTheExperimentsRow)
{
    Project pr;
    CDlgDaqDataManagement* d = CDlgDaqDataManagement::CreateSingleton(pr.group, nullptr);
    d->SetElement(&pr.p.daq);
    d->Create();
    // A WPARAM of 0 names no experiment, which is answered with -1 and selects no row.
    EXPECT_EQ(SendMessage(d, DataManagementMsg::SelectExperiment, 0), -1);
    d->List()->topLevelItem(0)->setSelected(true);
    d->CompareButton()->click();
    // The comparison is registered under the dialog that opened it, so the dialog serves as the
    // key and is also the widget parent.
    CDlgExpDataComp* comparison = CDlgExpDataComp::FindInstance(d);
    ASSERT_NE(comparison, nullptr);
    EXPECT_EQ(comparison->parentWidget(), d);
    // A click on the second graph selects the second experiment's row.
    ASSERT_EQ(comparison->Chart()->graphCount(), 2);
    // The chart's signal is emitted by hand in place of a mouse click. The choice travels from the
    // graph to the comparison and on to the dialog, where it replaces the selection of row 0
    // instead of adding to it.
    emit comparison->Chart()->plottableClick(comparison->Chart()->graph(1), 0, nullptr);
    EXPECT_FALSE(d->List()->topLevelItem(0)->isSelected());
    EXPECT_TRUE(d->List()->topLevelItem(1)->isSelected());
    // The comparison goes with the dialog.
    CDlgDaqDataManagement::DestroyInstance();
    EXPECT_EQ(CDlgExpDataComp::FindInstance(d), nullptr);
}

// ---------------------------------------------------------------- view-data selection

TEST(ViewDataSelection, GroupChecksFollowTheirExperiments)
{
    Project pr;
    // A group without results shows without children, unchecked.
    CVARNOExp* empty = pr.p.AddGroup(QStringLiteral("Floor"), QStringLiteral("Cabin"), QStringLiteral("P2"));
    pr.p.AddExperiment(empty, 1, LocalTime(2024, 3, 9, 9));
    DataWindowParent parent;
    CMElementList groups = pr.Groups();
    groups.Add(empty);
    CDlgSelectViewData* w = OpenSelection(parent, groups, {pr.x[0], pr.x[1]});
    // There is one selection window per parent; a second one is refused while the first exists.
    EXPECT_EQ(CDlgSelectViewData::CreateInstance(&parent, &parent), nullptr);
    QTreeWidgetItem* g = ItemOf(*w, pr.group);
    ASSERT_EQ(g->childCount(), 2);
    EXPECT_TRUE(Checked(g));
    EXPECT_EQ(ItemOf(*w, empty)->childCount(), 0);
    EXPECT_FALSE(Checked(ItemOf(*w, empty)));

    // A group is checked only while all its experiments are, so one unchecked child takes the
    // group's check away. Settle() comes before the list is read, to let a report arrive that was
    // put off.
    ItemOf(*w, pr.x[0])->setCheckState(0, Qt::Unchecked);
    Settle();
    EXPECT_FALSE(Checked(g));
    ASSERT_EQ(parent.listSizes.size(), 1u);
    EXPECT_EQ(parent.listSizes.back(), 1);
    EXPECT_EQ(w->GetCheckedExperiments().At(0), pr.x[1]);

    // The other direction: checking the group checks its children, and the list reported
    // afterwards has both experiments.
    g->setCheckState(0, Qt::Checked);
    Settle();
    EXPECT_TRUE(Checked(ItemOf(*w, pr.x[0])));
    EXPECT_EQ(parent.listSizes.back(), 2);

    // No Settle() here, so the button has to report the empty list during the click itself.
    w->ButtonAt(CDlgSelectViewData::UncheckAll)->click();
    EXPECT_EQ(parent.listSizes.back(), 0);
    EXPECT_FALSE(Checked(g));

    // Selecting from the comparison, and in the tree.
    EXPECT_EQ(SendMessage(w, ViewDataMsg::SelectElement, reinterpret_cast<WPARAM>(pr.x[1])), 1);
    EXPECT_EQ(w->Tree()->currentItem(), ItemOf(*w, pr.x[1]));
    EXPECT_EQ(SendMessage(w, ViewDataMsg::SelectElement, reinterpret_cast<WPARAM>(&pr.p.daq)), 0);
    // The selection made by message may have been reported as well, so the test looks at the
    // increase and not at the total.
    const int before = parent.Count(ViewDataMsg::Selected);
    w->Tree()->setCurrentItem(ItemOf(*w, pr.x[0]));
    EXPECT_EQ(parent.Count(ViewDataMsg::Selected), before + 1);
    EXPECT_EQ(CDlgSelectViewData::DestroyInstance(&parent), TRUE);
}

TEST(ViewDataSelection, ApplyGivesExperimentsOfOneTimeStampTheFirstOnesCheck)
{
    Project pr;
    CVARNOExp* g2 = pr.p.AddGroup(QStringLiteral("Floor"), QStringLiteral("Cabin"), QStringLiteral("P2"));
    // Same time stamp as the first experiment, used, but unchecked in the tree.
    CDAQExperiment* twin = pr.Add(g2, 1, pr.x[0]->GetExpInfo()->GetDate(), {1.0, 1.0}, 1);
    // The first experiment has flag 0 but is checked in the tree, the second has flag 1 but is
    // unchecked. Applying must turn both around.
    pr.x[0]->SetCheck(0);
    DataWindowParent parent;
    CMElementList groups = pr.Groups();
    groups.Add(g2);
    CDlgSelectViewData* w = OpenSelection(parent, groups, {pr.x[0]});
    // Declined: nothing changes.
    pr.env.ui().QueueAnswer(IDNO);
    w->ButtonAt(CDlgSelectViewData::ApplyUseFlags)->click();
    EXPECT_EQ(pr.x[0]->GetCheck(), 0);
    pr.env.ui().QueueAnswer(IDYES);
    w->ButtonAt(CDlgSelectViewData::ApplyUseFlags)->click();
    EXPECT_EQ(pr.x[0]->GetCheck(), 1);
    // The twin is unchecked in the tree, yet stays used: it shares its time stamp with the first
    // experiment, which comes earlier and is checked. The second experiment has a stamp of its
    // own, so its missing check sets its flag to 0.
    EXPECT_EQ(twin->GetCheck(), 1);
    EXPECT_EQ(pr.x[1]->GetCheck(), 0);
    // Applying writes the use flags and leaves the checks in the tree as they are, so there is no
    // new list to report.
    EXPECT_EQ(parent.Count(ViewDataMsg::CheckedList), 0);
    CDlgSelectViewData::DestroyInstance(&parent);
}

TEST(ViewDataSelection, CheckByDateAndCheckUsedKeepOtherChecks)
{
    Project pr({{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}}); // on March 6, 7 and 8
    pr.x[2]->SetCheck(0);
    DataWindowParent parent;
    CDlgSelectViewData* w = OpenSelection(parent, pr.Groups(), {pr.x[1]});
    // The runner takes the place of running a dialog: it picks a date in the calendar and accepts.
    // Another kind of dialog would be rejected, which leaves the checks unchanged and fails the
    // test.
    CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& dialog) {
        auto* calendar = dynamic_cast<CDlgCalender*>(&dialog);
        if (!calendar)
            return int(QDialog::Rejected);
        // March 6 is the date of the first experiment alone (5 + 1). The second one, of March 7,
        // is checked from the start and has to stay so.
        calendar->Calendar()->setSelectedDate(QDate(2024, 3, 6));
        return int(QDialog::Accepted);
    });
    w->ButtonAt(CDlgSelectViewData::CheckByDate)->click();
    runner.Restore();
    EXPECT_TRUE(Checked(ItemOf(*w, pr.x[0])));
    EXPECT_TRUE(Checked(ItemOf(*w, pr.x[1])));
    EXPECT_FALSE(Checked(ItemOf(*w, pr.x[2])));
    EXPECT_FALSE(Checked(ItemOf(*w, pr.group)));
    EXPECT_EQ(parent.listSizes.back(), 2);

    // The second part starts from no checks, and then checks just the experiment whose use flag is
    // 0. The three in the next list are thus the two used ones and this one.
    w->ButtonAt(CDlgSelectViewData::UncheckAll)->click();
    ItemOf(*w, pr.x[2])->setCheckState(0, Qt::Checked);
    Settle();
    // Used: the first two; the third keeps its check.
    w->ButtonAt(CDlgSelectViewData::CheckUsed)->click();
    EXPECT_EQ(parent.listSizes.back(), 3);
    EXPECT_TRUE(Checked(ItemOf(*w, pr.group)));
    CDlgSelectViewData::DestroyInstance(&parent);
}

// ---------------------------------------------------------------- comparison

namespace {
// The user's choice in a drop-down list.
void Choose(QComboBox* list, int index)
{
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user. It is emitted by hand, so that the code behind the list runs.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// A comparison of the group, on the group's subsystem ("Engine").
CDlgExpDataComp* OpenOnEngine(Project& pr, QWidget* parent)
{
    CDlgExpDataComp* c = CDlgExpDataComp::CreateInstance(parent, parent);
    EXPECT_NE(c, nullptr);
    c->SetElement(&pr.p.daq);
    c->SetElementList(pr.Groups());
    c->Create();
    // Index 0 is Cabin, whose values are equal in all experiments. The choice of index 1 brings up
    // the Engine values that the tests pass in.
    EXPECT_EQ(c->SubsystemList()->count(), 2);
    EXPECT_EQ(c->SubsystemList()->itemText(0), "Cabin");
    Choose(c->SubsystemList(), 1);
    return c;
}
} // namespace

TEST(ExpDataComparison, DifferenceCellsAreMarkedYellowAndWhiteOnRed)
{
    // The reverse of 20 * log10(x): 0.7 dB gives about 1.084, which the tables turn back into
    // 0.70.
    auto ratio = [](double db) { return std::pow(10.0, db / 20.0); };
    // The first experiment lies at 0 dB, so the difference equals the second one's level: 0.7 dB
    // at 100 Hz and -1.01 dB at 200 Hz. The difference table shows the size without the sign, as
    // 0.7 and 1.0.
    Project pr({{1.0, 1.0}, {ratio(0.7), ratio(-1.01)}});
    DataWindowParent parent;
    CDlgExpDataComp* c = OpenOnEngine(pr, &parent);
    const CMSFlexGrid& diff = *c->DifferenceGrid();
    ASSERT_EQ(diff.GetRows(), 3);
    ASSERT_EQ(diff.GetCols(), 2);
    EXPECT_EQ(diff.GetTextMatrix(1, 1), "0.7");
    // A COLORREF has red in its lowest byte and blue in the highest: 0x00FFFF is red plus green,
    // hence yellow, and 0x0000FF is red.
    EXPECT_EQ(diff.Model()->Style(1, 1).back, ColorFromRef(0x00FFFF));
    EXPECT_EQ(diff.GetTextMatrix(2, 1), "1.0");
    EXPECT_EQ(diff.Model()->Style(2, 1).back, ColorFromRef(0x0000FF));
    EXPECT_EQ(diff.Model()->Style(2, 1).fore, ColorFromRef(0xFFFFFF));
    const CMSFlexGrid& level = *c->LevelGrid();
    EXPECT_EQ(level.GetTextMatrix(0, 1), "P1-#01");
    EXPECT_EQ(level.GetTextMatrix(1, 2), "0.70");
    CDlgExpDataComp::DestroyInstance(&parent);
}

TEST(ExpDataComparison, ThreeExperimentsLeaveTheDifferenceTableEmpty)
{
    Project pr({{1.0, 2.0}, {1.0, 2.0}, {1.0, 2.0}});
    DataWindowParent parent;
    CDlgExpDataComp* c = OpenOnEngine(pr, &parent);
    // One column for the axis and one per experiment, 1 + 3. The level table takes any such
    // number, while a difference is formed between two.
    EXPECT_EQ(c->LevelGrid()->GetCols(), 4);
    const CMSFlexGrid& diff = *c->DifferenceGrid();
    for (int r = 0; r < diff.GetRows(); ++r)
        for (int col = 0; col < diff.GetCols(); ++col)
            EXPECT_TRUE(diff.GetTextMatrix(r, col).isEmpty()) << r << col;
    CDlgExpDataComp::DestroyInstance(&parent);
}

TEST(ExpDataComparison, CtrlCCopiesTheTableWithSubsystemAndFixedValue)
{
    // 20 * log10 turns 1e-3, 1e-2 and 1e-1 into -60, -40 and -20 dB. The 0.0 has no logarithm and
    // is copied as "---".
    Project pr({{1e-3, 1e-2}, {1e-1, 0.0}});
    DataWindowParent parent;
    CDlgExpDataComp* c = OpenOnEngine(pr, &parent);
    QTest::keyClick(c->LevelGrid(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The raw bytes are compared, so the tabs between the cells and the CR LF at the line ends
    // count too. The whole table is copied although no cells were selected.
    EXPECT_EQ(data->data(QStringLiteral("text/plain")),
              QByteArray("Subsystem:\tEngine\r\nRPM:\t1000\r\n"
                         "Freq. [Hz]\tP1-#01\tP1-#02\r\n"
                         "100\t-60.00\t-20.00\r\n"
                         "200\t-40.00\t---\r\n"));
    CDlgExpDataComp::DestroyInstance(&parent);
}

TEST(ExpDataComparison, ChartHasAGraphPerExperimentWithGapsAndSelectsOnClick)
{
    // The 0.0 at 200 Hz is there for the gap in the first graph.
    Project pr({{1e-3, 0.0}, {1e-2, 1e-1}});
    DataWindowParent parent;
    CDlgExpDataComp* c = OpenOnEngine(pr, &parent);
    QCustomPlot* chart = c->Chart();
    ASSERT_EQ(chart->graphCount(), 2);
    EXPECT_EQ(chart->graph(0)->name(), "P1-#01");
    EXPECT_EQ(chart->xAxis->scaleType(), QCPAxis::stLogarithmic);
    auto data = chart->graph(0)->data();
    ASSERT_EQ(data->size(), 2);
    EXPECT_NEAR(data->at(0)->value, -60.0, 1e-9);
    // The point stays in the data with NaN as its value. QCustomPlot breaks the line at such a
    // point; leaving it out would join its neighbours instead.
    EXPECT_TRUE(std::isnan(data->at(1)->value));

    emit chart->plottableClick(chart->graph(1), 0, nullptr);
    EXPECT_EQ(c->GetSelectedSeries(), 1);
    EXPECT_EQ(chart->graph(1)->pen().width(), 3);
    EXPECT_EQ(chart->graph(0)->pen().width(), 1);
    // Column 0 holds the axis, so series 1 is column 2. The selection runs down to the last row
    // and thus covers the whole column.
    EXPECT_EQ(c->LevelGrid()->GetCol(), 2);
    EXPECT_EQ(c->LevelGrid()->GetRowSel(), c->LevelGrid()->GetRows() - 1);
    ASSERT_EQ(parent.Count(DataManagementMsg::SelectExperiment), 1);
    EXPECT_EQ(std::get<1>(parent.messages.back()), reinterpret_cast<WPARAM>(pr.x[1]));

    // A click on a column's header selects that experiment.
    c->show();
    CMSFlexGrid* level = c->LevelGrid();
    QWidget* header = level->horizontalHeader();
    const QRect cell = level->CellRect(0, 1);
    ASSERT_FALSE(cell.isEmpty());
    // The rectangle is in the grid's coordinates but the click goes to the header widget, hence
    // mapFrom(). Column 1 belongs to series 0, so the selection moves back to the first
    // experiment.
    QTest::mouseClick(header, Qt::LeftButton, {}, header->mapFrom(level, cell.center()));
    Settle();
    EXPECT_EQ(c->GetSelectedSeries(), 0);
    EXPECT_EQ(std::get<1>(parent.messages.back()), reinterpret_cast<WPARAM>(pr.x[0]));

    // RPM on the x axis: linear.
    c->AxisRadio(1)->click();
    EXPECT_EQ(c->GetAxisMode(), 1);
    EXPECT_EQ(chart->xAxis->scaleType(), QCPAxis::stLinear);
    EXPECT_EQ(c->LevelGrid()->GetTextMatrix(0, 0), "RPM");
    // With RPM on the axis the fixed value is a band: index 1 of the list is now the 200 of
    // kBands.
    EXPECT_EQ(c->FixedList()->itemText(1), "200");
    CDlgExpDataComp::DestroyInstance(&parent);
}

TEST(ExpDataComparison, NewExperimentListWithOtherAxesIsShownWithNoValueBeyondShortFunctions)
{
    Project pr;
    CDAQExperiment* short1 = pr.p.AddExperiment(pr.group, 7, LocalTime(2024, 4, 1, 9));
    CompProject::AddRpmFunc(short1, QStringLiteral("Engine"), {100.0}, {1000.0}, {{1.0}});
    // With its use flag at 0 the experiment stays out when the comparison opens, so no message
    // about the axes appears then. The list sent below brings it in.
    short1->SetCheck(0);
    DataWindowParent parent;
    CDlgExpDataComp* c = OpenOnEngine(pr, &parent);
    EXPECT_TRUE(pr.env.ui().Messages().empty());
    CMElementList list;
    list.Add(pr.x[0]);
    list.Add(short1);
    // SendMessage() returns after the message is handled, so the address of a local list is good
    // enough.
    SendMessage(c, ViewDataMsg::CheckedList, reinterpret_cast<WPARAM>(&list));
    ASSERT_EQ(pr.env.ui().Messages().size(), 1u);
    EXPECT_EQ(pr.env.ui().Messages()[0], ResString(ExpCompIds::AxesDifferAfterList));
    const CMSFlexGrid& level = *c->LevelGrid();
    EXPECT_EQ(level.GetTextMatrix(0, 2), "P1-#07");
    // The short function has its one value at 100 Hz: 1.0, or 0.00 dB. The rows follow the longer
    // first experiment, so the 200 Hz row has no value here, and the difference in that row has
    // neither a number nor a colour.
    EXPECT_EQ(level.GetTextMatrix(1, 2), "0.00");
    EXPECT_EQ(level.GetTextMatrix(2, 2), "---");
    EXPECT_EQ(c->DifferenceGrid()->GetTextMatrix(2, 1), "---");
    EXPECT_FALSE(c->DifferenceGrid()->Model()->Style(2, 1).back.isValid());
    CDlgExpDataComp::DestroyInstance(&parent);
}

TEST(ExpDataComparison, ViewDataWindowGetsTheListsAndFollowsTheSubsystem)
{
    Project pr;
    WriteOptionInt(ExpCompIds::ViewDataOption, 1);
    DataWindowParent parent;
    CDlgExpDataComp* c = OpenOnEngine(pr, &parent);
    EXPECT_TRUE(c->ViewDataButton()->isEnabled());
    c->ViewDataButton()->click();
    // The window belongs to the comparison, not to the comparison's parent: its checked lists go
    // to c.
    CDlgSelectViewData* w = CDlgSelectViewData::FindInstance(c);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetGroups().GetSize(), 1);
    EXPECT_EQ(w->GetCheckedExperiments().GetSize(), 2);
    // Unchecking an experiment in the tree takes its column away.
    ItemOf(*w, pr.x[0])->setCheckState(0, Qt::Unchecked);
    Settle();
    // Three columns become two: the axis and the experiment left.
    EXPECT_EQ(c->LevelGrid()->GetCols(), 2);
    EXPECT_EQ(c->LevelGrid()->GetTextMatrix(0, 1), "P1-#02");
    // Selecting in the comparison selects in the tree.
    c->SelectExperiment(0);
    EXPECT_EQ(w->Tree()->currentItem(), ItemOf(*w, pr.x[1]));
    CDlgExpDataComp::DestroyInstance(&parent);
    EXPECT_EQ(CDlgSelectViewData::FindInstance(c), nullptr);
    WriteOptionInt(ExpCompIds::ViewDataOption, 0);
}

TEST(ExpDataComparison, RunsModallyForAClosedMeasurement)
{
    Project pr;
    int seen = 0;
    CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& dialog) {
        auto* c = dynamic_cast<CDlgExpDataComp*>(&dialog);
        // The state is looked at inside the runner, while the modal dialog exists. One match in
        // seen means that it ran once with the expected contents.
        if (c && c->isModal() && c->SubsystemList()->count() == 3 && c->LevelGrid()->GetCols() == 3)
            ++seen;
        return int(QDialog::Rejected);
    });
    // Neither an MDI area nor shell links are given; the comparison has to run without them.
    CExpDocTemplate templ([]() -> QMdiArea* { return nullptr; });
    CExpShell shell(templ, ExpShellLinks{});
    CMElementList groups = pr.Groups();
    // The group is in the list twice, but the level table must still have 3 columns: the axis and
    // each of the two experiments once.
    groups.Add(pr.group); // once per experiment of the document
    shell.ShowExpDataComparison(&pr.p.daq, groups);
    runner.Restore();
    EXPECT_EQ(seen, 1);
}

// ---------------------------------------------------------------- local points

TEST(LocalPointComparison, DifferentLocalPointCountsFollowTheFirstAndAnotherSubsystemResetsThePoint)
{
    testing_support::TestEnvironment env;
    CompProject p;
    CVARNOExp* g = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"));
    auto one = [](int, int, int) { return 1.0; };
    CDAQExperiment* a = p.AddExperiment(g, 1, LocalTime(2024, 3, 5, 9));
    CDAQExperiment* b = p.AddExperiment(g, 2, LocalTime(2024, 3, 6, 9));
    // In Cabin the counts differ (3 and 4), in Engine they agree (2 and 2). The message and the
    // list's length can thus be traced to the subsystem shown.
    CompProject::AddLocalPointFunc(a, QStringLiteral("Cabin"), kBands, kRpms, 3, one);
    CompProject::AddLocalPointFunc(b, QStringLiteral("Cabin"), kBands, kRpms, 4, one);
    CompProject::AddLocalPointFunc(a, QStringLiteral("Engine"), kBands, kRpms, 2, one);
    CompProject::AddLocalPointFunc(b, QStringLiteral("Engine"), kBands, kRpms, 2, one);
    DataWindowParent parent;
    CDlgExpLPDataComp* c = CDlgExpLPDataComp::CreateInstance(&parent, &parent);
    ASSERT_NE(c, nullptr);
    // The two kinds of comparison are registered apart, so both can be open for the same parent.
    EXPECT_EQ(CDlgExpDataComp::FindInstance(&parent), nullptr);
    c->SetElement(&p.daq);
    CMElementList groups;
    groups.Add(g);
    c->SetElementList(groups);
    c->Create();
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(ExpCompIds::LocalPointsDiffer));
    // The first experiment's 3 points set the length; the fourth one of the second experiment is
    // not offered.
    ASSERT_EQ(c->LocalPointList()->count(), 3);
    EXPECT_EQ(c->LocalPointList()->itemText(2), "LP#3");
    Choose(c->LocalPointList(), 2);
    EXPECT_EQ(c->GetLocalPointIndex(), 2);
    Choose(c->SubsystemList(), 1);
    // Engine has 2 local points, so the index 2 kept from Cabin would lie past the end. The change
    // of subsystem starts again at the first point.
    EXPECT_EQ(c->GetLocalPointIndex(), 0);
    EXPECT_EQ(c->LocalPointList()->currentText(), "LP#1");
    EXPECT_EQ(c->LocalPointList()->count(), 2);
    EXPECT_EQ(CDlgExpLPDataComp::DestroyInstance(&parent), TRUE);
}
