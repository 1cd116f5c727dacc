// The experiment property dialog (pages, labels, view and edit mode, the
// project-modified request) and the experiment property list (the list
// from the channel database, the first row's tick, the failed connection,
// confirming with a document creator that fails or succeeds, Cancel).
#include "core/experiment/PropertyListFixture.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/ExpInfo.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/experiment/DlgExpProperty.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/experiment/RecordingParent.h"
#include "core/elements/ZuStringList.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/FlexGridEx.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <tuple>

namespace {

// ---------------------------------------------------------------- the property dialog

class ExpPropertyDialog : public ::testing::Test {
protected:
    ExpPropertyDialog()
    {
        // The pages hold 8 channels each, and 20 channels give two entries, up to channel 16.
        p.daq->SetChannelCount(20);
        for (const char* name : {"Body", "Roof"}) {
            auto* e = new CDAQExperiment(QString::fromLatin1(name), p.daq);
            p.daq->AddChild(e);
            CExpInfo& info = *e->GetExpInfo();
            info.SetSubsystemName(0, QString::fromLatin1(name));
            info.SetSubsystemName(1, QStringLiteral("Cabin"));
            // Both experiments get the same texts, so the dialog opened for the two has one common
            // text to show in each field.
            info.SetComment(QStringLiteral("comment"));
            info.SetInfo1(QStringLiteral("one"));
            experiments.Add(e);
        }
        // Bundle number 2 at position 0 on channel 8 (0-based).
        First().GetSensorGroup(0)->AddMember(Member("S1", 2, 0, 8));
    }
    // The body runs before the members are destroyed. The dialog and what it left to deleteLater()
    // are gone while the project, the experiments and the parent still exist.
    ~ExpPropertyDialog() override
    {
        CDlgExpProperty::DestroyInstance(&parent);
        Settle();
    }
    // Both elements of the list were made as CDAQExperiment in the constructor, so the cast gives
    // a valid pointer.
    CExpInfo& First() { return *dynamic_cast<CDAQExperiment*>(experiments[0])->GetExpInfo(); }

    CDlgExpProperty* Open(int mode)
    {
        // Null while the parent still has a dialog. Open() passes it on, and the tests stop there
        // with ASSERT_NE.
        CDlgExpProperty* dlg = CDlgExpProperty::CreateModeless(&parent, &parent);
        if (!dlg)
            return nullptr;
        // The mode, both projects and the experiments are set before Create(), which builds the
        // fields and the pages from them.
        dlg->m_nMode = mode;
        dlg->SetRootProject(p.root);
        dlg->SetDaqProject(p.daq);
        dlg->SetExperiments(experiments);
        dlg->Create();
        dlg->show();
        return dlg;
    }

    // Declared first and so destroyed last: the list below it refers to experiments inside this
    // project.
    PropertyListProject p;
    CMElementList experiments;
    RecordingParent parent;
};

TEST_F(ExpPropertyDialog, TwentyChannelsGiveTwoPagesAndTheSecondShowsTheBundlePosition)
{
    CDlgExpProperty* dlg = Open(CDlgExpProperty::kModeEditTexts);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(CDlgExpProperty::CreateModeless(&parent, &parent), nullptr) << "one dialog per opener";
    ASSERT_EQ(dlg->PageBox()->count(), 2);
    EXPECT_EQ(dlg->PageBox()->itemText(0), QStringLiteral("Ch1 - Ch8"));
    // The second page ends at channel 16, not at 20.
    EXPECT_EQ(dlg->PageBox()->itemText(1), QStringLiteral("Ch9 - Ch16"));
    EXPECT_EQ(dlg->ChannelGrid()->GetTextMatrix(2, 1), QString()) << "page 1 first";
    // The sensor sits on channel 8 counted from 0, which is "Ch 9", the first column of the second
    // page. On the first page the same cell is empty.
    dlg->PageBox()->setCurrentIndex(1);
    EXPECT_EQ(dlg->ChannelGrid()->GetTextMatrix(0, 1), QStringLiteral("Ch 9"));
    // The bundle number and the position are both shown counted from 1: 2 and 0 become "3-1".
    EXPECT_EQ(dlg->ChannelGrid()->GetTextMatrix(2, 1), QStringLiteral("3-1"));
    EXPECT_EQ(dlg->SubsystemGrid()->GetTextMatrix(2, 1), QStringLiteral("Body"));
    EXPECT_EQ(dlg->CommentEdit()->text(), QStringLiteral("comment"));
}

TEST_F(ExpPropertyDialog, SubsystemGridCannotBeEditedOrCleared)
{
    CDlgExpProperty* dlg = Open(CDlgExpProperty::kModeEditTexts);
    ASSERT_NE(dlg, nullptr);
    // Both callbacks must be set before the loop calls them; an empty one would also mean that
    // nothing refuses the edit.
    ASSERT_TRUE(dlg->SubsystemGrid()->m_beginEditCallback && dlg->SubsystemGrid()->m_deleteCallback);
    for (int row = 1; row < dlg->SubsystemGrid()->GetRows(); ++row)
        for (int col = 1; col < 5; ++col) {
            // The cell is packed into one number, column times 65536 plus row: column 2 in row 1
            // is 131073. The answer 0 refuses the edit or the deletion.
            EXPECT_EQ(dlg->SubsystemGrid()->m_beginEditCallback(col * 65536 + row, 0), 0);
            EXPECT_EQ(dlg->SubsystemGrid()->m_deleteCallback(col * 65536 + row, 0), 0);
        }
}

TEST_F(ExpPropertyDialog, ViewModeIsReadOnlyAndWritesNothing)
{
    CDlgExpProperty* dlg = Open(CDlgExpProperty::kModeViewOnly);
    ASSERT_NE(dlg, nullptr);
    for (QLineEdit* e : {dlg->DateEdit(), dlg->CommentEdit(), dlg->TextEdit(1), dlg->TextEdit(2), dlg->TextEdit(3)})
        EXPECT_TRUE(e->isReadOnly());
    // Read-only stops the user, not setText(). The field really holds another text now, and OnOK()
    // has to ignore it because of the mode.
    dlg->CommentEdit()->setText(QStringLiteral("changed"));
    dlg->OnOK();
    EXPECT_EQ(First().GetComment(), QStringLiteral("comment"));
    EXPECT_EQ(parent.Count(Msg::SetModified), 0);
    EXPECT_EQ(CDlgExpProperty::GetInstance(&parent), nullptr) << "OK ends the dialog";
}

TEST_F(ExpPropertyDialog, EditModeTellsTheParentOnlyOfAChange)
{
    CDlgExpProperty* dlg = Open(CDlgExpProperty::kModeEditTexts);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->CommentEdit()->isReadOnly());
    // OK without an edit: comparing the texts must show no difference, or each look at the dialog
    // would mark the project as modified.
    dlg->OnOK();
    EXPECT_EQ(parent.Count(Msg::SetModified), 0) << "nothing changed";
    Settle();

    dlg = Open(CDlgExpProperty::kModeEditTexts);
    ASSERT_NE(dlg, nullptr);
    dlg->TextEdit(3)->setText(QStringLiteral("three"));
    dlg->OnOK();
    // One message for the whole dialog, although the text went into two experiments.
    ASSERT_EQ(parent.Count(Msg::SetModified), 1);
    EXPECT_EQ(std::get<1>(parent.messages.back()), 1u);
    // The new text is written to each of the experiments, not just to the first. The fields that
    // were not edited keep their contents.
    for (CMElement* e : experiments) {
        const CExpInfo& info = *dynamic_cast<CDAQExperiment*>(e)->GetExpInfo();
        EXPECT_EQ(info.GetInfo3(), QStringLiteral("three"));
        EXPECT_EQ(info.GetComment(), QStringLiteral("comment"));
    }
}

TEST_F(ExpPropertyDialog, TakeOverButtonFollowsTheOption)
{
    CDlgExpProperty* dlg = Open(CDlgExpProperty::kModeViewOnly);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->TakeOverButton()->isEnabled());
    // The parent can have one dialog at a time, so the first has to go before the next Open().
    CDlgExpProperty::DestroyInstance(&parent);
    ASSERT_TRUE(WriteOptionInt(ExpPropertyIds::TakeOverOption, 1));
    dlg = Open(CDlgExpProperty::kModeEditTexts);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->TakeOverButton()->isEnabled());
}

// ---------------------------------------------------------------- the property list

class ExpPropertyListDialog : public ::testing::Test {
protected:
    ExpPropertyListDialog()
    {
        // Cabin and Body each on a bundle of their own unit.
        p.AddUnit(QStringLiteral("1001"), 0);
        // The number is where the unit's channels begin. Channel 0 of unit 1002 is thus channel 8
        // of the measurement, and channel 0 of unit 1001 stays 0.
        p.AddUnit(QStringLiteral("1002"), 8);
        p.AddBundle(QStringLiteral("1001-A"), {"A1", "A2"});
        p.AddBundle(QStringLiteral("1002-A"), {"C1", "C2"});
        // The entry names the subsystem, the unit, the channel within the unit counted from 0, and
        // the sensor. Each subsystem thus gets two sensors.
        p.AddEntry(QStringLiteral("Cabin"), QStringLiteral("1001"), 0, QStringLiteral("A1"));
        p.AddEntry(QStringLiteral("Cabin"), QStringLiteral("1001"), 1, QStringLiteral("A2"));
        p.AddEntry(QStringLiteral("Body"), QStringLiteral("1002"), 0, QStringLiteral("C1"));
        p.AddEntry(QStringLiteral("Body"), QStringLiteral("1002"), 1, QStringLiteral("C2"));
    }
    ~ExpPropertyListDialog() override
    {
        // The dialog goes first, while its hooks and the project still exist. The hooks follow
        // before the members they refer to are destroyed.
        CDlgExpProperty2::DestroyInstance(&parent);
        m_creator.Restore();
        m_ready.Restore();
        Settle();
    }

    CDlgExpProperty2* Open()
    {
        CDlgExpProperty2* dlg = CDlgExpProperty2::CreateModeless(&parent, &parent);
        if (!dlg)
            return nullptr;
        // The project and the units are set before Create(), which fills the list from the channel
        // database.
        dlg->GetTarget().m_pProject = p.daq;
        dlg->GetData().SetChannelManager(&p.units);
        dlg->Create();
        dlg->show();
        return dlg;
    }
    // Makes the measurements of a confirmed dialog in place of the program.
    void CreateDocuments(CDlgExpProperty2::DocumentCreator creator)
    {
        // Takes the place of the creator given before, so a test can change it while the dialog
        // stays open.
        m_creator.Replace(&CDlgExpProperty2::SetDocumentCreator, std::move(creator));
    }

    PropertyListProject p;
    RecordingParent parent;
    // The hook below reads this through the captured this at each call, so a test can set it to
    // FALSE just before Open().
    BOOL connected = TRUE;

private:
    // Stands after connected, so that the flag has its value before the hook can be asked.
    CScopedHook m_ready = InstallHook(SetAcqReadyCheck, [this](int, int) { return connected; });
    CScopedHook m_creator;
};

TEST_F(ExpPropertyListDialog, ListsTheTargetAndTheDatabaseSubsystemsTicked)
{
    CDlgExpProperty2* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    QTreeWidget* list = dlg->List();
    // The target subsystem, Cabin, comes first, followed by the others from the database. The
    // tests below rely on row 0 being Cabin and row 1 being Body.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Subsystem"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Cabin"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("0.00000"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Body"));
    // The number of sensors in the row's group: C1 and C2.
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("2"));
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_TRUE(p.env.ui().Calls().empty()) << "every entry was placed";
    // Without the table and pictures windows their buttons stay off.
    EXPECT_FALSE(dlg->TableButton()->isEnabled());
    EXPECT_FALSE(dlg->PicturesButton()->isEnabled());
}

TEST_F(ExpPropertyListDialog, ChannelDatabaseReportIsShownOncePerSubsystem)
{
    // No unit 7777 was added, so neither entry can be placed. Both name the same channel, 2
    // counted from 0, which the report gives once as "7777-3".
    p.AddEntry(QStringLiteral("Body"), QStringLiteral("7777"), 2, QStringLiteral("C9"));
    p.AddEntry(QStringLiteral("Body"), QStringLiteral("7777"), 2, QStringLiteral("C8"));
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(p.env.ui().Calls().size(), 1u);
    EXPECT_TRUE(p.env.ui().Calls()[0].text.endsWith(QStringLiteral("##### OMRA CH NOT FOUND #####\nOMRA SN: 7777-3\n\n")))
        << p.env.ui().Calls()[0].text.toStdString();
}

TEST_F(ExpPropertyListDialog, FirstRowTicksItselfAgain)
{
    CDlgExpProperty2* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    QTreeWidget* list = dlg->List();
    // The tick is put back while the change is being handled, so it can be read at once. The first
    // row is the target that the others are measured against and cannot be left out.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    // The record behind the row must agree with the box, since the later steps read the record.
    EXPECT_EQ(dlg->GetData().GetAt(0)->m_bTicked, 1);
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(dlg->GetData().GetAt(1)->m_bTicked, 0);
}

TEST_F(ExpPropertyListDialog, FailedConnectionLeavesOnlyAddRemoveAndCancel)
{
    // Has to be set before Open(), because the connection is tested while the dialog is being set
    // up.
    connected = FALSE;
    CDlgExpProperty2* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->List()->topLevelItemCount(), 0);
    // The widgets are of different classes, so the list needs its element type spelled out; it
    // could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->List(), dlg->UnitStatusButton(), dlg->TableButton(),
                                                      dlg->PicturesButton(), dlg->CopyButton(), dlg->DateEdit(),
                                                      dlg->CommentEdit(), dlg->TextEdit(2), dlg->OkButton()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->AddButton(), dlg->RemoveButton(), dlg->CancelButton()})
        EXPECT_TRUE(w->isEnabled());
}

TEST_F(ExpPropertyListDialog, FailedCreationShowsTheDialogAgain)
{
    // No document: the dialog says so. A failed set-up: the document has
    // shown its message already, the dialog adds none.
    struct Case {
        int result;
        UINT message; // 0: no message
    };
    // A result of 0 means that there is no document, -1 that its set-up failed. Both keep the
    // dialog, and just the first adds a message.
    for (const Case c : {Case{0, ExpPropertyListIds::NoDocument}, Case{-1, 0}}) {
        int calls = 0;
        // Captures locals of this pass by reference. The next pass, or the creator set after the
        // loop, replaces it before OnOK() runs again.
        CreateDocuments([&](CDaqProject&, const CExpInfoList&) {
            ++calls;
            return c.result;
        });
        // The second pass finds the dialog left by the first, which also shows that it can be
        // confirmed again after a failure.
        CDlgExpProperty2* dlg = CDlgExpProperty2::GetInstance(&parent);
        if (!dlg)
            dlg = Open();
        ASSERT_NE(dlg, nullptr);
        // Drops what was shown earlier, so that the count below covers OnOK() alone.
        p.env.ui().Clear();
        dlg->OnOK();
        EXPECT_EQ(calls, 1);
        if (c.message != 0) {
            ASSERT_EQ(p.env.ui().Calls().size(), 1u);
            EXPECT_EQ(p.env.ui().Calls()[0].text, ResString(c.message));
        } else {
            EXPECT_TRUE(p.env.ui().Calls().empty());
        }
        EXPECT_TRUE(dlg->isVisible()) << c.result;
        EXPECT_EQ(CDlgExpProperty2::GetInstance(&parent), dlg) << "still registered";
    }
    // A creator that succeeds ends the dialog; it was given Body against Cabin.
    CExpInfoList made;
    CreateDocuments([&](CDaqProject& project, const CExpInfoList& records) {
        EXPECT_EQ(&project, p.daq);
        // The records are gathered for the checks below, which run when the dialog has already
        // ended.
        for (const CExpInfo& r : records)
            made.AddTail(r);
        return 1;
    });
    CDlgExpProperty2::GetInstance(&parent)->OnOK();
    EXPECT_EQ(CDlgExpProperty2::GetInstance(&parent), nullptr);
    // Two rows make one record: Body as subsystem 0 against Cabin, the first row, as subsystem 1.
    // The sensor groups keep the same order, so group 1 starts with Cabin's channel 0.
    ASSERT_EQ(made.GetCount(), 1);
    EXPECT_EQ(made.begin()->GetSubsystemName(0), QStringLiteral("Body"));
    EXPECT_EQ(made.begin()->GetSubsystemName(1), QStringLiteral("Cabin"));
    EXPECT_EQ(made.begin()->GetSensorGroup(0)->GetMemberCount(), 2);
    EXPECT_EQ(made.begin()->GetSensorGroup(1)->GetMemberChannel(0), 0);
}

TEST_F(ExpPropertyListDialog, FailedCheckKeepsTheDialogOpenWithoutCreating)
{
    int calls = 0;
    // Returns 1 on a first call, which would count as success; a creator reached by mistake would
    // thus end the dialog and fail the last check as well.
    CreateDocuments([&](CDaqProject&, const CExpInfoList&) { return ++calls; });
    CDlgExpProperty2* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // Only Cabin is left ticked. A measurement needs another subsystem besides the target, so the
    // check stops before the creator is called.
    dlg->List()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    dlg->OnOK();
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(p.env.ui().Calls().size(), 1u);
    EXPECT_EQ(p.env.ui().Calls()[0].text, ResString(ExpPropertyListIds::TooFewSubsystems));
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(ExpPropertyListDialog, CancelTellsTheParentAndEndsTheDialog)
{
    CDlgExpProperty2* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    dlg->OnCancel();
    ASSERT_EQ(parent.Count(CDlgExpProperty2::kCancelledMessage), 1);
    // WPARAM 2 stands for the cancelled dialog, and LPARAM carries the address of its opener.
    EXPECT_EQ(std::get<1>(parent.messages.back()), 2u);
    EXPECT_EQ(std::get<2>(parent.messages.back()), reinterpret_cast<LPARAM>(&parent));
    EXPECT_EQ(CDlgExpProperty2::GetInstance(&parent), nullptr);
    EXPECT_NE(Open(), nullptr) << "the command can open it again";
}

TEST_F(ExpPropertyListDialog, RemoveKeepsTheFirstRow)
{
    CDlgExpProperty2* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // Both rows are selected, so the removal has to pass over row 0 itself; it does not refuse the
    // whole selection.
    dlg->List()->selectAll();
    dlg->OnRemove();
    ASSERT_EQ(dlg->List()->topLevelItemCount(), 1);
    EXPECT_EQ(dlg->List()->topLevelItem(0)->text(0), QStringLiteral("Cabin"));
}

TEST_F(ExpPropertyListDialog, AddTakesTheChosenSubsystemWithItsGroupFromTheDatabase)
{
    p.root->GetSubsystemTable()->Add(QStringLiteral("Body"));
    p.root->GetSubsystemTable()->Add(QStringLiteral("Floor-F"));
    p.AddUnit(QStringLiteral("1003"), 4);
    p.AddBundle(QStringLiteral("1003-A"), {"F1"});
    CDlgExpProperty2* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // The database's Floor entries come after the list was made.
    p.AddEntry(QStringLiteral("Floor"), QStringLiteral("1003"), 0, QStringLiteral("F1"));
    p.env.ui().Clear();

    // The picker does not block: OnAdd() returns with it open, and the test works on it through
    // Picker().
    dlg->OnAdd();
    CDlgSelectSubsystem* picker = dlg->Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetSubsystems(), (QStringList{QStringLiteral("Body"), QStringLiteral("Floor")}))
        << "names without their wave signs";
    EXPECT_FALSE(picker->IsWaveTypeChoiceEnabled());
    ASSERT_TRUE(picker->SelectSubsystem(QStringLiteral("Floor")));
    // Accepting adds the row but leaves the picker open for a further choice, so the same pointer
    // serves again below.
    picker->accept();
    ASSERT_EQ(dlg->List()->topLevelItemCount(), 3);
    EXPECT_EQ(dlg->List()->topLevelItem(2)->text(0), QStringLiteral("Floor"));
    // Unit 1003 begins at channel 4 and F1 is on its channel 0, which gives 4.
    EXPECT_EQ(dlg->GetData().GetAt(2)->GetGroup()->GetMemberChannel(0), 4);
    EXPECT_TRUE(p.env.ui().Calls().empty());

    // A listed name is refused with a message; the picker stays open.
    ASSERT_TRUE(picker->SelectSubsystem(QStringLiteral("Body")));
    picker->accept();
    EXPECT_EQ(dlg->List()->topLevelItemCount(), 3);
    ASSERT_EQ(p.env.ui().Calls().size(), 1u);
    EXPECT_EQ(p.env.ui().Calls()[0].text, FormatResString(ExpPropertyListIds::AlreadyListed, {QStringLiteral("Body")}));
    EXPECT_EQ(dlg->Picker(), picker);

    // Rejecting is what ends the picker, as Picker() then shows.
    picker->reject();
    EXPECT_EQ(dlg->Picker(), nullptr);
    Settle();
}

TEST_F(ExpPropertyListDialog, SensorTableConfirmationReplacesEveryGroup)
{
    int opened = 0, destroyed = 0;
    CDlgExpProperty2::Hooks hooks;
    hooks.openSensorTable = [&](CDlgExpProperty2&) { ++opened; };
    hooks.makeSensorGroup = [](CDlgExpProperty2&, const QString& name) {
        auto g = std::make_unique<CSensorGroup>();
        // Cabin gets channel 14 and the others 15, so a mix-up of the rows would show. X is added
        // first but expected at index 1, behind Y on the lower channel 13.
        g->AddMember(Member("X", -1, 0, name == QLatin1String("Cabin") ? 14 : 15));
        g->AddMember(Member("Y", -1, 1, 13));
        return g;
    };
    hooks.destroySensorTable = [&](CDlgExpProperty2&) { ++destroyed; };
    const CScopedHook dialogHooks = InstallHook(&CDlgExpProperty2::SetHooks, hooks);
    CDlgExpProperty2* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->TableButton()->isEnabled());
    // Unticked on purpose: a confirmed table has to reach this row too.
    dlg->List()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    dlg->OnTable();
    EXPECT_EQ(opened, 1);

    // WPARAM tells how the table ended: 2 for cancelled, 1 for confirmed. After the 2, Body still
    // has its first sensor on channel 8 from the database.
    SendMessage(dlg, CDlgExpProperty2::kSensorTableMessage, 2, 0);
    EXPECT_EQ(dlg->GetData().GetAt(1)->GetGroup()->GetMemberChannel(0), 8) << "a cancelled table changes nothing";
    SendMessage(dlg, CDlgExpProperty2::kSensorTableMessage, 1, 0);
    EXPECT_EQ(dlg->GetData().GetAt(0)->GetGroup()->GetMemberChannel(1), 14);
    EXPECT_EQ(dlg->GetData().GetAt(1)->GetGroup()->GetMemberChannel(1), 15) << "unticked rows too";
    EXPECT_EQ(dlg->List()->topLevelItem(1)->text(2), QStringLiteral("2"));

    // Destroyed here and not left to the fixture, whose destructor runs after the test's hooks and
    // counters are gone.
    CDlgExpProperty2::DestroyInstance(&parent);
    EXPECT_EQ(destroyed, 1) << "the table goes with the dialog";
}

TEST_F(ExpPropertyListDialog, PicturesAndTheirCheckGoThroughTheirHooks)
{
    QStringList shown;
    QStringList checked;
    CDlgExpProperty2::Hooks hooks;
    hooks.showPictures = [&](const QString& name, QWidget*) { shown << name; };
    hooks.checkPictures = [&](const CZuSubsystemTable& names, QWidget*) { checked = names.Names(); };
    // The hooks for the sensor table stay empty. That keeps its button off while the one for the
    // pictures is on: each button depends on its own hook.
    const CScopedHook dialogHooks = InstallHook(&CDlgExpProperty2::SetHooks, hooks);
    p.root->GetSubsystemTable()->Add(QStringLiteral("Floor"));
    CDlgExpProperty2* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->PicturesButton()->isEnabled());
    EXPECT_FALSE(dlg->TableButton()->isEnabled());

    // For the pictures the subsystem picker runs modally, so the choice is made inside the runner.
    // Without a picker or without Body in it, the dialog is rejected and no picture is shown.
    CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        auto* picker = dynamic_cast<CDlgSelectSubsystem*>(&d);
        if (!picker || !picker->SelectSubsystem(QStringLiteral("Body")))
            return int(QDialog::Rejected);
        picker->accept();
        return int(QDialog::Accepted);
    });
    dlg->OnPictures();
    runner.Restore();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Body")});

    // A third, unticked row is left out of the check.
    dlg->GetData().AddSubsystem(QStringLiteral("Floor"), 0, nullptr)->m_bTicked = 0;
    // The pictures are checked on the way to the creation, so OnOK() needs a creator; the 1 lets
    // it finish.
    CreateDocuments([](CDaqProject&, const CExpInfoList&) { return 1; });
    dlg->OnOK();
    EXPECT_EQ(checked, (QStringList{QStringLiteral("Cabin"), QStringLiteral("Body")}));
}

} // namespace
