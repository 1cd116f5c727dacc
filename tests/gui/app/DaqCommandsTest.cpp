// The DAQ project commands of the main frame: which factors an existing
// project takes from the sampling settings, the option pages by project
// kind, and a new DAQ project that is cancelled part way.
#include "CommandTestSupport.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/bands/OctaveManager.h"
#include "core/channels/DAQConfig.h"
#include "core/elements/ElementLifetime.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpProject.h"
#include "core/experiment/ExpDoc.h"
#include "gui/experiment/DlgExpDataComp.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/CalcOptions.h"
#include "core/results/ZuRpmFunc.h"
#include "core/measurement/ExpData.h"
#include "core/results/MultiVectorFunction.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/app/CommandIds.h"
#include "gui/app/Features.h"
#include "gui/acquisition/AcqSettingsDialogs.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/app/MainFrame.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/DlgRename.h"
#include "gui/ui/MSFlexGrid.h"
#include "gui/ui/PropertySheet.h"
#include "gui/views/ResultViewRouting.h"
#include "platform/NumberText.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

using namespace app_testing;

namespace {

class DaqCommands : public DemoProjectTest {
protected:
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        env.ui().Clear();
    }

    // The page classes of each sheet run, in order; every sheet is cancelled.
    std::vector<QStringList> RunSheets(UINT command)
    {
        std::vector<QStringList> sheets;
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            if (auto* sheet = dynamic_cast<CPropertySheet*>(&d)) {
                QStringList pages;
                for (int i = 0; i < sheet->GetPageCount(); ++i)
                    pages << QString::fromLatin1(sheet->GetPage(i)->metaObject()->className());
                sheets.push_back(pages);
            }
            return settings ? settings(d) : int(QDialog::Rejected);
        });
        app.ExecuteCommand(command);
        return sheets;
    }

    // Answers the sampling settings and the run set-up (and rejects every
    // other dialog) while RunSheets runs; empty: all rejected.
    DialogRunner settings;
};

TEST_F(DaqCommands, APulseCountChangeBelowTheFloatStepChangesNothing)
{
    CDAQConfig* config = daq->GetDAQConfig();
    config->SetPulseCount(0.001f);
    config->SetEngineCount(2.0f);
    doc->SetModifiedFlag(FALSE);
    CZuSubsystemTable withResults;
    ASSERT_GT(daq->GetSubsystemsWithResults(withResults), 0) << "the demo's DAQ project has results";

    float entered = 0.0f;
    bool readOnly = false;
    float detectionPercent = -1.0f;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgDAQConfig*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        readOnly = dlg->m_bRestricted != 0;
        detectionPercent = dlg->m_fDetectionLevel;
        dlg->m_fPulseCount = entered;
        return int(QDialog::Accepted);
    });
    SelectIn(app, daq);

    entered = 0.001f + 1.0e-7f;
    app.ExecuteCommand(Cmd::DaqSettings);
    EXPECT_TRUE(readOnly);
    EXPECT_FLOAT_EQ(detectionPercent, config->GetDetectionLevel() * 100.0f);
    EXPECT_FLOAT_EQ(config->GetPulseCount(), 0.001f);
    EXPECT_TRUE(env.ui().Calls().empty()) << "no recalculation question";
    EXPECT_FALSE(doc->IsModified());

    // A change of twice that is one: the question comes, and "No" keeps the
    // new factor without recalculating.
    entered = 0.001f + 2.0e-7f;
    env.ui().QueueAnswer(IDNO);
    app.ExecuteCommand(Cmd::DaqSettings);
    EXPECT_FLOAT_EQ(config->GetPulseCount(), entered);
    EXPECT_FLOAT_EQ(config->GetEngineCount(), 2.0f);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(FrameIds::RecalculateQuestion));
    EXPECT_TRUE(doc->IsModified());
}

// The acquisition settings of the demo's DAQ project, with no unit
// connected and with the simulated unit: the project's own maximum,
// sampling and limit frequencies are shown (5000 Hz gives 12800 Hz and
// 12800 x 0.45 truncated in single precision, 5759), and OK takes the new
// counts.
TEST_F(DaqCommands, AnExistingProjectsSettingsShowItsOwnFrequenciesWithOrWithoutAUnit)
{
    CDAQConfig* config = daq->GetDAQConfig();
    ASSERT_EQ(config->GetMaxFrequency(), 5000.0f);
    ASSERT_EQ(config->GetSamplingFrequency(), 12800.0f);
    ASSERT_EQ(config->GetLimitFrequency(), 5759.0f);
    CMultiTLXInterface* multi = CDAQ::GetMultiInterface();
    ASSERT_EQ(multi->GetUnitCount(), 0);
    const struct {
        const char* name;
        bool unit;
        const char* pulses;
        float stored;
    } cases[] = {{"no unit", false, "3", 3.0f}, {"simulated unit", true, "5", 5.0f}};
    SelectIn(app, daq);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unit) {
            ASSERT_EQ(multi->AddUnit(), 1);
        }
        QStringList shown;
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            auto* dlg = dynamic_cast<CDlgDAQConfig*>(&d);
            if (!dlg)
                return int(QDialog::Rejected);
            shown = {dlg->MaxFrequencyBox()->currentText(), dlg->SamplingFrequencyEdit()->text(),
                     dlg->LimitFrequencyEdit()->text()};
            dlg->PulseCountEdit()->setText(QString::fromLatin1(c.pulses));
            dlg->accept();
            return dlg->result();
        });
        env.ui().Clear();
        env.ui().QueueAnswer(IDNO); // the results are not calculated again
        app.ExecuteCommand(Cmd::DaqSettings);
        EXPECT_EQ(shown, (QStringList{QStringLiteral("5000"), QStringLiteral("12800"), QStringLiteral("5759")}));
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(FrameIds::RecalculateQuestion)});
        EXPECT_EQ(config->GetPulseCount(), c.stored);
        EXPECT_EQ(config->GetMaxFrequency(), 5000.0f);
        EXPECT_EQ(config->GetSamplingFrequency(), 12800.0f);
        EXPECT_EQ(config->GetLimitFrequency(), 5759.0f);
    }
    CDAQ::Release();
}

TEST_F(DaqCommands, OptionPagesFollowTheProjectKind)
{
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
    SelectIn(app, daq);
    ASSERT_EQ(daq->GetDAQConfig()->GetRpmMode(), 0);
    EXPECT_EQ(RunSheets(Cmd::CalcOptions),
              (std::vector<QStringList>{{QStringLiteral("CPPageCalcOptions"), QStringLiteral("CPPageBandAve"), QStringLiteral("CPPageOctave")}}));
    WriteOptionInt(FrameIds::OptOrderTracking, 1);
    EXPECT_EQ(RunSheets(Cmd::RecalculateDaqProject),
              (std::vector<QStringList>{{QStringLiteral("CPPageCalcOptions"), QStringLiteral("CPPageBandAve"),
                                         QStringLiteral("CPPageOrderTracking"), QStringLiteral("CPPageOctave"),
                                         QStringLiteral("CPPageTargetLP")}}));

    auto* external = new CExtUFDaqProject(QStringLiteral("UF"));
    root->AddProject(external);
    AddProjectTab(external);
    SelectIn(app, external);
    EXPECT_EQ(RunSheets(Cmd::CalcOptions), (std::vector<QStringList>{{QStringLiteral("CPPageOctave")}}));
    EXPECT_EQ(RunSheets(Cmd::RecalculateDaqProject), (std::vector<QStringList>{{QStringLiteral("CPPageTargetLP")}}));
}

TEST_F(DaqCommands, ANewDaqProjectCancelledInItsSecondDialogIsRemovedAgain)
{
    WriteOptionInt(FrameIds::OptSecondDaqProject, 1);
    int connections = 0;
    // The acquisition system is chosen and ready.
    UFImportPrompts prompts = GetUFImportPrompts();
    prompts.selectDAQSystem = [] { return 0; };
    const CScopedHook importPrompts = InstallHook(SetUFImportPrompts, prompts);
    const CScopedHook ready = InstallHook(SetAcqReadyCheck, [&](int force, int ask) {
        ++connections;
        EXPECT_EQ(force, 0);
        EXPECT_EQ(ask, 0);
        return TRUE;
    });
    // The sampling settings take 25600 Hz; the run set-up is accepted as shown.
    struct {
        bool readOnly = true;
        float maxFrequency = 0.0f;
    } shown;
    struct {
        CDaqProject* project = nullptr;
        int mode = -1;
    } setup;
    settings = [&](QDialog& d) {
        if (auto* dlg = dynamic_cast<CDlgDAQConfig*>(&d)) {
            shown.readOnly = dlg->m_bRestricted != 0;
            shown.maxFrequency = dlg->m_fMaxFrequency;
            dlg->m_fSamplingFrequency = 25600.0f;
            return int(QDialog::Accepted);
        }
        if (auto* dlg = dynamic_cast<CDlgEngineRotationSetup*>(&d)) {
            setup.project = dlg->GetDaqProject();
            setup.mode = dlg->DisplayMode();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    const int projects = root->GetProjectCount();
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    ASSERT_TRUE(app.UpdateCommand(Cmd::NewDaqProject).m_enabled);

    // The calculation options are cancelled: no project is left.
    EXPECT_EQ(RunSheets(Cmd::NewDaqProject).size(), 1u);
    EXPECT_EQ(connections, 1);
    EXPECT_FALSE(shown.readOnly) << "a new project's settings are edited";
    EXPECT_EQ(root->GetProjectCount(), projects);
    EXPECT_EQ(window->GetTabCount(), projects);
    EXPECT_EQ(setup.project, nullptr) << "the run set-up never came";

    // All three accepted: the project stays with the settings entered.
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        const int answer = settings(d);
        return answer == QDialog::Accepted ? answer : int(QDialog::Accepted);
    });
    app.ExecuteCommand(Cmd::NewDaqProject);
    ASSERT_EQ(root->GetProjectCount(), projects + 1);
    auto* made = dynamic_cast<CDaqProject*>(root->GetProjectAt(projects));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(setup.project, made);
    EXPECT_EQ(setup.mode, 0);
    EXPECT_FLOAT_EQ(made->GetDAQConfig()->GetSamplingFrequency(), 25600.0f);
    const COctaveManager* bands = root->GetOctaveManager();
    ASSERT_NE(bands, nullptr);
    EXPECT_FLOAT_EQ(shown.maxFrequency, static_cast<float>(bands->GetFreq(bands->GetFreqCount() - 1)))
        << "the last band of the project's band definition";
    EXPECT_EQ(made->GetDAQConfig()->GetStartRpm(), root->GetDAQConfig()->GetStartRpm());
}

} // namespace

namespace {

// A new DAQ project's fixed-RPM measuring time is stored as the run set-up
// told it: at 12.8 kHz with 800 lines to 5 kHz a block of the calculation
// is 2048 samples, 0.16 s; typed 0.14 s is rounded up to 0.16 s and said
// so, and the project keeps 0.16 s, not a rounding of its own to blocks of
// 16384 samples (1.28 s).
TEST_F(DaqCommands, ANewDaqProjectKeepsTheMeasuringTimeItWasTold)
{
    WriteOptionInt(FrameIds::OptSecondDaqProject, 1);
    UFImportPrompts prompts = GetUFImportPrompts();
    prompts.selectDAQSystem = [] { return 0; };
    const CScopedHook importPrompts = InstallHook(SetUFImportPrompts, prompts);
    const CScopedHook ready = InstallHook(SetAcqReadyCheck, [](int, int) { return TRUE; });
    QString told;
    QString shown;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        if (auto* dlg = dynamic_cast<CDlgEngineRotationSetup*>(&d)) {
            dlg->GetDaqProject()->GetCalcOptions()->SetLineCount(800.0f);
            dlg->GetDaqProject()->GetDAQConfig()->SetMaxFrequency(5000.0f);
            dlg->Radio(CDlgEngineRotationSetup::IDC_MODE_FIXED)->click();
            env.ui().Clear();
            dlg->Edit(CDlgEngineRotationSetup::IDC_FIXED_TIME)->setText(QStringLiteral("0.14"));
            dlg->RoundFixedTime(true);
            if (!env.ui().Messages().empty())
                told = env.ui().Messages().back();
            shown = dlg->Edit(CDlgEngineRotationSetup::IDC_FIXED_TIME)->text();
            dlg->accept();
            return dlg->result();
        }
        d.accept();
        return int(QDialog::Accepted);
    });
    const int projects = root->GetProjectCount();
    app.ExecuteCommand(Cmd::NewDaqProject);
    ASSERT_EQ(root->GetProjectCount(), projects + 1);
    auto* made = dynamic_cast<CDaqProject*>(root->GetProjectAt(projects));
    ASSERT_NE(made, nullptr);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(made->GetDAQConfig()->GetSamplingFrequency(), 12800.0f);
    EXPECT_EQ(shown, QStringLiteral("0.16"));
    EXPECT_EQ(told, FormatResString(7979, {QStringLiteral("0.14"), shown}));
    EXPECT_EQ(made->GetDAQConfig()->GetRpmMode(), 1);
    EXPECT_EQ(number_text::FloatText(made->GetDAQConfig()->GetRoundedRecordLength()), shown);
}

TEST_F(DaqCommands, RenameAndRemoveTheProjectOfTheActiveTab)
{
    const int tab = root->IndexOfProject(daq);
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    SelectIn(app, daq);
    const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        if (auto* r = dynamic_cast<CDlgRename*>(&d)) {
            r->SetName(QStringLiteral("Run-up 2"));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    app.ExecuteCommand(Cmd::RenameProject);
    EXPECT_EQ(daq->GetName(), QStringLiteral("Run-up 2"));
    EXPECT_EQ(window->GetTabText(tab), QStringLiteral("Run-up 2"));
    EXPECT_TRUE(doc->IsModified());

    // The removal asks with the name; "No" keeps the project.
    const int projects = root->GetProjectCount();
    env.ui().QueueAnswer(IDNO);
    app.ExecuteCommand(Cmd::RemoveProject);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_TRUE(env.ui().Messages()[0].contains(QStringLiteral("Run-up 2")));
    EXPECT_EQ(root->GetProjectCount(), projects);
    env.ui().QueueAnswer(IDYES);
    app.ExecuteCommand(Cmd::RemoveProject);
    EXPECT_EQ(root->GetProjectCount(), projects - 1);
    EXPECT_EQ(window->GetTabCount(), projects - 1);
}

TEST_F(DaqCommands, TheModelTabIsNeverDeleted)
{
    SelectIn(app, root->GetProjectAt(0));
    ASSERT_EQ(app.GetActiveProjectIndex(), 0);
    EXPECT_FALSE(app.UpdateCommand(Cmd::DeleteActiveProject).m_enabled);
    const int projects = root->GetProjectCount();
    // Sent anyway, the document refuses with its message.
    SendMessage(app.GetMainFrame()->Handle(), Msg::Command, Cmd::DeleteActiveProject, 0);
    app.CCmdTarget::OnCmdMsg(Cmd::DeleteActiveProject);
    EXPECT_EQ(root->GetProjectCount(), projects);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(6021));
}

// Recalculate DAQ Project on a project whose experiments hold no measured
// data any more (every data set deleted and saved) says that nothing was
// recalculated, and why, instead of that the processing has finished; the
// experiments keep their results, their files stay as they are and the
// project stays unmodified. With data every experiment is recalculated.
class DaqRecalculation : public DaqCommands {
protected:
    void BeforeOpening() override { app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView); }
};

TEST_F(DaqRecalculation, WithoutMeasuredDataItSaysNothingWasRecalculated)
{
    const struct {
        const char* name;
        bool dataDeleted;
    } cases[] = {{"every data set deleted and saved", true}, {"the data kept", false}};
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWithoutSaving(app);
        const QString vrn = CopyOfDemo(env.tempPath() + QStringLiteral("/row%1").arg(++row));
        ASSERT_FALSE(vrn.isEmpty());
        CVARNODoc* project = app.OpenDocumentFile(vrn);
        ASSERT_NE(project, nullptr);
        CDaqProject* daqProject = project->GetProject()->GetDaqProject(0);
        const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daqProject);
        ASSERT_GE(experiments.size(), 2u);
        if (c.dataDeleted) {
            for (CDAQExperiment* experiment : experiments) {
                CExpFrame* frame = OpenStoredExperiment(app, experiment);
                ASSERT_NE(frame, nullptr);
                frame->TreeView()->SetCurrentElement(frame->GetDocument()->GetProject());
                env.ui().QueueAnswer(IDYES);
                ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
            }
            app.ExecuteCommand(Cmd::ProjectSave);
            for (CDAQExperiment* experiment : experiments)
                ASSERT_EQ(ReadStoredExperiment(experiment).pulseSets, 0);
        }
        std::vector<const CZuRpmFunc*> results;
        std::vector<FileSum> files;
        for (CDAQExperiment* experiment : experiments) {
            // The saved delete took the results of the data deleted.
            if (c.dataDeleted)
                ASSERT_EQ(experiment->GetFirstSubsystemRpmFunc(), nullptr);
            else
                ASSERT_NE(experiment->GetFirstSubsystemRpmFunc(), nullptr) << "the demo's experiments hold results";
            results.push_back(experiment->GetFirstSubsystemRpmFunc());
            files.push_back(SumOf(CDAQIO::GetDAQFilePath(experiment)));
        }
        ASSERT_FALSE(project->IsModified());
        std::set<const CMElement*> gone;
        const CElementGoingListener going([&](CMElement* e) {
            if (std::count(results.begin(), results.end(), e) > 0)
                gone.insert(e);
        });

        // Every dialog on the way is accepted as it shows.
        SelectIn(app, daqProject);
        env.ui().Clear();
        const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
            d.accept();
            return d.result();
        });
        app.ExecuteCommand(Cmd::RecalculateDaqProject);
        const QString told = c.dataDeleted ? FormatResString(FrameIds::NothingToRecalculate, {daqProject->GetName()})
                                           : ResString(MeasurementIds::RecalcDone);
        const std::vector<QString> shown = env.ui().Messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].toStdString(), told.toStdString());
        // Without data nothing changes, the project included. With data
        // every ticked experiment is recalculated, to the values it holds:
        // its results stay the elements they were.
        EXPECT_TRUE(gone.empty());
        if (c.dataDeleted) {
            for (std::size_t i = 0; i < experiments.size(); ++i)
                EXPECT_EQ(experiments[i]->GetFirstSubsystemRpmFunc(), results[i]) << i;
            EXPECT_FALSE(project->IsModified()) << "a command that changed nothing";
        }
        for (std::size_t i = 0; i < experiments.size(); ++i)
            EXPECT_EQ(SumOf(CDAQIO::GetDAQFilePath(experiments[i])), files[i]) << i;
    }
}


// The stored RPM rows and band values of an experiment's first subsystem
// result.
struct RpmRows {
    std::vector<double> rpms;
    std::vector<std::vector<double>> values;
};

// The highest RPM row holding a level; 0 without one.
double HighestMeasuredRpm(const RpmRows& rows)
{
    double highest = 0.0;
    for (std::size_t r = 0; r < rows.rpms.size(); ++r)
        for (double v : rows.values[r])
            if (v > 0.0)
                highest = rows.rpms[r];
    return highest;
}

// The texts of a grid, row by row.
std::vector<QStringList> GridTexts(const CMSFlexGrid& grid)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < grid.GetRows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.GetCols(); ++c)
            row << grid.GetTextMatrix(r, c);
        rows.push_back(row);
    }
    return rows;
}

RpmRows RowsOf(const CZuRpmFunc* f)
{
    RpmRows rows;
    for (int r = 0; f && r < f->GetRpmCount(); ++r) {
        rows.rpms.push_back(f->GetRpm(r));
        std::vector<double> bands;
        for (int b = 0; b < f->GetFreqCount(); ++b)
            bands.push_back(f->GetValue(r, b));
        rows.values.push_back(bands);
    }
    return rows;
}

// A changed pulse count answered with Yes recalculates the project with the
// count just stored, as the experiment window's own Recalculate does: every
// experiment's stored results come out as the window's recalculation gives
// them, at half the RPMs (twice the pulses a revolution), and the open
// comparison shows the new RPMs.
TEST_F(DaqRecalculation, APulseCountChangeRecalculatesWithTheNewCountAsTheWindowDoes)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    CDAQConfig* config = daq->GetDAQConfig();
    const float pulses = config->GetPulseCount();
    ASSERT_GT(pulses, 0.0f);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_FALSE(experiments.empty());
    std::vector<RpmRows> before;
    for (CDAQExperiment* x : experiments)
        before.push_back(RowsOf(x->GetFirstSubsystemRpmFunc()));
    ASSERT_GE(before[0].rpms.size(), 2u) << "the demo's experiments hold results";
    auto* group = dynamic_cast<CVARNOExp*>(experiments[0]->GetOwner());
    ASSERT_NE(group, nullptr);
    feature::OpenExpDataComparison(group, app.GetMainFrame());
    CDlgExpDataComp* comparison = CDlgExpDataComp::FindInstance(app.GetMainFrame());
    ASSERT_NE(comparison, nullptr);
    ASSERT_EQ(comparison->GetAxisMode(), 0) << "the fixed values are the RPMs";

    SelectIn(app, daq);
    env.ui().Clear();
    env.ui().QueueAnswer(IDYES); // recalculate the DAQ project
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            if (auto* dlg = dynamic_cast<CDlgDAQConfig*>(&d))
                dlg->PulseCountEdit()->setText(QString::number(2.0 * pulses));
            d.accept();
            return d.result();
        });
        app.ExecuteCommand(Cmd::DaqSettings);
    }
    EXPECT_EQ(config->GetPulseCount(), 2.0f * pulses);
    EXPECT_EQ(env.ui().Messages(),
              (std::vector<QString>{ResString(FrameIds::RecalculateQuestion), ResString(MeasurementIds::RecalcDone)}));
    std::vector<RpmRows> project;
    for (CDAQExperiment* x : experiments)
        project.push_back(RowsOf(x->GetFirstSubsystemRpmFunc()));
    // Twice the pulses a revolution: every detected RPM is halved, so the
    // highest row with a level lies at half the highest before, within one
    // RPM step.
    const double step = config->GetRpmStep();
    ASSERT_GT(step, 0.0);
    for (std::size_t i = 0; i < experiments.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(HighestMeasuredRpm(before[i]), 0.0);
        EXPECT_NEAR(HighestMeasuredRpm(project[i]), HighestMeasuredRpm(before[i]) / 2.0, step);
    }
    // The open comparison shows what a comparison opened now shows.
    QCoreApplication::processEvents();
    QObject key;
    CDlgExpDataComp* fresh = CDlgExpDataComp::CreateInstance(&key, app.GetMainFrame());
    ASSERT_NE(fresh, nullptr);
    fresh->SetElement(daq);
    CMElementList groups;
    groups.Add(group);
    fresh->SetElementList(groups);
    fresh->Create();
    ASSERT_GT(fresh->LevelGrid()->GetRows(), 1);
    EXPECT_EQ(GridTexts(*comparison->LevelGrid()), GridTexts(*fresh->LevelGrid()));
    EXPECT_EQ(comparison->GetFixedValues(), fresh->GetFixedValues());
    CDlgExpDataComp::DestroyInstance(&key);

    // The experiment window's own recalculation of each experiment gives
    // the same results.
    for (std::size_t i = 0; i < experiments.size(); ++i) {
        SCOPED_TRACE(i);
        CExpFrame* frame = OpenStoredExperiment(app, experiments[i]);
        ASSERT_NE(frame, nullptr);
        env.ui().Clear();
        const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
            d.accept();
            return d.result();
        });
        ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Recalculate));
        EXPECT_TRUE(env.ui().Messages().empty());
        const RpmRows window = RowsOf(experiments[i]->GetFirstSubsystemRpmFunc());
        EXPECT_EQ(window.rpms, project[i].rpms);
        ASSERT_EQ(window.values.size(), project[i].values.size());
        for (std::size_t r = 0; r < window.values.size(); ++r)
            for (std::size_t b = 0; b < window.values[r].size() && b < project[i].values[r].size(); ++b)
                EXPECT_NEAR(window.values[r][b], project[i].values[r][b], 1e-9 * std::abs(window.values[r][b]))
                    << "row " << r << " band " << b;
        frame->GetDocument()->SetModifiedFlag(FALSE);
        frame->close();
    }
}

// The calculated results an experiment holds (band, local-point and order
// results, the count per RPM step), by kind.
std::vector<const CMElement*> CalculatedResults(const CDAQExperiment* x, int kind)
{
    std::vector<const CMElement*> found;
    for (int i = 0; i < x->GetChildCount(); ++i)
        if (const CMElement* c = x->GetChild(i); x->TakesResult(*c) && c->GetKind() == kind)
            found.push_back(c);
    return found;
}

// The highest RPM at which an order result holds a level; 0 without one.
double HighestOrderRpm(const CMElement* element)
{
    const auto* f = dynamic_cast<const CMultiVectorFunction*>(element);
    double highest = 0.0;
    for (int r = 0; f && r < f->GetDataCount(); ++r)
        for (int j = 0; j < f->GetSubsystemCount(); ++j)
            if (f->DataValue(r, j) > 0.0)
                highest = f->DataIndex(r);
    return highest;
}

// After a pulse-count change and its recalculation no order result of the
// experiments is one of the run read with the old count: with order
// tracking off the order results of the earlier calculation go, with it on
// they are made again at the new RPMs (half the old ones, for twice the
// pulses). The project file saved then holds the same when opened again.
TEST_F(DaqRecalculation, APulseCountChangeLeavesNoOrderResultOfTheOldCount)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    const struct {
        const char* name;
        int orderTracking;
    } cases[] = {{"order tracking off", 0}, {"order tracking on", 1}};
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOptionInt(FrameIds::OptOrderTracking, c.orderTracking);
        CloseWithoutSaving(app);
        const QString vrn = CopyOfDemo(env.tempPath() + QStringLiteral("/orders%1").arg(++row));
        ASSERT_FALSE(vrn.isEmpty());
        CVARNODoc* project = app.OpenDocumentFile(vrn);
        ASSERT_NE(project, nullptr);
        CDaqProject* daqProject = project->GetProject()->GetDaqProject(0);
        std::vector<CDAQExperiment*> experiments = ExperimentsOf(daqProject);
        ASSERT_FALSE(experiments.empty());
        std::vector<double> before;
        for (CDAQExperiment* x : experiments) {
            const std::vector<const CMElement*> orders = CalculatedResults(x, ElementKind::OrderResponse);
            ASSERT_FALSE(orders.empty()) << "the demo's experiments hold order results";
            before.push_back(HighestOrderRpm(orders.front()));
            ASSERT_GT(before.back(), 0.0);
        }
        const float pulses = daqProject->GetDAQConfig()->GetPulseCount();
        const double step = daqProject->GetDAQConfig()->GetRpmStep();
        SelectIn(app, daqProject);
        env.ui().Clear();
        env.ui().QueueAnswer(IDYES); // recalculate the DAQ project
        {
            const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
                if (auto* dlg = dynamic_cast<CDlgDAQConfig*>(&d))
                    dlg->PulseCountEdit()->setText(QString::number(2.0 * pulses));
                d.accept();
                return d.result();
            });
            app.ExecuteCommand(Cmd::DaqSettings);
        }
        ASSERT_EQ(daqProject->GetDAQConfig()->GetPulseCount(), 2.0f * pulses);
        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            for (std::size_t i = 0; i < experiments.size(); ++i) {
                SCOPED_TRACE(i);
                const CDAQExperiment* x = experiments[i];
                for (const int kind : {ElementKind::OrderResponse, ElementKind::LocalPointOrderResponse,
                                       ElementKind::CountPerRpmStep})
                    EXPECT_EQ(CalculatedResults(x, kind).empty(), c.orderTracking == 0) << "kind " << kind;
                for (const CMElement* orders : CalculatedResults(x, ElementKind::OrderResponse))
                    EXPECT_NEAR(HighestOrderRpm(orders), before[i] / 2.0, step);
                EXPECT_NE(x->GetFirstSubsystemRpmFunc(), nullptr);
            }
        };
        check("recalculated");
        app.ExecuteCommand(Cmd::ProjectSave);
        EXPECT_FALSE(project->IsModified());
        CloseWithoutSaving(app);
        project = app.OpenDocumentFile(vrn);
        ASSERT_NE(project, nullptr);
        daqProject = project->GetProject()->GetDaqProject(0);
        experiments = ExperimentsOf(daqProject);
        ASSERT_EQ(experiments.size(), before.size());
        check("opened again");
    }
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
}

// The windows on an experiment's results follow a recalculation: a window
// on a result made again shows the new result, and one on a result made
// from the run as read before, with none made in its place (orders, with
// order tracking off), closes and says why.
TEST_F(DaqRecalculation, WindowsOnRecalculatedResultsShowTheNewOnesOrSayWhyTheyClosed)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_FALSE(experiments.empty());
    CDAQExperiment* x = experiments[0];
    CMElement* band = x->GetFirstSubsystemRpmFunc();
    const std::vector<const CMElement*> orders = CalculatedResults(x, ElementKind::OrderResponse);
    ASSERT_NE(band, nullptr);
    ASSERT_FALSE(orders.empty());
    QPointer<QMdiSubWindow> bandWindow = OpenResultWindow(band, app.GetMainFrame());
    QPointer<QMdiSubWindow> orderWindow = OpenResultWindow(const_cast<CMElement*>(orders.front()), app.GetMainFrame());
    ASSERT_FALSE(bandWindow.isNull());
    ASSERT_FALSE(orderWindow.isNull());
    const QString orderTitle = orderWindow->windowTitle();
    auto* group = dynamic_cast<CVARNOExp*>(x->GetOwner());
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->AverageExperimentData(x->GetFirstSubsystemName(), FALSE, nullptr), nullptr);

    const float pulses = daq->GetDAQConfig()->GetPulseCount();
    SelectIn(app, daq);
    env.ui().Clear();
    env.ui().QueueAnswer(IDYES); // recalculate the DAQ project
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            if (auto* dlg = dynamic_cast<CDlgDAQConfig*>(&d))
                dlg->PulseCountEdit()->setText(QString::number(2.0 * pulses));
            d.accept();
            return d.result();
        });
        app.ExecuteCommand(Cmd::DaqSettings);
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    CMElement* remade = x->GetFirstSubsystemRpmFunc();
    ASSERT_NE(remade, nullptr);
    ASSERT_NE(remade, band) << "twice the pulses: other values";
    EXPECT_TRUE(bandWindow.isNull());
    EXPECT_NE(RecordedWindow(remade), nullptr) << "the new result is on show";
    EXPECT_TRUE(orderWindow.isNull());
    EXPECT_EQ(group->GetAveragedResult(), nullptr) << "the group's average of the old results went";
    EXPECT_EQ(env.ui().Messages(),
              (std::vector<QString>{ResString(FrameIds::RecalculateQuestion), ResString(MeasurementIds::RecalcDone),
                                    FormatResString(FrameIds::ResultWindowClosed, {orderTitle})}));
}

// The demo opened by its file in a normal start (its session holds no
// option): a recalculation of its DAQ project with another cut-off makes
// again every kind of result its experiments hold. With order tracking
// neither set on nor off by the user, the project's order results make it
// track orders: the sheet shows the order list it tracks, each experiment
// holds its order results again (the same kinds and names, with the values
// of the new cut-off), and a window on one shows the new one, no window
// closing for want of it. A user who set order tracking off keeps it off: no order page,
// and the order results of the old cut-off go.
TEST_F(DaqRecalculation, ARecalculationMakesTheOrderResultsHeldAgainUnlessTheUserSetOrderTrackingOff)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    const struct {
        const char* name;
        std::optional<int> option;
        bool ordersMade;
    } cases[] = {
        {"order tracking not set by the user", std::nullopt, true},
        {"order tracking set on by the user", 1, true},
        {"order tracking set off by the user", 0, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int stored = 0;
        if (c.option) {
            ASSERT_TRUE(WriteOptionInt(FrameIds::OptOrderTracking, *c.option));
        } else {
            ASSERT_FALSE(ReadOptionInt(FrameIds::OptOrderTracking, &stored)) << "the test starts with it unset";
        }
        CloseWithoutSaving(app);
        const QString vrn = CopyOfDemo(env.tempPath() + QStringLiteral("/held%1").arg(++row));
        ASSERT_FALSE(vrn.isEmpty());
        CVARNODoc* project = app.OpenDocumentFile(vrn);
        ASSERT_NE(project, nullptr);
        CDaqProject* daqProject = project->GetProject()->GetDaqProject(0);
        const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daqProject);
        ASSERT_FALSE(experiments.empty());
        const int orderKinds[] = {ElementKind::OrderResponse, ElementKind::LocalPointOrderResponse,
                                  ElementKind::CountPerRpmStep};
        // Each experiment's order results by kind and name, with their bytes.
        auto ordersOf = [&](const CDAQExperiment* x) {
            std::map<std::pair<int, QString>, QByteArray> held;
            for (const int kind : orderKinds)
                for (const CMElement* r : CalculatedResults(x, kind))
                    held[{kind, r->GetName()}] = r->StoredBytes();
            return held;
        };
        std::vector<std::map<std::pair<int, QString>, QByteArray>> before;
        std::vector<int> counts;
        for (const CDAQExperiment* x : experiments) {
            before.push_back(ordersOf(x));
            ASSERT_EQ(before.back().size(), 5u) << "the demo's experiments hold order results of both subsystems and the count";
            counts.push_back(x->GetChildCount());
        }
        CMElement* shown = const_cast<CMElement*>(CalculatedResults(experiments[0], ElementKind::OrderResponse).front());
        QPointer<QMdiSubWindow> orderWindow = OpenResultWindow(shown, app.GetMainFrame());
        ASSERT_FALSE(orderWindow.isNull());

        // The sheet shows the project's options as they stand: a cut-off
        // 20 Hz above the demo's.
        CCalcOptions* options = daqProject->GetCalcOptions();
        options->SetHighPassFrequency(options->GetHighPassFrequency() + 20.0f);
        SelectIn(app, daqProject);
        env.ui().Clear();
        bool orderPage = false;
        {
            const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
                if (auto* sheet = dynamic_cast<CPropertySheet*>(&d))
                    for (int i = 0; i < sheet->GetPageCount(); ++i)
                        orderPage = orderPage || dynamic_cast<CPPageOrderTracking*>(sheet->GetPage(i));
                d.accept();
                return d.result();
            });
            app.ExecuteCommand(Cmd::RecalculateDaqProject);
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(orderPage, c.ordersMade) << "the order-tracking page";
        for (std::size_t i = 0; i < experiments.size(); ++i) {
            SCOPED_TRACE(i);
            const auto after = ordersOf(experiments[i]);
            EXPECT_EQ(experiments[i]->GetFirstSubsystemRpmFunc() != nullptr, true);
            if (!c.ordersMade) {
                EXPECT_TRUE(after.empty()) << "the order results of the old cut-off went";
                continue;
            }
            EXPECT_EQ(experiments[i]->GetChildCount(), counts[i]) << "every result made again";
            ASSERT_EQ(after.size(), before[i].size());
            for (const auto& [key, bytes] : before[i]) {
                const auto found = after.find(key);
                ASSERT_NE(found, after.end()) << key.first << " " << key.second.toStdString();
                if (key.first != ElementKind::CountPerRpmStep) {
                    EXPECT_NE(found->second, bytes) << key.second.toStdString() << " is made with the new cut-off";
                }
            }
        }
        if (c.ordersMade) {
            const std::vector<const CMElement*> remade = CalculatedResults(experiments[0], ElementKind::OrderResponse);
            ASSERT_FALSE(remade.empty());
            EXPECT_NE(RecordedWindow(const_cast<CMElement*>(remade.front())), nullptr) << "the new order result is on show";
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(MeasurementIds::RecalcDone)});
        } else {
            EXPECT_TRUE(orderWindow.isNull());
        }
    }
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
}

// Two windows that read alike (the order results of the two experiments
// both titled by their subsystem) are named in the one message by the path
// of what each showed, so that it tells which went.
TEST_F(DaqRecalculation, WindowsThatReadAlikeAreNamedByThePathOfWhatTheyShowed)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_GE(experiments.size(), 2u);
    std::vector<QPointer<QMdiSubWindow>> windows;
    std::vector<QString> paths;
    for (CDAQExperiment* x : {experiments[0], experiments[1]}) {
        const std::vector<const CMElement*> orders = CalculatedResults(x, ElementKind::OrderResponse);
        ASSERT_FALSE(orders.empty());
        const CMElement* shown = orders.front();
        windows.emplace_back(OpenResultWindow(const_cast<CMElement*>(shown), app.GetMainFrame()));
        ASSERT_FALSE(windows.back().isNull());
        // The path below the root project, outermost first.
        QStringList names;
        for (const CMElement* e = shown; e && e->GetOwner(); e = e->GetOwner())
            names.prepend(e->GetName());
        paths.push_back(names.join(QLatin1Char('/')));
    }
    ASSERT_EQ(windows[0]->windowTitle(), windows[1]->windowTitle()) << "the two read alike";
    ASSERT_NE(paths[0], paths[1]);

    const float pulses = daq->GetDAQConfig()->GetPulseCount();
    SelectIn(app, daq);
    env.ui().Clear();
    env.ui().QueueAnswer(IDYES); // recalculate the DAQ project
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            if (auto* dlg = dynamic_cast<CDlgDAQConfig*>(&d))
                dlg->PulseCountEdit()->setText(QString::number(2.0 * pulses));
            d.accept();
            return d.result();
        });
        app.ExecuteCommand(Cmd::DaqSettings);
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(windows[0].isNull());
    EXPECT_TRUE(windows[1].isNull());
    const std::vector<QString> told = env.ui().Messages();
    const QString closed = FormatResString(FrameIds::ResultWindowsClosed,
                                           {QLatin1Char('"') + paths[0] + QStringLiteral("\"\n\"") + paths[1] + QLatin1Char('"')});
    EXPECT_EQ(std::count(told.begin(), told.end(), closed), 1) << closed.toStdString();
}

// The windows a saved delete of measured data closed (those on the
// results of the data deleted) are told in one box after the save, each by
// its title, as a recalculation tells them.
TEST_F(DaqRecalculation, TheWindowsASavedDeleteClosedAreToldInOneBox)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    CloseWithoutSaving(app);
    const QString vrn = CopyOfDemo(env.tempPath() + QStringLiteral("/deleted"));
    ASSERT_FALSE(vrn.isEmpty());
    CVARNODoc* project = app.OpenDocumentFile(vrn);
    ASSERT_NE(project, nullptr);
    std::vector<CDAQExperiment*> experiments = ExperimentsOf(project->GetProject()->GetDaqProject(0));
    ASSERT_FALSE(experiments.empty());
    CDAQExperiment* experiment = experiments[0];
    std::vector<QPointer<QMdiSubWindow>> windows;
    QStringList titles;
    for (int i = 0; i < experiment->GetChildCount(); ++i) {
        CMElement* result = experiment->GetChild(i);
        if (!experiment->TakesResult(*result))
            continue;
        windows.emplace_back(OpenResultWindow(result, app.GetMainFrame()));
        ASSERT_FALSE(windows.back().isNull()) << result->GetName().toStdString();
        titles << windows.back()->windowTitle();
    }
    ASSERT_GE(windows.size(), 2u);
    ASSERT_EQ(QStringList(titles).removeDuplicates(), 0) << "no two read alike";

    CExpFrame* frame = OpenStoredExperiment(app, experiment);
    ASSERT_NE(frame, nullptr);
    frame->TreeView()->SetCurrentElement(frame->GetDocument()->GetProject());
    env.ui().QueueAnswer(IDYES);
    ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
    env.ui().Clear();
    app.ExecuteCommand(Cmd::ProjectSave);
    // The closed windows are told once nothing waits.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !env.ui().Messages().empty(); }, 10000)) << "told";
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const QPointer<QMdiSubWindow>& w : windows)
        EXPECT_TRUE(w.isNull());
    QStringList quoted;
    for (const QString& title : titles)
        quoted << QLatin1Char('"') + title + QLatin1Char('"');
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(FrameIds::ResultWindowsClosed,
                                                                         {quoted.join(QLatin1Char('\n'))})});
    CloseWithoutSaving(app);
}

// A delete of measured data in an experiment window that is saved leaves no
// result of the data deleted: with every data set deleted the experiment
// holds no calculated result, in the project and in the project file
// opened again. (The demo's experiments hold one data set each.)
TEST_F(DaqRecalculation, ASavedDeleteLeavesNoResultOfTheDeletedData)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    CloseWithoutSaving(app);
    const QString vrn = CopyOfDemo(env.tempPath() + QStringLiteral("/deleted"));
    ASSERT_FALSE(vrn.isEmpty());
    CVARNODoc* project = app.OpenDocumentFile(vrn);
    ASSERT_NE(project, nullptr);
    std::vector<CDAQExperiment*> experiments = ExperimentsOf(project->GetProject()->GetDaqProject(0));
    ASSERT_GE(experiments.size(), 2u);
    CDAQExperiment* experiment = experiments[0];
    ASSERT_GE(ReadStoredExperiment(experiment).pulseSets, 1);
    ASSERT_NE(experiment->GetFirstSubsystemRpmFunc(), nullptr) << "the demo's experiments hold results";
    const QString name = experiment->GetOwner()->GetName() + QLatin1Char('/') + experiment->GetName();
    const CZuRpmFunc* other = experiments[1]->GetFirstSubsystemRpmFunc();
    ASSERT_NE(other, nullptr);

    CExpFrame* frame = OpenStoredExperiment(app, experiment);
    ASSERT_NE(frame, nullptr);
    frame->TreeView()->SetCurrentElement(frame->GetDocument()->GetProject());
    env.ui().QueueAnswer(IDYES);
    ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
    // Not saved yet: the results stay, as the file does.
    EXPECT_NE(experiment->GetFirstSubsystemRpmFunc(), nullptr);
    app.ExecuteCommand(Cmd::ProjectSave);
    ASSERT_EQ(ReadStoredExperiment(experiment).pulseSets, 0);
    EXPECT_FALSE(project->IsModified()) << "the project file holds the results as they are now";

    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < experiment->GetChildCount(); ++i)
            EXPECT_FALSE(experiment->TakesResult(*experiment->GetChild(i)))
                << experiment->GetChild(i)->GetName().toStdString();
        EXPECT_EQ(experiment->GetFirstSubsystemRpmFunc(), nullptr);
    };
    check("saved");
    EXPECT_EQ(experiments[1]->GetFirstSubsystemRpmFunc(), other) << "another experiment keeps its results";
    CloseWithoutSaving(app);
    project = app.OpenDocumentFile(vrn);
    ASSERT_NE(project, nullptr);
    experiments = ExperimentsOf(project->GetProject()->GetDaqProject(0));
    experiment = nullptr;
    for (CDAQExperiment* x : experiments)
        if (x->GetOwner()->GetName() + QLatin1Char('/') + x->GetName() == name)
            experiment = x;
    ASSERT_NE(experiment, nullptr);
    check("opened again");
}

// A recalculation that changes no value leaves the project as it was: the
// results stay the elements they were, in their order, and the project is
// not marked modified. The demo's results were made with order tracking on.
TEST_F(DaqRecalculation, ARecalculationThatChangesNoValueLeavesTheProjectUnmodified)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    WriteOptionInt(FrameIds::OptOrderTracking, 1);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_FALSE(experiments.empty());
    std::vector<std::vector<const CMElement*>> children;
    for (const CDAQExperiment* x : experiments) {
        children.emplace_back();
        for (int i = 0; i < x->GetChildCount(); ++i)
            children.back().push_back(x->GetChild(i));
    }
    doc->SetModifiedFlag(FALSE);
    SelectIn(app, daq);
    env.ui().Clear();
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
            d.accept();
            return d.result();
        });
        app.ExecuteCommand(Cmd::RecalculateDaqProject);
    }
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(MeasurementIds::RecalcDone)});
    EXPECT_FALSE(doc->IsModified());
    for (std::size_t i = 0; i < experiments.size(); ++i) {
        std::vector<const CMElement*> now;
        for (int k = 0; k < experiments[i]->GetChildCount(); ++k)
            now.push_back(experiments[i]->GetChild(k));
        EXPECT_EQ(now, children[i]) << i;
    }
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
}

// Run Set-up of an existing DAQ project only shows the set-up: its OK
// changes none of the eight values, however often it is given, and leaves
// the project unmodified.
TEST_F(DaqCommands, RunSetUpOkChangesNothingAndLeavesTheProjectUnmodified)
{
    CDAQConfig* config = daq->GetDAQConfig();
    auto values = [config] {
        return std::vector<double>{double(config->GetStartRpm()), double(config->GetEndRpm()),
                                   double(config->GetRpmStep()), double(config->GetRecordLength()),
                                   double(config->GetFixedRpm()), double(config->GetRoundedRecordLength()),
                                   double(config->GetRpmMode()), double(config->GetGearCount())};
    };
    const std::vector<double> before = values();
    doc->SetModifiedFlag(FALSE);
    SelectIn(app, daq);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        int shown = 0;
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            if (dynamic_cast<CDlgEngineRotationSetup*>(&d))
                ++shown;
            d.accept();
            return d.result();
        });
        app.ExecuteCommand(Cmd::DaqRunSetup);
        ASSERT_EQ(shown, 1);
        EXPECT_EQ(values(), before);
        EXPECT_FALSE(doc->IsModified());
    }
}

// Recalculate DAQ Project with an experiment file that cannot be read says
// "finished" no more: it names the file with its reason and tells how many
// experiments were recalculated; the others hold their new results.
TEST_F(DaqRecalculation, AFileThatCannotBeReadIsToldWithItsReasonAndTheCount)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    CloseWithoutSaving(app);
    const QString vrn = CopyOfDemo(env.tempPath() + QStringLiteral("/unreadable"));
    ASSERT_FALSE(vrn.isEmpty());
    CVARNODoc* project = app.OpenDocumentFile(vrn);
    ASSERT_NE(project, nullptr);
    CDaqProject* daqProject = project->GetProject()->GetDaqProject(0);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daqProject);
    ASSERT_GE(experiments.size(), 2u);
    for (CDAQExperiment* x : experiments)
        ASSERT_EQ(x->GetCheck(), 1);
    // The second experiment's file is emptied.
    {
        QFile file(CDAQIO::GetDAQFilePath(experiments[1]));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    const CZuRpmFunc* kept = experiments[1]->GetFirstSubsystemRpmFunc();
    const CZuRpmFunc* first = experiments[0]->GetFirstSubsystemRpmFunc();
    ASSERT_TRUE(kept && first);
    std::set<const CMElement*> gone;
    const CElementGoingListener going([&](CMElement* e) {
        if (e == kept || e == first)
            gone.insert(e);
    });

    SelectIn(app, daqProject);
    env.ui().Clear();
    const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        d.accept();
        return d.result();
    });
    app.ExecuteCommand(Cmd::RecalculateDaqProject);
    const std::vector<QString> shown = env.ui().Messages();
    ASSERT_EQ(shown.size(), 1u);
    const QString name = CDAQIO::GetDAQFileName(experiments[1]);
    const int total = static_cast<int>(experiments.size());
    const QString lines = name + QStringLiteral(": ") + ResString(CDAQIO::kMsgEmpty).section(QLatin1Char('\n'), 0, 0);
    const QString expected = FormatResString(MeasurementIds::RecalcIncomplete, {total - 1, total, 1, lines}) +
                             QStringLiteral("\n\n") +
                             FormatResString(MeasurementIds::RecalcErrorFile, {CDaqProject::GetErrorFilePath()});
    EXPECT_EQ(shown[0].toStdString(), expected.toStdString());
    EXPECT_FALSE(shown[0].contains(ResString(MeasurementIds::RecalcDone)));
    EXPECT_EQ(experiments[1]->GetFirstSubsystemRpmFunc(), kept) << "the unread experiment keeps its results";
    // The others were recalculated to the values they hold: their results
    // stay the elements they were (the order results a calculation without
    // order tracking does not make included), and the project is
    // unmodified.
    EXPECT_TRUE(gone.empty());
    EXPECT_FALSE(project->IsModified());
}

} // namespace
