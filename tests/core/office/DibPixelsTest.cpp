// The pixel operations of the BMP stream, checked against values worked
// out by hand from the formulas: grey (73 R + 146 G + 37 B) / 256, Stucki
// shares, the 8 x 8 ordered-dither matrix, smoothstep resampling weights.
#include "core/office/DibStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 24-bit image with every pixel (blue, green, red).
void Fill24(DibStream& dib, int w, int h, int blue, int green, int red)
{
    ASSERT_TRUE(dib.Create(w, h, 24));
    std::memset(dib.GetBits(), 0, dib.GetImageBytes());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = dib.GetPixelAddress(x, y);
            p[0] = static_cast<BYTE>(blue);
            p[1] = static_cast<BYTE>(green);
            p[2] = static_cast<BYTE>(red);
        }
}

int Bit(const DibStream& dib, int x, int memoryRow)
{
    return (dib.GetBits()[static_cast<std::size_t>(memoryRow) * dib.GetStride() + x / 8] >> (7 - x % 8)) & 1;
}

QByteArray PixelBytes(const DibStream& dib)
{
    return QByteArray(reinterpret_cast<const char*>(dib.GetBits()), static_cast<qsizetype>(dib.GetImageBytes()));
}

} // namespace

TEST(DibPixels, GreyOfPureRedIs72)
{
    // 73 x 255 / 256 = 72.7, truncated.
    EXPECT_EQ(DibStream::GreyOf(255, 0, 0), 72);
    DibStream dib;
    Fill24(dib, 1, 1, 0, 0, 255);
    EXPECT_EQ(dib.ToGreyPlane(), std::vector<BYTE>{72});
    ASSERT_TRUE(dib.ConvertDepth(8, 0));
    EXPECT_EQ(dib.GetBits()[0], 72);
    EXPECT_EQ(dib.GetColorTable()[72].rgbRed, 72);
}

TEST(DibPixels, PaletteIndexBeyondTheTableUnpacksAsBlack)
{
    DibStream dib;
    ASSERT_TRUE(dib.Create(2, 1, 8));
    dib.GetHeader()->biClrUsed = 2; // a table of two entries
    dib.GetColorTable()[1] = RGBQUAD{10, 20, 30, 0};
    dib.GetBits()[0] = 1;
    dib.GetBits()[1] = 200;
    EXPECT_EQ(dib.ToBgrTriples(), (std::vector<BYTE>{10, 20, 30, 0, 0, 0}));
    EXPECT_EQ(dib.ToBgrx(), (std::vector<BYTE>{10, 20, 30, 0xFF, 0, 0, 0, 0xFF}));
    EXPECT_EQ(dib.ToGreyPlane()[1], 0);
}

TEST(DibPixels, StuckiOfBlackWhiteAndGrey)
{
    DibStream black, white, grey;
    Fill24(black, 8, 3, 0, 0, 0);
    Fill24(white, 8, 3, 255, 255, 255);
    Fill24(grey, 8, 3, 128, 128, 128);
    ASSERT_TRUE(black.ConvertDepth(1, 0));
    ASSERT_TRUE(white.ConvertDepth(1, 0));
    ASSERT_TRUE(grey.ConvertDepth(1, 0));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(black.GetBits()[static_cast<std::size_t>(r) * 4], 0x00);
        EXPECT_EQ(white.GetBits()[static_cast<std::size_t>(r) * 4], 0xFF);
    }
    EXPECT_EQ(white.GetColorTable()[1].rgbBlue, 255);
    // 128 reaches the threshold: white, handing -127 x 8 to the right; the
    // neighbour gets 128 + (-1016 / 42 = -24) = 104: black.
    EXPECT_EQ(Bit(grey, 0, 0), 1);
    EXPECT_EQ(Bit(grey, 1, 0), 0);
}

TEST(DibPixels, MedianCutOfAUniformImageGivesOneColour)
{
    DibStream dib;
    Fill24(dib, 4, 2, 10, 20, 30);
    ASSERT_TRUE(dib.ConvertDepth(8, 2));
    const RGBQUAD* table = dib.GetColorTable();
    EXPECT_EQ(table[0].rgbBlue, 10);
    EXPECT_EQ(table[0].rgbGreen, 20);
    EXPECT_EQ(table[0].rgbRed, 30);
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(table[i].rgbBlue + table[i].rgbGreen + table[i].rgbRed, 0) << i;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(*dib.GetPixelAddress(x, y), 0);
}

TEST(DibPixels, MedianCutOfBlackAndWhiteSplitsOnceOnRed)
{
    DibStream dib;
    Fill24(dib, 2, 1, 0, 0, 0);
    std::memset(dib.GetPixelAddress(1, 0), 255, 3);
    ASSERT_TRUE(dib.ConvertDepth(4, 2));
    EXPECT_EQ(dib.GetBitCount(), 4);
    const RGBQUAD* table = dib.GetColorTable();
    EXPECT_EQ(table[0].rgbRed + table[0].rgbGreen + table[0].rgbBlue, 0);
    EXPECT_EQ(table[1].rgbRed, 255);
    EXPECT_EQ(table[1].rgbGreen, 255);
    EXPECT_EQ(table[1].rgbBlue, 255);
    EXPECT_EQ(table[2].rgbRed, 0);
    // Black in the high nibble, white in the low one.
    EXPECT_EQ(dib.GetBits()[0], 0x01);
}

TEST(DibPixels, ColourCubeMapsPureColoursAtEveryThreshold)
{
    for (const auto& [blue, red, index] : {std::tuple{0, 255, 5}, std::tuple{255, 0, 180}}) {
        DibStream dib;
        Fill24(dib, 8, 8, blue, 0, red);
        ASSERT_TRUE(dib.ConvertDepth(8, 1));
        for (std::size_t i = 0; i < dib.GetImageBytes(); ++i)
            ASSERT_EQ(dib.GetBits()[i], index);
    }
    DibStream white;
    Fill24(white, 8, 8, 255, 255, 255);
    ASSERT_TRUE(white.ConvertDepth(8, 1));
    EXPECT_EQ(white.GetBits()[27], 215);
    // Cube entry 36 b + 6 g + r is (51 b, 51 g, 51 r); 216 on keep the grey ramp.
    EXPECT_EQ(white.GetColorTable()[36 * 1 + 6 * 2 + 3].rgbBlue, 51);
    EXPECT_EQ(white.GetColorTable()[36 * 1 + 6 * 2 + 3].rgbGreen, 102);
    EXPECT_EQ(white.GetColorTable()[36 * 1 + 6 * 2 + 3].rgbRed, 153);
    EXPECT_EQ(white.GetColorTable()[230].rgbRed, 230);
}

TEST(DibPixels, ColourCubeDithersRed26AlongRowZero)
{
    // Thresholds of row 0: 0 32 8 40 2 34 10 42 times 51 / 64 = 0 25 6 31 1
    // 27 7 33; 26 mod 51 = 26 rounds up where it is above the threshold.
    DibStream dib;
    Fill24(dib, 8, 1, 0, 0, 26);
    ASSERT_TRUE(dib.ConvertDepth(8, 1));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(dib.GetBits()), 8), QByteArray::fromHex("0101010001000100"));
}

TEST(DibPixels, SixteenBitCarryRunsToTheNextPixel)
{
    DibStream carried, truncated;
    Fill24(carried, 2, 1, 7, 7, 7);
    Fill24(truncated, 2, 1, 7, 7, 7);
    ASSERT_TRUE(carried.ConvertDepth(16, 1));
    ASSERT_TRUE(truncated.ConvertDepth(16, 0));
    // 7 / 8 = 0 with 7 carried; 7 + 7 = 14 gives 1 in each channel.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(carried.GetBits()), 4), QByteArray::fromHex("00002104"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(truncated.GetBits()), 4), QByteArray::fromHex("00000000"));
}

TEST(DibPixels, ResizeBlendsWithSmoothstepWeights)
{
    // Both rows 0, 100, 200 in every channel; to 5 columns the steps are 0.5:
    // f = 0.5 gives w1 = 256 x 0.25 x 2 = 128.
    DibStream dib;
    Fill24(dib, 3, 2, 0, 0, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            std::memset(dib.GetPixelAddress(x, y), 100 * x, 3);
    ASSERT_TRUE(dib.Resize(5, 2));
    EXPECT_EQ(dib.GetWidth(), 5);
    EXPECT_EQ(dib.GetStride(), 16);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(dib.GetPixelAddress(x, y)[k], 50 * x) << x << "," << y;
}

TEST(DibPixels, SameSizeResizeKeepsEveryPixel)
{
    for (int bits : {8, 24, 32}) {
        DibStream dib;
        ASSERT_TRUE(dib.Create(5, 4, bits));
        for (std::size_t i = 0; i < dib.GetImageBytes(); ++i)
            dib.GetBits()[i] = static_cast<BYTE>(i * 37 + 11);
        // Row padding (8 bits: 3 bytes per row) is not a pixel.
        if (bits == 8)
            for (int r = 0; r < 4; ++r)
                std::memset(dib.GetBits() + r * 8 + 5, 0, 3);
        if (bits == 24)
            for (int r = 0; r < 4; ++r)
                dib.GetBits()[r * 16 + 15] = 0;
        const QByteArray before = PixelBytes(dib);
        ASSERT_TRUE(dib.Resize(5, 4));
        EXPECT_EQ(PixelBytes(dib), before) << bits;
    }
}

TEST(DibPixels, SinglePixelResizesToThreeByThree)
{
    DibStream dib;
    Fill24(dib, 1, 1, 9, 8, 7);
    ASSERT_TRUE(dib.Resize(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const BYTE* p = dib.GetPixelAddress(x, y);
            EXPECT_EQ(p[0] * 10000 + p[1] * 100 + p[2], 90807);
        }
}

TEST(DibPixels, CropOutsideTheImageFailsUnchanged)
{
    DibStream dib;
    ASSERT_TRUE(dib.Create(4, 3, 8));
    for (std::size_t i = 0; i < dib.GetImageBytes(); ++i)
        dib.GetBits()[i] = static_cast<BYTE>(i);
    const QByteArray before = PixelBytes(dib);
    EXPECT_FALSE(dib.Crop(1, 0, 4, 1));
    EXPECT_FALSE(dib.Crop(0, 0, 2, 0));
    EXPECT_EQ(dib.GetWidth(), 4);
    EXPECT_EQ(PixelBytes(dib), before);
    EXPECT_EQ(dib.CopyRect(0, 1, 1, 3), nullptr);
    // Columns 1 and 2 of the top two rows; the top row stays on top.
    ASSERT_TRUE(dib.Crop(1, 0, 2, 2));
    EXPECT_EQ(dib.GetHeight(), 2);
    EXPECT_EQ(dib.GetPixelAddress(0, 0)[0], 9);  // memory row 2 of the source
    EXPECT_EQ(dib.GetPixelAddress(1, 1)[0], 6);  // memory row 1
    EXPECT_EQ(dib.GetColorCount(), 256);
}

TEST(DibPixels, BrightnessMovesChannelsTowardsWhiteOrBlack)
{
    DibStream dib;
    Fill24(dib, 1, 1, 55, 55, 55);
    // f = 1 - 1/2: 55 + 200 x 0.5 = 155.
    ASSERT_TRUE(dib.AdjustBrightness(2.0f));
    EXPECT_EQ(dib.GetBits()[0], 155);
    Fill24(dib, 1, 1, 55, 55, 55);
    // 0.5 x 55 + 0.5 = 28.
    ASSERT_TRUE(dib.AdjustBrightness(0.5f));
    EXPECT_EQ(dib.GetBits()[0], 28);
    EXPECT_FALSE(dib.AdjustBrightness(-1.0f));
    ASSERT_TRUE(dib.ConvertDepth(16, 0));
    EXPECT_FALSE(dib.AdjustBrightness(2.0f));
}

TEST(DibPixels, RollShiftsRowsCyclically)
{
    DibStream dib;
    ASSERT_TRUE(dib.Create(4, 2, 8));
    std::memcpy(dib.GetBits(), "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    ASSERT_TRUE(dib.Roll(4, 0));
    EXPECT_EQ(PixelBytes(dib), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    ASSERT_TRUE(dib.Roll(-1, 0));
    EXPECT_EQ(PixelBytes(dib), QByteArray("\x02\x03\x04\x01\x06\x07\x08\x05", 8));
    // A positive dy moves the picture down: in a bottom-up image the
    // bottom memory row takes the row above it.
    ASSERT_TRUE(dib.Roll(0, 1));
    EXPECT_EQ(PixelBytes(dib), QByteArray("\x06\x07\x08\x05\x02\x03\x04\x01", 8));
}

TEST(DibPixels, InvertComplementsEveryByte)
{
    DibStream dib;
    ASSERT_TRUE(dib.Create(1, 1, 8));
    dib.GetBits()[0] = 0x0F;
    ASSERT_TRUE(dib.Invert());
    EXPECT_EQ(dib.GetBits()[0], 0xF0);
}
