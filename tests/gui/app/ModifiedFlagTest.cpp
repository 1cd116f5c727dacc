// Every command that changes what the project file stores marks the
// document modified, so that closing asks to save; a command that is
// cancelled or changes nothing leaves the flag as it was.
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/elements/ElementKinds.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/model/HSEAModelData.h"
#include "core/model/HSEAOptions.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/results/ZuRpmFunc.h"
#include "gui/analysis/AnalysisPages.h"
#include "gui/analysis/CalcDialogs.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/project/OptionsSheet.h"
#include "gui/ui/DlgRename.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/PropertySheet.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultViewRouting.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/ResultWindow.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// Runs one command after another against the opened demo project and compares the document's
// modified flag with what the table expects. Each table row holds a function that gets the
// fixture, makes a selection, sends the command and answers its dialogs. The fixture clears the
// flag before the row starts, so what the test body reads afterwards comes from the row. Modal
// dialogs are answered through a hook that lasts for one command, while windows that stay open are
// fetched and driven after the command has returned. The declaration comes first because the row
// type and the fixture refer to each other.
class ModifiedFlag;

// One test case. The name also becomes the last part of the test's name, so it must be unique in
// the table and made of letters, digits or underscores.
struct Row {
    const char* name;
    // Selects, sends the command and answers what it asks.
    std::function<void(ModifiedFlag&)> run;
    // The flag expected after the run. As it starts out cleared, false means that nothing set it
    // on the way.
    bool modified;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the row as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The row functions are not members of the fixture, so the using declarations bring the base's
// fields into the public part, where those functions can reach them.
class ModifiedFlag : public DemoProjectTest, public ::testing::WithParamInterface<Row> {
public:
    using DemoProjectTest::app;
    using DemoProjectTest::daq;
    using DemoProjectTest::doc;
    using DemoProjectTest::env;
    using DemoProjectTest::ot;
    using DemoProjectTest::root;
    using DemoProjectTest::rpm;

    void SetUp() override
    {
        // The base goes first: the application and the document used below have to exist.
        DemoProjectTest::SetUp();
        // The demo's windows stay closed: with a document window active
        // some commands go to the application instead of the frame.
        app.GetMainFrame()->MdiArea()->closeAllSubWindows();
        // Cleared after the windows are closed, so that nothing done by opening the demo or
        // closing its windows counts for the row.
        doc->SetModifiedFlag(FALSE);
        // Drops what was recorded during the set-up; a row that expects no messages sees just its
        // own.
        env.ui().Clear();
    }
    void TearDown() override
    {
        // The window is reached through a static getter and may still be open when a row ends
        // early, so it is closed before the base takes the project down.
        CDlgSrcTrgDefinition::Close();
        DemoProjectTest::TearDown();
    }

    // Runs the command with every modal dialog answered by the function.
    void Run(UINT id, std::function<int(QDialog&)> answer = {})
    {
        // The hook ends with this scope, so the references captured here are not used after the
        // call. A dialog that appears later needs its own answer.
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            if (answer)
                return answer(d);
            // With no function given, each dialog is accepted, and the result it then holds goes
            // back to the caller as if the user had closed it.
            d.accept();
            return d.result();
        });
        app.ExecuteCommand(id);
    }
    // The result data of the demo's RPM analysis, selected.
    CZuRpmResultData* SelectRpmResult()
    {
        auto* result = FirstOf<CZuRpmResultData>(rpm);
        SelectIn(app, rpm, {result});
        return result;
    }
    // The source/target window opened by its command, with the target moved
    // to the first other subsystem when asked.
    CDlgSrcTrgDefinition* OpenDefinition(bool moveTarget)
    {
        // The command works on the selection, so the model project is selected before it is sent.
        SelectIn(app, root->GetModelProject());
        Run(Cmd::SourceTargetDefinition);
        // The window stays open after the command returns, so it is fetched here and not answered
        // in the runner. Null means that the command opened none, which the rows check.
        CDlgSrcTrgDefinition* dlg = CDlgSrcTrgDefinition::Get();
        if (!dlg)
            return nullptr;
        if (moveTarget) {
            QComboBox* target = dlg->TargetCombo();
            // Takes the first entry that differs from the stored target. With entries A, B, C and
            // target A this picks index 1; with target B it picks index 0. If no entry differs,
            // the choice stays as it was.
            for (int i = 0; i < target->count(); ++i)
                if (target->itemText(i) != root->GetTargetSubsystem()) {
                    target->setCurrentIndex(i);
                    break;
                }
        }
        return dlg;
    }
};

// The window of the demo's first measured result (DAQ1 > S1/P0 > 01 >
// Cabin), its first value cell current.
CResultWindow* OpenFirstMeasuredResult(ModifiedFlag& t)
{
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(t.daq);
    // The list is tested before front() is called on it, as front() on an empty vector is
    // undefined.
    if (experiments.empty() || !experiments.front()->GetFirstSubsystemRpmFunc())
        return nullptr;
    QMdiSubWindow* frame = OpenResultWindow(experiments.front()->GetFirstSubsystemRpmFunc(), t.app.GetMainFrame());
    CResultWindow* w = frame ? CResultViewTemplate::WindowOf(frame) : nullptr;
    // Pasting starts from the current cell, and this is the cell that the paste row reads back
    // with GridText(1, 1).
    if (w)
        w->Table()->setCurrentIndex(w->Model()->index(1, 1));
    return w;
}

// Picks the first subsystem offered unless the preset chose one.
int PickFirst(QDialog& d)
{
    if (auto* p = dynamic_cast<CDlgSelectSubsystem*>(&d)) {
        // An index below zero means that nothing is chosen yet. An empty list is left alone and
        // the dialog is accepted as it stands.
        if (p->List()->currentIndex() < 0 && p->List()->count() > 0)
            p->List()->setCurrentIndex(0);
    }
    d.accept();
    return d.result();
}

int Renamed(QDialog& d)
{
    // Only the rename dialog gets the new name; another dialog that the command may show is simply
    // accepted.
    if (auto* r = dynamic_cast<CDlgRename*>(&d))
        r->SetName(QStringLiteral("Renamed"));
    d.accept();
    return d.result();
}

// OK on a property sheet applies its pages; on a dialog it accepts.
int Ok(QDialog& d)
{
    if (auto* sheet = dynamic_cast<CPropertySheet*>(&d)) {
        // Goes through the button so that the sheet's own OK handling runs, and then reports the
        // result the sheet ended with.
        sheet->OkButton()->click();
        return sheet->result();
    }
    d.accept();
    return d.result();
}

int Cancelled(QDialog& d)
{
    d.reject();
    return d.result();
}

// Each row runs on a fixture of its own, so a row may remove projects without disturbing the next.
// A failed ASSERT leaves just the row's function; the flag is compared all the same.
const Row kRows[] = {
    {"SourceTargetOk",
     [](ModifiedFlag& t) {
         CDlgSrcTrgDefinition* dlg = t.OpenDefinition(true);
         ASSERT_NE(dlg, nullptr);
         // Read before accept, while the dialog is still open, to compare with what the project
         // stores afterwards.
         const QString chosen = dlg->TargetCombo()->currentText();
         dlg->accept();
         EXPECT_EQ(t.root->GetTargetSubsystem(), chosen);
     },
     true},
    {"SourceTargetOkUnchanged",
     [](ModifiedFlag& t) {
         CDlgSrcTrgDefinition* dlg = t.OpenDefinition(false);
         ASSERT_NE(dlg, nullptr);
         dlg->accept();
     },
     false},
    {"SourceTargetCancelled",
     [](ModifiedFlag& t) {
         // The target is moved here too, so there is a change to throw away and the flag shows
         // that reject drops it.
         CDlgSrcTrgDefinition* dlg = t.OpenDefinition(true);
         ASSERT_NE(dlg, nullptr);
         dlg->reject();
     },
     false},
    {"SwitchOffSourceClfs",
     [](ModifiedFlag& t) {
         // Checked first, because without model data or subsystems the result would say nothing
         // about the command.
         ASSERT_NE(t.root->GetModelProject()->GetHSEAModelData(), nullptr);
         ASSERT_GT(t.root->GetSubsystemTable()->GetCount(), 0);
         SelectIn(t.app, t.root->GetModelProject());
         t.Run(Cmd::InputPowerEditor);
     },
     true},
    {"RenameProject", [](ModifiedFlag& t) { SelectIn(t.app, t.rpm); t.Run(Cmd::RenameProject, Renamed); }, true},
    {"RenameProjectCancelled", [](ModifiedFlag& t) { SelectIn(t.app, t.rpm); t.Run(Cmd::RenameProject, Cancelled); },
     false},
    {"RenameActiveProject", [](ModifiedFlag& t) { SelectIn(t.app, t.daq); t.Run(Cmd::RenameActiveProject, Renamed); },
     true},
    {"RemoveProject", [](ModifiedFlag& t) { SelectIn(t.app, t.ot); t.Run(Cmd::RemoveProject); }, true},
    {"DeleteActiveProject", [](ModifiedFlag& t) { SelectIn(t.app, t.ot); t.Run(Cmd::DeleteActiveProject); }, true},
    {"DuplicateAnalysis", [](ModifiedFlag& t) { SelectIn(t.app, t.rpm); t.Run(Cmd::DuplicateAnalysis); }, true},
    // The run set-up of a DAQ project that exists only shows it: its OK changes nothing.
    {"DaqRunSetup", [](ModifiedFlag& t) { SelectIn(t.app, t.daq); t.Run(Cmd::DaqRunSetup); }, false},
    {"VibrationLevel", [](ModifiedFlag& t) { t.SelectRpmResult(); t.Run(Cmd::VibrationLevel, PickFirst); }, true},
    {"SoundPressureLevel", [](ModifiedFlag& t) { t.SelectRpmResult(); t.Run(Cmd::SoundPressureLevel, PickFirst); },
     true},
    {"DominantPath", [](ModifiedFlag& t) { t.SelectRpmResult(); t.Run(Cmd::DominantPath, PickFirst); }, true},
    {"PowerContribution", [](ModifiedFlag& t) { t.SelectRpmResult(); t.Run(Cmd::PowerContribution, PickFirst); },
     true},
    {"ResultFunctionCancelled",
     [](ModifiedFlag& t) { t.SelectRpmResult(); t.Run(Cmd::SoundPressureLevel, Cancelled); }, false},
    {"EnergyResponse",
     [](ModifiedFlag& t) {
         CZuSubsystemTable inputs;
         ASSERT_GT(t.rpm->GetInputPowerSubsystems(inputs), 0);
         // SendMessage returns after the message was handled, so the address of the local table
         // stays valid for as long as it is used.
         SendMessage(t.app.GetMainFrame()->Handle(), Msg::RunHseaSolve, reinterpret_cast<WPARAM>(&inputs),
                     reinterpret_cast<LPARAM>(t.rpm));
     },
     true},
    {"InputIdentification",
     [](ModifiedFlag& t) {
         // Identified afresh: the project's results and folders go first.
         CZuSubsystemTable inputs;
         // The inputs are collected before the results are cleared, so the identification gets the
         // same subsystems as before.
         ASSERT_GT(t.rpm->GetInputPowerSubsystems(inputs), 0);
         t.rpm->ClearResults();
         for (CMElement* folder : {static_cast<CMElement*>(t.rpm->FindInputPowerFolder()),
                                   static_cast<CMElement*>(t.rpm->FindInputEnergyFolder())})
             t.rpm->DeleteElement(folder);
         // Clearing and deleting may have set the flag, so it is reset; the expected true has to
         // come from the identification alone.
         t.doc->SetModifiedFlag(FALSE);
         SendMessage(t.app.GetMainFrame()->Handle(), Msg::RunInputIdentification, reinterpret_cast<WPARAM>(&inputs),
                     reinterpret_cast<LPARAM>(t.rpm));
         // The folder was deleted above, so finding one shows that the identification made it
         // again.
         EXPECT_NE(t.rpm->FindInputPowerFolder(), nullptr);
     },
     true},
    {"CompareWithMeasurement",
     [](ModifiedFlag& t) {
         CMElementList levels;
         ASSERT_GT(t.rpm->Find(ElementKind::Spl, levels, TRUE), 0);
         SelectIn(t.app, t.rpm, {levels[0]});
         t.Run(Cmd::CompareWithMeasurement);
     },
     true},
    {"DeleteSelection",
     [](ModifiedFlag& t) {
         CMElementList levels;
         ASSERT_GT(t.rpm->Find(ElementKind::Spl, levels, TRUE), 0);
         SelectIn(t.app, t.rpm, {levels[0]});
         t.Run(Cmd::EditDelete);
     },
     true},
    {"OptionsSheetAveragingMode",
     [](ModifiedFlag& t) {
         t.Run(Cmd::OptionsSheet, [](QDialog& d) {
             // The cast to a reference throws if some other dialog comes up, so the wrong dialog
             // cannot pass unnoticed.
             auto& sheet = dynamic_cast<CPSheetOptions&>(d);
             sheet.SetActivePage(sheet.MeanMethodPage());
             // Radio 0 stands for averaging mode 0, which is read back below. The row needs a demo
             // that starts in another mode, or nothing would change.
             sheet.MeanMethodPage()->MethodRadio(0)->click();
             sheet.OkButton()->click();
             return sheet.result();
         });
         EXPECT_EQ(t.root->GetHSEAOptions()->GetAveragingMode(), 0);
     },
     true},
    {"OptionsSheetUnchanged", [](ModifiedFlag& t) { t.Run(Cmd::OptionsSheet, Ok); }, false},
    {"OptionsSheetCancelled", [](ModifiedFlag& t) { t.Run(Cmd::OptionsSheet, Cancelled); }, false},
    {"AnalysisSettingsIdentificationOptions",
     [](ModifiedFlag& t) {
         SelectIn(t.app, t.rpm);
         // Remembered because the click toggles the box from whatever state it has; the check
         // afterwards asks for a different value, not for a fixed one.
         const BOOL symmetric = t.rpm->GetIEOptions().GetUseSymmetricSubsystem();
         t.Run(Cmd::AnalysisSettings, [](QDialog& d) {
             auto& sheet = dynamic_cast<CPropertySheet&>(d);
             // The page is looked up by type, so its position in the sheet does not matter.
             for (int i = 0; i < sheet.GetPageCount(); ++i)
                 if (auto* page = dynamic_cast<CPPageCalcIEOptions*>(sheet.GetPage(i))) {
                     sheet.SetActivePage(page);
                     page->SymmetricCheck()->click();
                 }
             sheet.OkButton()->click();
             return sheet.result();
         });
         EXPECT_NE(t.rpm->GetIEOptions().GetUseSymmetricSubsystem(), symmetric);
     },
     true},
    {"AnalysisSettingsUnchanged", [](ModifiedFlag& t) { SelectIn(t.app, t.rpm); t.Run(Cmd::AnalysisSettings, Ok); },
     false},
    {"AnalysisSettingsCancelled",
     [](ModifiedFlag& t) { SelectIn(t.app, t.rpm); t.Run(Cmd::AnalysisSettings, Cancelled); }, false},
    {"RenameResultInPlace",
     [](ModifiedFlag& t) {
         auto* result = t.SelectRpmResult();
         // Both the edit and the result flag live on the stack and are passed by address; the
         // handler reports success through the second.
         TreeLabelEdit edit{result, QStringLiteral("Renamed result")};
         BOOL renamed = FALSE;
         SendMessage(t.app.GetMainFrame()->Handle(), Msg::RenameResult, reinterpret_cast<WPARAM>(&edit),
                     reinterpret_cast<LPARAM>(&renamed));
         EXPECT_TRUE(renamed);
     },
     true},
    {"PasteIntoAMeasuredResult",
     [](ModifiedFlag& t) {
         CResultWindow* w = OpenFirstMeasuredResult(t);
         ASSERT_NE(w, nullptr);
         // One plain number fills one cell. It reads back as 25.00 because the grid shows two
         // decimals.
         QGuiApplication::clipboard()->setText(QStringLiteral("25"));
         w->OnEditPaste();
         EXPECT_EQ(w->Model()->GridText(1, 1), QStringLiteral("25.00"));
     },
     true},
    {"PasteOfTheCopyOfAMeasuredResult",
     [](ModifiedFlag& t) {
         CResultWindow* w = OpenFirstMeasuredResult(t);
         ASSERT_NE(w, nullptr);
         // The cell receives the text it already shows, so the paste runs without a change to
         // store.
         w->OnEditCopy(false);
         w->OnEditPaste();
         EXPECT_TRUE(t.env.ui().Messages().empty());
     },
     false},
    {"HybridIntrinsicLossFactor",
     [](ModifiedFlag& t) {
         CModelProject* model = t.root->GetModelProject();
         SelectIn(t.app, model);
         t.Run(Cmd::HybridIntrinsicDlf);
         CDockTreeWnd* window = t.app.GetMainFrame()->ProjectWindow();
         // The picker is a child of the project window and still open after the command, so it is
         // found there and accepted by hand.
         auto* picker = window->findChild<CDlgSelectSubsystem*>();
         ASSERT_NE(picker, nullptr);
         picker->List()->setCurrentIndex(0);
         picker->accept();
     },
     true},
    // The loss factor made again as it is (the model unchanged) changes
    // nothing: Close asked to save, and Yes wrote the project again.
    {"HybridIntrinsicLossFactorMadeAgainAsItIs",
     [](ModifiedFlag& t) {
         CModelProject* model = t.root->GetModelProject();
         SelectIn(t.app, model);
         t.Run(Cmd::HybridIntrinsicDlf);
         CDockTreeWnd* window = t.app.GetMainFrame()->ProjectWindow();
         auto* picker = window->findChild<CDlgSelectSubsystem*>();
         ASSERT_NE(picker, nullptr);
         picker->List()->setCurrentIndex(0);
         picker->accept();
         // Proves that the first accept did change the project; otherwise the second one would
         // have nothing to repeat.
         ASSERT_TRUE(t.doc->IsModified()) << "made the first time";
         t.doc->SetModifiedFlag(FALSE);
         const QByteArray before = model->StoredBytes();
         // The same picker with the same choice is accepted again. Equal stored bytes show that
         // the cleared flag is right and not a missed change.
         picker->accept();
         EXPECT_EQ(model->StoredBytes(), before);
     },
     false},
};

TEST_P(ModifiedFlag, FollowsTheCommand)
{
    GetParam().run(*this);
    // IsModified returns an integer BOOL. Comparing it with FALSE first turns any non-zero value,
    // such as 2, into true before it meets the bool.
    EXPECT_EQ(doc->IsModified() != FALSE, GetParam().modified);
}

// Names the tests after their rows, for example
// Commands/ModifiedFlag.FollowsTheCommand/RenameProject, so that one row can be run by a filter.
INSTANTIATE_TEST_SUITE_P(Commands, ModifiedFlag, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace

