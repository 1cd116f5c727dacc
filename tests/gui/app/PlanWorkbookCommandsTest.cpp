// Commands 1229 and 1230 write the project's planning to a workbook and read
// it back; a workbook that cannot be read leaves the planning as it was.
// An import closes the plan map that worked on the old plans. Commands 1223
// and 1226 open the plan list in its two modes; the unit registration of
// the menu keeps the unit tables that plans use.
#include "CommandTestSupport.h"

#include "core/office/Workbook.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMap.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/CommandIds.h"
#include "gui/acquisition/TLXConnectionDialogs.h"
#include "gui/app/MainFrame.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/planning/DlgExpPlanMap.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace app_testing;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }
QT_END_NAMESPACE

namespace {

class PlanWorkbookCommands : public DemoProjectTest {
protected:
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // A 16-channel project: unit list 3 with "U1" on slot 0, one plan
        // of it with a sensor on channel 2 of that unit.
        root->SetChannelCount(16);
        CTLXOmraListOwner lists;
        lists.push_back(std::make_unique<CTLXOmraList>(3));
        lists[0]->SetText(0, 0, QStringLiteral("U1"));
        root->SetOmraLists(std::move(lists));
        root->GetSensorMapList()->RemoveAll();
        const QString name = QStringLiteral("Run A");
        CTLXSensorMap* plan = root->GetSensorMapList()->AddMap(3, &name);
        ASSERT_NE(plan, nullptr);
        plan->SetComment(QStringLiteral("idle"));
        plan->SetRowSensor(1, QStringLiteral("S-7"));
        plan->SetRowSubsystem(1, QStringLiteral("Floor"));
        doc->SetModifiedFlag(FALSE);
        env.ui().Clear();
    }
    void TearDown() override
    {
        DemoProjectTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Channel count, unit texts and every plan with its used rows.
    QStringList Planning() const
    {
        QStringList out{QString::number(root->GetChannelCount())};
        for (const CTLXOmraList* l : root->GetOmraLists())
            out << QStringLiteral("list %1 %2").arg(l->GetSystemNo()).arg(l->GetText(0, 0));
        const CTLXSensorMapList* maps = root->GetSensorMapList();
        for (int i = 0; i < maps->GetCount(); ++i) {
            const CTLXSensorMap* m = maps->GetMap(i);
            out << QStringLiteral("plan %1 (%2) %3").arg(m->GetName()).arg(m->GetSystemNo()).arg(m->GetComment());
            tagSENSORMAP row;
            for (int r = 0; m->GetRow(r, row); ++r)
                if (!row.strSensor.isEmpty() || !row.strSubsystem.isEmpty())
                    out << QStringLiteral("%1 %2 %3").arg(r).arg(row.strSensor, row.strSubsystem);
        }
        return out;
    }
    std::vector<QString> Messages() { return env.ui().Messages(); }

};

TEST_F(PlanWorkbookCommands, ExportThenImportRestoresThePlanning)
{
    const QStringList expected{QStringLiteral("16"), QStringLiteral("list 3 U1"), QStringLiteral("plan Run A (3) idle"),
                               QStringLiteral("1 S-7 Floor")};
    ASSERT_EQ(Planning(), expected);
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("plans.xlsx"));

    env.ui().QueueFiles({path});
    app.ExecuteCommand(Cmd::ExportExpPlans);
    EXPECT_TRUE(QFile::exists(path));
    // Asked under the extension the workbook is written in.
    ASSERT_EQ(env.ui().Calls().front().kind, CRecordingUiSink::Call::Files);
    EXPECT_TRUE(env.ui().Calls().front().filter.startsWith(QStringLiteral("Excel File (*.xlsx)|*.xlsx|")));
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6168)});
    EXPECT_FALSE(doc->IsModified());

    // The planning changed after the export; the import brings it back.
    root->GetSensorMapList()->RemoveAll();
    root->SetChannelCount(32);
    root->SetOmraLists({});
    ASSERT_NE(Planning(), expected);
    env.ui().Clear();
    env.ui().QueueAnswer(IDYES);
    env.ui().QueueFiles({path});
    app.ExecuteCommand(Cmd::ImportExpPlans);
    EXPECT_EQ(Planning(), expected);
    EXPECT_TRUE(doc->IsModified());
    // Done, and what was read: one plan, one unit list, every subsystem of
    // the assignment (the export lists them all) and 16 channels.
    const int subsystems = root->GetSensorAssignment()->GetCount();
    ASSERT_GT(subsystems, 0);
    EXPECT_EQ(Messages(), (std::vector<QString>{ResString(6257), ResString(6168)}));
    const CRecordingUiSink::Call done = env.ui().Calls().back();
    EXPECT_EQ(done.detail, FormatResString(6321, {QStringLiteral("plans.xlsx"), 1, 1, subsystems, 16}));
    EXPECT_EQ(done.type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(PlanWorkbookCommands, AnImportClosesThePlanMapAndTheListShowsTheNewPlans)
{
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("plans.xlsx"));
    env.ui().QueueFiles({path});
    app.ExecuteCommand(Cmd::ExportExpPlans);
    ASSERT_TRUE(QFile::exists(path));

    // A second plan since the export; the first one open for editing in the
    // plan map.
    const QString second = QStringLiteral("Run B");
    root->GetSensorMapList()->AddMap(3, &second);
    app.ExecuteCommand(Cmd::ExpPlanList);
    CDlgExpPlanList* list = CDlgExpPlanList::Instance();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->List()->topLevelItemCount(), 2);
    list->OpenPlanMap(CDlgExpPlanMap::EditPlan, root->GetSensorMapList()->GetMap(0));
    QPointer<CDlgExpPlanMap> map = CDlgExpPlanMap::Instance();
    ASSERT_FALSE(map.isNull());
    ASSERT_EQ(map->StoredPlan(), root->GetSensorMapList()->GetMap(0));

    env.ui().Clear();
    env.ui().QueueAnswer(IDYES);
    env.ui().QueueFiles({path});
    app.ExecuteCommand(Cmd::ImportExpPlans);
    ASSERT_EQ(Messages(), (std::vector<QString>{ResString(6257), ResString(6168)}));
    // Nothing is left to write into the plans that went.
    EXPECT_TRUE(map.isNull());
    EXPECT_EQ(CDlgExpPlanMap::Instance(), nullptr);
    // The list stays and shows the plans read.
    ASSERT_EQ(CDlgExpPlanList::Instance(), list);
    ASSERT_EQ(list->List()->topLevelItemCount(), 1);
    EXPECT_EQ(list->List()->topLevelItem(0)->text(0), QStringLiteral("Run A"));
}

TEST_F(PlanWorkbookCommands, UnitRegistrationFromTheMenuKeepsTheTablesThatPlansUse)
{
    // A second unit list that plan "Run B" uses, and a third that no plan uses.
    CTLXOmraListOwner lists;
    for (int systemNo : {3, 5, 6})
        lists.push_back(std::make_unique<CTLXOmraList>(systemNo));
    root->SetOmraLists(std::move(lists));
    const QString name = QStringLiteral("Run B");
    root->GetSensorMapList()->AddMap(5, &name);

    // The dialog is told to delete the used table, then the unused one, and OK.
    std::vector<int> tables;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& dialog) {
        auto* units = dynamic_cast<CDlgRegTLXOmra*>(&dialog);
        if (!units)
            return int(QDialog::Rejected);
        units->OnSelectTable(1);
        units->OnDelete();
        tables.push_back(units->GetTableCount());
        units->OnSelectTable(2);
        units->OnDelete();
        tables.push_back(units->GetTableCount());
        units->accept();
        return dialog.result();
    });
    env.ui().QueueAnswer(IDOK);
    app.ExecuteCommand(Cmd::RegisterUnits);
    EXPECT_EQ(tables, (std::vector<int>{3, 2}));
    const std::vector<QString> shown = Messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), FormatResString(7127, {FormatResString(7126, {5})}));
    ASSERT_EQ(root->GetOmraLists().size(), 2u);
    EXPECT_EQ(root->GetOmraLists()[1]->GetSystemNo(), 5);
    // The plan still finds its units.
    EXPECT_EQ(root->GetSensorMapList()->GetMap(1)->GetSystemNo(), 5);
    EXPECT_TRUE(root->GetSensorMapList()->HasMapForSystem(5));
}

TEST_F(PlanWorkbookCommands, DamagedWorkbookLeavesThePlanningAndSaysWhy)
{
    // A workbook of this planning without its plan list, and bytes that are
    // no workbook at all.
    const QString exported = QDir(env.tempPath()).filePath(QStringLiteral("plans.xlsx"));
    env.ui().QueueFiles({exported});
    app.ExecuteCommand(Cmd::ExportExpPlans);
    Workbook book = ReadWorkbookFile(exported);
    const int planSheet = book.FindSheet(QStringLiteral("Exp. Plans"));
    ASSERT_GE(planSheet, 0);
    book.sheets.erase(book.sheets.begin() + planSheet);
    const QString noPlanList = QDir(env.tempPath()).filePath(QStringLiteral("no-plan-list.xlsx"));
    WriteXlsxFile(book, noPlanList);
    const QString garbage = QDir(env.tempPath()).filePath(QStringLiteral("damaged.xlsx"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 not a workbook");
    file.close();

    // Another planning than the one in the workbook.
    root->SetChannelCount(32);
    root->GetSensorMapList()->GetMap(0)->SetComment(QStringLiteral("changed"));
    const QStringList before = Planning();
    const std::pair<QString, QString> cases[] = {
        {noPlanList, QStringLiteral("The excel worksheet is not found.\n[Exp. Plans]")},
        {garbage, QStringLiteral("The workbook %1 could not be read.").arg(garbage)},
    };
    for (const auto& [path, reason] : cases) {
        doc->SetModifiedFlag(FALSE);
        env.ui().Clear();
        env.ui().QueueAnswer(IDYES);
        env.ui().QueueFiles({path});
        app.ExecuteCommand(Cmd::ImportExpPlans);
        EXPECT_EQ(Planning(), before) << path.toStdString();
        EXPECT_FALSE(doc->IsModified()) << path.toStdString();
        // The question, the reason, then the failure.
        const std::vector<QString> shown = Messages();
        ASSERT_EQ(shown.size(), 3u) << path.toStdString();
        EXPECT_EQ(shown[0], ResString(6257));
        if (!reason.isEmpty()) {
            EXPECT_EQ(shown[1], reason);
        }
        EXPECT_FALSE(shown[1].isEmpty());
        EXPECT_NE(shown[1], ResString(6169));
        EXPECT_EQ(shown[2], ResString(6169));
    }
}

TEST_F(PlanWorkbookCommands, DeclinedQuestionReadsNothing)
{
    const QStringList before = Planning();
    env.ui().QueueAnswer(IDNO);
    app.ExecuteCommand(Cmd::ImportExpPlans);
    EXPECT_EQ(Planning(), before);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6257)});
}

TEST_F(PlanWorkbookCommands, ExportToAnUnwritablePlaceReportsTheFailure)
{
    env.ui().QueueFiles({QDir(env.tempPath()).filePath(QStringLiteral("missing/folder/plans.xlsx"))});
    app.ExecuteCommand(Cmd::ExportExpPlans);
    const std::vector<QString> shown = Messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], ResString(6169));
}

TEST_F(PlanWorkbookCommands, ThePlanListOpensInTheModeOfItsCommandAndClosesWithTheProject)
{
    app.ExecuteCommand(Cmd::ExpPlanList);
    CDlgExpPlanList* list = CDlgExpPlanList::Instance();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetMode(), CDlgExpPlanList::Manage);
    ASSERT_EQ(list->List()->topLevelItemCount(), 1);
    EXPECT_EQ(list->List()->topLevelItem(0)->text(0), QStringLiteral("Run A"));
    EXPECT_EQ(list->parentWidget(), app.GetMainFrame());

    // From a DAQ project: the same window, now for choosing a plan.
    SelectIn(app, root->GetDaqProject(0));
    app.ExecuteCommand(Cmd::DaqExpPlanList);
    EXPECT_EQ(CDlgExpPlanList::Instance(), list);
    EXPECT_EQ(list->GetMode(), CDlgExpPlanList::Select);
    EXPECT_FALSE(doc->IsModified());

    CloseWithoutSaving(app);
    EXPECT_EQ(CDlgExpPlanList::Instance(), nullptr);
}

} // namespace
