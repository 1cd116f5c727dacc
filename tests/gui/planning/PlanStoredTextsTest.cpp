// Texts the plan windows read from a project or the settings rather than
// from the user (a layout title, a plan's row, name and comment): one
// longer than the window keeps is shown shortened and said, and kept whole
// in the project until the user changes it; a name or comment typed or
// pasted longer than the plan keeps is refused with its limit.
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/PlanEditing.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/planning/DlgExpPlanMap.h"
#include "gui/planning/PlanDialogs.h"
#include "gui/planning/PlanOptionDialogs.h"
#include "gui/planning/PlanningTestNames.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace planning_testing;

namespace {

// What a window shows of a text longer than it keeps, worked out by hand:
// the first longest - 1 characters and an ellipsis.
QString Shortened(QChar c, qsizetype longest) { return QString(longest - 1, c) + QChar(0x2026); }

// The note a window shows below its table; "<none>" when it shows none.
QString NoteOf(const QWidget* window)
{
    const auto* note = window->findChild<QLabel*>(QStringLiteral("shortenedNote"));
    return note && !note->isHidden() ? note->text() : QStringLiteral("<none>");
}

// The example model; the dash panel has the local points D1, D2, D3; an
// external DAQ project whose plans have 16 rows; the default layout
// (column 2 the user channel ID, the sensor).
class PlanStoredTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::UseEnglishBundle());
        doc.SetPathName(QDir(env.tempPath()).filePath(QStringLiteral("project.vrn")));
        m_open = InstallHook(SetOpenProjectDocument, &doc);
        root = doc.GetProject();
        const QString dataFile = QDir(env.tempPath()).filePath(QStringLiteral("model.txt"));
        const CoreStatus written = demo::WriteModelDataFile(kModel, dataFile, {kDash});
        ASSERT_TRUE(written.ok()) << written.Text().toStdString();
        ASSERT_NE(root->CreateModelProjectFromFiles(kModel, dataFile), nullptr);
        root->GetSubsystemTable()->Add(kDash);
        CZuSubsystemTable all;
        all.Add(kDash);
        CSensorAssignment* assignment = root->GetSensorAssignment();
        assignment->AddSubsystems(&all);
        const int dash = assignment->FindSubsystem(kDash);
        assignment->SetLocalPointCount(dash, 3);
        for (int k = 0; k < 3; ++k)
            assignment->SetLocalPoint(dash, k, QStringLiteral("D%1").arg(k + 1));
        CoreStatus nodeTable;
        ext = root->AddExtDaqProject(nodeTable);
        ASSERT_NE(ext, nullptr);
        ASSERT_TRUE(nodeTable.ok()) << nodeTable.Text().toStdString();
        ext->SetMaxChannelCount(16);
        doc.SetModifiedFlag(FALSE);
    }

    void TearDown() override
    {
        DestroyPlanDialogs();
        CDlgExpPlanList::DestroyInstance();
        CDlgExpPlanMap::DestroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_open.Restore();
    }

    // The grid column of the layout's column of that id.
    int Column(int id) const
    {
        const auto& columns = ext->GetPlanList().Columns();
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c].nID == id)
                return static_cast<int>(c) + 1;
        return -1;
    }

    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CVARNOProject* root = nullptr;
    CExtUFDaqProject* ext = nullptr;

private:
    CScopedHook m_open;
};

} // namespace

// A layout title from the settings longer than a title keeps is shown
// shortened and said; OK does not take it cut (it refuses the label as it
// refuses any that long), Cancel leaves it, and a changed label is taken.
TEST_F(PlanStoredTexts, TheLayoutDialogShowsALongTitleShortenedAndNeverCutsIt)
{
    for (const qsizetype length : {qsizetype(256), qsizetype(5 * 1024 * 1024)}) {
        SCOPED_TRACE(length);
        env.ui().Clear();
        std::vector<tagCHTABLECOL>& columns = ext->GetPlanList().Columns();
        ASSERT_GE(columns.size(), 2u);
        columns[1].strTitle = QString(length, QLatin1Char('T'));
        const std::vector<tagCHTABLECOL> stored = columns;
        {
            CDlgHALVChListOptions dlg(ext, nullptr);
            EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 1), Shortened(QLatin1Char('T'), 255));
            EXPECT_EQ(NoteOf(&dlg),
                      QStringLiteral("The label of row 2 has %1 characters, more than the 255 a column title keeps. It "
                                     "is shown shortened, and the layout is taken only when the label is changed.")
                          .arg(length));
            dlg.accept();
            EXPECT_EQ(dlg.result(), QDialog::Rejected) << "the dialog stays";
            QCoreApplication::processEvents();
            EXPECT_EQ(env.ui().Messages(),
                      std::vector<QString>{QStringLiteral(
                          "The label of row 2 is longer than 255 characters, which a column title of the channel list "
                          "keeps, and was not taken. Enter a label of at most 255 characters.")});
            EXPECT_EQ(ext->GetPlanList().Columns(), stored) << "the stored title is whole";
            EXPECT_FALSE(doc.IsModified());

            dlg.Grid()->SetTextMatrix(2, 1, QStringLiteral("Sensor"));
            dlg.accept();
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(ext->GetPlanList().Columns()[1].strTitle, QStringLiteral("Sensor"));
        }
        doc.SetModifiedFlag(FALSE);
    }
    CDlgHALVChListOptions plain(ext, nullptr);
    EXPECT_EQ(NoteOf(&plain), QStringLiteral("<none>")) << "nothing shortened, nothing said";
}

// An older project's plan with a name and a comment longer than the plan
// keeps, a sensor longer than a sensor ID and a layout title longer than a
// title: the editor shows each shortened and says so; closing it without a
// change asks nothing and keeps every text whole, and the copy gives them
// whole. The plan list shows the name and comment shortened with a tip.
TEST_F(PlanStoredTexts, ThePlanEditorShowsLongStoredTextsShortenedAndKeepsThemWhole)
{
    const QString name(40000, QLatin1Char('N'));
    const QString comment(40000, QLatin1Char('C'));
    const QString sensor(300, QLatin1Char('S'));
    const QString title(300, QLatin1Char('T'));
    ext->GetPlanList().Columns()[1].strTitle = title;
    CHALVExpPlan* plan = ext->GetPlanList().AddPlan(16, &name);
    ASSERT_EQ(plan->GetName(), name);
    plan->SetComment(comment);
    plan->SetRowSensor(0, sensor);
    plan->SetRowSubsystem(0, kDash);
    plan->SetRowSensor(1, QStringLiteral("D2"));
    plan->SetRowSubsystem(1, kDash);
    const int sensorColumn = Column(2);
    ASSERT_GT(sensorColumn, 0);

    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan, plan);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->NameEdit()->text(), Shortened(QLatin1Char('N'), 32767));
    EXPECT_EQ(dlg->CommentEdit()->text(), Shortened(QLatin1Char('C'), 32767));
    EXPECT_EQ(dlg->NameEdit()->toolTip(),
              QStringLiteral("The name has 40000 characters and is shown shortened to 32767; it is kept whole unless "
                             "it is changed."));
    EXPECT_EQ(dlg->Grid()->GetTextMatrix(1, sensorColumn), Shortened(QLatin1Char('S'), 255));
    EXPECT_EQ(dlg->Grid()->GetTextMatrix(2, sensorColumn), QStringLiteral("D2"));
    EXPECT_EQ(dlg->Grid()->GetTextMatrix(0, 2), Shortened(QLatin1Char('T'), 255));
    EXPECT_EQ(NoteOf(dlg),
              QStringLiteral("The name has 40000 characters and is shown shortened to 32767; it is kept whole unless it "
                             "is changed.\n"
                             "The comment has 40000 characters and is shown shortened to 32767; it is kept whole unless "
                             "it is changed.\n"
                             "The title of column 2 has 300 characters and is shown shortened to 255.\n"
                             "1 more texts are shown shortened."));

    dlg->ExecuteCommand(PlanCmd::Copy);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("\t") + sensor + QStringLiteral("\t"))) << "the sensor whole";
    EXPECT_TRUE(copied.contains(QStringLiteral("\t") + title + QStringLiteral("\t"))) << "the title whole";

    env.ui().Clear();
    EXPECT_TRUE(dlg->TryClose());
    EXPECT_TRUE(env.ui().Calls().empty()) << "nothing changed: no question";
    EXPECT_EQ(plan->GetName(), name);
    EXPECT_EQ(plan->GetComment(), comment);
    EXPECT_EQ(plan->Rows()[0].strSensor, sensor);
    EXPECT_FALSE(doc.IsModified());

    // The list of plans.
    CDlgHALVExpPlanList* list = OpenPlanListDialog(ext, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->List()->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = list->List()->topLevelItem(0);
    EXPECT_EQ(row->text(0), Shortened(QLatin1Char('N'), 32767));
    EXPECT_EQ(row->text(2), Shortened(QLatin1Char('C'), 32767));
    EXPECT_EQ(row->toolTip(2), QStringLiteral("The comment has 40000 characters and is shown shortened to 32767; it is "
                                              "kept whole unless it is changed."));
}

// A name or comment pasted longer than the plan keeps is refused with the
// limit, the field as before; one of 32,767 characters is taken whole. In
// the plan editor and in the plan map alike.
TEST_F(PlanStoredTexts, ANameOrCommentLongerThanThePlanKeepsIsRefusedWherePasted)
{
    const QString name = QStringLiteral("Map");
    CTLXSensorMap* map = root->GetSensorMapList()->AddMap(0, &name);
    ASSERT_NE(map, nullptr);
    CDlgHALVExpPlan* editor = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::NewFromTarget);
    ASSERT_NE(editor, nullptr);
    CDlgExpPlanList::ShowExpPlanList(root, nullptr)->OpenPlanMap(CDlgExpPlanMap::EditPlan, map);
    CDlgExpPlanMap* mapWindow = CDlgExpPlanMap::Instance();
    ASSERT_NE(mapWindow, nullptr);
    struct Field {
        const char* what;
        QLineEdit* edit;
        QString refusal;
    };
    const QString nameRefusal = QStringLiteral("The name is longer than 32767 characters, which the plan keeps, and was "
                                               "not taken. Enter a name of at most 32767 characters.");
    const QString commentRefusal = QStringLiteral("The comment is longer than 32767 characters, which the plan keeps, "
                                                  "and was not taken. Enter a comment of at most 32767 characters.");
    const std::vector<Field> fields = {{"the editor's name", editor->NameEdit(), nameRefusal},
                                       {"the editor's comment", editor->CommentEdit(), commentRefusal},
                                       {"the map's name", mapWindow->NameEdit(), nameRefusal},
                                       {"the map's comment", mapWindow->CommentEdit(), commentRefusal}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        f.edit->setText(QStringLiteral("ab"));
        f.edit->setCursorPosition(1);
        for (const qsizetype length : {qsizetype(32766), qsizetype(40000)}) {
            env.ui().Clear();
            f.edit->setCursorPosition(1);
            QGuiApplication::clipboard()->setText(QString(length, QLatin1Char('x')));
            f.edit->paste();
            QCoreApplication::processEvents();
            EXPECT_EQ(f.edit->text(), QStringLiteral("ab")) << length;
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{f.refusal}) << length;
        }
        env.ui().Clear();
        f.edit->setCursorPosition(1);
        QGuiApplication::clipboard()->setText(QString(32765, QLatin1Char('x')));
        f.edit->paste();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.edit->text(), QStringLiteral("a") + QString(32765, QLatin1Char('x')) + QStringLiteral("b"))
            << "32,767 characters are kept";
        EXPECT_TRUE(env.ui().Messages().empty());
    }
}

// An older project's plan map with a sensor longer than a sensor ID and a
// subsystem longer than a cell keeps: the map shows each shortened and says
// so below the grid; the plan keeps them whole.
TEST_F(PlanStoredTexts, ThePlanMapShowsLongStoredRowsShortenedAndKeepsThemWhole)
{
    const QString name = QStringLiteral("Map");
    CTLXSensorMap* map = root->GetSensorMapList()->AddMap(0, &name);
    ASSERT_NE(map, nullptr);
    const QString sensor(300, QLatin1Char('S'));
    const QString subsystem(40000, QLatin1Char('B'));
    map->SetRowSensor(0, sensor);
    map->SetRowSubsystem(0, subsystem);
    CDlgExpPlanList::ShowExpPlanList(root, nullptr)->OpenPlanMap(CDlgExpPlanMap::EditPlan, map);
    CDlgExpPlanMap* window = CDlgExpPlanMap::Instance();
    ASSERT_NE(window, nullptr);
    QStringList shown;
    for (int r = 0; r < window->Grid()->GetRows(); ++r)
        for (int c = 0; c < window->Grid()->GetCols(); ++c)
            if (window->Grid()->GetTextMatrix(r, c).size() > 200)
                shown << window->Grid()->GetTextMatrix(r, c);
    EXPECT_EQ(shown, (QStringList{Shortened(QLatin1Char('S'), 255), Shortened(QLatin1Char('B'), 32767)}));
    EXPECT_EQ(NoteOf(window),
              QStringLiteral("The sensor of channel 1 has 300 characters and is shown shortened to 255; the plan keeps "
                             "it whole.\n"
                             "The subsystem of channel 1 has 40000 characters and is shown shortened to 32767; the plan "
                             "keeps it whole."));
    EXPECT_EQ(map->Rows()[0].strSensor, sensor);
    EXPECT_EQ(map->Rows()[0].strSubsystem, subsystem);
}
