// The power-contribution record: flows, rates, sorted orders, table texts
// and colours, the copied text, the 3-D highlight and the archive form.
#include "core/results/HSEAPowerContribution.h"

#include "ResultTestSupport.h"
#include "core/results/ModelSubsystemHighlighter.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace result_test;
using testing_support::Load;
using testing_support::Store;
using testing_support::TestEnvironment;

namespace {

// The table is declared before pc because pc is given its address: members are destroyed in
// reverse order, so the record goes first and its pointer stays valid for its whole life.
struct Fixture {
    CZuSubsystemTable table;
    std::unique_ptr<CHSEAPowerContribution> pc;

    // Three subsystems and the input; bands 31.5, 1000 and 100.05 Hz.
    // Band 0: +2, -1, 0 and +3 (input); band 2: +1 into B-F, -1 out of A-F.
    explicit Fixture(bool recompute = true)
    {
        table.Add(QStringLiteral("A-F"));
        table.Add(QStringLiteral("B-F"));
        table.Add(QStringLiteral("Cabin-"));
        // Three subsystems give four slots per band: 0 to 2 follow the order of the table and slot
        // 3 is the input power. The values are written per slot; the sorted orders are worked out
        // from them later.
        pc = std::make_unique<CHSEAPowerContribution>(QStringLiteral("Cabin-"), &table, 3, nullptr);
        pc->DataIndex(0) = 31.5;
        pc->DataIndex(1) = 1000.0;
        pc->DataIndex(2) = 100.05;
        const double band0[] = {2.0, -1.0, 0.0, 3.0};
        for (int j = 0; j < 4; ++j)
            pc->GetValuePtr(0, j, CHSEAPowerContribution::kPower) = band0[j];
        pc->GetValuePtr(2, 1, CHSEAPowerContribution::kPower) = 1.0;
        pc->GetValuePtr(2, 0, CHSEAPowerContribution::kPower) = -1.0;
        // Sums, rates and orders come from Recompute, with -1 for all bands. Passing false to the
        // constructor leaves them unset, so a test can recompute a single band itself.
        if (recompute)
            pc->Recompute(-1);
    }
};

TEST(HSEAPowerContribution, FlowsRatesAndOrdersOfInflowsOutflowsAndTheInput)
{
    TestEnvironment env;
    Fixture f;
    auto& pc = *f.pc;
    EXPECT_EQ(pc.GetKind(), ElementKind::PowerContribution);
    EXPECT_EQ(pc.GetName(), QStringLiteral("Power Contribution [Cabin-]"));
    EXPECT_EQ(pc.GetSubsystemCount(), 3);
    // Inflows are ranked by size: the input (slot 3) with 3 W, then A-F (slot 0) with 2 W. Cabin-
    // has 0 W and is no flow, so rank 2 gives -1.
    EXPECT_EQ(pc.GetInflowSubsystem(0, 0), 3);
    EXPECT_EQ(pc.GetInflowSubsystem(0, 1), 0);
    EXPECT_EQ(pc.GetInflowSubsystem(0, 2), -1);
    EXPECT_EQ(pc.GetOutflowSubsystem(0, 0), 1);
    EXPECT_EQ(pc.GetOutflowSubsystem(0, 1), -1);
    EXPECT_EQ(pc.GetInflowSum(0), 5.0);
    EXPECT_EQ(pc.GetOutflowSum(0), 1.0);
    // Rates are signed and outflows share the divisor of the inflows, here the inflow sum of 5: 2
    // / 5 = 40, 3 / 5 = 60 and -1 / 5 = -20.
    const double rates[] = {40.0, -20.0, 0.0, 60.0};
    for (int j = 0; j < 4; ++j)
        EXPECT_DOUBLE_EQ(pc.GetValue(0, j, CHSEAPowerContribution::kRate), rates[j]) << j;
    // A header, one row per rank of the longer side (two inflows against one outflow) and the sum
    // row make 4. The 7 columns are one for the row number and three for each side.
    EXPECT_EQ(pc.GetTableRowCount(0), 4);
    EXPECT_EQ(pc.GetTableColCount(0), 7);
    EXPECT_EQ(pc.GetTableFreqCount(), 3);
    EXPECT_EQ(pc.GetRowSubsystemName(3), QStringLiteral("Input Power"));
    EXPECT_TRUE(pc.GetRowSubsystemName(4).isEmpty());
    // Out of range.
    EXPECT_EQ(pc.GetInflowSubsystem(3, 0), -1);
    EXPECT_EQ(pc.GetInflowSubsystem(0, 9), -1);
    EXPECT_EQ(pc.GetValue(0, 4, CHSEAPowerContribution::kPower), 0.0);
    // GetValuePtr hands out a reference to be written through, so it has no neutral value to give
    // and throws, where GetValue returns 0.0.
    EXPECT_THROW(pc.GetValuePtr(3, 0, CHSEAPowerContribution::kPower), std::out_of_range);
}

TEST(HSEAPowerContribution, TableTexts)
{
    TestEnvironment env;
    Fixture f;
    auto& pc = *f.pc;
    // Outflows appear without their sign: -1 W and -20 % read 1.00e+00 and 20.00. The second row
    // has an inflow but no second outflow, so its last three cells are empty.
    const std::vector<std::vector<const char*>> expected = {
        {"31.5", "Flow in from", "Inflow Power (W)", "Rate (%)", "Flow out to", "Outflow Power (W)", "Rate (%)"},
        {"1", "Input Power", "3.00e+00", "60.00", "B-F", "1.00e+00", "20.00"},
        {"2", "A-F", "2.00e+00", "40.00", "", "", ""},
        {"", "<<Inflow>>", "5.00e+00", "", "<<Outflow>>", "1.00e+00", ""},
    };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(pc.GetTableCellData(r, c, 0, 2), QString::fromUtf8(expected[r][c])) << r << "," << c;
    }
    EXPECT_TRUE(pc.GetTableCellData(4, 1, 0, 2).isEmpty());
    CZuSubsystemTable selected;
    pc.GetSelection(2, 1, 0, selected);
    EXPECT_EQ(selected.At(0), QStringLiteral("A-F"));
}

TEST(HSEAPowerContribution, ALeakIsShownBesideThePowerOnlyWhenNotZero)
{
    TestEnvironment env;
    Fixture f;
    // Leaks are set after the recompute and still show, so the cell text is built from the current
    // values. The stored power includes the leak: 2.0 with a leak of 0.5 reads 1.50 + 0.50, and
    // the outflow -1.0 with -0.25 reads 0.75 + 0.25.
    f.pc->GetValuePtr(0, 0, CHSEAPowerContribution::kLeak) = 0.5;
    f.pc->GetValuePtr(0, 1, CHSEAPowerContribution::kLeak) = -0.25;
    EXPECT_EQ(f.pc->GetTableCellData(2, 2, 0, 2), QStringLiteral("1.50e+00 + 5.00e-01"));
    EXPECT_EQ(f.pc->GetTableCellData(1, 5, 0, 2), QStringLiteral("7.50e-01 + 2.50e-01"));
    EXPECT_EQ(f.pc->GetTableCellData(1, 2, 0, 2), QStringLiteral("3.00e+00"));
}

TEST(HSEAPowerContribution, RecomputingOneBandLeavesTheOthersEmpty)
{
    Fixture f(false);
    f.pc->Recompute(2);
    EXPECT_EQ(f.pc->GetInflowSum(0), 0.0);
    // Band 0 holds powers, but its order has not been worked out, so its table has the header and
    // the sum row alone. Band 2 adds one row, shared by its one inflow and one outflow.
    EXPECT_EQ(f.pc->GetTableRowCount(0), 2);
    EXPECT_EQ(f.pc->GetTableRowCount(1), 2);
    EXPECT_EQ(f.pc->GetTableRowCount(2), 3);
    EXPECT_DOUBLE_EQ(f.pc->GetValue(2, 1, CHSEAPowerContribution::kRate), 100.0);
    EXPECT_EQ(f.pc->GetValue(0, 0, CHSEAPowerContribution::kRate), 0.0);
}

TEST(HSEAPowerContribution, ColourScaleStepsAndAZeroReferenceRate)
{
    Fixture f;
    auto& pc = *f.pc;
    // Inflows 60 % (step 15, red) and 40 % (floor(40 x 15 / 60) = 10).
    EXPECT_EQ(pc.GetTableCellColor(1, 3, 0), 0x0000FFu);
    // Colours are packed with red in the low byte: 0x00FFAD is red 0xAD = 173, green 255, blue 0.
    // Read the same way, 0x0000FF is red and 0xFF0000, the colour of step 0, is blue.
    EXPECT_EQ(pc.GetTableCellColor(2, 3, 0), 0x00FFADu); // (173, 255, 0)
    EXPECT_EQ(pc.GetTableCellColor(1, 6, 0), 0x0000FFu);
    // Colours belong to the cells of the two rate columns, 3 and 6. This row has no second
    // outflow, and the header and the power column below give 0 as well.
    EXPECT_EQ(pc.GetTableCellColor(2, 6, 0), 0u);
    EXPECT_EQ(pc.GetTableCellColor(0, 3, 0), 0u);
    EXPECT_EQ(pc.GetTableCellColor(1, 2, 0), 0u);
    EXPECT_EQ(CHSEAPowerContribution::StepColor(0), 0xFF0000u);
    // A first rate of 0 gives the first step instead of a division by zero.
    pc.GetValuePtr(0, 3, CHSEAPowerContribution::kRate) = 0.0;
    // The rate is overwritten without a new Recompute, so the input keeps rank 0 and its rate of 0
    // is the reference that rank 1 is divided by.
    EXPECT_EQ(pc.GetColorStep(0, 1, true), 0);
    EXPECT_EQ(pc.GetTableCellColor(2, 3, 0), 0xFF0000u);
}

// Stands in for the 3-D model and keeps the names it is asked for in call order. Entry i of
// colours belongs to entry i of coloured, so both must be pushed in the same call.
class RecordingModel : public IModelSubsystemHighlighter {
public:
    BOOL Highlight(const QString& name) override
    {
        marked.push_back(name);
        return TRUE;
    }
    BOOL HighlightWithColor(const QString& name, float r, float g, float b) override
    {
        coloured.push_back(name);
        colours.push_back({r, g, b});
        return TRUE;
    }
    std::vector<QString> marked;
    std::vector<QString> coloured;
    std::vector<std::vector<float>> colours;
};

TEST(HSEAPowerContribution, ColoursTheModelSubsystemsOfAColumn)
{
    TestEnvironment env;
    Fixture f;
    RecordingModel model;
    f.pc->ColorModelSubsystems(2, 1, 0, &model);
    // The name column goes through Highlight, the rate columns through HighlightWithColor. The
    // model knows subsystems without the wave suffix, so A-F arrives as "A".
    EXPECT_EQ(model.marked, (std::vector<QString>{QStringLiteral("A")}));
    // The input slot has no wave suffix and is not looked up.
    f.pc->ColorModelSubsystems(1, 3, 0, &model);
    // Row 1 is the input, yet A of row 2 gets coloured: the call covers the whole column, not the
    // row it is given. The colour is step 10, the same as the table cell of A-F.
    ASSERT_EQ(model.coloured, (std::vector<QString>{QStringLiteral("A")}));
    EXPECT_FLOAT_EQ(model.colours[0][0], 173.0f / 255.0f);
    EXPECT_FLOAT_EQ(model.colours[0][1], 1.0f);
    // A band without flows colours nothing.
    f.pc->ColorModelSubsystems(1, 6, 1, &model);
    EXPECT_EQ(model.coloured.size(), 1u);
}

TEST(HSEAPowerContribution, CopiedTextListsTheSubsystemFlowsPerBand)
{
    TestEnvironment env;
    Fixture f;
    f.pc->GetValuePtr(2, 0, CHSEAPowerContribution::kLeak) = -0.5;
    // Rows follow the slot order, not the ranking, and list subsystems with a flow; the input's 3
    // W is left out. A-F in band 2 has -1 W with a leak of -0.5, so it is split into -0.5 and -0.5
    // while its rate stays at -100. A zero leak is an empty field.
    const QString text = Capture([&](QTextStream& out) { f.pc->CopyToClipboard(out, TRUE, 0, nullptr); });
    EXPECT_EQ(text, QStringLiteral("31.5\tPower(W)\tLeak(W)\tRate(%)"
                                   "\nA-F\t2.000000e+00\t\t4.000000e+01"
                                   "\nB-F\t-1.000000e+00\t\t-2.000000e+01"
                                   "\n\n1000\tPower(W)\tLeak(W)\tRate(%)"
                                   "\n\n100.05\tPower(W)\tLeak(W)\tRate(%)"
                                   "\nA-F\t-5.000000e-01\t-5.000000e-01\t-1.000000e+02"
                                   "\nB-F\t1.000000e+00\t\t1.000000e+02\n"));
}

QByteArray ContributionFixture(unsigned schema)
{
    Bytes b;
    b.newClass(schema, "CHSEAPowerContribution");
    TableData(b, "Power Contribution [Cabin-]", ElementKind::PowerContribution, 1).u16(1);
    Doubles(b, {100.0});
    // One subsystem gives two slots: first both powers (1.0 and the input's 3.0), then both leaks.
    // Rates, sums and orders are not stored.
    b.i32(1).f64(1.0).f64(3.0).f64(0.5).f64(0.0);
    return b;
}

TEST(HSEAPowerContribution, ArchiveFormAndRecomputeOnLoad)
{
    TestEnvironment env;
    CZuSubsystemTable table;
    table.Add(QStringLiteral("A-F"));
    CHSEAPowerContribution pc(QStringLiteral("Cabin-"), &table, 1, nullptr);
    pc.DataIndex(0) = 100.0;
    pc.GetValuePtr(0, 0, CHSEAPowerContribution::kPower) = 1.0;
    pc.GetValuePtr(0, 1, CHSEAPowerContribution::kPower) = 3.0;
    pc.GetValuePtr(0, 0, CHSEAPowerContribution::kLeak) = 0.5;
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&pc); }), ContributionFixture(2));

    Load(ContributionFixture(2), [&](CArchive& ar) {
        auto read = ar.ReadOwned<CHSEAPowerContribution>();
        EXPECT_EQ(read->GetSubsystemCount(), 1);
        EXPECT_EQ(read->GetBandCount(), 1);
        // These values are not in the bytes, so loading has to recompute: 1 + 3 = 4, the input has
        // 3 / 4 = 75 %, and slot 1 is the largest inflow.
        EXPECT_EQ(read->GetInflowSum(0), 4.0);
        EXPECT_DOUBLE_EQ(read->GetValue(0, 1, CHSEAPowerContribution::kRate), 75.0);
        EXPECT_EQ(read->GetValue(0, 0, CHSEAPowerContribution::kLeak), 0.5);
        EXPECT_EQ(read->GetInflowSubsystem(0, 0), 1);
        // The subsystem table is given again after loading.
        EXPECT_TRUE(read->GetRowSubsystemName(0).isEmpty());
        read->SetSubsystemTable(&table);
        EXPECT_EQ(read->GetRowSubsystemName(0), QStringLiteral("A-F"));
    });
    try {
        Load(ContributionFixture(1), [](CArchive& ar) { ar.ReadOwned<CHSEAPowerContribution>(); }, false);
        FAIL() << "schema 1 was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
    }
}

TEST(HSEAPowerContribution, ASubsystemCountBeyondTheDataIsRefused)
{
    Bytes b;
    b.newClass(2, "CHSEAPowerContribution");
    TableData(b, "PC", ElementKind::PowerContribution, 1).u16(1);
    Doubles(b, {100.0, 200.0});
    // With two bands, this count would need powers and leaks for 100000001 slots each, about 3.2
    // GB, and a single double follows. The load must end in an archive error, not in an attempt to
    // hold that much.
    b.i32(100000000).f64(1.0);
    EXPECT_THROW(Load(b, [](CArchive& ar) { ar.ReadOwned<CHSEAPowerContribution>(); }, false),
                 CArchiveException);
}

} // namespace
