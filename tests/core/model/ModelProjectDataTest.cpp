// The model project's data sets read from model text files: the hybrid and
// general data by type name, the "#Target ERs" and "#Transmission CLFs"
// sections, and the look-ups of energy ratios and transmission CLFs.
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/model/ASEAModelData.h"
#include "core/model/EnergyRatioFunction.h"
#include "core/model/HSEAGeneralData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/model/ModelProjectFixtures.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <gtest/gtest.h>

using namespace model_project_test;

namespace {

// The text form of a data object.
QByteArray TextOf(CZuData& data)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CStdioFile file(&buffer);
    EXPECT_TRUE(data.Export(file));
    return buffer.data();
}

// A CLF set (type 2) over the bands of a model with one function of the
// pair: direction 0 gives `forward` in every band, direction 1 `backward`.
std::unique_ptr<CHSEAGeneralData> ClfSet(const CZuData& model, const QString& a, const QString& b, double forward,
                                         double backward)
{
    auto set = std::make_unique<CHSEAGeneralData>(QStringLiteral("CLF set"), nullptr, ElementKind::TransmissionClfs, -1, 0.0, 0.0);
    set->SetOctaveManager(*model.GetOctaveManager());
    set->SetSetType(CHSEAGeneralData::kClfs);
    set->GetSubsystemTable()->Add(a);
    set->GetSubsystemTable()->Add(b);
    const int n = set->GetFreqCount();
    auto* f = new CZuClfFunc(FormatResString(11608, {a, b}), a, b, n, set.get(), ElementKind::ClfFunction);
    for (int i = 0; i < n; ++i) {
        f->DataIndex(i) = set->GetFreq(i);
        f->DataValue(i, 0) = forward;
        f->DataValue(i, 1) = backward;
    }
    set->AddChild(f);
    return set;
}

class ModelProjectDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shells only: the SEA text form carries structural subsystems.
        project = std::make_unique<CModelProject>(QStringLiteral("Model"));
        analytical = project->CreateASEAModelData(WriteSmallModel(m_env.tempPath(), false));
        ASSERT_NE(analytical, nullptr);
        ASSERT_EQ(analytical->GetFreqCount(), 3);
    }

    QString Write(const char* name, const QByteArray& text)
    {
        const QString path = QDir(m_env.tempPath()).filePath(QString::fromUtf8(name));
        WriteText(path, text);
        return path;
    }

    int CountKind(int kind) const
    {
        CMElementList list;
        return project->Find(kind, list, TRUE);
    }

    testing_support::TestEnvironment m_env;
    std::unique_ptr<CModelProject> project;
    CASEAModelData* analytical = nullptr;
};

// The values of a function, band by band.
std::vector<double> ValuesOf(const CZuFunc* f)
{
    std::vector<double> v;
    for (int i = 0; f && i < f->GetDataCount(); ++i)
        v.push_back(f->DataValue(i));
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// Type names

TEST_F(ModelProjectDataTest, HybridModelWithCommonHeaderKeepsItsTitle)
{
    CHSEAModelData hybrid(analytical, nullptr, 1, 1, FALSE, FALSE);
    const QString path =
        Write("hybrid.txt", "#@Body in white, run 7\n#@ line 2\n#@ line 3\n#Hybrid SEA Model\n" + TextOf(hybrid));
    CZuData* data = project->ImportModelData(path, FALSE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetKind(), ElementKind::HybridModel);
    EXPECT_EQ(project->GetHSEAModelData(), data);
    EXPECT_EQ(data->GetZuStdDataList()->GetString(39), QStringLiteral("Body in white, run 7"));
    EXPECT_DOUBLE_EQ(data->ExtractModalDensity(QStringLiteral("Floor-R-F"), 0), 2.0);
}

TEST_F(ModelProjectDataTest, ReplacedHybridModelRemovesTheOldOne)
{
    CHSEAModelData hybrid(analytical, nullptr, 1, 1, FALSE, FALSE);
    const QString path = Write("hybrid.txt", "#Hybrid SEA Model\n" + TextOf(hybrid));
    auto import = [&] { return project->ImportModelData(path, FALSE); };
    CZuData* first = project->ReplaceHSEAModelData(import);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CountKind(ElementKind::HybridModel), 1);
    CZuData* second = project->ReplaceHSEAModelData(import);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CountKind(ElementKind::HybridModel), 1);
    EXPECT_EQ(project->GetHSEAModelData(), second);
    // Nothing imported: the model stays.
    EXPECT_EQ(project->ReplaceHSEAModelData([] { return static_cast<CZuData*>(nullptr); }), nullptr);
    EXPECT_EQ(project->GetHSEAModelData(), second);
}

TEST_F(ModelProjectDataTest, GeneralDataKindsAreMadeByTypeName)
{
    struct Case {
        const char* typeName;
        int kind;
        int setType;
    } cases[] = {
        {"CLFs/Total DLFs Data", ElementKind::ClfDlfMatrixData, 1},
        {"CLFs Data", ElementKind::ClfData, 2},
        {"Total DLFs Data", ElementKind::TotalDlfData, 3},
        {"Intrinsic DLFs Data", ElementKind::IntrinsicDlfData, 4},
        {"Input Power Data", ElementKind::InputPowerData, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        EXPECT_EQ(CModelProject::KindOfTypeName(QString::fromUtf8(c.typeName)), c.kind);
        EXPECT_EQ(CModelProject::TypeNameOfKind(c.kind), QString::fromUtf8(c.typeName));
        // An empty set of that type, written in its sectioned text form.
        CHSEAGeneralData source(QStringLiteral("Set"), nullptr, c.kind, -1, 0.0, 0.0);
        source.SetOctaveManager(*analytical->GetOctaveManager());
        source.SetSetType(c.setType);
        const QString path = Write("set.txt", "#" + QByteArray(c.typeName) + "\n" + TextOf(source));
        auto* data = dynamic_cast<CHSEAGeneralData*>(project->ImportModelData(path, FALSE));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetKind(), c.kind);
        EXPECT_EQ(data->GetSetType(), c.setType);
        EXPECT_EQ(data->GetOwner(), project.get());
    }
    // Names without an importable kind.
    for (const char* name : {"Exp. Target ERs", "Model Target ERs", "Model Transmission CLFs"})
        EXPECT_NE(CModelProject::KindOfTypeName(QString::fromUtf8(name)), -1) << name;
    EXPECT_EQ(CModelProject::KindOfTypeName(QStringLiteral("CLF Data")), -1);
    EXPECT_EQ(CModelProject::TypeNameOfKind(ElementKind::EtaMatrix), QString());
}

// ---------------------------------------------------------------------------
// Target energy ratios

constexpr const char* kTargetErs =
    "#Hybrid SEA Model\n"
    "(model text)\n"
    "#Target ERs\n"
    "Floor-L-F\tDash Panel-F\t0.1\t0.2\t0.3\n"
    "Dash Panel-F\tDash Panel-F\t9\t9\t9\n"
    "Floor-R\tDash Panel\t1e-3\tx\n"
    "\n"
    "\n"
    "[Dash Panel-F]\n"
    "Floor-L-F\t0.5\t0.6\t0.7\n"
    "\n"
    "a line without brackets\n"
    "[[Floor-R-F]]\n"
    "Dash Panel-F\t1\t2\t3\n"
    "Floor-L\t4\t5\t6\n"
    "#Transmission CLFs\n"
    "[Floor-L-F]\n"
    "Dash Panel-F\t7\t7\t7\n";

TEST_F(ModelProjectDataTest, TargetErSectionGivesModelAndMeasuredSets)
{
    ASSERT_TRUE(project->ImportTargetERs(Write("ers.txt", kTargetErs)).ok());
    CHSEAGeneralData* model = project->GetModelTargetERs();
    CHSEAGeneralData* exp = project->GetExpTargetERs();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(exp, nullptr);
    EXPECT_EQ(model->GetKind(), ElementKind::ModelTargetERs);
    EXPECT_EQ(exp->GetKind(), ElementKind::ExpTargetERs);
    // The measured set comes first among the children.
    EXPECT_LT(project->GetChildIndex(exp), project->GetChildIndex(model));

    // Model lines: response, source, values; a pair of one subsystem makes
    // nothing; a field that is no number reads 0, a missing one too.
    EXPECT_EQ(model->GetChildCount(), 2);
    const CZuFunc* f = project->GetModelTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ValuesOf(f), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(f->DataIndex(0), 100.0);
    EXPECT_EQ(f->DataIndex(2), 160.0);
    EXPECT_EQ(ValuesOf(project->GetModelTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Floor-R"))),
              (std::vector<double>{1e-3, 0.0, 0.0}));
    EXPECT_EQ(project->GetModelTargetER(QStringLiteral("Floor-L"), QStringLiteral("Dash Panel")), nullptr);

    // Measured blocks: "[source]" then response lines; the list ends at "#".
    EXPECT_EQ(exp->GetChildCount(), 3);
    EXPECT_EQ(ValuesOf(project->GetExpTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"))),
              (std::vector<double>{0.5, 0.6, 0.7}));
    EXPECT_EQ(ValuesOf(project->GetExpTargetER(QStringLiteral("Floor-R"), QStringLiteral("Dash Panel"))),
              (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(ValuesOf(project->GetExpTargetER(QStringLiteral("Floor-R"), QStringLiteral("Floor-L"))),
              (std::vector<double>{4.0, 5.0, 6.0}));
    // The block after the "#" line is not read.
    EXPECT_EQ(exp->FindEnergyRatio(QStringLiteral("Floor-L"), QStringLiteral("Dash Panel")), nullptr);
    // Children are in name order.
    for (CHSEAGeneralData* set : {model, exp}) {
        for (int i = 1; i < set->GetChildCount(); ++i)
            EXPECT_LT(set->GetChild(i - 1)->GetName(), set->GetChild(i)->GetName());
    }
}

TEST_F(ModelProjectDataTest, TargetErFallsBackToTheMirroredPair)
{
    ASSERT_TRUE(project->ImportTargetERs(Write("ers.txt", kTargetErs)).ok());
    // Only (Dash Panel, Floor-L) is in the measured set: its mirror answers.
    const CZuFunc* direct = project->GetExpTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"));
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(project->GetExpTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Floor-R")), direct);
    // No mirror for a pair without a side.
    EXPECT_EQ(project->GetExpTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Roof")), nullptr);
}

TEST_F(ModelProjectDataTest, TargetErImportReplacesOrKeepsTheOldSets)
{
    const QString withSection = Write("ers.txt", kTargetErs);
    ASSERT_TRUE(project->ImportTargetERs(withSection).ok());
    ASSERT_TRUE(project->ImportTargetERs(withSection).ok());
    EXPECT_EQ(CountKind(ElementKind::ExpTargetERs), 1);
    EXPECT_EQ(CountKind(ElementKind::ModelTargetERs), 1);

    // A file that cannot be read keeps the old sets.
    CHSEAGeneralData* kept = project->GetModelTargetERs();
    const QString missing = QDir(m_env.tempPath()).filePath(QStringLiteral("missing.txt"));
    m_env.ui().Clear();
    const CoreStatus status = project->ImportTargetERs(missing);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), 7052u);
    EXPECT_EQ(status.args(), std::vector<FmtArg>{missing});
    EXPECT_TRUE(m_env.ui().Messages().empty());
    EXPECT_EQ(project->GetModelTargetERs(), kept);
    EXPECT_EQ(CountKind(ElementKind::ExpTargetERs), 1);

    // A readable file without the section removes them.
    EXPECT_TRUE(project->ImportTargetERs(Write("plain.txt", "#Hybrid SEA Model\n#Target ER\n")).ok());
    EXPECT_EQ(CountKind(ElementKind::ExpTargetERs), 0);
    EXPECT_EQ(CountKind(ElementKind::ModelTargetERs), 0);
    EXPECT_EQ(project->GetModelTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L")), nullptr);
}

// ---------------------------------------------------------------------------
// Transmission CLFs

TEST_F(ModelProjectDataTest, EveryTransmissionSectionGivesOneSet)
{
    auto first = ClfSet(*analytical, QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"), 0.01, 0.02);
    auto second = ClfSet(*analytical, QStringLiteral("Floor-L"), QStringLiteral("Floor-R"), 0.03, 0.04);
    const QString path = Write("clfs.txt", "#Hybrid SEA Model\n#Transmission CLFs\n" + TextOf(*first) +
                                               "\n#Transmission CLFs\n" + TextOf(*second) + "\n#Transmission\n");
    ASSERT_TRUE(project->ImportTransmissionCLFs(path).ok());
    EXPECT_EQ(CountKind(ElementKind::TransmissionClfs), 2);

    // Either order finds the function; the names then follow the function.
    CZuClfFunc* f = project->GetTransmissionClf(QStringLiteral("Floor-L"), QStringLiteral("Dash Panel"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFirstSubsystem(), QStringLiteral("Dash Panel"));
    EXPECT_DOUBLE_EQ(f->DataValue(1, 0), 0.01);
    CZuClfFunc* g = project->GetTransmissionClf(QStringLiteral("Floor-L"), QStringLiteral("Floor-R"));
    ASSERT_NE(g, nullptr);
    EXPECT_DOUBLE_EQ(g->DataValue(2, 1), 0.04);
    EXPECT_EQ(project->GetTransmissionClf(QStringLiteral("Dash Panel"), QStringLiteral("Floor-R")), nullptr);

    // Reading again replaces them; an unreadable file keeps them; a readable
    // file without the section removes them.
    ASSERT_TRUE(project->ImportTransmissionCLFs(path).ok());
    EXPECT_EQ(CountKind(ElementKind::TransmissionClfs), 2);
    const QString none = QDir(m_env.tempPath()).filePath(QStringLiteral("none.txt"));
    const CoreStatus status = project->ImportTransmissionCLFs(none);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), 7052u);
    EXPECT_EQ(status.args(), std::vector<FmtArg>{none});
    EXPECT_EQ(CountKind(ElementKind::TransmissionClfs), 2);
    EXPECT_TRUE(project->ImportTransmissionCLFs(Write("plain.txt", "#Hybrid SEA Model\n")).ok());
    EXPECT_EQ(CountKind(ElementKind::TransmissionClfs), 0);
    EXPECT_EQ(project->GetTransmissionClf(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L")), nullptr);
}

TEST_F(ModelProjectDataTest, SectionsNeedTheModelBands)
{
    // Without an analytical model there are no bands to read the sections with.
    const QString path = Write("ers.txt", kTargetErs);
    CModelProject bare(QStringLiteral("Model"));
    m_env.ui().Clear();
    for (const CoreStatus& status : {bare.ImportTargetERs(path), bare.ImportTransmissionCLFs(path)}) {
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.id(), 6014u);
    }
    EXPECT_EQ(bare.GetChildCount(), 0);
    EXPECT_TRUE(m_env.ui().Messages().empty());
}

TEST_F(ModelProjectDataTest, OnlyClfTypeSetsAnswerTransmissionClfs)
{
    auto set = ClfSet(*analytical, QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"), 0.01, 0.02);
    set->SetSetType(CHSEAGeneralData::kTotalDlfs);
    project->AddChild(set.release());
    EXPECT_EQ(project->GetTransmissionClf(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L")), nullptr);
}

// ---------------------------------------------------------------------------
// Global CLFs

TEST_F(ModelProjectDataTest, GlobalClfsNeedAHybridModel)
{
    CZuSubsystemTable sources;
    sources.Add(QStringLiteral("Floor-L"));
    EXPECT_EQ(project->CreateGlobalClfs(QStringLiteral("Dash Panel"), &sources), 0);
}

// A model data file that cannot be read (none there, no type line, a
// binary file that holds no object) is said as one that could not be read,
// with its path: reading is all the import does to it.
TEST_F(ModelProjectDataTest, AFileThatDoesNotReadIsSaidAsNotRead)
{
    const struct {
        const char* what;
        QString path;
        BOOL binary;
    } cases[] = {
        {"no file", m_env.tempPath() + QStringLiteral("/none.txt"), FALSE},
        {"no type line", Write("plain.txt", "Hybrid SEA Model\n"), FALSE},
        {"no object", Write("empty.bin", ""), TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoreStatus status;
        EXPECT_EQ(project->ImportModelData(c.path, c.binary, &status), nullptr);
        EXPECT_EQ(status.Text(), QStringLiteral("The model data file could not be read:\n") + c.path);
    }
    EXPECT_EQ(project->ImportTargetERs(m_env.tempPath() + QStringLiteral("/none.txt")).Text(),
              QStringLiteral("The model data file could not be read:\n") + m_env.tempPath() + QStringLiteral("/none.txt"));
}
