// The sensor assignment of a project offscreen on the example model: the
// side filter of the grid, the sensors offered and applied by the
// selection with its warnings, the clipboard and the local points file,
// and the assignment run with a file import first; the add-subsystem
// dialog on plans of the multi-slot system and of an external DAQ project.
#include "core/channels/SensorProject.h"
#include "core/elements/StdioFile.h"
#include "core/planning/ExpPlan.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMap.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/planning/DlgAssignSensors.h"
#include "gui/planning/DlgExpPlanAddSubsystem.h"
#include "gui/planning/PlanDialogs.h"
#include "gui/planning/PlanningLinks.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/MSFlexGrid.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "gui/planning/PlanningTestNames.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace planning_testing;

namespace {

const QString kLeft = QStringLiteral("Side Frame -L");
const QString kRight = QStringLiteral("Side Frame -R");

// Both ends are included: Ids("A", 4, 5) gives A4 and A5. A last below first gives an empty list.
// The tests use it for the sensors they put in as well as for the points they expect back, so the
// order is plain counting order, not text order (A2 comes before A10).
QStringList Ids(const char* stem, int first, int last)
{
    QStringList ids;
    for (int i = first; i <= last; ++i)
        ids << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i);
    return ids;
}

// The example model with the cabin as target and the dash panel and the
// two side frames as sources, all four in the assignment; accelerometers
// A1 to A70 and microphones M1, M2 in the sensor database.
class AssignmentDialogs : public ::testing::Test {
protected:
    // Runs before each test. A failed assertion here ends SetUp, and GoogleTest then skips the
    // test body but still calls TearDown. The document is hooked in as the open project before its
    // project is filled.
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::UseEnglishBundle());
        doc.SetPathName(QDir(env.tempPath()).filePath(QStringLiteral("project.vrn")));
        m_hooks.Install(SetOpenProjectDocument, &doc);
        root = doc.GetProject();
        const QString dataFile = QDir(env.tempPath()).filePath(QStringLiteral("model.txt"));
        // Only the dash panel is listed as a structure in the data file. The two checks on
        // IsStructure below guard what the selection tests rest on: a structure is offered
        // accelerometers, the cabin microphones.
        const CoreStatus written = demo::WriteModelDataFile(kModel, dataFile, {kDash});
        ASSERT_TRUE(written.ok()) << written.Text().toStdString() << ' ' << written.Detail().toStdString();
        ASSERT_NE(root->CreateModelProjectFromFiles(kModel, dataFile), nullptr);
        ASSERT_TRUE(root->IsStructure(kDash));
        ASSERT_FALSE(root->IsStructure(kCabin));
        root->SetTargetSubsystem(kCabin);
        CZuSubsystemTable* sources = root->GetSubsystemTable();
        sources->Clear();
        // The order matters: the add-subsystem dialog lists the sources in reverse, so right,
        // dash, left here becomes left, dash, right there, and the tests address its rows by
        // index.
        for (const QString& s : {kRight, kDash, kLeft})
            sources->Add(s);
        // The cabin is added to a copy, as the target must be in the sensor assignment but not
        // among the project's sources. The add-subsystem test counts on three sources. The
        // assignment does not keep this order: the grid and the clipboard show the cabin first,
        // then dash, left and right.
        CZuSubsystemTable all(*sources);
        all.Add(kCabin);
        root->GetSensorAssignment()->AddSubsystems(&all);
        AddSensors(Ids("A", 1, 70), kUnitCodeAcceleration);
        AddSensors(Ids("M", 1, 2), kUnitCodeMicrophone);
        root->GetSensorMapList()->RemoveAll();
        // Comes last, so that a set flag in a test stems from what the test did and not from
        // building the project. SetPoints, called later, does not set it either, which the checks
        // for an unmodified project rely on.
        doc.SetModifiedFlag(FALSE);
    }

    void TearDown() override
    {
        // Takes out the open-document hook of SetUp and what a test has added to the same
        // collection, while the document and the project they refer to still exist.
        m_hooks.RestoreAll();
    }

    // A failed assertion leaves only this helper, not its caller: SetUp goes on with the next
    // step, while the test is already marked as failed.
    void AddSensors(const QStringList& ids, int unitCode)
    {
        for (const QString& id : ids) {
            SENSORINFO sensor = SENSORINFO::NewSensor();
            sensor.strID = id;
            sensor.channel.nUnitCode = unitCode;
            ASSERT_NE(root->GetSensorProject()->AddSensor(sensor), nullptr);
        }
    }

    CSensorAssignment& Assignment() { return *root->GetSensorAssignment(); }

    // Replaces the whole list of one subsystem: the count is set first, then each point by index,
    // and an empty list removes them all. It writes straight to the assignment, past the dialogs
    // and their questions, and the IDs need not be in the sensor database. An open grid is not
    // refreshed by it.
    void SetPoints(const QString& name, const QStringList& ids)
    {
        const int i = Assignment().FindSubsystem(name);
        ASSERT_GE(i, 0);
        Assignment().SetLocalPointCount(i, static_cast<int>(ids.size()));
        for (int k = 0; k < ids.size(); ++k)
            Assignment().SetLocalPoint(i, k, ids[k]);
    }

    // Reads the assignment itself, not a grid, so a test can tell what is stored from what is
    // shown.
    QStringList Points(const QString& name)
    {
        const int i = Assignment().FindSubsystem(name);
        QStringList ids;
        for (int k = 0; k < Assignment().GetLocalPointCount(i); ++k)
            ids << Assignment().GetLocalPoint(i, k);
        return ids;
    }

    // The sensors a plan wires for the subsystem, in row order.
    static QStringList PlanSensors(const CTLXSensorMap& plan, const QString& name)
    {
        QStringList ids;
        for (const tagSENSORMAP& row : plan.Rows())
            if (row.strSubsystem == name)
                ids << row.strSensor;
        return ids;
    }

    // A unit list of that system number with units U1, U2, ... on the
    // first chain positions of slot 0 onwards, and a plan of it.
    CTLXSensorMap* AddPlan(int systemNo, int units)
    {
        // Four units go to a slot: the sixth unit, u = 5, lands in slot 1 at position 1 as U6. In
        // the tests each unit counts as two channels, so 4 units make a plan of 8 channels.
        CTLXOmraListOwner lists;
        lists.push_back(std::make_unique<CTLXOmraList>(systemNo));
        for (int u = 0; u < units; ++u)
            lists[0]->SetText(u / 4, u % 4, QStringLiteral("U%1").arg(u + 1));
        // Replaces all unit lists of the project by this single one. It has to come before AddMap,
        // which is given only the system number and not the list.
        root->SetOmraLists(std::move(lists));
        return root->GetSensorMapList()->AddMap(systemNo);
    }

    // The offered IDs of the selection and which of them are ticked.
    static QStringList Offered(const CDlgSelectSensors& dlg, QStringList* ticked = nullptr)
    {
        // Ticked IDs are appended to the caller's list without clearing it, so the caller passes
        // an empty one. Sensors hidden by the box for used ones are not items of the list and do
        // not appear in either result.
        QStringList ids;
        for (int i = 0; i < dlg.List()->count(); ++i) {
            ids << dlg.List()->item(i)->text();
            if (ticked && dlg.List()->item(i)->checkState() == Qt::Checked)
                *ticked << dlg.List()->item(i)->text();
        }
        return ids;
    }

    // Sets the state of every listed item, so whatever was ticked before and is not in ids is
    // unticked. The order of ids has no effect, and an ID that is not listed, for instance because
    // it is hidden as used, is passed over silently.
    static void Tick(CDlgSelectSensors& dlg, const QStringList& ids)
    {
        for (int i = 0; i < dlg.List()->count(); ++i) {
            QListWidgetItem* item = dlg.List()->item(i);
            item->setCheckState(ids.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    }

    std::vector<QString> Messages() { return env.ui().Messages(); }

    // Members are built in this order and destroyed in reverse: the environment exists before the
    // document and outlives it, and the hook collection goes first.
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CVARNOProject* root = nullptr;

    CHookInstallations m_hooks;
};

// ---------------------------------------------------------------- the grid

TEST_F(AssignmentDialogs, EachSideShowsItsOwnSubsystemsAndThoseOfNeitherSide)
{
    SetPoints(kLeft, {QStringLiteral("A1"), QStringLiteral("A2")});
    CDlgAssignSensors dlg(root);
    const CMSFlexGrid* grid = dlg.Grid();
    // One column for the subsystem name and 60 for local points, LP #1 in column 1 up to LP #60 in
    // column 60.
    EXPECT_EQ(grid->GetCols(), 61);
    EXPECT_EQ(grid->GetTextMatrix(0, 1), QStringLiteral("LP #1"));
    EXPECT_EQ(grid->GetTextMatrix(0, 60), QStringLiteral("LP #60"));

    // Starts at row 1, as row 0 is the header. It reads the grid anew at each call, so the same
    // lambda serves before and after the change of side.
    auto shown = [&] {
        QStringList names;
        for (int r = 1; r < grid->GetRows(); ++r)
            names << grid->GetTextMatrix(r, 0);
        return names;
    };
    // Side 0, the left, is the one shown at first. Cabin and dash panel belong to neither side and
    // stay in rows 1 and 2; row 3 changes with the side.
    EXPECT_EQ(shown(), (QStringList{kCabin, kDash, kLeft}));
    EXPECT_EQ(grid->GetTextMatrix(3, 2), QStringLiteral("A2"));
    dlg.SetSide(1);
    EXPECT_EQ(dlg.GetSide(), 1);
    EXPECT_EQ(shown(), (QStringList{kCabin, kDash, kRight}));
    EXPECT_EQ(grid->GetTextMatrix(3, 1), QString()) << "no local points on the right";
}

TEST_F(AssignmentDialogs, SubsystemWithSeventyFiveLocalPointsShowsTheFirstSixty)
{
    // P1 to P75 are not in the sensor database, and the grid shows them all the same. Fifteen of
    // them are beyond its last column.
    SetPoints(kDash, Ids("P", 1, 75));
    CDlgAssignSensors dlg(root);
    ASSERT_EQ(dlg.Grid()->GetTextMatrix(2, 0), kDash);
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 1), QStringLiteral("P1"));
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 60), QStringLiteral("P60"));
    EXPECT_EQ(dlg.Grid()->GetCols(), 61);
    EXPECT_EQ(Points(kDash).size(), 75) << "the grid only shows them";
}

// ---------------------------------------------------------------- selection

TEST_F(AssignmentDialogs, HideUsedOffersNoAssignedSensorAndTheKindFollowsTheSubsystem)
{
    SetPoints(kDash, {QStringLiteral("A1"), QStringLiteral("A2")});
    SetPoints(kLeft, {QStringLiteral("A3")});
    SetPoints(kCabin, {QStringLiteral("M1")});
    CDlgSelectSensors dlg(root);
    dlg.SetSubsystem(kDash);
    EXPECT_TRUE(dlg.HideUsedBox()->isChecked());
    const QStringList offered = Offered(dlg);
    // Of the 70 accelerometers A1 to A3 are used, which leaves 67. A3 is hidden although another
    // subsystem uses it. M2 is free but missing because the dash panel, a structure, is offered no
    // microphones.
    EXPECT_EQ(offered.size(), 67);
    for (const char* used : {"A1", "A2", "A3", "M1", "M2"})
        EXPECT_FALSE(offered.contains(QString::fromLatin1(used))) << used;
    // The count covers the ticked items of the list. The subsystem's own A1 and A2 are hidden as
    // used, so it is 0 here and becomes 2 once the box is cleared.
    EXPECT_EQ(dlg.CountText()->text(), QStringLiteral("0/60"));

    dlg.HideUsedBox()->setChecked(false);
    QStringList ticked;
    EXPECT_EQ(Offered(dlg, &ticked).size(), 70);
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(dlg.CountText()->text(), QStringLiteral("2/60"));

    CDlgSelectSensors cabin(root);
    cabin.SetSubsystem(kCabin);
    EXPECT_EQ(Offered(cabin), QStringList{QStringLiteral("M2")}) << "the acoustic space gets microphones";
}

TEST_F(AssignmentDialogs, TwoNewTicksWarnThenReplaceTheList)
{
    SetPoints(kDash, {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    CDlgSelectSensors dlg(root);
    dlg.SetSubsystem(kDash);
    // The box for used sensors is still ticked, so A1 to A3 are not in the list and these two are
    // the only ticks. Accepting replaces the old three points rather than adding to them.
    Tick(dlg, {QStringLiteral("A5"), QStringLiteral("A4")});
    EXPECT_EQ(dlg.CountText()->text(), QStringLiteral("2/60"));
    const QString warning = FormatResString(AssignSensorsIds::ChangeQuestion, {kDash, kDash});

    env.ui().QueueAnswer(IDCANCEL);
    dlg.accept();
    // Rejected is also the value a QDialog starts with, so this shows that accept() did not get
    // through. The unchanged three points confirm it.
    EXPECT_EQ(dlg.result(), QDialog::Rejected) << "a cancelled warning keeps the dialog";
    EXPECT_EQ(Points(kDash).size(), 3);

    env.ui().QueueAnswer(IDOK);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Points(kDash), (QStringList{QStringLiteral("A4"), QStringLiteral("A5")})) << "in list order";
    EXPECT_EQ(Messages(), (std::vector<QString>{warning, warning}));
}

TEST_F(AssignmentDialogs, UntickingEverySensorWarnsOfTheRemoval)
{
    SetPoints(kDash, {QStringLiteral("A1"), QStringLiteral("A2")});
    CDlgSelectSensors dlg(root);
    dlg.SetSubsystem(kDash);
    // Needed for the removal: the subsystem's own sensors are hidden as used and have to be listed
    // before they can be unticked.
    dlg.HideUsedBox()->setChecked(false);
    Tick(dlg, {});
    // No answer is queued for the question. The recording sink's reply in that case lets the
    // removal go ahead, as the empty list below shows.
    dlg.accept();
    EXPECT_EQ(Messages(), std::vector<QString>{FormatResString(AssignSensorsIds::RemoveAllQuestion, {kDash, kDash})});
    EXPECT_TRUE(Points(kDash).isEmpty());

    // The same list again asks nothing.
    env.ui().Clear();
    CDlgSelectSensors again(root);
    again.SetSubsystem(kDash);
    again.accept();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

TEST_F(AssignmentDialogs, PlansGetTheSameSixtySensorsAsTheAssignment)
{
    SetPoints(kDash, {QStringLiteral("A1"), QStringLiteral("A2")});
    // 128 units are far more than 60 sensors take, so the cut to 60 asserted below comes from the
    // limit per subsystem and not from a full plan.
    CTLXSensorMap* plan = AddPlan(0, 128);
    ASSERT_TRUE(plan->AddSubsystem(Assignment(), Assignment().FindSubsystem(kDash)));
    CDlgSelectSensors dlg(root);
    dlg.SetSubsystem(kDash);
    dlg.HideUsedBox()->setChecked(false);
    Tick(dlg, Ids("A", 1, 70));
    // More ticks than the limit are counted and accepted without refusal. Accepting keeps the
    // first 60 in list order, so A61 to A70 are dropped from the assignment and the plan alike.
    EXPECT_EQ(dlg.CountText()->text(), QStringLiteral("70/60"));
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Points(kDash), Ids("A", 1, 60));
    EXPECT_EQ(PlanSensors(*plan, kDash), Ids("A", 1, 60));
}

TEST_F(AssignmentDialogs, PlanWithoutRoomKeepsTheDialogAndTheAssignment)
{
    SetPoints(kDash, {QStringLiteral("A1"), QStringLiteral("A2")});
    // One unit has two channels, and A1 and A2 take both. A third sensor would need another row,
    // which the loop below fills for the other subsystem.
    CTLXSensorMap* plan = AddPlan(0, 1);
    ASSERT_TRUE(plan->AddSubsystem(Assignment(), Assignment().FindSubsystem(kDash)));
    // Every other row of the plan is taken.
    for (int r = 2; r < plan->GetRowArraySize(); ++r) {
        plan->SetRowSensor(r, QStringLiteral("X%1").arg(r));
        plan->SetRowSubsystem(r, kRight);
    }
    CDlgSelectSensors dlg(root);
    dlg.SetSubsystem(kDash);
    dlg.HideUsedBox()->setChecked(false);
    Tick(dlg, Ids("A", 1, 3));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // Only the last message is compared, so a question asked before the refusal does not disturb
    // the check.
    EXPECT_EQ(Messages().back(), FormatResString(7123, {plan->GetName(), kDash}));
    // The change is all or nothing: A3 reaches neither the assignment nor the plan, and the two
    // still agree.
    EXPECT_EQ(Points(kDash), Ids("A", 1, 2));
    EXPECT_EQ(PlanSensors(*plan, kDash), Ids("A", 1, 2));
}

TEST_F(AssignmentDialogs, GridRowOpensTheSelectionAndMarksTheProjectModified)
{
    QString asked;
    // Stands in for running a dialog: the lambda gets the selection the grid has opened, acts as
    // the user would and returns its result. The hook lasts as long as the named object, here to
    // the end of the test. A dialog of another type is rejected, which leaves asked empty.
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto* select = dynamic_cast<CDlgSelectSensors*>(&d);
        if (!select)
            return int(QDialog::Rejected);
        asked = select->GetSubsystem();
        Tick(*select, {QStringLiteral("A7")});
        select->accept();
        return select->result();
    });
    CDlgAssignSensors dlg(root);
    dlg.Grid()->SetRow(0);
    dlg.SelectSensorsOfRow();
    EXPECT_TRUE(asked.isEmpty()) << "the header row opens nothing";
    // Row 2 is the dash panel, after the header and the cabin.
    dlg.Grid()->SetRow(2);
    dlg.SelectSensorsOfRow();
    EXPECT_EQ(asked, kDash);
    EXPECT_EQ(Points(kDash), QStringList{QStringLiteral("A7")});
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 1), QStringLiteral("A7"));
    EXPECT_TRUE(doc.IsModified());
}

// ---------------------------------------------------------------- clipboard and file

TEST_F(AssignmentDialogs, CopyAndPasteGoThroughTheTextForm)
{
    SetPoints(kDash, {QStringLiteral("A1"), QStringLiteral("A2")});
    CDlgAssignSensors dlg(root);
    dlg.CopyToClipboard();
    // The copy holds all four subsystems, although the grid is showing the left side only. One
    // without points still gets a line with just its name.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Cabin\nDash Panel\tA1\tA2\nSide Frame -L\nSide Frame -R\n"));
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6168)});
    EXPECT_FALSE(doc.IsModified());

    env.ui().Clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("Dash Panel\tX1\t\tX2\nNo Such\tX3\n"));
    dlg.PasteFromClipboard();
    EXPECT_EQ(Points(kDash), (QStringList{QStringLiteral("X1"), QStringLiteral("X2")}));
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 2), QStringLiteral("X2"));
    EXPECT_EQ(Messages(), (std::vector<QString>{
                              QStringLiteral("The pasted text changed the local points of these subsystems (1): "
                                             "\"Dash Panel\"."),
                              QStringLiteral("Lines of the pasted text passed over, as they name no subsystem of the "
                                             "sensor assignment: 2 (\"No Such\").")}));
    EXPECT_TRUE(doc.IsModified());

    env.ui().Clear();
    QGuiApplication::clipboard()->clear();
    dlg.PasteFromClipboard();
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6018)});
    EXPECT_EQ(Points(kDash).size(), 2);
}

// A paste said "The operation has finished." and marked the project
// modified whatever it did, and a local point over 255 characters dropped
// the points after it. A paste that changes nothing says why and leaves the
// project unmodified; one with a point longer than kept is refused whole.
TEST_F(AssignmentDialogs, APasteThatChangesNothingSaysWhyAndMarksNothing)
{
    SetPoints(kDash, {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")});
    CDlgAssignSensors dlg(root);
    // Each text fails for its own reason: no tab-separated subsystem line, an unknown name, an
    // empty first line in front of a valid one, points equal to the present ones, and a point of
    // 256 characters, one over the limit. In the last case P1 and P2 are fine but are not pasted
    // either, and the message quotes only the first 40 characters.
    const struct {
        QString text;
        QString said;
    } cases[] = {
        {QStringLiteral("hello"), ResString(PlanningIds::PastedPointsNoSubsystem)},
        {QStringLiteral("No Such\tX1\n"), ResString(PlanningIds::PastedPointsNoSubsystem)},
        {QStringLiteral("\nDash Panel\tX1\n"), FormatResString(PlanningIds::PastedNothingBeforeEmpty, {1})},
        {QStringLiteral("Dash Panel\tD1\tD2\tD3\n"), ResString(PlanningIds::PastedPointsNoChange)},
        {QStringLiteral("Dash Panel\tP1\t") + QString(256, QLatin1Char('p')) + QStringLiteral("\tP2\n"),
         QStringLiteral("The local point \"%1...\" on line 1 of the pasted text is longer than 255 characters, which "
                        "the sensor assignment keeps. Nothing was pasted.")
             .arg(QString(40, QLatin1Char('p')))},
    };
    // The cases share one dialog and one project. As none may change anything, no reset is needed
    // between them; only the recorded messages are cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        env.ui().Clear();
        QGuiApplication::clipboard()->setText(c.text);
        dlg.PasteFromClipboard();
        EXPECT_EQ(Messages(), std::vector<QString>{c.said});
        EXPECT_EQ(Points(kDash), (QStringList{QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")}));
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 3), QStringLiteral("D3"));
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(AssignmentDialogs, LocalPointsFileIsWrittenAndReadBack)
{
    SetPoints(kDash, {QStringLiteral("A1"), QStringLiteral("A2")});
    SetPoints(kCabin, {QStringLiteral("M1")});
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("LocalPoints.txt"));
    CDlgAssignSensors dlg(root);
    // Queues the path as the answer to the next file prompt. The same mechanism serves the import
    // further down.
    env.ui().QueueFiles({path});
    dlg.ExportLocalPoints();
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_EQ(env.ui().Calls().front().kind, CRecordingUiSink::Call::Files);
    EXPECT_EQ(env.ui().Calls().front().filter, ResString(6085));
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6168)});

    // Both subsystems are changed after the export, one emptied and one given another sensor, so
    // that the values checked below can only come from the file.
    SetPoints(kDash, {});
    SetPoints(kCabin, {QStringLiteral("M2")});
    env.ui().Clear();
    env.ui().QueueFiles({path});
    EXPECT_TRUE(dlg.ImportLocalPoints());
    EXPECT_EQ(Points(kDash), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(Points(kCabin), QStringList{QStringLiteral("M1")});
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(1, 1), QStringLiteral("M1"));
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6168)});
    EXPECT_TRUE(doc.IsModified());
}

// A local-points file the disk cannot hold: "The operation failed." with
// the file and the system's reason below it, never "finished", and the old
// file as it was.
TEST_F(AssignmentDialogs, LocalPointsOnAFullDiskSayWhyAndKeepTheOldFile)
{
    SetPoints(kDash, {QStringLiteral("A1"), QStringLiteral("A2")});
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("LocalPoints.txt"));
    // 15 bytes ten times over make 150 bytes, so a shortened or emptied file would show in the
    // comparison at the end.
    const QByteArray old = QByteArray("#@ the user's\r\n").repeated(10);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    CDlgAssignSensors dlg(root);
    env.ui().QueueFiles({path});
    {
        // The limit lives only in this block. The file above was written and closed before it, and
        // the checks below run without it.
        testing_support::FileSizeLimit full(8);
        dlg.ExportLocalPoints();
    }
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6169)});
    // EFBIG is the error a write gets when it exceeds the file size limit, so its text is the
    // reason expected below the message.
    EXPECT_EQ(env.ui().Calls().back().detail,
              FormatResString(FileWriteIds::NotWritten, {QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(EFBIG))}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // Looks for leftovers of the failed write beside the target, with a suffix or as a dot file.
    // QDir::Hidden is needed, as dot files are otherwise left out of the listing on Unix.
    EXPECT_EQ(QDir(env.tempPath()).entryList({QStringLiteral("LocalPoints.txt*"), QStringLiteral(".LocalPoints.txt*")},
                                                QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("LocalPoints.txt")});
}

// A local-points file that cannot be read: "The operation failed." with why
// below it, and nothing changed.
TEST_F(AssignmentDialogs, LocalPointsFileThatCannotBeReadSaysWhy)
{
    SetPoints(kCabin, {QStringLiteral("M1")});
    CDlgAssignSensors dlg(root);
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("missing.txt"));
    env.ui().QueueFiles({missing});
    EXPECT_FALSE(dlg.ImportLocalPoints());
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6169)});
    EXPECT_EQ(env.ui().Calls().back().detail, QStringLiteral("The file cannot be opened or read."));
    EXPECT_EQ(Points(kCabin), QStringList{QStringLiteral("M1")});
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(AssignmentDialogs, FileImportFirstShowsTheDialogOnlyWhenAFileWasRead)
{
    int shown = 0;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        // Counts only the assignment dialog: the comparison adds 1 for it and 0 for another type.
        shown += dynamic_cast<CDlgAssignSensors*>(&d) != nullptr;
        return int(QDialog::Accepted);
    });
    const QString good = QDir(env.tempPath()).filePath(QStringLiteral("LocalPoints.txt"));
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The lines beginning with # are no subsystem lines and are passed over, so the last one
        // alone sets a point. The line ends are CR LF, and A9 has to come back without the CR.
        file.write("#@ header\r\n# path\r\n#\r\nDash Panel\tA9\r\n");
    }
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("missing.txt"));

    RunAssignSensors(root, nullptr, true); // the prompt is cancelled
    EXPECT_EQ(shown, 0);
    env.ui().QueueFiles({missing});
    RunAssignSensors(root, nullptr, true);
    EXPECT_EQ(shown, 0);
    // One message for two runs: the cancelled prompt says nothing, and only the missing file is
    // reported.
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6169)});
    EXPECT_FALSE(doc.IsModified());

    env.ui().QueueFiles({good});
    RunAssignSensors(root, nullptr, true);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Points(kDash), QStringList{QStringLiteral("A9")});
    RunAssignSensors(root, nullptr, false);
    EXPECT_EQ(shown, 2) << "without the import the dialog opens at once";
}

// ---------------------------------------------------------------- add subsystems

TEST_F(AssignmentDialogs, ThreeAndTwoLocalPointsNeedSixChannelsAndThreeUnits)
{
    SetPoints(kDash, Ids("A", 1, 3));
    SetPoints(kLeft, Ids("A", 4, 5));
    // Four units with two channels each, hence the 8 and the 4 after the slashes below.
    CTLXSensorMap* plan = AddPlan(0, 4);
    CDlgExpPlanAddSubsystem dlg(AddSubsystemSource::OfRoot(*root));
    dlg.SetPlan(plan);
    EXPECT_FALSE(dlg.UnitText()->isHidden());
    // Reverse order of the project's subsystems; every row unticked.
    QTreeWidget* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), kLeft);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("2"));
    EXPECT_EQ(list->topLevelItem(2)->text(0), kRight);
    EXPECT_EQ(dlg.ChannelText()->text(), QStringLiteral("0/8"));

    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // Each subsystem starts on a fresh unit, so its points are rounded up to whole units: 2 points
    // take 1 unit, 3 points take 2. That makes 3 units or 6 channels for 5 sensors.
    EXPECT_EQ(dlg.GetNeededChannels(), 6);
    EXPECT_EQ(dlg.GetNeededUnits(), 3);
    EXPECT_EQ(dlg.ChannelText()->text(), QStringLiteral("6/8"));
    EXPECT_EQ(dlg.UnitText()->text(), QStringLiteral("3/4"));

    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // From the top: the left side frame first, each from a unit's first channel.
    EXPECT_EQ(PlanSensors(*plan, kLeft), Ids("A", 4, 5));
    EXPECT_EQ(PlanSensors(*plan, kDash), Ids("A", 1, 3));
    // The left side frame fills rows 0 and 1, the first unit, so the dash panel starts at row 2.
    EXPECT_EQ(plan->Rows()[2].strSensor, QStringLiteral("A1"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AssignmentDialogs, TooManyChannelsAreRefusedAndNothingIsAdded)
{
    SetPoints(kDash, Ids("A", 1, 3));
    SetPoints(kLeft, Ids("A", 4, 5));
    CTLXSensorMap* plan = AddPlan(0, 2);
    CDlgExpPlanAddSubsystem dlg(AddSubsystemSource::OfRoot(*root));
    dlg.SetPlan(plan);
    dlg.TickAllBox()->setChecked(true);
    // 2 channels for the left side frame, 4 for the dash panel and none for the right one, against
    // 4 in two units. The left one would fit alone, but the check is on the sum and nothing is
    // added.
    EXPECT_EQ(dlg.ChannelText()->text(), QStringLiteral("6/4"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(AddSubsystemIds::NoFreeChannels)});
    EXPECT_EQ(plan->GetUsedRowCount(), 0);
}

TEST_F(AssignmentDialogs, SubsystemOfAnyPlanIsOfferedOnlyWithShowAll)
{
    SetPoints(kDash, Ids("A", 1, 3));
    CTLXSensorMap* other = AddPlan(0, 8);
    ASSERT_TRUE(other->AddSubsystem(Assignment(), Assignment().FindSubsystem(kDash)));
    // A plan of the same units that is not in the project's plan list. The dash panel is therefore
    // hidden because of the other plan, not because of the one being edited.
    CTLXSensorMap working(root->GetOmraLists().front());
    CDlgExpPlanAddSubsystem dlg(AddSubsystemSource::OfRoot(*root));
    dlg.SetPlan(&working);
    auto offered = [&] {
        QStringList names;
        for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i)
            names << dlg.List()->topLevelItem(i)->text(0);
        return names;
    };
    EXPECT_EQ(offered(), (QStringList{kLeft, kRight}));
    dlg.ShowAllBox()->setChecked(true);
    EXPECT_EQ(offered(), (QStringList{kLeft, kDash, kRight}));

    // A ticked subsystem without local points is passed over.
    dlg.TickAllBox()->setChecked(true);
    // Only the dash panel has points: 3 rounded up to 4 channels, of the 16 in eight units.
    EXPECT_EQ(dlg.ChannelText()->text(), QStringLiteral("4/16"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(PlanSensors(working, kDash), Ids("A", 1, 3));
    EXPECT_FALSE(working.HasSubsystem(kLeft));
}

TEST_F(AssignmentDialogs, ExternalProjectPlansUseTheirOwnPlanListAndNoUnits)
{
    SetPoints(kDash, Ids("A", 1, 3));
    SetPoints(kLeft, Ids("A", 4, 5));
    CoreStatus nodeTable;
    CExtUFDaqProject* ext = root->AddExtDaqProject(nodeTable);
    ASSERT_NE(ext, nullptr);
    ASSERT_TRUE(nodeTable.ok()) << nodeTable.Text().toStdString();
    const QString name = QStringLiteral("Run");
    // This plan is in the external project's own list and holds the left side frame, which is why
    // that one is missing from the offer below.
    CHALVExpPlan* stored = ext->GetPlanList().AddPlan(8, &name);
    ASSERT_TRUE(stored->AddSubsystem(Assignment(), Assignment().FindSubsystem(kLeft)));
    // A plan of the root's list does not hide a subsystem here.
    CTLXSensorMap* rootPlan = AddPlan(0, 8);
    ASSERT_TRUE(rootPlan->AddSubsystem(Assignment(), Assignment().FindSubsystem(kDash)));

    CHALVExpPlan working(8);
    CDlgExpPlanAddSubsystem dlg(AddSubsystemSource::OfExtProject(*ext));
    dlg.SetPlan(&working);
    EXPECT_TRUE(dlg.UnitText()->isHidden());
    QStringList offered;
    for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i)
        offered << dlg.List()->topLevelItem(i)->text(0);
    // The external data measure the target as well; the source planned in
    // the project's own list is hidden.
    ASSERT_EQ(offered, (QStringList{kCabin, kDash, kRight}));
    // Index 1 is the dash panel, which the assertion just before makes certain.
    dlg.List()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dlg.ChannelText()->text(), QStringLiteral("3/8")) << "no whole units";
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(working.HasSubsystem(kDash));
    EXPECT_EQ(working.GetUsedRowCount(), 3);
}

TEST_F(AssignmentDialogs, InstalledRunnerRunsTheDialogOnThePlanOfTheOpenProject)
{
    SetPoints(kDash, Ids("A", 1, 2));
    CTLXSensorMap* plan = AddPlan(0, 4);
    // The project is asked for through the callback when needed. The installation is entered in
    // m_hooks, so TearDown removes it before the fixture captured by the lambda is gone.
    InstallPlanAddSubsystemDialogs([this] { return root; }, &m_hooks);
    ASSERT_TRUE(HasPlanAddSubsystemRunner());
    const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        auto* add = dynamic_cast<CDlgExpPlanAddSubsystem*>(&d);
        if (!add)
            return int(QDialog::Rejected);
        // Ticks the two side frames as well. They have no local points and are passed over, so
        // only A1 and A2 reach the plan.
        add->TickAllBox()->setChecked(true);
        add->accept();
        return add->result();
    });
    EXPECT_TRUE(RunPlanAddSubsystem(*plan, nullptr));
    EXPECT_EQ(PlanSensors(*plan, kDash), Ids("A", 1, 2));
}

} // namespace
