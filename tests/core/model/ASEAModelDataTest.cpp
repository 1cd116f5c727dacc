// The analytical model: model file and ".dat" companion, symmetry, archive.
#include "ModelFixtures.h"

#include "core/elements/MatrixSolver.h"
#include "core/model/ASEAModelData.h"
#include "core/model/AnaDataFiles.h"
#include "core/modeldb/ModelData.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

using namespace model_test;
using testing_support::TestEnvironment;

namespace {

QString Example()
{
    return testing_support::TestDataPath("/models/small_car.xml");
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
    ASSERT_TRUE(model->LoadModelFile(Example()).ok());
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
    // n_C the cabin's room estimate (below), intrinsic DLFs 0.02 / 0.018 / 0.015,
    // 0.01 and for the cabin 0.05 / 0.04 / 0.03; CLF D-L 0.004, 0 -> 0.002,
    // 0.002; CLF D-R 0.004, 0.003, 0.002; CLF D-C 0.001.
    const double nD[] = {0.5, 0.6, 0.7}, nS[] = {0.2, 0.25, 0.3};
    const double dD[] = {0.02, 0.018, 0.015}, dC[] = {0.05, 0.04, 0.03};
    const double cL[] = {0.004, 0.002, 0.002}, cR[] = {0.004, 0.003, 0.002};
    const double centre[] = {100.0, 125.0, 160.0};
    auto cabinDensity = [](double f) { return 4.0 * 3.14159265358979323846 * f * f * 3.08 / (343.0 * 343.0 * 343.0); };
    CZuMatFunc* eta = model->GetEtaMatrix(1);
    for (int b = 0; b < 3; ++b) {
        const double nC = cabinDensity(centre[b]);
        const double mL = nD[b] * cL[b], mR = nD[b] * cR[b], mC = nD[b] * 0.001;
        EXPECT_NEAR(eta->DataValue(b, 0, 0), nD[b] * dD[b] + mL + mR + mC, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 1, 1), nS[b] * 0.01 + mL, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 0, 1), -mL, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 1, 0), -mL, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 2, 0), -mR, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 3, 0), -mC, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 0, 3), -mC, 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 3, 3), nC * dC[b] + mC, 1e-15) << b;
        EXPECT_EQ(eta->DataValue(b, 3, 1), 0.0) << b;
        EXPECT_NEAR(model->ExtractClf(QStringLiteral("Dash Panel-F"), QStringLiteral("Side Frame -L-F"),
                                      static_cast<UINT>(b)),
                    cL[b], 1e-15);
        EXPECT_NEAR(model->ExtractIntrinsicDlf(QStringLiteral("Dash Panel-F"), static_cast<UINT>(b)), dD[b], 1e-15);
        EXPECT_DOUBLE_EQ(model->ExtractModalDensity(QStringLiteral("Side Frame -R-F"), static_cast<UINT>(b)), nS[b]);
    }
    EXPECT_DOUBLE_EQ(model->ExtractWaveNumber(QStringLiteral("Dash Panel-F"), 2u), 5.2);
    // The cabin has no modal density line: its modal density is the room
    // estimate 4 pi f^2 V / c^3 with V = 3.08 m3 (its "<Cavity>" line) and
    // c = 343 m/s, e.g. 0.0149864 modes/Hz at 125 Hz.
    for (int b = 0; b < 3; ++b)
        EXPECT_NEAR(model->ExtractModalDensity(QStringLiteral("Cabin-"), static_cast<UINT>(b)), cabinDensity(centre[b]),
                    1e-15)
            << b;
    EXPECT_NEAR(model->ExtractModalDensity(QStringLiteral("Cabin-"), 1u), 0.0149864, 1e-7);
    EXPECT_TRUE(model->IsSymmetricModel());
}

TEST(AnalyticalModel, ExampleCabinIsCoupledAndDampedAndHearsThePowerIntoTheDashPanel)
{
    TestEnvironment env;
    TypedProject project;
    CASEAModelData model(&project);
    ASSERT_TRUE(model.LoadModelFile(Example()).ok());
    const QString dash = QStringLiteral("Dash Panel-F"), cabin = QStringLiteral("Cabin-");

    // The example's cabin lines: CLF dash panel -> cabin 0.001 in every band,
    // cabin DLF 0.05 / 0.04 / 0.03; no modal density line, so the cabin has
    // the room estimate n_C = 4 pi f^2 V / c^3 (V = 3.08 m3, c = 343 m/s).
    const double pi = 3.14159265358979323846;
    const double centre[] = {100.0, 125.0, 160.0};
    const double nD[] = {0.5, 0.6, 0.7}, nS[] = {0.2, 0.25, 0.3};
    const double dD[] = {0.02, 0.018, 0.015}, dS = 0.01, dC[] = {0.05, 0.04, 0.03};
    const double cL[] = {0.004, 0.002, 0.002}, cR[] = {0.004, 0.003, 0.002}, cC = 0.001;
    const double volume = 3.08, c = 343.0, rho = 1.21;

    // 1 W into the dash panel in every band. The eta matrix is the power
    // balance in modal energies e = E / n: E e = P / omega.
    const CZuSubsystemTable* table = model.GetSubsystemTable();
    CZuMatFunc* eta = model.GetEtaMatrix(1);
    ASSERT_NE(eta, nullptr);
    CZuVecFunc power(QStringLiteral("P"), table, 3, nullptr, 3);
    CZuVecFunc modal(QStringLiteral("e"), table, 3, nullptr, 52);
    for (int b = 0; b < 3; ++b)
        power.DataValue(b, table->GetIndex(dash)) = 1.0 / (2.0 * pi * centre[b]);
    CMatrixSolver solver(eta, &power, &modal);
    ASSERT_NE(solver.Solve(), 0); // not singular: the cabin is coupled and damped
    const int k = table->GetIndex(cabin);

    for (int b = 0; b < 3; ++b) {
        const UINT band = static_cast<UINT>(b);
        const double omega = 2.0 * pi * centre[b];
        const double nC = 4.0 * pi * centre[b] * centre[b] * volume / (c * c * c);
        EXPECT_NEAR(model.ExtractClf(dash, cabin, band), cC, 1e-15) << b;
        // Reciprocity: eta_CD = eta_DC n_D / n_C, 0.0521 at 100 Hz.
        const double cCD = cC * nD[b] / nC;
        EXPECT_NEAR(model.ExtractClf(cabin, dash, band), cCD, 1e-12) << b;
        EXPECT_NEAR(model.ExtractIntrinsicDlf(cabin, band), dC[b], 1e-12) << b;
        EXPECT_NEAR(model.ExtractTotalDlf(cabin, band), dC[b] + cCD, 1e-12) << b;

        // Hand solution of the balance: the side frames and the cabin are each
        // coupled to the dash panel only, so a receiver r holds
        // E_r = E_D eta_Dr / (eta_r + eta_rD), and the dash panel's balance
        // 1 W = omega E_D (eta_D + sum_r eta_Dr) - omega sum_r eta_rD E_r gives
        // E_D = 1 / (omega (eta_D + sum_r eta_Dr eta_r / (eta_r + eta_rD))).
        struct Receiver {
            double out, damping, density;
        };
        const Receiver receivers[] = {{cL[b], dS, nS[b]}, {cR[b], dS, nS[b]}, {cC, dC[b], nC}};
        double loss = dD[b];
        for (const Receiver& r : receivers) {
            const double back = r.out * nD[b] / r.density;
            loss += r.out * r.damping / (r.damping + back);
        }
        const double energyDash = 1.0 / (omega * loss);
        const double energyCabin = energyDash * cC / (dC[b] + cCD);
        const double solvedCabin = modal.DataValue(b, k) * nC;
        ASSERT_TRUE(std::isfinite(solvedCabin)) << b;
        EXPECT_NEAR(solvedCabin / energyCabin, 1.0, 1e-10) << b;
        EXPECT_NEAR(modal.DataValue(b, table->GetIndex(dash)) * nD[b] / energyDash, 1.0, 1e-10) << b;

        // Sound pressure from the cabin energy (rho = 1.21 kg/m3):
        // p^2 = E rho c^2 / V, Lp = 10 log10(p^2 / (2e-5)^2); the hand values
        // are E_C = 6.3633e-4, 7.3665e-4, 9.3208e-4 J.
        const double handEnergy[] = {6.3633e-4, 7.3665e-4, 9.3208e-4};
        const double handSpl[] = {108.664, 109.300, 110.322};
        EXPECT_NEAR(solvedCabin, handEnergy[b], 1e-8) << b;
        const double p2 = solvedCabin * rho * c * c / volume;
        const double spl = 10.0 * std::log10(p2 / (2e-5 * 2e-5));
        ASSERT_TRUE(std::isfinite(spl)) << b;
        EXPECT_NEAR(spl, handSpl[b], 1e-3) << b;
    }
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
    ASSERT_TRUE(model.LoadModelFile(dir + "/gaps.xml").ok());
    ASSERT_EQ(model.GetFreqCount(), 5);
    const double expected[] = {0.002, 0.002, 0.004, 0.004, 0.004};
    CZuMatFunc* eta = model.GetEtaMatrix(1);
    for (int b = 0; b < 5; ++b) {
        EXPECT_NEAR(eta->DataValue(b, 0, 1), -expected[b], 1e-15) << b;
        EXPECT_NEAR(eta->DataValue(b, 1, 1), expected[b], 1e-15) << b;
        // The cavity's CLF line couples it too (n_P1 = 1, CLF 1).
        EXPECT_NEAR(eta->DataValue(b, 2, 0), -1.0, 1e-15) << b;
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
        {"cavity density read", "<Modal Density>\tRoom-\t-\t1\n", 1},
        {"unknown cavity in a CLF", "<CLF>\tP1-F\tHall-\t1\n", 0},
        {"unknown cavity DLF", "<Intrinsic DLF>\tHall-\t-\t1\n", 0},
        {"cavity wave number skipped", "<Wave Number>\tRoom-\t-\t1\n<Wave Number>\tHall-\t-\t1\n", 1},
        {"other wave types skipped", "<CLF>\tP1-F\tP2-S\t1\n<Modal Density>\tP9\t-\t1\n", 1},
        {"unmarked lines ignored", "<Wave Number\tP1-F\t-\t1\nhello\n", 1},
    };
    for (const Case& c : cases) {
        WriteText(dir + "/rules.dat", c.text);
        TypedProject project;
        CASEAModelData model(&project);
        EXPECT_EQ(model.LoadModelFile(dir + "/rules.xml").ok() ? 1 : 0, c.result) << c.what;
    }
    // The cavity line with a CLF marker set the cavity.
    WriteText(dir + "/rules.dat", "#@First\n<Cavity>\tRoom\t<CLF>\t2\t3\n#@Second\n"
                                  "<Modal Density>\tP1-F\t-\t4\t5\n");
    TypedProject project;
    CASEAModelData model(&project);
    ASSERT_TRUE(model.LoadModelFile(dir + "/rules.xml").ok());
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

    // Without a volume and without a density line the cavity keeps 0.
    WriteText(dir + "/rules.dat", "<Modal Density>\tP1-F\t-\t1\t1\t1\t1\t1\n");
    CASEAModelData bare(&project);
    ASSERT_TRUE(bare.LoadModelFile(dir + "/rules.xml").ok());
    for (UINT b = 0; b < 5; ++b)
        EXPECT_EQ(bare.ExtractModalDensity(QStringLiteral("Room-"), b), 0.0) << b;
}

TEST(AnalyticalModel, CavityValueLinesAreReadAsThoseOfAShell)
{
    TestEnvironment env;
    const QString dir = env.tempPath();
    WriteText(dir + "/room.xml", kFiveBandModel);
    const double pi = 3.14159265358979323846;
    const double centre[] = {100.0, 125.0, 160.0, 200.0, 250.0};
    auto volumeDensity = [&](double v, int b) { return 4.0 * pi * centre[b] * centre[b] * v / (343.0 * 343.0 * 343.0); };

    // A density line wins over the volume, whether the "<Cavity>" line comes
    // before or after it; DLF and CLF lines use the density read so far.
    // n_Room = 2, DLF 0.01, CLF Room -> P1 0.003 (P1: n = 4): E[Room][Room] =
    // 2 (0.01 + 0.003) = 0.026, E[P1][Room] = E[Room][P1] = -0.006,
    // E[P1][P1] = 0.006, so eta_P1,Room = 0.006 / 4 = 0.0015.
    for (const bool cavityFirst : {true, false}) {
        const QByteArray cavityLine = "<Cavity>\tRoom\t-\t10\t5\n";
        QByteArray text = "<Modal Density>\tP1-F\t-\t4\t4\t4\t4\t4\n"
                          "<Modal Density>\tRoom-\t-\t2\t2\t2\t2\t2\n";
        text = cavityFirst ? cavityLine + text : text + cavityLine;
        text += "<Intrinsic DLF>\tRoom-\t-\t0.01\t0.01\t0.01\t0.01\t0.01\n"
                "<CLF>\tRoom-\tP1-F\t0.003\t0.003\t0.003\t0.003\t0.003\n";
        WriteText(dir + "/room.dat", text);
        TypedProject project;
        CASEAModelData model(&project);
        ASSERT_TRUE(model.LoadModelFile(dir + "/room.xml").ok()) << cavityFirst;
        CZuMatFunc* eta = model.GetEtaMatrix(1);
        for (int b = 0; b < 5; ++b) {
            const UINT band = static_cast<UINT>(b);
            EXPECT_EQ(model.ExtractModalDensity(QStringLiteral("Room-"), band), 2.0) << b;
            EXPECT_NEAR(eta->DataValue(b, 2, 2), 0.026, 1e-15) << b;
            EXPECT_NEAR(eta->DataValue(b, 0, 2), -0.006, 1e-15) << b;
            EXPECT_NEAR(eta->DataValue(b, 2, 0), -0.006, 1e-15) << b;
            EXPECT_NEAR(eta->DataValue(b, 0, 0), 0.006, 1e-15) << b;
            EXPECT_NEAR(model.ExtractIntrinsicDlf(QStringLiteral("Room-"), band), 0.01, 1e-15) << b;
            EXPECT_NEAR(model.ExtractClf(QStringLiteral("Room-"), QStringLiteral("P1-F"), band), 0.003, 1e-15) << b;
            EXPECT_NEAR(model.ExtractClf(QStringLiteral("P1-F"), QStringLiteral("Room-"), band), 0.0015, 1e-15) << b;
        }
    }

    // Without a density line the DLF uses the density of the volume given by
    // the "<Cavity>" line read before it (V = 5 m3): E[Room][Room] = 0.01 n_V.
    WriteText(dir + "/room.dat", "<Cavity>\tRoom\t-\t10\t5\n"
                                 "<Intrinsic DLF>\tRoom-\t-\t0.01\t0.01\t0.01\t0.01\t0.01\n");
    TypedProject project;
    CASEAModelData model(&project);
    ASSERT_TRUE(model.LoadModelFile(dir + "/room.xml").ok());
    for (int b = 0; b < 5; ++b) {
        EXPECT_NEAR(model.ExtractModalDensity(QStringLiteral("Room-"), static_cast<UINT>(b)), volumeDensity(5.0, b),
                    1e-15)
            << b;
        EXPECT_NEAR(model.GetEtaMatrix(1)->DataValue(b, 2, 2), 0.01 * volumeDensity(5.0, b), 1e-15) << b;
    }

    // A later "<Cavity>" line without a volume leaves no density behind.
    WriteText(dir + "/room.dat", "<Cavity>\tRoom\t-\t10\t5\n<Cavity>\tRoom\t-\t10\t0\n");
    CASEAModelData emptied(&project);
    ASSERT_TRUE(emptied.LoadModelFile(dir + "/room.xml").ok());
    for (UINT b = 0; b < 5; ++b)
        EXPECT_EQ(emptied.ExtractModalDensity(QStringLiteral("Room-"), b), 0.0) << b;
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
    ASSERT_TRUE(model.LoadModelFile(dir + "/car.xml").ok());
    EXPECT_EQ(model.GetZuStdDataList()->GetString(39), QStringLiteral("Beside"));
}

TEST(AnalyticalModel, FailuresAreReported)
{
    TestEnvironment env;
    const QString dir = env.tempPath();
    TypedProject project;
    CASEAModelData model(&project);
    CoreStatus status = model.LoadModelFile(dir + "/none.xml");
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.Text(), ResString(6073));
    EXPECT_TRUE(env.ui().Calls().empty()) << "the caller shows the status";
    EXPECT_EQ(model.GetModelData(FALSE), nullptr);
    EXPECT_EQ(model.GetModelData(TRUE), nullptr);
    EXPECT_EQ(env.ui().Calls().back().text, ResString(6017));

    WriteText(dir + "/lone.xml", kFiveBandModel);
    env.ui().Clear();
    status = model.LoadModelFile(dir + "/lone.xml");
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.Text(), FormatResString(7010, {dir + "/lone.dat"}));
    EXPECT_TRUE(env.ui().Calls().empty()) << "the caller shows the status";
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
    ASSERT_TRUE(model.LoadModelFile(Example()).ok());
    for (int withRecord = 0; withRecord < 2; ++withRecord) {
        if (withRecord) {
            auto files = std::make_unique<CHSEAAnalyticalDataFiles>();
            files->SetEtaFile(QStringLiteral("eta.txt"));
            model.SetAnalyticalDataFiles(std::move(files));
        }
        const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&model); });
        testing_support::Load(bytes, [&](CArchive& ar) {
            std::unique_ptr<CASEAModelData> copy = ar.ReadOwned<CASEAModelData>();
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
