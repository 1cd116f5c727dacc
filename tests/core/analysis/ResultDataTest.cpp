// The RPM and order-tracking result data sets: their index of results,
// input subsystems, factories, dump and archive schemas.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuStringList.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/measurement/DaqProject.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <memory>

using model_test::FillModel;
using model_test::Losses;
using model_test::SetNames;
using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;
using testing_support::TestEnvironment;

namespace {

// A model of three subsystems over 1000 and 1250 Hz, and results of it.
class ResultData : public ::testing::Test {
protected:
    // The data sets under test take their subsystem table and bands from this model, so every test
    // starts from the same three names and two bands.
    void SetUp() override
    {
        // The parent given to the constructor does not list the model among the children of top;
        // AddChild below does that. RpmData attaches its data set in the same two steps.
        model = new CHSEAModelData(nullptr, &top, 1, 1, FALSE, FALSE);
        top.AddChild(model);
        model->SetFreqInfo(0, 1000.0, 1250.0);
        SetNames(*model, {"A-F", "B-F", "C-"});
        // One set of losses per band: 1000 to 1250 Hz gives two bands, hence two entries.
        FillModel(*model, {analysis_test::ChainLosses(), analysis_test::ChainLosses()});
    }
    // A result whose input powers are given per subsystem for both bands.
    CHSEAResultData* Result(const std::vector<double>& powers)
    {
        // No parent is given, so the result belongs to the caller until AddRpmResult hands it to a
        // data set.
        auto* r = new CHSEAResultData(model, nullptr, QStringLiteral("R"), nullptr);
        // The power matrix is indexed by band first and subsystem second. Result({0.0, -1.0, 2.0})
        // therefore puts 2.0 into column 2, that is C-, at both 1000 and 1250 Hz.
        for (int k = 0; k < 3; ++k)
            for (int b = 0; b < 2; ++b)
                r->GetInputPower(FALSE)->DataValue(b, k) = powers[static_cast<std::size_t>(k)];
        return r;
    }
    // Each call hangs another data set under top. A test that passes the set on to an
    // order-tracking result must first detach it with DeleteChild(d, FALSE), or it would be listed
    // under two parents.
    CZuRpmResultData* RpmData()
    {
        auto* d = new CZuRpmResultData(model->GetSubsystemTable(), QStringLiteral("ignored"), &top, 90, 0, 1000.0, 1250.0);
        top.AddChild(d);
        return d;
    }

    // Members are destroyed in reverse order, so top and the elements below it go while the test
    // environment still exists. Keep env first.
    TestEnvironment env;
    CMElement top{QStringLiteral("Top"), nullptr, 0};
    // A plain pointer into the tree below top, which holds the model; do not delete it here.
    CHSEAModelData* model = nullptr;
};

TEST_F(ResultData, TheIndexOwnsItsResultsAndChecksItsIndices)
{
    CZuRpmResultData* d = RpmData();
    EXPECT_EQ(d->GetName(), QStringLiteral("Result #%1").arg(d->GetSerialNumber()));
    EXPECT_EQ(d->GetSubsystemTable()->Names(), QStringList({"A-F", "B-F", "C-"}));
    // A null result is refused with -1 and leaves no entry behind: the next call still returns
    // index 0.
    EXPECT_EQ(d->AddRpmResult(1500.0, nullptr), -1);
    CHSEAResultData* r = Result({1.0, 0.0, 0.0});
    EXPECT_EQ(d->AddRpmResult(1500.0, r), 0);
    EXPECT_EQ(d->AddRpmResult(1000.0, Result({0.0, 1.0, 0.0})), 1);
    // Adding a result makes the data set its owner, although the result does not show up among the
    // children.
    EXPECT_EQ(r->GetOwner(), d);
    EXPECT_EQ(d->GetChildCount(), 0); // not tree children
    EXPECT_EQ(d->GetRpm(0), 1500.0);
    EXPECT_EQ(d->GetRpm(1), 1000.0); // kept as given, not sorted
    EXPECT_EQ(d->GetResultData(0), r);
    // With two entries, 2 is the first index past the end. Outside the range the getters answer
    // 0.0 and null instead of failing.
    for (int i : {-1, 2, 1000}) {
        EXPECT_EQ(d->GetRpm(i), 0.0);
        EXPECT_EQ(d->GetResultData(i), nullptr);
    }
}

TEST_F(ResultData, InputSubsystemsAreThoseWithAPositivePower)
{
    CZuRpmResultData* d = RpmData();
    // Zero and negative powers do not count as input, so this result contributes C- alone. The
    // next one has A-F and C- positive; C- is already listed, which leaves two names in the order
    // they were found.
    d->AddRpmResult(1000.0, Result({0.0, -1.0, 2.0}));
    d->AddRpmResult(1500.0, Result({3.0, 0.0, 1.0}));
    CZuSubsystemTable table;
    EXPECT_EQ(d->GetInputSubsystems(table, FALSE), 2);
    EXPECT_EQ(table.Names(), QStringList({"C-", "A-F"}));
    CZuSubsystemTable bare;
    // With TRUE the names lose their suffix from the hyphen on: "C-" becomes "C" and "A-F" becomes
    // "A".
    d->GetInputSubsystems(bare, TRUE);
    EXPECT_EQ(bare.Names(), QStringList({"C", "A"}));

    // Order tracking: the orders' inputs, each once, in the order found.
    CZuOTResultData ot(model->GetSubsystemTable(), QString(), nullptr, 95, 0, 1000.0, 1250.0);
    CZuRpmResultData* first = RpmData();
    first->AddRpmResult(1000.0, Result({1.0, 1.0, 0.0}));
    CZuRpmResultData* second = RpmData();
    second->AddRpmResult(1000.0, Result({0.0, 1.0, 1.0}));
    // FALSE detaches without deleting: both sets are still needed and go to ot right after.
    top.DeleteChild(first, FALSE);
    top.DeleteChild(second, FALSE);
    ot.AddOrderResult(2.0, first);
    ot.AddOrderResult(4.0, second);
    CZuSubsystemTable all;
    // The first order gives A-F and B-F, the second B-F and C-. B-F appears in both and is counted
    // once, so the total is 3.
    EXPECT_EQ(ot.GetInputSubsystems(all, FALSE), 3);
    EXPECT_EQ(all.Names(), QStringList({"A-F", "B-F", "C-"}));
}

TEST_F(ResultData, RpmFactoriesMakeFunctionsOverTheBands)
{
    CZuRpmResultData* d = RpmData();
    // An empty subsystem name yields no function at all, for each of the three factories.
    EXPECT_EQ(d->CreateVibrationLevelFunc(QString()), nullptr);
    EXPECT_EQ(d->CreateDominantPathFunc(QString()), nullptr);
    EXPECT_EQ(d->CreatePowerContributionFunc(QString()), nullptr);

    // The factory sets d as owner but does not add the function to its children, so the caller has
    // to hold it, here in a unique_ptr, or pass it to AddChild.
    std::unique_ptr<CZuRpmFunc> vl(d->CreateVibrationLevelFunc(QStringLiteral("A")));
    ASSERT_NE(vl, nullptr);
    EXPECT_EQ(vl->GetName(), FormatResString(7041, {QStringLiteral("A")}));
    EXPECT_EQ(vl->GetKind(), 53);
    EXPECT_EQ(vl->GetOwner(), d);
    EXPECT_EQ(vl->GetSubsystemName(), QStringLiteral("A"));
    EXPECT_EQ(vl->GetAxisMode(), 0);
    // A new function has no RPM rows yet, but its frequency axis is already filled from the bands
    // of the data set.
    EXPECT_EQ(vl->GetRpmCount(), 0);
    EXPECT_EQ(vl->GetFreqArray(), std::vector<double>({1000.0, 1250.0}));
    std::unique_ptr<CZuRpmDpFunc> dp(d->CreateDominantPathFunc(QStringLiteral("B")));
    EXPECT_EQ(dp->GetName(), FormatResString(7023, {QStringLiteral("B")}));
    EXPECT_EQ(dp->GetKind(), 55);
    std::unique_ptr<CZuRpmPcFunc> pc(d->CreatePowerContributionFunc(QStringLiteral("C")));
    EXPECT_EQ(pc->GetName(), FormatResString(7036, {QStringLiteral("C")}));
    EXPECT_EQ(pc->GetKind(), 56);
    EXPECT_EQ(pc->GetSubsystemName(), QStringLiteral("C"));

    // Comparisons are found among the descendants, kind 91 before 92.
    CZuRpmMultiVecFunc* spl = d->CreateMultiVecFunc(QStringLiteral("C"), QStringLiteral("SPL cmp"), 92);
    // Created and added after the kind 92 function, so that finding this one below shows that the
    // kind decides and not the order of insertion.
    CZuRpmMultiVecFunc* vib = d->CreateMultiVecFunc(QStringLiteral("C"), QStringLiteral("VL cmp"), 91);
    d->AddChild(spl);
    d->AddChild(vib);
    EXPECT_EQ(CZuRpmResultData::FindComparisonFunc(d, QStringLiteral("C")), vib);
    // From top the function lies two levels down, below d, so the search has to go deeper than
    // direct children.
    EXPECT_EQ(CZuRpmResultData::FindComparisonFunc(&top, QStringLiteral("C")), vib);
    EXPECT_EQ(CZuRpmResultData::FindComparisonFunc(d, QStringLiteral("A")), nullptr);
    // Both comparisons for C are in the tree, yet neither kind 91 nor kind 92 satisfies this
    // lookup.
    EXPECT_EQ(CZuRpmResultData::FindLevelComparisonFunc(d, QStringLiteral("C")), nullptr);
}

TEST_F(ResultData, OrderFactoriesTakeTheGearFactorOfTheAnalysisProject)
{
    analysis_test::ModelRoot root(env.tempPath(), "  <Bands type=\"0\" start=\"1000\" end=\"1250\"/>",
                                  "    <Shell name=\"A\" type=\"FP\"/>\n", "<Shell>\tA\t-\t1\t-\t4\t5\n");
    ASSERT_TRUE(root.analytical);
    CDaqProject* daq = root.root.AddDaqProject();
    // The value stored here by SetGearCount is what the functions return as GetGearFactor. 2.5 is
    // exact in binary, so the comparisons below need no tolerance.
    daq->GetDAQConfig()->SetGearCount(2.5f);
    auto* analysis = new CAnalysisProject(QStringLiteral("Analysis2"));
    root.root.AddProject(analysis);
    auto* ot = new CZuOTResultData(model->GetSubsystemTable(), QString(), analysis, 95, 0, 1000.0, 1250.0);
    analysis->AddChild(ot);

    EXPECT_EQ(ot->CreateSplFunc(QString()), nullptr);
    std::unique_ptr<CZuOTFunc> before(ot->CreateSplFunc(QStringLiteral("A")));
    EXPECT_EQ(before->GetGearFactor(), 0.0f); // no DAQ project yet
    // The analysis refers to its DAQ project by ID. Functions created from here on find the gear
    // factor through it, while the one created before got 0.
    analysis->SetDAQProjectID(daq->GetID());
    std::unique_ptr<CZuOTFunc> vl(ot->CreateVibrationLevelFunc(QStringLiteral("A")));
    std::unique_ptr<CZuOTFunc> spl(ot->CreateSplFunc(QStringLiteral("A")));
    std::unique_ptr<CZuOTDpFunc> dp(ot->CreateDominantPathFunc(QStringLiteral("A")));
    std::unique_ptr<CZuOTPcFunc> pc(ot->CreatePowerContributionFunc(QStringLiteral("A")));
    EXPECT_EQ(vl->GetGearFactor(), 2.5f);
    EXPECT_EQ(spl->GetGearFactor(), 2.5f);
    EXPECT_EQ(dp->GetGearFactor(), 2.5f);
    EXPECT_EQ(pc->GetGearFactor(), 2.5f);
    EXPECT_EQ(vl->GetKind(), 53);
    EXPECT_EQ(spl->GetKind(), 54);
    EXPECT_EQ(dp->GetKind(), 55);
    EXPECT_EQ(pc->GetKind(), 56);
    EXPECT_EQ(spl->GetName(), FormatResString(7038, {QStringLiteral("A")}));
    EXPECT_EQ(pc->GetSubsystemName(), QStringLiteral("A"));
    EXPECT_EQ(vl->GetOwner(), ot);
    // The factory adds no orders; the caller fills them in with AddOrder.
    EXPECT_EQ(vl->GetOrderCount(), 0);
}

TEST_F(ResultData, OrderEntriesAreRemovedByOrderOrResultAndIndicesAreChecked)
{
    CZuOTResultData ot(model->GetSubsystemTable(), QString(), nullptr, 95, 0, 1000.0, 1250.0);
    // Created without a parent, since AddOrderResult makes ot the owner of each of them.
    auto* a = new CZuRpmResultData(nullptr, QString(), nullptr, 90, 0, 1000.0, 1250.0);
    auto* b = new CZuRpmResultData(nullptr, QString(), nullptr, 90, 0, 1000.0, 1250.0);
    auto* c = new CZuRpmResultData(nullptr, QString(), nullptr, 90, 0, 1000.0, 1250.0);
    EXPECT_EQ(ot.AddOrderResult(1.0, nullptr), -1);
    EXPECT_EQ(ot.AddOrderResult(2.0, a), 0);
    EXPECT_EQ(ot.AddOrderResult(4.0, b), 1);
    // A repeated order is accepted as an entry of its own, so order 2 now stands at index 0 and at
    // index 2.
    EXPECT_EQ(ot.AddOrderResult(2.0, c), 2);
    EXPECT_EQ(a->GetOwner(), &ot);
    EXPECT_EQ(ot.GetOrderIndex(4.0), 1);
    // Lookup by order stops at the first match, which is a. The later duplicate c is reached
    // through its index or its pointer.
    EXPECT_EQ(ot.FindResultData(2.0), a);
    EXPECT_EQ(ot.GetResultIndex(c), 2);
    EXPECT_EQ(ot.GetOrderIndex(3.0), -1);
    EXPECT_EQ(ot.FindResultData(3.0), nullptr);
    for (int i : {-1, 3}) {
        EXPECT_EQ(ot.GetOrder(i), 0.0);
        EXPECT_EQ(ot.GetResultData(i), nullptr);
    }
    // Removes every entry of that order, a and c alike. Of three entries one is left, and b moves
    // from index 1 to index 0.
    ot.RemoveOrder(2.0);
    ASSERT_EQ(ot.GetOrderCount(), 1);
    EXPECT_EQ(ot.GetResultData(0), b);
    ot.RemoveResult(b);
    EXPECT_EQ(ot.GetOrderCount(), 0);
}

TEST_F(ResultData, DumpsOfRpmAndOrderResults)
{
    CZuRpmResultData* d = RpmData();
    CHSEAResultData* r = Result({0.5, 0.0, 0.0});
    // Band 1, subsystem 2: the last column of the C- row in the modal energy block below. The dump
    // turns the matrix round, with one line per subsystem and one column per band.
    r->GetModalEnergy(FALSE)->DataValue(1, 2) = 0.25;
    d->AddRpmResult(1500.0, r);
    top.DeleteChild(d, FALSE);
    CZuOTResultData ot(model->GetSubsystemTable(), QString(), nullptr, 95, 0, 1000.0, 1250.0);
    ot.AddOrderResult(2.0, d);
    // An order without any RPM result still gets its heading in the dump.
    ot.AddOrderResult(4.5, new CZuRpmResultData(nullptr, QString(), nullptr, 90, 0, 1000.0, 1250.0));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the life of the file object before the buffer is read, so nothing
        // it might still hold back is missing from the text.
        CStdioFile file(&buffer);
        EXPECT_TRUE(ot.WriteData(&file, QString()));
    }
    // Carriage returns are dropped so that the expected text can be written with plain line feeds.
    const QString text = QString::fromUtf8(buffer.data()).remove(QLatin1Char('\r'));
    EXPECT_EQ(text, QStringLiteral("===== Order# 2 =====\n\n"
                                   "1500 rpm:Input Power\t1000\t1250\n"
                                   "A-F\t5.000000e-01\t5.000000e-01\n"
                                   "B-F\t0.000000e+00\t0.000000e+00\n"
                                   "C-\t0.000000e+00\t0.000000e+00\n"
                                   "1500 rpm:Modal Energy\t1000\t1250\n"
                                   "A-F\t0.000000e+00\t0.000000e+00\n"
                                   "B-F\t0.000000e+00\t0.000000e+00\n"
                                   "C-\t0.000000e+00\t2.500000e-01\n"
                                   "\n\n"
                                   "===== Order# 4.5 =====\n\n"));
}

// ---------------------------------------------------------------- archives

struct SchemaCase {
    unsigned schema;
    bool readable;
};

// ResultData already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in Test a second time.
class ResultDataSchema : public ResultData, public ::testing::WithParamInterface<SchemaCase> {};

// Patches the schema of the first class record and, for schema 13 and 14,
// appends a band set to the object.
QByteArray AsSchema(QByteArray bytes, unsigned schema, const COctaveManagerEx& bands)
{
    // 15 is the schema the classes write now, so those bytes are used as stored.
    if (schema == 15)
        return bytes;
    // Byte 2 holds the low byte of the schema number, and the values 12 to 14 fit into it. The
    // assertion on bytes[2] in the RPM test fails if the record layout ever moves.
    bytes[2] = static_cast<char>(schema);
    // Serialize is not const because the same function also reads, hence the cast; here the
    // archive is storing.
    return bytes + Store([&](CArchive& ar) { const_cast<COctaveManagerEx&>(bands).Serialize(ar); });
}

TEST_P(ResultDataSchema, RpmResultData)
{
    CZuRpmResultData* d = RpmData();
    CHSEAResultData* r = Result({1.0, 0.0, 0.0});
    r->GetModalEnergy(FALSE)->DataValue(0, 1) = 0.375;
    d->AddRpmResult(1750.0, r);
    CZuRpmPcFunc* pc = d->CreatePowerContributionFunc(QStringLiteral("A"));
    pc->AddRpmData(1750.0, new CHSEAPowerContribution(QStringLiteral("A"), d->GetSubsystemTable(), 2, nullptr));
    d->AddChild(pc);
    // Chosen to differ from the 1000 to 1250 Hz of the data set, so the band check after reading
    // shows which of the two sets was taken.
    const COctaveManagerEx stored(0, 2000.0, 2500.0);
    const QByteArray bytes = AsSchema(Store([&](CArchive& ar) { ar.WriteObject(d); }), GetParam().schema, stored);
    ASSERT_EQ(static_cast<unsigned char>(bytes[2]), GetParam().schema);

    std::unique_ptr<CObject> read;
    if (!GetParam().readable) {
        try {
            Load(bytes, [&](CArchive& ar) { read = ar.ReadOwned<CZuRpmResultData>(); }, false);
            // Reached when the read did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "schema 12 was read";
        } catch (const CArchiveException& e) {
            // The cause is checked as well, so an error from truncated or garbled data does not
            // count as the expected refusal.
            EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
        }
        return;
    }
    Load(bytes, [&](CArchive& ar) { read = ar.ReadOwned<CZuRpmResultData>(); });
    auto* back = dynamic_cast<CZuRpmResultData*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), d->GetName());
    ASSERT_EQ(back->GetRpmCount(), 1);
    EXPECT_EQ(back->GetRpm(0), 1750.0);
    ASSERT_NE(back->GetResultData(0), nullptr);
    EXPECT_EQ(back->GetResultData(0)->GetOwner(), back);
    EXPECT_EQ(back->GetResultData(0)->GetModalEnergy(FALSE)->DataValue(0, 1), 0.375);
    // Schema 15 gives back the bands of d. With 13 and 14 the band set at the end of the object
    // takes effect instead.
    EXPECT_TRUE(*back->GetOctaveManager() == (GetParam().schema == 15 ? *d->GetOctaveManager() : stored));
    // The contributions name their slots by the data set's table.
    auto* pcBack = dynamic_cast<CZuRpmPcFunc*>(back->GetChild(0));
    ASSERT_NE(pcBack, nullptr);
    ASSERT_NE(pcBack->GetContribution(0), nullptr);
    // This compares pointers: the contribution must refer to the table of the data set just read,
    // not to a copy with equal names.
    EXPECT_EQ(pcBack->GetContribution(0)->GetSubsystemTable(), back->GetSubsystemTable());
}

TEST_P(ResultDataSchema, OrderTrackingResultData)
{
    auto* ot = new CZuOTResultData(model->GetSubsystemTable(), QString(), &top, 95, 0, 1000.0, 1250.0);
    top.AddChild(ot);
    CZuRpmResultData* d = RpmData();
    // Detached from top before ot takes it over as the result of order 3.
    top.DeleteChild(d, FALSE);
    d->AddRpmResult(1000.0, Result({0.0, 2.0, 0.0}));
    ot->AddOrderResult(3.0, d);
    CZuOTPcFunc* pc = ot->CreatePowerContributionFunc(QStringLiteral("B"));
    auto* perOrder = new CZuRpmPcFunc(QStringLiteral("PC"), nullptr, 56);
    perOrder->AddRpmData(1000.0, new CHSEAPowerContribution(QStringLiteral("B"), ot->GetSubsystemTable(), 2, nullptr));
    pc->AddOrder(3.0, perOrder);
    ot->AddChild(pc);
    const COctaveManagerEx stored(0, 2000.0, 2500.0);
    const QByteArray bytes = AsSchema(Store([&](CArchive& ar) { ar.WriteObject(ot); }), GetParam().schema, stored);

    std::unique_ptr<CObject> read;
    if (!GetParam().readable) {
        // Here the exception type is enough; the RPM test checks the cause.
        EXPECT_THROW(Load(bytes, [&](CArchive& ar) { read = ar.ReadOwned<CZuOTResultData>(); }, false),
                     CArchiveException);
        return;
    }
    Load(bytes, [&](CArchive& ar) { read = ar.ReadOwned<CZuOTResultData>(); });
    auto* back = dynamic_cast<CZuOTResultData*>(read.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetOrderCount(), 1);
    EXPECT_EQ(back->GetOrder(0), 3.0);
    ASSERT_NE(back->GetResultData(0), nullptr);
    EXPECT_EQ(back->GetResultData(0)->GetOwner(), back);
    // The first GetResultData picks the order, the second the RPM row. Band 0 of subsystem 1 is
    // the 2.0 given for B-F above.
    EXPECT_EQ(back->GetResultData(0)->GetResultData(0)->GetInputPower(FALSE)->DataValue(0, 1), 2.0);
    EXPECT_TRUE(*back->GetOctaveManager() == (GetParam().schema == 15 ? *ot->GetOctaveManager() : stored));
    auto* pcBack = dynamic_cast<CZuOTPcFunc*>(back->GetChild(0));
    ASSERT_NE(pcBack, nullptr);
    ASSERT_NE(pcBack->GetRpmPcFunc(0), nullptr);
    ASSERT_NE(pcBack->GetRpmPcFunc(0)->GetContribution(0), nullptr);
    // The table has to reach two levels down, through the function of the order to its
    // contribution at 1000 RPM.
    EXPECT_EQ(pcBack->GetRpmPcFunc(0)->GetContribution(0)->GetSubsystemTable(), back->GetSubsystemTable());
}

// Both parameterized tests run with each of the four schemas, named schema15 to schema12 in the
// test list.
INSTANTIATE_TEST_SUITE_P(Schemas, ResultDataSchema,
                         ::testing::Values(SchemaCase{15, true}, SchemaCase{14, true}, SchemaCase{13, true},
                                           SchemaCase{12, false}),
                         [](const ::testing::TestParamInfo<SchemaCase>& i) { return "schema" + std::to_string(i.param.schema); });

TEST_F(ResultData, ACountBeyondTheDataIsRefused)
{
    // Left without results and children, so that the count of the index is the last thing written.
    CZuRpmResultData* d = RpmData();
    QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(d); });
    // The empty index's count closes the object; make it huge.
    bytes.chop(4);
    // Four bytes replace the four removed, so the length stays the same and just the count
    // changes, to 2147483647 entries with no data behind them. The reader has to end in an archive
    // exception.
    bytes += Bytes().i32(0x7FFFFFFF).data();
    EXPECT_THROW(Load(bytes, [&](CArchive& ar) { ar.ReadOwned<CZuRpmResultData>(); }, false),
                 CArchiveException);
}

} // namespace
