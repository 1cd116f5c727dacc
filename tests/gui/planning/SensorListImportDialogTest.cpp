// The sensor list import from a workbook as the sensor window runs it: the
// rows listed, the title, the unit column, a missing sheet, the rows sent
// to the window and its checks.
#include "core/channels/SensorProject.h"
#include "core/channels/SensorProperties.h"
#include "core/elements/ZuStdData.h"
#include "core/office/Workbook.h"
#include "core/project/VARNODoc.h"
#include "core/planning/ExpPlan.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "gui/planning/DlgImportSensorList.h"
#include "gui/planning/SensorWindow.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/TypedNumber.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {


void Row(WorkbookSheet& s, int row, std::initializer_list<const char*> texts)
{
    int column = 1;
    for (const char* t : texts)
        s.SetText(row, column++, QString::fromUtf8(t));
}

// "Accel" titled in A1 (data from row 5), no "Mic" sheet, "Hammer" from
// row 2 with an empty serial number in its second data row.
QString WriteSensorBook(const QString& folder)
{
    Workbook book;
    book.sheets.emplace_back(QStringLiteral("Accel"));
    WorkbookSheet& accel = book.sheets.back();
    Row(accel, 1, {"#@Bench sensors"});
    Row(accel, 2, {"skipped", "x", "x", "x", "1", "G", "1"});
    Row(accel, 5, {"A1", "Maker", "8702", "1001", "100", " g ", "50", "front"});
    Row(accel, 6, {"A2", "Maker", "352", "1002", "10.2", "m/s2", "490", ""});
    book.sheets.emplace_back(QStringLiteral("Hammer"));
    WorkbookSheet& hammer = book.sheets.back();
    Row(hammer, 1, {"Hammers"});
    Row(hammer, 2, {"H1", "Maker", "086C03", "3001", "2.25", "2200", ""});
    Row(hammer, 3, {"H2", "Maker", "086C03", "", "2.3", "2200", ""});
    Row(hammer, 4, {"H3", "Maker", "086C03", "3003", "2.3", "2200", ""});
    const QString path = QDir(folder).filePath(QStringLiteral("sensors.xlsx"));
    WriteXlsxFile(book, path);
    return path;
}

TEST(SensorListImportDialog, ListsTheSheetsAndAddsTheSelectedRowsOnce)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    const CScopedHook open = InstallHook(SetOpenProjectDocumentLink, &doc);
    CSensorProject* project = doc.GetProject()->GetSensorProject();
    CSensorFrame frame;
    frame.GetDocument()->SetSensorProject(project);
    frame.GetDocument()->SetProjectDocument(&doc);
    frame.GetView()->OnInitialUpdate();

    const QString path = WriteSensorBook(env.tempPath());
    env.ui().QueueFiles({path});
    frame.ExecuteCommand(SensorWindowCmd::ImportWorkbook);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_TRUE(env.ui().Calls()[0].filter.contains(QStringLiteral("*.xlsx")));
    CDlgImportSensorList* dlg = CDlgImportSensorList::Instance();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Title(), QStringLiteral("Bench sensors"));

    // Two accelerometers from row 5, no microphones, one hammer before the
    // empty serial number.
    QTreeWidget* list = dlg->List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("A1"));
    EXPECT_EQ(list->topLevelItem(0)->text(5), QStringLiteral("mV/G"));
    EXPECT_EQ(list->topLevelItem(0)->text(7), QStringLiteral("front"));
    EXPECT_EQ(list->topLevelItem(1)->text(5), QStringLiteral("mV/m/s2"));
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("H1"));
    EXPECT_EQ(list->topLevelItem(2)->text(5), QStringLiteral("mV/N"));
    EXPECT_EQ(list->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 3);
    EXPECT_EQ(list->headerItem()->text(6), QStringLiteral("upper limit"));

    // A second import command while the dialog is open does nothing.
    frame.ExecuteCommand(SensorWindowCmd::ImportWorkbook);
    EXPECT_EQ(env.ui().Calls().size(), 1u);

    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    dlg->ImportButton()->click();
    const CSensor* a1 = project->FindSensor(QStringLiteral("A1"));
    ASSERT_NE(a1, nullptr);
    // 100 mV/G is 100 / 9.80665 = 10.19716 mV/(m/s2); 50 G is 490.3325 m/s2.
    EXPECT_NEAR(a1->GetChannelInfo().fSensitivity, 10.19716, 1e-4);
    EXPECT_NEAR(a1->GetChannelInfo().fLimit, 490.3325, 1e-3);
    EXPECT_EQ(a1->GetChannelInfo().nGFlag, 0);
    ASSERT_NE(project->FindSensor(QStringLiteral("H1")), nullptr);
    EXPECT_EQ(project->FindSensor(QStringLiteral("H1"))->GetUnitCode(), 8);
    EXPECT_EQ(project->FindSensor(QStringLiteral("A2")), nullptr) << "only the selected rows";
    EXPECT_EQ(frame.GetView()->List(2)->topLevelItemCount(), 1);
    // One title record per added sensor.
    EXPECT_EQ(doc.GetProject()->GetZuStdDataList()->GetDataCount(SensorWindowIds::HeaderPropertyKey), 2);
    EXPECT_TRUE(env.ui().Messages().empty());

    // The same selection again adds nothing and says so once per row.
    dlg->ImportButton()->click();
    const auto messages = env.ui().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], FormatResString(kSensorListIdTakenMessage, {QStringLiteral("A1")}));
    EXPECT_EQ(messages[1], FormatResString(kSensorListIdTakenMessage, {QStringLiteral("H1")}));
    EXPECT_EQ(project->GetSensors().size(), 2u);
    EXPECT_EQ(doc.GetProject()->GetZuStdDataList()->GetDataCount(SensorWindowIds::HeaderPropertyKey), 2);

    // Closing forgets the dialog; the next command may open another.
    dlg->reject();
    EXPECT_EQ(CDlgImportSensorList::Instance(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The sensitivity and limit cells are read whole, as they come from the
// workbook and as they are edited; an edited ID with a control character
// is refused. A refused edit is said and the cell shows its text before;
// a row whose number cannot be read is said and not imported, the others
// are.
TEST(SensorListImportDialog, NumbersAndIdsAreReadWholeWhereTheyAreEditedAndImported)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    const CScopedHook open = InstallHook(SetOpenProjectDocumentLink, &doc);
    CSensorProject* project = doc.GetProject()->GetSensorProject();
    CSensorFrame frame;
    frame.GetDocument()->SetSensorProject(project);
    frame.GetDocument()->SetProjectDocument(&doc);
    frame.GetView()->OnInitialUpdate();

    Workbook book;
    book.sheets.emplace_back(QStringLiteral("Accel"));
    Row(book.sheets.back(), 2, {"A1", "Maker", "8702", "1001", "1,5", "G", "50", ""});
    Row(book.sheets.back(), 3, {"A2", "Maker", "352", "1002", "10.2 mV/m/s2", "", "490 m/s2", ""});
    Row(book.sheets.back(), 4, {"A3", "Maker", "352", "1003", "10", "", "1e39", ""});
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("odd.xlsx"));
    WriteXlsxFile(book, path);
    env.ui().QueueFiles({path});
    frame.ExecuteCommand(SensorWindowCmd::ImportWorkbook);
    CDlgImportSensorList* dlg = CDlgImportSensorList::Instance();
    ASSERT_NE(dlg, nullptr);
    QTreeWidget* list = dlg->List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(4), QStringLiteral("1,5")) << "the workbook's texts are shown as they are";

    env.ui().Clear();
    for (int r = 0; r < 3; ++r)
        list->topLevelItem(r)->setSelected(true);
    dlg->ImportButton()->click();
    ASSERT_EQ(env.ui().Messages(),
              (std::vector<QString>{FormatResString(kSensorListSensitivityNotReadMessage, {"A1", "1,5"}),
                                    FormatResString(kSensorListLimitNotReadMessage, {"A3", "1e39"})}));
    EXPECT_EQ(env.ui().Calls()[0].detail, ResString(TypedNumberIds::NotANumber));
    EXPECT_EQ(project->FindSensor(QStringLiteral("A1")), nullptr);
    EXPECT_EQ(project->FindSensor(QStringLiteral("A3")), nullptr);
    const CSensor* a2 = project->FindSensor(QStringLiteral("A2"));
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->GetChannelInfo().fSensitivity, 10.2f);
    EXPECT_EQ(a2->GetChannelInfo().fLimit, 490.0f);

    // Edits: refused ones are said and put back, others taken.
    QTreeWidgetItem* a1 = list->topLevelItem(0);
    struct Edit {
        int column;
        const char* typed;
        UINT refusal; // 0: taken
        const char* shown; // the argument the refusal names
    };
    const Edit edits[] = {
        {4, "100.5abc", kSensorListSensitivityNotReadMessage, "100.5abc"},
        {4, "0x10", kSensorListSensitivityNotReadMessage, "0x10"},
        {4, "100 mV/G", 0, nullptr},
        {6, "1e39", kSensorListLimitNotReadMessage, "1e39"},
        {6, "50 G", 0, nullptr},
        {0, "A\tX", SensorPropertyIds::IdHoldsControlCharacter, "A\\tX"},
        {0, "A\nX", SensorPropertyIds::IdHoldsControlCharacter, "A\\nX"},
        {0, "A9", 0, nullptr},
    };
    for (const Edit& e : edits) {
        env.ui().Clear();
        const QString before = a1->text(e.column);
        a1->setText(e.column, QString::fromUtf8(e.typed));
        if (e.refusal == 0) {
            EXPECT_TRUE(env.ui().Messages().empty()) << e.typed;
            EXPECT_EQ(a1->text(e.column), QString::fromUtf8(e.typed));
            continue;
        }
        const QString told = e.refusal == SensorPropertyIds::IdHoldsControlCharacter
                                 ? FormatResString(e.refusal, {QString::fromUtf8(e.shown)})
                                 : FormatResString(e.refusal, {a1->text(0), QString::fromUtf8(e.shown)});
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{told}) << e.typed;
        EXPECT_EQ(a1->text(e.column), before) << e.typed;
    }
    env.ui().Clear();
    list->clearSelection();
    a1->setSelected(true);
    dlg->ImportButton()->click();
    EXPECT_TRUE(env.ui().Messages().empty());
    const CSensor* a9 = project->FindSensor(QStringLiteral("A9"));
    ASSERT_NE(a9, nullptr);
    // 100 mV/G and 50 G, stored per m/s2.
    EXPECT_NEAR(a9->GetChannelInfo().fSensitivity, 100.0 / 9.80665, 1e-5);
    EXPECT_NEAR(a9->GetChannelInfo().fLimit, 50.0 * 9.80665, 1e-3);
    dlg->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The Unit cell of the list takes the units the list knows for the row,
// shown in the list's form, and a unit per g is imported per m/s2: 100
// mV/g is 100 / 9.80665 = 10.197162 mV/(m/s2), 50 g 490.3325 m/s2 (by
// hand). A unit the list does not know is refused where it is typed, and
// a workbook's is said on import and its row not imported. A text the
// sensor file cannot keep is refused where it is typed.
TEST(SensorListImportDialog, TheUnitCellTakesTheListsUnitsAsWrittenOrRefusesThem)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    const CScopedHook open = InstallHook(SetOpenProjectDocumentLink, &doc);
    CSensorProject* project = doc.GetProject()->GetSensorProject();
    CSensorFrame frame;
    frame.GetDocument()->SetSensorProject(project);
    frame.GetDocument()->SetProjectDocument(&doc);
    frame.GetView()->OnInitialUpdate();

    Workbook book;
    book.sheets.emplace_back(QStringLiteral("Accel"));
    Row(book.sheets.back(), 2, {"A1", "Maker", "352", "1001", "100", "m/s2", "50", ""});
    Row(book.sheets.back(), 3, {"A2", "Maker", "352", "1002", "100", "mV/G", "50", ""});
    Row(book.sheets.back(), 4, {"A3", "Maker", "352", "1003", "100", "pC/g", "50", ""});
    Row(book.sheets.back(), 5, {"A4", "Maker", "352", "1004", "100", "G", "50", ""});
    Row(book.sheets.back(), 6, {"A5", "Maker", "352", "1005", "100", "", "50", ""});
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("units.xlsx"));
    WriteXlsxFile(book, path);
    env.ui().QueueFiles({path});
    frame.ExecuteCommand(SensorWindowCmd::ImportWorkbook);
    CDlgImportSensorList* dlg = CDlgImportSensorList::Instance();
    ASSERT_NE(dlg, nullptr);
    QTreeWidget* list = dlg->List();
    ASSERT_EQ(list->topLevelItemCount(), 5);
    QStringList units;
    for (int r = 0; r < 5; ++r)
        units << list->topLevelItem(r)->text(5);
    EXPECT_EQ(units, (QStringList{"mV/m/s2", "mV/G", "pC/g", "mV/G", "mV/m/s2"}));

    QTreeWidgetItem* a1 = list->topLevelItem(0);
    QTreeWidgetItem* a5 = list->topLevelItem(4);
    struct Edit {
        QTreeWidgetItem* item;
        int column;
        QString typed;
        QString shown; // what the cell shows after
        QString told;  // empty: taken
    };
    const QString known = QStringLiteral("mV/G, G, mV/m/s2, m/s2");
    const Edit edits[] = {
        {a1, 5, QStringLiteral("g"), QStringLiteral("mV/G"), {}},
        {a1, 5, QStringLiteral("mV/m/s2"), QStringLiteral("mV/m/s2"), {}},
        {a1, 5, QStringLiteral("mV/g"), QStringLiteral("mV/G"), {}},
        {a1, 5, QStringLiteral("pC/g"), QStringLiteral("mV/G"),
         FormatResString(kSensorListUnitNotReadMessage, {"A1", "pC/g", known})},
        {a1, 5, QString(), QStringLiteral("mV/G"), FormatResString(kSensorListUnitNotReadMessage, {"A1", "", known})},
        {a5, 5, QStringLiteral(" G "), QStringLiteral("mV/G"), {}},
        {a1, 1, QStringLiteral("Mk\tX"), QStringLiteral("Maker"),
         FormatResString(SensorPropertyIds::TextNotKept, {"Manufacturer", "Mk\\tX", 255, 255})},
        {a1, 3, QString(256, QLatin1Char('9')), QStringLiteral("1001"),
         FormatResString(SensorPropertyIds::TextNotKept,
                         {"Serial #", QString(40, QLatin1Char('9')) + QStringLiteral("..."), 255, 255})},
    };
    for (const Edit& e : edits) {
        env.ui().Clear();
        e.item->setText(e.column, e.typed);
        EXPECT_EQ(e.item->text(e.column), e.shown) << e.typed.toStdString();
        if (e.told.isEmpty())
            EXPECT_TRUE(env.ui().Messages().empty()) << e.typed.toStdString();
        else
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{e.told}) << e.typed.toStdString();
    }

    env.ui().Clear();
    for (int r = 0; r < 5; ++r)
        list->topLevelItem(r)->setSelected(true);
    dlg->ImportButton()->click();
    EXPECT_EQ(env.ui().Messages(),
              std::vector<QString>{FormatResString(kSensorListUnitNotReadMessage, {"A3", "pC/g", known})});
    EXPECT_EQ(project->FindSensor(QStringLiteral("A3")), nullptr);
    for (const char* id : {"A1", "A2", "A4", "A5"}) {
        const CSensor* s = project->FindSensor(QString::fromLatin1(id));
        ASSERT_NE(s, nullptr) << id;
        EXPECT_EQ(s->GetChannelInfo().nGFlag, 0) << id;
        EXPECT_FLOAT_EQ(s->GetChannelInfo().fSensitivity, 10.197162f) << id;
        EXPECT_FLOAT_EQ(s->GetChannelInfo().fLimit, 490.3325f) << id;
    }
    dlg->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A file that cannot be read as a workbook opens no empty list: the
// command names it, with the workbook layer's reason below.
TEST(SensorListImportDialog, AFileThatIsNoWorkbookIsToldAndOpensNoList)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    const CScopedHook open = InstallHook(SetOpenProjectDocumentLink, &doc);
    CSensorFrame frame;
    frame.GetDocument()->SetSensorProject(doc.GetProject()->GetSensorProject());
    frame.GetDocument()->SetProjectDocument(&doc);
    frame.GetView()->OnInitialUpdate();

    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("sensors.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a workbook\n");
    file.close();
    env.ui().QueueFiles({path});
    frame.ExecuteCommand(SensorWindowCmd::ImportWorkbook);
    EXPECT_EQ(CDlgImportSensorList::Instance(), nullptr);
    ASSERT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("The workbook %1 could not be read.").arg(path)});
    const QString reason = env.ui().Calls().back().detail;
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(reason.endsWith(QLatin1Char('.'))) << reason.toStdString();
}

TEST(SensorListImportDialog, UnreadableWorkbookListsNothing)
{
    testing_support::TestEnvironment env;
    CDlgImportSensorList* dlg = CDlgImportSensorList::Create(nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(CDlgImportSensorList::Create(nullptr), nullptr) << "one at a time";
    dlg->SetPath(QDir(env.tempPath()).filePath(QStringLiteral("missing.xlsx")));
    // The dialog says nothing itself: the command shows why.
    const CoreStatus loaded = dlg->OnInitDialog();
    EXPECT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.id(), PlanningIds::WorkbookNotRead);
    EXPECT_EQ(dlg->List()->topLevelItemCount(), 0);
    EXPECT_TRUE(env.ui().Calls().empty()) << "nothing is said";

    // Double clicks on the caption roll the dialog up and back down.
    dlg->resize(400, 300);
    QMouseEvent click(QEvent::NonClientAreaMouseButtonDblClick, QPointF(10, -5), QPointF(10, -5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dlg, &click);
    EXPECT_TRUE(dlg->IsRolledUp());
    EXPECT_EQ(dlg->height(), 0);
    EXPECT_EQ(dlg->width(), 400);
    QApplication::sendEvent(dlg, &click);
    EXPECT_FALSE(dlg->IsRolledUp());
    EXPECT_EQ(dlg->height(), 300);
    EXPECT_EQ(dlg->width(), 400);
    dlg->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CDlgImportSensorList::Instance(), nullptr);
}

} // namespace
