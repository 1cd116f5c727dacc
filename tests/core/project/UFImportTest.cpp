// The universal-file import into an external DAQ project on generated
// run-up files, with the dialogs answered by the test: grouping by time,
// the RPM grid, band, spectrum and order values, the settings of the
// import, the data check's ticks, repeated imports and a save and reopen.
#include "SmallCarModel.h"
#include "UFImportProject.h"
#include "core/analysis/AnalysisFixtures.h"
#include "core/bands/OctaveManager.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/ExpInfo.h"
#include "core/elements/StdioFile.h"
#include "core/modeldb/ModelData.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFDaqData.h"
#include "core/planning/UFNodeMap.h"
#include "core/planning/UFWorkers.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/ProjectProviders.h"
#include "core/project/VARNODoc.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Archive.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/MessagesOverProgress.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"
#include "core/planning/UfGen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>

#include <unistd.h>

using analysis_test::RecordingWindow;

namespace {

// Shows what a step gives back, as the window that ran it does, and tells
// whether it was done.
bool Shown(const CoreStatus& status)
{
    ShowStatus(status);
    return status.ok();
}

using project_test::kModel;
using uf_import_project::kCabin;
using uf_import_project::kDash;
using uf_import_project::kSide;
constexpr double kTwoPi = 6.28318530717959;
constexpr std::int64_t kStart = 1200000000;

ufgen::Point MakePoint(const QString& subsystem, int lp, int node, bool cavity, std::vector<ufgen::Line> lines)
{
    ufgen::Point p;
    p.subsystem = subsystem;
    p.shortName = subsystem == kDash ? QStringLiteral("DP") : subsystem == kSide ? QStringLiteral("SFL") : QStringLiteral("C");
    p.localPoint = lp;
    p.node = node;
    p.cavity = cavity;
    p.lines = std::move(lines);
    return p;
}

// The example model with the cabin as target, two local points on the dash
// panel and the side frame and one in the cabin, and an external DAQ
// project; the import dialogs answered from the fixture's settings.
class UFImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::UseEnglishBundle());
        // The document open before is open again at the end.
        m_hooks.Install(SetOpenProjectDocument, GetOpenProjectDocument());
        root = MakeProject(doc, env.tempPath());
        ASSERT_NE(root, nullptr);
        CoreStatus nodeTable;
        ext = root->AddExtDaqProject(nodeTable);
        ASSERT_NE(ext, nullptr);
        ASSERT_TRUE(nodeTable.ok()) << nodeTable.Text().toStdString();
        const COctaveManagerEx* bands = ext->GetOctaveManagerEx();
        ASSERT_NE(bands, nullptr);
        ASSERT_GT(bands->GetFreqCount(), 0);
        ASSERT_EQ(bands->GetFreq(0), 100.0) << "the model's first band";

        UFImportPrompts prompts;
        prompts.importSettings = [this](UFImportSettings& s) {
            ++dialogRuns;
            s.files->Clear();
            for (const QString& f : files)
                s.files->Add(f);
            s.spectrumForm = spectrumForm;
            s.rpmMode = constantRpm ? 0 : 1;
            if (constantRpm)
                s.fixedRpm = 3000;
            s.gSetting = gSetting;
            return true;
        };
        prompts.dataCheck = [this](std::vector<CUFDaqData*>& entries, const CZuSubsystemTable&, int& clearAll) {
            if (untick)
                untick(entries);
            clearAll = clearAllFlag;
            return true;
        };
        m_hooks.Install(SetUFImportPrompts, prompts);
    }

    // The project of the fixture in a folder: the example model, the
    // cabin as target, the local points; it becomes the open project.
    static CVARNOProject* MakeProject(CVARNODoc& doc, const QString& folder)
    {
        return uf_import_project::MakeProject(doc, folder, kModel);
    }

    void TearDown() override
    {
        m_hooks.RestoreAll();
    }

    // A run of the dash panel (nodes 1, 2), side frame (3) and cabin (4) at
    // the RPMs, written to one file; the node table is set to match.
    QString Write(const QString& name, ufgen::RunUp run)
    {
        const QString path = QDir(env.tempPath()).filePath(name);
        EXPECT_TRUE(ufgen::WriteRunUp(path, run).ok());
        const QString table = QDir(env.tempPath()).filePath(QStringLiteral("UFNodeTable.txt"));
        EXPECT_TRUE(ufgen::WriteNodeTable(table, run).ok());
        QString header;
        EXPECT_TRUE(ext->GetNodeTable().ReadFile(table, header).ok());
        return path;
    }

    ufgen::RunUp Run(std::vector<double> rpms, std::vector<ufgen::Line> dash, std::vector<ufgen::Line> cabin,
                     double increment = 1.25, int lines = 200)
    {
        ufgen::RunUp run;
        run.rpms = std::move(rpms);
        run.increment = increment;
        run.lineCount = lines;
        run.startTime = kStart;
        run.points = {MakePoint(kDash, 0, 1, false, dash), MakePoint(kDash, 1, 2, false, {}),
                      MakePoint(kSide, 0, 3, false, dash), MakePoint(kCabin, 0, 4, true, cabin)};
        return run;
    }

    CDAQExperiment* Experiment(const QString& first) const
    {
        CVARNOExp* group = ext->FindExperimentGroup(first, kCabin);
        return group && group->GetChildCount() > 0 ? dynamic_cast<CDAQExperiment*>(group->GetChild(0)) : nullptr;
    }

    static CMultiVectorFunction* Vectors(CDAQExperiment* e, const QString& subsystem, int kind, int row)
    {
        auto* f = e ? dynamic_cast<CZuRpmMultiVecFunc*>(e->FindResult(subsystem, kind)) : nullptr;
        return f && row < f->GetRpmCount() ? dynamic_cast<CMultiVectorFunction*>(f->GetVecFunc(row)) : nullptr;
    }

    int ExperimentCount() const
    {
        int n = 0;
        for (int g = 0; g < ext->GetChildCount(); ++g)
            n += ext->GetChild(g)->GetChildCount();
        return n;
    }

    testing_support::TestEnvironment env;
    RecordingWindow window;
    CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    CVARNODoc doc;
    CVARNOProject* root = nullptr;
    CExtUFDaqProject* ext = nullptr;
    QStringList files;
    int spectrumForm = 1;
    int gSetting = 0;
    bool constantRpm = false;
    int clearAllFlag = 0;
    int dialogRuns = 0;
    std::function<void(std::vector<CUFDaqData*>&)> untick;

private:
    CHookInstallations m_hooks;
};

// ---------------------------------------------------------------- groups and entries

TEST_F(UFImport, GroupsStayAnchoredAtTheirFirstDataset)
{
    ufgen::RunUp run = Run({1000.0, 2000.0}, {{80, 1.0}}, {{80, 1.0}});
    QStringList paths;
    for (int offset : {0, 30, 59, 60}) {
        run.startTime = kStart + offset;
        paths << Write(QStringLiteral("t%1.unv").arg(offset), run);
    }
    CMkExtDaqProject maker(ext);
    ASSERT_EQ(maker.m_nTolerance, 59) << "the default tolerance without the option";
    for (int i = 0; i < paths.size(); ++i)
        ASSERT_TRUE(Shown(maker.ScanFile(paths[i], i)));
    ASSERT_EQ(maker.Groups().size(), 2u);
    EXPECT_EQ(maker.Groups()[0]->nTime, kStart);
    EXPECT_EQ(maker.Groups()[1]->nTime, kStart + 60);
}

TEST_F(UFImport, AnEntryTakesTheTimeOfEachDatasetWithinTheTolerance)
{
    // Only the time matters here: the indexes are made by hand.
    struct Dated : CHALVUFIndex {
        explicit Dated(std::int64_t t)
        {
            m_time = CTime(t);
            m_nFirstNumber = 0;
        }
    };
    COctaveManagerEx bands(*ext->GetOctaveManagerEx());
    CUFDaqData entry;
    for (int offset : {0, 50, 100}) {
        auto data = std::make_unique<CHALVFreqData>();
        data->SetIndex(Dated(kStart + offset));
        EXPECT_TRUE(entry.AddDataset(std::move(data), bands, 59)) << offset;
    }
    EXPECT_EQ(entry.m_nTime, kStart + 100);
    EXPECT_EQ(entry.GetDatasetCount(), 3);
    auto late = std::make_unique<CHALVFreqData>();
    late->SetIndex(Dated(kStart + 160));
    EXPECT_FALSE(entry.AddDataset(std::move(late), bands, 59)) << "60 s after the entry's time";
}

// ---------------------------------------------------------------- RPM grid

TEST_F(UFImport, AnEvenlySpacedRpmListMapsOneToOneOntoTheGrid)
{
    CMkExtDaqProject maker(ext);
    maker.m_nConstantRpmFlag = 0;
    TAG_UFRPMINFO group;
    group.rpms = {1000.0, 1500.0, 2000.0, 2500.0, 3000.0};
    ASSERT_TRUE(Shown(maker.DetectRpmGrid(group)));
    EXPECT_EQ(group.grid, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(maker.m_nRpmStep, 500);
}

TEST_F(UFImport, AnRpmListWithoutAStepFails)
{
    CMkExtDaqProject maker(ext);
    maker.m_nConstantRpmFlag = 0;
    for (const std::vector<double>& rpms : {std::vector<double>{2000.0}, std::vector<double>{1000.0, 1000.2}}) {
        TAG_UFRPMINFO group;
        group.rpms = rpms;
        env.ui().Clear();
        EXPECT_FALSE(Shown(maker.DetectRpmGrid(group))) << rpms.size();
        ASSERT_EQ(env.ui().Calls().size(), 1u);
        EXPECT_EQ(env.ui().Calls()[0].text, QStringLiteral("Failed to detect valid RPM values!"));
    }
    maker.m_nConstantRpmFlag = 1;
    TAG_UFRPMINFO one;
    one.rpms = {3000.0};
    EXPECT_TRUE(Shown(maker.DetectRpmGrid(one)));
    EXPECT_EQ(one.grid, std::vector<int>{0});
}

// An RPM far beyond any engine's, or none at all, cannot be put on the
// grid: the file is refused as one with a header that cannot be read, and
// nothing is imported. With a constant RPM the files' RPMs are not used.
TEST_F(UFImport, AnRpmOutOfRangeFailsTheFile)
{
    const double rpms[] = {2.0e23, -3.0e6, 1.0e300, std::numeric_limits<double>::infinity()};
    for (const double rpm : rpms) {
        files = {Write(QStringLiteral("bad.unv"), Run({1000.0, rpm}, {{80, 1.0}}, {{80, 1.0}}))};
        env.ui().Clear();
        CMkExtDaqProject maker(ext);
        EXPECT_FALSE(Shown(maker.Import())) << rpm;
        EXPECT_EQ(ExperimentCount(), 0) << rpm;
        bool refused = false;
        for (const auto& call : env.ui().Calls())
            refused = refused || call.text == QStringLiteral("Failed to import the file [%1].").arg(files[0]);
        EXPECT_TRUE(refused) << rpm;
    }
    // Scanned on several threads, a later file with such an RPM is refused
    // with the same messages, after the files before it are read.
    files = {Write(QStringLiteral("good.unv"), Run({1000.0, 1500.0}, {{80, 1.0}}, {{80, 1.0}})),
             Write(QStringLiteral("bad.unv"), Run({1000.0, 2.0e23}, {{80, 1.0}}, {{80, 1.0}}))};
    std::vector<QString> said[2];
    for (const int threads : {1, 3}) {
        CScopedHook threadCount = InstallHook(SetUFReadThreadCount, threads);
        env.ui().Clear();
        CMkExtDaqProject maker(ext);
        EXPECT_FALSE(Shown(maker.Import())) << threads;
        threadCount.Restore();
        EXPECT_EQ(ExperimentCount(), 0) << threads;
        said[threads == 1 ? 0 : 1] = env.ui().Messages();
    }
    ASSERT_EQ(said[0].size(), 3u);
    EXPECT_TRUE(said[0][0].startsWith(QStringLiteral("Filed to make a UF index data.\n"))) << said[0][0].toStdString();
    EXPECT_EQ(said[0][1], QStringLiteral("Failed to import the file [%1].").arg(files[1]));
    EXPECT_EQ(said[0][2], ResString(PlanningIds::ImportFailed));
    EXPECT_EQ(said[1], said[0]);

    // The grid refuses such RPMs as well, when given them directly.
    CMkExtDaqProject maker(ext);
    maker.m_nConstantRpmFlag = 0;
    TAG_UFRPMINFO group;
    group.rpms = {1000.0, 2.0e23};
    EXPECT_FALSE(Shown(maker.DetectRpmGrid(group)));
    group.rpms = {-1.0e6, 1.0e6};
    ASSERT_TRUE(Shown(maker.DetectRpmGrid(group)));
    EXPECT_EQ(maker.m_nRpmStep, 2000000);
    EXPECT_EQ(group.grid, (std::vector<int>{0, 1}));

    constantRpm = true;
    files = {Write(QStringLiteral("bad.unv"), Run({1000.0, 2.0e23}, {{80, 1.0}}, {{80, 1.0}}))};
    CMkExtDaqProject constant(ext);
    EXPECT_TRUE(Shown(constant.Import()));
}

// ---------------------------------------------------------------- values

TEST_F(UFImport, AnAccelerationLineGivesItsVelocityBandValue)
{
    // 1 m/s2 at 100 Hz (line 80 of 1.25 Hz): sqrt(2) / (2 pi 100) in the
    // band, times sqrt(0.3321125) in the band vectors.
    files << Write(QStringLiteral("run.unv"), Run({1000.0, 2000.0, 3000.0}, {{80, 1.0}}, {{80, 1.0}}));
    CMkExtDaqProject maker(ext);
    ASSERT_TRUE(Shown(maker.Import()));
    const double band = std::sqrt(2.0) / (kTwoPi * 100.0);
    EXPECT_NEAR(band, 2.25079e-3, 1e-8);
    CDAQExperiment* e = Experiment(kDash);
    ASSERT_NE(e, nullptr);
    CMultiVectorFunction* v = Vectors(e, kDash, ElementKind::LocalPointBandResponse, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->DataIndex(0), 100.0, 1e-9);
    EXPECT_NEAR(v->DataValue(0, 0), 1.29711e-3, 1e-8);
    EXPECT_NEAR(v->DataValue(0, 0), band * std::sqrt(0.3321125), 5e-9);
    EXPECT_EQ(v->DataValue(0, 1), 0.0) << "the second local point has no line";
    // The cabin's pressure line is not divided by 2 pi f.
    CMultiVectorFunction* c = Vectors(e, kCabin, ElementKind::LocalPointBandResponse, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->DataValue(0, 0), std::sqrt(2.0) * std::sqrt(0.3321125), 1e-6);
    // The subsystem function averages the local points that have values.
    CZuRpmFunc* f = e->GetFirstSubsystemRpmFunc();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->GetRpmCount(), 3);
    EXPECT_NEAR(f->GetValue(1, 0), 1.29711e-3, 1e-8);
    // The project's settings follow the group.
    EXPECT_EQ(ext->GetDAQConfig()->GetRpmMode(), 0);
    EXPECT_EQ(ext->GetDAQConfig()->GetStartRpm(), 1000);
    EXPECT_EQ(ext->GetDAQConfig()->GetEndRpm(), 3000);
    EXPECT_EQ(ext->GetDAQConfig()->GetRpmStep(), 1000);
}

TEST_F(UFImport, TheGSettingScalesStructuresOnly)
{
    files << Write(QStringLiteral("run.unv"), Run({1000.0, 2000.0}, {{80, 1.0}}, {{80, 1.0}}));
    gSetting = 1;
    CMkExtDaqProject maker(ext);
    ASSERT_TRUE(Shown(maker.Import()));
    CDAQExperiment* e = Experiment(kDash);
    const double scale = std::sqrt(0.3321125);
    // The dialog shows the scale factor with six decimals ("%f"), which
    // the import reads back: 0.332113.
    EXPECT_NEAR(Vectors(e, kDash, ElementKind::LocalPointBandResponse, 0)->DataValue(0, 0),
                9.80665 * std::sqrt(2.0) / (kTwoPi * 100.0) * scale, 2e-8);
    EXPECT_NEAR(Vectors(e, kCabin, ElementKind::LocalPointBandResponse, 0)->DataValue(0, 0), std::sqrt(2.0) * scale,
                1e-6);
    EXPECT_EQ(ext->GetGSetting(), 1);
}

TEST_F(UFImport, ThePowerFormReadsSquareRootsAndScalesBySqrtHalf)
{
    // A power of 4 Pa2 reads as 2 Pa: sqrt(2) x 2 x sqrt(0.5) = 2.
    files << Write(QStringLiteral("run.unv"), Run({1000.0, 2000.0}, {{80, 4.0}}, {{80, 4.0}}));
    spectrumForm = 0;
    CMkExtDaqProject maker(ext);
    ASSERT_TRUE(Shown(maker.Import()));
    CDAQExperiment* e = Experiment(kDash);
    EXPECT_NEAR(Vectors(e, kCabin, ElementKind::LocalPointBandResponse, 0)->DataValue(0, 0), 2.0, 1e-5);
}

TEST_F(UFImport, AnOrderSumsTheLinesOfItsBand)
{
    // Order 2 at 3000 RPM is 100 Hz; bandwidth 50 takes 75 Hz up to, not
    // including, 125 Hz. Lines of 1 Hz in the cabin (pressure).
    files << Write(QStringLiteral("run.unv"),
                   Run({2000.0, 3000.0}, {}, {{74, 5.0}, {75, 1.0}, {124, 2.0}, {125, 7.0}}, 1.0, 200));
    ASSERT_EQ(ext->GetCalcOptions()->GetOTBandWidth(), 50.0f);
    CMkExtDaqProject maker(ext);
    ASSERT_TRUE(Shown(maker.Import()));
    CDAQExperiment* e = Experiment(kDash);
    auto* orders = dynamic_cast<CZuRpmMultiVecFunc*>(e->FindResult(kCabin, ElementKind::LocalPointOrderResponse));
    ASSERT_NE(orders, nullptr);
    ASSERT_EQ(orders->GetRpmCount(), 4) << "orders 1 to 4";
    EXPECT_EQ(orders->GetRpm(1), 2.0);
    auto* order2 = dynamic_cast<CMultiVectorFunction*>(orders->GetVecFunc(1));
    ASSERT_NE(order2, nullptr);
    EXPECT_EQ(order2->DataIndex(1), 3000.0);
    EXPECT_NEAR(order2->DataValue(1, 0), std::sqrt(2.0 * (1.0 + 4.0)) * std::sqrt(0.3321125), 5e-6);
    // Every order at both RPMs: bands that start on a line (125 Hz), take
    // none, or reach past the last line (199 Hz). The sums of the squared
    // line values, worked out from the band limits by hand.
    struct Case {
        int order;
        int rpmRow;
        double sum;
    };
    const Case cases[] = {
        {1, 0, 0.0},       // 33.3 Hz: 8.3 to 58.3 Hz, no line
        {2, 0, 25.0 + 1},  // 66.7 Hz: 41.7 to 91.7 Hz, 74 and 75
        {3, 0, 1.0 + 4},   // 100 Hz: 75 to 125 Hz, 75 and 124
        {4, 0, 4.0 + 49},  // 133.3 Hz: 108.3 to 158.3 Hz, 124 and 125
        {1, 1, 25.0},      // 50 Hz: 25 to 75 Hz, 74 only
        {3, 1, 49.0},      // 150 Hz: 125 to 175 Hz, 125 only
        {4, 1, 0.0},       // 200 Hz: 175 to 225 Hz, past the lines that have values
    };
    for (const Case& c : cases) {
        auto* v = dynamic_cast<CMultiVectorFunction*>(orders->GetVecFunc(c.order - 1));
        ASSERT_NE(v, nullptr);
        const double expected = std::sqrt(2.0 * c.sum) * std::sqrt(0.3321125);
        EXPECT_NEAR(v->DataValue(c.rpmRow, 0), expected, 1e-5 * std::max(1.0, expected))
            << "order " << c.order << " at row " << c.rpmRow;
    }
}

TEST_F(UFImport, EveryMeasurementKeepsItsOwnSpectraWhenTheirMemoryIsReused)
{
    // Two runs an hour apart, each point with its own level on the 80 Hz
    // line (lines of 1 Hz). The spectra memory of one measurement serves the
    // next once its experiment is made: each order value must still come
    // from its own spectrum. Order 2 at 2400 RPM is 80 Hz; a structure's
    // acceleration a gives a sqrt(2) / (2 pi 80), the cabin's pressure
    // p sqrt(2), both times sqrt(0.3321125).
    struct Levels {
        double dash, side, cabin;
    };
    const Levels runs[] = {{1.0, 3.0, 2.0}, {5.0, 7.0, 4.0}};
    for (int r = 0; r < 2; ++r) {
        ufgen::RunUp run = Run({2000.0, 2400.0}, {{80, runs[r].dash}}, {{80, runs[r].cabin}}, 1.0, 200);
        run.points[2].lines = {{80, runs[r].side}};
        run.startTime = kStart + 3600 * r;
        files << Write(QStringLiteral("run%1.unv").arg(r), run);
    }
    CMkExtDaqProject maker(ext);
    ASSERT_TRUE(Shown(maker.Import()));
    const double scale = std::sqrt(0.3321125);
    const double structure = std::sqrt(2.0) / (kTwoPi * 80.0) * scale;
    auto order2 = [](CDAQExperiment* e, const QString& subsystem) -> double {
        auto* orders = e ? dynamic_cast<CZuRpmMultiVecFunc*>(e->FindResult(subsystem, ElementKind::LocalPointOrderResponse))
                         : nullptr;
        auto* v = orders && orders->GetRpmCount() > 1 ? dynamic_cast<CMultiVectorFunction*>(orders->GetVecFunc(1))
                                                      : nullptr;
        return v && v->GetDataCount() > 1 ? v->DataValue(1, 0) : -1.0;
    };
    for (const QString& first : {kDash, kSide}) {
        CVARNOExp* group = ext->FindExperimentGroup(first, kCabin);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->GetChildCount(), 2) << "one experiment per run";
        for (int r = 0; r < 2; ++r) {
            auto* e = dynamic_cast<CDAQExperiment*>(group->GetChild(r));
            ASSERT_NE(e, nullptr);
            const double level = first == kDash ? runs[r].dash : runs[r].side;
            EXPECT_NEAR(order2(e, first), level * structure, 1e-5 * level * structure)
                << first.toStdString() << " run " << r;
            EXPECT_NEAR(order2(e, kCabin), runs[r].cabin * std::sqrt(2.0) * scale, 1e-5 * runs[r].cabin)
                << "cabin with " << first.toStdString() << " run " << r;
        }
    }
}

// ---------------------------------------------------------------- what is imported

TEST_F(UFImport, OtherFunctionTypesArePassedOver)
{
    ufgen::RunUp run = Run({1000.0, 2000.0}, {{80, 1.0}}, {{80, 1.0}});
    run.functionType = 4;
    files << Write(QStringLiteral("frf.unv"), run);
    CMkExtDaqProject maker(ext);
    const CoreStatus read = maker.ImportFiles();
    // Nothing left to import: the reason alone, no failed import.
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.id(), 0u);
    EXPECT_TRUE(read.FollowOn().empty());
    EXPECT_TRUE(maker.Entries().empty());
}

// Files whose measurements the import cannot place add nothing and say
// why, instead of an empty data check and a finished import.
TEST_F(UFImport, FilesWithNothingToImportSayWhatIsMissingAndAddNothing)
{
    const ufgen::RunUp run = Run({1000.0, 2000.0}, {{80, 1.0}}, {{80, 1.0}});
    struct Case {
        const char* what;
        std::function<void()> prepare;
        UINT message;
    };
    const Case cases[] = {
        {"no node table", [this] { ext->GetNodeTable().RemoveAll(); }, PlanningIds::NoNodeAssignment},
        {"nodes of other points",
         [this] {
             ext->GetNodeTable().RemoveAll();
             for (int node = 101; node <= 104; ++node)
                 ext->GetNodeTable().SetAt(node, CUFNode(node, kDash, node - 101));
         },
         PlanningIds::NoMatchingData},
        {"the target alone",
         [this] {
             ext->GetNodeTable().RemoveAll();
             ext->GetNodeTable().SetAt(4, CUFNode(4, kCabin, 0));
         },
         PlanningIds::NoMatchingData},
        {"subsystems that are no sources",
         [this] {
             ext->GetNodeTable().RemoveAll();
             for (int node = 1; node <= 3; ++node)
                 ext->GetNodeTable().SetAt(node, CUFNode(node, QStringLiteral("Side Frame -R"), node - 1));
         },
         PlanningIds::NoMatchingData},
    };
    files << Write(QStringLiteral("run.unv"), run);
    int checks = 0;
    untick = [&checks](std::vector<CUFDaqData*>&) { ++checks; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        env.ui().Clear();
        checks = 0;
        CMkExtDaqProject maker(ext);
        EXPECT_FALSE(Shown(maker.Import()));
        EXPECT_EQ(ExperimentCount(), 0);
        EXPECT_EQ(checks, 0) << "no empty data check";
        ASSERT_EQ(env.ui().Messages().size(), 1u);
        EXPECT_EQ(env.ui().Messages().front(), ResString(c.message));
    }
    // The same files with their node table import.
    Write(QStringLiteral("run.unv"), run);
    env.ui().Clear();
    CMkExtDaqProject maker(ext);
    ASSERT_TRUE(Shown(maker.Import()));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(ExperimentCount(), 2);
    ASSERT_FALSE(env.ui().Messages().empty());
    EXPECT_EQ(env.ui().Messages().back(), ResString(PlanningIds::ImportDone));
}

TEST_F(UFImport, OneRpmFailsUnlessTheRpmIsConstant)
{
    files << Write(QStringLiteral("one.unv"), Run({2500.0}, {{80, 1.0}}, {{80, 1.0}}));
    {
        // The failure is told once the progress has closed.
        testing_support::MessagesOverProgress messages(env.progress());
        const CScopedHook telling = InstallHook(SetUiSink, &messages);
        CMkExtDaqProject maker(ext);
        EXPECT_FALSE(Shown(maker.Import()));
        EXPECT_EQ(ExperimentCount(), 0);
        EXPECT_EQ(messages.Messages(), std::vector<QString>{QStringLiteral("Failed to detect valid RPM values!")});
        EXPECT_EQ(messages.overProgress, std::vector<QString>());
        EXPECT_FALSE(env.progress().Visible());
    }
    constantRpm = true;
    CMkExtDaqProject maker(ext);
    ASSERT_TRUE(Shown(maker.Import()));
    for (const auto& entry : maker.Entries())
        for (int i = 0; i < entry->GetDatasetCount(); ++i)
            EXPECT_EQ(entry->GetDataset(i)->GetRpm(), 3000.0);
    EXPECT_EQ(ext->GetDAQConfig()->GetRpmMode(), 1);
    EXPECT_EQ(ext->GetDAQConfig()->GetFixedRpm(), 3000);
    EXPECT_EQ(ExperimentCount(), 2);
    CDAQExperiment* e = Experiment(kDash);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FindResult(kDash, ElementKind::LocalPointOrderResponse), nullptr)
        << "no order functions at a constant RPM";
}

// A dataset whose values cannot be read (written over an uneven abscissa)
// leaves its line empty and the import goes on; why is told after the
// progress has closed, before the end of the import.
TEST_F(UFImport, ADatasetThatCannotBeReadIsToldAtTheEndOfTheImport)
{
    const QString path = Write(QStringLiteral("run.unv"), Run({1000.0, 2000.0, 3000.0}, {{80, 1.0}}, {{80, 1.0}}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Record 7 of the first dataset: real single precision, 200 values, even spacing.
    const QByteArray even("         2       200         1");
    const qsizetype at = bytes.indexOf(even);
    ASSERT_GE(at, 0);
    bytes.replace(at, even.size(), QByteArray("         2       200         0"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    files << path;

    testing_support::MessagesOverProgress messages(env.progress());
    const CScopedHook telling = InstallHook(SetUiSink, &messages);
    CMkExtDaqProject maker(ext);
    EXPECT_TRUE(Shown(maker.Import()));
    // 3 RPMs of 4 points: 11 spectra imported and the one refused; the last
    // word says so rather than that the import has finished.
    EXPECT_EQ(messages.Messages(), (std::vector<QString>{QStringLiteral("Unsupported data form of universal file."),
                                                        FormatResString(PlanningIds::ImportPartlyDone, {11, 1})}));
    EXPECT_EQ(messages.overProgress, std::vector<QString>());
    EXPECT_EQ(ExperimentCount(), 2);
}

// Spectra in double precision are refused once per file, with the file
// and how many of its spectra were not read; when no spectrum at all could
// be read the import fails and adds no experiment, and a file of which
// some spectra were read imports the others.
TEST_F(UFImport, SpectraInDoublePrecisionAreRefusedOncePerFile)
{
    // Record 7 of every dataset: real single precision (2), 200 values.
    const QByteArray single("         2       200         1");
    const QByteArray doubled("         4       200         1");
    const auto writeDoubled = [&](const QString& name, std::int64_t start, int datasets) {
        ufgen::RunUp run = Run({1000.0, 2000.0, 3000.0}, {{80, 1.0}}, {{80, 1.0}});
        run.startTime = start;
        const QString path = Write(name, run);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        qsizetype at = 0;
        for (int k = 0; k < datasets; ++k) {
            at = bytes.indexOf(single, at);
            EXPECT_GE(at, 0);
            bytes.replace(at, doubled.size(), doubled);
        }
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    };
    const QString refused = QStringLiteral("Unsupported data form of universal file.");
    const auto detail = [](const QString& path, int count) {
        // The count is of the spectra the import reads: those of the project's points.
        return QStringLiteral("The file [%1]: %2 spectra of the project's points were not read (values in double "
                              "precision, or over an uneven abscissa).")
            .arg(path)
            .arg(count);
    };
    const auto told = [](const CRecordingUiSink& sink) {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& call : sink.Calls())
            out.emplace_back(call.text, call.detail);
        return out;
    };

    // Every spectrum of the file: 3 RPMs of 4 points, 12 spectra.
    const QString all = writeDoubled(QStringLiteral("all.unv"), kStart, 12);
    files = {all};
    {
        testing_support::MessagesOverProgress messages(env.progress());
        const CScopedHook telling = InstallHook(SetUiSink, &messages);
        CMkExtDaqProject maker(ext);
        EXPECT_FALSE(Shown(maker.Import()));
        EXPECT_EQ(told(messages), (std::vector<std::pair<QString, QString>>{
                                      {refused, detail(all, 12)},
                                      {ResString(PlanningIds::NoSpectrumRead), QString()}}));
        EXPECT_EQ(messages.overProgress, std::vector<QString>());
        EXPECT_EQ(ExperimentCount(), 0);
    }

    // With a file of which one spectrum is refused, an hour later: each
    // file is told once, and the import keeps what was read.
    const QString one = writeDoubled(QStringLiteral("one.unv"), kStart + 3600, 1);
    files = {all, one};
    testing_support::MessagesOverProgress messages(env.progress());
    const CScopedHook telling = InstallHook(SetUiSink, &messages);
    CMkExtDaqProject maker(ext);
    EXPECT_TRUE(Shown(maker.Import()));
    EXPECT_EQ(told(messages), (std::vector<std::pair<QString, QString>>{
                                  {refused, detail(all, 12)},
                                  {refused, detail(one, 1)},
                                  {FormatResString(PlanningIds::ImportPartlyDone, {11, 13}), QString()}}));
    EXPECT_EQ(messages.overProgress, std::vector<QString>());
}

// A file that cannot be read any more when its spectra are read (taken
// away, or overwritten, after the files were scanned): the reader's own reason
// is told, with the file and how many of its spectra were not read below
// it, and no reason that was not the file's.
TEST_F(UFImport, SpectraThatCannotBeReadAreToldWithTheReadersReason)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> spoil;
        // The message, as a pattern of the file's path.
        std::function<QString(const QString&)> message;
    } cases[] = {
        {"taken away", [](const QString& path) { QFile::remove(path); },
         [](const QString& path) {
             return QRegularExpression::escape(QStringLiteral("The universal file %1 could not be read.").arg(path));
         }},
        {"overwritten",
         [](const QString& path) {
             // Every line keeps its place and length, but no number is left.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes = f.readAll();
             for (char& b : bytes)
                 if (b != '\n' && b != '\r')
                     b = 'x';
             ASSERT_TRUE(f.seek(0));
             ASSERT_EQ(f.write(bytes), bytes.size());
         },
         [](const QString& path) {
             return QStringLiteral("The values of the dataset at byte \\d+ of the universal file %1 could not be read\\.")
                 .arg(QRegularExpression::escape(path));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 3 RPMs of 4 points: 12 spectra of the project's points.
        const QString path = Write(QStringLiteral("%1.unv").arg(QString::fromLatin1(c.name).replace(' ', '_')),
                                   Run({1000.0, 2000.0, 3000.0}, {{80, 1.0}}, {{80, 1.0}}));
        files = {path};
        untick = [&](std::vector<CUFDaqData*>&) { c.spoil(path); };
        testing_support::MessagesOverProgress messages(env.progress());
        const CScopedHook telling = InstallHook(SetUiSink, &messages);
        CMkExtDaqProject maker(ext);
        EXPECT_FALSE(Shown(maker.Import()));
        const auto& calls = messages.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + c.message(path) + QStringLiteral("$")).match(calls[0].text).hasMatch())
            << calls[0].text.toStdString();
        EXPECT_EQ(calls[0].detail,
                  QStringLiteral("The file [%1]: 12 spectra of the project's points were not read.").arg(path));
        EXPECT_EQ(calls[1].text, ResString(PlanningIds::NoSpectrumRead));
        EXPECT_EQ(messages.overProgress, std::vector<QString>());
        EXPECT_EQ(ExperimentCount(), 0);
    }
}

// A file changed between the scan and the read of its values: two datasets
// of equal length swapped, the dash panel's first point at 1000 and at 2000
// RPM (1 + 1 per 1000 RPM on 100 Hz: 2 and 3 m/s2). Neither is read under
// the other's RPM: both are told, with the file and that it changed, and
// left without values; the datasets that stayed in place are read.
TEST_F(UFImport, DatasetsSwappedAfterTheScanAreToldAndNotReadUnderAnotherKey)
{
    const ufgen::RunUp run = Run({1000.0, 2000.0}, {{80, 1.0, 1.0}}, {{80, 1.0}});
    const QString path = Write(QStringLiteral("swapped.unv"), run);
    // The file as written, dataset by dataset: RPM by RPM, point by point.
    std::vector<std::vector<std::string>> datasets;
    std::string written;
    for (std::size_t k = 0; k < run.rpms.size(); ++k) {
        datasets.emplace_back();
        for (const ufgen::Point& p : run.points) {
            datasets.back().push_back(ufgen::Dataset58(run, p, run.rpms[k], run.startTime));
            written += datasets.back().back();
        }
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_EQ(f.readAll().toStdString(), written);
    }
    ASSERT_EQ(run.points[0].subsystem, kDash);
    ASSERT_EQ(datasets[0][0].size(), datasets[1][0].size());
    std::swap(datasets[0][0], datasets[1][0]);
    std::string swapped;
    for (const auto& rpm : datasets)
        for (const std::string& d : rpm)
            swapped += d;
    files = {path};
    untick = [&](std::vector<CUFDaqData*>&) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(swapped.data(), static_cast<qint64>(swapped.size())), static_cast<qint64>(swapped.size()));
    };
    testing_support::MessagesOverProgress messages(env.progress());
    const CScopedHook telling = InstallHook(SetUiSink, &messages);
    CMkExtDaqProject maker(ext);
    (void)Shown(maker.Import());
    const auto& calls = messages.Calls();
    ASSERT_GE(calls.size(), 1u);
    // The first dataset of the file stands right after its "    -1" and
    // "    58" lines: byte 14.
    EXPECT_EQ(calls[0].text, QStringLiteral("The universal file %1 has changed since it was scanned: the dataset at "
                                            "byte 14 is not the one found there. Import the file again.")
                                 .arg(path));
    EXPECT_EQ(calls[0].detail, QStringLiteral("The file [%1]: 2 spectra of the project's points were not read.").arg(path));
    EXPECT_EQ(messages.overProgress, std::vector<QString>());

    // 2 or 3 m/s2 at 100 Hz: sqrt(2) a / (2 pi 100) in the band, times
    // sqrt(0.3321125) in the band vectors.
    const auto band = [](double a) { return std::sqrt(2.0) * a / (kTwoPi * 100.0) * std::sqrt(0.3321125); };
    for (const auto& [name, row, expected] : {std::tuple{kDash, 0, 0.0}, std::tuple{kDash, 1, 0.0},
                                              std::tuple{kSide, 0, band(2.0)}, std::tuple{kSide, 1, band(3.0)}}) {
        SCOPED_TRACE(name.toStdString() + " row " + std::to_string(row));
        CMultiVectorFunction* v = Vectors(Experiment(name), name, ElementKind::LocalPointBandResponse, row);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v->DataValue(0, 0), expected, 1e-8);
    }
}

// ---------------------------------------------------------------- model data

TEST_F(UFImport, MeasurementsTakeTypeAndMassOrVolumeFromTheModelOfTheirProject)
{
    // Known masses and a known volume in the model data of the project's
    // own root; the model file gives the types (FP and SC shells, CA cavity).
    CModelData* model = root->GetModelData();
    ASSERT_NE(model, nullptr);
    auto* dash = dynamic_cast<CModelShell*>(model->GetSubsystem(kDash, FALSE, FALSE));
    auto* side = dynamic_cast<CModelShell*>(model->GetSubsystem(kSide, FALSE, FALSE));
    auto* cabin = dynamic_cast<CModelCavity*>(model->GetSubsystem(kCabin, FALSE, FALSE));
    ASSERT_TRUE(dash && side && cabin);
    dash->m_dMass = 12.5;
    side->m_dMass = 7.25;
    cabin->m_dVolume = 3.08;
    files << Write(QStringLiteral("run.unv"), Run({1000.0, 2000.0}, {{80, 1.0}}, {{80, 1.0}}));
    CMkExtDaqProject maker(ext);
    ASSERT_TRUE(Shown(maker.Import()));

    struct Expected {
        QString name;
        const char* typeCode;
        double value;
    };
    const Expected expected[] = {{kDash, "FP", 12.5}, {kSide, "SC", 7.25}, {kCabin, "CA", 3.08}};
    for (const Expected& x : expected) {
        const auto entry = std::find_if(maker.Entries().begin(), maker.Entries().end(),
                                        [&](const auto& e) { return e->m_strName == x.name; });
        ASSERT_NE(entry, maker.Entries().end()) << qPrintable(x.name);
        EXPECT_EQ((*entry)->m_nType, CModelSubsystem::TypeFromCode(QString::fromLatin1(x.typeCode)))
            << qPrintable(x.name);
        EXPECT_EQ((*entry)->m_dMassOrVolume, x.value) << qPrintable(x.name);
    }
    // Each experiment's record holds the measured subsystem's mass and the
    // target's volume, as the experiment's properties show them.
    for (const auto& [name, mass] : {std::pair{kDash, 12.5}, std::pair{kSide, 7.25}}) {
        CDAQExperiment* e = Experiment(name);
        ASSERT_NE(e, nullptr) << qPrintable(name);
        ASSERT_NE(e->GetExpInfo(), nullptr);
        EXPECT_EQ(e->GetExpInfo()->GetModelValue(0), mass) << qPrintable(name);
        EXPECT_EQ(e->GetExpInfo()->GetModelValue(1), 3.08) << qPrintable(name);
    }
}

TEST_F(UFImport, ASecondImportOfTheSameFilesAddsNothing)
{
    files << Write(QStringLiteral("run.unv"), Run({1000.0, 2000.0}, {{80, 1.0}}, {{80, 1.0}}));
    CMkExtDaqProject first(ext);
    ASSERT_TRUE(Shown(first.Import()));
    ASSERT_EQ(ExperimentCount(), 2) << "dash panel and side frame, each against the cabin";
    CMkExtDaqProject second(ext);
    ASSERT_TRUE(Shown(second.Import()));
    EXPECT_EQ(ExperimentCount(), 2);
}

// A cancel at any step, from the scan of the first file to the last
// experiment, leaves the project byte for byte as it was (its file list and
// its experiments, also those a clearing import takes away first); once no
// step is left to cancel, the import completes.
TEST_F(UFImport, ACancelledImportLeavesTheProjectAsItWas)
{
    files << Write(QStringLiteral("first.unv"), Run({1000.0, 2000.0}, {{80, 1.0}}, {{80, 1.0}}));
    {
        CMkExtDaqProject first(ext);
        ASSERT_TRUE(Shown(first.Import()));
    }
    ASSERT_EQ(ExperimentCount(), 2);
    ufgen::RunUp later = Run({1000.0, 2000.0, 3000.0}, {{80, 2.0}}, {{80, 1.0}});
    later.startTime = kStart + 86400;
    files << Write(QStringLiteral("second.unv"), later);
    const auto stored = [this] { return testing_support::Store([this](CArchive& ar) { ext->Serialize(ar); }); };
    for (const int clear : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "clear all " << clear);
        clearAllFlag = clear;
        const QByteArray before = stored();
        const QStringList filesBefore = ext->GetFileList().Names();
        int cancelAfter = 0;
        bool done = false;
        for (; cancelAfter < 100 && !done; ++cancelAfter) {
            CRecordingProgressSink sink;
            sink.CancelAfter(cancelAfter);
            const CScopedHook scoped = InstallHook(SetProgressSink, &sink);
            CMkExtDaqProject maker(ext);
            done = Shown(maker.Import());
            if (!done) {
                EXPECT_TRUE(stored() == before) << "cancelled after " << cancelAfter << " steps";
                EXPECT_EQ(ext->GetFileList().Names(), filesBefore);
                EXPECT_EQ(ExperimentCount(), 2);
            }
        }
        ASSERT_TRUE(done);
        EXPECT_GE(cancelAfter, 5) << "two files scanned and two experiments made before the last step";
        EXPECT_EQ(ExperimentCount(), 4);
        // The next round starts from the first import again.
        CMkExtDaqProject reset(ext);
        files.removeLast();
        clearAllFlag = 1;
        ASSERT_TRUE(Shown(reset.Import()));
        files << QDir(env.tempPath()).filePath(QStringLiteral("second.unv"));
    }
}

TEST_F(UFImport, UntickedMeasurementsAreLeftOut)
{
    files << Write(QStringLiteral("run.unv"), Run({1000.0, 2000.0}, {{80, 1.0}}, {{80, 1.0}}));
    untick = [](std::vector<CUFDaqData*>& entries) {
        for (CUFDaqData* e : entries)
            if (e->m_strName == kDash)
                for (int i = 0; i < e->GetDatasetCount(); ++i)
                    if (e->GetDataset(i)->GetRpm() == 2000.0)
                        e->UseFlags()[static_cast<std::size_t>(i)] = 0;
    };
    CMkExtDaqProject maker(ext);
    ASSERT_TRUE(Shown(maker.Import()));
    CDAQExperiment* e = Experiment(kDash);
    EXPECT_GT(Vectors(e, kDash, ElementKind::LocalPointBandResponse, 0)->DataValue(0, 0), 0.0);
    EXPECT_EQ(Vectors(e, kDash, ElementKind::LocalPointBandResponse, 1)->DataValue(0, 0), 0.0);
    EXPECT_GT(Vectors(Experiment(kSide), kSide, ElementKind::LocalPointBandResponse, 1)->DataValue(0, 0), 0.0);
}

TEST_F(UFImport, TheProjectSavesReopensAndAveragesAgainToTheSameFunctions)
{
    files << Write(QStringLiteral("run.unv"), Run({1000.0, 2000.0, 3000.0}, {{80, 1.0, 2.0}}, {{80, 1.0}}));
    CMkExtDaqProject maker(ext);
    ASSERT_TRUE(Shown(maker.Import()));
    CZuRpmFunc* before = Experiment(kDash)->GetFirstSubsystemRpmFunc();
    ASSERT_NE(before, nullptr);
    const double v2 = before->GetValue(2, 0);
    EXPECT_NEAR(v2, (1.0 + 2.0 * 3.0) * std::sqrt(2.0) / (kTwoPi * 100.0) * std::sqrt(0.3321125), 1e-8);

    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("saved.vrn"));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CVARNODoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    CExtUFDaqProject* again = nullptr;
    for (int i = 0; i < reopened.GetProject()->GetProjectCount(); ++i)
        if (auto* p = dynamic_cast<CExtUFDaqProject*>(reopened.GetProject()->GetProjectAt(i)))
            again = p;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetFileList().Names(), files);
    EXPECT_EQ(again->GetNodeTable().GetCount(), 4);
    CVARNOExp* group = again->FindExperimentGroup(kDash, kCabin);
    ASSERT_NE(group, nullptr);
    auto* e = dynamic_cast<CDAQExperiment*>(group->GetChild(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(CExtUFDaqProject::GetExperimentFileName(*e->GetExpInfo()), QStringLiteral("run.unv"));
    CDAQCalculator calculator(again);
    CMElementList list;
    list.Add(e);
    calculator.AddExperiments(list);
    ASSERT_TRUE(calculator.Run());
    CZuRpmFunc* after = e->GetFirstSubsystemRpmFunc();
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->GetRpmCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(after->GetValue(r, 0), before->GetValue(r, 0), 1e-12) << r;
}

// ---------------------------------------------------------------- threads

// Files read on worker threads are placed as one thread places them: a
// run-up of several files, each with several blocks of datasets, imported
// on one thread and on four saves the same project.
TEST_F(UFImport, OneThreadAndFourSaveTheSameProject)
{
    std::vector<double> rpms;
    for (int k = 0; k < 37; ++k)
        rpms.push_back(1000.0 + 50.0 * k);
    for (int f = 0; f < 5; ++f) {
        ufgen::RunUp run = Run(rpms, {{80, 1.0 + f, 0.5}, {160, 0.25, 0.0}}, {{120, 2.0, 0.1}});
        run.startTime = kStart + 3600 * f;
        files << Write(QStringLiteral("run%1.unv").arg(f), run);
    }
    const auto importAndSave = [&](int threads, const QString& name) {
        // The test's document is the open project again afterwards.
        CHookInstallations settings;
        settings.Install(SetUFReadThreadCount, threads);
        settings.Install(SetOpenProjectDocument, &doc);
        const QString folder = QDir(env.tempPath()).filePath(name);
        QDir().mkpath(folder);
        QByteArray bytes;
        {
            CVARNODoc other;
            CVARNOProject* otherRoot = MakeProject(other, folder);
            EXPECT_NE(otherRoot, nullptr);
            CoreStatus nodeTable;
            CExtUFDaqProject* otherExt = otherRoot ? otherRoot->AddExtDaqProject(nodeTable) : nullptr;
            EXPECT_TRUE(nodeTable.ok()) << nodeTable.Text().toStdString();
            if (otherExt) {
                QString header;
                EXPECT_TRUE(otherExt->GetNodeTable()
                                .ReadFile(QDir(env.tempPath()).filePath(QStringLiteral("UFNodeTable.txt")), header)
                                .ok());
                CMkExtDaqProject maker(otherExt);
                EXPECT_TRUE(Shown(maker.Import()));
                // The external DAQ project as the project file keeps it (the
                // rest of the file holds the save's date and ids).
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                CArchive ar(&buffer, CArchive::store);
                otherExt->Serialize(ar);
                ar.Close();
            }
        }
        return bytes;
    };
    const QByteArray one = importAndSave(1, QStringLiteral("t1"));
    const QByteArray four = importAndSave(4, QStringLiteral("t4"));
    ASSERT_GT(one.size(), 100000) << "every experiment with its functions";
    EXPECT_TRUE(one == four);
}

} // namespace

// The import shows nothing itself: a finished import gives its message back
// for an information box, and one whose RPMs give no grid the reason in a
// plain box.
TEST_F(UFImport, TheImportGivesItsEndBackToShow)
{
    files << Write(QStringLiteral("run.unv"), Run({1000.0, 2000.0}, {{80, 1.0}}, {{80, 1.0}}));
    {
        env.ui().Clear();
        CMkExtDaqProject maker(ext);
        const CoreStatus imported = maker.Import();
        EXPECT_TRUE(env.ui().Calls().empty()) << "the import showed a message itself";
        EXPECT_TRUE(imported.ok());
        EXPECT_EQ(ExperimentCount(), 2);
        ShowStatus(imported);
        ASSERT_EQ(env.ui().Calls().size(), 1u);
        EXPECT_EQ(env.ui().Calls()[0].text, ResString(PlanningIds::ImportDone));
        EXPECT_EQ(env.ui().Calls()[0].type, UINT(MB_OK | MB_ICONINFORMATION));
    }
    files = {Write(QStringLiteral("one.unv"), Run({2500.0}, {{80, 1.0}}, {{80, 1.0}}))};
    env.ui().Clear();
    CMkExtDaqProject maker(ext);
    const CoreStatus imported = maker.Import();
    EXPECT_TRUE(env.ui().Calls().empty()) << "the import showed a message itself";
    EXPECT_FALSE(imported.ok());
    ShowStatus(imported);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, QStringLiteral("Failed to detect valid RPM values!"));
    EXPECT_EQ(env.ui().Calls()[0].type, UINT(MB_OK));
}

namespace {

// A node table beside the project with a field that is no node number was
// dropped without a word when a new external DAQ project read it: the
// project's table stays empty and the status names the table and the field.
TEST(UFImportNodeTable, ATableThatCannotBeReadIsToldWithItsFieldAndAReadableOneIsTaken)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    testing_support::TestEnvironment env;
    CHookInstallations hooks;
    hooks.Install(SetOpenProjectDocument, GetOpenProjectDocument());
    const struct {
        const char* body;
        std::vector<UINT> told;
        int nodes;
    } cases[] = {
        {"Cabin\t1\t7abc\r\n", {UFNodeIds::NodeTableNotRead, UFNodeIds::NotANodeNumber}, 0},
        {"Cabin\t1\r\nDash Panel\t2\t1\r\n", {UFNodeIds::NodeTableNotRead, UFNodeIds::NodeNumberTwice}, 0},
        {"Cabin\t1\r\nDash Panel\t2\t\t3\r\n", {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        CVARNODoc doc;
        const QDir folder(QDir(env.tempPath()).filePath(QString::number(&c - cases)));
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        CVARNOProject* root = uf_import_project::MakeProject(doc, folder.path(), kModel);
        ASSERT_NE(root, nullptr);
        const QString table = QDir(GetProjectFolder()).filePath(QStringLiteral("UFNodeTable.txt"));
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("#@VARNO\r\n# table\r\n#\r\n") + c.body);
        file.close();
        CoreStatus told;
        CExtUFDaqProject* ext = root->AddExtDaqProject(told);
        ASSERT_NE(ext, nullptr);
        EXPECT_EQ(testing_support::ToldIds(told), c.told);
        if (!c.told.empty()) {
            EXPECT_EQ(told.Text(), FormatResString(UFNodeIds::NodeTableNotRead, {table}));
        }
        EXPECT_EQ(ext->GetNodeTable().GetCount(), c.nodes);
    }
}

// A new external DAQ project writes the node table when the project folder
// has none; a disk that takes no more bytes is told with the table's name
// and the system's reason, nothing is left of the table, and the project
// is made all the same.
TEST(UFImportNodeTable, ATableThatCannotBeWrittenIsToldWithItsNameAndTheSystemsReason)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    testing_support::TestEnvironment env;
    CHookInstallations hooks;
    hooks.Install(SetOpenProjectDocument, GetOpenProjectDocument());
    CVARNODoc doc;
    CVARNOProject* root = uf_import_project::MakeProject(doc, env.tempPath(), kModel);
    ASSERT_NE(root, nullptr);
    const QString table = QDir(GetProjectFolder()).filePath(QStringLiteral("UFNodeTable.txt"));
    ASSERT_FALSE(QFileInfo::exists(table));
    CoreStatus told;
    CExtUFDaqProject* ext = nullptr;
    {
        testing_support::FileSizeLimit full(0);
        ext = root->AddExtDaqProject(told);
    }
    EXPECT_NE(ext, nullptr);
    EXPECT_FALSE(told.ok());
    EXPECT_EQ(told.id(), FileWriteIds::NotWritten);
    EXPECT_TRUE(told.Text().contains(QDir::toNativeSeparators(table))) << told.Text().toStdString();
    EXPECT_TRUE(told.Text().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << told.Text().toStdString();
    EXPECT_EQ(QDir(GetProjectFolder())
                  .entryList({QStringLiteral("UFNodeTable.txt*"), QStringLiteral(".UFNodeTable.txt*")},
                             QDir::Files | QDir::Hidden),
              QStringList());
}

// A project without a path writes no node table: not into the program's
// current folder, where a file of that name stays as it was. The table goes
// with the project when it is saved to a path, beside its file, unless a
// table stands there already (that stays as it was); a full disk is told
// with the table's name and the system's reason, the project saved all the
// same.
TEST(UFImportNodeTable, WithoutAProjectFolderTheTableWaitsForTheFirstSave)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    testing_support::TestEnvironment env;
    CHookInstallations hooks;
    hooks.Install(SetOpenProjectDocument, GetOpenProjectDocument());
    const QString current = QDir::currentPath();
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const struct {
        const char* name;
        QByteArray inCurrent;   // a table in the current folder, or none when empty
        QByteArray inSaved;     // a table beside the saved file, or none when empty
        bool diskFull;
    } cases[] = {
        {"nothing in either folder", {}, {}, false},
        {"the user's table in the current folder", "#@ the user's\r\n#\r\n#\r\nCabin\t7\r\n", {}, false},
        {"the user's table beside the saved file", {}, "#@ mine\r\n#\r\n#\r\nCabin\t9\r\n", false},
        {"a full disk", {}, {}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir folder(QDir(env.tempPath()).filePath(QStringLiteral("case%1").arg(++n)));
        const QDir cwd(folder.filePath(QStringLiteral("current")));
        const QDir saved(folder.filePath(QStringLiteral("saved")));
        ASSERT_TRUE(cwd.mkpath(QStringLiteral(".")));
        ASSERT_TRUE(saved.mkpath(QStringLiteral(".")));
        const QString inCurrent = cwd.filePath(QStringLiteral("UFNodeTable.txt"));
        const QString inSaved = saved.filePath(QStringLiteral("UFNodeTable.txt"));
        if (!c.inCurrent.isEmpty())
            write(inCurrent, c.inCurrent);
        if (!c.inSaved.isEmpty())
            write(inSaved, c.inSaved);
        CVARNODoc doc;
        CVARNOProject* root = uf_import_project::MakeProject(doc, folder.path(), kModel);
        ASSERT_NE(root, nullptr);
        doc.SetPathName(QString()); // a project not saved yet
        ASSERT_TRUE(GetProjectFolder().isEmpty());
        ASSERT_TRUE(QDir::setCurrent(cwd.path()));
        CoreStatus told;
        CExtUFDaqProject* ext = root->AddExtDaqProject(told);
        ASSERT_TRUE(QDir::setCurrent(current));
        ASSERT_NE(ext, nullptr);
        EXPECT_TRUE(told.ok()) << told.Text().toStdString();
        EXPECT_TRUE(testing_support::ToldTexts(told).empty());
        EXPECT_EQ(cwd.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  c.inCurrent.isEmpty() ? QStringList() : QStringList{QStringLiteral("UFNodeTable.txt")});
        if (!c.inCurrent.isEmpty()) {
            EXPECT_EQ(read(inCurrent), c.inCurrent);
        }
        ext->GetNodeTable().SetAt(5, CUFNode(5, uf_import_project::kCabin, 0));

        const QString project = saved.filePath(QStringLiteral("p.vrn"));
        CoreStatus save;
        {
            // A disk that takes the project file and no table: a write
            // of the table's first bytes (its "#@" header) is refused.
            SaveFileSystemCalls calls{};
            calls.write = [](int fd, const void* data, unsigned long size) -> long {
                if (size >= 2 && std::memcmp(data, "#@", 2) == 0) {
                    errno = ENOSPC;
                    return -1;
                }
                return ::write(fd, data, size);
            };
            std::optional<CScopedHook> full;
            if (c.diskFull)
                full.emplace(InstallHook(SetSaveFileSystemCalls, calls));
            save = doc.SaveDocumentFile(project);
        }
        EXPECT_TRUE(save.ok()) << "the project is saved whatever its table";
        if (c.diskFull) {
            const std::vector<QString> texts = testing_support::ToldTexts(save);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts.front(), FormatResString(FileWriteIds::NotWritten,
                                                     {QDir::toNativeSeparators(inSaved),
                                                      QString::fromLocal8Bit(std::strerror(ENOSPC))}));
            EXPECT_FALSE(QFileInfo::exists(inSaved));
        } else if (!c.inSaved.isEmpty()) {
            EXPECT_TRUE(testing_support::ToldTexts(save).empty());
            EXPECT_EQ(read(inSaved), c.inSaved);
        } else {
            EXPECT_TRUE(testing_support::ToldTexts(save).empty());
            CUFNodeMap back;
            QString header;
            ASSERT_TRUE(back.ReadFile(inSaved, header).ok());
            EXPECT_EQ(back.GetNodes(), ext->GetNodeTable().GetNodes());
        }
        EXPECT_FALSE(ext->NodeTableWaits());
        if (!c.inCurrent.isEmpty()) {
            EXPECT_EQ(read(inCurrent), c.inCurrent);
        }
        doc.OnCloseDocument();
    }
}

} // namespace
