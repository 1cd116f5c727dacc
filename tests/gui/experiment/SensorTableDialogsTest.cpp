// The subsystem-sensor table window (list columns, the grid, the channel
// choice, bundles chosen anew, OK and Cancel towards the owner), the bundle
// selection, the property list's Table button through the installed hooks,
// and the measurement pictures.
#include "core/experiment/DaqPictures.h"
#include "core/experiment/PropertyListFixture.h"
#include "core/office/PictureElement.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/experiment/DlgDaqPicture.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/experiment/DlgSelectBundle.h"
#include "gui/experiment/DlgSubsystemSensorTable.h"
#include "gui/experiment/MeasurementSetupHooks.h"
#include "gui/experiment/RecordingParent.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/FlexGridEx.h"
#include "gui/ui/SXButton.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>
#include <tuple>

namespace {

// Ticks the rows of the bundle selection whose names are given, then OK.
DialogRunner TickBundles(QStringList names)
{
    // The names are captured by value because the runner is called after TickBundles has returned,
    // when its parameter no longer exists.
    return [names](QDialog& d) {
        auto* select = dynamic_cast<CDlgSelectBundle*>(&d);
        // A dialog of another kind is turned down as if cancelled, so a test that opens the wrong
        // one fails on its results and does not wait for input.
        if (!select)
            return int(QDialog::Rejected);
        for (int i = 0; i < select->List()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = select->List()->topLevelItem(i);
            // Each row is set one way or the other. A bundle the dialog offers already ticked
            // loses its tick unless it is named, so the names given are the whole new choice.
            row->setCheckState(0, names.contains(row->text(0)) ? Qt::Checked : Qt::Unchecked);
        }
        // Nobody presses OK here, so the dialog's own accept() is called to end it; the code
        // returned below is what the caller of the runner gets as the dialog's result.
        select->accept();
        return int(QDialog::Accepted);
    };
}

// Two simulated units, "1001" on channels 0-7 and "1002" on 8-15, and the
// bundles 1001-A to 1001-F and 1002-A; Body measures 1001-A (a1, a2), Roof
// 1002-A (c1).
class SensorTableDialog : public ::testing::Test {
protected:
    SensorTableDialog()
    {
        // The first pair spells out its type because the loop's element type is deduced from it;
        // the second is a plain brace list that is converted to that type.
        for (const auto& [serial, first] : {std::pair<const char*, int>{"1001", 0}, {"1002", 8}}) {
            CTlxOmraInfo unit;
            unit.SetSerial(QString::fromLatin1(serial));
            p.units.GetUnits().Add(unit);
            p.AddUnit(QString::fromLatin1(serial), first);
        }
        // AddBundle gives back the bundle's number, the same kind of value FindBundleByNumber
        // takes further down. Group members refer to their bundle by this number.
        A = p.AddBundle(QStringLiteral("1001-A"), {"a1", "a2"});
        // Each of these five bundles holds one sensor named like the bundle. Together with 1001-A
        // they make six bundles for one unit, enough to outgrow the four bundle columns the list
        // starts with.
        for (const char* name : {"1001-B", "1001-C", "1001-D", "1001-E", "1001-F"})
            p.AddBundle(QString::fromLatin1(name), {name});
        C = p.AddBundle(QStringLiteral("1002-A"), {"c1"});
        body.AddMember(Member("a1", A, 0, 0));
        body.AddMember(Member("a2", A, 1, 1));
        // The last argument is the channel counted over both units: unit 1002 starts at 8, so
        // channel 8 is its first one and appears in the table as 1002-CH1.
        roof.AddMember(Member("c1", C, 0, 8));
    }
    ~SensorTableDialog() override
    {
        // Tests that ended the table by OK or Cancel also come through here, with no instance
        // registered for the parent any more.
        CDlgSubsystemSensorTable::DestroyInstance(&parent);
        m_ready.Restore();
        // Windows that have ended are deleted through posted events. Running these here, in the
        // destructor's body, deletes them while the project, the parent and both groups still
        // exist; the members are destroyed after the body.
        Settle();
    }

    // Builds the table over the fixture's own groups, which are passed by address and must outlive
    // the window. Returns null if the parent already has a table, so callers check the result
    // before using it.
    CDlgSubsystemSensorTable* Open()
    {
        CDlgSubsystemSensorTable* table = CDlgSubsystemSensorTable::CreateModeless(&parent, &parent);
        if (!table)
            return nullptr;
        table->GetInputData().Add(QStringLiteral("Body"), &body, &p.units);
        table->GetInputData().Add(QStringLiteral("Roof"), &roof, &p.units);
        table->GetInputData().m_pRoot = p.root;
        table->SetSensorDatabase(&p.Sensors());
        // The subsystems, the root and the sensor database are handed over before Create. Messages
        // about the input, such as the one for an unknown sensor, are already recorded when Open
        // returns.
        table->Create();
        table->show();
        return table;
    }
    // Clicks grid cell (row, col).
    static void Click(CDlgSubsystemSensorTable* table, int row, int col)
    {
        // OnGridClick takes no position and goes by the grid's current cell, so row and column
        // must be set first. Row 0 holds the headers and column 0 the labels; local points start
        // at column 1.
        table->Grid()->SetRow(row);
        table->Grid()->SetCol(col);
        table->OnGridClick();
    }

    PropertyListProject p;
    RecordingParent parent;
    CSensorGroup body;
    CSensorGroup roof;
    int A = -1;
    int C = -1;

private:
    // As a member initializer this is in place before any test body calls Open, so the table finds
    // the acquisition ready without a device. The failed-connection test lays its own answer over
    // it.
    CScopedHook m_ready = InstallHook(SetAcqReadyCheck, [](int, int) { return TRUE; });
};

TEST_F(SensorTableDialog, ListAndGridShowTheSubsystemsAndTheirLocalPoints)
{
    CDlgSubsystemSensorTable* table = Open();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CDlgSubsystemSensorTable::CreateModeless(&parent, &parent), nullptr) << "one table per owner";
    QTreeWidget* list = table->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // One column for the subsystem's name and four for bundles, although each subsystem here has
    // just one bundle.
    EXPECT_EQ(list->columnCount(), 5);
    EXPECT_EQ(list->headerItem()->text(4), QStringLiteral("Bundle 4"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("1001-A"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Roof"));
    CFlexGridEx* grid = table->Grid();
    // The list shows both subsystems but the grid just the current one, Body: a label column plus
    // one column each for a1 and a2.
    ASSERT_EQ(grid->GetCols(), 3);
    EXPECT_EQ(grid->GetRows(), 4);
    EXPECT_EQ(grid->GetTextMatrix(0, 2), QStringLiteral("LP#2"));
    EXPECT_EQ(grid->GetTextMatrix(1, 0), QStringLiteral("Body"));
    // Channels are counted from 0 inside and from 1 in labels: a2 is on channel 1 and reads CH2.
    EXPECT_EQ(grid->GetTextMatrix(1, 2), QStringLiteral("1001-CH2"));
    EXPECT_EQ(grid->GetTextMatrix(2, 2), QStringLiteral("a2"));
    // Row 3 of the first subsystem carries 2 in the upper 16 bits and 0 in the lower. For
    // comparison, row 1 of the second subsystem carries plain 1 in the test without local points.
    EXPECT_EQ(table->GetRowData(3), 0x20000);
    // The grid's own list and delete callback stay off: cells change through the channel box and
    // OnChannelChosen instead.
    EXPECT_FALSE(grid->m_flags & CFlexGridEx::EnableList);
    EXPECT_FALSE(grid->m_deleteCallback);
    EXPECT_TRUE(p.env.ui().Calls().empty());
}

TEST_F(SensorTableDialog, SixBundlesAddTwoUnitColumnsBlankForTheOthers)
{
    CDlgSubsystemSensorTable* table = Open();
    ASSERT_NE(table, nullptr);
    // ChooseBundles runs its dialog before it returns, so the runner must be installed first. The
    // argument 0 below is the index of the subsystem, Body.
    CScopedHook runner = InstallHook(SetDialogRunner, TickBundles(
        {"1001-A", "1001-B", "1001-C", "1001-D", "1001-E", "1001-F"}));
    table->ChooseBundles(0);
    runner.Restore();
    QTreeWidget* list = table->List();
    // The name column plus six bundles makes seven. The list grows past its usual five columns for
    // the subsystem with the most bundles, and Roof's cells in the added columns stay blank.
    ASSERT_EQ(list->columnCount(), 7);
    EXPECT_EQ(list->headerItem()->text(5), QStringLiteral("OMRA 5"));
    EXPECT_EQ(list->headerItem()->text(6), QStringLiteral("OMRA 6"));
    EXPECT_EQ(list->topLevelItem(0)->text(6), QStringLiteral("1001-F"));
    EXPECT_EQ(list->topLevelItem(1)->text(5), QString());
    EXPECT_EQ(list->topLevelItemCount(), 2) << "rows are kept, not added again";
}

// A bundle naming a sensor the database does not hold (a row of the sensor
// file that was not read) shows it beside its name where it is offered, and
// choosing it tells the bundle and the sensor: the other members are set up.
TEST_F(SensorTableDialog, ABundlesMissingSensorIsNamedWhereOfferedAndChosen)
{
    const int g = p.AddBundle(QStringLiteral("1001-G"), {"g1"});
    // ACC9 is added to the bundle's list of names alone, with no sensor of that name put in the
    // database, while g1 was made together with the bundle.
    p.Sensors().FindBundleByNumber(g)->AddSensor(QStringLiteral("ACC9"));
    CDlgSubsystemSensorTable* table = Open();
    ASSERT_NE(table, nullptr);
    // Counting from here keeps the check below independent of messages recorded while the table
    // was opened.
    const std::size_t before = p.env.ui().Calls().size();
    std::vector<QStringList> offered;
    CScopedHook runner = InstallHook(SetDialogRunner, DialogRunner([&offered](QDialog& d) {
        auto* select = dynamic_cast<CDlgSelectBundle*>(&d);
        if (!select)
            return int(QDialog::Rejected);
        // The header texts are stored as the first entry, so offered[0] is the header and the
        // bundles follow it.
        offered.push_back({select->List()->headerItem()->text(0), select->List()->headerItem()->text(1)});
        for (int i = 0; i < select->List()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = select->List()->topLevelItem(i);
            offered.push_back({row->text(0), row->text(1)});
            row->setCheckState(0, row->text(0) == QStringLiteral("1001-G") ? Qt::Checked : Qt::Unchecked);
        }
        select->accept();
        return int(QDialog::Accepted);
    }));
    table->ChooseBundles(0);
    runner.Restore();
    EXPECT_EQ(offered[0], (QStringList{"Bundle", "Not in the sensor database"}));
    const auto row = std::find_if(offered.begin(), offered.end(), [](const QStringList& r) { return r[0] == "1001-G"; });
    ASSERT_NE(row, offered.end());
    EXPECT_EQ((*row)[1], QStringLiteral("ACC9"));
    const auto whole = std::find_if(offered.begin(), offered.end(), [](const QStringList& r) { return r[0] == "1001-A"; });
    ASSERT_NE(whole, offered.end());
    EXPECT_EQ((*whole)[1], QString()) << "a bundle whose sensors are all there names none";

    ASSERT_EQ(p.env.ui().Calls().size(), before + 1);
    EXPECT_EQ(p.env.ui().Calls().back().text,
              QStringLiteral("The bundle \"1001-G\" names sensors the sensor database does not hold: ACC9. "
                             "The measurement is set up without their channels."));
    EXPECT_EQ(table->Grid()->GetTextMatrix(2, 1), QStringLiteral("g1"));
    // The label column plus g1. The missing ACC9 gets no column, and the points of 1001-A are gone
    // because 1001-G replaced it in the selection.
    EXPECT_EQ(table->Grid()->GetCols(), 2) << "one local point: g1";
}

TEST_F(SensorTableDialog, SubsystemWithoutLocalPointsShowsOneEmptyColumn)
{
    // The group is emptied before Open, since the table takes its local points from it when it is
    // created.
    roof.Clear();
    CDlgSubsystemSensorTable* table = Open();
    ASSERT_NE(table, nullptr);
    table->SetCurrentSubsystem(1);
    CFlexGridEx* grid = table->Grid();
    // With no local points the grid still keeps one point column, headed LP#1 and blank, beside
    // the labels.
    ASSERT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(grid->GetTextMatrix(0, 1), QStringLiteral("LP#1"));
    EXPECT_EQ(grid->GetTextMatrix(1, 0), QStringLiteral("Roof"));
    EXPECT_EQ(grid->GetTextMatrix(1, 1), QString());
    EXPECT_EQ(table->GetRowData(1), 1);
}

TEST_F(SensorTableDialog, ChannelChoiceFollowsTheClickedCellAndTheCurrentSubsystem)
{
    CDlgSubsystemSensorTable* table = Open();
    ASSERT_NE(table, nullptr);
    QComboBox* box = table->ChannelBox();
    // Row 1 is the channel row and column 2 the point of a2. The click fills the box with the
    // channels that can go there and selects the present one, channel 1, shown as 1001-2.
    Click(table, 1, 2);
    ASSERT_EQ(box->count(), 2) << "the channels of Body's one bundle";
    EXPECT_EQ(box->currentText(), QStringLiteral("1001-2"));
    // The item's data holds the channel in the upper 16 bits: item 1 stands for channel 1, hence 1
    // shifted left by 16.
    EXPECT_EQ(box->itemData(1).toUInt(), 1u << 16);

    Click(table, 2, 2);
    EXPECT_EQ(box->count(), 0) << "the sensor-ID row offers nothing";

    Click(table, 1, 1);
    ASSERT_EQ(box->count(), 2);
    table->SetCurrentSubsystem(1);
    EXPECT_EQ(box->count(), 0) << "a choice never reaches another subsystem's cell";
    // The box is empty and no cell is clicked in Roof, so this choice must have no effect: c1
    // stays on the first channel of unit 1002.
    table->OnChannelChosen(0);
    EXPECT_EQ(table->GetDlgData().GetAt(1)->m_localPoints[0].GetChannelLabel(), QStringLiteral("1002-CH1"));
}

TEST_F(SensorTableDialog, NewBundlesDiscardEarlierChannelAssignments)
{
    CDlgSubsystemSensorTable* table = Open();
    ASSERT_NE(table, nullptr);
    Click(table, 1, 1);
    // Item 1 moves the first point from CH1 to CH2. The sensor row follows the channel, so the
    // point now shows a2, the sensor on that channel, in place of a1.
    table->OnChannelChosen(1);
    EXPECT_EQ(table->Grid()->GetTextMatrix(1, 1), QStringLiteral("1001-CH2"));
    EXPECT_EQ(table->Grid()->GetTextMatrix(2, 1), QStringLiteral("a2"));

    // The same bundle is chosen again on purpose. Even an unchanged selection rebuilds the points
    // from the bundle, which puts a1 back on CH1 and empties the channel box, as its clicked cell
    // no longer counts.
    CScopedHook runner = InstallHook(SetDialogRunner, TickBundles({"1001-A"}));
    table->ChooseBundles(0);
    runner.Restore();
    EXPECT_EQ(table->Grid()->GetTextMatrix(1, 1), QStringLiteral("1001-CH1"));
    EXPECT_EQ(table->Grid()->GetTextMatrix(2, 1), QStringLiteral("a1"));
    EXPECT_EQ(table->ChannelBox()->count(), 0);
}

TEST_F(SensorTableDialog, UnknownSensorIsToldOnceAndLeftOut)
{
    // The name ghost is in no bundle of the database. Its member is dropped with one message, so
    // the grid keeps the label column and the two points of a1 and a2.
    body.AddMember(Member("ghost", A, 5, 5));
    CDlgSubsystemSensorTable* table = Open();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(p.env.ui().Calls().size(), 1u);
    EXPECT_EQ(p.env.ui().Calls()[0].text, QStringLiteral("Sensor not found.\n\nSensor ID: ghost"));
    EXPECT_EQ(table->Grid()->GetCols(), 3);
}

TEST_F(SensorTableDialog, CancelTellsTheParentAndChangesNoGroup)
{
    CDlgSubsystemSensorTable* table = Open();
    ASSERT_NE(table, nullptr);
    Click(table, 1, 1);
    table->OnChannelChosen(1);
    table->OnCancel();
    ASSERT_EQ(parent.messages.size(), 1u);
    // The second value says how the table ended: 2 for Cancel here, 1 for OK in the next test.
    EXPECT_EQ(parent.messages[0], std::make_tuple(UINT(0x0FF1), WPARAM(2), LPARAM(0)));
    EXPECT_EQ(CDlgSubsystemSensorTable::GetInstance(&parent), nullptr);
    // The channel change above was made in the table's own data. Body still has both members, with
    // a1 on channel 0, since Cancel writes nothing back.
    EXPECT_EQ(body.GetMemberCount(), 2);
    EXPECT_EQ(body.GetMemberName(0), QStringLiteral("a1"));
    EXPECT_EQ(body.GetMemberChannel(0), 0);
}

TEST_F(SensorTableDialog, OkRunsTheChecksAndTellsTheParentWhileStillRegistered)
{
    bool tableRegistered = false;
    // The callback runs while the table waits for the answer to its message, so it sees the state
    // at that moment: the owner can still reach the table through GetInstance and read its data.
    parent.onMessage = [&](UINT) { tableRegistered = CDlgSubsystemSensorTable::GetInstance(&parent) != nullptr; };
    CDlgSubsystemSensorTable* table = Open();
    ASSERT_NE(table, nullptr);
    // a1 moved onto a2's channel: the check refuses, the table stays.
    Click(table, 1, 1);
    // Now both points are on channel 1 and both stand for a2, so the refusal names a2 as used
    // twice, not a1.
    table->OnChannelChosen(1);
    table->OnOK();
    EXPECT_TRUE(parent.messages.empty());
    ASSERT_EQ(p.env.ui().Calls().size(), 1u);
    EXPECT_EQ(p.env.ui().Calls()[0].text,
              FormatResString(ExpPropertyListIds::SensorTwice, {QStringLiteral("Body"), QStringLiteral("a2")}));
    EXPECT_EQ(CDlgSubsystemSensorTable::GetInstance(&parent), table);

    // Putting the point back on item 0, which is CH1, removes the duplicate, and the same table
    // can then be accepted.
    Click(table, 1, 1);
    table->OnChannelChosen(0);
    table->OnOK();
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0], std::make_tuple(UINT(0x0FF1), WPARAM(1), LPARAM(0)));
    EXPECT_TRUE(tableRegistered);
    EXPECT_EQ(CDlgSubsystemSensorTable::GetInstance(&parent), nullptr);
}

TEST_F(SensorTableDialog, FailedConnectionLeavesOnlyCancel)
{
    // Installed over the fixture's answer. Being local to the test, it is restored before the
    // fixture's destructor restores its own, so the two come off in reverse order.
    const CScopedHook notReady = InstallHook(SetAcqReadyCheck, [](int, int) { return FALSE; });
    CDlgSubsystemSensorTable* table = Open();
    ASSERT_NE(table, nullptr);
    // The element type is written out because the widgets are of different classes and no common
    // type could be deduced from them.
    for (QWidget* w : std::initializer_list<QWidget*>{table->List(), table->ChannelBox(), table->Grid(), table->OkButton()})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(table->CancelButton()->isEnabled());
}

// ---------------------------------------------------------------- bundle selection

TEST(BundleSelection, SelectionComesBackInOfferOrder)
{
    CSensorBundle a, b, c, stranger;
    a.GetName() = QStringLiteral("A");
    b.GetName() = QStringLiteral("B");
    c.GetName() = QStringLiteral("C");
    CDlgSelectBundle dialog;
    dialog.SetCandidates({&a, &b, &c});
    // The selection is given out of order and with a bundle that is not a candidate, to show that
    // the result follows the offered rows and not this list.
    dialog.SetSelection({&c, &stranger, &a});
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.List()->headerItem()->text(0), QStringLiteral("Bundle"));
    EXPECT_EQ(dialog.List()->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(dialog.List()->topLevelItem(1)->checkState(0), Qt::Unchecked);
    dialog.accept();
    // The vector already holds an entry. GetSelection appends to it and returns the vector's new
    // size: one entry before plus a and c gives 3, not 2.
    std::vector<CSensorBundle*> selection{&stranger};
    EXPECT_EQ(dialog.GetSelection(selection), 3);
    EXPECT_EQ(selection, (std::vector<CSensorBundle*>{&stranger, &a, &c})) << "appended, offer order, stranger dropped";

    CDlgSelectBundle empty;
    empty.accept();
    std::vector<CSensorBundle*> none;
    EXPECT_EQ(empty.GetSelection(none), 0);
}

// ---------------------------------------------------------------- the property list's Table button

TEST_F(SensorTableDialog, PropertyListTableReplacesTheGroupsOnOkOnly)
{
    CHookInstallations setupHooks;
    InstallMeasurementSetupHooks(&setupHooks);
    // Channels are given within their unit here. Roof's channel 0 on unit 1002 becomes channel 8
    // once the offset is added, and the two Cabin entries form one subsystem, so the list counts
    // two.
    p.AddEntry(QStringLiteral("Cabin"), QStringLiteral("1001"), 0, QStringLiteral("a1"));
    p.AddEntry(QStringLiteral("Cabin"), QStringLiteral("1001"), 1, QStringLiteral("a2"));
    p.AddEntry(QStringLiteral("Roof"), QStringLiteral("1002"), 0, QStringLiteral("c1"));
    CDlgExpProperty2* list = CDlgExpProperty2::CreateModeless(&parent, &parent);
    ASSERT_NE(list, nullptr);
    list->GetTarget().m_pProject = p.daq;
    list->GetData().SetChannelManager(&p.units);
    list->Create();
    ASSERT_EQ(list->GetData().GetCount(), 2);
    ASSERT_TRUE(list->TableButton()->isEnabled());
    ASSERT_TRUE(list->PicturesButton()->isEnabled());
    // Kept to tell whether the group was replaced. After OK just the address is compared, because
    // the old group may no longer exist by then.
    const CSensorGroup* cabin = list->GetData().GetAt(0)->GetGroup();

    list->OnTable();
    // The table's owner is the property list here, not the fixture's parent, so it is looked up
    // under the list.
    CDlgSubsystemSensorTable* table = CDlgSubsystemSensorTable::GetInstance(list);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->List()->topLevelItem(1)->text(1), QStringLiteral("1002-A"));
    table->OnCancel();
    EXPECT_EQ(list->GetData().GetAt(0)->GetGroup(), cabin);
    // The cancelled table is deleted now, before the second one is opened for the same owner.
    Settle();

    list->OnTable();
    table = CDlgSubsystemSensorTable::GetInstance(list);
    ASSERT_NE(table, nullptr);
    table->SetCurrentSubsystem(0);
    // The swap takes two steps. After the first, both points are on channel 0, which is allowed
    // because the duplicate check runs on OK and not on each choice.
    Click(table, 1, 2);
    table->OnChannelChosen(0);
    Click(table, 1, 1);
    table->OnChannelChosen(1);
    table->OnOK();
    const CSensorGroup* made = list->GetData().GetAt(0)->GetGroup();
    ASSERT_NE(made, cabin);
    ASSERT_EQ(made->GetMemberCount(), 2);
    // The sensors swapped channels; each local point kept its position.
    EXPECT_EQ(made->GetMemberName(0), QStringLiteral("a1"));
    EXPECT_EQ(made->GetMemberChannel(0), 0);
    // Traced through the swap: the second point now has channel 0 and therefore sensor a1, so the
    // member for a1 is on channel 0 with position 1, counted from 0.
    EXPECT_EQ(made->GetMemberPosition(0), 1);
    EXPECT_EQ(list->GetData().GetAt(1)->GetGroup()->GetMemberChannel(0), 8);

    // The list goes first, then the hooks its buttons use, and Settle deletes what is pending
    // while the project still exists.
    CDlgExpProperty2::DestroyInstance(&parent);
    setupHooks.RestoreAll();
    Settle();
}

// ---------------------------------------------------------------- pictures

class DaqPictureDialog : public ::testing::Test {
protected:
    DaqPictureDialog()
    {
        // The document gets its path before DaqPicturesFolder is called, since that function takes
        // no argument and can go just by what is already set. The folder itself is not made here;
        // the tests check who makes it.
        p.doc.SetPathName(QDir(p.env.tempPath()).filePath(QStringLiteral("project.vrn")));
        folder = DaqPicturesFolder();
        source = QDir(p.env.tempPath()).filePath(QStringLiteral("photo.jpg"));
        Touch(source);
        // Records the path instead of starting a viewer, so a test can check which file would have
        // been opened.
        m_opener = InstallHook(CDlgDaqPicture::SetFileOpener, [this](const QString& path, QWidget*) {
            opened << path;
            return true;
        });
    }

    static void Touch(const QString& path)
    {
        QFile f(path);
        // In a helper, ASSERT_TRUE leaves the helper and not the test that called it; the failure
        // is still recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
    }
    QStringList Listed(const CDlgDaqPicture& dlg) const
    {
        QStringList names;
        for (int i = 0; i < dlg.ListBox()->count(); ++i)
            names << dlg.ListBox()->item(i)->text();
        // Sorted so that the comparisons do not depend on the order in which the dialog lists the
        // files.
        names.sort();
        return names;
    }
    static void Select(CDlgDaqPicture& dlg, const QString& file)
    {
        const QList<QListWidgetItem*> found = dlg.ListBox()->findItems(file, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        dlg.ListBox()->setCurrentItem(found[0]);
    }

    PropertyListProject p;
    QString folder;
    QString source;
    QStringList opened;

private:
    CScopedHook m_opener;
};

TEST_F(DaqPictureDialog, MissingFolderIsMadeAndOnlyTheNamesPicturesAreListed)
{
    ASSERT_FALSE(QDir(folder).exists());
    {
        CDlgDaqPicture dlg(QStringLiteral("Engine"));
        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_EQ(dlg.ListBox()->count(), 0);
        EXPECT_TRUE(dlg.windowTitle().endsWith(QStringLiteral(" - [Engine]")));
    }
    // Just the first two belong to Engine. Engine2 and Roof are other names, x is not a number,
    // and engine differs in case.
    for (const char* name : {"Engine~1.jpg", "Engine~2.bmp", "Engine2~1.jpg", "Engine~x.jpg", "engine~3.jpg", "Roof~1.jpg"})
        Touch(QDir(folder).filePath(QString::fromLatin1(name)));
    CDlgDaqPicture dlg(QStringLiteral("Engine"));
    EXPECT_EQ(Listed(dlg), (QStringList{QStringLiteral("Engine~1.jpg"), QStringLiteral("Engine~2.bmp")}));
}

TEST_F(DaqPictureDialog, AddingTakesTheFirstFreeNumberAgainAfterADelete)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    Touch(QDir(folder).filePath(QStringLiteral("Engine~1.jpg")));
    Touch(QDir(folder).filePath(QStringLiteral("Engine~2.jpg")));
    CDlgDaqPicture dlg(QStringLiteral("Engine"));
    // Queued answers stand in for the user: OnAdd takes its files from here, and OnDelete takes
    // the IDYES queued below for its question.
    p.env.ui().QueueFiles({source});
    dlg.OnAdd();
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("Engine~3.jpg"))));
    EXPECT_EQ(Listed(dlg).size(), 3);

    Select(dlg, QStringLiteral("Engine~1.jpg"));
    p.env.ui().QueueAnswer(IDYES);
    dlg.OnDelete();
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("Engine~1.jpg"))));
    EXPECT_EQ(Listed(dlg), (QStringList{QStringLiteral("Engine~2.jpg"), QStringLiteral("Engine~3.jpg")}));

    p.env.ui().QueueFiles({source});
    dlg.OnAdd();
    // The first free number is used again: with 2 and 3 present the new picture becomes 1, not 4.
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("Engine~1.jpg"))));
    EXPECT_EQ(Listed(dlg).size(), 3);
}

TEST_F(DaqPictureDialog, FileThatCannotBeCopiedIsSkippedWithAMessage)
{
    CDlgDaqPicture dlg(QStringLiteral("Engine"));
    const QString missing = QDir(p.env.tempPath()).filePath(QStringLiteral("gone.jpg"));
    p.env.ui().QueueFiles({missing, source});
    dlg.OnAdd();
    ASSERT_EQ(p.env.ui().Calls().size(), 2u) << "the prompt and one message";
    EXPECT_EQ(p.env.ui().Calls()[1].text, FormatResString(DaqPictureIds::CopyFailed, {missing}));
    // The file that failed uses up no number, so the next one is still stored as Engine~1.jpg.
    EXPECT_EQ(Listed(dlg), QStringList{QStringLiteral("Engine~1.jpg")});
}

// A picture the disk cannot take is skipped with why: the file it was to
// be and the system's reason. The folders made for it (here by the
// dialog's opening, or by the copy itself) are not left behind, nor is
// anything of the copy; the next picture that fits makes them again.
TEST_F(DaqPictureDialog, APictureTheDiskCannotTakeSaysWhyAndLeavesNoFolderMadeForIt)
{
    const QString data = QFileInfo(folder).absolutePath();
    ASSERT_FALSE(QDir(folder).exists());
    // The parent folder may or may not exist beforehand, so its state is remembered. Cleaning up
    // must remove what was made for the picture and leave a folder that was there before.
    const bool dataThere = QDir(data).exists();
    CDlgDaqPicture dlg(QStringLiteral("Engine"));
    ASSERT_TRUE(QDir(folder).exists());
    p.env.ui().Clear();
    p.env.ui().QueueFiles({source});
    {
        // The source holds the seven bytes of "picture", more than the limit of 3, so the copy
        // fails part way. The inner scope lifts the limit before the checks and the later copy.
        testing_support::FileSizeLimit full(3);
        dlg.OnAdd();
    }
    ASSERT_EQ(p.env.ui().Calls().size(), 2u) << "the prompt and one message";
    EXPECT_EQ(p.env.ui().Calls()[1].text, FormatResString(DaqPictureIds::CopyFailed, {source}));
    const QString detail = p.env.ui().Calls()[1].detail;
    const QString target = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Engine~1.jpg")));
    // The detail must be the target path, a space and then more text: the length check makes sure
    // a reason follows the path.
    EXPECT_TRUE(detail.startsWith(target + QStringLiteral(" ")) && detail.size() > target.size() + 2)
        << detail.toStdString();
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(QDir(data).exists(), dataThere);
    EXPECT_EQ(Listed(dlg), QStringList());

    // The copy alone, into a folder not there: the same.
    QString stored;
    {
        testing_support::FileSizeLimit full(3);
        const CoreStatus added = AddDaqPicture(folder, QStringLiteral("Engine"), source, stored);
        EXPECT_EQ(added.id(), DaqPictureIds::CopyFailed);
        EXPECT_TRUE(added.Detail().startsWith(target)) << added.Detail().toStdString();
    }
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(QDir(data).exists(), dataThere);

    // With room: the folder comes again with the picture.
    p.env.ui().Clear();
    p.env.ui().QueueFiles({source});
    dlg.OnAdd();
    // One call is the file prompt alone, so no message was shown this time.
    EXPECT_EQ(p.env.ui().Calls().size(), 1u);
    EXPECT_EQ(Listed(dlg), QStringList{QStringLiteral("Engine~1.jpg")});
    QFile copy(QDir(folder).filePath(QStringLiteral("Engine~1.jpg")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("picture"));
}

TEST_F(DaqPictureDialog, NameWithAPathSeparatorIsRefused)
{
    for (const QString& name : {QStringLiteral("../Engine"), QStringLiteral("a\\b")}) {
        // Cleared for each name, so that the count and index below refer to this name's message.
        p.env.ui().Clear();
        CDlgDaqPicture dlg(name);
        EXPECT_FALSE(dlg.AddButton()->isEnabled());
        ASSERT_EQ(p.env.ui().Calls().size(), 1u);
        EXPECT_EQ(p.env.ui().Calls()[0].text, FormatResString(DaqPictureIds::BadName, {name}));
        QString stored;
        // The storing function refuses the name by itself too, so the rule does not depend on the
        // dialog's disabled button.
        EXPECT_EQ(AddDaqPicture(folder, name, source, stored).id(), DaqPictureIds::BadName);
    }
    EXPECT_EQ(QDir(p.env.tempPath()).entryList({QStringLiteral("*~1*")}, QDir::Files), QStringList());
}

TEST_F(DaqPictureDialog, WidePictureIsScaledToTheFrameWidthAndOpenedThroughTheHook)
{
    const QString wide = QDir(p.env.tempPath()).filePath(QStringLiteral("wide.bmp"));
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(wide, "BMP"));
    CDlgDaqPicture dlg(QStringLiteral("Engine"));
    ASSERT_EQ(dlg.Frame()->size(), QSize(300, 300));
    p.env.ui().QueueFiles({wide});
    dlg.OnAdd();
    Select(dlg, QStringLiteral("Engine~1.bmp"));
    ASSERT_NE(dlg.ShownPicture(), nullptr);
    // The width decides: 400 shrinks to 300, a factor of 0.75, and the height of 200 becomes 150.
    EXPECT_EQ(dlg.ShownSize(), QSize(300, 150));

    dlg.OnOpen();
    EXPECT_EQ(opened, QStringList{QDir(folder).filePath(QStringLiteral("Engine~1.bmp"))});
    EXPECT_EQ(FitPictureSize(200, 400, QSize(300, 300)), QSize(150, 300)) << "a tall picture takes the frame's height";
    // A picture without width has no ratio to scale by. The result is the default QSize, which is
    // invalid at -1 by -1, and not a size of zero.
    EXPECT_EQ(FitPictureSize(0, 400, QSize(300, 300)), QSize());
}

} // namespace
