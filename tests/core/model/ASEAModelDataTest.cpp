// The analytical model: model file and ".dat" companion, symmetry, archive.
#include "ModelFixtures.h"

#include "core/model/ASEAModelData.h"
#include "core/model/AnaDataFiles.h"
#include "core/modeldb/ModelData.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace model_test;
using testing_support::TestEnvironment;

namespace {

QString Example()
{
    return QStringLiteral(VARNO_TEST_DATA_DIR "/models/small_car.xml");
}

void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A model file of five one-third-octave bands (100 to 250 Hz) with two
// plates, a left / right-free table and a cavity.
const char* const kFiveBandModel =
    R"(<VarnoModel version="1"><Bands type="0" start="100" end="250"/><Subsystems>)"
    R"(<Shell name="P1" type="FP"/><Shell name="P2" type="FP"/><Cavity name="Room" type="CA"/>)"
    R"(</Subsystems></VarnoModel>)";

TEST(AnalyticalModel, ExampleModelFromItsCompanion)
{
    TestEnvironment env;
    TypedProject project;
    auto* model = new CASEAModelData(&project);
    project.AddChild(model);
    EXPECT_EQ(model->GetName(), QStringLiteral("Analytical SEA Model"));
    EXPECT_EQ(model->GetKind(), ElementKind::AnalyticalModel);
    ASSERT_EQ(model->LoadModelFile(Example()), 1);
    EXPECT_TRUE(env.ui().Calls().empty());

    EXPECT_EQ(model->GetSubsystemTable()->Names(),
              (QStringList{"Dash Panel-F", "Side Frame -L-F", "Side Frame -R-F", "Cabin-"}));
    ASSERT_EQ(model->GetFreqCount(), 3);
    EXPECT_DOUBLE_EQ(model->GetFreq(1), 125.0);
    EXPECT_EQ(model->GetZuStdDataList()->GetString(39), QStringLiteral("Small car example"));
    EXPECT_EQ(model->GetModalDensity(1)->GetName(), ResString(11804));
    EXPECT_EQ(model->GetEtaMatrix(1)->GetName(), ResString(11803));
    EXPECT_DOUBLE_EQ(model->GetEtaMatrix(1)->DataIndex(2), 160.0);

    CModelData* file = model->GetModelData(FALSE);
    ASSERT_NE(file, nullptr);
    auto* dash = dynamic_cast<CModelShell*>(file->GetSubsystem(QStringLiteral("Dash Panel"), FALSE, FALSE));
    ASSERT_NE(dash, nullptr);
    EXPECT_DOUBLE_EQ(dash->GetArea(), 0.84);
    EXPECT_DOUBLE_EQ(dash->GetPerimeter(), 3.8);
    EXPECT_DOUBLE_EQ(dash->m_dMass, 6.6);
    auto* cabin = dynamic_cast<CModelCavity*>(file->GetSubsystem(QStringLiteral("Cabin"), FALSE, FALSE));
    ASSERT_NE(cabin, nullptr);
    EXPECT_DOUBLE_EQ(cabin->m_dArea, 12.2);
    EXPECT_DOUBLE_EQ(cabin->m_dVolume, 3.08);

    // Hand-worked eta matrix: n_D = 0.5 / 0.6 / 0.7, n_L = n_R = 0.2 / 0.25 / 0.3,
    // intrinsic DLFs 0.02 / 0.018 / 0.015 and 0.01; CLF D-L 0.004, 0 -> 0.002,
    // 0.002; CLF D-R 0.004, 0.003, 0.002; the cavity CLF line is skipped.
    const double nD[] = {0.5, 0.6, 0.7}, nS[] = {0.2, 0.25, 0.3};
    const double dD[] = {0.02, 0.018, 0.015};
    const double cL[] = {0.004, 0.002, 0.002}, cR[] = {0.004, 0.003, 0.002};
    CZuMatFunc* eta = model->GetEtaMatrix(1);
    for (int b = 0; b < 3; ++b) {
        const double mL = nD[b] * cL[b], mR = nD[b] * cR[b];
        EXPECT_NEAR(eta->DataValue(b, 0, 0), nD[b] * dD[b] + mL + mR, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 1, 1), nS[b] * 0.01 + mL, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 0, 1), -mL, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 1, 0), -mL, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 2, 0), -mR, 1e-15) << b;
        EXPECT_EQ(eta->DataValue(b, 3, 0), 0.0) << b;
        EXPECT_EQ(eta->DataValue(b, 3, 3), 0.0) << b;
        EXPECT_NEAR(model->ExtractClf(QStringLiteral("Dash Panel-F"), QStringLiteral("Side Frame -L-F"),
                                      static_cast<UINT>(b)),
                    cL[b], 1e-15);
        EXPECT_NEAR(model->ExtractIntrinsicDlf(QStringLiteral("Dash Panel-F"), static_cast<UINT>(b)), dD[b], 1e-15);
        EXPECT_DOUBLE_EQ(model->ExtractModalDensity(QStringLiteral("Side Frame -R-F"), static_cast<UINT>(b)), nS[b]);
    }
    EXPECT_DOUBLE_EQ(model->ExtractWaveNumber(QStringLiteral("Dash Panel-F"), 2u), 5.2);
    // The cavity's value lines are skipped (the file's 1.5 / 2.0 / 2.5 are not
    // taken); its modal density is the room estimate 4 pi f^2 V / c^3 with
    // V = 3.08 m3 and c = 343 m/s, e.g. 0.0149864 modes/Hz at 125 Hz.
    const double centre[] = {100.0, 125.0, 160.0};
    for (int b = 0; b < 3; ++b) {
        const double f = centre[b];
        const double expected = 4.0 * 3.14159265358979323846 * f * f * 3.08 / (343.0 * 343.0 * 343.0);
        EXPECT_NEAR(model->ExtractModalDensity(QStringLiteral("Cabin-"), static_cast<UINT>(b)), expected, 1e-15) << b;
        // Uncoupled and undamped in the companion: loss factors 0, not "no value".
        EXPECT_EQ(model->ExtractTotalDlf(QStringLiteral("Cabin-"), static_cast<UINT>(b)), 0.0) << b;
        EXPECT_EQ(model->ExtractIntrinsicDlf(QStringLiteral("Cabin-"), static_cast<UINT>(b)), 0.0) << b;
    }
    EXPECT_NEAR(model->ExtractModalDensity(QStringLiteral("Cabin-"), 1u), 0.0149864, 1e-7);
    EXPECT_TRUE(model->IsSymmetricModel());
}

TEST(AnalyticalModel, ClfGapsAreFilledDownwardsThenUpwards)
{
    TestEnvironment env;
    const QString dir = env.tempPath();
    WriteText(dir + "/gaps.xml", kFiveBandModel);
    WriteText(dir + "/gaps.dat", "<Modal Density>\tP1-F\t-\t1\t1\t1\t1\t1\n"
                                 "<CLF>\tP1-F\tP2-F\t0\t.002\t0\t.004\t0\n"
                                 "<CLF>\tP1-F\tRoom-\t1\t1\t1\t1\t1\n");
    TypedProject project;
    CASEAModelData model(&project);
    ASSERT_EQ(model.LoadModelFile(dir + "/gaps.xml"), 1);
    ASSERT_EQ(model.GetFreqCount(), 5);
    const double expected[] = {0.002, 0.002, 0.004, 0.004, 0.004};
    CZuMatFunc* eta = model.GetEtaMatrix(1);
    for (int b = 0; b < 5; ++b) {
        EXPECT_NEAR(eta->DataValue(b, 0, 1), -expected[b], 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 1, 1), expected[b], 1e-15) << b;
        EXPECT_EQ(eta->DataValue(b, 2, 0), 0.0) << b;
    }
    EXPECT_EQ(model.GetZuStdDataList()->GetString(39), ResString(6214));
    EXPECT_FALSE(model.IsSymmetricModel());
}

TEST(AnalyticalModel, CompanionLineRules)
{
    TestEnvironment env;
    const QString dir = env.tempPath();
    WriteText(dir + "/rules.xml", kFiveBandModel);
    struct Case {
        const char* what;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"empty companion", "", 1},
        {"cavity and CLF marker: a cavity line", "<Cavity>\tRoom\t<CLF>\t2\t3\n", 1},
        {"shell line for a cavity", "<Shell>\tRoom\t-\t1\t-\t2\t3\n", 0},
        {"cavity line for a shell", "<Cavity>\tP1\t-\t1\t2\n", 0},
        {"unknown flexural name", "<Modal Density>\tP9-F\t-\t1\n", 0},
        {"unknown flexural CLF partner", "<CLF>\tP1-F\tP9-F\t1\n", 0},
        {"cavity density skipped", "<Modal Density>\tRoom-\t-\t1\n", 1},
        {"unmarked lines ignored", "<Wave Number\tP1-F\t-\t1\nhello\n", 1},
    };
    for (const Case& c : cases) {
        WriteText(dir + "/rules.dat", c.text);
        TypedProject project;
        CASEAModelData model(&project);
        EXPECT_EQ(model.LoadModelFile(dir + "/rules.xml"), c.result) << c.what;
    }
    // The cavity line with a CLF marker set the cavity.
    WriteText(dir + "/rules.dat", "#@First\n<Cavity>\tRoom\t<CLF>\t2\t3\n#@Second\n"
                                  "<Modal Density>\tP1-F\t-\t4\t5\n");
    TypedProject project;
    CASEAModelData model(&project);
    ASSERT_EQ(model.LoadModelFile(dir + "/rules.xml"), 1);
    auto* room = dynamic_cast<CModelCavity*>(model.GetModelData(FALSE)->GetSubsystem(QStringLiteral("Room"), 0, 0));
    EXPECT_EQ(room->m_dArea, 2.0);
    EXPECT_EQ(room->m_dVolume, 3.0);
    EXPECT_EQ(model.GetZuStdDataList()->GetDataCount(39), 1);
    EXPECT_EQ(model.GetZuStdDataList()->GetString(39), QStringLiteral("Second"));
    // Fewer values than bands: the rest are 0.
    EXPECT_EQ(model.ExtractModalDensity(QStringLiteral("P1-F"), 1u), 5.0);
    EXPECT_EQ(model.ExtractModalDensity(QStringLiteral("P1-F"), 2u), 0.0);
    // The cavity's density from its volume of 3 m3 at 200 Hz (band 3).
    EXPECT_NEAR(model.ExtractModalDensity(QStringLiteral("Room-"), 3u),
                4.0 * 3.14159265358979323846 * 200.0 * 200.0 * 3.0 / (343.0 * 343.0 * 343.0), 1e-15);

    // Without a volume the cavity keeps 0, and its own density line is not taken.
    WriteText(dir + "/rules.dat", "<Modal Density>\tRoom-\t-\t1\t1\t1\t1\t1\n");
    CASEAModelData bare(&project);
    ASSERT_EQ(bare.LoadModelFile(dir + "/rules.xml"), 1);
    for (UINT b = 0; b < 5; ++b)
        EXPECT_EQ(bare.ExtractModalDensity(QStringLiteral("Room-"), b), 0.0) << b;
}

TEST(AnalyticalModel, CompanionPathReplacesOnlyTheExtension)
{
    EXPECT_EQ(CASEAModelData::CompanionPath("/data/car.xml"), QStringLiteral("/data/car.dat"));
    EXPECT_EQ(CASEAModelData::CompanionPath("/data/car.ntf"), QStringLiteral("/data/car.dat"));
    EXPECT_EQ(CASEAModelData::CompanionPath("/data/set.xml.d/car.xml"), QStringLiteral("/data/set.xml.d/car.dat"));
    EXPECT_EQ(CASEAModelData::CompanionPath("/data/car"), QStringLiteral("/data/car.dat"));

    // A folder whose name holds ".xml": the companion beside the file is read.
    TestEnvironment env;
    const QString dir = env.tempPath() + "/models.xml.d";
    QDir().mkpath(dir);
    WriteText(dir + "/car.xml", kFiveBandModel);
    WriteText(dir + "/car.dat", "#@Beside\n");
    TypedProject project;
    CASEAModelData model(&project);
    ASSERT_EQ(model.LoadModelFile(dir + "/car.xml"), 1);
    EXPECT_EQ(model.GetZuStdDataList()->GetString(39), QStringLiteral("Beside"));
}

TEST(AnalyticalModel, FailuresAreReported)
{
    TestEnvironment env;
    const QString dir = env.tempPath();
    TypedProject project;
    CASEAModelData model(&project);
    EXPECT_EQ(model.LoadModelFile(dir + "/none.xml"), 0);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, ResString(6073));
    EXPECT_EQ(model.GetModelData(FALSE), nullptr);
    EXPECT_EQ(model.GetModelData(TRUE), nullptr);
    EXPECT_EQ(env.ui().Calls().back().text, ResString(6017));

    WriteText(dir + "/lone.xml", kFiveBandModel);
    env.ui().Clear();
    EXPECT_EQ(model.LoadModelFile(dir + "/lone.xml"), 0);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, FormatResString(7010, {dir + "/lone.dat"}));
    EXPECT_NE(model.GetModelData(FALSE), nullptr); // stays attached; the caller deletes the model
}

TEST(AnalyticalModel, SymmetryNeedsEveryLeftPartner)
{
    struct Case {
        QStringList names;
        BOOL symmetric;
    };
    const Case cases[] = {
        {{}, FALSE},
        {{"Roof-F", "Cabin-"}, FALSE},
        {{"Door -L-F", "Door -R-F", "Roof-F"}, TRUE},
        {{"Door -L-F", "Door -R-F", "Sill -L-F"}, FALSE},
        {{"Door -R-F"}, FALSE},
    };
    for (const Case& c : cases) {
        CASEAModelData model(nullptr);
        SetNames(model, c.names);
        EXPECT_EQ(model.IsSymmetricModel(), c.symmetric) << c.names.join(',').toStdString();
    }
}

TEST(AnalyticalModel, ArchiveKeepsModelFileAndDataFilesRecord)
{
    TestEnvironment env;
    TypedProject project;
    CASEAModelData model(&project);
    ASSERT_EQ(model.LoadModelFile(Example()), 1);
    for (int withRecord = 0; withRecord < 2; ++withRecord) {
        if (withRecord) {
            auto files = std::make_unique<CHSEAAnalyticalDataFiles>();
            files->SetEtaFile(QStringLiteral("eta.txt"));
            model.SetAnalyticalDataFiles(std::move(files));
        }
        const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&model); });
        testing_support::Load(bytes, [&](CArchive& ar) {
            std::unique_ptr<CASEAModelData> copy(ar.ReadObjectAs<CASEAModelData>());
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->GetKind(), ElementKind::AnalyticalModel);
            EXPECT_EQ(copy->GetSubsystemTable()->GetCount(), 4);
            EXPECT_NEAR(copy->ExtractClf(QStringLiteral("Dash Panel-F"), QStringLiteral("Side Frame -R-F"), 1u),
                        0.003, 1e-15);
            CModelData* file = copy->GetModelData(FALSE);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->GetFileName(), Example());
            auto* cabin = dynamic_cast<CModelCavity*>(file->GetSubsystem(QStringLiteral("Cabin"), 0, 0));
            ASSERT_NE(cabin, nullptr);
            EXPECT_DOUBLE_EQ(cabin->m_dVolume, 3.08);
            EXPECT_EQ(copy->GetZuStdDataList()->GetString(39), QStringLiteral("Small car example"));
            if (withRecord) {
                ASSERT_NE(copy->GetAnalyticalDataFiles(), nullptr);
                EXPECT_EQ(copy->GetAnalyticalDataFiles()->GetEtaFile(), QStringLiteral("eta.txt"));
            } else {
                EXPECT_EQ(copy->GetAnalyticalDataFiles(), nullptr);
            }
        });
    }
}

} // namespace
