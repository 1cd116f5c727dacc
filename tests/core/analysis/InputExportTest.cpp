// The text blocks of the input-energy and input-power folders, checked byte
// for byte against text written out here, and read back by the model as an
// input-power set.
#include "InputFixtures.h"

#include "core/elements/StdioFile.h"
#include "core/model/HSEAGeneralData.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <gtest/gtest.h>
#include <cmath>
#include <utility>

using analysis_test::RecordingWindow;
using input_test::InputProject;
using input_test::Rows;
using testing_support::TestEnvironment;

namespace {

// Writes a block into memory; the bytes written, or nothing when the block
// gave 0.
template <class Write>
QByteArray Written(Write write, int* result = nullptr)
{
    // The bytes come back whatever the writer returned, so a test that needs to know about failure
    // has to ask for the result: the block of order 20 below returns 0 and still leaves text.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int r = 0;
    {
        // The inner block ends the file object before the buffer is read, so anything it might
        // write on closing is included.
        CStdioFile file(&buffer);
        r = write(file);
    }
    if (result)
        *result = r;
    return buffer.data();
}

// Text with "\n" line ends as the file holds it (CR LF).
QByteArray Crlf(const QByteArray& text)
{
    // The replacement works in place, hence the copy. The text must hold bare line feeds; a CR LF
    // in it would end up with two carriage returns.
    QByteArray out = text;
    return out.replace("\n", "\r\n");
}

// A panel and a cabin over the 500 and 630 Hz bands, at 2500 and 2550 RPM.
class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // project without checking it again.
        ASSERT_TRUE(p.analytical);
        p.SetRange(2500.0f, 2550.0f, 50.0f);
    }
    // Fills the power folder for the tests that need it. Rows are the points 2500 and 2550 RPM,
    // columns the bands 500 and 630 Hz, and 3 is the kind written behind each section name.
    void Powers()
    {
        CInputPowerFolder* folder = p.analysis->CreateInputPowerFolder();
        CMElementList list;
        list.Add(p.Function("Panel", 3, {{0.25, 0.0}, {1.0, 0.5}}).release());
        list.Add(p.Function("Ghost", 3, {{7.0, 7.0}, {7.0, 7.0}}).release()); // not in the model
        // 1.5e-5 and 1234567 are there for the number format: six significant digits turn the
        // latter into 1.23457e+06.
        list.Add(p.Function("Cab", 3, {{1.5e-5, 2.0}, {3.0, 1234567.0}}).release());
        folder->AddResults(list);
    }

    // The environment has to stand before the project: members are built in this order, and the
    // project takes its folder from it.
    TestEnvironment env;
    InputProject p{env.tempPath(), 500.0, 630.0, {{"Panel", false, 10.0}, {"Cab", true, 0.5}}};
};

} // namespace

// The block lists the bands, their edges and the subsystems before the values. Panel appears as
// Panel-F and the cavity as Cab-, while Ghost is left out of both lists because the model lacks
// it. Zero is written as plain 0 here.
TEST_F(Export, TheInputPowerBlockOfOneRpm)
{
    Powers();
    int result = 0;
    const QByteArray text = Written(
        [&](CStdioFile& f) { return p.analysis->FindInputPowerFolder()->ExportText(f, 2500.0, 0, 0.0, FALSE); }, &result);
    EXPECT_EQ(result, 1);
    // The bands' edges are those of IEC 61260-1: 10^(k/10 -+ 1/20) kHz.
    EXPECT_EQ(text, Crlf("[IP_Analysis1-2500RPM]\n"
                         "USER_DEFINED_FREQUENCY_DOMAIN\n"
                         "500\n"
                         "630\n"
                         "500\t446.684\t562.341\n"
                         "630\t562.341\t707.946\n"
                         "Panel-F\n"
                         "Cab-\n"
                         "\n"
                         "\n"
                         "[Input powers]\n"
                         "[Panel-F]\t3\n"
                         "Panel-F\t0.25\t0\n"
                         "[Cab-]\t3\n"
                         "Cab-\t1.5e-05\t2\n"));
}

TEST_F(Export, TheAllRpmBlockWritesZeroAs1e20)
{
    Powers();
    // With TRUE at the end the block covers all points and the RPM argument selects nothing; the
    // same 0.0 with FALSE is refused, as a later test shows.
    const QByteArray text = Written(
        [&](CStdioFile& f) { return p.analysis->FindInputPowerFolder()->ExportText(f, 0.0, 0, 0.0, TRUE); });
    EXPECT_EQ(text, Crlf("[IP_Analysis1-All RPM]\n"
                         "USER_DEFINED_FREQUENCY_DOMAIN\n"
                         "500\n"
                         "630\n"
                         "500\t446.684\t562.341\n"
                         "630\t562.341\t707.946\n"
                         "Panel-F\n"
                         "Cab-\n"
                         "\n"
                         "\n"
                         "[Input powers]\tRPM\t2500\n"
                         "[Panel-F]\t3\n"
                         "Panel-F\t0.25\t1e-20\n"
                         "[Cab-]\t3\n"
                         "Cab-\t1.5e-05\t2\n"
                         "\n"
                         "[Input powers]\tRPM\t2550\n"
                         "[Panel-F]\t3\n"
                         "Panel-F\t1\t0.5\n"
                         "[Cab-]\t3\n"
                         "Cab-\t3\t1.23457e+06\n"));
}

// Both ends belong to the range: (6000 - 1000) / 50 + 1 = 101 points.
TEST_F(Export, ARangeOf1000To6000Step50Gives101Sections)
{
    p.SetRange(1000.0f, 6000.0f, 50.0f);
    CInputPowerFolder* folder = p.analysis->CreateInputPowerFolder();
    CMElementList list;
    // A function given no rows holds zeros, which the block of all RPMs writes as 1e-20.
    list.Add(p.Function("Panel", 3, {}).release());
    folder->AddResults(list);
    const QByteArray text = Written([&](CStdioFile& f) { return folder->ExportText(f, 0.0, 0, 0.0, TRUE); });
    EXPECT_EQ(text.count("[Input powers]\tRPM\t"), 101);
    EXPECT_TRUE(text.contains("[Input powers]\tRPM\t1000\r\n[Panel-F]\t3\r\nPanel-F\t1e-20\t1e-20\r\n"));
    // The text ends with the section of 6000 RPM, so the end point is neither lost to rounding nor
    // followed by a blank line.
    EXPECT_TRUE(text.endsWith("[Input powers]\tRPM\t6000\r\n[Panel-F]\t3\r\nPanel-F\t1e-20\t1e-20\r\n"));
}

// RPM points are named with the digits that read back as them: 1234567
// and 1234568 are two sections (not both "1.23457e+06"), 1234.567 is not
// 1234.57, and each section holds the rows of its point itself.
TEST_F(Export, RpmPointsAreNamedWithTheDigitsThatReadBack)
{
    CRPMOptions rpm;
    rpm.SetMode(CRPMOptions::kListMode);
    // Whole numbers below 2^24 are exact in single precision, so 1234567 and 1234568 remain two
    // different points.
    for (const float r : {1234.567f, 1234567.0f, 1234568.0f})
        rpm.GetRpmList().Add(r);
    p.analysis->SetRPMOptions(rpm);
    CInputPowerFolder* folder = p.analysis->CreateInputPowerFolder();
    CMElementList list;
    // Each point has its own pair of values, so a section that took the rows of a neighbour would
    // be noticed.
    list.Add(p.Function("Panel", 3, {{0.5, 0.25}, {1.0, 2.0}, {3.0, 4.0}}).release());
    folder->AddResults(list);
    const QByteArray text = Written([&](CStdioFile& f) { return folder->ExportText(f, 0.0, 0, 0.0, TRUE); });
    EXPECT_EQ(text.count("[Input powers]\tRPM\t"), 3);
    for (const char* section : {"[Input powers]\tRPM\t1234.567\r\n[Panel-F]\t3\r\nPanel-F\t0.5\t0.25\r\n",
                                "[Input powers]\tRPM\t1234567\r\n[Panel-F]\t3\r\nPanel-F\t1\t2\r\n",
                                "[Input powers]\tRPM\t1234568\r\n[Panel-F]\t3\r\nPanel-F\t3\t4\r\n"})
        EXPECT_TRUE(text.contains(section)) << section << "\n" << text.constData();

    // One RPM: the block's name.
    for (const auto& [value, name] : {std::pair{static_cast<double>(1234568.0f), "[IP_Analysis1-1234568RPM]\r\n"},
                                      std::pair{static_cast<double>(1234.567f), "[IP_Analysis1-1234.567RPM]\r\n"}}) {
        // The copy is needed because a lambda cannot capture a structured binding in C++17.
        const double rpm = value;
        const QByteArray one = Written([&](CStdioFile& f) { return folder->ExportText(f, rpm, 0, 0.0, FALSE); });
        // As a double the point 1234.567 is about 1234.5670166; the name still shows the short
        // digits that give the same single-precision value.
        EXPECT_TRUE(one.startsWith(name)) << one.constData();
    }
}

// Levels: sqrt(E / k) with k the mass, or the volume / (1.21 x 343^2).
TEST_F(Export, EnergiesAsPressuresAndVelocities)
{
    CInputEnergyFolder* folder = p.analysis->CreateInputEnergyFolder();
    CMElementList list;
    list.Add(p.Function("Cab", 5, {{2.0e-6, 0.0}, {0.0, 0.0}}).release());
    // The panel weighs 10 kg, so 0.1 J gives sqrt(0.1 / 10) = 0.1: energy and velocity happen to
    // be the same number.
    list.Add(p.Function("Panel", 5, {{0.0, 0.1}, {0.0, 0.0}}).release());
    folder->AddResults(list);
    // sqrt(2e-6 x 142355.29 / 0.5) = 0.7546 Pa. The assertion below checks this formula against a
    // number worked out separately, before it serves as the expected text.
    const double pascal = std::sqrt(2.0e-6 / (0.5 / (1.21 * 343.0 * 343.0)));
    ASSERT_NEAR(pascal, 0.7546, 1e-4);
    // Cab precedes Panel here because the list names it first, the reverse of the power blocks.
    const QByteArray head = "USER_DEFINED_FREQUENCY_DOMAIN\n500\n630\n500\t446.684\t562.341\n630\t562.341\t707.946\nCab-\nPanel-F\n\n\n";
    // The last two arguments are separate switches: levels instead of energies, then all RPMs
    // instead of one. Levels are marked with 64 for the cavity's pressure and 66 for the panel's
    // velocity.
    const QByteArray one = Written([&](CStdioFile& f) { return folder->ExportText(f, 2500.0, 0, 0.0, TRUE, FALSE); });
    EXPECT_EQ(one, Crlf("[IPV_Analysis1-2500RPM]\n" + head + "[Input powers]\n[Cab-]\t64\nCab-\t"
                        + FormatNumber("%g", pascal).toUtf8() + "\t0\n[Panel-F]\t66\nPanel-F\t0\t0.1\n"));
    // At 2550 RPM the energies are zero, and so are their levels, which the block of all RPMs
    // writes as 1e-20 too.
    const QByteArray all = Written([&](CStdioFile& f) { return folder->ExportText(f, 0.0, 0, 0.0, TRUE, TRUE); });
    EXPECT_TRUE(all.contains(Crlf("[Input powers]\tRPM\t2550\n[Cab-]\t64\nCab-\t1e-20\t1e-20\n[Panel-F]\t66\nPanel-F\t1e-20\t1e-20\n")));
    // Without levels the block name changes from IPV to IE, the kind stays 5 and the stored joules
    // appear unconverted.
    const QByteArray energies = Written([&](CStdioFile& f) { return folder->ExportText(f, 2500.0, 0, 0.0, FALSE, FALSE); });
    EXPECT_TRUE(energies.startsWith("[IE_Analysis1-2500RPM]\r\n"));
    EXPECT_TRUE(energies.endsWith(Crlf("[Input powers]\n[Cab-]\t5\nCab-\t2e-06\t0\n[Panel-F]\t5\nPanel-F\t0\t0.1\n")));
}

// An RPM that is not a point of the analysis (between points, beyond the
// range, negative) has no rows: the export of that one RPM fails.
TEST_F(Export, AnRpmThatIsNoPointOfTheAnalysisFails)
{
    Powers();
    CInputEnergyFolder* energies = p.analysis->CreateInputEnergyFolder();
    CMElementList list;
    list.Add(p.Function("Cab", 5, {{2.0e-6, 0.0}, {0.0, 0.0}}).release());
    energies->AddResults(list);
    for (double rpm : {2525.0, 99999.0, -5.0, 0.0}) {
        // Starting from 1, the opposite of what is expected, makes it plain that the 0 comes from
        // the export.
        int result = 1;
        Written([&](CStdioFile& f) { return p.analysis->FindInputPowerFolder()->ExportText(f, rpm, 0, 0.0, FALSE); },
                &result);
        EXPECT_EQ(result, 0) << "powers at " << rpm;
        // Both forms of the energy block must refuse the point, the levels as well as the plain
        // energies.
        for (BOOL levels : {FALSE, TRUE}) {
            result = 1;
            Written([&](CStdioFile& f) { return energies->ExportText(f, rpm, 0, 0.0, levels, FALSE); }, &result);
            EXPECT_EQ(result, 0) << "energies at " << rpm << " levels " << levels;
        }
    }
    // The counterpart: the same folder does export a real point, so the refusals above are due to
    // the RPM alone.
    int result = 0;
    Written([&](CStdioFile& f) { return p.analysis->FindInputPowerFolder()->ExportText(f, 2550.0, 0, 0.0, FALSE); },
            &result);
    EXPECT_EQ(result, 1);
}

TEST_F(Export, AnEmptyFolderWritesNothing)
{
    CInputPowerFolder* folder = p.analysis->CreateInputPowerFolder();
    int result = 1;
    // Not even the block name is written, so an empty folder leaves no header without values
    // behind.
    EXPECT_TRUE(Written([&](CStdioFile& f) { return folder->ExportText(f, 2500.0, 0, 0.0, FALSE); }, &result).isEmpty());
    EXPECT_EQ(result, 0);
}

// The file the export writes (after the header of an input power data
// file) is read by the model as an input-power set with the same values.
TEST_F(Export, TheExportedFileReadsBackAsAnInputPowerSet)
{
    Powers();
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("powers.txt"));
    ASSERT_TRUE(WriteFileWith(path, [&](CStdioFile& file) {
                    // ExportText writes the block only; the four header lines, each starting with
                    // #, are supplied here so that the model can tell what kind of file it reads.
                    file.WriteString(
                        QStringLiteral("#@12/14/2026 11:00 VARNO [Input Power Data]\n# %1\n#\n#Input Power Data\n").arg(path));
                    // The row of 2550 RPM is exported: 1 and 0.5 for Panel, 3 and 1234567 for Cab.
                    const int blocks = p.analysis->FindInputPowerFolder()->ExportText(file, 2550.0, 0, 0.0, FALSE);
                    // Turns the block count into a status, so that a failed export fails the
                    // assertion around the write instead of leaving a file with a header only.
                    return blocks == 1 ? CoreStatus() : CoreStatus::Failed();
                }).ok());
    // The cast gives null for a failed import as well as for a set of another class; the assertion
    // below covers both.
    auto* set = dynamic_cast<CHSEAGeneralData*>(p.model->ImportModelData(path));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetSetType(), CHSEAGeneralData::kInputPowers);
    ASSERT_EQ(set->GetFreqCount(), 2);
    EXPECT_EQ(set->GetFreq(1), 630.0);
    // The edge is the one printed with six digits, 446.684, and not the exact 446.6836 the
    // analysis calculates with.
    EXPECT_NEAR(set->GetOctaveManager()->GetLowerFreq(0), 446.684, 1e-9);
    // The names keep their suffixes when read back; they are not turned into the model's Panel and
    // Cab.
    EXPECT_EQ(set->GetSubsystemTable()->Names(), (QStringList{"Panel-F", "Cab-"}));
    ASSERT_EQ(set->GetChildCount(), 2);
    auto* panel = dynamic_cast<CZuPowerFunc*>(set->GetChild(0));
    auto* cab = dynamic_cast<CZuPowerFunc*>(set->GetChild(1));
    ASSERT_TRUE(panel && cab);
    EXPECT_EQ(panel->GetKind(), 3);
    EXPECT_EQ(panel->GetSubsystemName(), QStringLiteral("Panel-F"));
    EXPECT_EQ(panel->DataValue(0), 1.0);
    EXPECT_EQ(panel->DataValue(1), 0.5);
    EXPECT_EQ(cab->GetSubsystemName(), QStringLiteral("Cab-"));
    EXPECT_EQ(cab->DataValue(0), 3.0);
    EXPECT_EQ(cab->DataValue(1), 1234570.0); // as "%g" wrote it
    // The index of a power function is the band frequency, so the second entry is 630 Hz.
    EXPECT_EQ(panel->DataIndex(1), 630.0);
}

TEST_F(Export, AddingAResultOfTheSameSubsystemReplacesTheOldOne)
{
    // The window is declared before the hook, so it outlives the hook that points to it.
    RecordingWindow window;
    const CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    Powers();
    // Powers has already reported its own additions; clearing them leaves just the calls of the
    // replacement.
    window.calls.clear();
    CMElementList list;
    list.Add(p.Function("Panel", 3, {}).release());
    EXPECT_EQ(p.analysis->FindInputPowerFolder()->AddResults(list), 1);
    // The order matters: the removal is announced before the new function is added, and while the
    // old one is still attached.
    EXPECT_EQ(window.calls, (QStringList{"remove Panel (attached)", "add Panel"}));
    // Panel, Ghost and Cab: the count is unchanged by the replacement.
    EXPECT_EQ(p.analysis->FindInputPowerFolder()->GetChildCount(), 3);
    // The folder holds the object handed in, not a copy of it.
    EXPECT_EQ(p.Power("Panel"), list[0]);
}

// Order 2 of a 1-gear engine at 1000, 2400 and 3000 RPM: 33.3, 80 and
// 100 Hz in order bands 20 Hz wide, each value scaled by 20 / 50 (the
// order band width of the analysis). 80 Hz lies in no band of the analysis.
TEST(OrderExport, OrderBandsValuesAndAGapInTheBands)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 31.5, 100.0, {{"Panel", false, 10.0}});
    CRPMOptions rpm;
    // The three points are unevenly spaced, so they are given as a list and not as a range with a
    // step.
    rpm.SetMode(CRPMOptions::kListMode);
    for (float r : {1000.0f, 2400.0f, 3000.0f})
        rpm.GetRpmList().Add(r);
    p.analysis->SetRPMOptions(rpm);
    p.analysis->SetProjectType(CAnalysisProject::kOrderTracking);
    p.analysis->SetOrders(COrderList{2.0});
    p.Daq()->GetDAQConfig()->SetGearCount(1.0f);
    auto* bands = new COctaveManagerEx(BandType::kUserDefined);
    // The bands leave a hole from 70.8 to 89.1 Hz. Order 2 at 2400 RPM, 2 x 2400 / 60 = 80 Hz,
    // falls into it, while 33.3 and 100 Hz each hit a band.
    bands->AddFreqInfo(31.5, 28.2, 35.5, BandType::kUserDefined);
    bands->AddFreqInfo(63.0, 56.2, 70.8, BandType::kUserDefined);
    bands->AddFreqInfo(100.0, 89.1, 112.0, BandType::kUserDefined);
    p.analysis->SetOctaveManager(bands);

    auto* ot = new CZuOTFunc(QStringLiteral("Panel"), nullptr, 3);
    ot->SetSubsystemName(QStringLiteral("Panel"));
    ot->SetGearFactor(1.0f);
    // Only the 1 (1000 RPM, 31.5 Hz band) and the 3 (3000 RPM, 100 Hz band) should be read. A 9 in
    // the output, scaled to 3.6, would mean a wrong row or band.
    std::unique_ptr<CZuRpmFunc> table = p.Function("Panel", 3, {{1.0, 9.0, 9.0}, {9.0, 9.0, 9.0}, {9.0, 9.0, 3.0}});
    ot->AddOrder(2.0, table.release());
    CInputPowerFolder* powers = p.analysis->CreateInputPowerFolder();
    CMElementList list;
    list.Add(ot);
    powers->AddResults(list);

    // After the domain come the first and the last frequency, then one line of edges for each RPM,
    // 10 Hz to either side and in whole Hz: 33.3 becomes 33, 23 and 43. The hole at 80 Hz still
    // gets its line.
    const QByteArray head = "USER_DEFINED_FREQUENCY_DOMAIN\n33\n100\n33\t23\t43\n80\t70\t90\n100\t90\t110\nPanel-F\n\n\n[Input powers]\n";
    // In this mode the first number is the order, not an RPM, and 20 is the width of the order
    // bands. The values are 1 x 20 / 50 = 0.4 and 3 x 20 / 50 = 1.2, with an empty field between
    // the tabs for 80 Hz.
    EXPECT_EQ(Written([&](CStdioFile& f) { return powers->ExportText(f, 2.0, 2, 20.0, FALSE); }).toStdString(),
              Crlf("[IP_Analysis1-OT2]\n" + head + "[Panel-F]\t3\nPanel-F\t0.4\t\t1.2\n").toStdString());

    CInputEnergyFolder* energies = p.analysis->CreateInputEnergyFolder();
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("Order 2"));
    auto* e = new COTMultiVecFunc(QStringLiteral("Panel"), columns, 3, nullptr, 5);
    e->SetSubsystemName(QStringLiteral("Panel"));
    e->SetOrderList(COrderList{2.0});
    for (int r = 0; r < 3; ++r) {
        e->DataIndex(r) = rpm.GetRpmList()[r];
        // Order energies have one value for each RPM and no bands, so the point at 80 Hz has a
        // value too: 2 x 20 / 50 = 0.8, where the power left a gap.
        e->DataValue(r, 0) = r + 1.0;
    }
    CMElementList energyList;
    energyList.Add(e);
    energies->AddResults(energyList);
    EXPECT_EQ(Written([&](CStdioFile& f) { return energies->ExportText(f, 2.0, 2, 20.0, FALSE, FALSE); }),
              Crlf("[IE_Analysis1-OT2]\n" + head + "[Panel-F]\t5\nPanel-F\t0.4\t0.8\t1.2\n"));

    // Order 20 lies at 333 Hz and above, beyond the model's 100 Hz.
    int result = 1;
    // 20 x 1000 / 60 = 333 Hz and 20 x 3000 / 60 = 1000 Hz. The first lines are written before the
    // range is refused, so the buffer holds text although the result is 0.
    EXPECT_EQ(Written([&](CStdioFile& f) { return powers->ExportText(f, 20.0, 2, 20.0, FALSE); }, &result),
              Crlf("[IP_Analysis1-OT20]\nUSER_DEFINED_FREQUENCY_DOMAIN\n333\n1000\n!!OUT_OF_FREQUENCY_RANGE!!\n"));
    EXPECT_EQ(result, 0);
    // The marker written into the block is also shown to the user, once.
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], QStringLiteral("!!OUT_OF_FREQUENCY_RANGE!!"));
}

// A folder of schema 0 (the bytes a folder writes today, its class schema
// set to 0) holds its order energies as plain multi-vector functions: they
// come back as order functions of the orders their columns name, and the
// order export writes them (values 1, 2, 3 at the three RPMs in 20 Hz bands
// of a 50 Hz reference width: 0.4, 0.8, 1.2). A folder of schema 1 is taken
// as it stands.
TEST(OrderExport, AnOldFoldersMultiVectorEnergiesBecomeOrderFunctions)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 31.5, 100.0, {{"Panel", false, 10.0}});
    CRPMOptions rpm;
    rpm.SetMode(CRPMOptions::kListMode);
    for (float r : {1000.0f, 2400.0f, 3000.0f})
        rpm.GetRpmList().Add(r);
    p.analysis->SetRPMOptions(rpm);
    p.analysis->SetProjectType(CAnalysisProject::kOrderTracking);
    p.analysis->SetOrders(COrderList{2.0});
    p.Daq()->GetDAQConfig()->SetGearCount(1.0f);
    auto* bands = new COctaveManagerEx(BandType::kUserDefined);
    bands->AddFreqInfo(31.5, 28.2, 35.5, BandType::kUserDefined);
    bands->AddFreqInfo(63.0, 56.2, 70.8, BandType::kUserDefined);
    bands->AddFreqInfo(100.0, 89.1, 112.0, BandType::kUserDefined);
    p.analysis->SetOctaveManager(bands);

    CInputEnergyFolder original(nullptr);
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("Order 2"));
    // The plain function has no order list; the column name Order 2 is the only trace of its
    // order, and the conversion has to read it from there.
    auto* plain = new CMultiVectorFunction(QStringLiteral("Panel"), columns, 3, nullptr, 5);
    plain->SetSubsystemName(QStringLiteral("Panel"));
    for (int r = 0; r < 3; ++r) {
        plain->DataIndex(r) = rpm.GetRpmList()[r];
        plain->DataValue(r, 0) = r + 1.0;
    }
    original.AddChild(plain);
    // The folder is stored by today's code, so the old bytes made from it differ in the schema and
    // nothing else.
    const QByteArray today = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&original); });
    const qsizetype name = today.indexOf("CInputEnergyFolder");
    // The schema lies four bytes ahead of the class name. The check also catches a name that was
    // not found (-1) before it is used as an index.
    ASSERT_GE(name, 4);
    ASSERT_EQ(today.mid(name - 4, 2), QByteArray("\x01\x00", 2)); // schema 1, little-endian
    QByteArray old = today;
    // The high byte is 0 already, as just checked, so clearing the low byte alone turns schema 1
    // into schema 0.
    old[name - 4] = '\0';

    for (bool schema0 : {true, false}) {
        SCOPED_TRACE(schema0);
        std::unique_ptr<CInputEnergyFolder> loaded;
        testing_support::Load(schema0 ? old : today, [&](CArchive& ar) { loaded = ar.ReadOwned<CInputEnergyFolder>(); });
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetChildCount(), 1);
        auto* f = dynamic_cast<COTMultiVecFunc*>(loaded->GetChild(0));
        // Only the folder of schema 0 is converted; from schema 1 on, a plain function stays
        // plain.
        EXPECT_EQ(f != nullptr, schema0);
        // The values are read through the common base class, so the same checks serve the
        // converted function and the plain one.
        auto* values = dynamic_cast<CMultiVectorFunction*>(loaded->GetChild(0));
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->GetName(), QStringLiteral("Panel"));
        EXPECT_EQ(values->GetSubsystemName(), QStringLiteral("Panel"));
        EXPECT_EQ(values->GetKind(), 5);
        ASSERT_EQ(values->GetDataCount(), 3);
        EXPECT_EQ(values->DataIndex(1), 2400.0);
        EXPECT_EQ(values->DataValue(2, 0), 3.0);
        if (f) {
            EXPECT_TRUE(f->GetOrderList() == COrderList{2.0});
        }

        // The second pass would otherwise find the folder of the first still in the analysis.
        if (CInputEnergyFolder* before = p.analysis->FindInputEnergyFolder())
            p.analysis->DeleteChild(before);
        // The pointer is released before the folder joins the analysis, so the unique_ptr does not
        // delete it at the end of the pass.
        CInputEnergyFolder* folder = loaded.release();
        p.analysis->AddChild(folder);
        const QByteArray head = "USER_DEFINED_FREQUENCY_DOMAIN\n33\n100\n33\t23\t43\n80\t70\t90\n100\t90\t110\nPanel-F\n\n\n[Input powers]\n";
        // A plain function carries no order the export could look up, so with schema 1 the block
        // has its head but no rows.
        const QByteArray rows = schema0 ? QByteArray("[Panel-F]\t5\nPanel-F\t0.4\t0.8\t1.2\n") : QByteArray();
        EXPECT_EQ(Written([&](CStdioFile& file) { return folder->ExportText(file, 2.0, 2, 20.0, FALSE, FALSE); }),
                  Crlf("[IE_Analysis1-OT2]\n" + head + rows));
    }
}

