// The acquisition settings record: defaults, record-length rounding and the
// archive form with its version byte.
#include "core/channels/DAQConfig.h"

#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

// A new record is complete without any setter being called. Other tests here rely on these values
// to show that a refused archive left the record alone, so a changed default has to be changed
// there too.
TEST(DAQConfigDefaults, NewRecord)
{
    CDAQConfig c;
    EXPECT_EQ(c.GetMaxFrequency(), 5000.0f);
    EXPECT_EQ(c.GetSamplingFrequency(), 16000.0f);
    EXPECT_EQ(c.GetLimitFrequency(), 8000.0f);
    EXPECT_EQ(c.GetPulseChannel(), 15);
    EXPECT_EQ(c.GetDetectionLevel(), 0.8f);
    EXPECT_EQ(c.GetPulseCount(), 1.0f);
    EXPECT_EQ(c.GetEngineCount(), 1.0f);
    EXPECT_EQ(c.GetGearCount(), 1.0f);
    EXPECT_EQ(c.GetStartRpm(), 1000);
    EXPECT_EQ(c.GetEndRpm(), 6000);
    EXPECT_EQ(c.GetRpmStep(), 50);
    EXPECT_EQ(c.GetRecordLength(), 10.0f);
    EXPECT_EQ(c.GetFixedRpm(), 3000);
    // 16000 Hz: blocks of 16384 samples, 1.024 s; 10 s need 10 blocks.
    EXPECT_NEAR(c.GetRoundedRecordLength(), 10.24f, 1e-5f);
    EXPECT_EQ(c.GetRpmMode(), 0);
    EXPECT_EQ(c.GetBlockMode(), 0);
}

// N is the smallest power of two not below the sampling frequency cut to a whole number, and a
// block lasts N / fs seconds with the uncut frequency. The length is then rounded up to whole
// blocks: at 12800 Hz N is 16384 and a block 1.28 s, so 10 s is 7.8125 blocks, which becomes 8
// blocks or 10.24 s.
struct RoundingCase {
    float length;
    float fs;
    double expected; // worked out by hand: block = N / fs, then whole blocks
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// RoundingCase; without it a failing case would be shown as raw bytes.
void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.length << " s at " << c.fs << " Hz"; }

class DAQConfigRounding : public testing::TestWithParam<RoundingCase> {};

TEST_P(DAQConfigRounding, RoundsUpToWholeBlocks)
{
    const RoundingCase& c = GetParam();
    CDAQConfig cfg;
    // The frequency must be set before the rounded length, because that setter works out the block
    // length from the frequency held at the time of the call.
    cfg.SetSamplingFrequency(c.fs);
    cfg.SetRecordLength(3.0f);
    // The setter takes the wished length and keeps the rounded one, so the getter need not return
    // what was passed in.
    cfg.SetRoundedRecordLength(c.length);
    // The tolerance is relative above 1 s and stays at 1e-5 s below it.
    EXPECT_NEAR(cfg.GetRoundedRecordLength(), c.expected, 1e-5 * std::max(1.0, c.expected));
    EXPECT_EQ(cfg.GetRecordLength(), 3.0f); // the record length itself is not touched
}

// The value 2.048f is slightly above 2.048, so dividing by 1.024 in double precision gives just
// over 2, and a plain ceiling would make three blocks of it. At 0.5 Hz the whole-number part is 0
// and N stays at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DAQConfigRounding,
    testing::Values(RoundingCase{10.0f, 16000.0f, 10.24},     // N 16384, B 1.024, q 9.77 -> 10 blocks
                    RoundingCase{10.0f, 16384.0f, 10.0},      // B 1.0, whole
                    RoundingCase{10.0f, 12800.0f, 10.24},     // N 16384, B 1.28, q 7.8125 -> 8 blocks
                    RoundingCase{2.048f, 16000.0f, 2.048},    // exactly two blocks stay two
                    RoundingCase{1.0f, 1000.5f, 1024 / 1000.5}, // fs truncated to 1000: N 1024, q < 1 -> one block
                    RoundingCase{1.0f, 0.5f, 2.0}));          // N 1, B 2.0

TEST(DAQConfigRounding, NoPositiveFiniteFrequencyKeepsTheLengthWithoutDividing)
{
    // Zero and infinity would lead to a division by zero, infinity by way of a block length of 0.
    // NaN fails every ordered comparison, so a check written only as "fs <= 0" would let it
    // through.
    for (float fs : {0.0f, -16000.0f, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity()}) {
        CDAQConfig cfg;
        cfg.SetSamplingFrequency(fs);
        cfg.SetRoundedRecordLength(7.5f);
        EXPECT_EQ(cfg.GetRoundedRecordLength(), 7.5f) << fs;
    }
}

TEST(DAQConfigFixedRpm, KeptAsFloatReadAsInt)
{
    CDAQConfig c;
    c.SetFixedRpm(2999);
    EXPECT_EQ(c.GetFixedRpm(), 2999);
    const QByteArray bytes = Store([&](CArchive& ar) { c.Serialize(ar); });
    // version byte, then 10 four-byte fields before the fixed RPM
    float stored = 0;
    // The ten fields before it are the sampling and limit frequency, pulse channel, detection
    // level, pulse and engine count, start and end RPM, RPM step and record length. That puts this
    // one at byte 41, which is not aligned for a float, hence memcpy.
    std::memcpy(&stored, bytes.constData() + 1 + 10 * 4, 4);
    EXPECT_EQ(stored, 2999.0f);
}

// The settings as written by version 5 (version 4 lacks the block mode).
Bytes ConfigBody(unsigned version)
{
    Bytes b;
    b.u8(version)
        .f32(25600.0f)  // sampling frequency
        .f32(10000.0f)  // limit frequency
        .i32(3)         // pulse channel
        .f32(0.5f)      // detection level
        .f32(2.0f)      // pulse count
        .f32(4.0f)      // engine count
        .i32(800)       // start RPM
        .i32(7000)      // end RPM
        .i32(25)        // RPM step
        .f32(20.0f)     // record length
        .f32(2500.0f)   // fixed RPM
        .f32(20.48f)    // rounded record length
        .i32(1)         // RPM mode
        .f32(3.5f)      // gear count
        .f32(10000.0f); // max frequency
    // The block mode is the last field, so the two versions share the first 15 fields at the same
    // offsets. The body has 1 + 15 * 4 = 61 bytes in version 4 and 65 in version 5.
    if (version > 4)
        b.i32(1); // block mode
    return b;
}

// Covers the 15 fields that both versions hold. The block mode is left to the caller, because what
// is expected of it depends on the version read.
void ExpectBody(const CDAQConfig& c)
{
    EXPECT_EQ(c.GetSamplingFrequency(), 25600.0f);
    EXPECT_EQ(c.GetLimitFrequency(), 10000.0f);
    EXPECT_EQ(c.GetPulseChannel(), 3);
    EXPECT_EQ(c.GetDetectionLevel(), 0.5f);
    EXPECT_EQ(c.GetPulseCount(), 2.0f);
    EXPECT_EQ(c.GetEngineCount(), 4.0f);
    EXPECT_EQ(c.GetStartRpm(), 800);
    EXPECT_EQ(c.GetEndRpm(), 7000);
    EXPECT_EQ(c.GetRpmStep(), 25);
    EXPECT_EQ(c.GetRecordLength(), 20.0f);
    EXPECT_EQ(c.GetFixedRpm(), 2500);
    EXPECT_EQ(c.GetRoundedRecordLength(), 20.48f);
    EXPECT_EQ(c.GetRpmMode(), 1);
    EXPECT_EQ(c.GetGearCount(), 3.5f);
    EXPECT_EQ(c.GetMaxFrequency(), 10000.0f);
}

TEST(DAQConfigArchive, Version5ReadsEverything)
{
    CDAQConfig c;
    Load(ConfigBody(5), [&](CArchive& ar) { c.Serialize(ar); });
    ExpectBody(c);
    EXPECT_EQ(c.GetBlockMode(), 1);
}

TEST(DAQConfigArchive, Version4KeepsTheBlockMode)
{
    CDAQConfig fresh;
    Load(ConfigBody(4), [&](CArchive& ar) { fresh.Serialize(ar); });
    ExpectBody(fresh);
    EXPECT_EQ(fresh.GetBlockMode(), 0);

    // A version 4 archive says nothing about the block mode, so the object keeps what it had.
    // Reading into a record that is already in use therefore carries its old mode over.
    CDAQConfig edited;
    edited.SetBlockMode(1);
    Load(ConfigBody(4), [&](CArchive& ar) { edited.Serialize(ar); });
    EXPECT_EQ(edited.GetBlockMode(), 1);
}

TEST(DAQConfigArchive, VersionBelow4IsABadSchemaAndReadsNothing)
{
    // 3 is the version just below the oldest one read. Both bodies are otherwise complete, so the
    // refusal can rest on the version byte alone.
    for (unsigned version : {0u, 3u}) {
        CDAQConfig c;
        try {
            Load(ConfigBody(version), [&](CArchive& ar) { c.Serialize(ar); }, false);
            // Reached only if no exception came; without it a version read by mistake could pass.
            ADD_FAILURE() << "version " << version << " was read";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
        }
        EXPECT_EQ(c.GetSamplingFrequency(), 16000.0f);
        EXPECT_EQ(c.GetPulseChannel(), 15);
    }
}

// Sets every field to the value in ConfigBody(5), so the stored bytes can be compared with the
// ones built by hand.
TEST(DAQConfigArchive, StoringWritesVersion5)
{
    CDAQConfig c;
    c.SetSamplingFrequency(25600.0f);
    c.SetLimitFrequency(10000.0f);
    c.SetPulseChannel(3);
    c.SetDetectionLevel(0.5f);
    c.SetPulseCount(2.0f);
    c.SetEngineCount(4.0f);
    c.SetStartRpm(800);
    c.SetEndRpm(7000);
    c.SetRpmStep(25);
    c.SetRecordLength(20.0f);
    c.SetFixedRpm(2500);
    c.SetRoundedRecordLength(20.0f); // 25600 Hz: N 32768, B 1.28, q 15.625 -> 16 blocks = 20.48 s
    c.SetRpmMode(1);
    c.SetGearCount(3.5f);
    c.SetMaxFrequency(10000.0f);
    c.SetBlockMode(1);
    EXPECT_NEAR(c.GetRoundedRecordLength(), 20.48f, 1e-5f);
    // Rounding the same request a second time must give the same length, as it starts from the 20
    // s passed in and not from the 20.48 s already held.
    c.SetRoundedRecordLength(20.0f);
    const QByteArray written = Store([&](CArchive& ar) { c.Serialize(ar); });
    // Compare all but the computed rounded length bit for bit, and that one to within rounding.
    QByteArray expected = ConfigBody(5);
    ASSERT_EQ(written.size(), expected.size());
    // The rounded length is field 11, at bytes 45 to 48 (1 + 11 * 4). Bytes 0 to 44 and those from
    // 49 on must match exactly.
    EXPECT_EQ(written.left(45), expected.left(45));
    EXPECT_EQ(written.mid(49), expected.mid(49));
    float rounded = 0;
    std::memcpy(&rounded, written.constData() + 45, 4);
    EXPECT_NEAR(rounded, 20.48f, 1e-5f);
}

TEST(DAQConfigArchive, ReadAsAnObject)
{
    // As an object, the record is preceded by a class tag with its own schema number, here 0. That
    // number is separate from the version byte 5, which still opens the body.
    const QByteArray bytes = Bytes().newClass(0, "CDAQConfig").raw(ConfigBody(5));
    std::unique_ptr<CDAQConfig> c;
    Load(bytes, [&](CArchive& ar) { c = ar.ReadOwned<CDAQConfig>(); });
    // Ends the test on a null object, which ExpectBody would otherwise dereference.
    ASSERT_TRUE(c);
    ExpectBody(*c);
}

// An out-of-range fixed RPM does not cause a refusal as a bad sampling frequency does; it is
// limited when read as an int. Converting such a float directly would be undefined behaviour in
// C++. NaN becomes 0, and the fraction is cut towards zero, so -2999.9 gives -2999.
TEST(DAQConfigArchive, FixedRpmOutsideTheIntRangeIsClamped)
{
    struct Case {
        float stored;
        int expected;
    };
    for (const Case& k : {Case{1e20f, std::numeric_limits<int>::max()}, Case{-1e20f, std::numeric_limits<int>::min()},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0}, Case{-2999.9f, -2999}}) {
        Bytes b;
        // Every field but the fixed RPM holds a usable value, so nothing else can cause the record
        // to be refused.
        b.u8(5).f32(16000).f32(8000).i32(15).f32(0.8f).f32(1).f32(1).i32(1000).i32(6000).i32(50).f32(10);
        b.f32(k.stored).f32(10.24f).i32(0).f32(1).f32(5000).i32(0);
        CDAQConfig c;
        Load(b, [&](CArchive& ar) { c.Serialize(ar); });
        EXPECT_EQ(c.GetFixedRpm(), k.expected) << k.stored;
    }
}

// Settings that no acquisition run can take: each is refused on reading
// and leaves the record as it was. Fields are named by their place in the
// version-5 body (after the version byte, four bytes each).
struct UnusableCase {
    // Also the text that the exception message has to contain, so it must match the wording used
    // by the reader.
    const char* field;
    int place;      // 0-based field after the version byte
    // Selects how the four bytes are written; a wrong flag would store a different number than the
    // one listed.
    bool isFloat;
    // A double holds every 32-bit integer and every float exactly, so one column serves both kinds
    // of field.
    double value;
};

QByteArray BodyWith(const UnusableCase& k)
{
    // Starts from a body that is known to load, so the one patched field is the only possible
    // reason for a refusal.
    QByteArray b = ConfigBody(5);
    // Place 9, the record length, is at byte 1 + 4 * 9 = 37. The fields sit at odd offsets, so the
    // value is copied in with memcpy and not written through a typed pointer.
    char* at = b.data() + 1 + 4 * k.place;
    if (k.isFloat) {
        // Narrowing can change the value: 2147483647.0 is not representable as a float and becomes
        // 2^31, one more than the largest int.
        const float f = static_cast<float>(k.value);
        std::memcpy(at, &f, 4);
    } else {
        const std::int32_t i = static_cast<std::int32_t>(k.value);
        std::memcpy(at, &i, 4);
    }
    return b;
}

TEST(DAQConfigArchive, SettingsNoRunCanTakeAreRefusedAndChangeNothing)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Together with the edge cases in the next test this pins the ranges: a sampling frequency
    // above 0 and up to 102400, start and end RPM within 2000000 either way, record length from 0
    // to 2000 s, and pulse and engine counts that fit an int.
    const UnusableCase cases[] = {
        {"sampling frequency", 0, true, nan},
        {"sampling frequency", 0, true, inf},
        {"sampling frequency", 0, true, -inf},
        {"sampling frequency", 0, true, 2147483647.0},
        {"sampling frequency", 0, true, 1e20},
        {"sampling frequency", 0, true, 102401.0}, // above the fastest rate of the units
        {"sampling frequency", 0, true, 0.0},
        {"sampling frequency", 0, true, -16000.0},
        {"pulse count", 4, true, nan},
        {"pulse count", 4, true, inf},
        {"pulse count", 4, true, 2147483647.0}, // 2^31 as a float: no int
        {"pulse count", 4, true, 1e20},
        {"pulse count", 4, true, -1e20},
        {"engine count", 5, true, nan},
        {"engine count", 5, true, -inf},
        {"engine count", 5, true, 2147483647.0},
        {"engine count", 5, true, 1e20},
        {"start RPM", 6, false, 2147483647.0},
        {"start RPM", 6, false, -2147483648.0},
        {"start RPM", 6, false, 2000001.0},
        {"end RPM", 7, false, 2147483647.0},
        {"end RPM", 7, false, -2000001.0},
        {"RPM step", 8, false, 2147483647.0},
        {"RPM step", 8, false, -2147483648.0},
        {"record length", 9, true, nan},
        {"record length", 9, true, inf},
        {"record length", 9, true, 1e20},
        {"record length", 9, true, 2001.0},
        {"record length", 9, true, -1.0},
        {"rounded record length", 11, true, nan},
        {"rounded record length", 11, true, 1e20},
        {"rounded record length", 11, true, -inf},
    };
    for (const UnusableCase& k : cases) {
        CDAQConfig c;
        try {
            Load(BodyWith(k), [&](CArchive& ar) { c.Serialize(ar); }, false);
            ADD_FAILURE() << k.field << " " << k.value << " was read";
        } catch (const CArchiveException& e) {
            // An unusable value is reported as generic, which keeps it apart from the badSchema of
            // an unknown version.
            EXPECT_EQ(e.GetCause(), CArchiveException::generic);
            EXPECT_TRUE(e.Message().contains(QLatin1String(k.field))) << e.Message().toStdString();
        }
        // Nothing of the record was taken.
        EXPECT_EQ(c.GetSamplingFrequency(), 16000.0f) << k.field << " " << k.value;
        // The checked fields lie before and after the bad one, depending on the row. All of them
        // must keep their defaults, so the values have to be checked before any is taken over.
        EXPECT_EQ(c.GetPulseCount(), 1.0f);
        EXPECT_EQ(c.GetStartRpm(), 1000);
        EXPECT_EQ(c.GetBlockMode(), 0);
    }
}

// The limits themselves are allowed. An RPM step of 0 and a record length of 0 are read as well,
// and an engine count of -2^31 passes because it still fits an int.
TEST(DAQConfigArchive, SettingsAtTheEdgeOfWhatARunTakesAreRead)
{
    const UnusableCase cases[] = {
        {"sampling frequency", 0, true, 102400.0},
        {"sampling frequency", 0, true, 1.0},
        {"pulse count", 4, true, 2147483520.0}, // the largest float below 2^31
        {"engine count", 5, true, -2147483648.0},
        {"start RPM", 6, false, -2000000.0},
        {"end RPM", 7, false, 2000000.0},
        {"RPM step", 8, false, 2000000.0},
        {"RPM step", 8, false, 0.0},
        {"record length", 9, true, 0.0},
        {"record length", 9, true, 2000.0},
        {"rounded record length", 11, true, 2000.0},
    };
    for (const UnusableCase& k : cases) {
        CDAQConfig c;
        Load(BodyWith(k), [&](CArchive& ar) { c.Serialize(ar); });
        EXPECT_TRUE(c.IsUsableForRun()) << k.field << " " << k.value;
        // The body has pulse channel 3 and a new record has 15, so this tells a loaded record from
        // one that was silently left at its defaults.
        EXPECT_EQ(c.GetPulseChannel(), 3) << "the record was taken";
    }
}

TEST(DAQConfigCopy, CopiesAllSettings)
{
    CDAQConfig a;
    Load(ConfigBody(5), [&](CArchive& ar) { a.Serialize(ar); });
    CDAQConfig b;
    b.CopyFrom(&a);
    ExpectBody(b);
    EXPECT_EQ(b.GetBlockMode(), 1);
    // Copying from null does nothing: the settings copied before must still be there.
    b.CopyFrom(nullptr);
    ExpectBody(b);
}

} // namespace
