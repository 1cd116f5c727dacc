// The hardware configuration read from a unit's driver when the unit is
// opened, and its verification.
#include "AcqTestSupport.h"
#include "core/acquisition/OmraStatusGrid.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "core/acquisition/TlxConfigReader.h"
#include "core/channels/TlxConfig.h"
#include "platform/Resources.h"
#include "support/ConfigReadingTlxDriver.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using acq_test::SimFixture;

using testing_support::ToldTexts;

TEST(ConfigReader, OneModuleSerialGivesOneUnitAndEightChannels)
{
    // A module whose eight channels all report one serial is one unit.
    SimFixture sim({8});
    // The setup is fetched, changed and given back before Open, because the model is read from the
    // driver when the unit is opened.
    CSimTlxSetup setup = sim.Setup();
    setup.units[0].serials[0] = "10101";
    sim.Configure(setup);
    CTLXDAQInterface unit;
    ASSERT_EQ(unit.Open(), 1);
    const CTlxOmraChMgr& model = unit.GetChannelManager();
    // The timing master board contributes nothing.
    ASSERT_EQ(model.GetBoards().GetSize(), 1);
    // Index in the list and board number are not the same: the board at index 0 has number 1.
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
    EXPECT_EQ(u.GetStatus(), 0);  // verified, nothing to check
    ASSERT_EQ(model.GetChannels().GetSize(), 8);
    // The three channel numbers have different bases. For i = 3 the channel index is 3, the
    // channel within the unit is 4 and the hardware channel is 131.
    for (int i = 0; i < 8; ++i) {
        const CTlxOmraChInfo& c = model.GetChannels()[i];
        EXPECT_EQ(c.GetChannelIndex(), i);
        EXPECT_EQ(c.GetUnitChannel(), i + 1);
        EXPECT_EQ(c.GetHardwareChannel(), 128 + i);
        EXPECT_EQ(c.GetSerial(), QStringLiteral("10101"));
        // The channel points into the manager's own unit array, so it is compared by address and
        // not by content.
        EXPECT_EQ(c.GetUnit(), &model.GetUnits()[0]);
        // Driver status 0x8000 and 0x200000: bits 2 and 8.
        EXPECT_EQ(c.GetStatusBits(), 10);
    }
    EXPECT_TRUE(sim.env().ui().Calls().empty());
}

// A new unit begins where the serial changes, here after two channels. Channel 9 thus has serial
// "10105", is channel 2 of the unit at index 4, and sits on hardware channel 193.
TEST(ConfigReader, TwoModulesGiveFourTwoChannelUnitsEach)
{
    SimFixture sim({16});
    CTLXDAQInterface unit;
    ASSERT_EQ(unit.Open(), 1);
    const CTlxOmraChMgr& model = unit.GetChannelManager();
    // Eight measuring units of two channels, the first four on position 0.
    ASSERT_EQ(model.GetUnits().GetSize(), 8);
    const char* serials[] = {"10101", "10102", "10103", "10104", "10105", "10106", "10107", "10108"};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(model.GetUnits()[k].GetSerial(), QString::fromLatin1(serials[k])) << k;
        EXPECT_EQ(model.GetUnits()[k].GetPosition(), k < 4 ? 0 : 1) << k;
    }
    ASSERT_EQ(model.GetChannels().GetSize(), 16);
    for (int i = 0; i < 16; ++i) {
        const CTlxOmraChInfo& c = model.GetChannels()[i];
        EXPECT_EQ(c.GetSerial(), QString::fromLatin1(serials[i / 2])) << i;
        EXPECT_EQ(c.GetUnitChannel(), i % 2 + 1) << i;
        // Hardware channels are not continuous across modules: the first module covers 128 to 135,
        // while the second starts at 192 and not at 136.
        EXPECT_EQ(c.GetHardwareChannel(), i < 8 ? 128 + i : 192 + i - 8) << i;
        EXPECT_EQ(c.GetChannelIndex(), i);
        EXPECT_EQ(c.GetUnit(), &model.GetUnits()[i / 2]) << i;
    }
}

TEST(ConfigReader, OnlyAnInjectedFaultMarksTheUnitsForChecking)
{
    SimFixture sim({16});
    {
        // The inner block ends the healthy unit's lifetime before the simulator is configured
        // again and a second interface is opened.
        CTLXDAQInterface unit;
        ASSERT_EQ(unit.Open(), 1);
        const CTlxOmraChMgr& model = unit.GetChannelManager();
        ASSERT_EQ(model.GetChannels().GetSize(), 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_FALSE(OmraCellMarked(model.GetChannels()[i])) << "a healthy unit, channel " << i;
    }
    CSimTlxSetup setup = sim.Setup();
    // One entry of the setup stands for the whole driver unit, so a single flag marks all the
    // measuring units read from it, and through them their channels.
    setup.units[0].needsCheck = true;
    sim.Configure(setup);
    CTLXDAQInterface unit;
    ASSERT_EQ(unit.Open(), 1);
    const CTlxOmraChMgr& model = unit.GetChannelManager();
    for (int k = 0; k < model.GetUnits().GetSize(); ++k)
        EXPECT_EQ(model.GetUnits()[k].GetStatus(), 1) << k;
    for (int i = 0; i < model.GetChannels().GetSize(); ++i)
        EXPECT_TRUE(OmraCellMarked(model.GetChannels()[i])) << i;
}

TEST(ConfigReader, ZeroByteShortensTheSerial)
{
    SimFixture sim({8});
    CSimTlxSetup setup = sim.Setup();
    // The explicit length of 5 keeps the zero byte and the "45" behind it in the array. The
    // literal is split because "\045" would be read as one octal character. The serial read then
    // ends at the zero byte, as "12".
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
    // OpenUnit returns its messages inside the status, so the status can be ok and still have
    // something to tell. ToldTexts takes them out for comparison.
    const CoreStatus opened = unit.OpenUnit();
    ASSERT_TRUE(opened.ok());  // the verification does not change the outcome
    // The open shows nothing: its caller shows what it had to tell.
    EXPECT_TRUE(sim.env().ui().Messages().empty());
    const std::vector<QString> messages = ToldTexts(opened);
    // The mismatch belongs to one board but is told once for each of its eight channels. The text
    // counts boards from 1, so board number 1 appears as 2.
    ASSERT_EQ(messages.size(), 8u);
    EXPECT_EQ(messages[0], FormatResString(AcquisitionIds::BoardMismatch, {2}));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("2")));
    // Nothing was verified.
    EXPECT_EQ(unit.GetChannelManager().GetUnits()[0].GetStatus(), 0);
    // A unit status of 0 is also what a healthy, verified unit has. The channel bits tell the two
    // apart: they stay 0 here, where a verified channel of the simulator has 10.
    EXPECT_EQ(unit.GetChannelManager().GetChannels()[0].GetStatusBits(), 0);
}

TEST(ConfigReader, MismatchingSerialIsShownWithTheSerialRead)
{
    SimFixture sim({8});
    CTLXDAQInterface unit;
    // The unit is opened while the serials still agree, so the model holds the original serial.
    // The driver's answer is changed only afterwards, and VerifyModel then compares the stored
    // model with what the driver reports now.
    ASSERT_EQ(unit.Open(), 1);
    CSimUnitSetup other;
    other.serials[0] = "55555";
    CSimTlxSystem::Instance().SetUnitFaults(0, other);
    CTlxConfigReader reader;
    reader.SetInterface(&unit);
    const std::vector<QString> messages = ToldTexts(reader.VerifyModel(unit.GetChannelManager()));
    EXPECT_TRUE(sim.env().ui().Messages().empty());
    ASSERT_EQ(messages.size(), 8u);
    // The message names the serial the driver gives now, not the one kept in the model.
    EXPECT_EQ(messages[0], FormatResString(AcquisitionIds::UnitMismatch, {QStringLiteral("55555")}));
}

TEST(ConfigReader, BlockTextsStopAtZeroOrTheirLength)
{
    // The text is copied without its terminator to bytes 4 to 11, and the zeros around it come
    // from the block's initial fill. A length of 5 cuts the text to "ABCDE"; a length of 100 ends
    // at the zero in byte 12. Offset 14 meets a zero at once, and offset 40 lies outside the 16
    // bytes; both give an empty text.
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
    // The reader is given neither a driver nor an interface. Counts and kinds then answer -1,
    // texts are empty and presence is 0, so a caller can tell a missing driver from a count of
    // zero boards.
    CTlxConfigReader reader;
    CTlxOmraChMgr model;
    EXPECT_EQ(reader.GetBoardCount(), -1);
    EXPECT_EQ(reader.GetBoardKind(0), -1);
    EXPECT_EQ(reader.GetModuleKind(0, 128), -1);
    EXPECT_EQ(reader.GetBoardName(0), QString());
    EXPECT_EQ(reader.GetUnitSerial(0, 128), QString());
    EXPECT_EQ(reader.IsUnitPresent(0, 128), 0);
    EXPECT_TRUE(reader.ReadModel(model).ok()); // no boards: nothing failed
    EXPECT_EQ(model.GetChannels().GetSize(), 0);
}

// A driver of two unit boards, each with one GX53 module channel (130);
// the information blocks of the boards and channels listed fail.
class BlockFailingDriver : public ConfigReadingTlxDriver {
public:
    // Boards are counted from 0 here, as the driver is asked for them, while the messages count
    // from 1.
    std::vector<int> failingBoards;
    // Pairs of board, from 0, and hardware channel.
    std::vector<std::pair<int, int>> failingChannels;

    TLXRESULT GetBoardCount(int* count) override { *count = 2; return TLX_OK; }
    TLXRESULT GetBoardKind(int, std::uint32_t* kind) override { *kind = kTlxBoardUnit; return TLX_OK; }
    // Channels other than 130 answer with kind 0 and still return TLX_OK, so an empty place is not
    // a failure to be told.
    TLXRESULT GetModuleKind(int, int channel, std::uint32_t* kind) override
    {
        *kind = channel == 130 ? kTlxModuleGX53 : 0u;
        return TLX_OK;
    }
    TLXRESULT GetBoardInformation(int board, std::vector<std::uint8_t>& block) override
    {
        // A listed board fails before the block is touched, so the caller's block stays as it was
        // passed in.
        if (std::find(failingBoards.begin(), failingBoards.end(), board) != failingBoards.end())
            return TLX_FAIL;
        Put(block, 16, "K27");
        return TLX_OK;
    }
    TLXRESULT GetChannelInformation(int board, int channel, std::vector<std::uint8_t>& block) override
    {
        if (std::find(failingChannels.begin(), failingChannels.end(), std::make_pair(board, channel)) != failingChannels.end())
            return TLX_FAIL;
        // The two boards give different texts, so their channels do not share one serial.
        Put(block, 4, board == 0 ? "11111" : "22222");
        return TLX_OK;
    }
    TLXRESULT GetChannelStatus(int, int, std::uint32_t* bits) override { *bits = 0; return TLX_OK; }

private:
    // Writing stops at the end of the block, which is never enlarged. The terminating zero is not
    // written, so the text ends at a zero already in the block or at the block's end.
    static void Put(std::vector<std::uint8_t>& block, std::size_t at, const char* text)
    {
        for (std::size_t i = 0; text[i] && at + i < block.size(); ++i)
            block[at + i] = static_cast<std::uint8_t>(text[i]);
    }
};

// Each board and channel whose information block the driver does not give
// is told, in order (the board 1-based, the hardware channel as it is);
// the rest of the model is read all the same.
TEST(ConfigReader, BlocksTheDriverDoesNotGiveAreTold)
{
    testing_support::TestEnvironment env;
    // A failed board block costs only a message: both units are still read. A failed channel block
    // also costs the unit, as channel 130 is the only one on its board, which leaves 1 of 2.
    // Boards in the inputs count from 0, so {1} is told as board 2.
    const struct {
        const char* what;
        std::vector<int> boards;
        std::vector<std::pair<int, int>> channels;
        std::vector<QString> told;
        int units;
    } cases[] = {
        {"all given", {}, {}, {}, 2},
        {"board 2", {1}, {}, {QStringLiteral("The unit driver gave no information on board 2.")}, 2},
        {"channel 130 of board 1", {}, {{0, 130}},
         {QStringLiteral("The unit driver gave no information on channel 130 of board 1.")}, 1},
        {"both", {0}, {{1, 130}},
         {QStringLiteral("The unit driver gave no information on board 1."),
          QStringLiteral("The unit driver gave no information on channel 130 of board 2.")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BlockFailingDriver driver;
        driver.failingBoards = c.boards;
        driver.failingChannels = c.channels;
        CTlxConfigReader reader;
        // The same object serves as both arguments of SetDriver.
        reader.SetDriver(&driver, &driver);
        CTlxOmraChMgr model;
        // The model is registered by pointer and filled by ReadAll, so it has to live until that
        // call is done.
        reader.AddModel(&model);
        const CoreStatus read = reader.ReadAll();
        // Here anything told makes the status fail, unlike the mismatches found by verification,
        // which leave the opening ok.
        EXPECT_EQ(read.ok(), c.told.empty());
        EXPECT_EQ(ToldTexts(read), c.told);
        EXPECT_EQ(model.GetUnits().GetSize(), c.units);
    }
}

} // namespace
