// The hardware configuration read from a unit's driver when the unit is
// opened, and its verification.
#include "AcqTestSupport.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "core/acquisition/TlxConfigReader.h"
#include "core/channels/TlxConfig.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

namespace {

using acq_test::SimFixture;

TEST(ConfigReader, OneModuleGivesOneUnitAndEightChannels)
{
    SimFixture sim({8});
    CTLXDAQInterface unit;
    ASSERT_EQ(unit.Open(), 1);
    const CTlxOmraChMgr& model = unit.GetChannelManager();
    // The timing master board contributes nothing.
    ASSERT_EQ(model.GetBoards().GetSize(), 1);
    EXPECT_EQ(model.GetBoards()[0].GetBoardNumber(), 1);
    EXPECT_EQ(model.GetBoards()[0].GetName(), QStringLiteral("K27-01"));
    EXPECT_EQ(model.GetBoards()[0].GetText1(), QStringLiteral("TLX"));
    EXPECT_EQ(model.GetBoards()[0].GetText3(), QStringLiteral("2.1"));
    ASSERT_EQ(model.GetUnits().GetSize(), 1);
    const CTlxOmraInfo& u = model.GetUnits()[0];
    EXPECT_EQ(u.GetPosition(), 0);
    EXPECT_EQ(u.GetSerial(), QStringLiteral("10101"));
    EXPECT_EQ(u.GetUnitText(), QStringLiteral("GX53"));
    EXPECT_EQ(u.GetUnitCode(), 0x11);
    EXPECT_EQ(u.GetBoardName(), QStringLiteral("K27-01"));
    EXPECT_EQ(u.GetStatus(), 1);  // verified present
    ASSERT_EQ(model.GetChannels().GetSize(), 8);
    for (int i = 0; i < 8; ++i) {
        const CTlxOmraChInfo& c = model.GetChannels()[i];
        EXPECT_EQ(c.GetChannelIndex(), i);
        EXPECT_EQ(c.GetUnitChannel(), i + 1);
        EXPECT_EQ(c.GetHardwareChannel(), 128 + i);
        EXPECT_EQ(c.GetSerial(), QStringLiteral("10101"));
        EXPECT_EQ(c.GetUnit(), &model.GetUnits()[0]);
        // Driver status 0x8000 and 0x200000: bits 2 and 8.
        EXPECT_EQ(c.GetStatusBits(), 10);
    }
    EXPECT_TRUE(sim.env().ui().Calls().empty());
}

TEST(ConfigReader, TwoModulesGivePositionsZeroAndOne)
{
    SimFixture sim({16});
    CTLXDAQInterface unit;
    ASSERT_EQ(unit.Open(), 1);
    const CTlxOmraChMgr& model = unit.GetChannelManager();
    ASSERT_EQ(model.GetUnits().GetSize(), 2);
    EXPECT_EQ(model.GetUnits()[0].GetPosition(), 0);
    EXPECT_EQ(model.GetUnits()[1].GetPosition(), 1);
    EXPECT_EQ(model.GetUnits()[1].GetSerial(), QStringLiteral("10102"));
    ASSERT_EQ(model.GetChannels().GetSize(), 16);
    EXPECT_EQ(model.GetChannels()[8].GetHardwareChannel(), 192);
    EXPECT_EQ(model.GetChannels()[8].GetUnitChannel(), 1);
    EXPECT_EQ(model.GetChannels()[8].GetChannelIndex(), 8);
    EXPECT_EQ(model.GetChannels()[8].GetUnit(), &model.GetUnits()[1]);
}

TEST(ConfigReader, ZeroByteShortensTheSerial)
{
    SimFixture sim({8});
    CSimTlxSetup setup = sim.Setup();
    setup.units[0].serials[0] = QByteArray("12\0" "45", 5);
    sim.Configure(setup);
    CTLXDAQInterface unit;
    ASSERT_EQ(unit.Open(), 1);
    const CTlxOmraChMgr& model = unit.GetChannelManager();
    ASSERT_EQ(model.GetUnits().GetSize(), 1);
    EXPECT_EQ(model.GetUnits()[0].GetSerial(), QStringLiteral("12"));
    EXPECT_EQ(model.GetChannels()[7].GetSerial(), QStringLiteral("12"));
}

TEST(ConfigReader, MismatchingBoardNameIsShownForEachChannel)
{
    SimFixture sim({8});
    CSimTlxSetup setup = sim.Setup();
    setup.units[0].wrongBoardName = true;
    sim.Configure(setup);
    CTLXDAQInterface unit;
    ASSERT_EQ(unit.Open(), 1);  // the verification does not change the outcome
    const std::vector<QString> messages = sim.env().ui().Messages();
    ASSERT_EQ(messages.size(), 8u);
    EXPECT_EQ(messages[0], FormatResString(AcquisitionIds::BoardMismatch, {2}));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("2")));
    // Nothing was verified.
    EXPECT_EQ(unit.GetChannelManager().GetUnits()[0].GetStatus(), 0);
    EXPECT_EQ(unit.GetChannelManager().GetChannels()[0].GetStatusBits(), 0);
}

TEST(ConfigReader, MismatchingSerialIsShownWithTheSerialRead)
{
    SimFixture sim({8});
    CTLXDAQInterface unit;
    ASSERT_EQ(unit.Open(), 1);
    CSimUnitSetup other;
    other.serials[0] = "55555";
    CSimTlxSystem::Instance().SetUnitFaults(0, other);
    CTlxConfigReader reader;
    reader.SetInterface(&unit);
    reader.VerifyModel(unit.GetChannelManager());
    const std::vector<QString> messages = sim.env().ui().Messages();
    ASSERT_EQ(messages.size(), 8u);
    EXPECT_EQ(messages[0], FormatResString(AcquisitionIds::UnitMismatch, {QStringLiteral("55555")}));
}

TEST(ConfigReader, BlockTextsStopAtZeroOrTheirLength)
{
    std::vector<std::uint8_t> block(16, 0);
    const char text[] = "ABCDEFGH";
    std::copy(text, text + 8, block.begin() + 4);
    EXPECT_EQ(CTlxConfigReader::TextAt(block, 4, 5), QStringLiteral("ABCDE"));
    EXPECT_EQ(CTlxConfigReader::TextAt(block, 4, 100), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(CTlxConfigReader::TextAt(block, 14, 100), QString());
    EXPECT_EQ(CTlxConfigReader::TextAt(block, 40, 5), QString());
}

TEST(ConfigReader, WithoutDriverNothingIsRead)
{
    CTlxConfigReader reader;
    CTlxOmraChMgr model;
    EXPECT_EQ(reader.GetBoardCount(), -1);
    EXPECT_EQ(reader.GetBoardKind(0), -1);
    EXPECT_EQ(reader.GetModuleKind(0, 128), -1);
    EXPECT_EQ(reader.GetBoardName(0), QString());
    EXPECT_EQ(reader.GetUnitSerial(0, 128), QString());
    EXPECT_EQ(reader.IsUnitPresent(0, 128), 0);
    EXPECT_EQ(reader.ReadModel(model), 1);  // no boards: nothing failed
    EXPECT_EQ(model.GetChannels().GetSize(), 0);
}

} // namespace
