// The roads of a recalculation in the program over the demo: the project
// tree expanded with a result selected and a window open on every kind of
// result while a pulse-count change recalculates; an unchanged
// recalculation, both ways, that leaves the project as it was; the window
// of an average that went.
#include "CommandTestSupport.h"

#include "core/elements/ElementLifetime.h"
#include "core/elements/StdioFile.h"
#include "core/elements/MTreeCtrl.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/results/ZuRpmFunc.h"
#include "core/measurement/DaqProject.h"
#include "core/channels/DAQConfig.h"
#include "core/experiment/ExpDoc.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/AcqSettingsDialogs.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/DialogRunner.h"
#include "gui/views/ResultViewRouting.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/CutShortRewrite.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

using namespace app_testing;

namespace {

class RecalculationRoad : public DemoProjectTest {
protected:
    void BeforeOpening() override { app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView); }

    // Recalculates the demo's DAQ project after the pulse count in the
    // acquisition settings is set to that many times the one it holds; the
    // command works on the project of the tree's tab, which the project
    // itself is selected in unless an item of it is.
    void ChangePulseCount(float times, bool selectProject = true)
    {
        const float pulses = daq->GetDAQConfig()->GetPulseCount();
        if (selectProject)
            SelectIn(app, daq);
        env.ui().QueueAnswer(IDYES); // recalculate the DAQ project
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            if (auto* dlg = dynamic_cast<CDlgDAQConfig*>(&d))
                dlg->PulseCountEdit()->setText(QString::number(times * pulses));
            d.accept();
            return d.result();
        });
        app.ExecuteCommand(Cmd::DaqSettings);
        ASSERT_EQ(daq->GetDAQConfig()->GetPulseCount(), times * pulses);
    }

    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

// The first calculated result of that kind an experiment holds, or null.
CMElement* ResultOfKind(const CDAQExperiment* x, int kind)
{
    for (int i = 0; i < x->GetChildCount(); ++i)
        if (CMElement* c = x->GetChild(i); x->TakesResult(*c) && c->GetKind() == kind)
            return c;
    return nullptr;
}

int CountOfOrderResults(const CDAQExperiment* x)
{
    int n = 0;
    for (int i = 0; i < x->GetChildCount(); ++i)
        if (const CMElement* c = x->GetChild(i); x->TakesResult(*c) &&
                                                 (c->GetKind() == ElementKind::OrderResponse ||
                                                  c->GetKind() == ElementKind::LocalPointOrderResponse ||
                                                  c->GetKind() == ElementKind::CountPerRpmStep))
            ++n;
    return n;
}

// Each row of each shown element is the element's child at that row.
void ExpectTheTreeShowsTheChildLists(const CMTreeCtrl& model, const QModelIndex& parent)
{
    const CMElement* element = CMTreeCtrl::ElementOf(parent);
    ASSERT_EQ(model.rowCount(parent), element->GetChildCount()) << element->GetName().toStdString();
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex child = model.index(r, 0, parent);
        ASSERT_EQ(CMTreeCtrl::ElementOf(child), element->GetChild(r)) << r;
        ExpectTheTreeShowsTheChildLists(model, child);
    }
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes in which two files of one size differ.
qsizetype DifferingBytes(const QByteArray& a, const QByteArray& b)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

// The save time of the file's history entry: the modified date, a time
// as text or number, takes no more than these.
constexpr qsizetype kSaveTimeBytes = 64;

std::vector<std::vector<const CMElement*>> ChildrenOf(const std::vector<CDAQExperiment*>& experiments)
{
    std::vector<std::vector<const CMElement*>> children;
    for (const CDAQExperiment* x : experiments) {
        children.emplace_back();
        for (int i = 0; i < x->GetChildCount(); ++i)
            children.back().push_back(x->GetChild(i));
    }
    return children;
}

} // namespace

// The walked road: S1/P0 > 01 expanded, a result selected and a window
// open on each kind of result, then a pulse-count change recalculates. The
// program goes on; the tree shows the experiments' results as they are
// now, the windows on results made again show the new ones, those on
// results of the old count with none in their place closed and said why.
TEST_F(RecalculationRoad, APulseCountChangeUnderTheSelectedResultAndItsOpenWindowsEndsNothing)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    // The user has set order tracking off: the order results are not made again.
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_FALSE(experiments.empty());
    CDAQExperiment* x = experiments[0];
    const int tab = root->IndexOfProject(daq);
    CDockTreeWnd* projectWindow = app.GetMainFrame()->ProjectWindow();
    projectWindow->ActivateTab(tab);
    CMTreeCtrlEx* tree = projectWindow->GetTreeAt(tab);
    QTreeView* view = projectWindow->GetViewAt(tab);
    ASSERT_TRUE(tree && view);
    QAbstractItemModelTester tester(tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (CMElement* e = x; e; e = e->GetOwner())
        view->expand(tree->IndexOf(e));

    const int kinds[] = {ElementKind::BandResponse, ElementKind::LocalPointBandResponse, ElementKind::OrderResponse,
                         ElementKind::LocalPointOrderResponse, ElementKind::CountPerRpmStep};
    std::vector<QPointer<QMdiSubWindow>> windows;
    std::vector<QString> titles;
    for (const int kind : kinds) {
        CMElement* result = ResultOfKind(x, kind);
        ASSERT_NE(result, nullptr) << "the demo's experiment holds a result of kind " << kind;
        windows.emplace_back(OpenResultWindow(result, app.GetMainFrame()));
        ASSERT_FALSE(windows.back().isNull()) << kind;
        titles.push_back(windows.back()->windowTitle());
    }
    // The first result of the experiment, the cabin's band result, is
    // selected.
    auto* selected = dynamic_cast<CZuRpmFunc*>(x->GetChild(0));
    ASSERT_NE(selected, nullptr);
    const QString subsystem = selected->GetSubsystemName();
    const QModelIndex item = tree->IndexOf(selected);
    ASSERT_TRUE(item.isValid());
    tree->SelectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    view->setCurrentIndex(item);
    Settle();

    // An element that goes while the tree's selection or current item
    // still stands for it, after its owner's list let it go, is one the
    // tree was not told of in time.
    std::vector<std::string> untold;
    const CElementGoingListener going([&](CMElement* e) {
            if (!e->GetOwner() || e->GetOwner()->GetChildIndex(e) >= 0)
            return;
        for (const QItemSelectionRange& range : tree->SelectionModel()->selection())
            if (range.topLeft().internalPointer() == e)
                untold.push_back("selected");
        if (tree->SelectionModel()->currentIndex().internalPointer() == e)
            untold.push_back("current");
    });
    env.ui().Clear();
    ChangePulseCount(2.0f, false);
    Settle();

    EXPECT_TRUE(untold.empty()) << untold.size() << " items stood for results that went";
    ExpectTheTreeShowsTheChildLists(*tree, tree->index(0, 0));
    CMElement* remade = x->FindRpmFunc(subsystem);
    ASSERT_NE(remade, nullptr);
    EXPECT_NE(remade, selected) << "twice the pulses: other values";
    EXPECT_NE(RecordedWindow(remade), nullptr) << "the new result is on show";
    EXPECT_EQ(CountOfOrderResults(x), 0) << "no order result of the old count stays";
    // The order results went without new ones: their windows closed and
    // said why in one box, after the recalculation had finished.
    QStringList closed;
    for (std::size_t k = 0; k < windows.size(); ++k) {
        EXPECT_TRUE(windows[k].isNull()) << kinds[k];
        if (kinds[k] != ElementKind::BandResponse && kinds[k] != ElementKind::LocalPointBandResponse)
            closed << QLatin1Char('"') + titles[k] + QLatin1Char('"');
    }
    const std::vector<QString> expected{ResString(FrameIds::RecalculateQuestion), ResString(MeasurementIds::RecalcDone),
                                        FormatResString(FrameIds::ResultWindowsClosed, {closed.join(QLatin1Char('\n'))})};
    EXPECT_EQ(env.ui().Messages(), expected);
    // The tree goes on working: the new result can be selected and opened.
    const QModelIndex now = tree->IndexOf(remade);
    ASSERT_TRUE(now.isValid());
    tree->SelectionModel()->setCurrentIndex(now, QItemSelectionModel::ClearAndSelect);
    CMElementList chosen;
    tree->GetSelection(chosen);
    ASSERT_EQ(chosen.GetSize(), 1);
    EXPECT_EQ(chosen[0], remade);
}

// A recalculation with the data and settings as they are, with the
// program's own options (order tracking off), both ways: Recalculate DAQ
// Project and the experiment window's Recalculate with its options taken
// as they stand. Every result the demo holds stays, in its place, with its
// values; the project stays unmodified and saves as it was. A pulse-count
// change afterwards removes the order results of the old count.
TEST_F(RecalculationRoad, AnUnchangedRecalculationLeavesTheDemoAsItWas)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    CloseWithoutSaving(app);
    const QString vrn = CopyOfDemo(env.tempPath() + QStringLiteral("/unchanged"));
    ASSERT_FALSE(vrn.isEmpty());
    doc = app.OpenDocumentFile(vrn);
    ASSERT_NE(doc, nullptr);
    daq = doc->GetProject()->GetDaqProject(0);
    ASSERT_NE(daq, nullptr);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_FALSE(experiments.empty());
    for (const CDAQExperiment* x : experiments)
        ASSERT_GT(CountOfOrderResults(x), 0) << "the demo's experiments hold order results";
    const std::vector<std::vector<const CMElement*>> children = ChildrenOf(experiments);
    const QByteArray stored = daq->StoredBytes();
    ASSERT_FALSE(doc->IsModified());
    // Saved once where it is now, the file names its own path.
    app.ExecuteCommand(Cmd::ProjectSave);
    const QByteArray saved = FileBytes(vrn);
    ASSERT_FALSE(saved.isEmpty());
    auto accept = [](QDialog& d) {
        d.accept();
        return d.result();
    };

    {
        SCOPED_TRACE("Recalculate DAQ Project");
        SelectIn(app, daq);
        env.ui().Clear();
        const CScopedHook runner = InstallHook(SetDialogRunner, accept);
        app.ExecuteCommand(Cmd::RecalculateDaqProject);
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(MeasurementIds::RecalcDone)});
        EXPECT_EQ(ChildrenOf(experiments), children);
        EXPECT_TRUE(daq->StoredBytes() == stored);
        EXPECT_FALSE(doc->IsModified());
    }
    for (CDAQExperiment* x : experiments) {
        SCOPED_TRACE("the experiment window's Recalculate");
        SCOPED_TRACE(x->GetOwner()->GetName().toStdString() + "/" + x->GetName().toStdString());
        CExpFrame* frame = OpenStoredExperiment(app, x);
        ASSERT_NE(frame, nullptr);
        env.ui().Clear();
        {
            const CScopedHook runner = InstallHook(SetDialogRunner, accept);
            ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Recalculate));
        }
        frame->GetDocument()->SetModifiedFlag(FALSE);
        frame->close();
        Settle();
        EXPECT_EQ(ChildrenOf(experiments), children);
        EXPECT_TRUE(daq->StoredBytes() == stored);
        EXPECT_FALSE(doc->IsModified());
    }
    app.ExecuteCommand(Cmd::ProjectSave);
    const QByteArray again = FileBytes(vrn);
    EXPECT_EQ(again.size(), saved.size()) << "the project file holds what it held";
    EXPECT_LE(DifferingBytes(saved, again), kSaveTimeBytes) << "but for its save time";

    // Another pulse count: the run is read otherwise, and the order results
    // are made again at the new count (the project holds order results, so
    // its recalculation tracks orders).
    std::vector<int> orderCounts;
    for (const CDAQExperiment* x : experiments)
        orderCounts.push_back(CountOfOrderResults(x));
    env.ui().Clear();
    ChangePulseCount(2.0f);
    Settle();
    for (std::size_t i = 0; i < experiments.size(); ++i) {
        const CDAQExperiment* x = experiments[i];
        EXPECT_EQ(CountOfOrderResults(x), orderCounts[i]);
        EXPECT_NE(x->GetFirstSubsystemRpmFunc(), nullptr);
    }
    EXPECT_TRUE(doc->IsModified());
}

// A window on the group's average closes when a result the average was
// made from is made again otherwise, and says that the average was made
// from results a new calculation replaced, not that the data are gone.
TEST_F(RecalculationRoad, AnAveragesWindowSaysWhyItClosed)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_FALSE(experiments.empty());
    CDAQExperiment* x = experiments[0];
    auto* group = dynamic_cast<CVARNOExp*>(x->GetOwner());
    ASSERT_NE(group, nullptr);
    CMElement* average = group->AverageExperimentData(x->GetFirstSubsystemName(), FALSE, nullptr);
    ASSERT_NE(average, nullptr);
    QPointer<QMdiSubWindow> window = OpenResultWindow(average, app.GetMainFrame());
    ASSERT_FALSE(window.isNull());
    const QString title = window->windowTitle();

    env.ui().Clear();
    ChangePulseCount(2.0f);
    Settle();
    EXPECT_EQ(group->GetAveragedResult(), nullptr);
    EXPECT_TRUE(window.isNull());
    const std::vector<QString> shown = env.ui().Messages();
    EXPECT_NE(std::find(shown.begin(), shown.end(), FormatResString(FrameIds::AverageWindowClosed, {title})),
              shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), FormatResString(FrameIds::ResultWindowClosed, {title})),
              shown.end());
}

// A recalculation keeps the tree's selection and current item on the
// items that stay: the experiment selected stays selected and current
// while the results under it are made again, and so does its group.
TEST_F(RecalculationRoad, TheSelectedItemsThatStayStaySelected)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_GE(experiments.size(), 2u);
    CDAQExperiment* x = experiments[0];
    const int tab = root->IndexOfProject(daq);
    CDockTreeWnd* projectWindow = app.GetMainFrame()->ProjectWindow();
    projectWindow->ActivateTab(tab);
    CMTreeCtrlEx* tree = projectWindow->GetTreeAt(tab);
    QTreeView* view = projectWindow->GetViewAt(tab);
    ASSERT_TRUE(tree && view);
    QAbstractItemModelTester tester(tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (CMElement* e = x; e; e = e->GetOwner())
        view->expand(tree->IndexOf(e));
    const QModelIndex item = tree->IndexOf(x);
    ASSERT_TRUE(item.isValid());
    tree->SelectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    const QModelIndex other = tree->IndexOf(experiments[1]->GetOwner());
    ASSERT_TRUE(other.isValid());
    tree->SelectionModel()->select(other, QItemSelectionModel::Select);
    Settle();

    ChangePulseCount(2.0f, false);
    Settle();
    ASSERT_NE(x->GetFirstSubsystemRpmFunc(), nullptr);
    CMElementList chosen;
    tree->GetSelection(chosen);
    ASSERT_EQ(chosen.GetSize(), 2);
    EXPECT_TRUE(chosen[0] == x || chosen[1] == x);
    EXPECT_TRUE(chosen[0] == experiments[1]->GetOwner() || chosen[1] == experiments[1]->GetOwner());
    EXPECT_EQ(CMTreeCtrl::ElementOf(tree->SelectionModel()->currentIndex()), x);
    EXPECT_TRUE(view->isExpanded(tree->IndexOf(x)));
}

// A recalculation that made the selected result again cleared the tree's
// selection: the old result's row went, and its selection with it. The
// result made in its place is selected and current, beside the other
// items selected, which stay.
TEST_F(RecalculationRoad, TheSelectedResultMadeAgainStaysSelected)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_GE(experiments.size(), 2u);
    CDAQExperiment* x = experiments[0];
    CMElement* result = x->GetFirstSubsystemRpmFunc();
    ASSERT_NE(result, nullptr);
    const int tab = root->IndexOfProject(daq);
    CDockTreeWnd* projectWindow = app.GetMainFrame()->ProjectWindow();
    projectWindow->ActivateTab(tab);
    CMTreeCtrlEx* tree = projectWindow->GetTreeAt(tab);
    QTreeView* view = projectWindow->GetViewAt(tab);
    ASSERT_TRUE(tree && view);
    QAbstractItemModelTester tester(tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (CMElement* e = x; e; e = e->GetOwner())
        view->expand(tree->IndexOf(e));
    const QModelIndex item = tree->IndexOf(result);
    ASSERT_TRUE(item.isValid());
    tree->SelectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    CMElement* other = experiments[1];
    tree->SelectionModel()->select(tree->IndexOf(other), QItemSelectionModel::Select);
    Settle();

    ChangePulseCount(2.0f, false);
    Settle();
    CMElement* remade = x->GetFirstSubsystemRpmFunc();
    ASSERT_NE(remade, nullptr);
    CMElementList chosen;
    tree->GetSelection(chosen);
    ASSERT_EQ(chosen.GetSize(), 2);
    EXPECT_TRUE(chosen[0] == remade || chosen[1] == remade);
    EXPECT_TRUE(chosen[0] == other || chosen[1] == other);
    EXPECT_EQ(CMTreeCtrl::ElementOf(tree->SelectionModel()->currentIndex()), remade);
}

// A window closed because its average went is named by the path of what it
// showed when another window reads alike: the window of the experiment's
// result, made again, is titled as the average's was.
TEST_F(RecalculationRoad, AnAveragesWindowReadingAlikeIsNamedByItsPath)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_FALSE(experiments.empty());
    CDAQExperiment* x = experiments[0];
    auto* group = dynamic_cast<CVARNOExp*>(x->GetOwner());
    ASSERT_NE(group, nullptr);
    CMElement* average = group->AverageExperimentData(x->GetFirstSubsystemName(), FALSE, nullptr);
    ASSERT_NE(average, nullptr);
    QPointer<QMdiSubWindow> averageWindow = OpenResultWindow(average, app.GetMainFrame());
    QPointer<QMdiSubWindow> resultWindow = OpenResultWindow(x->GetFirstSubsystemRpmFunc(), app.GetMainFrame());
    ASSERT_FALSE(averageWindow.isNull());
    ASSERT_FALSE(resultWindow.isNull());
    const QString title = averageWindow->windowTitle();
    ASSERT_EQ(resultWindow->windowTitle(), title) << "the two read alike";
    // The average is held by its group, no child of it: its path leads
    // through the group, as a result's through its experiment.
    QStringList names{average->GetName()};
    for (const CMElement* e = group; e && e->GetOwner(); e = e->GetOwner())
        names.prepend(e->GetName());
    const QString path = names.join(QLatin1Char('/'));
    ASSERT_NE(path, title);

    env.ui().Clear();
    ChangePulseCount(2.0f);
    Settle();
    EXPECT_TRUE(averageWindow.isNull());
    CMElement* remade = x->GetFirstSubsystemRpmFunc();
    ASSERT_NE(RecordedWindow(remade), nullptr) << "the new result is on show";
    const std::vector<QString> shown = env.ui().Messages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), FormatResString(FrameIds::AverageWindowClosed, {path})), 1);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), FormatResString(FrameIds::AverageWindowClosed, {title})),
              shown.end());
}

// The DAQ project's average of a subsystem and a group's average of it
// read alike, and both close when their results are made again: the
// group's was named by its path, the DAQ project's by its title alone (its
// path stopped below the project that holds it, and read as the title).
// Each is named by a path that tells it apart, the DAQ project's through
// the project.
TEST_F(RecalculationRoad, TheDaqProjectsAverageReadingAlikeIsNamedThroughItsProject)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_FALSE(experiments.empty());
    CDAQExperiment* x = experiments[0];
    auto* group = dynamic_cast<CVARNOExp*>(x->GetOwner());
    ASSERT_NE(group, nullptr);
    const QString subsystem = x->GetFirstSubsystemName();
    CMElement* groupAverage = group->AverageExperimentData(subsystem, FALSE, nullptr);
    CMElement* daqAverage = daq->AverageExperimentData(subsystem, FALSE, nullptr);
    ASSERT_TRUE(groupAverage && daqAverage);
    QPointer<QMdiSubWindow> groupWindow = OpenResultWindow(groupAverage, app.GetMainFrame());
    QPointer<QMdiSubWindow> daqWindow = OpenResultWindow(daqAverage, app.GetMainFrame());
    ASSERT_TRUE(groupWindow && daqWindow);
    const QString title = daqWindow->windowTitle();
    ASSERT_EQ(groupWindow->windowTitle(), title) << "the two read alike";
    const QString daqPath = daq->GetName() + QLatin1Char('/') + daqAverage->GetName();

    env.ui().Clear();
    ChangePulseCount(2.0f);
    Settle();
    EXPECT_TRUE(groupWindow.isNull());
    EXPECT_TRUE(daqWindow.isNull());
    QString told;
    for (const QString& m : env.ui().Messages())
        if (m.contains(title))
            told = m;
    const QStringList lines = told.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QLatin1Char('"') + daqPath + QLatin1Char('"'))) << told.toStdString();
    EXPECT_FALSE(lines.contains(QLatin1Char('"') + title + QLatin1Char('"'))) << told.toStdString();
}

// A recording whose rewrite in place (a file of more names) was killed in
// the middle of its copy while the project was open, part new and part old
// under every name, is put back as Recalculate DAQ Project reads it: told
// with its name before the recalculation's end, which reads it whole.
TEST_F(RecalculationRoad, ARecordingCutShortInItsRewriteIsPutBackAndToldByRecalculateDaqProject)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    CloseWithoutSaving(app);
    const QString vrn = CopyOfDemo(env.tempPath() + QStringLiteral("/shared"));
    ASSERT_FALSE(vrn.isEmpty());
    doc = app.OpenDocumentFile(vrn);
    ASSERT_NE(doc, nullptr);
    daq = doc->GetProject()->GetDaqProject(0);
    ASSERT_NE(daq, nullptr);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_GE(experiments.size(), 2u);
    const QString path = CDAQIO::GetDAQFilePath(experiments[0]);
    const QString otherName = env.tempPath() + QStringLiteral("/also.daq");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
    const QByteArray old = FileBytes(path);
    const QByteArray newer = FileBytes(CDAQIO::GetDAQFilePath(experiments[1])) + QByteArray(old.size(), 'x');
    testing_support::KillRewriteInPlace(path, newer, std::min<long>(100000, old.size() / 2));
    ASSERT_TRUE(FileBytes(path) != old);

    SelectIn(app, daq);
    env.ui().Clear();
    const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        d.accept();
        return d.result();
    });
    app.ExecuteCommand(Cmd::RecalculateDaqProject);
    EXPECT_EQ(env.ui().Messages(),
              (std::vector<QString>{FormatResString(FileWriteIds::CutShortPutBack, {QDir::toNativeSeparators(path)}),
                                    ResString(MeasurementIds::RecalcDone)}));
    EXPECT_TRUE(FileBytes(path) == old);
    EXPECT_TRUE(FileBytes(otherName) == old);
    EXPECT_TRUE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("varno")).isEmpty());
}
