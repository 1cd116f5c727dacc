// A generated run-up comes in through the real dialogs, answered by the
// test: command 1156 chooses external data, the pre-processing wizard opens
// on the new external DAQ project (a second 1231 shows the same menu), the
// global nodes are read from the generated node table, the files are
// imported with one measurement unticked in the data check, and the
// project saves and reopens with the same band values (the wizard goes
// with the project it was opened in).
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/channels/DAQConfig.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/elements/ElementKinds.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/planning/ExpPlan.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFDaqData.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/views/TlxRpmData.h"
#include "core/views/TlxWaterFallDoc.h"
#include "gui/app/CommandIds.h"
#include "gui/analysis/CalcDialogs.h"
#include "gui/app/MainFrame.h"
#include "gui/measurement/OctavePages.h"
#include "gui/measurement/RpmPages.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/project/ProjectDialogs.h"
#include "gui/ui/DlgProgress.h"
#include "gui/ui/ProgressStatusBar.h"
#include "gui/ui/PropertySheet.h"
#include "gui/planning/DlgAssignGlobalNode.h"
#include "gui/planning/DlgExpPlanAddSubsystem.h"
#include "gui/planning/DlgWizHALVMenu.h"
#include "gui/planning/UFImportDialogs.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "core/planning/UfGen.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QFileInfo>
#include <QTreeWidget>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace app_testing;

namespace {

// The index of the band of that centre in a band list (its size when none).
int BandIndex(const std::vector<double>& centres, double centre)
{
    return static_cast<int>(std::find_if(centres.begin(), centres.end(),
                                         [&](double f) { return std::abs(f - centre) < 1e-6 * centre; })
                            - centres.begin());
}

constexpr double kTwoPi = 6.28318530717959;

class UFWizardRoad : public DemoProjectTest {
protected:
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(root->GetSubsystemTable()->GetCount(), 0);
        source = (*root->GetSubsystemTable())[0];
        target = root->GetTargetSubsystem();
        ASSERT_FALSE(target.isEmpty());
        // Two local points on the source, one in the target.
        CSensorAssignment* assignment = root->GetSensorAssignment();
        CZuSubsystemTable both;
        both.Add(source);
        both.Add(target);
        assignment->AddSubsystems(&both);
        assignment->SetLocalPointCount(assignment->FindSubsystem(source), 2);
        assignment->SetLocalPointCount(assignment->FindSubsystem(target), 1);
        WriteOptionInt(FrameIds::OptSecondDaqProject, 1);
        env.ui().Clear();
    }
    void TearDown() override
    {
        DemoProjectTest::TearDown();
        if (!saved.isEmpty())
            QFile::remove(saved);
    }

    // 1 m/s2 (or 1 Pa) on the 100 Hz line at 1000 to 3000 RPM by 500, nodes
    // 1 and 2 on the source, 3 in the target.
    ufgen::RunUp Run() const
    {
        ufgen::RunUp run;
        run.rpms = {1000.0, 1500.0, 2000.0, 2500.0, 3000.0};
        run.lineCount = 200;
        run.increment = 1.25;
        auto point = [](const QString& subsystem, int lp, int node, bool cavity) {
            ufgen::Point p;
            p.subsystem = subsystem;
            p.shortName = cavity ? QStringLiteral("T") : QStringLiteral("S");
            p.localPoint = lp;
            p.node = node;
            p.cavity = cavity;
            p.lines = {{80, 1.0}};
            return p;
        };
        run.points = {point(source, 0, 1, false), point(source, 1, 2, false), point(target, 0, 3, true)};
        return run;
    }

    QString source;
    QString target;
    QString saved;
};

TEST_F(UFWizardRoad, AGeneratedRunUpImportsThroughTheWizardAndSurvivesASave)
{
    const QString file = QDir(env.tempPath()).filePath(QStringLiteral("runup.unv"));
    const QString nodeTable = QDir(env.tempPath()).filePath(QStringLiteral("UFNodeTable.txt"));
    ASSERT_TRUE(ufgen::WriteRunUp(file, Run()).ok());
    ASSERT_TRUE(ufgen::WriteNodeTable(nodeTable, Run()).ok());

    QStringList seen;
    int sourceMeasurements = 0;
    QString untickedRow;
    int untickedFlag = -1;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) -> int {
        seen << QString::fromLatin1(d.metaObject()->className());
        if (auto* system = dynamic_cast<CDlgSelectDAQSystem*>(&d)) {
            system->SetChoice(1);
            return QDialog::Accepted;
        }
        if (auto* step = dynamic_cast<CDlgWizStep*>(&d)) {
            // The first action: for the global nodes, a file and then the grid.
            step->RunAction(WizardIds::FirstStep);
            return step->result();
        }
        if (auto* nodes = dynamic_cast<CDlgAssignGlobalNode*>(&d)) {
            nodes->accept();
            return nodes->result();
        }
        if (auto* import = dynamic_cast<CDlgImportUFDaqData*>(&d)) {
            env.ui().QueueFiles({file});
            import->OnAdd();
            import->accept();
            return import->result();
        }
        if (auto* check = dynamic_cast<CDlgUFDataCheck*>(&d)) {
            QTreeWidget* records = check->RecordList();
            for (int i = 0; i < records->topLevelItemCount(); ++i)
                if (records->topLevelItem(i)->text(0) == source)
                    records->topLevelItem(i)->setSelected(true);
            QTreeWidget* list = check->MeasurementList();
            sourceMeasurements = list->topLevelItemCount();
            if (sourceMeasurements > 0) {
                // The last measurement: LP 2 at 3000 RPM.
                QTreeWidgetItem* last = list->topLevelItem(sourceMeasurements - 1);
                untickedRow = last->text(0);
                last->setCheckState(0, Qt::Unchecked);
                CUFDaqData* entry = check->RecordOf(check->RecordList()->selectedItems().value(0));
                if (entry && !entry->UseFlags().empty())
                    untickedFlag = entry->UseFlags().back();
            }
            check->accept();
            return check->result();
        }
        ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
        return QDialog::Rejected;
    });

    // 1156 with external data: a new external DAQ project, and the wizard on it.
    const int projects = root->GetProjectCount();
    ASSERT_TRUE(app.UpdateCommand(Cmd::NewDaqProject).m_enabled);
    app.ExecuteCommand(Cmd::NewDaqProject);
    ASSERT_EQ(root->GetProjectCount(), projects + 1);
    auto* ext = dynamic_cast<CExtUFDaqProject*>(root->GetProjectAt(projects));
    ASSERT_NE(ext, nullptr);
    QPointer<CDlgWizHALVMenu> menu = CDlgWizHALVMenu::GetInstance();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->GetProject(), ext);
    app.ExecuteCommand(Cmd::PreprocessingWizard);
    EXPECT_EQ(CDlgWizHALVMenu::GetInstance(), menu) << "a second 1231 shows the same menu";

    // Global nodes: the node table file, then the grid confirmed.
    env.ui().QueueFiles({nodeTable});
    menu->RunStep(WizardIds::GlobalNodeStep);
    ASSERT_EQ(ext->GetNodeTable().GetCount(), 3);
    CUFNode node;
    ASSERT_TRUE(ext->GetNodeTable().Lookup(2, node));
    EXPECT_EQ(node.m_strName, source);
    EXPECT_EQ(node.m_nIndex, 1);

    // The import.
    env.ui().Clear();
    menu->RunStep(WizardIds::ImportStep);
    EXPECT_EQ(sourceMeasurements, 10) << "two local points at five RPMs";
    EXPECT_EQ(untickedRow, source + QStringLiteral(" - LP#2"));
    EXPECT_EQ(untickedFlag, 0) << "the tick is the use flag";
    ASSERT_FALSE(env.ui().Messages().empty());
    EXPECT_EQ(env.ui().Messages().back(), ResString(PlanningIds::ImportDone));
    EXPECT_EQ(ext->GetFileList().Names(), QStringList{file});
    CVARNOExp* group = ext->FindExperimentGroup(source, target);
    ASSERT_NE(group, nullptr);
    auto* experiment = dynamic_cast<CDAQExperiment*>(group->GetChild(0));
    ASSERT_NE(experiment, nullptr);
    CZuRpmFunc* func = experiment->GetFirstSubsystemRpmFunc();
    ASSERT_NE(func, nullptr);
    ASSERT_EQ(func->GetRpmCount(), 5);
    // sqrt(2) / (2 pi 100) m/s for 1 m/s2 at 100 Hz, times sqrt of the
    // default spectrum scale.
    const double expected = std::sqrt(2.0) / (kTwoPi * 100.0) * std::sqrt(0.3321125);
    const int band = BandIndex(func->GetFreqArray(), 100.0);
    ASSERT_LT(band, func->GetFreqCount()) << "the 100 Hz band";
    EXPECT_NEAR(func->GetValue(0, band), expected, 1e-8);
    EXPECT_TRUE(doc->IsModified());

    // Saved and reopened.
    saved = QFileInfo(doc->GetPathName()).dir().filePath(QStringLiteral("UFRoad.vrn"));
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    CloseWithoutSaving(app);
    EXPECT_EQ(CDlgWizHALVMenu::GetInstance(), nullptr) << "the menu goes with the project";
    EXPECT_TRUE(menu.isNull());
    doc = app.OpenDocumentFile(saved);
    ASSERT_NE(doc, nullptr);
    CExtUFDaqProject* again = nullptr;
    for (int i = 0; i < doc->GetProject()->GetProjectCount(); ++i)
        if (auto* p = dynamic_cast<CExtUFDaqProject*>(doc->GetProject()->GetProjectAt(i)))
            again = p;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(CDlgWizHALVMenu::GetInstance(), nullptr) << "no menu over the project opened again";
    EXPECT_EQ(again->GetNodeTable().GetCount(), 3);
    group = again->FindExperimentGroup(source, target);
    ASSERT_NE(group, nullptr);
    experiment = dynamic_cast<CDAQExperiment*>(group->GetChild(0));
    ASSERT_NE(experiment, nullptr);
    func = experiment->GetFirstSubsystemRpmFunc();
    ASSERT_NE(func, nullptr);
    ASSERT_EQ(func->GetRpmCount(), 5);
    EXPECT_NEAR(func->GetValue(0, band), expected, 1e-8);
    EXPECT_EQ(seen.count(QStringLiteral("CDlgSelectDAQSystem")), 1);
    EXPECT_EQ(seen.count(QStringLiteral("CDlgUFDataCheck")), 1);
}

// A generated file cut in the middle of its data is refused: the progress
// window has closed and the status bar has left its progress text before
// the messages are told, and the messages stay those of a refused file.
TEST_F(UFWizardRoad, ARefusedFileIsToldAfterTheProgressHasClosed)
{
    const QString file = QDir(env.tempPath()).filePath(QStringLiteral("damaged.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(file, Run()).ok());
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        ASSERT_TRUE(damaged.resize(damaged.size() / 2));
    }
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) -> int {
        if (auto* system = dynamic_cast<CDlgSelectDAQSystem*>(&d)) {
            system->SetChoice(1);
            return QDialog::Accepted;
        }
        if (auto* import = dynamic_cast<CDlgImportUFDaqData*>(&d)) {
            // The sink of the messages below answers the file prompt.
            static_cast<CRecordingUiSink&>(Ui()).QueueFiles({file});
            import->OnAdd();
            import->accept();
            return import->result();
        }
        ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
        return QDialog::Rejected;
    });
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);

    // Each message with what showed behind it.
    struct Told {
        QString text;
        bool progressWindow;
        bool progressPane;
        QString status;
    };
    class CTellingSink : public CRecordingUiSink {
    public:
        CTellingSink(CMainFrame* frame, std::vector<Told>& told) : m_frame(frame), m_told(told) {}
        int MessageBox(const QString& text, const QString& caption, UINT type) override
        {
            m_told.push_back({text, GetProgressDialog() != nullptr, m_frame->ProgressVisible(),
                              m_frame->StatusBar()->currentMessage()});
            return CRecordingUiSink::MessageBox(text, caption, type);
        }

    private:
        CMainFrame* m_frame;
        std::vector<Told>& m_told;
    };
    app.ExecuteCommand(Cmd::NewDaqProject);
    CDlgWizHALVMenu* menu = CDlgWizHALVMenu::GetInstance();
    ASSERT_NE(menu, nullptr);
    auto* ext = dynamic_cast<CExtUFDaqProject*>(menu->GetProject());
    ASSERT_NE(ext, nullptr);
    std::vector<Told> told;
    {
        CTellingSink telling(frame, told);
        const CScopedHook scoped = InstallHook(SetUiSink, &telling);
        menu->RunStep(WizardIds::ImportStep);
    }
    QStringList texts;
    for (const Told& t : told)
        texts << t.text;
    ASSERT_EQ(told.size(), 3u) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(told[1].text, QStringLiteral("Failed to import the file [%1].").arg(file));
    EXPECT_EQ(told[2].text, ResString(PlanningIds::ImportFailed));
    for (const Told& t : told) {
        SCOPED_TRACE(t.text.toStdString());
        EXPECT_FALSE(t.progressWindow);
        EXPECT_FALSE(t.progressPane);
        EXPECT_FALSE(t.status.contains(QStringLiteral("Scanning in")));
    }
    EXPECT_EQ(ext->GetChildCount(), 0);
    CDlgWizHALVMenu::DestroyInstance();
}

// The files of the ufgen tool (three structures of four points and a cabin
// of two, nodes 1 to 14, 21 RPMs) walk the whole road on the demo, whose
// sensor assignment gives fewer local points than the node table: the
// import before the node step says that node numbers are missing, the node
// step shows the table, the plan offers its subsystems with their points,
// the import makes the experiments, the narrow-band waterfall holds the
// points and an analysis of the project identifies input powers.
TEST_F(UFWizardRoad, TheGeneratedFilesTakeTheRoadFromTheNodeTableToInputPowers)
{
    const ufgen::RunUp run = ufgen::StandardRunUp();
    const QString file = QDir(env.tempPath()).filePath(QStringLiteral("run.unv"));
    const QString nodeTable = QDir(env.tempPath()).filePath(QStringLiteral("UFNodeTable.txt"));
    int datasets = 0;
    ASSERT_TRUE(ufgen::WriteRunUp(file, run, 0, &datasets).ok());
    ASSERT_EQ(datasets, 294);
    ASSERT_TRUE(ufgen::WriteNodeTable(nodeTable, run).ok());
    // The generated points by subsystem: their nodes in local-point order.
    std::map<QString, std::vector<int>> generated;
    for (const ufgen::Point& p : run.points)
        generated[p.subsystem].push_back(p.node);
    ASSERT_EQ(generated.size(), 4u);
    ASSERT_EQ(target, QStringLiteral("Cabin"));
    QStringList sources;
    for (const QString& s : root->GetSubsystemTable()->Names())
        if (generated.count(s))
            sources << s;
    ASSERT_FALSE(sources.isEmpty());

    QStringList gridNames;
    std::map<QString, std::vector<int>> gridNodes;
    QStringList checkedRecords;
    int checks = 0;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) -> int {
        if (auto* system = dynamic_cast<CDlgSelectDAQSystem*>(&d)) {
            system->SetChoice(1);
            return QDialog::Accepted;
        }
        if (auto* step = dynamic_cast<CDlgWizStep*>(&d)) {
            step->RunAction(WizardIds::FirstStep);
            return step->result();
        }
        if (auto* nodes = dynamic_cast<CDlgAssignGlobalNode*>(&d)) {
            gridNames = nodes->Subsystems();
            for (int r = 1; r <= gridNames.size(); ++r)
                for (int c = CDlgAssignGlobalNode::kFirstPointColumn; c < nodes->Grid()->GetCols(); ++c) {
                    const QString text = nodes->Grid()->GetTextMatrix(r, c);
                    if (text.isEmpty())
                        break;
                    gridNodes[gridNames[r - 1]].push_back(text.toInt());
                }
            nodes->accept();
            return nodes->result();
        }
        if (auto* import = dynamic_cast<CDlgImportUFDaqData*>(&d)) {
            env.ui().QueueFiles({file});
            import->OnAdd();
            import->accept();
            return import->result();
        }
        if (auto* check = dynamic_cast<CDlgUFDataCheck*>(&d)) {
            ++checks;
            for (int i = 0; i < check->RecordList()->topLevelItemCount(); ++i)
                checkedRecords << check->RecordList()->topLevelItem(i)->text(0);
            check->accept();
            return check->result();
        }
        ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
        return QDialog::Rejected;
    });

    const int projects = root->GetProjectCount();
    app.ExecuteCommand(Cmd::NewDaqProject);
    ASSERT_EQ(root->GetProjectCount(), projects + 1);
    auto* ext = dynamic_cast<CExtUFDaqProject*>(root->GetProjectAt(projects));
    ASSERT_NE(ext, nullptr);
    CDlgWizHALVMenu* menu = CDlgWizHALVMenu::GetInstance();
    ASSERT_NE(menu, nullptr);

    // The import before the node step, on a project without node numbers.
    ext->GetNodeTable().RemoveAll();
    env.ui().Clear();
    menu->RunStep(WizardIds::ImportStep);
    EXPECT_EQ(checks, 0) << "no empty data check";
    EXPECT_EQ(ext->GetChildCount(), 0);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(PlanningIds::NoNodeAssignment)});

    // The node step: every subsystem of the table with its nodes.
    env.ui().Clear();
    env.ui().QueueFiles({nodeTable});
    menu->RunStep(WizardIds::GlobalNodeStep);
    EXPECT_EQ(gridNames, (QStringList{QStringLiteral("Cabin"), QStringLiteral("Dash Panel"),
                                      QStringLiteral("Side Frame -L"), QStringLiteral("Side Frame -R")}));
    for (const auto& [name, nodes] : generated) {
        std::vector<int> shown = gridNodes[name];
        ASSERT_GE(shown.size(), nodes.size()) << name.toStdString();
        shown.resize(nodes.size());
        EXPECT_EQ(shown, nodes) << name.toStdString();
    }
    EXPECT_GE(ext->GetNodeTable().GetCount(), 14);
    CUFNode node;
    ASSERT_TRUE(ext->GetNodeTable().Lookup(12, node));
    EXPECT_EQ(node, CUFNode(12, QStringLiteral("Side Frame -R"), 3));

    // A plan of the project offers the measured subsystems with their points.
    const QString planName = QStringLiteral("UF plan");
    CHALVExpPlan* plan = ext->GetPlanList().AddPlan(ext->GetMaxChannelCount(), &planName);
    ASSERT_NE(plan, nullptr);
    {
        CDlgExpPlanAddSubsystem add(AddSubsystemSource::OfExtProject(*ext));
        add.SetPlan(plan);
        std::map<QString, int> offered;
        for (int i = 0; i < add.List()->topLevelItemCount(); ++i)
            offered[add.List()->topLevelItem(i)->text(0)] = add.List()->topLevelItem(i)->text(1).toInt();
        ASSERT_EQ(offered.size(), 4u);
        for (const auto& [name, nodes] : generated)
            EXPECT_GE(offered[name], static_cast<int>(nodes.size())) << name.toStdString();
        add.TickAll(true);
        add.accept();
        EXPECT_EQ(add.result(), QDialog::Accepted);
        for (const auto& [name, nodes] : generated)
            EXPECT_TRUE(plan->HasSubsystem(name)) << name.toStdString();
    }

    // The import: one experiment per source against the cabin.
    env.ui().Clear();
    menu->RunStep(WizardIds::ImportStep);
    EXPECT_EQ(checks, 1);
    for (const QString& s : sources)
        EXPECT_TRUE(checkedRecords.contains(s)) << s.toStdString();
    EXPECT_TRUE(checkedRecords.contains(target));
    ASSERT_FALSE(env.ui().Messages().empty());
    EXPECT_EQ(env.ui().Messages().back(), ResString(PlanningIds::ImportDone));
    // 1.5 m/s2 (1 + 0.5 at 1000 RPM) on the 100 Hz line of every point: the
    // velocity sqrt(2) x 1.5 / (2 pi 100) in the 100 Hz band, times the
    // square root of the default spectrum scale as the import dialog shows
    // it ("%f": 0.332112, the double of 0.3321125 lying just below the
    // half); 1.5 Pa in the cabin.
    const double scale = std::sqrt(0.332112);
    const double velocity = std::sqrt(2.0) * 1.5 / (kTwoPi * 100.0) * scale;
    const double pressure = std::sqrt(2.0) * 1.5 * scale;
    for (const QString& s : sources) {
        SCOPED_TRACE(s.toStdString());
        CVARNOExp* group = ext->FindExperimentGroup(s, target);
        ASSERT_NE(group, nullptr);
        auto* experiment = dynamic_cast<CDAQExperiment*>(group->GetChild(0));
        ASSERT_NE(experiment, nullptr);
        auto* bands =
            dynamic_cast<CZuRpmMultiVecFunc*>(experiment->FindResult(s, ElementKind::LocalPointBandResponse));
        ASSERT_NE(bands, nullptr);
        ASSERT_EQ(bands->GetRpmCount(), 21);
        auto* first = dynamic_cast<CMultiVectorFunction*>(bands->GetVecFunc(0));
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->GetColumnTable()->GetCount(), 4) << "a column per point of the node table";
        CZuRpmFunc* averaged = experiment->GetFirstSubsystemRpmFunc();
        ASSERT_NE(averaged, nullptr);
        const int band = BandIndex(averaged->GetFreqArray(), 100.0);
        ASSERT_LT(band, averaged->GetFreqCount()) << "the 100 Hz band";
        ASSERT_LT(band, first->GetDataCount());
        EXPECT_NEAR(first->DataIndex(band), 100.0, 1e-6);
        for (int lp = 0; lp < 4; ++lp)
            EXPECT_NEAR(first->DataValue(band, lp), velocity, 1e-9) << lp;
        EXPECT_NEAR(averaged->GetValue(0, band), velocity, 1e-9);
        auto* cabin =
            dynamic_cast<CZuRpmMultiVecFunc*>(experiment->FindResult(target, ElementKind::LocalPointBandResponse));
        ASSERT_NE(cabin, nullptr);
        auto* cabinFirst = dynamic_cast<CMultiVectorFunction*>(cabin->GetVecFunc(0));
        ASSERT_NE(cabinFirst, nullptr);
        ASSERT_EQ(cabinFirst->GetColumnTable()->GetCount(), 2);
        EXPECT_NEAR(cabinFirst->DataValue(band, 1), pressure, 1e-9);
    }

    // The narrow-band waterfall: a set per point, the points of the sources
    // and the target found through the node table.
    {
        CTlxWaterFallDoc waterfall;
        waterfall.m_bOctaveBand = 0;
        ShowStatus(waterfall.SetProject(ext));
        ASSERT_EQ(waterfall.GetDataCount(), 14);
        ASSERT_EQ(waterfall.m_ufSubsystems.size(), static_cast<std::size_t>(sources.size() + 1));
        for (const TAG_UFSUBSYSTEM& record : waterfall.m_ufSubsystems)
            EXPECT_EQ(record.node, generated[record.name]) << record.name.toStdString();
        const CTlxRpmData* cabin = nullptr;
        for (int i = 0; i < waterfall.GetDataCount(); ++i)
            if (waterfall.GetData(i)->GetName().startsWith(QStringLiteral("00014-")))
                cabin = waterfall.GetData(i);
        ASSERT_NE(cabin, nullptr);
        ASSERT_EQ(cabin->GetRpmArray().size(), 21u);
        // 1.5 Pa at 1000 RPM: 20 log10(1.5 / 20e-6) = 20 log10(75000) dB.
        EXPECT_NEAR(cabin->GetValue(0, 80), 97.50122527, 1e-3);
    }

    // An RPM analysis of the project over its run-up identifies the input
    // powers of the sources.
    const CDAQConfig* config = ext->GetDAQConfig();
    ASSERT_EQ(config->GetRpmMode(), 0);
    EXPECT_EQ(config->GetStartRpm(), 1000);
    EXPECT_EQ(config->GetEndRpm(), 6000);
    CRPMOptions rpm;
    rpm.SetMode(CRPMOptions::kRangeMode);
    rpm.SetStartRpm(static_cast<float>(config->GetStartRpm()));
    rpm.SetEndRpm(static_cast<float>(config->GetEndRpm()));
    rpm.SetRpmStep(static_cast<float>(config->GetRpmStep()));
    CAnalysisProject* analysis = doc->CreateRpmAnalysisProject(ext, &rpm, ext->GetOctaveManagerEx());
    ASSERT_NE(analysis, nullptr);
    CZuSubsystemTable table;
    for (const QString& s : sources)
        table.Add(s);
    ASSERT_TRUE(analysis->CalcInputIdentification(table, 1, 1));
    CMElementList powers;
    ASSERT_EQ(analysis->GetInputPowerFunctions(powers), sources.size());
    for (CMElement* e : powers) {
        auto* power = dynamic_cast<CZuRpmFunc*>(e);
        ASSERT_NE(power, nullptr);
        EXPECT_GT(power->GetValue(0, BandIndex(power->GetFreqArray(), 100.0)), 0.0)
            << power->GetSubsystemName().toStdString();
    }
    // The energy of a source is its squared velocity times its mass.
    ASSERT_NE(root->GetModelProject(), nullptr);
    auto* shell = dynamic_cast<CModelShell*>(root->GetModelProject()->GetModelSubsystem(sources.first(), FALSE, FALSE));
    ASSERT_NE(shell, nullptr);
    const double mass = shell->m_dMass;
    ASSERT_GT(mass, 0.0);
    auto* energy = dynamic_cast<CZuRpmFunc*>(analysis->FindInputEnergyFolder()->FindBySubsystem(sources.first()));
    ASSERT_NE(energy, nullptr);
    EXPECT_NEAR(energy->GetValue(0, BandIndex(energy->GetFreqArray(), 100.0)), velocity * velocity * mass,
                1e-6 * velocity * velocity * mass);
}

// Double-clicking the external project in the project window brings its
// wizard forward, also when the wizard is open behind the main window.
TEST_F(UFWizardRoad, ADoubleClickOnTheExternalProjectBringsItsWizardForward)
{
    CExtUFDaqProject* ext = nullptr;
    for (int i = 0; i < root->GetProjectCount(); ++i)
        if (auto* p = dynamic_cast<CExtUFDaqProject*>(root->GetProjectAt(i)))
            ext = p;
    ASSERT_NE(ext, nullptr);
    CMainFrame* frame = app.GetMainFrame();
    frame->show();
    SelectIn(app, ext, {ext});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        frame->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), frame);
        app.ExecuteCommand(Cmd::OpenSelection);
        QApplication::processEvents();
        CDlgWizHALVMenu* menu = CDlgWizHALVMenu::GetInstance();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetProject(), ext);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), menu);
    }
    CDlgWizHALVMenu::DestroyInstance();
}

// 1155 with external data: the band set, then the modeless chooser of all
// the root's subsystems, whose OK comes back through 0x241C to the RPM
// set-up; cancelling either leaves no analysis project behind.
TEST_F(UFWizardRoad, AnAnalysisFromExternalDataIsMadeStepByStepAndCancelsWithoutTrace)
{
    bool acceptBands = false;
    QStringList pages;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) -> int {
        if (auto* select = dynamic_cast<CDlgSelectDaqProject*>(&d)) {
            select->OnInitDialog();
            select->Combo()->setCurrentIndex(select->Combo()->count() - 1);
            select->accept();
            return select->result();
        }
        if (auto* sheet = dynamic_cast<CPropertySheet*>(&d)) {
            const QString page = QString::fromLatin1(sheet->GetPage(0)->metaObject()->className());
            pages << page;
            return page == QLatin1String("CPPageOctave") && acceptBands ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
        return QDialog::Rejected;
    });
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    const int projects = root->GetProjectCount();

    // The band set cancelled: nothing is made.
    app.ExecuteCommand(Cmd::NewAnalysisProject);
    EXPECT_EQ(pages, QStringList{QStringLiteral("CPPageOctave")});
    EXPECT_EQ(root->GetProjectCount(), projects);
    EXPECT_EQ(CDlgSelectCalcSubsystem::Get(), nullptr);

    // Accepted: a new analysis project without a DAQ project, and the chooser.
    acceptBands = true;
    app.ExecuteCommand(Cmd::NewAnalysisProject);
    ASSERT_EQ(root->GetProjectCount(), projects + 1);
    auto* made = dynamic_cast<CAnalysisProject*>(root->GetProjectAt(projects));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDAQProject(), nullptr);
    EXPECT_EQ(window->GetTabCount(), projects + 1);
    CDlgSelectCalcSubsystem* chooser = CDlgSelectCalcSubsystem::Get();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetProject(), made);
    EXPECT_EQ(chooser->List()->count(), root->GetSubsystemTable()->GetCount());
    EXPECT_EQ(chooser->windowTitle(), ResString(UFImportDialogIds::ChooserCaption));

    // Its OK reaches the RPM set-up, whose cancel removes the project and its tab.
    chooser->accept();
    EXPECT_EQ(pages.back(), QStringLiteral("CPPageAnaRPMSetup"));
    EXPECT_EQ(root->GetProjectCount(), projects);
    EXPECT_EQ(window->GetTabCount(), projects);
    CDlgSelectCalcSubsystem::Close();
}

} // namespace
