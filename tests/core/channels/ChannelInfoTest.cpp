// Archive form of the channel record and the sensor identity record.
#include "core/channels/ChannelInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

// A sensor of the database: index -1, limit 0, acceleration in G.
QByteArray SensorChannelBytes()
{
    // The record has no version or length in front: eleven fields follow one another, and a field
    // is known only by its position. Adding or moving one here shifts everything after it.
    return Bytes()
        .i32(-1)       // index
        .str("")       // name
        .str("")       // text
        .i32(7)        // unit code
        .f32(10.2f)    // sensitivity
        .i32(1)        // G flag
        .f32(0.0f)     // second scale value
        .i32(0)        // flag
        .i32(0)        // mode
        .f32(1.0f)     // input range
        .f32(0.0f);    // limit
}

TEST(ChannelInfoArchive, ReadsFieldsInOrderAndWritesTheSameBytes)
{
    const QByteArray bytes = SensorChannelBytes();
    CHANNELINFO c;
    // Values that differ from the stored ones, so that the checks show the fields being
    // overwritten, also by an empty text and by zero.
    c.nIndex = 99;
    c.strName = QStringLiteral("old");
    c.fLimit = 5.0f;
    Load(bytes, [&](CArchive& ar) { c.Serialize(ar); });

    EXPECT_EQ(c.nIndex, -1);
    EXPECT_TRUE(c.strName.isEmpty());
    EXPECT_TRUE(c.strText.isEmpty());
    EXPECT_EQ(c.nUnitCode, 7);
    EXPECT_FLOAT_EQ(c.fSensitivity, 10.2f);
    EXPECT_EQ(c.nGFlag, 1);
    EXPECT_EQ(c.fSecondScale, 0.0f);
    EXPECT_EQ(c.nFlag, 0);
    EXPECT_EQ(c.nMode, 0);
    EXPECT_EQ(c.fInputRange, 1.0f);
    EXPECT_EQ(c.fLimit, 0.0f);

    // Storing the loaded record must give the input back byte for byte, which ties the writer to
    // the same order and widths as the reader.
    EXPECT_EQ(Store([&](CArchive& ar) { c.Serialize(ar); }), bytes);
}

TEST(ChannelInfoArchive, AcquisitionChannelKeepsEveryField)
{
    // Distinct values in every field, so that a swapped pair shows.
    const QByteArray bytes = Bytes()
                                 .i32(12)
                                 .str("Engine mount")
                                 .str("left side")
                                 .i32(15)
                                 .f32(50.5f)
                                 .i32(2)
                                 .f32(3.5f)
                                 .i32(4)
                                 .i32(5)
                                 .f32(0.1f)
                                 .f32(140.0f);
    CHANNELINFO c;
    Load(bytes, [&](CArchive& ar) { c.Serialize(ar); });
    EXPECT_EQ(c.nIndex, 12);
    EXPECT_EQ(c.strName, QStringLiteral("Engine mount"));
    EXPECT_EQ(c.strText, QStringLiteral("left side"));
    EXPECT_EQ(c.nUnitCode, 15);
    EXPECT_FLOAT_EQ(c.fSensitivity, 50.5f);
    EXPECT_EQ(c.nGFlag, 2);
    EXPECT_FLOAT_EQ(c.fSecondScale, 3.5f);
    EXPECT_EQ(c.nFlag, 4);
    EXPECT_EQ(c.nMode, 5);
    EXPECT_FLOAT_EQ(c.fInputRange, 0.1f);
    EXPECT_FLOAT_EQ(c.fLimit, 140.0f);
    // The field checks above matter alongside this one: if two fields were swapped in both reading
    // and writing, the bytes would still match.
    EXPECT_EQ(Store([&](CArchive& ar) { c.Serialize(ar); }), bytes);
}

// The two factories differ in more than the index: a new sensor starts with both scale values at 0
// and an input range of 1, a new channel with both scales at 1 and a range of 10.
TEST(ChannelInfoDefaults, NewSensorAndNewChannel)
{
    const CHANNELINFO s = CHANNELINFO::NewSensor();
    EXPECT_EQ(s.nIndex, -1);
    EXPECT_EQ(s.fSensitivity, 0.0f);
    EXPECT_EQ(s.fSecondScale, 0.0f);
    EXPECT_EQ(s.nMode, 0);
    EXPECT_EQ(s.fInputRange, 1.0f);
    EXPECT_TRUE(s.strName.isEmpty());

    // The argument becomes the channel's index, whereas a sensor has -1 because it is not tied to
    // a channel position.
    const CHANNELINFO c = CHANNELINFO::NewChannel(3);
    EXPECT_EQ(c.nIndex, 3);
    EXPECT_EQ(c.strName, QStringLiteral("NONE"));
    EXPECT_EQ(c.nUnitCode, 0);
    EXPECT_EQ(c.fSensitivity, 1.0f);
    EXPECT_EQ(c.nGFlag, 0);
    EXPECT_EQ(c.fSecondScale, 1.0f);
    EXPECT_EQ(c.nFlag, 0);
    EXPECT_EQ(c.nMode, 2);
    EXPECT_EQ(c.fInputRange, 10.0f);
    EXPECT_EQ(c.fLimit, 0.0f);
}

// The four identity texts come first and the channel record is embedded after them with no marker
// between, so the channel checks fail if one text too many or too few is read.
TEST(SensorInfoArchive, FourTextsThenTheChannelRecord)
{
    const QByteArray bytes =
        Bytes().str("A-001").str("Maker").str("M352").str("SN 7").raw(SensorChannelBytes());
    SENSORINFO s;
    Load(bytes, [&](CArchive& ar) { s.Serialize(ar); });
    EXPECT_EQ(s.strID, QStringLiteral("A-001"));
    EXPECT_EQ(s.strManufacturer, QStringLiteral("Maker"));
    EXPECT_EQ(s.strModel, QStringLiteral("M352"));
    EXPECT_EQ(s.strSerialNumber, QStringLiteral("SN 7"));
    EXPECT_EQ(s.channel.nIndex, -1);
    EXPECT_EQ(s.channel.nUnitCode, 7);
    EXPECT_EQ(Store([&](CArchive& ar) { s.Serialize(ar); }), bytes);
}

TEST(SensorInfoArchive, TruncatedRecordThrows)
{
    QByteArray bytes = Bytes().str("A").str("").str("").str("").raw(SensorChannelBytes());
    // Cuts the last field, the four-byte limit, in half. Everything before it is still readable,
    // so the error has to come from the very end of the nested record.
    bytes.chop(2);
    SENSORINFO s;
    EXPECT_THROW(Load(bytes, [&](CArchive& ar) { s.Serialize(ar); }, false), CArchiveException);
}

} // namespace

namespace {

TEST(ChannelInfoUnitText, GFlagOneOnlyMeansG)
{
    // Only code 7 looks at the flag, and only the value 1 selects G; 2 gives m/s2 just as 0 does.
    // Code 15 stays Pa even with the flag set, and codes without a text, such as 6 and 0, give
    // "?".
    const struct {
        int unitCode, gFlag;
        const char* text;
    } cases[] = {{7, 1, "G"}, {7, 0, "m/s2"}, {7, 2, "m/s2"}, {15, 1, "Pa"}, {8, 0, "N"}, {6, 0, "?"}, {0, 0, "?"}};
    for (const auto& c : cases) {
        CHANNELINFO ch;
        ch.nUnitCode = c.unitCode;
        ch.nGFlag = c.gFlag;
        EXPECT_EQ(ch.GetUnitText(), QString::fromLatin1(c.text)) << c.unitCode << "/" << c.gFlag;
    }
}

} // namespace
