// The DAQ project: its archive versions, its records and band set, and the
// groups and experiments it makes.
#include "ModelRoot.h"
#include "core/project/SyntheticRunUp.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/project/ProjectProviders.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include "core/bands/OctaveManager.h"
#include "core/measurement/ExpInfo.h"
#include "core/measurement/DaqExpGroups.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Bytes;

namespace {
// A DAQ project record of the given version byte, written by hand: the
// project base (version 1, name "DAQ5", kind 0, no children, ID 5), the
// acquisition settings, the calculation options object and then what the
// version holds.
QByteArray DaqProjectBytes(int version, std::int32_t channelCount = 24)
{
    Bytes b;
    b.newClass(0, "CDaqProject").u8(static_cast<unsigned>(version));
    b.u8(1).str("DAQ5").i32(ElementKind::Project).u16(0).u32(5);
    // Acquisition settings (version 5): fs, limit, pulse channel, level,
    // pulses, engine count, start, end, step, length, fixed RPM, rounded
    // length, RPM mode, gear, max frequency, block mode.
    b.u8(5).f32(25600).f32(10000).i32(3).f32(0.5f).f32(2).f32(4).i32(1500).i32(4500).i32(100);
    b.f32(8).f32(2500).f32(8).i32(1).f32(1.5f).f32(6400).i32(1);
    // Calculation options: high-pass 12, Hann, orders 2 and 4.5, width 30,
    // 1600 lines, step 4, no local-point entries.
    b.newClass(8, "CCalcOptions").f32(12).i32(3).u8(0).i32(2).f64(2.0).f64(4.5).f32(30).f32(1600).f32(4).u16(0);
    if (version >= 6)
        b.i32(channelCount);
    if (version >= 7) // two bands, one of domain type 3
        b.u16(1).u8(3).u16(2).f64(100).f64(90).f64(110).u8(3).f64(200).f64(180).f64(220).u8(0);
    if (version >= 8)
        b.str("/data/check.db").f64(3250.5).f64(0.25).i32(3).i32(4).i32(-1).i32(7);
    return b;
}

std::unique_ptr<CDaqProject> LoadDaq(const QByteArray& bytes)
{
    std::unique_ptr<CDaqProject> daq;
    testing_support::Load(bytes, [&](CArchive& ar) { daq = ar.ReadOwned<CDaqProject>(); });
    return daq;
}
} // namespace

class DaqProjectVersions : public testing::TestWithParam<int> {};

TEST_P(DaqProjectVersions, ReadTheItemsOfTheirVersionAndKeepDefaultsForTheRest)
{
    testing_support::TestEnvironment env;
    const int version = GetParam();
    std::unique_ptr<CDaqProject> daq = LoadDaq(DaqProjectBytes(version));
    ASSERT_TRUE(daq);
    EXPECT_EQ(daq->GetName(), "DAQ5");
    EXPECT_EQ(daq->GetID(), 5);
    EXPECT_EQ(daq->GetDAQConfig()->GetSamplingFrequency(), 25600.0f);
    EXPECT_EQ(daq->GetDAQConfig()->GetRpmStep(), 100);
    EXPECT_EQ(daq->GetDAQConfig()->GetMaxFrequency(), 6400.0f);
    EXPECT_EQ(daq->GetCalcOptions()->GetWindowType(), 3);
    EXPECT_EQ(daq->GetCalcOptions()->GetOrderList()->GetSize(), 2);
    EXPECT_EQ(daq->GetCalcOptions()->GetOrderList()->GetAt(1), 4.5);
    EXPECT_EQ(daq->GetChannelCount(), version >= 6 ? 24 : 16);
    // Without a read band list the set is built on first use from the
    // settings' maximum frequency (third octaves up to 6300 Hz here).
    COctaveManagerEx* bands = daq->GetOctaveManagerEx();
    ASSERT_NE(bands, nullptr);
    if (version >= 7) {
        ASSERT_EQ(bands->GetFreqCount(), 2);
        EXPECT_EQ(bands->GetFreq(1), 200.0);
        EXPECT_EQ(bands->GetFreqInfo(0)->GetDomainType(), 3);
    } else {
        EXPECT_EQ(bands->GetFreq(bands->GetFreqCount() - 1), 6300.0);
    }
    if (version >= 8) {
        EXPECT_EQ(daq->GetDBCheckFile(), "/data/check.db");
        EXPECT_EQ(daq->GetDBCheckRpm(), 3250.5);
        EXPECT_EQ(daq->GetDBCheckValue(), 0.25);
        EXPECT_EQ(daq->GetDBCheckItems(), (std::vector<std::int32_t>{4, -1, 7}));
    } else {
        EXPECT_TRUE(daq->GetDBCheckFile().isEmpty());
        EXPECT_EQ(daq->GetDBCheckRpm(), 0.0);
        EXPECT_TRUE(daq->GetDBCheckItems().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(DaqProject, DaqProjectVersions, testing::Values(5, 6, 7, 8));

TEST(DaqProject, VersionFourOrLowerIsABadSchema)
{
    testing_support::TestEnvironment env;
    try {
        LoadDaq(Bytes().newClass(0, "CDaqProject").u8(4).u8(1).str("DAQ").i32(ElementKind::Project).u16(0).u32(1));
        ADD_FAILURE() << "version 4 was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
    }
}

// A channel count no acquisition system can number (above 32768, or
// negative) makes the record unreadable.
TEST(DaqProject, ChannelCountsNoSystemCanHaveAreRefused)
{
    for (std::int32_t count : {-1, 32769, 100000000, 2147483647})
        EXPECT_THROW(LoadDaq(DaqProjectBytes(8, count)), CArchiveException) << count;
    for (std::int32_t count : {0, 32768})
        EXPECT_EQ(LoadDaq(DaqProjectBytes(8, count))->GetChannelCount(), count);
}

TEST(DaqProject, DatabaseItemCountBeyondTheFileIsRefused)
{
    testing_support::TestEnvironment env;
    QByteArray bytes = DaqProjectBytes(8);
    bytes.chop(4 * 4);
    bytes += Bytes().i32(0x10000000).i32(1); // an absurd count, one item left
    EXPECT_THROW(LoadDaq(bytes), CArchiveException);
}

TEST(DaqProject, StoresItsFieldsInTheOrderItReadsThem)
{
    testing_support::TestEnvironment env;
    std::unique_ptr<CDaqProject> daq = LoadDaq(DaqProjectBytes(8));
    ASSERT_TRUE(daq);
    const QByteArray stored = testing_support::Store([&](CArchive& ar) { ar.WriteObject(daq.get()); });
    EXPECT_EQ(stored, DaqProjectBytes(8));
}

TEST(DaqProject, GroupsAndExperimentsItMakesCarryItsNumbersAndOptions)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CVARNOProject* root = doc.GetProject();
    // The roof is the source, the cabin air the target.
    ASSERT_NE(measurement_test::MakeModelProject(*root, env.tempPath(), {{"Roof", false}, {"Cab (air)", true}},
                                                 {QStringLiteral("Roof")}, QStringLiteral("Cab (air)")),
              nullptr);
    CDaqProject* daq = root->AddDaqProject();
    EXPECT_EQ(daq->CreateExperimentGroup(QStringLiteral("Roof"), QStringLiteral("Door")), nullptr);
    std::unique_ptr<CVARNOExp> group(daq->CreateExperimentGroup(QStringLiteral("Roof"), root->GetTargetSubsystem()));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetPairLabel(), "S0/P1");
    EXPECT_EQ(group->GetFirstSubsystemName(), "Roof");
    EXPECT_EQ(group->GetSecondSubsystemName(), "Cab (air)");

    daq->GetCalcOptions()->SetLineCount(3200.0f);
    group->SetExperimentCounter(4);
    CExpInfo record;
    record.SetSubsystemName(0, QStringLiteral("Roof"));
    record.SetSubsystemName(1, QStringLiteral("Cab (air)"));
    std::unique_ptr<CDAQExperiment> e(group->CreateExperiment(record));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetNumber(), 5);
    EXPECT_EQ(e->GetName(), "05");
    EXPECT_EQ(e->GetProjectNumber(), daq->GetID());
    EXPECT_EQ(e->GetExpName(), "S0/P1");
    EXPECT_EQ(e->GetCalcOptions()->GetLineCount(), 3200.0f);
    EXPECT_EQ(e->GetFirstSubsystemName(), "Roof");
}

TEST(DaqProject, ExperimentProjectsReadTheRecordsOfTheirDaqProject)
{
    testing_support::TestEnvironment env;
    CDaqProject daq(QStringLiteral("DAQ1"));
    daq.GetDAQConfig()->SetStartRpm(1234);
    daq.GetCalcOptions()->SetOTBandWidth(17.0f);
    CExpProject project(QStringLiteral("DAQ System"), nullptr);
    project.SetDaqProject(&daq);
    EXPECT_EQ(project.GetStartRpm(), 1234);
    EXPECT_EQ(project.GetOTBandWidth(), 17.0f);
    EXPECT_EQ(project.GetOctaveManagerEx(), daq.GetOctaveManagerEx());
}
