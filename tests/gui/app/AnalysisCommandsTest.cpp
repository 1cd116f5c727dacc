// The analysis commands of the main frame: identification, the single
// subsystem chooser, duplicates, new analysis projects by the order-tracking
// option, requests for analysis projects that left the project, the result
// chooser and the result popup.
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisFolders.h"
#include "platform/ScopedHook.h"
#include "gui/app/Features.h"
#include "core/bands/OctaveManager.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/elements/ElementKinds.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/analysis/CalcDialogs.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/measurement/RpmPages.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/project/ProjectDialogs.h"
#include "gui/ui/DlgRename.h"
#include "gui/ui/DlgSelectResultType.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/views/DlgCavPcView.h"
#include "gui/views/DlgCompSplBySingleIP.h"
#include "gui/views/DlgCompStAcSplBySingleIP.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>

using namespace app_testing;

namespace {

// Fixture shared by the tests below. They take the demo's projects (rpm, ot, daq), its root, the
// document and the recording user interface in env from the base class, so each test states just
// what it changes. Many checks compare the complete list of recorded messages, so one stray
// message fails them.
class AnalysisCommands : public DemoProjectTest {
protected:
    void SetUp() override
    {
        // The base class goes first because it sets up what the next line uses. The recorder is
        // then emptied, so that nothing recorded while the demo was being set up counts in the
        // exact message comparisons.
        DemoProjectTest::SetUp();
        env.ui().Clear();
    }
    void TearDown() override
    {
        // The chooser is reached through a static Get() and stays open after the command that
        // opened it has returned. It refers to a project, so it is closed while the demo project
        // still exists, before the base class takes that down.
        CDlgSelectCalcSubsystem::Close();
        DemoProjectTest::TearDown();
    }

    // A new analysis project of the root with its tab (of the DAQ project when given).
    CAnalysisProject* AddAnalysis(const QString& name, CDaqProject* of)
    {
        // Created with new and handed to the root. No test deletes it: one that wants it gone
        // calls RemoveProjectWithTab, which is the counterpart of the two Add calls below.
        auto* p = new CAnalysisProject(name);
        // The link to the DAQ project is kept as an ID and not as a pointer. With null no ID is
        // set, and the project stands for one without a DAQ project.
        if (of)
            p->SetDAQProjectID(of->GetID());
        // Project and tab are added as a pair. The rename test uses a project's index in the root
        // as its tab index, so one without the other would shift that match.
        root->AddProject(p);
        AddProjectTab(p);
        return p;
    }
};

// A rename to the name of another project is refused with the name, by
// both rename commands: the dialog stays open with the name typed, and the
// project, its tab and the document stay as they were. Two analysis
// projects of one name could not be told apart by name any more.
TEST_F(AnalysisCommands, RenameToTheNameOfAnotherProjectIsRefusedAndTheDialogStaysOpen)
{
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    const QString idle = QStringLiteral("Idle run A");
    // Builds a dialog runner that types the name and accepts. The name is captured by value
    // because the returned lambda is run after this call has ended; kept is a plain pointer, so
    // its vector must live as long as the hook. Null means that the text still shown is of no
    // interest.
    const auto renameTo = [&](const QString& name, std::vector<QString>* kept) {
        return [name, kept](QDialog& d) {
            // A cast to a reference throws std::bad_cast for any other dialog, so a command that
            // opens the wrong one cannot pass unnoticed.
            auto& rename = dynamic_cast<CDlgRename&>(d);
            rename.NameEdit()->setText(name);
            rename.accept();
            // accept() may refuse the name and leave the dialog open. The result then keeps its
            // initial value, Rejected, and that is how a refusal is told from a success here.
            if (rename.result() == QDialog::Accepted)
                return int(QDialog::Accepted);
            // Still open: what it shows now; then the user cancels.
            if (kept)
                kept->push_back(rename.NameEdit()->text());
            return int(QDialog::Rejected);
        };
    };
    // Each pass gives rpm the name first, then tries the same name on ot, and at the end renames
    // rpm again so that the next command starts with the name free.
    for (const UINT command : {Cmd::RenameProject, Cmd::RenameActiveProject}) {
        SCOPED_TRACE(command);
        SelectIn(app, rpm);
        {
            // The block ends the hook before the next runner is installed, so the two replacements
            // do not overlap.
            const CScopedHook runner = InstallHook(SetDialogRunner, renameTo(idle, nullptr));
            app.ExecuteCommand(command);
        }
        ASSERT_EQ(rpm->GetName(), idle);
        // The rename of rpm that has just succeeded is a change to the document. The flag is
        // cleared so that the check further down speaks of the refused rename alone.
        doc->SetModifiedFlag(FALSE);
        env.ui().Clear();

        SelectIn(app, ot);
        const QString before = ot->GetName();
        // Taken from the root and used as the tab index below, which relies on tabs and projects
        // having the same order.
        const int tab = root->IndexOfProject(ot);
        std::vector<QString> kept;
        {
            const CScopedHook runner = InstallHook(SetDialogRunner, renameTo(idle, &kept));
            app.ExecuteCommand(command);
        }
        EXPECT_EQ(env.ui().Messages(),
                  std::vector<QString>{QStringLiteral("Another project is named \"Idle run A\" already. Choose another name.")});
        EXPECT_EQ(kept, std::vector<QString>{idle});
        EXPECT_EQ(ot->GetName(), before);
        EXPECT_EQ(window->GetTabText(tab), before);
        EXPECT_FALSE(doc->IsModified());

        // Back to a name of its own for the next command.
        SelectIn(app, rpm);
        // The command's number goes into the name, so the two passes use different names and
        // neither meets the one left by the other.
        const CScopedHook runner = InstallHook(SetDialogRunner, renameTo(QStringLiteral("Run-up %1").arg(command), nullptr));
        app.ExecuteCommand(command);
        env.ui().Clear();
    }
}

// The counterpart of IdentificationListsTheMeasuredSubsystems: there a DAQ project supplies the
// subsystems to choose from, here there is none, and the command goes straight to the calculation.
TEST_F(AnalysisCommands, IdentificationWithoutADaqProjectRunsAtOnce)
{
    CAnalysisProject* external = AddAnalysis(QStringLiteral("External"), nullptr);
    // The revision question is switched on deliberately. If it were put, it would appear among the
    // messages, and the comparison with a single entry would fail.
    WriteOptionInt(FrameIds::OptAskRevise, 1);
    SelectIn(app, external);
    ASSERT_TRUE(app.UpdateCommand(Cmd::InputIdentification).m_enabled);
    app.ExecuteCommand(Cmd::InputIdentification);
    EXPECT_EQ(CDlgSelectCalcSubsystem::Get(), nullptr) << "no chooser";
    // Without input energies nothing can be identified: it says so at once,
    // without the revision question.
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(AnalysisIds::NoInputEnergyValue, {external->GetName()})});
}

// An analysis of external data computes nothing: its input energies are
// made empty, to take the external data, and its last word says so, with
// what was made, instead of that they have been made. An identification
// over input energies that hold no value says that nothing was computed,
// and why, instead of that the processing has finished.
TEST_F(AnalysisCommands, AnAnalysisOfExternalDataSaysNothingWasComputed)
{
    // With the revision question off, the message lists below hold the closing words of each
    // request and nothing else.
    WriteOptionInt(FrameIds::OptAskRevise, 0);
    UFImportPrompts prompts = GetUFImportPrompts();
    // The prompts are replaced by answers without dialogs. The band set is accepted as it is, and
    // the subsystem chooser does nothing, because the test itself later sends the message with the
    // chosen subsystems.
    prompts.bandSet = [](const COctaveManager&, COctaveManagerEx&) { return true; };
    prompts.subsystemChooser = [](UINT, CMElement*, const CZuSubsystemTable&) {};
    // RPM 1000 to 6000 by 50: 101 RPMs.
    prompts.rpmSetup = [](CRPMOptions& o) {
        // List mode makes the explicit RPM list count. The list is emptied first, since anything
        // already in it would add to the 101 values that the message must report.
        o.SetMode(CRPMOptions::kListMode);
        o.GetRpmList().RemoveAll();
        for (int r = 1000; r <= 6000; r += 50)
            o.GetRpmList().Add(static_cast<float>(r));
        return true;
    };
    const CScopedHook hook = InstallHook(SetUFImportPrompts, prompts);
    // New projects are appended, so the count before the command is also the index of the project
    // it makes. Several tests below rely on this.
    const int before = root->GetProjectCount();
    feature::NewExternalAnalysis(app);
    ASSERT_EQ(root->GetProjectCount(), before + 1);
    auto* external = dynamic_cast<CAnalysisProject*>(root->GetProjectAt(before));
    ASSERT_NE(external, nullptr);
    CZuSubsystemTable chosen;
    const CZuSubsystemTable* all = root->GetSubsystemTable();
    ASSERT_NE(all, nullptr);
    // Stops at the first subsystem that is not the target. The table then holds one entry, and the
    // target, which the request adds itself, makes the 2 in the expected message and the two
    // children of the energy folder.
    for (int i = 0; i < all->GetCount() && chosen.GetCount() == 0; ++i)
        if ((*all)[i] != root->GetTargetSubsystem())
            chosen.Add((*all)[i]);
    ASSERT_EQ(chosen.GetCount(), 1);
    QObject* frame = app.GetMainFrame()->Handle();
    env.ui().Clear();
    // The table travels in WPARAM and the project in LPARAM, both as bare addresses. The table is
    // a local of this test, so the request has to be finished with it when SendMessage returns.
    SendMessage(frame, Msg::AnalysisFromExternalData, reinterpret_cast<WPARAM>(&chosen), reinterpret_cast<LPARAM>(external));
    // The chosen subsystem and the target.
    EXPECT_EQ(env.ui().Messages(),
              std::vector<QString>{FormatResString(AnalysisIds::ExternalEnergiesEmpty, {external->GetName(), 2, 101})});
    CInputEnergyFolder* energies = external->FindInputEnergyFolder();
    ASSERT_NE(energies, nullptr);
    EXPECT_EQ(energies->GetChildCount(), 2);

    env.ui().Clear();
    // No table is passed for external data. The return value is 0 although nothing is computed, so
    // the outcome can be read from the message and the absent input power folder, not from the
    // result.
    EXPECT_EQ(SendMessage(frame, Msg::RunInputIdentification, 0, reinterpret_cast<LPARAM>(external)), 0);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(AnalysisIds::NoInputEnergyValue, {external->GetName()})});
    EXPECT_EQ(external->FindInputPowerFolder(), nullptr) << "nothing identified";
}

TEST_F(AnalysisCommands, WhileTheChooserIsOpenTheOtherChoosersDoNothing)
{
    SelectIn(app, rpm);
    // The command returns while the chooser is still open, which is what lets the test issue
    // further commands beside it.
    app.ExecuteCommand(Cmd::EnergyResponse);
    CDlgSelectCalcSubsystem* chooser = CDlgSelectCalcSubsystem::Get();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetProject(), rpm);
    EXPECT_EQ(chooser->windowTitle(), ResString(FrameIds::EnergyResponseTitle));
    CZuSubsystemTable inputs;
    // GetInputPowerSubsystems fills the table and returns its count. For the energy response the
    // chooser lists the subsystems with input power, while for identification it lists the
    // measured ones.
    ASSERT_EQ(rpm->GetInputPowerSubsystems(inputs), chooser->List()->count());

    // Both options are set before their commands are tried, so an option left off cannot be the
    // reason why nothing happens.
    WriteOptionInt(FrameIds::OptSplBySingleInput, 1);
    WriteOptionInt(FrameIds::OptStAcSplBySingleInput, 1);
    CAnalysisProject* fresh = AddAnalysis(QStringLiteral("Fresh"), daq);
    // One project that already has results and one that has none, each with four commands: in all
    // eight attempts the same chooser must stay open and keep the project it was opened for.
    for (CAnalysisProject* p : {ot, fresh}) {
        SelectIn(app, p);
        for (UINT id : {Cmd::InputIdentification, Cmd::EnergyResponse, Cmd::SplBySingleInput, Cmd::StAcSplBySingleInput}) {
            SCOPED_TRACE(id);
            app.ExecuteCommand(id);
            EXPECT_EQ(CDlgSelectCalcSubsystem::Get(), chooser);
            EXPECT_EQ(chooser->GetProject(), rpm);
        }
    }
    EXPECT_EQ(fresh->FindInputEnergyFolder(), nullptr) << "nothing identified";
    // Compares the recorded calls and not just their texts, so the commands must stay silent as
    // well as idle.
    EXPECT_TRUE(env.ui().Calls().empty());
}

TEST_F(AnalysisCommands, IdentificationListsTheMeasuredSubsystems)
{
    CAnalysisProject* fresh = AddAnalysis(QStringLiteral("Fresh"), daq);
    SelectIn(app, fresh);
    app.ExecuteCommand(Cmd::InputIdentification);
    CDlgSelectCalcSubsystem* chooser = CDlgSelectCalcSubsystem::Get();
    ASSERT_NE(chooser, nullptr);
    CZuSubsystemTable measured;
    daq->GetMeasuredSubsystems(measured);
    // Without this check two empty lists would compare equal below, and the test would pass
    // without having listed anything.
    ASSERT_GT(measured.GetCount(), 0);
    QStringList listed;
    for (int i = 0; i < chooser->List()->count(); ++i)
        listed << chooser->List()->item(i)->text();
    // Compares the names in sequence, so the chooser must also keep the order of the measured
    // table.
    EXPECT_EQ(listed, measured.Names());
    EXPECT_EQ(chooser->windowTitle(), ResString(FrameIds::IdentificationTitle));
}

// An identification or an energy response over RPM settings that give no
// RPM (a range whose end lies below its start, an empty list) computes
// nothing and says so, and why, instead of that the processing has
// finished; the project keeps what it held.
TEST_F(AnalysisCommands, ACalculationOverSettingsThatGiveNoRpmSaysNothingWasComputedAndWhy)
{
    WriteOptionInt(FrameIds::OptAskRevise, 0);
    CZuSubsystemTable measured;
    // Both tables must hold sources. Otherwise a request could be turned down for want of sources,
    // and the RPM settings would not be what is tested.
    ASSERT_GT(daq->GetMeasuredSubsystems(measured), 0);
    CZuSubsystemTable inputs;
    ASSERT_GT(rpm->GetInputPowerSubsystems(inputs), 0);
    // Two ways to reach zero RPMs. The range runs from 3000 to 2000 by 50, so its end is passed
    // before the first point; the list is in list mode with nothing added.
    const struct {
        const char* name;
        bool list;
    } cases[] = {{"the end below the start", false}, {"an empty list", true}};
    QObject* frame = app.GetMainFrame()->Handle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRPMOptions none;
        if (c.list) {
            none.SetMode(CRPMOptions::kListMode);
        } else {
            none.SetStartRpm(3000.0f);
            none.SetEndRpm(2000.0f);
            none.SetRpmStep(50.0f);
        }
        // The range message takes the end before the start: 2000.0 comes first and 3000.0 second,
        // the reverse of the order in which the options were set.
        const QString why = c.list ? FormatResString(AnalysisIds::NoRpmInList, {QStringLiteral("Fresh")})
                                   : FormatResString(AnalysisIds::NoRpmInRange, {QStringLiteral("Fresh"), 2000.0, 3000.0});
        // Made anew in each pass and removed again below, so the second case does not meet a
        // project of the same name that already carries the settings of the first.
        CAnalysisProject* fresh = AddAnalysis(QStringLiteral("Fresh"), daq);
        fresh->SetRPMOptions(none);
        env.ui().Clear();
        EXPECT_EQ(SendMessage(frame, Msg::RunInputIdentification, reinterpret_cast<WPARAM>(&measured),
                              reinterpret_cast<LPARAM>(fresh)),
                  0);
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{why});
        EXPECT_EQ(fresh->FindInputEnergyFolder(), nullptr) << "nothing identified";
        root->RemoveProjectWithTab(fresh);

        // The response of the demo's analysis over the same settings.
        const CRPMOptions kept = rpm->GetRPMOptions();
        rpm->SetRPMOptions(none);
        const int children = rpm->GetChildCount();
        env.ui().Clear();
        env.ui().QueueAnswer(IDYES); // a response of the same sources may go
        EXPECT_EQ(SendMessage(frame, Msg::RunHseaSolve, reinterpret_cast<WPARAM>(&inputs), reinterpret_cast<LPARAM>(rpm)),
                  0);
        const QString response = c.list ? FormatResString(AnalysisIds::NoRpmInList, {rpm->GetName()})
                                        : FormatResString(AnalysisIds::NoRpmInRange, {rpm->GetName(), 2000.0, 3000.0});
        // A question put to the user is recorded as a message too, so the single entry also shows
        // that the request is turned down before it asks whether the old response may go.
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{response});
        EXPECT_EQ(rpm->GetChildCount(), children);
        rpm->SetRPMOptions(kept);
    }
}

// A duplicate keeps the identified input powers and drops the input energies. The first check
// makes sure that the source has energies at all, since otherwise their absence in the copy would
// prove nothing.
TEST_F(AnalysisCommands, TheDuplicateIsACopyWithoutInputEnergies)
{
    ASSERT_NE(rpm->FindInputEnergyFolder(), nullptr);
    const int before = root->GetProjectCount();
    SelectIn(app, rpm);
    // No answer is queued here, and the recorder's default lets the copy go ahead. The cancelled
    // case further down has to queue IDCANCEL for that reason.
    app.ExecuteCommand(Cmd::DuplicateAnalysis);
    ASSERT_EQ(root->GetProjectCount(), before + 1);
    auto* copy = dynamic_cast<CAnalysisProject*>(root->GetProjectAt(before));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), QStringLiteral("Copy of ") + rpm->GetName());
    EXPECT_EQ(copy->FindInputEnergyFolder(), nullptr);
    EXPECT_NE(copy->FindInputPowerFolder(), nullptr);
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), before + 1);
    EXPECT_TRUE(doc->IsModified());

    // Cancelled at the question: nothing is copied.
    env.ui().QueueAnswer(IDCANCEL);
    app.ExecuteCommand(Cmd::DuplicateAnalysis);
    EXPECT_EQ(root->GetProjectCount(), before + 1);
}

// The prefix is put on again until the name is free. If the source is X, the first duplicate is
// "Copy of X"; the second finds that taken and becomes "Copy of Copy of X", although it is also
// made from X.
TEST_F(AnalysisCommands, ASecondDuplicateOfOneProjectGetsANameOfItsOwn)
{
    const int before = root->GetProjectCount();
    for (int i = 0; i < 2; ++i) {
        // Selected again in each pass, so both duplicates are made from the original whatever the
        // first one leaves selected.
        SelectIn(app, rpm);
        app.ExecuteCommand(Cmd::DuplicateAnalysis);
    }
    ASSERT_EQ(root->GetProjectCount(), before + 2);
    EXPECT_EQ(root->GetProjectAt(before)->GetName(), QStringLiteral("Copy of ") + rpm->GetName());
    EXPECT_EQ(root->GetProjectAt(before + 1)->GetName(), QStringLiteral("Copy of Copy of ") + rpm->GetName());
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabText(before + 1),
              QStringLiteral("Copy of Copy of ") + rpm->GetName());
}

} // namespace

// An element whose archive form fails while storing, as a part of a project
// that cannot be copied.
class CUncopyableElement : public CMElement {
    DECLARE_SERIAL(CUncopyableElement)
public:
    // A class declared with DECLARE_SERIAL needs a constructor without arguments, through which an
    // archive creates the object before loading it.
    CUncopyableElement() : CMElement(QString(), nullptr, ElementKind::None) {}
    explicit CUncopyableElement(CMElement* owner) : CMElement(QStringLiteral("Uncopyable"), owner, ElementKind::None) {}
    void Serialize(CArchive& ar) override
    {
        // Fails before the base class has stored anything of this element. Loading is left alone,
        // so the failure belongs to the storing half of a copy.
        if (ar.IsStoring())
            ar.Fail(CArchiveException::generic, QStringLiteral("This part cannot be copied"));
        CMElement::Serialize(ar);
    }
};
IMPLEMENT_SERIAL(CUncopyableElement, CMElement, VERSIONABLE_SCHEMA | 0)

namespace {

TEST_F(AnalysisCommands, ADuplicateThatCannotBeCopiedIsReportedAndChangesNothing)
{
    // The part is added before the flag is cleared and the counts are taken, so the checks below
    // measure the failed duplicate and not this preparation.
    rpm->AddElement(rpm, new CUncopyableElement(rpm));
    doc->SetModifiedFlag(FALSE);
    const int projects = root->GetProjectCount();
    const int tabs = app.GetMainFrame()->ProjectWindow()->GetTabCount();
    SelectIn(app, rpm);
    EXPECT_NO_THROW(app.ExecuteCommand(Cmd::DuplicateAnalysis));
    // The question comes first and is answered by the default. The text given to Fail then reaches
    // the user unchanged, and no exception leaves the command.
    EXPECT_EQ(env.ui().Messages(),
              (std::vector<QString>{ResString(FrameIds::DuplicateQuestion), QStringLiteral("This part cannot be copied")}));
    EXPECT_EQ(root->GetProjectCount(), projects);
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), tabs);
    EXPECT_FALSE(doc->IsModified());
    // A copy goes without input energies. This makes sure that a copy broken off midway has not
    // taken them from the source project instead.
    EXPECT_NE(rpm->FindInputEnergyFolder(), nullptr);
}

TEST_F(AnalysisCommands, TheOrderTrackingOptionDecidesKindChoiceAndPage)
{
    // Order tracking needs at least one order, because with an empty list no such project is made,
    // as AnEmptyOrderListMakesNoOrderTrackingAnalysis shows. An order is added just when the demo
    // has none.
    if (daq->GetCalcOptions()->GetOrderList()->GetSize() == 0)
        daq->GetCalcOptions()->GetOrderList()->Add(2.0);
    ASSERT_EQ(daq->GetDAQConfig()->GetRpmMode(), 0);
    // Option 0 makes an RPM analysis without asking for the kind. Options 1 and 2 both ask, and
    // the runner picks order tracking, but just option 1 adds the order page to the settings.
    const struct {
        int option;
        bool kindOffered;
        bool orderPage;
    } cases[] = {{0, false, false}, {1, true, true}, {2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        WriteOptionInt(FrameIds::OptOrderTracking, c.option);
        bool kindOffered = false, orderPage = false;
        // Plays the user for the whole command: takes the preset DAQ project, chooses order
        // tracking if asked, looks through the settings pages and cancels them. The two flags are
        // reset in each pass, so they tell what this option has shown.
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            if (auto* s = dynamic_cast<CDlgSelectDaqProject*>(&d)) {
                // The runner takes the place of the dialog's own run, so the initialisation is
                // called by hand before accepting.
                s->OnInitDialog();
                s->accept();
                return int(QDialog::Accepted);
            }
            if (auto* t = dynamic_cast<CDlgSelectAnalysisProjectType*>(&d)) {
                kindOffered = true;
                t->SetType(CAnalysisProject::kOrderTracking);
                t->accept();
                return int(QDialog::Accepted);
            }
            if (auto* sheet = dynamic_cast<CPropertySheet*>(&d))
                for (int i = 0; i < sheet->GetPageCount(); ++i)
                    orderPage = orderPage || dynamic_cast<CPPageOrderTracking*>(sheet->GetPage(i));
            return int(QDialog::Rejected);
        });
        const int before = root->GetProjectCount();
        app.ExecuteCommand(Cmd::NewAnalysisProject);
        EXPECT_EQ(kindOffered, c.kindOffered);
        EXPECT_EQ(orderPage, c.orderPage);
        // Cancelling the settings does not undo the project, which exists by then. It just keeps
        // the identification from following.
        ASSERT_EQ(root->GetProjectCount(), before + 1);
        auto* made = dynamic_cast<CAnalysisProject*>(root->GetProjectAt(before));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetProjectType(), c.option == 0 ? CAnalysisProject::kRpmAnalysis : CAnalysisProject::kOrderTracking);
        EXPECT_EQ(made->GetDAQProject(), daq);
        EXPECT_EQ(CDlgSelectCalcSubsystem::Get(), nullptr) << "settings cancelled: no identification";
    }
}

// The RPM points of an analysis are shown only, with the reason; the advice
// to make a new analysis project for other RPM points is given for an
// existing project only, not inside the new one being made.
TEST_F(AnalysisCommands, TheRpmPageAdvisesANewProjectOnlyForAnExistingOne)
{
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
    ASSERT_EQ(daq->GetDAQConfig()->GetRpmMode(), 0);
    QString note;
    bool noted = false;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        if (auto* s = dynamic_cast<CDlgSelectDaqProject*>(&d)) {
            s->OnInitDialog();
            s->accept();
            return int(QDialog::Accepted);
        }
        if (auto* sheet = dynamic_cast<CPropertySheet*>(&d)) {
            // The sheet is not run here, so it is created explicitly before its pages are read;
            // the note and its visibility are then taken from real controls.
            sheet->Create();
            for (int i = 0; i < sheet->GetPageCount(); ++i)
                if (auto* page = dynamic_cast<CPPageAnaRPMSetup*>(sheet->GetPage(i))) {
                    note = page->FixedNote()->text();
                    // isVisible() would be false for a sheet that is not on the screen.
                    // isVisibleTo(page) tells whether the note would show once its page does.
                    noted = page->FixedNote()->isVisibleTo(page);
                }
        }
        return int(QDialog::Rejected);
    });
    const int before = root->GetProjectCount();
    app.ExecuteCommand(Cmd::NewAnalysisProject);
    ASSERT_EQ(root->GetProjectCount(), before + 1);
    EXPECT_TRUE(noted);
    EXPECT_EQ(note, QStringLiteral("These RPM points are shown only: an analysis project keeps the RPM points it was "
                                   "made with (those of its DAQ project's acquisition settings, or those chosen for "
                                   "external data)."));

    // The same runner and variables serve both halves. Without the reset, a settings command that
    // shows no RPM page would pass on what the first half left behind.
    note.clear();
    noted = false;
    SelectIn(app, rpm);
    app.ExecuteCommand(Cmd::AnalysisSettings);
    EXPECT_TRUE(noted);
    EXPECT_EQ(note, ResString(RpmPageIds::RpmPointsFixed));
    EXPECT_TRUE(note.endsWith(QStringLiteral("To analyse other RPM points, make a new analysis project.")));
}

TEST_F(AnalysisCommands, AnEmptyOrderListMakesNoOrderTrackingAnalysis)
{
    WriteOptionInt(FrameIds::OptOrderTracking, 1);
    // The kind can still be chosen with the list empty, so the refusal has to come after that
    // dialog and before the settings sheet.
    daq->GetCalcOptions()->GetOrderList()->RemoveAll();
    const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        if (auto* s = dynamic_cast<CDlgSelectDaqProject*>(&d)) {
            s->OnInitDialog();
            s->accept();
            return int(QDialog::Accepted);
        }
        if (auto* t = dynamic_cast<CDlgSelectAnalysisProjectType*>(&d)) {
            t->SetType(CAnalysisProject::kOrderTracking);
            t->accept();
            return int(QDialog::Accepted);
        }
        // Reached by any dialog other than the two above. A settings sheet would mean that the
        // command went on without orders.
        ADD_FAILURE() << "no further dialog";
        return int(QDialog::Rejected);
    });
    const int before = root->GetProjectCount();
    app.ExecuteCommand(Cmd::NewAnalysisProject);
    EXPECT_EQ(root->GetProjectCount(), before);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(FrameIds::NoOrders));
}

TEST_F(AnalysisCommands, RequestsForAProjectThatLeftTheRootDoNothing)
{
    // An object on the stack that was not added to the root. It names a valid DAQ project, so its
    // absence from the root is what must stop the requests.
    CAnalysisProject gone(QStringLiteral("Gone"));
    gone.SetDAQProjectID(daq->GetID());
    CZuSubsystemTable inputs;
    rpm->GetInputPowerSubsystems(inputs);
    ASSERT_GT(inputs.GetCount(), 0);
    int dialogs = 0;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    QObject* frame = app.GetMainFrame()->Handle();
    const auto table = reinterpret_cast<WPARAM>(&inputs);
    const auto project = reinterpret_cast<LPARAM>(&gone);
    for (UINT m : {Msg::RunInputIdentification, Msg::RunHseaSolve, Msg::OtPowerContributionMode1, Msg::OtPowerContributionMode2}) {
        SCOPED_TRACE(m);
        // 0 here means that the request was dropped quietly. Requests without sources or without a
        // project return -1 instead, as the checks below show.
        EXPECT_EQ(SendMessage(frame, m, table, project), 0);
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(env.ui().Calls().empty());
    EXPECT_EQ(gone.GetChildCount(), 0) << "nothing calculated into it";

    // Missing or empty sources are refused before anything else.
    CZuSubsystemTable none;
    EXPECT_EQ(SendMessage(frame, Msg::OtPowerContributionMode1, 0, reinterpret_cast<LPARAM>(rpm)), -1);
    EXPECT_EQ(SendMessage(frame, Msg::OtPowerContributionMode2, reinterpret_cast<WPARAM>(&none), reinterpret_cast<LPARAM>(rpm)), -1);
    // The table is valid this time and the project is null, which is refused in the same way as a
    // missing table.
    EXPECT_EQ(SendMessage(frame, Msg::OtPowerContributionMode1, table, 0), -1);

    // The same request for a project of the root is carried out, once the
    // user has agreed that the result of the same sources goes.
    const int children = rpm->GetChildCount();
    env.ui().QueueAnswer(IDYES);
    EXPECT_EQ(SendMessage(frame, Msg::RunHseaSolve, table, reinterpret_cast<LPARAM>(rpm)), 0);
    // The first message is the question about the old result, the second the closing word of the
    // calculation.
    ASSERT_EQ(env.ui().Messages().size(), 2u);
    EXPECT_EQ(env.ui().Messages()[1], ResString(FrameIds::CalcDone));
    EXPECT_EQ(rpm->GetChildCount(), children) << "the new response replaces the one of the same sources";
}

TEST_F(AnalysisCommands, TheResultChooserSendsTheCommandOfItsChoiceOnly)
{
    auto* data = FirstOf<CZuRpmResultData>(rpm);
    ASSERT_NE(data, nullptr);
    SelectIn(app, rpm, {data});
    ASSERT_TRUE(app.UpdateCommand(Cmd::SelectResultType).m_enabled);
    std::vector<QString> seen;
    std::vector<bool> radios;
    // Steers the runner from outside, because the lambda captures it by reference: a negative
    // value cancels the chooser, any other is the position to choose.
    int choice = -1;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        seen.push_back(QString::fromLatin1(d.metaObject()->className()));
        if (auto* r = dynamic_cast<CDlgSelectResultType*>(&d)) {
            radios.clear();
            for (int i = 0; i < CDlgSelectResultType::kPositions; ++i)
                radios.push_back(r->Radio(i)->isEnabled());
            if (choice < 0) {
                r->reject();
                return int(QDialog::Rejected);
            }
            // The choice is set without calling accept(); the value the runner returns is what
            // reports the dialog as accepted.
            r->SetChoice(choice);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    app.ExecuteCommand(Cmd::SelectResultType);
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("CDlgSelectResultType")})) << "cancelled: nothing sent";
    // Kinds the selection cannot give are greyed: the output needs a power contribution.
    EXPECT_EQ(radios, (std::vector<bool>{true, true, true, true, false}));

    seen.clear();
    choice = 1;
    app.ExecuteCommand(Cmd::SelectResultType);
    // The order counts: the chooser closes first, then its command opens the subsystem picker. The
    // runner rejects that one, so the command ends there.
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("CDlgSelectResultType"), QStringLiteral("CDlgSelectSubsystem")}))
        << "the SPL command asks for its cavity";
}

TEST_F(AnalysisCommands, TheResultPopupListsTheHybridResultsOfTheProject)
{
    auto* data = FirstOf<CZuRpmResultData>(rpm);
    SelectIn(app, rpm, {data});
    CMElementList hybrid;
    // Find returns the number of elements found. The demo must start without hybrid results, or
    // the empty state of the list could not be seen.
    ASSERT_EQ(rpm->Find(ElementKind::HybridResult, hybrid, TRUE), 0);
    std::unique_ptr<QMenu> menu(app.GetMainFrame()->CreateResultContextMenu(nullptr));
    ASSERT_NE(menu, nullptr);
    QMenu* list = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu())
            list = a->menu();
    ASSERT_NE(list, nullptr);
    auto texts = [list] {
        QStringList t;
        for (QAction* a : list->actions())
            t << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (grayed)"));
        return t;
    };
    // The list is filled when it is about to be shown. Emitting the signal does this without
    // opening the menu, which would need a user to close it.
    Q_EMIT list->aboutToShow();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("no result (grayed)")});

    // Two results: one entry each, by position; only the first id has a handler.
    for (const char* name : {"Run A", "Run B"})
        rpm->AddElement(data, new CMElement(QString::fromLatin1(name), nullptr, ElementKind::HybridResult));
    // The second emission must rebuild the list and not add to it: two entries mean that the grey
    // "no result" has gone.
    Q_EMIT list->aboutToShow();
    const QList<QAction*> items = list->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Run A"));
    // The id follows the position: 1003 for the first entry, 1004 for the second. The second has
    // no handler and is therefore disabled, although its text is listed.
    EXPECT_EQ(items[0]->property("commandId").toUInt(), 1003u);
    EXPECT_EQ(items[1]->text(), QStringLiteral("Run B"));
    EXPECT_EQ(items[1]->property("commandId").toUInt(), 1004u);
    EXPECT_FALSE(items[1]->isEnabled());
}

} // namespace

namespace {

TEST_F(AnalysisCommands, OrderTrackingPerSourceAndContributionTablesGoToTextFiles)
{
    CZuSubsystemTable sources;
    ot->GetInputPowerSubsystems(sources);
    ASSERT_EQ(sources.GetCount(), 2);
    const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        if (auto* p = dynamic_cast<CDlgSelectSubsystem*>(&d)) {
            p->accept(); // the preset: the target cavity
            // Returns what accept() has led to and not a fixed value, so a picker that refuses its
            // preset counts as cancelled.
            return p->result();
        }
        return int(QDialog::Rejected);
    });
    auto read = [](const QString& path) {
        QFile f(path);
        // A file that cannot be opened gives an empty string, so the text checks below fail with
        // their own message.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const struct {
        UINT message;
        const char* file;
    } cases[] = {{Msg::OtPowerContributionMode1, "/single.txt"}, {Msg::OtPowerContributionMode2, "/stac.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = env.tempPath() + QString::fromLatin1(c.file);
        // Queues the answer to the file prompt. Each pass needs its own, and the two variants
        // write to different files so that neither reads the other's text.
        env.ui().QueueFiles({path});
        EXPECT_EQ(SendMessage(app.GetMainFrame()->Handle(), c.message, reinterpret_cast<WPARAM>(&sources),
                              reinterpret_cast<LPARAM>(ot)),
                  0);
        const QString text = read(path);
        EXPECT_TRUE(text.contains(QStringLiteral("LINE [dB]"))) << text.left(200).toStdString();
        // Variant 1 has a column per source, variant 2 the structure-borne and airborne sums.
        EXPECT_EQ(text.contains(QStringLiteral("\tST")), c.message == Msg::OtPowerContributionMode2);
    }

    // 1077 on the cavity's contributions writes their tables.
    auto* contributions = FirstOf<CZuOTPcFunc>(ot);
    ASSERT_NE(contributions, nullptr);
    SelectIn(app, ot, {contributions});
    const QString path = env.tempPath() + QStringLiteral("/cavity.txt");
    env.ui().QueueFiles({path});
    app.ExecuteCommand(Cmd::PowerContributionOut);
    const QString text = read(path);
    for (const char* block : {"AREA [dB]", "AREA [%]", "LINE [dB]"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(block))) << block;
}

// On a full disk the text files of order tracking are reported and the
// files there before stay.
TEST_F(AnalysisCommands, OrderTrackingTextFilesOnAFullDiskAreReportedAndTheOldFilesStay)
{
    CZuSubsystemTable sources;
    ot->GetInputPowerSubsystems(sources);
    ASSERT_GT(sources.GetCount(), 0);
    const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        if (auto* p = dynamic_cast<CDlgSelectSubsystem*>(&d)) {
            p->accept();
            return p->result();
        }
        return int(QDialog::Rejected);
    });
    const QString path = env.tempPath() + QStringLiteral("/full.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Three bytes, well within the limit of 16 set below. The old content is written once for
        // all three passes, so each must leave it as it was.
        old.write("old");
    }
    auto* contributions = FirstOf<CZuOTPcFunc>(ot);
    ASSERT_NE(contributions, nullptr);
    env.ui().Clear();
    // Two messages of the frame and one menu command share the loop. The cast gives the command
    // the type of the messages, since a braced list in a for loop needs one type.
    for (UINT message : {Msg::OtPowerContributionMode1, Msg::OtPowerContributionMode2, UINT(Cmd::PowerContributionOut)}) {
        SCOPED_TRACE(message);
        env.ui().QueueFiles({path});
        {
            // Holds for this inner block. It must end before the file is read back and before the
            // next pass.
            testing_support::FileSizeLimit full(16);
            if (message == Cmd::PowerContributionOut) {
                SelectIn(app, ot, {contributions});
                EXPECT_NO_THROW(app.ExecuteCommand(Cmd::PowerContributionOut));
            } else {
                EXPECT_NO_THROW(SendMessage(app.GetMainFrame()->Handle(), message, reinterpret_cast<WPARAM>(&sources),
                                            reinterpret_cast<LPARAM>(ot)));
            }
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
    }
    const std::vector<QString> messages = env.ui().Messages();
    ASSERT_EQ(messages.size(), 3u);
    // One message per pass, and each must name the file, so that the user knows which one was not
    // written.
    for (const QString& m : messages)
        EXPECT_TRUE(m.contains(path)) << m.toStdString();
}

// An order-tracking contribution is written as text by 1077 and by a
// double-click (1191) on it: a file that cannot be opened or written is
// reported on both roads, and a file there before stays.
TEST_F(AnalysisCommands, BothRoadsOfAContributionTextReportAFileThatCannotBeWritten)
{
    auto* contributions = FirstOf<CZuOTPcFunc>(ot);
    ASSERT_NE(contributions, nullptr);
    // A regular file where the folder should be: no one can create the file below it.
    const QString notAFolder = env.tempPath() + QStringLiteral("/plain");
    {
        QFile plain(notAFolder);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString old = env.tempPath() + QStringLiteral("/old.txt");
    const struct {
        const char* what;
        UINT command;
        QString path;
        bool full;
        QString message; // empty: the message names the path
    } cases[] = {
        {"menu, no folder", Cmd::PowerContributionOut, notAFolder + QStringLiteral("/pc.txt"), false,
         QStringLiteral("Faile to open file.")},
        {"menu, full disk", Cmd::PowerContributionOut, old, true, QString()},
        {"double-click, no folder", Cmd::OpenSelection, notAFolder + QStringLiteral("/pc.txt"), false, QString()},
        {"double-click, full disk", Cmd::OpenSelection, old, true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Opening for writing truncates the file, so each case starts from the same three
            // bytes whatever the one before has done.
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        SelectIn(app, ot, {contributions});
        env.ui().Clear();
        env.ui().QueueFiles({c.path});
        {
            // A pointer because just the full-disk cases need the limit. It goes out of scope
            // after the command, before the file is checked.
            std::unique_ptr<testing_support::FileSizeLimit> full;
            if (c.full)
                full = std::make_unique<testing_support::FileSizeLimit>(16);
            EXPECT_NO_THROW(app.ExecuteCommand(c.command));
        }
        const std::vector<QString> messages = env.ui().Messages();
        ASSERT_EQ(messages.size(), 1u) << "the failed write is reported";
        // The mask cuts the button bits from the type, so the check is about the icon alone.
        EXPECT_EQ(env.ui().Calls().back().type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION)) << "with the warning icon";
        if (c.message.isEmpty())
            EXPECT_TRUE(messages[0].contains(c.path)) << messages[0].toStdString();
        else
            EXPECT_EQ(messages[0], c.message);
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
        // Nothing may be left at the refused path. In the full-disk cases the path is the old file
        // itself, which must exist, so the condition leaves it out.
        EXPECT_FALSE(QFileInfo::exists(c.path) && c.path != old);
    }
}

// The SPL by single input of an RPM analysis with the picker's defaults
// (the target cavity with the model's wave) opens its comparison window.
TEST_F(AnalysisCommands, SplBySingleInputOpensWithThePickersDefaults)
{
    CZuSubsystemTable sources;
    rpm->GetInputPowerSubsystems(sources);
    ASSERT_GT(sources.GetCount(), 0);
    QString chosen;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&chosen](QDialog& d) {
        if (auto* p = dynamic_cast<CDlgSelectSubsystem*>(&d)) {
            p->accept();
            // Read after accept(), so it is the name the picker has settled on. The second pass
            // overwrites the first, and the check after the loop sees the last one.
            chosen = p->GetSelectedName();
            return p->result();
        }
        return int(QDialog::Rejected);
    });
    // The same two messages write text files for the order-tracking project. For an RPM analysis
    // they open windows: the first the one per single source, the second the grouped one.
    for (UINT message : {Msg::OtPowerContributionMode1, Msg::OtPowerContributionMode2}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(SendMessage(app.GetMainFrame()->Handle(), message, reinterpret_cast<WPARAM>(&sources),
                              reinterpret_cast<LPARAM>(rpm)),
                  0);
        EXPECT_TRUE(env.ui().Messages().empty()) << (env.ui().Messages().empty() ? std::string() : env.ui().Messages()[0].toStdString());
    }
    EXPECT_TRUE(chosen.endsWith(QLatin1Char('-'))) << chosen.toStdString();
    CDlgCompSplBySingleIP* single = CDlgCompSplBySingleIP::FindInstance(rpm);
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->isVisible());
    CDlgCompStAcSplBySingleIP* grouped = CDlgCompStAcSplBySingleIP::FindInstance(rpm);
    ASSERT_NE(grouped, nullptr);
    EXPECT_TRUE(grouped->isVisible());
}

TEST_F(AnalysisCommands, PowerContributionOfARpmCavityOpensItsWindowOnce)
{
    auto* cavity = FirstOf<CZuRpmPcFunc>(rpm);
    ASSERT_NE(cavity, nullptr);
    SelectIn(app, rpm, {cavity});
    ASSERT_TRUE(app.UpdateCommand(Cmd::PowerContributionOut).m_enabled);
    app.ExecuteCommand(Cmd::PowerContributionOut);
    CDlgCavPcView* view = CDlgCavPcView::Find(cavity);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->GetDisplay().rows.isEmpty());
    // The window has one entry for each RPM of the cavity's contribution.
    EXPECT_EQ(view->EntryList()->count(), cavity->GetRpmCount());
    // Again: the open window stays as it is.
    app.ExecuteCommand(Cmd::PowerContributionOut);
    EXPECT_EQ(CDlgCavPcView::Find(cavity), view);
    // Its Close button ends it; 1077 then opens a new one.
    auto* close = view->findChild<QPushButton*>(QStringLiteral("2"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    close->click();
    // The closed window is deleted through a posted event. No event loop runs in the test, so the
    // deferred deletions are carried out here; before that, Find could still return the old
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CDlgCavPcView::Find(cavity), nullptr);
    app.ExecuteCommand(Cmd::PowerContributionOut);
    // The new window is checked for existence and visibility and not compared with the old
    // pointer, because a new object may get the address of the deleted one.
    ASSERT_NE(CDlgCavPcView::Find(cavity), nullptr);
    EXPECT_TRUE(CDlgCavPcView::Find(cavity)->isVisible());
    // Closing the project deletes the function, and its window goes first.
    CloseWithoutSaving(app);
    // The function has been deleted by now, so Find has to answer from the address alone and must
    // not follow it.
    EXPECT_EQ(CDlgCavPcView::Find(cavity), nullptr);
}

} // namespace
