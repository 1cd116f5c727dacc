// The hybrid model: construction, archive, connections with global CLFs,
// updates under the wave constraints and symmetric copy, the solve matrix,
// switching off measured couplings, text form and dump.
#include "ModelFixtures.h"

#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/model/GClfData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/UpdateLog.h"
#include "core/project/VARNOProject.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace model_test;
using testing_support::TestEnvironment;

namespace {

// n subsystems with distinct, hand-chosen values at every band.
Losses MakeLosses(int n, int band)
{
    // Density grows with index and band, while intrinsic DLF and CLFs stay the same at every band.
    // Subsystem 2 has density 3.0 at band 0, 4.5 at band 1 and 6.0 at band 2, so an eta entry
    // differs between bands even though its CLF does not.
    Losses l;
    for (int i = 0; i < n; ++i) {
        l.density.push_back((1.0 + i) * (1.0 + 0.5 * band));
        l.intrinsic.push_back(0.01 * (i + 1));
        std::vector<double> row;
        // The two directions of a pair get different CLFs, so mixing up source and receiver shows:
        // clf[0][5] is 0.0016 but clf[5][0] is 0.0061.
        for (int j = 0; j < n; ++j)
            row.push_back(i == j ? 0.0 : 0.001 * (i + 1) + 0.0001 * (j + 1));
        l.clf.push_back(row);
    }
    return l;
}

// Two structures with three waves each, flexural last.
const QStringList kWaveNames = {"Door -L-S", "Door -L-E", "Door -L-F", "Door -R-S", "Door -R-E", "Door -R-F"};
// Flexural structures with left / right pairs and one left part without its partner.
const QStringList kPairNames = {"Door -L-F", "Door -R-F", "Roof-F", "Sill -L-F", "Sill -R-F", "Hood -L-F"};

// Tests change the model through its public calls and work out what they expect from the losses it
// was built from, so expected values do not come from the code under test.
class Hybrid : public ::testing::Test {
protected:
    // Builds a three-band model with both constructor switches off; a test that needs symmetric
    // copy turns it on itself. Frequencies and names must be set before FillModel, which reads
    // both to size and label its matrices.
    CHSEAModelData* Make(const QStringList& names)
    {
        auto* m = new CHSEAModelData(nullptr, &project, 0, 0, FALSE, FALSE);
        project.AddChild(m);
        m->SetFreqInfo(0, 100.0, 160.0);
        SetNames(*m, names);
        // A second call in the same test replaces the reference values, so losses describes the
        // model made last.
        losses.clear();
        for (int b = 0; b < 3; ++b)
            losses.push_back(MakeLosses(static_cast<int>(names.size()), b));
        FillModel(*m, losses);
        // The global CLF container starts without functions; tests add what they need through
        // GetGClfData.
        m->AddChild(new CGClfData(m, 0, 100.0, 160.0));
        return m;
    }
    // The row is the receiver and the column the source, so an off-diagonal entry is minus the
    // source's density times the CLF from c to r. E(m, 0, 5, 2) on a fresh six-subsystem model is
    // -3.0 * 0.0036 = -0.0108.
    double E(CHSEAModelData* m, int b, int r, int c) { return m->GetEtaMatrix(1)->DataValue(b, r, c); }

    // Declared first, so the environment is set up before the project and destroyed after it.
    TestEnvironment env;
    TypedProject project;
    std::vector<Losses> losses;
};

TEST_F(Hybrid, NewModelHasFFWaveConstraints)
{
    CHSEAModelData m(nullptr, &project, 0, 0, TRUE, TRUE);
    EXPECT_EQ(m.GetKind(), ElementKind::HybridModel);
    // For CLFs, 1 changes the one entry written, while 0 carries the change to the other waves of
    // the two structures; the three-wave tests below show both.
    EXPECT_EQ(m.GetClfConstraint(), 1);
    EXPECT_EQ(m.GetDlfConstraint(), 1);
    EXPECT_TRUE(m.GetKeepReciprocity());
    EXPECT_TRUE(m.GetSymmetricCopy());
    EXPECT_TRUE(m.GetDiagonalLock());
    // The name carries the object's own serial number, so the expected text is built from the
    // object instead of being fixed.
    EXPECT_EQ(m.GetName(), FormatResString(7028, {QStringLiteral("Hybrid SEA Model"), m.GetSerialNumber()}));
    EXPECT_EQ(m.GetMergedFlag(), 1u);
    ASSERT_NE(m.GetSetNames(), nullptr);
}

// The function is created as Door to Roof and looked up as Roof to Door, so the copy must also
// answer a pair in reversed order.
TEST_F(Hybrid, CopyFromAnotherModelTakesItsGlobalClfs)
{
    CHSEAModelData* source = Make(kPairNames);
    source->GetGClfData()->GetOrCreateGlobalClf(QStringLiteral("Door -L-F"), QStringLiteral("Roof-F"), 1, nullptr);
    CHSEAModelData copy(source, &project, 0, 0, FALSE, FALSE);
    EXPECT_EQ(copy.GetSubsystemTable()->Names(), kPairNames);
    ASSERT_NE(copy.GetGClfData(), nullptr);
    // The copy must own a separate container; with a shared pointer, a change to one model's
    // global CLFs would show up in the other.
    EXPECT_NE(copy.GetGClfData(), source->GetGClfData());
    EXPECT_NE(copy.GetGClfData()->FindGlobalClf(QStringLiteral("Roof-F"), QStringLiteral("Door -L-F"), QString(), TRUE),
              nullptr);
    EXPECT_NEAR(copy.ExtractClf(QStringLiteral("Roof-F"), QStringLiteral("Hood -L-F"), 2u), losses[2].clf[2][5], 1e-15);
}

TEST_F(Hybrid, ArchiveKeepsSwitchesSetNamesAndGlobalClfs)
{
    CHSEAModelData* m = Make(kWaveNames);
    // The switches get values that differ within each pair: CLF constraint 0 against DLF
    // constraint 1, symmetric copy on against reciprocity off. Reading two of them back in the
    // wrong order would therefore fail the checks.
    m->SetClfConstraint(0);
    m->SetSymmetricCopy(TRUE);
    m->GetSetNames()->Add(QStringLiteral("Run 1"));
    m->GetGClfData()->GetOrCreateGlobalClf(QStringLiteral("Door -L-F"), QStringLiteral("Door -R-F"), 0, nullptr);
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(m); });
    testing_support::Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CHSEAModelData> copy = ar.ReadOwned<CHSEAModelData>();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetClfConstraint(), 0);
        EXPECT_EQ(copy->GetDlfConstraint(), 1);
        EXPECT_TRUE(copy->GetSymmetricCopy());
        EXPECT_FALSE(copy->GetKeepReciprocity());
        EXPECT_TRUE(copy->GetDiagonalLock());
        EXPECT_EQ(copy->GetSetNames()->Names(), QStringList{"Run 1"});
        ASSERT_NE(copy->GetGClfData(), nullptr);
        EXPECT_NE(copy->GetGClfData()->FindGlobalClf(QStringLiteral("Door -R-F"), QStringLiteral("Door -L-F"),
                                                     QString(), TRUE),
                  nullptr);
        // The total DLF is the diagonal eta entry divided by the modal density, so this one check
        // needs both arrays restored. For index 4 it is 0.05 intrinsic plus 0.0266 of outgoing
        // CLFs, 0.0766 in all.
        EXPECT_DOUBLE_EQ(copy->ExtractTotalDlf(QStringLiteral("Door -R-E"), 1u),
                         m->ExtractTotalDlf(QStringLiteral("Door -R-E"), 1u));
    });
}

// Off-diagonal entries are negative by convention. A value of zero or above is ignored and still
// returns 1, whereas a proper negative value aimed at an entry that is zero is refused with 0 and
// a message.
TEST_F(Hybrid, EtaEntryRules)
{
    CHSEAModelData* m = Make(kWaveNames);
    const double before = E(m, 0, 5, 2);
    // No coupling to write: taken as done, nothing changes.
    EXPECT_EQ(m->SetEtaEntry(0, 5, 2, 0.0), 1);
    EXPECT_EQ(m->SetEtaEntry(0, 5, 2, 0.5), 1);
    EXPECT_EQ(E(m, 0, 5, 2), before);
    EXPECT_TRUE(env.ui().Calls().empty());

    // Writing through DataValue goes around the rules of SetEtaEntry, which is how a test makes a
    // pair without coupling.
    m->GetEtaMatrix(1)->DataValue(1, 4, 1) = 0.0;
    EXPECT_EQ(m->SetEtaEntry(1, 4, 1, -0.25), 0);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    // The message names the source (column 1) before the receiver (row 4), the reverse of the
    // argument order of SetEtaEntry.
    EXPECT_EQ(env.ui().Calls()[0].text, FormatResString(7084, {QStringLiteral("Door -L-E"),
                                                                 QStringLiteral("Door -R-E"), m->GetFreq(1)}));
    EXPECT_EQ(E(m, 1, 4, 1), 0.0);
}

TEST_F(Hybrid, ThreeWaveClfUpdateScalesTheBlock)
{
    CHSEAModelData* m = Make(kWaveNames);
    m->SetClfConstraint(0);
    // The whole band is saved first because the update overwrites entries that the expected values
    // are computed from.
    std::vector<std::vector<double>> old(6, std::vector<double>(6));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            old[r][c] = E(m, 2, r, c);
    // Three times the old entry gives a block ratio of 3: -0.0216 becomes -0.0648 at band 2, where
    // the source density is 6.0.
    const double v = 3.0 * old[5][2];
    ASSERT_EQ(m->SetEtaEntry(2, 5, 2, v), 1);
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
            // Rows 3 to 5 are the right door's waves and columns 0 to 2 the left door's. The
            // diagonal and the opposite block lie outside and must keep their values.
            const bool inBlock = r >= 3 && c <= 2;
            EXPECT_NEAR(E(m, 2, r, c), inBlock ? 3.0 * old[r][c] : old[r][c], 1e-15) << r << ',' << c;
        }
    }
    // With the F-F constraint only the entry changes.
    m->SetClfConstraint(1);
    // Band 1 was not touched by the call above, so the neighbouring entry can be compared with the
    // fixture's own losses: -3.0 * 0.0025 = -0.0075.
    ASSERT_EQ(m->SetEtaEntry(1, 5, 2, -0.125), 1);
    EXPECT_EQ(E(m, 1, 5, 2), -0.125);
    EXPECT_EQ(E(m, 1, 4, 1), -losses[1].density[1] * losses[1].clf[1][4]);
}

// Mirroring swaps left and right, which turns the pair L-F to R-F into R-F to L-F. Both flexural
// entries receive the same eta value, but since their old values differ, each block is scaled by
// its own ratio.
TEST_F(Hybrid, ThreeWaveUpdateLogScalesBothMirroredBlocks)
{
    CHSEAModelData* m = Make(kWaveNames);
    m->SetClfConstraint(0);
    m->SetSymmetricCopy(TRUE);
    std::vector<std::vector<double>> old(6, std::vector<double>(6));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            old[r][c] = E(m, 0, r, c);
    // CLF from the left door's flexural wave to the right one's.
    CUpdateLog log;
    log.AddUpdate(QStringLiteral("Door -L-F"), QStringLiteral("Door -R-F"), tagUPDATE::kDirectClf, 0, 0.02);
    ASSERT_EQ(m->ApplyUpdateLog(&log), 1);
    // A CLF of 0.02 with source density 3.0 gives -0.06. The direct entry was -0.0108, a ratio of
    // about 5.56; the mirrored one was -6.0 * 0.0063 = -0.0378, a ratio of about 1.59.
    const double v = -losses[0].density[2] * 0.02;
    const double ratio = v / old[5][2];       // row R-F, column L-F
    const double mirrorRatio = v / old[2][5]; // row L-F, column R-F
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
            double expected = old[r][c];
            if (r >= 3 && c <= 2)
                expected *= ratio;
            // The two blocks share no entry, so no value is scaled twice.
            if (r <= 2 && c >= 3)
                expected *= mirrorRatio;
            EXPECT_NEAR(E(m, 0, r, c), expected, 1e-15) << r << ',' << c;
        }
    }
    // Reading back divides by the source density again: 0.06 / 3.0 = 0.02.
    EXPECT_NEAR(m->ExtractClf(QStringLiteral("Door -L-F"), QStringLiteral("Door -R-F"), 0u), 0.02, 1e-15);
}

TEST_F(Hybrid, ThreeWavePairNearTheTableStartSetsTheEntryAlone)
{
    // Flexural subsystems at indices 0 and 1: no block of three before them.
    CHSEAModelData* m = Make({"A-F", "B-F", "C-S", "C-E", "C-F"});
    m->SetClfConstraint(0);
    const double other = E(m, 0, 4, 0);
    // Counting back two places from index 1 or 0 would leave the table, so the entry is written
    // without scaling any neighbours.
    ASSERT_EQ(m->SetEtaEntry(0, 1, 0, -0.5), 1);
    EXPECT_EQ(E(m, 0, 1, 0), -0.5);
    // The receiver C-F does have two waves before it, but the source at index 1 does not. One side
    // without a full block is enough to fall back to the single entry.
    ASSERT_EQ(m->SetEtaEntry(0, 4, 1, -0.75), 1);
    EXPECT_EQ(E(m, 0, 4, 1), -0.75);
    EXPECT_EQ(E(m, 0, 4, 0), other);
}

// What the waves share is the intrinsic DLF, not the total: the total set on the flexural wave is
// reduced by its outgoing CLFs, and the remainder is given to the S and E waves of the same
// structure.
TEST_F(Hybrid, ThreeWaveTotalDlfGivesTheOtherWavesTheSameIntrinsicDlf)
{
    CHSEAModelData* m = Make(kWaveNames);
    m->SetDlfConstraint(0);
    ASSERT_EQ(m->SetTotalDlfEntry(1, 5, 0.2), 1);
    double out = 0.0;
    for (int j = 0; j < 6; ++j)
        out += j == 5 ? 0.0 : losses[1].clf[5][j];
    // The outgoing CLFs of index 5 sum to 0.0315, which leaves 0.1685; the fixture had started it
    // at 0.06.
    const double intrinsic = 0.2 - out;
    EXPECT_NEAR(m->ExtractTotalDlf(QStringLiteral("Door -R-F"), 1u), 0.2, 1e-14);
    EXPECT_NEAR(m->ExtractIntrinsicDlf(QStringLiteral("Door -R-F"), 1u), intrinsic, 1e-14);
    EXPECT_NEAR(m->ExtractIntrinsicDlf(QStringLiteral("Door -R-S"), 1u), intrinsic, 1e-14);
    EXPECT_NEAR(m->ExtractIntrinsicDlf(QStringLiteral("Door -R-E"), 1u), intrinsic, 1e-14);
    // The left door is another structure, so its waves keep the fixture's intrinsic DLF of 0.02.
    EXPECT_NEAR(m->ExtractIntrinsicDlf(QStringLiteral("Door -L-E"), 1u), losses[1].intrinsic[1], 1e-14);

    // A modal density of 0 leaves the other waves alone.
    const int nd = m->GetModalDensity(1)->GetIndex(QStringLiteral("Door -L-F"));
    m->GetModalDensity(1)->DataValue(0, nd) = 0.0;
    const double s = E(m, 0, 0, 0);
    ASSERT_EQ(m->SetTotalDlfEntry(0, 2, 0.3), 1);
    // The diagonal is density times total DLF, so zero density stores 0 whatever DLF is asked for,
    // and the call still returns 1.
    EXPECT_EQ(E(m, 0, 2, 2), 0.0);
    EXPECT_EQ(E(m, 0, 0, 0), s);
}

// Seven entries go in and four stay. Dropped are the pair whose mirror partner is not in the
// table, the value equal to the current one, and the unknown kind. The surviving entries keep
// their order and receive their old values.
TEST_F(Hybrid, UpdateLogWithMirroringAndDroppedEntries)
{
    CHSEAModelData* m = Make(kPairNames);
    m->SetSymmetricCopy(TRUE);
    const double currentRoof = m->ExtractTotalDlf(QStringLiteral("Roof-F"), 0u);
    CUpdateLog log;
    log.AddUpdate(QStringLiteral("Door -L-F"), QStringLiteral("Sill -L-F"), tagUPDATE::kDirectClf, 1, 0.05);
    log.AddUpdate(QStringLiteral("Door -L-F"), QStringLiteral("Hood -L-F"), tagUPDATE::kDirectClf, 1, 0.05); // no mirror
    log.AddUpdate(QStringLiteral("Roof-F"), QStringLiteral("Roof-F"), tagUPDATE::kTotalDlf, 0, currentRoof); // same
    log.AddUpdate(QStringLiteral("Sill -R-F"), QStringLiteral("Sill -R-F"), tagUPDATE::kTotalDlf, 2, 0.3);
    log.AddUpdate(QStringLiteral("Roof-F"), QStringLiteral("Door -L-F"), tagUPDATE::kEtaEntry, 0, -0.5);
    log.AddUpdate(QStringLiteral("Roof-F"), QStringLiteral("Door -L-F"), 9, 0, 1.0); // no such kind
    // A negative CLF would give a positive eta entry: nothing changes, yet the
    // entry counts as applied and stays.
    log.AddUpdate(QStringLiteral("Roof-F"), QStringLiteral("Sill -L-F"), tagUPDATE::kDirectClf, 0, -0.01);
    // Read before the log is applied, since this entry must come out unchanged from the negative
    // CLF.
    const double roofSill = E(m, 0, 3, 2);
    // The log records the old value while applying; this independent reading of 0.0014 is what it
    // is checked against.
    const double oldClf = m->ExtractClf(QStringLiteral("Door -L-F"), QStringLiteral("Sill -L-F"), 1u);

    const double roofSillClf = m->ExtractClf(QStringLiteral("Roof-F"), QStringLiteral("Sill -L-F"), 0u);

    ASSERT_EQ(m->ApplyUpdateLog(&log), 1);
    ASSERT_EQ(log.GetUpdateCount(), 4u);
    EXPECT_EQ(log.GetUpdateAt(0)->strSubsystem2, QStringLiteral("Sill -L-F"));
    EXPECT_NEAR(log.GetUpdateAt(0)->dOldValue, oldClf, 1e-15);
    EXPECT_EQ(log.GetUpdateAt(1)->strSubsystem1, QStringLiteral("Sill -R-F"));
    EXPECT_EQ(log.GetUpdateAt(2)->nKind, tagUPDATE::kEtaEntry);
    EXPECT_EQ(log.GetUpdateAt(3)->strSubsystem1, QStringLiteral("Roof-F"));
    EXPECT_EQ(log.GetUpdateAt(3)->dNewValue, -0.01);
    // Its old value is the fixture's CLF from index 2 to index 3: 0.001 * 3 + 0.0001 * 4.
    EXPECT_NEAR(roofSillClf, 0.0034, 1e-15);
    EXPECT_NEAR(log.GetUpdateAt(3)->dOldValue, 0.0034, 1e-15);

    EXPECT_NEAR(m->ExtractClf(QStringLiteral("Door -L-F"), QStringLiteral("Sill -L-F"), 1u), 0.05, 1e-15);
    // The mirrored pair gets the same eta entry.
    EXPECT_EQ(E(m, 1, 4, 1), E(m, 1, 3, 0));
    // Copying the eta entry instead of the CLF means that the mirrored CLF depends on the
    // densities: 0.05 * 1.5 / 3.0 = 0.025 at band 1.
    EXPECT_NEAR(m->ExtractClf(QStringLiteral("Door -R-F"), QStringLiteral("Sill -R-F"), 1u),
                0.05 * losses[1].density[0] / losses[1].density[1], 1e-15);
    // With no Hood -R-F in the model the direct change is not made either, so the CLF stays at
    // 0.0016.
    EXPECT_NEAR(m->ExtractClf(QStringLiteral("Door -L-F"), QStringLiteral("Hood -L-F"), 1u), losses[1].clf[0][5],
                1e-15);
    EXPECT_NEAR(m->ExtractTotalDlf(QStringLiteral("Sill -R-F"), 2u), 0.3, 1e-14);
    // For damping, the DLF itself is mirrored and not the diagonal entry. Both sides read 0.3
    // although their densities at band 2 are 8.0 and 10.0.
    EXPECT_NEAR(m->ExtractTotalDlf(QStringLiteral("Sill -L-F"), 2u), 0.3, 1e-14);
    EXPECT_EQ(E(m, 0, 3, 2), roofSill);
    EXPECT_EQ(E(m, 0, 0, 2), -0.5); // row Door -L-F, column Roof-F
    EXPECT_EQ(E(m, 0, 1, 2), -0.5); // and its mirror

    // A log whose entries all fail gives 0 and ends empty.
    CUpdateLog failing;
    failing.AddUpdate(QStringLiteral("Nowhere-F"), QStringLiteral("Roof-F"), tagUPDATE::kDirectClf, 0, 0.1);
    EXPECT_EQ(m->ApplyUpdateLog(&failing), 0);
    EXPECT_EQ(failing.GetUpdateCount(), 0u);
    CUpdateLog empty;
    // An empty log counts as success, unlike a log that held entries and lost them all, or a null
    // pointer.
    EXPECT_EQ(m->ApplyUpdateLog(&empty), 1);
    EXPECT_EQ(m->ApplyUpdateLog(nullptr), 0);
}

// Here the mirror partners exist but cannot be written, unlike the Hood pair in the test above,
// where the partner is missing. The direct change then stands and its log entry is kept.
TEST_F(Hybrid, UpdateLogKeepsAnEntryWhoseOwnChangeWasMadeThoughItsMirrorFails)
{
    CHSEAModelData* m = Make(kPairNames);
    m->SetSymmetricCopy(TRUE);
    // The mirrored direct pair has no coupling at band 1: row Sill -R-F (4), column Door -R-F (1).
    m->GetEtaMatrix(1)->DataValue(1, 4, 1) = 0.0;
    // The mirrored global pair holds one band only, so band 2 cannot be written there.
    CMElement* common = m->GetGClfData()->GetOrAddCommonGroup();
    // Created with a single band, so the mirrored write at band 2 has no place to go.
    common->AddChild(new CZuClfFunc(QString(), QStringLiteral("Sill -R-F"), QStringLiteral("Roof-F"), 1, common,
                                    CGClfData::kKindClf));
    const double oldClf = m->ExtractClf(QStringLiteral("Door -L-F"), QStringLiteral("Sill -L-F"), 1u);

    CUpdateLog log;
    log.AddUpdate(QStringLiteral("Door -L-F"), QStringLiteral("Sill -L-F"), tagUPDATE::kDirectClf, 1, 0.05);
    log.AddUpdate(QStringLiteral("Sill -L-F"), QStringLiteral("Roof-F"), tagUPDATE::kGlobalClf, 2, 0.004);
    ASSERT_EQ(m->ApplyUpdateLog(&log), 1);

    // Both changes were made, so both entries stay in the log.
    EXPECT_NEAR(m->ExtractClf(QStringLiteral("Door -L-F"), QStringLiteral("Sill -L-F"), 1u), 0.05, 1e-15);
    EXPECT_EQ(m->GetGClfData()->ExtractGlobalClf(QStringLiteral("Sill -L-F"), QStringLiteral("Roof-F"), 2, QString()),
              0.004);
    ASSERT_EQ(log.GetUpdateCount(), 2u);
    EXPECT_EQ(log.GetUpdateAt(0)->nKind, tagUPDATE::kDirectClf);
    EXPECT_NEAR(log.GetUpdateAt(0)->dOldValue, oldClf, 1e-15);
    EXPECT_EQ(log.GetUpdateAt(1)->nKind, tagUPDATE::kGlobalClf);
    // The mirrors are left as they were; the zero coupling was told.
    EXPECT_EQ(E(m, 1, 4, 1), 0.0);
    // One message is expected in total: the zero coupling is reported, the failed global mirror is
    // not.
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, FormatResString(7084, {QStringLiteral("Door -R-F"),
                                                                 QStringLiteral("Sill -R-F"), m->GetFreq(1)}));
}

// The model starts without a function for this pair, so the update has to create it. Roof-F has no
// side and stays itself in the mirrored pair, and the value is copied as it is, without rescaling
// by density.
TEST_F(Hybrid, GlobalClfUpdateMakesAndMirrorsTheFunction)
{
    CHSEAModelData* m = Make(kPairNames);
    m->SetSymmetricCopy(TRUE);
    CUpdateLog log;
    log.AddUpdate(QStringLiteral("Sill -L-F"), QStringLiteral("Roof-F"), tagUPDATE::kGlobalClf, 2, 0.004);
    ASSERT_EQ(m->ApplyUpdateLog(&log), 1);
    CGClfData* g = m->GetGClfData();
    EXPECT_EQ(g->ExtractGlobalClf(QStringLiteral("Sill -L-F"), QStringLiteral("Roof-F"), 2, QString()), 0.004);
    EXPECT_EQ(g->ExtractGlobalClf(QStringLiteral("Sill -R-F"), QStringLiteral("Roof-F"), 2, QString()), 0.004);
    // A function holds both directions; the update fills the one named in the log and leaves the
    // reverse at 0.
    EXPECT_EQ(g->ExtractGlobalClf(QStringLiteral("Roof-F"), QStringLiteral("Sill -L-F"), 2, QString()), 0.0);
    // The same value again changes nothing and is dropped.
    CUpdateLog again;
    again.AddUpdate(QStringLiteral("Sill -L-F"), QStringLiteral("Roof-F"), tagUPDATE::kGlobalClf, 2, 0.004);
    // The result is 0 because the single entry was dropped, the same answer as for a log whose
    // entries all failed.
    EXPECT_EQ(m->ApplyUpdateLog(&again), 0);
}

// The solve matrix is the eta matrix with each applicable global CLF, times its source density,
// subtracted from the off-diagonal entry. Functions placed directly in the container apply for any
// source here, those in a group when that group's subsystem is the source.
TEST_F(Hybrid, SolveMatrixAddsGlobalClfsAndDoesNotAccumulate)
{
    CHSEAModelData* m = Make({"A-F", "B-F", "C-"});
    CGClfData* g = m->GetGClfData();
    auto* direct = new CZuClfFunc(QStringLiteral("d"), QStringLiteral("A-F"), QStringLiteral("B-F"), 3, g, 36);
    g->AddChild(direct);
    CMElement* groupC = g->AddGroup(QStringLiteral("C-"));
    auto* inGroup = new CZuClfFunc(QStringLiteral("g"), QStringLiteral("B-F"), QStringLiteral("C-"), 3, groupC, 36);
    groupC->AddChild(inGroup);
    for (int b = 0; b < 3; ++b) {
        direct->DataValue(b, 0) = 0.01;  // A to B
        direct->DataValue(b, 1) = 0.02;  // B to A
        inGroup->DataValue(b, 0) = 0.03; // B to C
        inGroup->DataValue(b, 1) = 0.0;  // C to B: 1e-20 stands in
    }
    auto n = [&](int b, int i) { return losses[static_cast<std::size_t>(b)].density[static_cast<std::size_t>(i)]; };

    // Source C: its group and the direct functions (nothing measured).
    CZuMatFunc* s = m->GetSolveMatrix(QStringLiteral("C"));
    ASSERT_NE(s, nullptr);
    for (int b = 0; b < 3; ++b) {
        // At band 0 this is -0.0012 - 1.0 * 0.01 = -0.0112; column 0 of the function feeds the
        // entry with A as source.
        EXPECT_NEAR(s->DataValue(b, 1, 0), E(m, b, 1, 0) - n(b, 0) * 0.01, 1e-15);
        EXPECT_NEAR(s->DataValue(b, 0, 1), E(m, b, 0, 1) - n(b, 1) * 0.02, 1e-15);
        EXPECT_NEAR(s->DataValue(b, 2, 1), E(m, b, 2, 1) - n(b, 1) * 0.03, 1e-15);
        EXPECT_NEAR(s->DataValue(b, 1, 2), E(m, b, 1, 2) - n(b, 2) * 1e-20, 1e-15);
        // The diagonal is taken over as it is; adding global CLFs does not raise the source's own
        // loss term.
        EXPECT_EQ(s->DataValue(b, 0, 0), E(m, b, 0, 0));
    }
    // Source A: no group; the group of C is not added, and nothing is kept
    // from the first call.
    CZuMatFunc* s2 = m->GetSolveMatrix(QStringLiteral("A"));
    // Both calls return the same object, so values needed from the first result must be read
    // before the second call overwrites them.
    EXPECT_EQ(s2, s);
    EXPECT_EQ(s2->DataValue(1, 2, 1), E(m, 1, 2, 1));
    EXPECT_NEAR(s2->DataValue(1, 1, 0), E(m, 1, 1, 0) - n(1, 0) * 0.01, 1e-15);
}

TEST_F(Hybrid, MeasuredFilterAsksTheRootProject)
{
    CVARNOProject root;
    project.SetRoot(&root);
    // The measured list holds plain names without a wave suffix, while the model's own table has
    // B-F.
    root.GetSubsystemTable()->Add(QStringLiteral("B"));
    CHSEAModelData* m = Make({"A-F", "B-F", "C-"});
    auto* direct = new CZuClfFunc(QStringLiteral("d"), QStringLiteral("A-F"), QStringLiteral("B-F"), 3,
                                  m->GetGClfData(), 36);
    m->GetGClfData()->AddChild(direct);
    for (int b = 0; b < 3; ++b) {
        direct->DataValue(b, 0) = 0.01;
        direct->DataValue(b, 1) = 0.02;
    }
    auto n = [&](int b, int i) { return losses[static_cast<std::size_t>(b)].density[static_cast<std::size_t>(i)]; };
    // B is measured and not the source: its direction is replaced by 1e-20.
    CZuMatFunc* s = m->GetSolveMatrix(QStringLiteral("C"));
    EXPECT_NEAR(s->DataValue(0, 1, 0), E(m, 0, 1, 0) - n(0, 0) * 0.01, 1e-15);
    // B to A is cut to 1e-20 while A to B above keeps its 0.01: the filter looks at the source of
    // each direction, not at the pair.
    EXPECT_NEAR(s->DataValue(0, 0, 1), E(m, 0, 0, 1) - n(0, 1) * 1e-20, 1e-15);
    // As the source, B's direction is used.
    s = m->GetSolveMatrix(QStringLiteral("B"));
    // At band 0 this is -0.0042 - 2.0 * 0.02 = -0.0442.
    EXPECT_NEAR(s->DataValue(0, 0, 1), E(m, 0, 0, 1) - n(0, 1) * 0.02, 1e-15);
    // The root is a local object and dies before the fixture's project, so the pointer must be
    // cleared first.
    project.SetRoot(nullptr);
}

TEST_F(Hybrid, CreateGlobalClfsSwitchesOffMeasuredCouplings)
{
    // In TypedProject, a type code below 5 makes a plain name end in "-F" and a higher one in "-",
    // so A becomes A-F and C becomes C-, matching the model's table.
    project.types = {{"A", 1}, {"B", 1}, {"C", 6}, {"D", 1}};
    CHSEAModelData* m = Make({"A-F", "B-F", "C-", "D-F"});
    // No coupling between B and D.
    for (int b = 0; b < 3; ++b) {
        const double nB = losses[b].density[1], nD = losses[b].density[3];
        m->GetEtaMatrix(1)->DataValue(b, 3, 1) = 0.0;
        m->GetEtaMatrix(1)->DataValue(b, 1, 3) = 0.0;
        // The diagonal includes the outgoing CLFs, so removing a coupling must lower it too, or
        // the intrinsic DLF would appear to rise. For B at band 0 this takes off 2.0 * 0.0024 =
        // 0.0048.
        m->GetEtaMatrix(1)->DataValue(b, 1, 1) -= nB * losses[b].clf[1][3];
        m->GetEtaMatrix(1)->DataValue(b, 3, 3) -= nD * losses[b].clf[3][1];
    }
    m->GetGClfData()->GetOrCreateGlobalClf(QStringLiteral("A-F"), QStringLiteral("B-F"), 1, nullptr)
        ->DataValue(1, 0) = 0.5;
    CZuSubsystemTable measured;
    for (const char* s : {"A", "B", "D"})
        measured.Add(QString::fromLatin1(s));
    CZuSubsystemTable list;
    for (const char* s : {"A", "B", "C", "D"})
        list.Add(QString::fromLatin1(s));
    m->CreateConnectionInfo(&list);
    ASSERT_EQ(m->CreateGlobalClfs(QStringLiteral("C"), &measured), 1);
    for (UINT b = 0; b < 3; ++b) {
        // Couplings between measured subsystems drop to 1e-20 instead of 0, which keeps them
        // distinct from a missing coupling such as B to D, still exactly 0 below.
        EXPECT_NEAR(m->ExtractClf(QStringLiteral("A-F"), QStringLiteral("B-F"), b), 1e-20, 1e-30);
        EXPECT_NEAR(m->ExtractClf(QStringLiteral("D-F"), QStringLiteral("A-F"), b), 1e-20, 1e-30);
        EXPECT_EQ(m->ExtractClf(QStringLiteral("B-F"), QStringLiteral("D-F"), b), 0.0);
        // C is the source and not in the measured list, so its coupling with A keeps the value
        // 0.0013.
        EXPECT_NEAR(m->ExtractClf(QStringLiteral("A-F"), QStringLiteral("C-"), b), losses[b].clf[0][2], 1e-15);
    }
    EXPECT_EQ(m->GetGClfData()->ExtractGlobalClf(QStringLiteral("A-F"), QStringLiteral("B-F"), 1, QString()), 1e-20);
    EXPECT_EQ(m->GetGClfData()->ExtractGlobalClf(QStringLiteral("A-F"), QStringLiteral("B-F"), 0, QString()), 0.0);

    CHSEAModelData bare(nullptr, &project, 0, 0, FALSE, FALSE);
    // This model was given neither an eta matrix nor a global CLF container, and the call answers
    // 0.
    EXPECT_EQ(bare.CreateGlobalClfs(QStringLiteral("C"), &measured), 0);
}

TEST_F(Hybrid, ConnectionFlagsMarkGlobalClfs)
{
    project.types = {{"A", 1}, {"B", 1}, {"C", 6}};
    CHSEAModelData* m = Make({"A-F", "B-F", "C-"});
    CGClfData* g = m->GetGClfData();
    auto* strong = new CZuClfFunc(QStringLiteral("s"), QStringLiteral("A-F"), QStringLiteral("C-"), 3, g, 36);
    auto* weak = new CZuClfFunc(QStringLiteral("w"), QStringLiteral("B-F"), QStringLiteral("C-"), 3, g, 36);
    g->AddChild(strong);
    g->AddChild(weak);
    // The two values sit on either side of the limit: exactly 1e-20 counts as a global CLF,
    // 0.9e-20 does not.
    strong->DataValue(0, 0) = 1e-20;
    weak->DataValue(0, 0) = 0.9e-20;
    CZuSubsystemTable list;
    for (const char* s : {"A", "B", "C"})
        list.Add(QString::fromLatin1(s));
    ASSERT_EQ(m->CreateConnectionInfo(&list), 1);
    // 0x01 marks the connection and 0x10 a global CLF in that direction and band. The reverse
    // direction and band 1 hold no such value and show 0x01 alone.
    EXPECT_EQ(m->GetConnectionFlag(0, 2, 0), 0x11);
    EXPECT_EQ(m->GetConnectionFlag(2, 0, 0), 0x01);
    EXPECT_EQ(m->GetConnectionFlag(0, 2, 1), 0x01);
    EXPECT_EQ(m->GetConnectionFlag(1, 2, 0), 0x01);
    EXPECT_EQ(strong->GetKind(), ElementKind::ConnectedGlobalClf);
    // Building the connection info also renames the function from "s" to a text made from its two
    // subsystems.
    EXPECT_EQ(strong->GetName(), FormatResString(7026, {QStringLiteral("A-F"), QStringLiteral("C-")}));
}

TEST_F(Hybrid, TextImportReplacesTheGlobalClfContainer)
{
    CHSEAModelData* m = Make(kPairNames);
    // Passing the model fills the new function with the model's own CLF at band 1, 0.0036, which
    // the last check finds again after the import.
    m->GetGClfData()->GetOrCreateGlobalClf(QStringLiteral("Roof-F"), QStringLiteral("Hood -L-F"), 1, m);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    CStdioFile out(&buffer);
    ASSERT_EQ(m->Export(out), 1);
    buffer.seek(0);
    CStdioFile in(&buffer);
    CHSEAModelData copy(nullptr, &project, 0, 0, FALSE, FALSE);
    // The target already has a container before the import, so one that was added instead of
    // replaced would make the count 2.
    copy.AddChild(new CGClfData(&copy, 0, 100.0, 160.0));
    ASSERT_EQ(copy.Import(in), 1);
    CMElementList containers;
    copy.Find(ElementKind::GlobalClfData, containers, TRUE);
    EXPECT_EQ(containers.GetSize(), 1);
    EXPECT_EQ(copy.GetSubsystemTable()->Names(), kPairNames);
    EXPECT_NEAR(copy.GetGClfData()->ExtractGlobalClf(QStringLiteral("Roof-F"), QStringLiteral("Hood -L-F"), 1, QString()),
                losses[1].clf[2][5], 1e-15);
}

TEST_F(Hybrid, DumpOfAModelWithoutGlobalClfs)
{
    CHSEAModelData m(nullptr, &project, 0, 0, FALSE, FALSE);
    m.SetFreqInfo(0, 100.0, 160.0);
    SetNames(m, {"Dpr Housing Up -L-F", "Sub Frame Fr Ctr-F"});
    std::vector<Losses> l;
    for (int b = 0; b < 3; ++b)
        l.push_back(MakeLosses(2, b));
    FillModel(m, l);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    CStdioFile out(&buffer);
    ASSERT_EQ(m.WriteData(&out, QString()), 1);
    const QString text = QString::fromUtf8(buffer.data());
    EXPECT_TRUE(text.startsWith(QStringLiteral("##### ETA MATRIX #####\r\n\r\n\tDpr Housing Up -L-F\t")));
    EXPECT_FALSE(text.contains(QStringLiteral("GCLF")));
    // The first diagonal entry is 1.0 * (0.01 + 0.0012) = 0.0112, written as 1.120000e-02 after
    // the row's name and a tab.
    const QString expected = Sprintf(QStringLiteral("Dpr Housing Up -L-F\t%e"), {m.GetEtaMatrix(1)->DataValue(0, 0, 0)});
    EXPECT_TRUE(text.contains(expected)) << text.toStdString();

    m.AddChild(new CGClfData(&m, 0, 100.0, 160.0));
    QBuffer b2;
    b2.open(QIODevice::ReadWrite);
    CStdioFile out2(&b2);
    ASSERT_EQ(m.WriteData(&out2, QString()), 1);
    // The subsystem table holds the left part alone, yet once a container is present the dump has
    // a line for its right-hand partner too.
    EXPECT_TRUE(QString::fromUtf8(b2.data()).contains(QStringLiteral("\r\nDpr Housing Up -R-F\r\n")));
}

} // namespace
