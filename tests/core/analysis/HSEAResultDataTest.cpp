// The hybrid SEA result data: the band-by-band solve of  omega A Em = P,
// its input powers, its archive form, and the quantities derived from the
// balance, checked against values worked out by hand.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/HSEAResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ZuStringList.h"
#include "core/model/EnergyRatioFunction.h"
#include "core/model/HSEAGeneralData.h"
#include "core/model/HSEAModelData.h"
#include "core/results/HSEAPowerContribution.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>

using analysis_test::ChainProject;
using model_test::FillModel;
using model_test::Losses;
using model_test::SetNames;
using testing_support::Load;
using testing_support::Store;
using testing_support::TestEnvironment;

namespace {

using analysis_test::kInf;

// A hybrid model and its results under one plain element (no project).
class FreeModel {
public:
    // A lastCentre of 0 makes a model of one band; otherwise the bands run from centre to
    // lastCentre, and the callers pass one Losses entry for each of them.
    FreeModel(const QStringList& names, double centre, const std::vector<Losses>& bands, double lastCentre = 0.0)
    {
        model = new CHSEAModelData(nullptr, &top, 1, 1, FALSE, FALSE);
        top.AddChild(model);
        model->SetFreqInfo(0, centre, lastCentre > 0.0 ? lastCentre : centre);
        SetNames(*model, names);
        FillModel(*model, bands);
    }
    // Without a map the result takes the model's bands one to one. The result becomes a child of
    // top, so the tests do not delete it.
    CHSEAResultData* Result(const std::vector<int>* map = nullptr)
    {
        auto* r = new CHSEAResultData(model, nullptr, QStringLiteral("R"), &top, map);
        top.AddChild(r);
        return r;
    }

    // The model hangs under top, and the pointer below is only a shortcut to it, which dangles
    // once a test deletes that child.
    CMElement top{QStringLiteral("Top"), nullptr, 0};
    CHSEAModelData* model = nullptr;
};

// FALSE asks for the plain energy in joules; TRUE would give it in decibels.
double Energy(CHSEAResultData& r, const char* name, int band = 0)
{
    return r.GetSubsystemEnergy(QString::fromLatin1(name), band, FALSE);
}

// ---------------------------------------------------------------- the solve

struct DensityCase {
    double n1;
    double n2;
};

// The modal densities are the parameter: they scale the modal energies inside the solve but must
// cancel in the subsystem energies.
class NortonProblem : public ::testing::TestWithParam<DensityCase> {};

// Two plates at 500 Hz: eta1 4.4e-3, eta2 2.4e-3, eta12 4.256e-4, eta21
// 3.910e-4, 1.306 W into plate 1 (Norton & Karczub, problem 6.10):
// E1 = 0.08722 J, E2 = 0.01330 J, E1 / E2 = 6.558, whatever the densities.
TEST_P(NortonProblem, EnergiesOfTheTwoPlates)
{
    TestEnvironment env;
    Losses l;
    l.density = {GetParam().n1, GetParam().n2};
    l.intrinsic = {4.4e-3, 2.4e-3};
    // Row i, column j is the coupling loss factor from subsystem i to j, so 4.256e-4 leads from
    // plate 1 to plate 2. The diagonal stays 0.
    l.clf = {{0.0, 4.256e-4}, {3.910e-4, 0.0}};
    FreeModel m({"P1-F", "P2-F"}, 500.0, {l});
    CHSEAResultData* r = m.Result();
    // The input power is the right-hand side of the balance, so it has to be in place before
    // UpdateAllData solves.
    r->GetInputPower(FALSE)->DataValue(0, 0) = 1.306;
    ASSERT_EQ(r->UpdateAllData(m.model, 0, nullptr), 1);
    // Plate 2 gives E2 = 4.256e-4 / (2.4e-3 + 3.910e-4) E1 = 0.1525 E1. Plate 1 then has 1.306 /
    // (2 pi 500) = 4.157e-4 = 4.766e-3 E1, which is E1 = 0.0872 J.
    EXPECT_NEAR(Energy(*r, "P1-F"), 0.08722, 0.08722 * 2e-4);
    EXPECT_NEAR(Energy(*r, "P2-F"), 0.01330, 0.01330 * 2e-4);
    // The second name is the numerator: this asks for E1 / E2.
    CZuFunc* ratio = r->CalcEnergyRatio(QStringLiteral("P2-F"), QStringLiteral("P1-F"));
    ASSERT_NE(ratio, nullptr);
    EXPECT_NEAR(ratio->DataValue(0), 6.558, 6.558 * 2e-4);
    EXPECT_EQ(ratio->GetOwner(), r);
    // The ratio is added behind the two functions a new result already holds, its input power and
    // its modal energy.
    EXPECT_EQ(r->GetChildIndex(ratio), 2);
    EXPECT_TRUE(env.ui().Messages().empty());
}

// The last pair differs by a factor of 2000, so a density left over in the energies could not hide
// in the tolerance.
INSTANTIATE_TEST_SUITE_P(Densities, NortonProblem,
                         ::testing::Values(DensityCase{1.0, 1.0}, DensityCase{0.5, 3.0}, DensityCase{40.0, 0.02}),
                         [](const ::testing::TestParamInfo<DensityCase>& i) { return "case" + std::to_string(i.index); });

TEST(HSEAResultSolve, ChainEnergiesInJoules)
{
    TestEnvironment env;
    ChainProject chain(env.tempPath());
    ASSERT_TRUE(chain.analytical);
    CHSEAResultData* r = chain.Solve({1.0, 0.0, 0.0});
    ASSERT_EQ(chain.solved, 1);
    // With 1 W into S1 the balance gives omega E1 = 79 / 1.08 = 73.148 W, and dividing by 2 pi
    // 1000 gives 0.0116419 J. E2 is 13/79 of E1 and E3 is 6/13 of E2.
    EXPECT_NEAR(Energy(*r, "S1-F"), 0.0116419, 0.0116419 * 1e-5);
    EXPECT_NEAR(Energy(*r, "S2-F"), 0.00191575, 0.00191575 * 1e-5);
    EXPECT_NEAR(Energy(*r, "S3-"), 0.000884194, 0.000884194 * 1e-5);
    // The modal energy is the energy per mode.
    EXPECT_NEAR(r->GetModalEnergy(FALSE)->DataValue(0, 2), 0.000884194 / 2.0, 1e-10);
    // The decibel form is referred to 1 J, so 0.000884194 J is about -30.5 dB.
    EXPECT_NEAR(r->GetSubsystemEnergy(QStringLiteral("S3-"), 0, TRUE), 10.0 * std::log10(0.000884194), 1e-4);
    // An unknown name and a band past the last one both give kZuNoValue instead of an energy.
    EXPECT_EQ(r->GetSubsystemEnergy(QStringLiteral("S4-"), 0, FALSE), kZuNoValue);
    EXPECT_EQ(r->GetSubsystemEnergy(QStringLiteral("S1-F"), 1, FALSE), kZuNoValue);
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST(HSEAResultSolve, AnUncoupledSubsystemFailsTheSolve)
{
    TestEnvironment env;
    Losses l;
    l.density = {1.0, 1.0, 1.0};
    // The row and column of C-F are all zero, so the matrix is singular even though the other two
    // subsystems could be solved alone.
    l.intrinsic = {0.01, 0.01, 0.0}; // the third has neither damping nor coupling
    l.clf = {{0.0, 0.002, 0.0}, {0.002, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    FreeModel m({"A-F", "B-F", "C-F"}, 1000.0, {l});
    CHSEAResultData* r = m.Result();
    r->SetUnitInputPower(QStringLiteral("A-F"));
    // A marker value that no solve would produce here; it shows below whether the failed band was
    // written.
    r->GetModalEnergy(FALSE)->DataValue(0, 0) = 7.0;
    EXPECT_EQ(r->UpdateAllData(m.model, 0, nullptr), 0);
    // The band that failed keeps what it held.
    EXPECT_EQ(r->GetModalEnergy(FALSE)->DataValue(0, 0), 7.0);
}

struct MapCase {
    const char* label;
    std::vector<int> map;
};

class BandIndexMapCheck : public ::testing::TestWithParam<MapCase> {};

// The result has two bands and the model has two, so a usable map holds exactly two entries, each
// 0 or 1.
TEST_P(BandIndexMapCheck, AMapThatDoesNotFitTheModelFailsTheSolve)
{
    TestEnvironment env;
    const Losses l = analysis_test::ChainLosses();
    FreeModel m({"S1-F", "S2-F", "S3-"}, 1000.0, {l, l}, 1250.0);
    CHSEAResultData* r = m.Result(&GetParam().map);
    r->SetUnitInputPower(QStringLiteral("S1-F"));
    EXPECT_EQ(r->UpdateAllData(m.model, 0, nullptr), 0);
    // After the refused solve no energy function is handed out either.
    EXPECT_EQ(r->CalcEnergy(QStringLiteral("S1-F"), FALSE), nullptr);
}

// Two maps have the wrong length, and two have the right length but an entry outside 0 to 1, so
// both checks are needed.
INSTANTIATE_TEST_SUITE_P(Maps, BandIndexMapCheck,
                         ::testing::Values(MapCase{"empty", {}}, MapCase{"short", {0}}, MapCase{"beyond", {0, 2}},
                                           MapCase{"negative", {-1, 1}}),
                         [](const ::testing::TestParamInfo<MapCase>& i) { return std::string(i.param.label); });

TEST(HSEAResultSolve, TheMapChoosesTheModelBandOfEachBand)
{
    TestEnvironment env;
    const Losses l = analysis_test::ChainLosses();
    // Only the damping is doubled; the couplings stay equal, so the two model bands differ in
    // frequency and damping alone.
    Losses doubled = l;
    for (double& eta : doubled.intrinsic)
        eta *= 2.0;
    FreeModel m({"S1-F", "S2-F", "S3-"}, 1000.0, {l, doubled}, 1250.0);
    // The index is the result's band and the value the model's band, so this map swaps the two.
    const std::vector<int> map = {1, 0};
    CHSEAResultData* r = m.Result(&map);
    r->SetUnitInputPower(QStringLiteral("S1-F"));
    ASSERT_EQ(r->UpdateAllData(m.model, 0, nullptr), 1);
    // Band 1 is solved with the 1000 Hz losses, so its energies are the chain's.
    EXPECT_NEAR(Energy(*r, "S1-F", 1), 0.0116419, 0.0116419 * 1e-5);
    EXPECT_NEAR(Energy(*r, "S3-", 1), 0.000884194, 0.000884194 * 1e-5);
    // Band 0 takes the 1250 Hz band: more damping, less energy.
    EXPECT_LT(Energy(*r, "S1-F", 0), 0.0116419 * 0.8);
}

TEST(HSEAResultSolve, AMissingModelFailsWithItsMessageOncePerCall)
{
    TestEnvironment env;
    FreeModel m({"S1-F", "S2-F", "S3-"}, 1000.0, {analysis_test::ChainLosses()});
    CHSEAResultData* r = m.Result();
    // Read before the model is deleted, since the message has to name the serial number the result
    // still remembers.
    const int serial = m.model->GetSerialNumber();
    m.top.DeleteChild(m.model, TRUE);
    // All four calls need the model and fail with 0 or a null pointer, and together they leave a
    // single message.
    EXPECT_EQ(r->UpdateAllData(nullptr, 0, nullptr), 0);
    EXPECT_EQ(r->GetEtaMatrix(1), nullptr);
    EXPECT_EQ(r->GetModalDensity(1), nullptr);
    EXPECT_EQ(r->ExtractClf(QStringLiteral("S1-F"), QStringLiteral("S2-F")), nullptr);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(7100, {serial})});
}

// ---------------------------------------------------------------- construction and input powers

TEST(HSEAResultData, WithoutBandSetItTakesTheModelBandsAndTheIdentityMap)
{
    TestEnvironment env;
    const Losses l = analysis_test::ChainLosses();
    FreeModel m({"S1-F", "S2-F", "S3-"}, 1000.0, {l, l, l}, 1600.0);
    CHSEAResultData* r = m.Result();
    EXPECT_EQ(r->GetKind(), 51);
    EXPECT_EQ(r->GetMergeOrder(), -1);
    EXPECT_EQ(r->GetModelSerialNumber(), m.model->GetSerialNumber());
    // The result's band set is of the extended type, so the model's set is converted before the
    // two are compared.
    EXPECT_TRUE(*r->GetOctaveManager() == COctaveManagerEx(*m.model->GetOctaveManager()));
    EXPECT_EQ(r->GetBandIndexMap(), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(r->GetSubsystemTable()->Names(), QStringList({"S1-F", "S2-F", "S3-"}));
    ASSERT_NE(r->GetInputPower(FALSE), nullptr);
    ASSERT_NE(r->GetModalEnergy(FALSE), nullptr);
    EXPECT_EQ(r->GetInputPower(FALSE)->GetName(), QStringLiteral("Input Power"));
    EXPECT_EQ(r->GetModalEnergy(FALSE)->GetName(), QStringLiteral("Modal Energy"));
    // The functions carry the band centres as their index, so the third band reads 1600 Hz.
    EXPECT_EQ(r->GetModalEnergy(FALSE)->DataIndex(2), 1600.0);

    // With a band set and a map of its own.
    COctaveManagerEx bands(0, 1250.0, 1600.0);
    const std::vector<int> map = {1, 2};
    // The bands 1250 and 1600 Hz are the model's bands 1 and 2, and the map is kept as given. This
    // result has no parent and lives on the stack.
    CHSEAResultData own(m.model, &bands, QStringLiteral("Own"), nullptr, &map);
    EXPECT_EQ(own.GetFreqCount(), 2);
    EXPECT_EQ(own.GetBandIndexMap(), map);
    EXPECT_EQ(own.GetInputPower(FALSE)->DataIndex(0), 1250.0);
}

TEST(HSEAResultData, UnitInputPowerAndInputSubsystems)
{
    TestEnvironment env;
    const Losses l = analysis_test::ChainLosses();
    FreeModel m({"S1-F", "S2-F", "S3-"}, 1000.0, {l, l}, 1250.0);
    CHSEAResultData* r = m.Result();
    CZuVecFunc* p = r->GetInputPower(FALSE);
    // A marker: an unknown subsystem must leave the powers alone, while a known one must clear
    // this value.
    p->DataValue(0, 0) = 5.0;
    EXPECT_EQ(r->SetUnitInputPower(QStringLiteral("S9-")), 0);
    EXPECT_EQ(p->DataValue(0, 0), 5.0);
    EXPECT_EQ(r->SetUnitInputPower(QStringLiteral("S2-F")), 1);
    // Each band gets 1 W in S2-F and 0 everywhere else, so earlier powers do not survive.
    for (int b = 0; b < 2; ++b)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p->DataValue(b, k), k == 1 ? 1.0 : 0.0);

    // S2-F has power in both bands and S3- only in the second, so one band is enough to count as
    // an input.
    p->DataValue(1, 2) = -0.5; // any non-zero power makes an input
    CZuSubsystemTable inputs;
    // An entry from before the call, which must be gone afterwards: the table is refilled, not
    // extended.
    inputs.Add(QStringLiteral("old"));
    r->GetInputSubsystems(inputs);
    EXPECT_EQ(inputs.Names(), QStringList({"S2-F", "S3-"}));
}

TEST(HSEAResultData, InputPowersComeFromAnInputPowerSet)
{
    TestEnvironment env;
    const Losses l = analysis_test::ChainLosses();
    FreeModel m({"S1-F", "S2-F", "S3-"}, 1000.0, {l, l}, 1250.0);
    CHSEAResultData* r = m.Result();
    CZuVecFunc* p = r->GetInputPower(FALSE);

    CHSEAGeneralData set(QStringLiteral("Set"), nullptr, 60, 0, 1000.0, 1250.0);
    // Refused twice, first for its type and then while it holds no powers, yet only one message
    // results.
    EXPECT_EQ(r->AddInputPower(&set, FALSE), 0); // not an input-power set yet
    set.SetSetType(CHSEAGeneralData::kInputPowers);
    EXPECT_EQ(r->AddInputPower(&set, FALSE), 0);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(7058, {set.GetName()})});

    CZuPowerFunc* s1 = set.CreateInputPower(QStringLiteral("S1-F"), 0);
    ASSERT_NE(s1, nullptr);
    s1->DataValue(0) = 0.25;
    s1->DataValue(1) = 0.5;
    set.CreateInputPower(QStringLiteral("S9-"), 0); // not in the result: skipped
    // Two markers: S3- has no power in the set, while S1-F has one, so they separate what is kept
    // from what is overwritten.
    p->DataValue(0, 2) = 3.0;
    p->DataValue(1, 0) = 9.0;
    EXPECT_EQ(r->AddInputPower(&set, TRUE), 1);
    EXPECT_EQ(p->DataValue(0, 0), 0.25);
    // The set's value replaces the old 9.0; adding would have given 9.5. Accumulating therefore
    // only spares subsystems the set does not name.
    EXPECT_EQ(p->DataValue(1, 0), 0.5);
    EXPECT_EQ(p->DataValue(0, 2), 3.0); // accumulated: kept
    EXPECT_EQ(r->AddInputPower(&set, FALSE), 1);
    EXPECT_EQ(p->DataValue(0, 2), 0.0); // replaced: the rest is 0
    EXPECT_EQ(p->DataValue(1, 0), 0.5);

    env.ui().Clear();
    CMElementList list;
    CMElement other(QStringLiteral("Other"), nullptr, 0);
    list.Add(&other);
    // A list without an input-power set fails with one message. Once the set is in it the import
    // succeeds, and the unrelated element does no harm.
    EXPECT_EQ(r->ImportInputPowers(list), 0);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(6131)});
    list.Add(&set);
    EXPECT_EQ(r->ImportInputPowers(list), 1);
}

// ---------------------------------------------------------------- archive

struct HSEASchemaCase {
    unsigned schema;
    bool readable;
};

// Old archives are made from a current one by patching the schema number and inserting the extra
// band set, so no stored sample files are needed.
class HSEAResultSchema : public ::testing::TestWithParam<HSEASchemaCase> {};

TEST_P(HSEAResultSchema, ReadsFifteenAndFourteenAndRefusesOlder)
{
    TestEnvironment env;
    const Losses l = analysis_test::ChainLosses();
    FreeModel m({"S1-F", "S2-F", "S3-"}, 1000.0, {l, l}, 1250.0);
    // A swapped map differs from the identity that a new result would have, so reading it back
    // proves that it came from the archive.
    const std::vector<int> map = {1, 0};
    CHSEAResultData* r = m.Result(&map);
    r->GetModalEnergy(FALSE)->DataValue(1, 2) = 0.125;
    QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(r); });
    // The map closes the object: a count and two entries.
    const QByteArray tail = bytes.right(12);
    // These bands differ from the result's 1000 and 1250 Hz on purpose, so the last check can tell
    // which of the two sets was taken.
    const COctaveManagerEx stored(0, 2000.0, 2500.0);
    if (GetParam().schema != 15) {
        // Confirms that the schema number sits at byte 2 before it is overwritten; a changed
        // header would otherwise corrupt some other field unnoticed.
        ASSERT_EQ(static_cast<unsigned char>(bytes[2]), 15u);
        bytes[2] = static_cast<char>(GetParam().schema);
        const QByteArray bands = Store([&](CArchive& ar) { const_cast<COctaveManagerEx&>(stored).Serialize(ar); });
        // The older layout has a band set of its own between the body and the map.
        bytes = bytes.left(bytes.size() - 12) + bands + tail;
    }
    std::unique_ptr<CObject> read;
    if (!GetParam().readable) {
        try {
            // Reading has to throw; coming back normally is reported as a failure by the next
            // line.
            Load(bytes, [&](CArchive& ar) { read = ar.ReadOwned<CHSEAResultData>(); }, false);
            ADD_FAILURE() << "an old schema was read";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
        }
        EXPECT_TRUE(env.ui().Messages().empty());
        return;
    }
    Load(bytes, [&](CArchive& ar) { read = ar.ReadOwned<CHSEAResultData>(); });
    auto* back = dynamic_cast<CHSEAResultData*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetModelSerialNumber(), r->GetModelSerialNumber());
    EXPECT_EQ(back->GetBandIndexMap(), map);
    EXPECT_EQ(back->GetModalEnergy(FALSE)->DataValue(1, 2), 0.125);
    // Schema 14 ends up with the separately stored band set, schema 15 with the one the result had
    // when it was written.
    EXPECT_TRUE(*back->GetOctaveManager() == (GetParam().schema == 14 ? stored : *r->GetOctaveManager()));
}

INSTANTIATE_TEST_SUITE_P(Schemas, HSEAResultSchema,
                         ::testing::Values(HSEASchemaCase{15, true}, HSEASchemaCase{14, true}, HSEASchemaCase{13, false}),
                         [](const ::testing::TestParamInfo<HSEASchemaCase>& i) { return "schema" + std::to_string(i.param.schema); });

// ---------------------------------------------------------------- quantities

class ChainQuantities : public ::testing::Test {
protected:
    // The tests start from a solved chain with 1 W into S1-F only, so the flows they check can be
    // read as fractions of the input.
    void SetUp() override
    {
        ASSERT_TRUE(chain.analytical);
        r = chain.Solve({1.0, 0.0, 0.0});
        ASSERT_EQ(chain.solved, 1);
    }
    // Slots 0 to 2 are the subsystems in table order and slot 3 is the input; the rate is in
    // percent.
    double Rate(CHSEAPowerContribution& pc, int slot)
    {
        return pc.GetValue(0, slot, CHSEAPowerContribution::kRate);
    }

    // The chain writes into the folder of env, so env must be declared first. The result belongs
    // to the chain and is not deleted here.
    TestEnvironment env;
    ChainProject chain{env.tempPath()};
    CHSEAResultData* r = nullptr;
};

TEST_F(ChainQuantities, NetFlowsAreInWattsAndTheInputSlotIsTheInputPower)
{
    std::vector<double> t;
    // Index 1 is S2-F. The vector has one slot per subsystem plus a last one for the input, and a
    // positive value flows into the target.
    ASSERT_TRUE(r->GetPowerFlows(1, 0, t));
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NEAR(t[0], 29.0 / 108.0, 1e-12);
    EXPECT_EQ(t[1], 0.0);
    // Negative because S2-F passes power on to S3-. The rest, 29/108 - 3/108 = 26/108 W, is what
    // S2-F dissipates itself.
    EXPECT_NEAR(t[2], -1.0 / 36.0, 1e-12);
    EXPECT_NEAR(t[3], 0.0, 1e-12);
    ASSERT_TRUE(r->GetPowerFlows(2, 0, t));
    EXPECT_NEAR(t[1], 1.0 / 36.0, 1e-12);
    // S1-F and S3- are not coupled, so this flow is exactly 0.
    EXPECT_EQ(t[0], 0.0);
    ASSERT_TRUE(r->GetPowerFlows(0, 0, t));
    EXPECT_NEAR(t[3], 1.0, 1e-12);
}

TEST_F(ChainQuantities, EnergySplAndVibrationLevel)
{
    // TRUE adds the function to the result's children, and asking again returns the same object
    // instead of a second one.
    CZuFunc* e = r->CalcEnergy(QStringLiteral("S2-F"), TRUE);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetKind(), 5);
    EXPECT_EQ(e->GetName(), FormatResString(7024, {QStringLiteral("S2-F")}));
    EXPECT_EQ(e->DataIndex(0), 1000.0);
    EXPECT_NEAR(e->DataValue(0), 0.00191575, 0.00191575 * 1e-5);
    EXPECT_EQ(r->CalcEnergy(QStringLiteral("S2-F"), TRUE), e); // reused

    // With FALSE the function is not attached to the result, so the caller has to delete it.
    std::unique_ptr<CZuFunc> spl(r->CalcSPL(QStringLiteral("S3-"), FALSE));
    ASSERT_NE(spl, nullptr);
    EXPECT_EQ(spl->GetKind(), 54);
    EXPECT_NEAR(spl->DataValue(0), 110.093, 5e-4);
    std::unique_ptr<CZuFunc> vl(r->CalcVibrationLevel(QStringLiteral("S1-F"), FALSE));
    ASSERT_NE(vl, nullptr);
    EXPECT_EQ(vl->GetKind(), 53);
    EXPECT_NEAR(vl->DataValue(0), -27.535, 5e-4);
    EXPECT_EQ(r->GetChildCount(), 3); // only the energy was added
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST_F(ChainQuantities, LevelsRefuseTheWrongSubsystemKindAndShowMissingValues)
{
    // The level must fit the kind of subsystem: sound pressure for cavities, vibration for
    // structures. A wrong kind and an unknown name get the same message.
    EXPECT_EQ(r->CalcSPL(QStringLiteral("S1-F"), TRUE), nullptr); // a shell
    EXPECT_EQ(r->CalcVibrationLevel(QStringLiteral("S3-"), TRUE), nullptr); // a cavity
    EXPECT_EQ(r->CalcSPL(QStringLiteral("S7-"), TRUE), nullptr); // no subsystem
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>({FormatResString(11611, {QStringLiteral("S1-F")}),
                                                         FormatResString(11611, {QStringLiteral("S3-")}),
                                                         FormatResString(11611, {QStringLiteral("S7-")})}));
    // No energy gives no level.
    r->GetModalEnergy(FALSE)->DataValue(0, 2) = 0.0;
    std::unique_ptr<CZuFunc> spl(r->CalcSPL(QStringLiteral("S3-"), FALSE));
    ASSERT_NE(spl, nullptr);
    // The logarithm of zero energy has no usable value, so the function is still created and holds
    // kInf in that band.
    EXPECT_EQ(spl->DataValue(0), kInf);
}

TEST_F(ChainQuantities, PowerContributionRates)
{
    struct Expect {
        const char* target;
        std::vector<double> rates; // S1, S2, S3, input
    };
    // The rates are percentages of the positive inflow. For S2-F the inflow from S1-F is 29/108 W
    // = 100, and the outflow to S3- is -3/108 W, or -3/29 = -10.345.
    for (const Expect& x : {Expect{"S2-F", {100.0, 0.0, -10.345, 0.0}}, Expect{"S1-F", {0.0, 0.0, 0.0, 100.0}},
                            Expect{"S3-", {0.0, 100.0, 0.0, 0.0}}}) {
        SCOPED_TRACE(x.target);
        std::unique_ptr<CHSEAPowerContribution> pc(r->CalcPowerContribution(QString::fromLatin1(x.target), -1, FALSE));
        ASSERT_NE(pc, nullptr);
        for (int k = 0; k < 4; ++k) {
            // S1-F loses 29/108 W to S2-F against its input of 1 W, which is -26.85 percent; this
            // slot is checked here and not from the table above.
            if (std::string(x.target) == "S1-F" && k == 1)
                EXPECT_NEAR(Rate(*pc, k), -26.85, 5e-3);
            else
                EXPECT_NEAR(Rate(*pc, k), x.rates[static_cast<std::size_t>(k)], 5e-3);
        }
    }
}

TEST_F(ChainQuantities, DominantPathIntoTheCavity)
{
    std::unique_ptr<CHSEADominantPathData> dp(r->CalcDominantPath(QStringLiteral("S3-"), -1, FALSE));
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->GetPathsPerBand(), 1u); // a cavity: one column per connection
    // The path runs backwards from the target, each step following the strongest inflow, and each
    // value is the net flow into the step before: S2-F into S3-, S1-F into S2-F, then the input
    // into S1-F.
    ASSERT_EQ(dp->GetPathNodeCount(0, 0), 3u);
    EXPECT_EQ(dp->GetPathNodeName(0, 0, 0), QStringLiteral("S2-F"));
    EXPECT_NEAR(dp->GetPathNodeValue(0, 0, 0), 1.0 / 36.0, 1e-12);
    EXPECT_EQ(dp->GetPathNodeName(0, 0, 1), QStringLiteral("S1-F"));
    EXPECT_NEAR(dp->GetPathNodeValue(0, 0, 1), 0.268519, 1e-6);
    EXPECT_EQ(dp->GetPathNodeName(0, 0, 2), ResString(6090));
    EXPECT_NEAR(dp->GetPathNodeValue(0, 0, 2), 1.0, 1e-12);
}

TEST_F(ChainQuantities, APathWhoseStrongestInflowIsTheInputEndsThere)
{
    // The flow from S2-F into S1-F is negative, so the 1 W input is the only inflow and the path
    // has a single step.
    std::unique_ptr<CHSEADominantPathData> dp(r->CalcDominantPath(QStringLiteral("S1-F"), -1, FALSE));
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->GetPathsPerBand(), 3u); // a shell connected to one shell
    ASSERT_EQ(dp->GetPathNodeCount(0, 0), 1u);
    EXPECT_EQ(dp->GetPathNodeName(0, 0, 0), ResString(6090));
    EXPECT_NEAR(dp->GetPathNodeValue(0, 0, 0), 1.0, 1e-12);
    // No other inflow: the next column ends at once.
    ASSERT_EQ(dp->GetPathNodeCount(0, 1), 1u);
    EXPECT_EQ(dp->GetPathNodeName(0, 1, 0), ResString(6058));
    // Once a column has ended without an inflow, the columns after it stay empty.
    EXPECT_EQ(dp->GetPathNodeCount(0, 2), 0u);
}

// Dominant paths into a subsystem of the chain that has no input of its
// own. Power balance of each subsystem (E total energies),
//   P_i = omega (eta_i E_i + sum_j (eta_ij E_i - eta_ji E_j)).
// Input P1 into S1 only:
//   S3:  0 = (0.005 + 0.0015) E3 - 0.003 E2                  -> E3 = 6/13 E2
//   S2:  0 = 0.025 E2 - 0.004 E1 - 0.0015 E3 = 0.316/13 E2 - 0.004 E1
//                                                            -> E2 = 13/79 E1
//   S1: P1 = omega (0.014 E1 - 0.002 E2) = omega 1.08/79 E1  -> omega E1 = 79 P1/1.08
//   net flows into S2: from S1 omega (0.004 E1 - 0.002 E2) = 0.29/1.08 P1 = 29/108 P1,
//   from S3 omega (0.0015 E3 - 0.003 E2) = -0.03/1.08 P1 = -P1/36.
// Input P3 into S3 only:
//   S1:  0 = 0.014 E1 - 0.002 E2                             -> E1 = E2/7
//   S2:  0 = 0.025 E2 - 0.004/7 E2 - 0.0015 E3               -> E2 = 7/114 E3
//   S3: P3 = omega (0.0065 E3 - 0.003 E2) = omega 0.72/114 E3 -> omega E3 = 114 P3/0.72
//   net flows into S2: from S3 omega (0.0015 E3 - 0.003 E2) = 0.15/0.72 P3 = 5/24 P3,
//   from S1 omega (0.004 E1 - 0.002 E2) = -P3/72; into S1: from S2 P3/72.
// The target's own input is exactly 0 W: its strongest path runs back to
// the input, and the next column ends at once with 0 W (the target's own
// slot), never with an input column of round-off size.
struct PathCase {
    std::vector<double> powers;
    const char* target;
    // The steps are listed from the target's strongest neighbour back to the input, each with its
    // flow in watts.
    std::vector<std::pair<const char*, double>> path; // first column; nullptr: the input label
};

// gtest finds this function by its name and the parameter's namespace and uses it to describe a
// failing case. It needs all three powers to be present.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.target << " with " << c.powers[0] << ", " << c.powers[1] << ", " << c.powers[2] << " W";
}

class DominantPathWithoutInput : public ::testing::TestWithParam<PathCase> {};

TEST_P(DominantPathWithoutInput, HasNoInputColumn)
{
    const PathCase& c = GetParam();
    TestEnvironment env;
    ChainProject chain(env.tempPath());
    ASSERT_TRUE(chain.analytical);
    CHSEAResultData* r = chain.Solve(c.powers);
    ASSERT_EQ(chain.solved, 1);
    const QString target = QString::fromLatin1(c.target);
    std::vector<double> t;
    ASSERT_TRUE(r->GetPowerFlows(r->GetSubsystemTable()->GetIndex(target), 0, t));
    // Compared for exact equality on purpose: even a residual of 1e-17 W would count as a positive
    // inflow and open a column of its own.
    EXPECT_EQ(t[3], 0.0) << "a balance residual of round-off size is no input";

    std::unique_ptr<CHSEADominantPathData> dp(r->CalcDominantPath(target, -1, FALSE));
    ASSERT_NE(dp, nullptr);
    // Also guards the column indices used below: S1-F has 3 columns for its one shell, and S2-F
    // has 3 for S1-F plus 1 for the cavity.
    ASSERT_GE(dp->GetPathsPerBand(), 3u); // three per connected shell, one per cavity
    ASSERT_EQ(dp->GetPathNodeCount(0, 0), c.path.size());
    for (UINT i = 0; i < c.path.size(); ++i) {
        const auto& [name, value] = c.path[i];
        // A null name stands for the input step, whose label comes from the resources and not from
        // the subsystem table.
        EXPECT_EQ(dp->GetPathNodeName(0, 0, i), name ? QString::fromLatin1(name) : ResString(6090)) << "step " << i;
        EXPECT_NEAR(dp->GetPathNodeValue(0, 0, i), value, 1e-12) << "step " << i;
    }
    // The first column has used up the only positive inflow, so the second holds just the end
    // label with 0 W.
    ASSERT_EQ(dp->GetPathNodeCount(0, 1), 1u);
    EXPECT_EQ(dp->GetPathNodeName(0, 1, 0), ResString(6058));
    EXPECT_EQ(dp->GetPathNodeValue(0, 1, 0), 0.0);
    for (UINT j = 2; j < dp->GetPathsPerBand(); ++j)
        EXPECT_EQ(dp->GetPathNodeCount(0, j), 0u) << "column " << j;
}

INSTANTIATE_TEST_SUITE_P(
    Chain, DominantPathWithoutInput,
    ::testing::Values(PathCase{{0.3, 0.0, 0.0}, "S2-F", {{"S1-F", 0.3 * 29.0 / 108.0}, {nullptr, 0.3}}},
                      PathCase{{0.0, 0.0, 1.306}, "S2-F", {{"S3-", 1.306 * 5.0 / 24.0}, {nullptr, 1.306}}},
                      PathCase{{0.0, 0.0, 0.7}, "S1-F",
                               {{"S2-F", 0.7 / 72.0}, {"S3-", 0.7 * 5.0 / 24.0}, {nullptr, 0.7}}}),
    [](const ::testing::TestParamInfo<PathCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(ChainQuantities, DerivedQuantitiesNeedTheGlobalClfContainer)
{
    // Only the container of global coupling loss factors is removed; the solved energies remain in
    // the result.
    chain.hybrid->DeleteChild(chain.hybrid->GetGClfData(), TRUE);
    EXPECT_EQ(r->CalcPowerContribution(QStringLiteral("S2-F"), -1, FALSE), nullptr);
    EXPECT_EQ(r->CalcDominantPath(QStringLiteral("S2-F"), -1, FALSE), nullptr);
    // The unknown name is still reported without the container, so the name is checked first. The
    // two calls for S2-F fail without a message.
    EXPECT_EQ(r->CalcPowerContribution(QStringLiteral("S0"), -1, FALSE), nullptr);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(11611, {QStringLiteral("S0")})});
}

} // namespace
