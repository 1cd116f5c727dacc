// The automation object model in process, on the demo project: member ids,
// the refusals with their codes, string ids and argument positions, RPM
// options, averaged energies, RPM functions, the model's subsystem tables
// and model data, objects whose element is gone and the exports of input
// energies and powers; the external DAQ project's members on a small
// project made in memory; and averages of ranges resampled from two
// experiments measured on different rows.
#include "SmallCarModel.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/InputPowerExport.h"
#include "core/common/VerRes.h"
#include "core/elements/ElementKinds.h"
#include "core/measurement/DaqProject.h"
#include "platform/Resources.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/AveExpData.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/model/ASEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/SensorAssignment.h"
#include "core/office/DispatchWire.h"
#include "core/project/AutomationObjects.h"
#include "core/project/AutomationServer.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/SyntheticRunUp.h"
#include "core/model/HSEAOptions.h"
#include "core/project/ProjectProviders.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/ScopedHook.h"
#include "support/SharedDemo.h"
#include "support/TestSupport.h"

#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <limits>
#include <gtest/gtest.h>

namespace {

using project_test::kModel;

QVariant Call(CDispatchObject* o, const char* name, int flags, const QVariantList& args = {})
{
    const long id = o->GetIDsOfNames(QString::fromLatin1(name));
    EXPECT_NE(id, DISPID_UNKNOWN) << name;
    return o->Invoke(id, flags, args);
}
QVariant Get(CDispatchObject* o, const char* name, const QVariantList& args = {}) { return Call(o, name, DISPATCH_PROPERTYGET, args); }
QVariant Method(CDispatchObject* o, const char* name, const QVariantList& args = {}) { return Call(o, name, DISPATCH_METHOD, args); }

struct Refusal {
    int code = 0;
    unsigned stringId = 0;
    int arg = 0;
};
Refusal RefusalOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const COleDispatchException& e) {
        return {e.GetCode(), e.GetStringId(), e.GetArgPosition()};
    }
    return {};
}

// The demo shared by the tests, opened; its files are checked at the end
// of each test to be as made (a test changes the document in memory only).
class AutomationObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = testing_support::SharedDemo().path;
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(doc.OnOpenDocument(path));
        docObject = objects.OfDocument(&doc);
        CMElementList analyses;
        doc.GetProject()->GetAnalysisProjects(analyses);
        for (CMElement* e : analyses) {
            if (static_cast<CAnalysisProject*>(e)->GetProjectType() == CAnalysisProject::kRpmAnalysis)
                rpmAnalysis = static_cast<CAnalysisProject*>(e);
        }
        ASSERT_NE(rpmAnalysis, nullptr);
        daq = doc.GetProject()->GetDaqProject(0);
        ASSERT_NE(daq, nullptr);
    }
    void TearDown() override
    {
        doc.OnCloseDocument();
        testing_support::ExpectSharedDemoAsMade();
    }

    testing_support::TestEnvironment env;
    CAutomationObjects objects;
    CVARNODoc doc;
    CDispatchObject* docObject = nullptr;
    CAnalysisProject* rpmAnalysis = nullptr;
    CDaqProject* daq = nullptr;
};

TEST_F(AutomationObjects, BaseMembersAnswerAtDepthOne)
{
    CDispatchObject* analysis = objects.OfElement(rpmAnalysis);
    EXPECT_EQ(analysis->GetIDsOfNames(QStringLiteral("projectid")), 65537);
    EXPECT_EQ(analysis->GetIDsOfNames(QStringLiteral("RPMOption")), 1);
    EXPECT_EQ(Get(analysis, "ProjectID").toInt(), rpmAnalysis->GetID());
    EXPECT_EQ(objects.OfElement(rpmAnalysis), analysis) << "one object per element";
}

TEST_F(AutomationObjects, IndexAndNameRefusalsCarryCodeStringAndArgument)
{
    const int count = Get(docObject, "ProjectCount").toInt();
    ASSERT_EQ(count, doc.GetProject()->GetProjectCount());
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(Get(docObject, "ProjectName", {i}).toString(), doc.GetProject()->GetProjectAt(i)->GetName());
    const struct {
        const char* member;
        QVariant arg;
        Refusal expected;
    } cases[] = {
        {"Project", count, {3, 11902, 1}},
        {"Project", -1, {3, 11902, 1}},
        {"ProjectName", count, {3, 11902, 1}},
        {"DAQProject", QStringLiteral("No such project"), {2, 11901, 1}},
        {"AnalysisProject", QStringLiteral("No such project"), {2, 11901, 1}},
        {"ExtUFDAQProject", daq->GetName(), {2, 11901, 1}},
    };
    for (const auto& c : cases) {
        const Refusal r = RefusalOf([&] { Get(docObject, c.member, {c.arg}); });
        EXPECT_EQ(r.code, c.expected.code) << c.member;
        EXPECT_EQ(r.stringId, c.expected.stringId) << c.member;
        EXPECT_EQ(r.arg, c.expected.arg) << c.member;
    }
    EXPECT_FALSE(Get(docObject, "IsNarrowBand", {QStringLiteral("No such project")}).toBool());
    EXPECT_EQ(DispObjectOf(Get(docObject, "DAQProject", {daq->GetName()})), objects.OfElement(daq));

    // Writing a read-only property.
    const Refusal ro = RefusalOf([&] { Call(docObject, "ProjectCount", DISPATCH_PROPERTYPUT, {5}); });
    EXPECT_EQ(ro.code, kDispReadOnlyCode);
    EXPECT_EQ(Get(docObject, "ProjectCount").toInt(), count);
}

TEST_F(AutomationObjects, StructureTestsNormaliseTheNameAndGeometryMembersDoNot)
{
    const demo::RunUpPlan plan = demo::PlanRunUp(kModel);
    ASSERT_FALSE(plan.sources.isEmpty());
    const QString shell = plan.sources.first();
    EXPECT_TRUE(Method(docObject, "IsStructure", {shell}).toBool());
    EXPECT_TRUE(Method(docObject, "IsStructure", {shell + QStringLiteral("-F")}).toBool());
    EXPECT_FALSE(Method(docObject, "IsAcoustic", {shell + QStringLiteral("-F")}).toBool());
    EXPECT_TRUE(Method(docObject, "IsAcoustic", {plan.target + QStringLiteral("-")}).toBool());
    EXPECT_GT(Method(docObject, "GetPlateMass", {shell}).toDouble(), 0.0);
    EXPECT_EQ(Method(docObject, "GetPlateMass", {shell + QStringLiteral("-F")}).toDouble(), 0.0);
    EXPECT_GT(Method(docObject, "GetCavityVolume", {plan.target}).toDouble(), 0.0);
    EXPECT_EQ(Method(docObject, "GetCavityVolume", {shell}).toDouble(), 0.0) << "a shell is no cavity";
    EXPECT_TRUE(Method(docObject, "IsTargetSubsystem", {plan.target + QStringLiteral("-")}).toBool());
}

TEST_F(AutomationObjects, RpmOptionsCountAndIndexInRangeAndListMode)
{
    CDispatchObject* options = DispObjectOf(Get(objects.OfElement(rpmAnalysis), "RPMOption"));
    ASSERT_NE(options, nullptr);
    CRPMOptions& r = rpmAnalysis->GetRPMOptions();
    r.SetMode(0);
    r.SetStartRpm(1000.0f);
    r.SetEndRpm(6000.0f);
    r.SetRpmStep(50.0f);
    EXPECT_EQ(Get(options, "Count").toInt(), 101);
    EXPECT_EQ(Get(options, "RPM", {100}).toDouble(), 6000.0);
    EXPECT_EQ(RefusalOf([&] { Get(options, "RPM", {101}); }).code, 3);

    // More points than an I4 holds: the largest I4. An end below the start
    // gives (500 - 1000) / 50 + 1 = -9 and no index is in range.
    r.SetRpmStep(1e-6f);
    r.SetEndRpm(3e38f);
    EXPECT_EQ(Get(options, "Count").toInt(), std::numeric_limits<qint32>::max());
    r.SetRpmStep(50.0f);
    r.SetEndRpm(500.0f);
    EXPECT_EQ(Get(options, "Count").toInt(), -9);
    EXPECT_EQ(RefusalOf([&] { Get(options, "RPM", {0}); }).code, 3);
    r.SetEndRpm(6000.0f);

    r.SetRpmStep(0.0f);
    EXPECT_EQ(Get(options, "Count").toInt(), 0);
    for (int i : {0, 1, -1})
        EXPECT_EQ(RefusalOf([&] { Get(options, "RPM", {i}); }).code, 3) << i;

    r.SetMode(1);
    r.GetRpmList().RemoveAll();
    EXPECT_EQ(Get(options, "StartRPM").toDouble(), 0.0);
    EXPECT_EQ(Get(options, "EndRPM").toDouble(), 0.0);
    EXPECT_EQ(Get(options, "Count").toInt(), 0);
}

TEST_F(AutomationObjects, AveragedEnergyAsArrayOrOneBandAndItsRefusals)
{
    CDispatchObject* d = objects.OfElement(daq);
    const QString target = doc.GetProject()->GetTargetSubsystem();
    const int bands = Get(d, "FreqCountEx").toInt();
    ASSERT_GT(bands, 2);
    const QList<double> all = Method(d, "GetAveragedEnergy", {target, 3000}).value<QList<double>>();
    ASSERT_EQ(all.size(), bands);
    EXPECT_EQ(Method(d, "GetAveragedEnergy", {target, 3000, -1}).value<QList<double>>(), all);
    EXPECT_EQ(Method(d, "GetAveragedEnergy", {target + QStringLiteral("-"), 3000, DispMissingValue()}).value<QList<double>>(), all);
    double sum = 0;
    for (double v : all)
        sum += v;
    EXPECT_GT(sum, 0.0) << "the run-up measures the target";
    EXPECT_EQ(Method(d, "GetAveragedEnergy", {target, 3000, 2}).toDouble(), all[2]);

    const struct {
        QVariant band;
        Refusal expected;
    } cases[] = {
        {QStringLiteral("abc"), {5, 11904, 3}},
        {bands, {3, 11902, 3}},
    };
    for (const auto& c : cases) {
        const Refusal r = RefusalOf([&] { Method(d, "GetAveragedEnergy", {target, 3000, c.band}); });
        EXPECT_EQ(r.code, c.expected.code);
        EXPECT_EQ(r.stringId, c.expected.stringId);
        EXPECT_EQ(r.arg, c.expected.arg);
    }
    const QList<double> none = Method(d, "GetAveragedEnergy", {QStringLiteral("Nobody"), 3000}).value<QList<double>>();
    EXPECT_EQ(none, QList<double>(bands, 0.0));
    EXPECT_EQ(Get(d, "FreqEx", {-1}).toDouble(), 0.0);
}

TEST_F(AutomationObjects, MovingAverageOfAnRpmFunction)
{
    CDispatchObject* d = objects.OfElement(daq);
    const QString target = doc.GetProject()->GetTargetSubsystem();
    CDispatchObject* f = DispObjectOf(Method(d, "GetAveragedResultData2", {target, 1000.0, 6000.0, 50.0}));
    ASSERT_NE(f, nullptr);
    const int rows = Get(f, "RpmDataCount").toInt();
    const int cols = Get(f, "FreqDataCount").toInt();
    ASSERT_GT(rows, 5);
    ASSERT_GT(cols, 0);
    Call(f, "RpmSMA", DISPATCH_PROPERTYPUT, {0});
    for (int j = 0; j < cols; ++j)
        EXPECT_EQ(Get(f, "SMAValue", {rows / 2, j}).toDouble(), Get(f, "Value", {rows / 2, j}).toDouble());
    Call(f, "RpmSMA", DISPATCH_PROPERTYPUT, {2});
    EXPECT_EQ(Get(f, "RpmSMA").toInt(), 2);
    // Rows 0 and 1 have no two rows below them: no moving average, and the
    // refusal names the row (argument 1) and the rows that have one.
    for (const int row : {0, 1, rows - 2, rows - 1}) {
        try {
            Get(f, "SMAValue", {row, 0});
            ADD_FAILURE() << "row " << row << " answered";
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.GetCode(), 3);
            EXPECT_EQ(e.GetStringId(), 7987u);
            EXPECT_EQ(e.GetArgPosition(), 1);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("only the rows 2 to %1").arg(rows - 3)))
                << e.Message().toStdString();
        }
    }
    // Rows 3..7 combined: the RMS of the positive values for energies and
    // levels kept as RMS, their mean otherwise.
    auto* func = static_cast<CZuRpmFunc*>(daq->GetAveragedResult());
    const int kind = func->GetKind();
    const bool rms = kind == 64 || kind == 66 || kind == 87 || kind == 103;
    const int j = cols / 2;
    double acc = 0;
    int n = 0;
    for (int i = 3; i <= 7; ++i) {
        const double v = Get(f, "Value", {i, j}).toDouble();
        if (v > 0) {
            acc += rms ? v * v : v;
            ++n;
        }
    }
    const double expected = n == 0 ? 0.0 : (rms ? std::sqrt(acc / n) : acc / n);
    EXPECT_NEAR(Get(f, "SMAValue", {5, j}).toDouble(), expected, 1e-12 * std::max(1.0, expected));

    EXPECT_EQ(RefusalOf([&] { Get(f, "Value", {0, cols}); }).arg, 2);
    EXPECT_EQ(RefusalOf([&] { Get(f, "Freq", {-1}); }).code, 3);

    // A range beyond single precision is refused as a type mismatch.
    for (int i = 1; i <= 3; ++i) {
        QVariantList args = {target, 1000.0, 6000.0, 50.0};
        args[i] = i == 1 ? -1e300 : 1e300;
        try {
            Method(d, "GetAveragedResultData2", args);
            ADD_FAILURE() << "argument " << i + 1 << " taken";
        } catch (const COleException& e) {
            EXPECT_EQ(e.GetSCode(), DISP_E_TYPEMISMATCH);
        }
    }
}

// The moving average's half width takes up to the largest that leaves a
// row with a full window: on 101 rows (1000 to 6000 RPM by 50) a half
// width of 50 leaves row 50 alone, 51 none. A wider one is refused with
// that range and the width held stays; the refusal of a row without a full
// window names rows that exist.
TEST_F(AutomationObjects, AMovingAverageWidthThatLeavesNoRowIsRefusedWhereItIsSet)
{
    CDispatchObject* d = objects.OfElement(daq);
    const QString target = doc.GetProject()->GetTargetSubsystem();
    CDispatchObject* f = DispObjectOf(Method(d, "GetAveragedResultData2", {target, 1000.0, 6000.0, 50.0}));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Get(f, "RpmDataCount").toInt(), 101);
    Call(f, "RpmSMA", DISPATCH_PROPERTYPUT, {2});
    for (const int w : {51, 100, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(w);
        QString text;
        Refusal r;
        try {
            Call(f, "RpmSMA", DISPATCH_PROPERTYPUT, {w});
        } catch (const COleDispatchException& e) {
            r = {e.GetCode(), e.GetStringId(), e.GetArgPosition()};
            text = e.Message();
        }
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.stringId, 7991u);
        EXPECT_EQ(r.arg, 1);
        EXPECT_TRUE(text.contains(QStringLiteral("from 0 (no average) to 50 rows"))) << text.toStdString();
        EXPECT_EQ(Get(f, "RpmSMA").toInt(), 2) << "the width held stays";
    }
    Call(f, "RpmSMA", DISPATCH_PROPERTYPUT, {0});
    EXPECT_EQ(Get(f, "SMAValue", {0, 0}).toDouble(), Get(f, "Value", {0, 0}).toDouble());
    Call(f, "RpmSMA", DISPATCH_PROPERTYPUT, {50});
    EXPECT_EQ(Get(f, "RpmSMA").toInt(), 50);
    EXPECT_GT(Get(f, "SMAValue", {50, 0}).toDouble(), 0.0) << "row 50 has a full window";
    try {
        Get(f, "SMAValue", {49, 0});
        ADD_FAILURE() << "row 49 answered";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetStringId(), 7987u);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("only the rows 50 to 50"))) << e.Message().toStdString();
    }
}

// A half width below 1 switches the moving average off, a negative one as
// 0 does: every row answers its own value, the end rows too (which have no
// full window for any width of 1 or more). The width reads back as set.
TEST_F(AutomationObjects, ANegativeMovingAverageWidthSwitchesTheAverageOff)
{
    CDispatchObject* d = objects.OfElement(daq);
    const QString target = doc.GetProject()->GetTargetSubsystem();
    CDispatchObject* f = DispObjectOf(Method(d, "GetAveragedResultData2", {target, 1000.0, 6000.0, 50.0}));
    ASSERT_NE(f, nullptr);
    const auto* func = static_cast<const CZuRpmFunc*>(daq->GetAveragedResult());
    ASSERT_NE(func, nullptr);
    const int rows = func->GetRpmCount();
    const int cols = func->GetFreqCount();
    ASSERT_EQ(rows, 101);
    ASSERT_GT(cols, 0);
    for (const int w : {-1, -50, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(w);
        Call(f, "RpmSMA", DISPATCH_PROPERTYPUT, {2});
        Call(f, "RpmSMA", DISPATCH_PROPERTYPUT, {w});
        EXPECT_EQ(Get(f, "RpmSMA").toInt(), w);
        for (const int i : {0, 1, rows / 2, rows - 1})
            for (int j = 0; j < cols; ++j)
                EXPECT_EQ(Get(f, "SMAValue", {i, j}).toDouble(), func->GetValue(i, j)) << "row " << i << " band " << j;
    }
}

TEST_F(AutomationObjects, AnObjectWhoseElementIsGoneAnswersARefusal)
{
    CDispatchObject* first = DispObjectOf(Get(docObject, "Project", {0}));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(Get(first, "Name").toString().isEmpty());
    doc.OnCloseDocument();
    const Refusal r = RefusalOf([&] { Get(first, "Name"); });
    EXPECT_NE(r.code, 0) << "a closed project answers an exception";
    EXPECT_EQ(r.stringId, kDispObjectGoneStringId);
}

TEST_F(AutomationObjects, SubsystemTablesListTheModelFileOrder)
{
    // The model file names three shells and a cabin, in this order; the
    // analytical data names the shells' flexural and the cabin's acoustic
    // subsystems.
    const QStringList modelNames = {QStringLiteral("Dash Panel"), QStringLiteral("Side Frame -L"), QStringLiteral("Side Frame -R"),
                                    QStringLiteral("Cabin")};
    const QStringList dataNames = {QStringLiteral("Dash Panel-F"), QStringLiteral("Side Frame -L-F"), QStringLiteral("Side Frame -R-F"),
                                   QStringLiteral("Cabin-")};
    CDispatchObject* model = DispObjectOf(Get(docObject, "Subsystems"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(DispObjectOf(Get(docObject, "Subsystems")), model) << "one object per table";
    CDispatchObject* analytical = DispObjectOf(Get(docObject, "ASEAModelData"));
    ASSERT_NE(analytical, nullptr);
    CDispatchObject* data = DispObjectOf(Get(analytical, "Subsystems"));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data, model);

    const struct {
        CDispatchObject* table;
        QStringList names;
    } tables[] = {{model, modelNames}, {data, dataNames}};
    for (const auto& t : tables) {
        EXPECT_EQ(t.table->GetIDsOfNames(QStringLiteral("count")), 1);
        EXPECT_EQ(t.table->GetIDsOfNames(QStringLiteral("ITEM")), 2);
        EXPECT_EQ(t.table->GetIDsOfNames(QStringLiteral("GetIndex")), 3);
        ASSERT_EQ(Get(t.table, "Count").toInt(), t.names.size());
        for (int i = 0; i < t.names.size(); ++i) {
            EXPECT_EQ(Get(t.table, "Item", {i}).toString(), t.names[i]);
            EXPECT_EQ(Method(t.table, "GetIndex", {t.names[i]}).toInt(), i);
        }
        for (int i : {-1, int(t.names.size())}) {
            const Refusal r = RefusalOf([&] { Get(t.table, "Item", {i}); });
            EXPECT_EQ(r.code, 3) << i;
            EXPECT_EQ(r.stringId, 11902u) << i;
            EXPECT_EQ(r.arg, 1) << i;
        }
        EXPECT_EQ(RefusalOf([&] { Call(t.table, "Count", DISPATCH_PROPERTYPUT, {9}); }).code, kDispReadOnlyCode);
    }
    EXPECT_EQ(Method(model, "GetIndex", {QStringLiteral("Cabin-")}).toInt(), -1) << "names are compared exactly";
    EXPECT_EQ(Method(data, "GetIndex", {QStringLiteral("Cabin")}).toInt(), -1);
}

TEST_F(AutomationObjects, ModelDataValuesAreThoseOfTheModelDataFile)
{
    CModelProject* modelProject = doc.GetProject()->GetModelProject();
    ASSERT_NE(modelProject, nullptr);
    CDispatchObject* analytical = DispObjectOf(Get(docObject, "ASEAModelData"));
    CDispatchObject* hybrid = DispObjectOf(Get(docObject, "HSEAModelData"));
    ASSERT_NE(analytical, nullptr);
    ASSERT_NE(hybrid, nullptr);
    EXPECT_EQ(analytical, objects.OfElement(modelProject->GetASEAModelData()));
    EXPECT_NE(analytical, hybrid);
    for (CDispatchObject* d : {analytical, hybrid}) {
        EXPECT_EQ(d->GetIDsOfNames(QStringLiteral("freqcount")), 1);
        EXPECT_EQ(d->GetIDsOfNames(QStringLiteral("IntrinsicDlf")), 8);
        EXPECT_EQ(d->GetIDsOfNames(QStringLiteral("Name")), 0x10001);
        // The demo's model: the example model's 100 to 160 Hz widened to
        // the third-octave bands 31.5 to 400 Hz (bands 5 to 7 are the
        // example's).
        ASSERT_EQ(Get(d, "FreqCount").toInt(), 12) << "third-octave bands 31.5 to 400 Hz";
        const double centres[] = {31.5, 40.0, 50.0, 63.0, 80.0, 100.0, 125.0, 160.0, 200.0, 250.0, 315.0, 400.0};
        for (int b = 0; b < 12; ++b)
            EXPECT_NEAR(Get(d, "Freq", {b}).toDouble(), centres[b], 1e-9);
        EXPECT_EQ(RefusalOf([&] { Call(d, "FreqCount", DISPATCH_PROPERTYPUT, {4}); }).code, kDispReadOnlyCode);
    }

    // small_car.dat, in the demo's bands 5 to 7 (100 to 160 Hz): modal
    // densities 0.5, 0.6, 0.7 of the dash panel and 0.2, 0.25, 0.3 of the
    // left side frame; in band 5 the dash panel's CLFs
    // 0.004 to either side frame and 0.001 to the cabin; intrinsic DLFs 0.02
    // and 0.01. The reverse CLF follows from reciprocity (n_i eta_ij =
    // n_j eta_ji), the total DLF is the intrinsic DLF plus the CLFs out of
    // the subsystem.
    const QString dash = QStringLiteral("Dash Panel-F");
    const QString side = QStringLiteral("Side Frame -L-F");
    const QString right = QStringLiteral("Side Frame -R-F");
    const struct {
        const char* member;
        QVariantList args;
        double expected;
    } values[] = {
        {"ModalDensity", {dash, 5}, 0.5},
        {"ModalDensity", {dash, 7}, 0.7},
        {"ModalDensity", {side, 6}, 0.25},
        {"WaveNumber", {dash, 6}, 4.6},
        {"WaveNumber", {side, 7}, 3.8},
        {"Clf", {dash, side, 5}, 0.004},
        {"Clf", {side, dash, 5}, 0.5 * 0.004 / 0.2},
        {"Clf", {dash, right, 6}, 0.003},
        {"IntrinsicDlf", {dash, 5}, 0.02},
        {"IntrinsicDlf", {side, 7}, 0.01},
        {"TotalDlf", {dash, 5}, 0.02 + 0.004 + 0.004 + 0.001},
        {"TotalDlf", {side, 5}, 0.01 + 0.5 * 0.004 / 0.2},
    };
    for (const auto& v : values)
        EXPECT_NEAR(Get(analytical, v.member, v.args).toDouble(), v.expected, 1e-6 * v.expected) << v.member;
    EXPECT_NEAR(Get(hybrid, "ModalDensity", {dash, 6}).toDouble(), 0.6, 1e-6) << "the hybrid model starts from the analytical one";

    const struct {
        const char* member;
        QVariantList args;
        Refusal expected;
    } refusals[] = {
        {"ModalDensity", {QStringLiteral("Dash Panel"), 0}, {2, 11901, 1}},
        {"ModalDensity", {dash, 12}, {3, 11902, 2}},
        {"WaveNumber", {dash, -1}, {3, 11902, 2}},
        {"Clf", {dash, QStringLiteral("Nobody-F"), 0}, {2, 11901, 2}},
        {"Clf", {dash, side, 12}, {3, 11902, 3}},
        {"TotalDlf", {QStringLiteral("Nobody-F"), 0}, {2, 11901, 1}},
        {"Freq", {12}, {3, 11902, 1}},
    };
    for (const auto& c : refusals) {
        const Refusal r = RefusalOf([&] { Get(analytical, c.member, c.args); });
        EXPECT_EQ(r.code, c.expected.code) << c.member;
        EXPECT_EQ(r.stringId, c.expected.stringId) << c.member;
        EXPECT_EQ(r.arg, c.expected.arg) << c.member;
    }
}

TEST_F(AutomationObjects, ModelDataObjectOfADeletedModelAnswersARefusal)
{
    CModelProject* modelProject = doc.GetProject()->GetModelProject();
    CDispatchObject* analytical = DispObjectOf(Get(docObject, "ASEAModelData"));
    CDispatchObject* names = DispObjectOf(Get(analytical, "Subsystems"));
    ASSERT_NE(names, nullptr);
    modelProject->DeleteChild(modelProject->GetASEAModelData(), TRUE);
    EXPECT_EQ(RefusalOf([&] { Get(analytical, "FreqCount"); }).stringId, kDispObjectGoneStringId);
    EXPECT_EQ(RefusalOf([&] { Get(names, "Count"); }).stringId, kDispObjectGoneStringId);
    EXPECT_EQ(DispObjectOf(Get(docObject, "ASEAModelData")), nullptr);
}

// A call of an instance that no one sees never waits for a click: the
// average's warning that no experiment is checked comes back as the call's
// error text. Where the user can see the program the box is shown and the
// call answers.
TEST_F(AutomationObjects, MessagesOfAnUnseenInstanceComeBackAsTheCallsError)
{
    CMElementList experiments;
    daq->Find(ElementKind::Experiment, experiments, TRUE);
    ASSERT_FALSE(experiments.IsEmpty());
    for (CMElement* e : experiments)
        static_cast<CDAQExperiment*>(e)->SetCheck(0);
    AppProxyHost host;
    host.openDocument = [this] { return &doc; };
    CAutomationServer server(host);
    bool unseen = true;
    server.SetMessagesAsErrors([&unseen] { return unseen; });
    CDispatchObject* d = server.Objects().OfElement(daq);
    const QString target = doc.GetProject()->GetTargetSubsystem();
    auto call = [&] {
        QDBusMessage m = QDBusMessage::createMethodCall(QString(), server.PathOf(d), QLatin1String(dispwire::kInterface),
                                                        QStringLiteral("Invoke"));
        const QVariantList args{dispwire::ToWire(target, {})};
        m << qint32(d->GetIDsOfNames(QStringLiteral("GetAveragedResultData"))) << qint32(DISPATCH_METHOD) << args;
        return server.Answer(m);
    };
    const QString warning = ResString(MeasurementIds::NoCheckedMeasurement);
    ASSERT_FALSE(warning.isEmpty());

    const QDBusMessage quiet = call();
    EXPECT_EQ(quiet.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(quiet.errorMessage().endsWith(QLatin1Char(';') + warning)) << quiet.errorMessage().toStdString();
    EXPECT_TRUE(env.ui().Messages().empty());

    unseen = false;
    const QDBusMessage shown = call();
    EXPECT_EQ(shown.type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], warning);
}

// The export writes what the program's own export of the same data writes,
// header included; an empty result folder gives FALSE and leaves the file
// that was there as it was; without the folder no file is made.
TEST_F(AutomationObjects, ExportWritesTheProgramsTextAndAnEmptyFolderNothing)
{
    CModuleInfo module{QStringLiteral("/opt/varno/VARNO"), VersionWords{2, 0, 3, 17}, VersionWords{2, 0, 3, 17}};
    module.SetDescriptionTexts(QStringLiteral("VARNO"), QString());
    const CScopedHook moduleOverride = InstallHook(&CModuleInfo::SetOverride, &module);
    const CScopedHook clock =
        InstallHook(SetTextHeaderClock, [] { return QDateTime(QDate(2025, 3, 9), QTime(16, 45)); });
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    CDispatchObject* analysis = objects.OfElement(rpmAnalysis);
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("energies.txt"));
    for (const char* member : {"ExportInputEnergy", "ExportInputPower"}) {
        SCOPED_TRACE(member);
        EXPECT_TRUE(Method(analysis, member, {path, 3000.0}).toBool());
        const QByteArray text = read(path);
        input_power_export::Request request;
        request.content = member[11] == 'E' ? input_power_export::kInputEnergy : input_power_export::kInputPower;
        request.value = 3000.0;
        ASSERT_TRUE(input_power_export::ExportText(*rpmAnalysis, request, path).ok());
        EXPECT_EQ(text, read(path));
        EXPECT_TRUE(text.startsWith("#@03/09/2025 16:45 VARNO 203B17 [Input Power Data]\r\n# " + path.toUtf8() + "\r\n#\r\n#Input Power Data\r\n"))
            << text.left(120).toStdString();
    }

    const QByteArray before = read(path);
    ASSERT_TRUE(before.contains("IP_")) << "the input powers written last";
    rpmAnalysis->FindInputEnergyFolder()->RemoveAll(TRUE);
    EXPECT_FALSE(Method(analysis, "ExportInputEnergy", {path, 3000.0}).toBool());
    EXPECT_EQ(read(path), before);

    // Without the folder no file is made.
    const QString none = QDir(env.tempPath()).filePath(QStringLiteral("none.txt"));
    rpmAnalysis->DeleteChild(rpmAnalysis->FindInputEnergyFolder());
    EXPECT_FALSE(Method(analysis, "ExportInputEnergy", {none, 3000.0}).toBool());
    EXPECT_FALSE(QFile::exists(none));
}

// An export whose file cannot be made is refused access; one whose write
// the system refuses after that (a full disk) is the writer's failure, which
// names the file and the system's reason. The file there before stays.
TEST_F(AutomationObjects, AnExportNotWrittenThrowsTheStepItFailedAt)
{
    const QString none = QDir(env.tempPath()).filePath(QStringLiteral("no such folder/energies.txt"));
    try {
        ExportAnalysisInputs(*rpmAnalysis, none, 3000.0, FALSE, -1, 50.0);
        ADD_FAILURE() << "a file that cannot be made was not told";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::accessDenied);
        EXPECT_TRUE(e.Message().contains(none)) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(none));

    const QString full = QDir(env.tempPath()).filePath(QStringLiteral("full.txt"));
    {
        QFile old(full);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    try {
        const testing_support::FileSizeLimit limit(16);
        ExportAnalysisInputs(*rpmAnalysis, full, 3000.0, FALSE, -1, 50.0);
        ADD_FAILURE() << "a write refused was not told";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetCause(), CFileException::generic);
        EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(full))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << e.Message().toStdString();
    }
    QFile kept(full);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

// The averages and exports check their arguments as the RPM fields do: a
// range without a point, a step of 0 or less or one too small for the
// points evaluated, an RPM outside the run-up measured and an export value
// that is none of the analysis's points are refused with code 3, a string
// id that names the argument and its range, and the argument's position.
TEST_F(AutomationObjects, ArgumentsOutsideWhatTheFieldsTakeAreRefusedWithTheArgumentAndItsRange)
{
    CDispatchObject* d = objects.OfElement(daq);
    CDispatchObject* analysis = objects.OfElement(rpmAnalysis);
    const QString target = doc.GetProject()->GetTargetSubsystem();
    const QString file = QDir(env.tempPath()).filePath(QStringLiteral("refused.txt"));
    const struct {
        const char* name;
        std::function<void()> call;
        unsigned id;
        int arg;
        const char* names; // what the message names of the value
    } cases[] = {
        {"end below the start", [&] { Method(d, "GetAveragedResultData2", {target, 6000.0, 1000.0, 50.0}); }, 7882, 3,
         "argument 3"},
        {"step 0", [&] { Method(d, "GetAveragedResultData2", {target, 1000.0, 6000.0, 0.0}); }, 7883, 4, "argument 4"},
        {"step below 0", [&] { Method(d, "GetAveragedResultData2", {target, 1000.0, 6000.0, -50.0}); }, 7883, 4,
         "argument 4"},
        // 5,000,001 points: more than the 100,000 evaluated.
        {"step 0.001", [&] { Method(d, "GetAveragedResultData2", {target, 1000.0, 6000.0, 0.001}); }, 7884, 4,
         "100000"},
        {"energy at 0 RPM", [&] { Method(d, "GetAveragedEnergy", {target, 0}); }, 7885, 2, "argument 2"},
        {"energy at -1 RPM", [&] { Method(d, "GetAveragedEnergy", {target, -1}); }, 7885, 2, "argument 2"},
        {"energy at 1e9 RPM", [&] { Method(d, "GetAveragedEnergy", {target, 1000000000}); }, 7885, 2,
         "1000000000"},
        // Between the rows at 1000 and 1050 RPM: no level, and the rows are named.
        {"energy at 1025 RPM", [&] { Method(d, "GetAveragedEnergy", {target, 1025}); }, 7886, 2, "1025"},
        // A range of one point outside the run-up holds no level.
        {"average at 0 RPM", [&] { Method(d, "GetAveragedResultData2", {target, 0.0, 0.0, 50.0}); }, 7885, 2,
         "argument 2"},
        {"average at -1 RPM", [&] { Method(d, "GetAveragedResultData2", {target, -1.0, -1.0, 50.0}); }, 7885, 2,
         "argument 2"},
        {"average at 1e9 RPM", [&] { Method(d, "GetAveragedResultData2", {target, 1e9, 1e9, 50.0}); }, 7885, 2,
         "1000000000"},
        {"average at 2^31 RPM",
         [&] { Method(d, "GetAveragedResultData2", {target, 2147483648.0, 2147483648.0, 50.0}); }, 7885, 2,
         "2147483648"},
        {"input power at 0 RPM", [&] { Method(analysis, "ExportInputPower", {file, 0.0}); }, 7886, 2, "argument 2"},
        {"input power at -1 RPM", [&] { Method(analysis, "ExportInputPower", {file, -1.0}); }, 7886, 2, "argument 2"},
        {"input power at 1e9 RPM", [&] { Method(analysis, "ExportInputPower", {file, 1e9}); }, 7886, 2,
         "1000000000"},
        {"input power at 2^31 RPM", [&] { Method(analysis, "ExportInputPower", {file, 2147483648.0}); }, 7886, 2,
         "2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        Refusal r;
        try {
            c.call();
        } catch (const COleDispatchException& e) {
            r = {e.GetCode(), e.GetStringId(), e.GetArgPosition()};
            text = e.Message();
        }
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.stringId, c.id);
        EXPECT_EQ(r.arg, c.arg);
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.names))) << text.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
    // The range of the RPMs the demo's run-up measured (1000 to 6000 RPM)
    // is named with the refusal.
    try {
        Method(d, "GetAveragedEnergy", {target, 7000});
        ADD_FAILURE() << "7000 RPM taken";
    } catch (const COleDispatchException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("1000 to 6000 RPM"))) << e.Message().toStdString();
    }
}

// Every row of an averaged range holds a level under the RPM it is of. A
// range that reaches below or above the run-up (1000 to 6000 RPM) is
// refused with the run-up's range and the argument that reaches out; a
// range within answers every point asked, measured rows and points between
// two of them (the rows lie 50 RPM apart) alike, each labelled with its RPM.
TEST_F(AutomationObjects, AnAveragedRangeWithinTheRunIsAnsweredAndOneBeyondItRefused)
{
    CDispatchObject* d = objects.OfElement(daq);
    const QString target = doc.GetProject()->GetTargetSubsystem();
    const struct {
        double start, end, step;
        unsigned id; // 0: answered
        int arg;
        const char* names;
    } cases[] = {
        {500.0, 1100.0, 50.0, 7885, 2, "1000 to 6000 RPM"},
        {0.0, 8000.0, 1000.0, 7885, 2, "1000 to 6000 RPM"},
        {6025.0, 6100.0, 50.0, 7885, 2, "6025"},
        {5900.0, 6500.0, 50.0, 7992, 3, "6500"},
        {6000.0, 6050.0, 50.0, 7992, 3, "1000 to 6000 RPM"},
        {5975.0, 6025.0, 50.0, 7992, 3, "6025"},
        {1000.0, 6000.0, 1000.0, 0, 0, ""},
        {1000.0, 6040.0, 50.0, 0, 0, ""}, // the last point is 6000
        {1050.0, 1050.0, 1.0, 0, 0, ""},
        {1025.0, 1025.0, 1.0, 0, 0, ""},   // between two rows
        {1000.0, 1100.0, 75.0, 0, 0, ""},  // 1075 lies between two rows
        {5937.5, 6000.0, 12.5, 0, 0, ""},  // rows and points between them up to the last row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " by " << c.step);
        CDispatchObject* f = nullptr;
        QString text;
        Refusal r;
        try {
            f = DispObjectOf(Method(d, "GetAveragedResultData2", {target, c.start, c.end, c.step}));
        } catch (const COleDispatchException& e) {
            r = {e.GetCode(), e.GetStringId(), e.GetArgPosition()};
            text = e.Message();
        }
        EXPECT_EQ(r.stringId, c.id);
        EXPECT_EQ(r.arg, c.arg);
        if (c.id != 0) {
            EXPECT_EQ(r.code, 3);
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.names))) << text.toStdString();
            continue;
        }
        ASSERT_NE(f, nullptr);
        // The rows are the points asked, start, start + step, ... up to the
        // end, each with a level.
        const int cols = Get(f, "FreqDataCount").toInt();
        const int count = Get(f, "RpmDataCount").toInt();
        EXPECT_EQ(count, static_cast<int>(std::floor((c.end - c.start) / c.step)) + 1);
        for (int i = 0; i < count; ++i) {
            const double rpm = Get(f, "Rpm", {i}).toDouble();
            EXPECT_EQ(rpm, c.start + i * c.step);
            SCOPED_TRACE(rpm);
            double highest = 0.0;
            for (int j = 0; j < cols; ++j)
                highest = std::max(highest, Get(f, "Value", {i, j}).toDouble());
            EXPECT_GT(highest, 0.0) << "the run-up measured a level here";
        }
    }
}

// A step too small for the points evaluated is refused with the smallest
// step the range takes, and that step is answered: a range of 100,000
// points at most takes a step of (end - start) / 99,999 (as shown, to the
// digits of a float), and a point between measured rows is resampled.
TEST_F(AutomationObjects, TheSmallestStepStatedIsOneThatIsTaken)
{
    CDispatchObject* d = objects.OfElement(daq);
    const QString target = doc.GetProject()->GetTargetSubsystem();
    const struct {
        double start, end, step;
    } cases[] = {
        {1000.0, 6000.0, 0.001},
        {1000.0, 1100.0, 0.0001},
        {1050.0, 5950.0, 0.01},
        {1000.0, 1020.0, 0.00001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " by " << c.step);
        QString text;
        unsigned id = 0;
        try {
            Method(d, "GetAveragedResultData2", {target, c.start, c.end, c.step});
        } catch (const COleDispatchException& e) {
            id = e.GetStringId();
            text = e.Message();
        }
        EXPECT_EQ(id, 7884u);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("The smallest step is ([0-9.e+-]+)\\.$")).match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        const QString shown = m.captured(1);
        const double stated = shown.toDouble();
        // No step below (end - start) / 99,999 keeps to 100,000 points; the
        // walk in single precision may ask a few per cent more.
        const double least = (c.end - c.start) / 99999.0;
        EXPECT_GE(stated, least * (1.0 - 1e-6));
        EXPECT_LE(stated, least * 1.1);
        try {
            EXPECT_NE(DispObjectOf(Method(d, "GetAveragedResultData2", {target, c.start, c.end, stated})), nullptr);
        } catch (const COleDispatchException& e) {
            ADD_FAILURE() << "the step stated is refused: " << e.Message().toStdString();
        }
        // One unit of its last digit shown below, the step is refused.
        const qsizetype point = shown.indexOf(QLatin1Char('.'));
        ASSERT_GT(point, 0) << shown.toStdString();
        const double below = stated - std::pow(10.0, -static_cast<double>(shown.size() - point - 1));
        unsigned belowId = 0;
        try {
            Method(d, "GetAveragedResultData2", {target, c.start, c.end, below});
        } catch (const COleDispatchException& e) {
            belowId = e.GetStringId();
        }
        EXPECT_EQ(belowId, 7884u) << below;
    }
}

// An export at an RPM that is no point of the analysis is refused and
// writes nothing: no file where there was none, the old file unchanged
// where there was one. An RPM point of it is written.
TEST_F(AutomationObjects, AnExportAtNoRpmPointLeavesNoFile)
{
    // The demo's analysis runs from 1000 to 6000 RPM in steps of 50.
    CDispatchObject* analysis = objects.OfElement(rpmAnalysis);
    const QString fresh = QDir(env.tempPath()).filePath(QStringLiteral("fresh.txt"));
    const QString kept = QDir(env.tempPath()).filePath(QStringLiteral("kept.txt"));
    const QByteArray old("an older export\r\n");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The RPM is refused with its argument: the call writes nothing.
    for (const char* member : {"ExportInputPower", "ExportInputEnergy"}) {
        for (const double rpm : {2025.0, 99999.0, -5.0}) {
            SCOPED_TRACE(std::string(member) + " at " + std::to_string(rpm));
            EXPECT_EQ(RefusalOf([&] { Method(analysis, member, {fresh, rpm}); }).arg, 2);
            EXPECT_FALSE(QFile::exists(fresh));
            EXPECT_EQ(RefusalOf([&] { Method(analysis, member, {kept, rpm}); }).arg, 2);
            EXPECT_EQ(read(kept), old);
        }
    }
    EXPECT_TRUE(Method(analysis, "ExportInputPower", {fresh, 3000.0}).toBool());
    EXPECT_TRUE(read(fresh).contains("IP_"));
    // Only the two files are in the folder: no temporary file was left.
    const QStringList left = QDir(env.tempPath()).entryList({QStringLiteral("*.txt*")}, QDir::Files);
    EXPECT_EQ(left, (QStringList{QStringLiteral("fresh.txt"), QStringLiteral("kept.txt")}));
}

} // namespace

namespace {

// An experiment project of one excitation with three data sets of 1000
// samples at local point 0 (sample value = its index in the set).
struct RawData {
    CExpProject project{QStringLiteral("DAQ System"), nullptr};
    CExcitation* excitation = nullptr;
    RawData()
    {
        excitation = new CExcitation(QStringLiteral("Panel"), &project);
        excitation->SetSubsystemName(QStringLiteral("Panel"));
        project.AddChild(excitation);
        for (int s = 0; s < 3; ++s) {
            CExpDataSet* set = excitation->AddDataSet();
            auto* d = new CExpData(QStringLiteral("LP1"), set, ElementKind::AcousticData);
            d->SetLocalPointNumber(0);
            d->SetSamplingFrequency(2048.0f);
            d->SetDataSize(1000);
            for (int i = 0; i < 1000; ++i)
                d->Samples()[static_cast<size_t>(i)] = static_cast<float>(i);
            set->AddChild(d);
        }
    }
};

QStringList Lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

TEST(AutomationRawData, SamplesOfAllDataSetsAreNumberedOnAndTheRateIsWrittenOnce)
{
    testing_support::TestEnvironment env;
    CAutomationObjects objects;
    RawData raw;
    CDispatchObject* project = objects.OfElement(&raw.project);
    EXPECT_EQ(Method(project, "GetExpDataCount").toInt(), 1);
    CDispatchObject* excitation = DispObjectOf(Get(project, "SubsystemData", {QStringLiteral("Panel-F")}));
    ASSERT_EQ(excitation, objects.OfElement(raw.excitation));
    EXPECT_EQ(DispObjectOf(Method(project, "GetExpData", {DispMissingValue()})), excitation);
    EXPECT_EQ(RefusalOf([&] { Method(project, "GetExpData", {QStringLiteral("x")}); }).code, 5);
    EXPECT_EQ(RefusalOf([&] { Method(project, "GetExpData", {1}); }).code, 3);
    EXPECT_EQ(Get(excitation, "ExpDataSetCount").toInt(), 3);

    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("raw.txt"));
    ASSERT_TRUE(Method(excitation, "ExportDAQRawData", {0, path}).toBool());
    const QStringList lines = Lines(path);
    ASSERT_EQ(lines.size(), 2 + 3000);
    EXPECT_EQ(lines[0], QStringLiteral("[Panel - LP#1]"));
    EXPECT_EQ(lines[1], QStringLiteral("Sampling Freq.\t2.048000e+03"));
    EXPECT_EQ(lines[2], QStringLiteral("0\t0.000000e+00"));
    EXPECT_EQ(lines[1001], QStringLiteral("999\t9.990000e+02"));
    EXPECT_EQ(lines[1002], QStringLiteral("1000\t0.000000e+00")) << "the counter runs on into the second set";
    EXPECT_EQ(lines.last(), QStringLiteral("2999\t9.990000e+02"));
    EXPECT_EQ(lines.filter(QStringLiteral("Sampling")).size(), 1);

    // A data set without the local point refuses after the first set was
    // written: the old file stays whole.
    CExpDataSet* last = raw.excitation->GetDataSet(2);
    last->DeleteChild(0);
    const Refusal r = RefusalOf([&] { Method(excitation, "ExportDAQRawData", {0, path}); });
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.arg, 1);
    EXPECT_EQ(Lines(path).size(), 2 + 3000);
    EXPECT_EQ(RefusalOf([&] { Get(DispObjectOf(Get(excitation, "ExpDataSet", {2})), "ExpData", {0}); }).code, 3);
}

} // namespace

namespace {

// A project of an ordinary DAQ project "DAQ1" and an external one "UF1"
// with two universal files; the floor has three local points of which the
// first and the third have nodes 101 and 103, the roof one point on node
// 201. No model project.
class ExternalDaqAutomation : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_open = InstallHook(SetOpenProjectDocument, &doc);
        InstallOpenProjectProviders(&m_providers);
        CVARNOProject* root = doc.GetProject();
        CZuSubsystemTable names;
        names.Add(QStringLiteral("Floor"));
        names.Add(QStringLiteral("Roof"));
        CSensorAssignment* assignment = root->GetSensorAssignment();
        assignment->AddSubsystems(&names);
        const int floor = assignment->FindSubsystem(QStringLiteral("Floor"));
        assignment->SetLocalPointCount(floor, 3);
        for (int k = 0; k < 3; ++k)
            assignment->SetLocalPoint(floor, k, QStringLiteral("A%1").arg(k));
        const int roof = assignment->FindSubsystem(QStringLiteral("Roof"));
        assignment->SetLocalPointCount(roof, 1);
        assignment->SetLocalPoint(roof, 0, QStringLiteral("B0"));

        root->AddProject(new CDaqProject(QStringLiteral("DAQ1")));
        ext = new CExtUFDaqProject(QStringLiteral("UF1"));
        ext->GetFileList().Add(QStringLiteral("/data/run-a.unv"));
        ext->GetFileList().Add(QStringLiteral("/data/run-b.unv"));
        ext->GetNodeTable().SetAt(101, CUFNode(101, QStringLiteral("Floor"), 0));
        ext->GetNodeTable().SetAt(103, CUFNode(103, QStringLiteral("Floor"), 2));
        ext->GetNodeTable().SetAt(201, CUFNode(201, QStringLiteral("Roof"), 0));
        root->AddProject(ext);
        docObject = objects.OfDocument(&doc);
    }
    void TearDown() override
    {
        m_providers.RestoreAll();
        m_open.Restore();
    }

    testing_support::TestEnvironment env;
    CAutomationObjects objects;
    CVARNODoc doc;
    CExtUFDaqProject* ext = nullptr;
    CDispatchObject* docObject = nullptr;

private:
    CScopedHook m_open;
    CHookInstallations m_providers;
};

TEST_F(ExternalDaqAutomation, TheDocumentFindsExternalProjectsOnly)
{
    CDispatchObject* uf = DispObjectOf(Get(docObject, "ExtUFDAQProject", {QStringLiteral("UF1")}));
    ASSERT_NE(uf, nullptr);
    EXPECT_EQ(uf, objects.OfElement(ext));
    EXPECT_EQ(DispObjectOf(Get(docObject, "DAQProject", {QStringLiteral("UF1")})), uf) << "an external project is a DAQ project";
    const Refusal r = RefusalOf([&] { Get(docObject, "ExtUFDAQProject", {QStringLiteral("DAQ1")}); });
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.stringId, 11901u);
    EXPECT_EQ(r.arg, 1);
    EXPECT_TRUE(Get(docObject, "IsNarrowBand", {QStringLiteral("UF1")}).toBool());
    EXPECT_FALSE(Get(docObject, "IsNarrowBand", {QStringLiteral("DAQ1")}).toBool());
    EXPECT_FALSE(Get(docObject, "IsNarrowBand", {QStringLiteral("uf1")}).toBool()) << "names are compared exactly";

    // Without a model project the model's objects are null references.
    for (const char* member : {"ModelProject", "Subsystems", "ASEAModelData", "HSEAModelData"})
        EXPECT_EQ(DispObjectOf(Get(docObject, member)), nullptr) << member;
}

TEST_F(ExternalDaqAutomation, MembersAnswerAtTheDepthOfTheirClass)
{
    CDispatchObject* uf = objects.OfElement(ext);
    const struct {
        const char* name;
        long id;
    } ids[] = {
        {"getufcount", 1}, {"GetUFPath", 2}, {"GETNODEIDCOUNT", 3}, {"GetNodeID", 4},
        {"GetExpData", 0x10001}, {"GetAveragedResultData2", 0x1000B}, {"ProjectID", 0x20001}, {"Name", 0x30001},
    };
    for (const auto& c : ids)
        EXPECT_EQ(uf->GetIDsOfNames(QString::fromLatin1(c.name)), c.id) << c.name;
    EXPECT_EQ(uf->GetIDsOfNames(QStringLiteral("GetUFPaths")), DISPID_UNKNOWN);
    EXPECT_EQ(Get(uf, "ProjectID").toInt(), ext->GetID());
    CDispatchObject* daq = DispObjectOf(Get(docObject, "DAQProject", {QStringLiteral("DAQ1")}));
    EXPECT_EQ(daq->GetIDsOfNames(QStringLiteral("GetUFCount")), DISPID_UNKNOWN) << "an ordinary DAQ project has no file list";
}

TEST_F(ExternalDaqAutomation, FileListAndNodesOfASubsystem)
{
    CDispatchObject* uf = objects.OfElement(ext);
    ASSERT_EQ(Method(uf, "GetUFCount").toInt(), 2);
    EXPECT_EQ(Method(uf, "GetUFPath", {0}).toString(), QStringLiteral("/data/run-a.unv"));
    EXPECT_EQ(Method(uf, "GetUFPath", {1}).toString(), QStringLiteral("/data/run-b.unv"));

    const struct {
        QString subsystem;
        QList<int> nodes;
    } cases[] = {
        {QStringLiteral("Floor"), {101, 103}}, // the second local point has no node
        {QStringLiteral("Roof"), {201}},
        {QStringLiteral("Floor-F"), {}}, // the name is used as given
        {QStringLiteral("Door"), {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Method(uf, "GetNodeIDCount", {c.subsystem}).toInt(), c.nodes.size()) << c.subsystem.toStdString();
        for (int i = 0; i < c.nodes.size(); ++i)
            EXPECT_EQ(Method(uf, "GetNodeID", {i}).toInt(), c.nodes[i]);
        for (int i : {-1, int(c.nodes.size())}) {
            const Refusal r = RefusalOf([&] { Method(uf, "GetNodeID", {i}); });
            EXPECT_EQ(r.code, 3) << i;
            EXPECT_EQ(r.stringId, 11902u) << i;
            EXPECT_EQ(r.arg, 1) << i;
        }
    }
    for (int i : {-1, 2}) {
        const Refusal r = RefusalOf([&] { Method(uf, "GetUFPath", {i}); });
        EXPECT_EQ(r.code, 3) << i;
        EXPECT_EQ(r.arg, 1) << i;
    }
}

} // namespace

namespace {

const QString kCabin = QStringLiteral("Cab (air)");

// Stores the cabin's RPM function of an experiment: two bands (100 and
// 125 Hz), values[row][band] at the rows rpms.
void StoreCabinRpmFunc(CDAQExperiment* e, const std::vector<double>& rpms,
                       const std::vector<std::vector<double>>& values)
{
    std::unique_ptr<CZuRpmFunc> f(
        CZuRpmFunc::CreateRpmFunc(kCabin, 87, nullptr, kCabin, std::vector<double>{100.0, 125.0}, rpms));
    for (std::size_t r = 0; r < values.size(); ++r)
        for (std::size_t j = 0; j < values[r].size(); ++j)
            f->DataValue(static_cast<int>(r), static_cast<int>(j)) = values[r][j];
    CMElementList one;
    one.Add(f.get());
    e->StoreResults(one);
}

// Two checked experiments measured the cabin (the target) on different
// rows, together 1000 to 1400 RPM; they are averaged as RMS:
//   A at 1000, 1200, 1400: band 0 2, 6, 10; band 1 1, 1, 1
//   B at 1000, 1100, 1400: band 0 4, 4, 16; band 1 3, 5, 3
class AutomationResampledAverage : public ::testing::Test {
protected:
    void SetUp() override
    {
        x = std::make_unique<synthetic::Experiment>(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
        x->m_doc.GetProject()->GetHSEAOptions()->SetAveragingMode(0);
        ASSERT_EQ(x->m_doc.GetProject()->GetTargetSubsystem(), kCabin);
        StoreCabinRpmFunc(x->experiments[0], {1000.0, 1200.0, 1400.0}, {{2.0, 1.0}, {6.0, 1.0}, {10.0, 1.0}});
        StoreCabinRpmFunc(x->experiments[1], {1000.0, 1100.0, 1400.0}, {{4.0, 3.0}, {4.0, 5.0}, {16.0, 3.0}});
        daq = objects.OfElement(x->daq);
    }

    testing_support::TestEnvironment env;
    std::unique_ptr<synthetic::Experiment> x;
    CAutomationObjects objects;
    CDispatchObject* daq = nullptr;
};

// Each experiment is interpolated linearly between the rows on either side
// of a point, then the two are averaged; the row is labelled by the point.
// Worked by hand (A, B per band, then sqrt((a^2 + b^2) / 2)):
//   1050: A 2 + 4 x 50/200 = 3, 1;   B 4, 3 + 2 x 50/100 = 4
//   1175: A 2 + 4 x 175/200 = 5.5, 1; B 4 + 12 x 75/300 = 7, 5 - 2 x 75/300 = 4.5
//   1300: A 6 + 4 x 100/200 = 8, 1;  B 4 + 12 x 200/300 = 12, 5 - 2 x 200/300 = 11/3
//   1000: A 2, 1; B 4, 3.  1200: A 6, 1; B 4 + 12 x 100/300 = 8, 5 - 2 x 100/300 = 13/3
//   1400: A 10, 1; B 16, 3
TEST_F(AutomationResampledAverage, PointsBetweenMeasuredRowsAreInterpolatedAndLabelledByTheRpmAsked)
{
    const struct {
        double start, end, step;
        std::vector<double> rpms;
        std::vector<std::array<double, 2>> values;
    } cases[] = {
        {1050.0, 1400.0, 125.0, {1050.0, 1175.0, 1300.0},
         {{std::sqrt((9.0 + 16.0) / 2), std::sqrt((1.0 + 16.0) / 2)},
          {std::sqrt((30.25 + 49.0) / 2), std::sqrt((1.0 + 20.25) / 2)},
          {std::sqrt((64.0 + 144.0) / 2), std::sqrt((1.0 + 121.0 / 9) / 2)}}},
        {1000.0, 1400.0, 200.0, {1000.0, 1200.0, 1400.0},
         {{std::sqrt((4.0 + 16.0) / 2), std::sqrt((1.0 + 9.0) / 2)},
          {std::sqrt((36.0 + 64.0) / 2), std::sqrt((1.0 + 169.0 / 9) / 2)},
          {std::sqrt((100.0 + 256.0) / 2), std::sqrt((1.0 + 9.0) / 2)}}},
        {1175.0, 1175.0, 1.0, {1175.0}, {{std::sqrt((30.25 + 49.0) / 2), std::sqrt((1.0 + 20.25) / 2)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " by " << c.step);
        CDispatchObject* f = DispObjectOf(Method(daq, "GetAveragedResultData2", {kCabin, c.start, c.end, c.step}));
        ASSERT_NE(f, nullptr);
        const auto* func = dynamic_cast<const CZuRpmFunc*>(x->daq->GetAveragedResult());
        ASSERT_NE(func, nullptr);
        ASSERT_EQ(Get(f, "RpmDataCount").toInt(), static_cast<int>(c.rpms.size()));
        for (int i = 0; i < static_cast<int>(c.rpms.size()); ++i) {
            const double rpm = c.rpms[static_cast<std::size_t>(i)];
            SCOPED_TRACE(rpm);
            EXPECT_EQ(Get(f, "Rpm", {i}).toDouble(), rpm);
            EXPECT_EQ(Get(f, "RpmIndex", {rpm}).toInt(), i);
            EXPECT_EQ(func->GetRpmData(i)->GetName(), QString::number(rpm, 'f', 2));
            const std::array<double, 2>& expected = c.values[static_cast<std::size_t>(i)];
            EXPECT_NEAR(Get(f, "Value", {i, 0}).toDouble(), expected[0], 1e-12);
            EXPECT_NEAR(Get(f, "Value", {i, 1}).toDouble(), expected[1], 1e-12);
        }
    }
}

// A range that reaches outside the rows the experiments measured keeps its
// refusal with the measured range; an end beyond the last row that no
// point reaches is answered.
TEST_F(AutomationResampledAverage, ARangeOutsideTheMeasuredRowsIsRefusedWithThem)
{
    const struct {
        double start, end, step;
        unsigned id;
        int arg;
        const char* names;
    } cases[] = {
        {950.0, 1400.0, 50.0, 7885, 2, "(argument 2), 950,"},
        {1450.0, 1500.0, 50.0, 7885, 2, "1000 to 1400 RPM"},
        {1000.0, 1500.0, 100.0, 7992, 3, "1500"},
        {1350.0, 1450.0, 75.0, 7992, 3, "1000 to 1400 RPM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " by " << c.step);
        QString text;
        Refusal r;
        try {
            Method(daq, "GetAveragedResultData2", {kCabin, c.start, c.end, c.step});
        } catch (const COleDispatchException& e) {
            r = {e.GetCode(), e.GetStringId(), e.GetArgPosition()};
            text = e.Message();
        }
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.stringId, c.id);
        EXPECT_EQ(r.arg, c.arg);
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.names))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("1000 to 1400 RPM"))) << text.toStdString();
    }
    // 1000 to 1450 by 100 ends at the last row, 1400.
    CDispatchObject* f = DispObjectOf(Method(daq, "GetAveragedResultData2", {kCabin, 1000.0, 1450.0, 100.0}));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Get(f, "RpmDataCount").toInt(), 5);
    EXPECT_EQ(Get(f, "Rpm", {4}).toDouble(), 1400.0);
    EXPECT_NEAR(Get(f, "Value", {4, 0}).toDouble(), std::sqrt((100.0 + 256.0) / 2), 1e-12);
}

// Two checked experiments measured the cabin on separate runs: A from 1000
// to 1400 RPM, B from 2000 to 2400 RPM. Between 1400 and 2000 RPM (A's last
// row, B's first) neither has a level.
//   A at 1000, 1200, 1400: band 0 2, 6, 10; band 1 1, 1, 1
//   B at 2000, 2200, 2400: band 0 4, 8, 12; band 1 3, 5, 7
class AutomationSeparateRuns : public AutomationResampledAverage {
protected:
    void SetUp() override
    {
        AutomationResampledAverage::SetUp();
        StoreCabinRpmFunc(x->experiments[1], {2000.0, 2200.0, 2400.0}, {{4.0, 3.0}, {8.0, 5.0}, {12.0, 7.0}});
    }
};

// A range with a point in the gap is refused, naming the point and the gap
// (1400 to 2000 RPM), with the start (argument 2) when it lies there itself
// and the end (argument 3) when the range reaches into it; a range whose
// points all fall on a run, stepping over the gap, is answered, each point
// from the experiment that measured there.
TEST_F(AutomationSeparateRuns, ARangeWithAPointBetweenTheRunsIsRefusedNamingTheGap)
{
    const struct {
        double start, end, step;
        int arg; // 0: answered
        const char* point;
    } cases[] = {
        {1000.0, 2400.0, 200.0, 3, "the point 1600 RPM"}, // 1600 and 1800 lie in the gap
        {1500.0, 1500.0, 1.0, 2, "the point 1500 RPM"},
        {1400.0, 2000.0, 1.0, 3, "the point 1401 RPM"},
        {1999.0, 2100.0, 50.0, 2, "the point 1999 RPM"},
        {1000.0, 2400.0, 1000.0, 0, ""}, // 1000 and 2000
        {1400.0, 2000.0, 600.0, 0, ""},  // the gap's two ends, both measured
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " by " << c.step);
        QString text;
        Refusal r;
        CDispatchObject* f = nullptr;
        try {
            f = DispObjectOf(Method(daq, "GetAveragedResultData2", {kCabin, c.start, c.end, c.step}));
        } catch (const COleDispatchException& e) {
            r = {e.GetCode(), e.GetStringId(), e.GetArgPosition()};
            text = e.Message();
        }
        EXPECT_EQ(r.arg, c.arg);
        if (c.arg != 0) {
            EXPECT_EQ(r.code, 3);
            EXPECT_EQ(r.stringId, 8310u);
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.point))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("between 1400 and 2000 RPM"))) << text.toStdString();
            continue;
        }
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(Get(f, "RpmDataCount").toInt(), 2);
        // One experiment at each point, its own row: A's at 1000 or 1400,
        // B's at 2000.
        const double first[2] = {c.start == 1000.0 ? 2.0 : 10.0, 1.0};
        const double second[2] = {4.0, 3.0};
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(Get(f, "Value", {0, j}).toDouble(), first[j], 1e-12);
            EXPECT_NEAR(Get(f, "Value", {1, j}).toDouble(), second[j], 1e-12);
        }
    }
}

} // namespace
