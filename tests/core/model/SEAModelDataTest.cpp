// The SEA model base: extractions from the eta matrix, connection flags,
// the text form, the 1 W response cache and the archive form.
#include "ModelFixtures.h"

#include "core/elements/StdioFile.h"
#include "core/model/SEAModelData.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace model_test;
using testing_support::Bytes;
using testing_support::TestEnvironment;

namespace {

// Compares what the model gives back with loss factors chosen by hand: BandLosses supplies them
// per band, the fixture fills a three-subsystem, three-band model with them, and the tests read
// them through the Extract calls. Each test gets a newly built project and model, so it may
// overwrite matrix entries or densities freely. The order of these names is the subsystem index
// used with the loss tables and data functions: A-F is 0, B-F is 1 and C- is 2. The text and
// archive tests write one model, read it into another and compare the derived values.
const QStringList kNames = {"A-F", "B-F", "C-"};

// Band b: densities, intrinsic DLFs and CLFs chosen by hand.
Losses BandLosses(int b)
{
    // Bands 0, 1 and 2 give s = 1, 2 and 3, so the scaled values reveal a wrong band index. At
    // band 1 the densities are 4, 4 and 2.5.
    const double s = 1.0 + b;
    Losses l;
    l.density = {2.0 * s, 4.0, 5.0 / s};
    l.intrinsic = {0.05, 0.04 / s, 0.01};
    // Row is the source and column the receiver. At band 0 density times CLF is equal both ways (A
    // to B: 2 * 0.01, B to A: 4 * 0.005), but at band 1 it is 0.08 against 0.02. Each direction
    // must therefore come from its own matrix entry and cannot be derived from the opposite one.
    l.clf = {{0.0, 0.01 * s, 0.002}, {0.005, 0.0, 0.003 * s}, {0.0008, 0.0024, 0.0}};
    return l;
}

class SeaModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        project.types = {{"A", 1}, {"B", 2}, {"C", 6}};
        // The range from 100 to 160 yields three bands, and the loops and the bands vector below
        // count on that.
        model = new CSEAModelData(QStringLiteral("M"), &project, ElementKind::AnalyticalModel, 0, 100.0, 160.0);
        project.AddChild(model);
        SetNames(*model, kNames);
        for (int b = 0; b < 3; ++b)
            bands.push_back(BandLosses(b));
        FillModel(*model, bands);
    }

    // Declared first and therefore destroyed last, so the environment outlives the project and its
    // model.
    TestEnvironment env;
    TypedProject project;
    CSEAModelData* model = nullptr;
    std::vector<Losses> bands;
};

TEST_F(SeaModel, ValueFormsGiveBackTheLossFactors)
{
    ASSERT_EQ(model->GetFreqCount(), 3);
    for (UINT b = 0; b < 3; ++b) {
        const Losses& l = bands[b];
        for (int i = 0; i < 3; ++i) {
            const QString ni = kNames[i];
            double out = 0.0;
            for (int j = 0; j < 3; ++j) {
                if (i == j)
                    continue;
                // The outgoing CLFs are summed because the total DLF is the intrinsic one plus all
                // of them. For A at band 0 that is 0.05 + 0.01 + 0.002 = 0.062, and the CLF of A
                // to itself is then -0.062.
                out += l.clf[i][j];
                EXPECT_NEAR(model->ExtractClf(ni, kNames[j], b), l.clf[i][j], 1e-15) << b << i << j;
            }
            EXPECT_NEAR(model->ExtractTotalDlf(ni, b), l.intrinsic[i] + out, 1e-15);
            EXPECT_NEAR(model->ExtractIntrinsicDlf(ni, b), l.intrinsic[i], 1e-15);
            EXPECT_DOUBLE_EQ(model->ExtractModalDensity(ni, b), l.density[i]);
            EXPECT_DOUBLE_EQ(model->ExtractWaveNumber(ni, b), 10.0 * (b + 1) + i);
            // CLF of a subsystem to itself: the negative total DLF.
            EXPECT_NEAR(model->ExtractClf(ni, ni, b), -(l.intrinsic[i] + out), 1e-15);
        }
    }
    EXPECT_TRUE(env.ui().Calls().empty());
}

TEST_F(SeaModel, ArrayFormsMatchValueFormsAndRefuseTooManyBands)
{
    double v[4] = {7, 7, 7, 7};
    ASSERT_EQ(model->ExtractClf(QStringLiteral("B-F"), QStringLiteral("C-"), v, 3), 1);
    for (int b = 0; b < 3; ++b)
        EXPECT_NEAR(v[b], bands[b].clf[1][2], 1e-15);
    // Four bands are asked of a model that has three. The calls must return 0 before writing
    // anything, which the untouched sevens prove.
    double w[4] = {7, 7, 7, 7};
    EXPECT_EQ(model->ExtractClf(QStringLiteral("A-F"), QStringLiteral("B-F"), w, 4), 0);
    EXPECT_EQ(model->ExtractTotalDlf(QStringLiteral("A-F"), w, 4), 0);
    EXPECT_EQ(model->ExtractIntrinsicDlf(QStringLiteral("A-F"), w, 4), 0);
    EXPECT_EQ(model->ExtractModalDensity(QStringLiteral("A-F"), w, 4), 0);
    EXPECT_EQ(model->ExtractWaveNumber(QStringLiteral("A-F"), w, 4), 0);
    for (double x : w)
        EXPECT_EQ(x, 7.0);
    ASSERT_EQ(model->ExtractIntrinsicDlf(QStringLiteral("C-"), v, 3), 1);
    EXPECT_NEAR(v[2], 0.01, 1e-15);
}

TEST_F(SeaModel, OutOfRangeBandsAndUnknownNames)
{
    // The valid bands are 0 to 2, so 3 is the first one outside.
    EXPECT_EQ(model->ExtractClf(QStringLiteral("A-F"), QStringLiteral("B-F"), 3u), kZuNoValue);
    EXPECT_EQ(model->ExtractIntrinsicDlf(QStringLiteral("A-F"), 3u), kZuNoValue);
    // The total DLF answers a band outside the range with 0.0 and not with kZuNoValue, so a caller
    // testing for the marker does not recognize this case.
    EXPECT_EQ(model->ExtractTotalDlf(QStringLiteral("A-F"), 3u), 0.0);
    // The modal density and wave number forms check the band as well.
    EXPECT_EQ(model->ExtractModalDensity(QStringLiteral("A-F"), 3u), kZuNoValue);
    EXPECT_EQ(model->ExtractWaveNumber(QStringLiteral("A-F"), 99u), kZuNoValue);
    // A band outside the range is reported through the return value alone, without a message.
    EXPECT_TRUE(env.ui().Calls().empty());

    EXPECT_EQ(model->ExtractClf(QStringLiteral("X-F"), QStringLiteral("B-F"), 0u), kZuNoValue);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    // An unknown name brings up a message as well as the marker value. The expected text is built
    // from the resource, so rewording the resource does not break the test.
    EXPECT_EQ(env.ui().Calls()[0].text, FormatResString(11611, {QStringLiteral("X-F")}));
    EXPECT_EQ(model->ExtractModalDensity(QStringLiteral("X-F"), 0u), kZuNoValue);
    EXPECT_EQ(env.ui().Calls().size(), 1u); // silently
}

TEST_F(SeaModel, ZeroModalDensityGivesNoValueInsteadOfDividingByZero)
{
    CZuVecFunc* nd = model->GetModalDensity(1);
    // The CLF is the negative matrix entry divided by the density of the source, and the DLF forms
    // give no value at this band either. Zero at band 1 for C therefore affects everything that
    // starts from C at that band.
    nd->DataValue(1, 2) = 0.0; // C- has no modes at band 1
    EXPECT_EQ(model->ExtractClf(QStringLiteral("C-"), QStringLiteral("A-F"), 1u), kZuNoValue);
    EXPECT_EQ(model->ExtractTotalDlf(QStringLiteral("C-"), 1u), kZuNoValue);
    EXPECT_EQ(model->ExtractIntrinsicDlf(QStringLiteral("C-"), 1u), kZuNoValue);
    double v[3] = {};
    // The array form still succeeds. The band without modes gets the marker, while its neighbours
    // are computed as usual.
    ASSERT_EQ(model->ExtractClf(QStringLiteral("C-"), QStringLiteral("B-F"), v, 3), 1);
    EXPECT_NEAR(v[0], bands[0].clf[2][1], 1e-15);
    EXPECT_EQ(v[1], kZuNoValue);
    EXPECT_NEAR(v[2], bands[2].clf[2][1], 1e-15);
    // The other direction divides by the density of A.
    EXPECT_NEAR(model->ExtractClf(QStringLiteral("A-F"), QStringLiteral("C-"), 1u), bands[1].clf[0][2], 1e-15);
}

TEST_F(SeaModel, ElementFormsAreChildrenRefreshedOnEveryCall)
{
    // A pair of equal names has no CLF function, although the value form accepts it and gives the
    // negative total DLF.
    EXPECT_EQ(model->ExtractClf(QStringLiteral("A-F"), QStringLiteral("A-F")), nullptr);
    auto* f = dynamic_cast<CZuClfFunc*>(model->ExtractClf(QStringLiteral("A-F"), QStringLiteral("B-F")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetKind(), ElementKind::ClfFunction);
    EXPECT_EQ(f->GetName(), FormatResString(11608, {QStringLiteral("A-F"), QStringLiteral("B-F")}));
    // One function holds both directions, with the column named after the source: A-F carries the
    // CLF from A to B, and B-F the one from B to A.
    EXPECT_NEAR(f->DataValue(1, f->GetIndex(QStringLiteral("A-F"))), bands[1].clf[0][1], 1e-15);
    EXPECT_NEAR(f->DataValue(1, f->GetIndex(QStringLiteral("B-F"))), bands[1].clf[1][0], 1e-15);
    EXPECT_DOUBLE_EQ(f->DataIndex(2), model->GetFreq(2));
    const int children = model->GetChildCount();
    // A deliberately wrong value shows whether the next call recalculates or merely hands back the
    // old function.
    f->DataValue(0, 0) = 99.0;
    // Asking with the names swapped must find the same child and refill it. The pair is thus
    // matched regardless of order, and no second child is added.
    auto* again = model->ExtractClf(QStringLiteral("B-F"), QStringLiteral("A-F"));
    EXPECT_EQ(again, f);
    EXPECT_EQ(model->GetChildCount(), children);
    EXPECT_NEAR(f->DataValue(0, f->GetIndex(QStringLiteral("A-F"))), bands[0].clf[0][1], 1e-15);

    auto* t = dynamic_cast<CZuDlfFunc*>(model->ExtractTotalDlf(QStringLiteral("C-")));
    auto* in = dynamic_cast<CZuDlfFunc*>(model->ExtractIntrinsicDlf(QStringLiteral("C-")));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(t->GetKind(), ElementKind::TotalDlf);
    EXPECT_EQ(in->GetKind(), ElementKind::IntrinsicDlf);
    EXPECT_NEAR(in->DataValue(2), 0.01, 1e-15);
    // Intrinsic 0.01 plus the outgoing 0.0008 and 0.0024 gives 0.0132.
    EXPECT_NEAR(t->DataValue(2), 0.01 + 0.0008 + 0.0024, 1e-15);
    EXPECT_EQ(model->ExtractTotalDlf(QStringLiteral("C-")), t);
}

TEST_F(SeaModel, ConnectionThresholdIsOneInTenToTheFifteen)
{
    // CLF from A to B at band 0 just at the threshold, from A to C just below.
    CZuMatFunc* eta = model->GetEtaMatrix(1);
    const double n0 = bands[0].density[0];
    // The entry is the negative CLF times the source density, stored with the receiver before the
    // source. With density 2 this is -2e-15, which gives a CLF of exactly 1e-15 and counts as
    // connected; the next line gives 0.99e-15 and does not.
    eta->DataValue(0, 1, 0) = -1e-15 * n0;
    eta->DataValue(0, 2, 0) = -0.99e-15 * n0;
    // The list holds plain subsystem names, which the model has to match to its own names with a
    // wave suffix, such as A to A-F.
    CZuSubsystemTable list;
    for (const char* n : {"A", "B", "C"})
        list.Add(QString::fromLatin1(n));
    ASSERT_EQ(model->CreateConnectionInfo(&list), 1);
    EXPECT_EQ(model->GetConnectionFlag(1, 0, 0), 1);
    EXPECT_EQ(model->GetConnectionFlag(2, 0, 0), 0);
    // The change was made at band 0 only. At band 1 the CLF from A to C is still 0.002, so the
    // flags are kept per band.
    EXPECT_EQ(model->GetConnectionFlag(2, 0, 1), 1);
    EXPECT_EQ(model->GetConnectionFlag(0, 0, 0), 1); // the diagonal counts too
}

TEST_F(SeaModel, ConnectionUpdateFailsForNameOutsideTheModel)
{
    CZuSubsystemTable list;
    list.Add(QStringLiteral("A"));
    list.Add(QStringLiteral("Roof"));
    // One name that cannot be matched makes the whole call fail, even though A is known.
    EXPECT_EQ(model->CreateConnectionInfo(&list), 0);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_TRUE(env.ui().Calls()[0].text.contains(QStringLiteral("Roof")));
}

TEST_F(SeaModel, TextRoundTripKeepsStructuresAndAcousticSpacesAndValues)
{
    // Flexural ("-F") and acoustic ("-") names both stay in the data's table.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    CStdioFile out(&buffer);
    ASSERT_EQ(model->Export(out), 1);
    // Writing leaves the position at the end, so without going back the import would find no text.
    buffer.seek(0);
    CStdioFile in(&buffer);
    // Created without a usable band range, so the three bands found afterwards must come from the
    // text.
    CSEAModelData copy(QString(), &project, ElementKind::AnalyticalModel, -1, 0.0, 0.0);
    ASSERT_EQ(copy.Import(in), 1);
    EXPECT_EQ(copy.GetSubsystemTable()->Names(), (QStringList{"A-F", "B-F", "C-"}));
    EXPECT_EQ(copy.GetFreqCount(), 3);
    ASSERT_NE(copy.GetEtaMatrix(1), nullptr);
    for (UINT b = 0; b < 3; ++b) {
        EXPECT_NEAR(copy.ExtractClf(QStringLiteral("B-F"), QStringLiteral("C-"), b), bands[b].clf[1][2], 1e-15);
        EXPECT_DOUBLE_EQ(copy.GetEtaMatrix(1)->DataIndex(static_cast<int>(b)), model->GetFreq(static_cast<int>(b)));
    }
    // The fixture's wave numbers follow 10 * (band + 1) + index, which is 20 + 2 for C- at band 1.
    EXPECT_DOUBLE_EQ(copy.ExtractWaveNumber(QStringLiteral("C-"), 1), 21.0 + 1.0);
}

TEST_F(SeaModel, TextImportDropsTheInPlaneWavesOfAThreeWaveStructure)
{
    // A floor with three waves (in-plane "-E" and "-S" before the flexural
    // "-F"), a roof and a cabin; the import keeps one name per subsystem.
    project.types = {{"Floor", 1}, {"Roof", 1}, {"Cabin", 6}};
    CSEAModelData three(QStringLiteral("T"), &project, ElementKind::AnalyticalModel, 0, 100.0, 160.0);
    SetNames(three, {"Floor-E", "Floor-S", "Floor-F", "Roof-F", "Cabin-"});
    // Band b: Floor-F -> Cabin- 0.01 (b + 1), Cabin- -> Floor-F 0.002, damping 0.01 everywhere.
    std::vector<Losses> losses;
    for (int b = 0; b < 3; ++b) {
        Losses l;
        l.density = {0.5, 0.7, 1.0 + b, 2.0, 3.0 * (b + 1)};
        l.intrinsic = std::vector<double>(5, 0.01);
        l.clf = std::vector<std::vector<double>>(5, std::vector<double>(5, 0.0));
        // Index 2 is Floor-F and index 4 is Cabin-. After the import they are at 0 and 2, so
        // matrix rows, columns and densities have to be dropped together with the names, or the
        // values below would belong to other subsystems.
        l.clf[2][4] = 0.01 * (b + 1);
        l.clf[4][2] = 0.002;
        losses.push_back(l);
    }
    FillModel(three, losses);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    CStdioFile out(&buffer);
    ASSERT_EQ(three.Export(out), 1);
    buffer.seek(0);
    CStdioFile in(&buffer);
    CSEAModelData copy(QString(), &project, ElementKind::AnalyticalModel, -1, 0.0, 0.0);
    ASSERT_EQ(copy.Import(in), 1);
    EXPECT_EQ(copy.GetSubsystemTable()->Names(), (QStringList{"Floor-F", "Roof-F", "Cabin-"}));
    for (UINT b = 0; b < 3; ++b) {
        EXPECT_NEAR(copy.ExtractClf(QStringLiteral("Floor-F"), QStringLiteral("Cabin-"), b), 0.01 * (b + 1), 1e-15);
        EXPECT_NEAR(copy.ExtractClf(QStringLiteral("Cabin-"), QStringLiteral("Floor-F"), b), 0.002, 1e-15);
        // The total for the cabin is its damping of 0.01 plus 0.002 towards the floor.
        EXPECT_NEAR(copy.ExtractTotalDlf(QStringLiteral("Cabin-"), b), 0.012, 1e-15);
        EXPECT_DOUBLE_EQ(copy.ExtractModalDensity(QStringLiteral("Cabin-"), b), 3.0 * (b + 1));
    }
    // The connection list of the three subsystems is complete: no message.
    CZuSubsystemTable list;
    for (const char* n : {"Floor", "Roof", "Cabin"})
        list.Add(QString::fromLatin1(n));
    // Earlier messages are removed so that the check below concerns the connection list alone.
    env.ui().Clear();
    ASSERT_EQ(copy.CreateConnectionInfo(&list), 1);
    EXPECT_TRUE(env.ui().Calls().empty());
    EXPECT_EQ(copy.GetConnectionFlag(0, 2, 0), 1); // Floor and cabin are coupled
    EXPECT_EQ(copy.GetConnectionFlag(1, 2, 0), 0); // roof and cabin are not
}

TEST_F(SeaModel, ImportLeavesNoPartlyReadFunction)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    CStdioFile out(&buffer);
    ASSERT_EQ(model->Export(out), 1);
    // Cut the text inside the modal density block.
    QByteArray text = buffer.data();
    // The first 20 bytes of the block remain: nine for the tag and eleven after it. The import
    // thus meets a block that begins properly and then ends early.
    text.truncate(text.indexOf("[VecFunc]") + 20);
    QBuffer cut(&text);
    cut.open(QIODevice::ReadOnly);
    CStdioFile in(&cut);
    CSEAModelData copy(QString(), &project, ElementKind::AnalyticalModel, -1, 0.0, 0.0);
    EXPECT_EQ(copy.Import(in), 0);
    // A failed import leaves no children at all, including functions that had been read before the
    // cut.
    EXPECT_EQ(copy.GetChildCount(), 0);
}

TEST_F(SeaModel, UnitPowerResponseCache)
{
    // Asking for a response creates it if needed, whereas FindUnitPowerResponse only looks. That
    // is why B-F is still null below and the count stays at 1.
    CZuVecFunc* r = model->GetUnitPowerResponse(QStringLiteral("A-F"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetKind(), ElementKind::ModalEnergy);
    EXPECT_EQ(model->GetUnitPowerResponseFolder()->GetKind(), ElementKind::Folder);
    EXPECT_EQ(model->GetUnitPowerResponseFolder()->GetName(), ResString(6000));
    EXPECT_EQ(model->FindUnitPowerResponse(QStringLiteral("A-F")), r);
    EXPECT_EQ(model->FindUnitPowerResponse(QStringLiteral("B-F")), nullptr);
    EXPECT_EQ(model->GetUnitPowerResponseCount(), 1);

    CZuVecFunc solved(QStringLiteral("x"), model->GetSubsystemTable(), 3, nullptr, ElementKind::ModalEnergy);
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < 3; ++i)
            solved.DataValue(b, i) = 10 * b + i;
    // A band number copies that band alone, so band 2 of the cached response is still 0. With -1
    // all bands are copied.
    ASSERT_EQ(model->SetUnitPowerResponse(QStringLiteral("A-F"), &solved, 1), 1);
    EXPECT_EQ(r->DataValue(1, 2), 12.0);
    EXPECT_EQ(r->DataValue(2, 2), 0.0);
    ASSERT_EQ(model->SetUnitPowerResponse(QStringLiteral("A-F"), &solved, -1), 1);
    EXPECT_EQ(r->DataValue(2, 2), 22.0);
    // A function with two bands does not fit the three of the model and is refused with 0.
    CZuVecFunc shorter(QStringLiteral("y"), model->GetSubsystemTable(), 2, nullptr, ElementKind::ModalEnergy);
    EXPECT_EQ(model->SetUnitPowerResponse(QStringLiteral("A-F"), &shorter, -1), 0);
}

TEST_F(SeaModel, ArchiveKeepsPropertiesAndAlwaysHasResponseFolder)
{
    model->GetZuStdDataList()->SetString(39, QStringLiteral("Title"));
    model->GetUnitPowerResponse(QStringLiteral("B-F"))->DataValue(0, 1) = 3.5;
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(model); });
    // The checks are made inside the lambda, where the loaded model lives. ASSERT_NE returns from
    // the lambda and not from the test.
    testing_support::Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CSEAModelData> copy = ar.ReadOwned<CSEAModelData>();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetZuStdDataList()->GetString(39), QStringLiteral("Title"));
        EXPECT_NEAR(copy->ExtractClf(QStringLiteral("A-F"), QStringLiteral("C-"), 2u), bands[2].clf[0][2], 1e-15);
        CZuVecFunc* r = copy->FindUnitPowerResponse(QStringLiteral("B-F"));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->DataValue(0, 1), 3.5);
    });

    // A schema-19 model: the same bytes with the class schema lowered and
    // the property list cut off, loads with an empty list and a new folder.
    CSEAModelData plain(QStringLiteral("P"), nullptr, 1, 0, 100.0, 160.0);
    QByteArray old = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&plain); });
    // Header: 0xFFFF, schema word, name length, "CSEAModelData".
    ASSERT_EQ(static_cast<unsigned char>(old[2]), 30u);
    old[2] = 19;
    // This works because the property list is the last item of the stream, so cutting its two
    // bytes leaves all the items before it intact.
    old.chop(2); // the empty property list: a zero count word
    testing_support::Load(old, [&](CArchive& ar) {
        std::unique_ptr<CSEAModelData> copy = ar.ReadOwned<CSEAModelData>();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetZuStdDataList()->GetCount(), 0);
        EXPECT_EQ(copy->FindOne(ElementKind::Folder, FALSE) != nullptr, true);
    });
}

TEST_F(SeaModel, CopyModelDataTakesBandsTableAndFunctions)
{
    CSEAModelData copy(QString(), &project, ElementKind::AnalyticalModel, -1, 0.0, 0.0);
    // A null source is refused with 0, and the same object can still take a copy afterwards.
    EXPECT_EQ(copy.CopyModelData(nullptr), 0);
    ASSERT_EQ(copy.CopyModelData(model), 1);
    EXPECT_EQ(copy.GetFreqCount(), 3);
    EXPECT_EQ(copy.GetSubsystemTable()->Names(), kNames);
    EXPECT_NEAR(copy.ExtractIntrinsicDlf(QStringLiteral("B-F"), 2u), bands[2].intrinsic[1], 1e-15);
    // For this model the solve matrix is the eta matrix itself, compared by address, so a write
    // through one is seen through the other.
    EXPECT_EQ(copy.GetSolveMatrix(QStringLiteral("A")), copy.GetEtaMatrix(1));
}

} // namespace
