// Managing the acquisition units: the connection list and its order on the
// simulated units, the unit table editor (normal form, repeats, the first
// table kept, tables added and read from the hardware, OK handing them to
// the root project) and the unit status grid.
#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "core/acquisition/TlxConfigReader.h"
#include "core/channels/TlxConfig.h"
#include "core/planning/TLXOmraList.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/DlgOmraStatus.h"
#include "gui/acquisition/TLXConnectionDialogs.h"
#include "gui/ui/ColorStaticST.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/EditFlexGrid.h"
#include "gui/ui/MSFlexGrid.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using acq_test::SimFixture;

QStringList Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
    return rows;
}

void Select(QTreeWidget* list, int row)
{
    list->clearSelection();
    if (row >= 0) {
        list->setCurrentItem(list->topLevelItem(row));
        list->topLevelItem(row)->setSelected(true);
    }
}

// Units with serials on boards (board number, serial), two channels each,
// in the model of an interface.
void FillModel(CTlxOmraChMgr& model, const std::vector<std::pair<int, QString>>& units, int status = -1)
{
    int index = 0;
    for (const auto& [board, serial] : units) {
        const QString name = QStringLiteral("BRD-%1").arg(board);
        if (model.GetBoards().FindByName(name) < 0) {
            CTlxBoardInfo b;
            b.SetBoardNumber(static_cast<BYTE>(board));
            b.SetName(name);
            model.GetBoards().Add(b);
        }
        CTlxOmraInfo u;
        u.SetSerial(serial);
        u.SetBoardName(name);
        u.SetPosition(0);
        u.SetStatus(static_cast<BYTE>(index / 2 == status ? 1 : 0));
        model.GetUnits().Add(u);
        for (int ch = 1; ch <= 2; ++ch) {
            CTlxOmraChInfo c;
            c.SetSerial(serial);
            c.SetUnitChannel(static_cast<BYTE>(ch));
            c.SetChannelIndex(static_cast<std::int16_t>(index++));
            model.GetChannels().Add(c);
        }
    }
    model.Relink();
}

} // namespace

TEST(ConnectionDialog, ConnectsReordersAndDisconnectsSimulatedUnits)
{
    SimFixture sim({8, 8, 8});
    CMultiTLXInterface daq;
    CDlgTLXConnection dlg(&daq);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    dlg.OnConnect();
    dlg.OnConnect();
    dlg.OnConnect();
    ASSERT_EQ(daq.GetUnitCount(), 3);
    const QString a = daq.GetUnit(0)->GetAddress();
    const QString b = daq.GetUnit(1)->GetAddress();
    const QString c = daq.GetUnit(2)->GetAddress();
    EXPECT_EQ(Rows(dlg.List()), (QStringList{"1|" + a, "2|" + b, "3|" + c}));
    EXPECT_EQ(sim.env().ui().Calls().size(), 3u); // the question each time

    // Up on the first row and down on the last do nothing.
    Select(dlg.List(), 0);
    dlg.OnMoveUp();
    Select(dlg.List(), 2);
    dlg.OnMoveDown();
    EXPECT_EQ(Rows(dlg.List()), (QStringList{"1|" + a, "2|" + b, "3|" + c}));
    // Down on the first row swaps the first two units.
    Select(dlg.List(), 0);
    dlg.OnMoveDown();
    EXPECT_EQ(Rows(dlg.List()), (QStringList{"1|" + b, "2|" + a, "3|" + c}));
    EXPECT_EQ(dlg.SelectedRow(), 1);

    // Disconnect without a row does nothing; with one removes that unit.
    Select(dlg.List(), -1);
    dlg.OnDisconnect();
    EXPECT_EQ(daq.GetUnitCount(), 3);
    Select(dlg.List(), 2);
    dlg.OnDisconnect();
    EXPECT_EQ(Rows(dlg.List()), (QStringList{"1|" + b, "2|" + a}));

    // A cancelled question connects nothing.
    sim.env().ui().QueueAnswer(IDCANCEL);
    dlg.OnConnect();
    EXPECT_EQ(daq.GetUnitCount(), 2);
}

TEST(ConnectionDialog, FailedConnectionIsSaid)
{
    SimFixture sim({8});
    CSimTlxSetup setup = sim.Setup();
    setup.units[0].failConnect = true;
    sim.Configure(setup);
    CMultiTLXInterface daq;
    CDlgTLXConnection dlg(&daq);
    dlg.OnConnect();
    EXPECT_EQ(daq.GetUnitCount(), 0);
    ASSERT_EQ(sim.env().ui().Calls().size(), 2u);
    EXPECT_EQ(sim.env().ui().Calls()[1].text, ResString(6071));
}

// A unit whose boards do not match its configuration is connected all the
// same; each mismatch is told once the "connecting" box has gone.
TEST(ConnectionDialog, AMismatchOfTheConfigurationIsToldOnceTheWaitIsOver)
{
    SimFixture sim({8});
    CSimTlxSetup setup = sim.Setup();
    setup.units[0].wrongBoardName = true;
    sim.Configure(setup);
    struct Sink : CRecordingUiSink {
        int MessageBox(const QString& text, const QString& caption, UINT type) override
        {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<CDlgConnectWaiting*>(w) && w->isVisible())
                    overWait.push_back(text);
            return CRecordingUiSink::MessageBox(text, caption, type);
        }
        std::vector<QString> overWait;
    } sink;
    const CScopedHook telling = InstallHook(SetUiSink, static_cast<IUiSink*>(&sink));
    CMultiTLXInterface daq;
    CDlgTLXConnection dlg(&daq);
    dlg.OnConnect();
    EXPECT_EQ(daq.GetUnitCount(), 1);
    const std::vector<QString> messages = sink.Messages();
    ASSERT_EQ(messages.size(), 9u) << "the question, then a mismatch for each channel";
    for (std::size_t i = 1; i < messages.size(); ++i)
        EXPECT_EQ(messages[i], FormatResString(AcquisitionIds::BoardMismatch, {2})) << i;
    EXPECT_EQ(sink.overWait, std::vector<QString>());
}

// ---------------------------------------------------------------- unit tables

namespace {

struct Tables {
    Tables()
    {
        root.SetChannelCount(32); // four slots
        root.GetOmraLists()[0]->SetText(0, 0, QStringLiteral("7"));
    }
    testing_support::TestEnvironment env;
    CVARNOProject root;
};

} // namespace

TEST(UnitTableDialog, RepeatedUnitsAreRefused)
{
    Tables t;
    CDlgRegTLXOmra dlg(&t.root);
    ASSERT_EQ(dlg.GetRowCount(), 4);
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(0, 0), FormatResString(7126, {0}));
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(1, 0), "Slot 1");
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(0, 4), "OMRA #4");
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(1, 1), "7");

    // "12" and "0012" are both the unit of 12.
    dlg.Grid()->SetTextMatrix(2, 1, QStringLiteral("12"));
    dlg.Grid()->SetTextMatrix(3, 2, QStringLiteral("0012"));
    dlg.Grid()->SetTextMatrix(4, 4, QStringLiteral("abc"));
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(t.env.ui().Calls().size(), 1u);
    EXPECT_EQ(t.env.ui().Calls()[0].text, FormatResString(7119, {FormatResString(7068, {12}), 2, 1, 3, 2}));
    // The root's table is untouched.
    EXPECT_TRUE(t.root.GetOmraLists()[0]->GetText(1, 0).isEmpty());

    // Fixed, the store normalises: text that is no number is emptied.
    dlg.Grid()->SetTextMatrix(3, 2, QStringLiteral("0013"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const CTLXOmraList& stored = *t.root.GetOmraLists()[0];
    EXPECT_EQ(stored.GetText(1, 0), FormatResString(7068, {12}));
    EXPECT_EQ(stored.GetText(2, 1), FormatResString(7068, {13}));
    EXPECT_TRUE(stored.GetText(3, 3).isEmpty());
}

TEST(UnitTableDialog, TablesAreAddedAndOnlyLaterOnesDeleted)
{
    Tables t;
    CDlgRegTLXOmra dlg(&t.root);
    // The first table cannot be deleted: nothing is asked.
    dlg.OnDelete();
    EXPECT_EQ(dlg.GetTableCount(), 1);
    EXPECT_TRUE(t.env.ui().Calls().empty());

    // A new table copies the selected one with the next system number.
    dlg.OnAdd();
    ASSERT_EQ(dlg.GetTableCount(), 2);
    EXPECT_EQ(dlg.GetSelected(), 1);
    EXPECT_EQ(dlg.Table(1).GetSystemNo(), 1);
    EXPECT_EQ(dlg.List()->item(1)->text(), FormatResString(7126, {1}));
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(1, 1), "7");

    // A table in use by a plan stays; otherwise the question decides.
    dlg.SetTableInUse([](int systemNo) { return systemNo == 1; });
    dlg.OnDelete();
    EXPECT_EQ(dlg.GetTableCount(), 2);
    EXPECT_EQ(t.env.ui().Calls().back().text, FormatResString(7127, {FormatResString(7126, {1})}));
    dlg.SetTableInUse({});
    t.env.ui().QueueAnswer(IDCANCEL);
    dlg.OnDelete();
    EXPECT_EQ(dlg.GetTableCount(), 2);
    dlg.OnDelete();
    EXPECT_EQ(dlg.GetTableCount(), 1);
    EXPECT_EQ(dlg.GetSelected(), 0);

    // Switching tables stores the grid first; a repeat keeps the old selection.
    dlg.OnAdd();
    dlg.Grid()->SetTextMatrix(1, 2, QStringLiteral("7"));
    dlg.OnSelectTable(0);
    EXPECT_EQ(dlg.GetSelected(), 1);
    EXPECT_EQ(dlg.List()->currentRow(), 1);
    dlg.Grid()->SetTextMatrix(1, 2, QStringLiteral("8"));
    dlg.OnSelectTable(0);
    EXPECT_EQ(dlg.GetSelected(), 0);
    EXPECT_EQ(dlg.Table(1).GetText(0, 1), FormatResString(7068, {8}));

    dlg.accept();
    ASSERT_EQ(t.root.GetOmraLists().size(), 2u);
    EXPECT_EQ(t.root.GetOmraLists()[1]->GetSystemNo(), 1);
    EXPECT_EQ(t.root.GetSensorMapList()->GetOmraLists(), t.root.GetOmraLists());
}

// A project left without tables (a plan workbook listed none) gets an
// empty first table, system 0, from Add; OK hands it to the project.
TEST(UnitTableDialog, AddWithoutTablesStartsAnEmptyFirstTable)
{
    Tables t;
    t.root.SetOmraLists({});
    CDlgRegTLXOmra dlg(&t.root);
    ASSERT_EQ(dlg.GetTableCount(), 0);
    dlg.OnAdd();
    ASSERT_EQ(dlg.GetTableCount(), 1);
    EXPECT_EQ(dlg.GetSelected(), 0);
    EXPECT_EQ(dlg.Table(0).GetSystemNo(), 0);
    EXPECT_EQ(dlg.List()->item(0)->text(), FormatResString(7126, {0}));
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(0, 0), FormatResString(7126, {0}));
    dlg.Grid()->SetTextMatrix(1, 1, QStringLiteral("5"));
    dlg.accept();
    ASSERT_EQ(t.root.GetOmraLists().size(), 1u);
    EXPECT_EQ(t.root.GetOmraLists()[0]->GetSystemNo(), 0);
    EXPECT_EQ(t.root.GetOmraLists()[0]->GetText(0, 0), FormatResString(7068, {5}));
}

TEST(UnitTableDialog, ATableThatAPlanOfTheProjectUsesStaysWithoutBeingTold)
{
    Tables t;
    CTLXOmraListOwner lists;
    for (int systemNo : {0, 2, 4})
        lists.push_back(std::make_unique<CTLXOmraList>(systemNo));
    t.root.SetOmraLists(std::move(lists));
    t.root.GetSensorMapList()->AddMap(4);
    CDlgRegTLXOmra dlg(&t.root);
    ASSERT_EQ(dlg.GetTableCount(), 3);

    // The plan's table is refused with the message; the other one goes
    // after the question.
    dlg.OnSelectTable(2);
    dlg.OnDelete();
    EXPECT_EQ(dlg.GetTableCount(), 3);
    ASSERT_EQ(t.env.ui().Calls().size(), 1u);
    EXPECT_EQ(t.env.ui().Calls()[0].text, FormatResString(7127, {FormatResString(7126, {4})}));
    t.env.ui().QueueAnswer(IDOK);
    dlg.OnSelectTable(1);
    dlg.OnDelete();
    ASSERT_EQ(dlg.GetTableCount(), 2);
    EXPECT_EQ(dlg.Table(1).GetSystemNo(), 4);
}

TEST(UnitTableDialog, HardwareReadFillsTheBoardRows)
{
    Tables t;
    CMultiTLXInterface* multi = CDAQ::GetMultiInterface();
    // Two units on board 2, one on board 3 and one on board 0 (no row).
    FillModel(multi->GetChannelManager(), {{2, QStringLiteral("00021")}, {2, QStringLiteral("00022")},
                                           {3, QStringLiteral("00031")}, {0, QStringLiteral("00001")}});
    const CScopedHook ready = InstallHook(SetAcqReadyCheck, [](int, int) { return TRUE; });
    CDlgRegTLXOmra dlg(&t.root);
    dlg.OnReadHardware();
    CDAQ::Release();
    EXPECT_TRUE(dlg.Grid()->GetTextMatrix(1, 1).isEmpty()); // cleared
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 1), "00021");
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 2), "00022");
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(3, 1), "00031");
    EXPECT_TRUE(dlg.Grid()->GetTextMatrix(3, 2).isEmpty());
    ASSERT_EQ(t.env.ui().Calls().size(), 1u);
    EXPECT_EQ(t.env.ui().Calls()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION)); // the read is done
}

// ---------------------------------------------------------------- unit status

TEST(UnitStatusDialog, ChainOfTwoUnitsFillsOneRow)
{
    testing_support::TestEnvironment env;
    CMultiTLXInterface daq;
    // Two units on slot 3, chain 0; the second one's status bit is set.
    FillModel(daq.GetChannelManager(), {{3, QStringLiteral("00012")}, {3, QStringLiteral("00013")}}, 1);
    CDlgOmraStatus::CModal modal(&daq, nullptr);
    CMSFlexGrid* grid = modal.Dialog().Grid();
    ASSERT_EQ(grid->GetRows(), 2);
    EXPECT_EQ(grid->GetCols(), 9);
    EXPECT_EQ(grid->GetTextMatrix(0, 0), "Slot - Chain");
    EXPECT_EQ(grid->GetTextMatrix(0, 1), "OMRA 1");
    EXPECT_EQ(grid->GetTextMatrix(0, 4), "OMRA 2");
    EXPECT_EQ(grid->GetTextMatrix(1, 0), "Slot 3 - Chain A");
    const QStringList cells = {"00012\n#1", "00012\n#2", "00013\n#1", "00013\n#2"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(grid->GetTextMatrix(1, k + 1), cells[k]) << k;
    EXPECT_TRUE(grid->GetTextMatrix(1, 5).isEmpty());
    const QColor green = ColorFromRef(CDlgOmraStatus::kGreen);
    const QColor yellow = ColorFromRef(CDlgOmraStatus::kYellow);
    EXPECT_EQ(grid->Model()->Style(1, 1).back, green);
    EXPECT_EQ(grid->Model()->Style(1, 2).back, green);
    EXPECT_EQ(grid->Model()->Style(1, 3).back, yellow);
    EXPECT_EQ(grid->Model()->Style(1, 4).back, yellow);
    EXPECT_TRUE(modal.Dialog().IsMarked());
    EXPECT_EQ(modal.Dialog().GreenSwatch()->GetBackColor(), CDlgOmraStatus::kGreen);
}

TEST(UnitStatusDialog, OneModelessWindow)
{
    testing_support::TestEnvironment env;
    CMultiTLXInterface daq;
    CDlgOmraStatus* first = CDlgOmraStatus::CreateInstance(&daq, nullptr);
    CDlgOmraStatus* second = CDlgOmraStatus::CreateInstance(&daq, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(CDlgOmraStatus::GetInstance(), first);
    CDlgOmraStatus::DestroyInstance();
    EXPECT_EQ(CDlgOmraStatus::GetInstance(), nullptr);
}

TEST(UnitStatusDialog, RefreshShowsTheUnitsOfTheHardware)
{
    SimFixture sim({8, 8});
    CMultiTLXInterface daq;
    ASSERT_EQ(daq.AddUnit(), 1);
    CDlgOmraStatus dlg(&daq, 1, nullptr);
    auto cells = [&] {
        int n = 0;
        for (int r = 1; r < dlg.Grid()->GetRows(); ++r)
            for (int c = 1; c < 9; ++c)
                n += dlg.Grid()->GetTextMatrix(r, c).isEmpty() ? 0 : 1;
        return n;
    };
    // Eight channels of the first unit; the second appears after Refresh.
    EXPECT_EQ(cells(), 8);
    ASSERT_EQ(daq.AddUnit(), 1);
    EXPECT_EQ(cells(), 8);
    dlg.RefreshButton()->click();
    EXPECT_EQ(cells(), 16);
}

TEST(UnitTablePicker, TickedTablesAreTheResult)
{
    Tables t;
    auto second = std::make_unique<CTLXOmraList>(4);
    second->SetText(1, 2, QStringLiteral("00042"));
    std::vector<std::unique_ptr<CTLXOmraList>> lists;
    lists.push_back(std::make_unique<CTLXOmraList>(0));
    lists.push_back(std::move(second));
    t.root.SetOmraLists(std::move(lists));

    CDlgRegSlotGroup dlg(&t.root);
    ASSERT_EQ(dlg.List()->count(), 2);
    EXPECT_EQ(dlg.List()->item(1)->text(), FormatResString(7126, {4}));
    dlg.List()->setCurrentRow(1);
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 3), "00042");
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(0, 0), FormatResString(7126, {4}));

    // Nothing ticked: said, and the dialog stays.
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(t.env.ui().Calls().size(), 1u);
    EXPECT_EQ(t.env.ui().Calls()[0].text, ResString(6259));
    dlg.List()->item(1)->setCheckState(Qt::Checked);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetResult(), std::vector<int>{1});
}

TEST(AcquisitionReadiness, ConnectionOfferedWhenNoUnitIsRegistered)
{
    SimFixture sim({8});
    // The user closes the connection dialog without connecting: not ready.
    CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(ConnectTLXSystem(0, 0, nullptr));
    // Now the user connects a unit in the dialog: ready, with its model.
    runner.Replace(SetDialogRunner, [](QDialog& d) {
        if (auto* c = dynamic_cast<CDlgTLXConnection*>(&d))
            c->OnConnect();
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(MakeAcqSystemReady(0, 0));
    CMultiTLXInterface* multi = CDAQ::GetMultiInterface();
    EXPECT_EQ(multi->GetUnitCount(), 1);
    EXPECT_EQ(multi->GetChannelManager().GetChannels().GetSize(), 8);
    // Asked to open the units again, the user declines: still ready.
    runner.Replace(SetDialogRunner, [](QDialog& d) {
        EXPECT_NE(dynamic_cast<CDlgConfirmInitHardware*>(&d), nullptr);
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(ConnectTLXSystem(0, 1, nullptr));
    runner.Restore();
    CDAQ::Release();
}
