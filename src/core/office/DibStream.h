#pragma once
// One device-independent bitmap in memory: a header block (the 40-byte info
// header followed by its colour table) and a pixel block (rows padded to a
// multiple of 4 bytes), with the BMP file reader (uncompressed and RLE8)
// and writer and the whole-image pixel operations.
//
// Header rules: bit counts 1, 4, 8, 16 (5-5-5), 24 (blue, green, red) and
// 32 (blue, green, red, alpha). The colour count is the colour-used count
// when not 0, else 2^bits up to 8 bits and 0 above. Stride = ((bits x width
// + 31) / 32) x 4. A positive height is bottom-up (the first row in memory
// is the bottom row of the picture), a negative one top-down.
//
// Failures give false or null and never throw; a refused read or a failed
// Create leaves the object empty.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

class QPainter;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the info header is 40 bytes");

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4, "a colour-table entry is 4 bytes");

// The 14-byte file header, read and written field by field.
struct BITMAPFILEHEADER {
    WORD bfType = 0;
    DWORD bfSize = 0;
    WORD bfReserved1 = 0;
    WORD bfReserved2 = 0;
    DWORD bfOffBits = 0;

    static constexpr WORD kTypeBM = 0x4D42; // "BM"
    static constexpr int kSize = 14;
    // From 14 bytes.
    static BITMAPFILEHEADER FromBytes(const BYTE* p);
    void ToBytes(BYTE* p) const;
};

enum : DWORD { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

class DibStream {
public:
    // How a block was obtained. Every block is allocated and released by the
    // one allocator of the program; the kind is kept for callers that
    // record it. Kind 0 is "nothing held" (a block attached with kind 0 is
    // not released by this object).
    enum MemoryKind : WORD { kNone = 0, kHeap = 1, kLocalMovable = 2, kGlobalMovable = 3, kLocalFixed = 4, kGlobalFixed = 5 };

    // Largest pixel block a file may ask for (bytes).
    static constexpr std::uint64_t kMaxImageBytes = 1ull << 30;

    DibStream();
    virtual ~DibStream();
    DibStream(const DibStream&) = delete;
    DibStream& operator=(const DibStream&) = delete;

    int AddRef();
    // Subtracts one; at 0 deletes the object and gives 0.
    int Release();

    void FreeHeader();
    void FreeBits();
    void Free();

    // A new image (see the class comment); 1 bit gets black and white, 8
    // bits the grey ramp, 4 bits an unset table; the pixels are not cleared.
    bool Create(int width, int height, int bitCount);
    // Takes ownership of both blocks; false when either pointer is null.
    // Blocks must come from std::malloc (or be of kind 0).
    bool Attach(BITMAPINFOHEADER* header, WORD headerKind, BYTE* bits, WORD bitsKind);
    bool AttachBits(BYTE* bits, WORD bitsKind);
    // Copies a header with its colour table and the pixel bytes.
    bool SetFromDib(const BITMAPINFOHEADER* header, const BYTE* bits);
    // A copy with its own blocks (the caller owns it; Release to free).
    DibStream* Clone() const;

    const BITMAPINFOHEADER* GetHeader() const { return m_header; }
    BITMAPINFOHEADER* GetHeader() { return m_header; }
    const BYTE* GetBits() const { return m_bits; }
    BYTE* GetBits() { return m_bits; }
    WORD GetHeaderKind() const { return m_headerKind; }
    WORD GetBitsKind() const { return m_bitsKind; }
    const RGBQUAD* GetColorTable() const;
    RGBQUAD* GetColorTable();

    int GetWidth() const { return m_header ? m_header->biWidth : 0; }
    int GetHeight() const { return m_header ? m_header->biHeight : 0; }
    int GetAbsHeight() const;
    int GetBitCount() const { return m_header ? m_header->biBitCount : 0; }
    int GetColorCount() const;
    int GetStride() const;
    // stride x abs(height).
    std::size_t GetImageBytes() const;
    // The byte holding pixel (x, y), y counted from the top; null for a
    // bit count that is not handled.
    BYTE* GetPixelAddress(int x, int y);
    const BYTE* GetPixelAddress(int x, int y) const;

    // Reads a BMP file; the mask has 0x01 for 1 bit, 0x02 for 4, 0x04 for
    // 8, 0x08 for 16, 0x10 for 24 and 0x20 for 32 (63 accepts all).
    bool ReadBmpFile(const QString& path, DWORD mask = 63);
    // The same from the bytes of a file.
    bool ReadBmpData(const BYTE* data, std::size_t size, DWORD mask = 63);
    bool ReadBmpData(const QByteArray& data, DWORD mask = 63)
    {
        return ReadBmpData(reinterpret_cast<const BYTE*>(data.constData()), static_cast<std::size_t>(data.size()), mask);
    }
    // Writes the image as a bottom-up BMP file the one way
    // (CStdioFile::Commit); failed (and the old file kept) when it cannot
    // be written: with nothing to tell without an image, else with the file
    // and the system's reason.
    CoreStatus WriteBmpFile(const QString& path) const;
    // The bytes of that file; false without an image.
    bool WriteBmpData(QByteArray& out) const;

    // Makes the image top-down (true) or bottom-up (false).
    void SetOrientation(bool topDown);
    void SetGreyPalette();
    // The fourth bytes of a 32-bit image as an 8-bit grey image; null
    // otherwise. The caller owns it.
    DibStream* ExtractAlpha() const;
    bool InsertAlpha(const DibStream& alpha);
    // The colour table as 0xAARRGGBB entries (alpha 0xFF) for 1, 4 and 8
    // bits; empty otherwise.
    std::vector<std::uint32_t> CreatePalette() const;

    // Drawing through the installed painter (nothing without one or
    // without pixel bits).
    void Draw(QPainter* dc, int x, int y) const;
    void StretchDraw(QPainter* dc, int x, int y, int width, int height) const;
    void DrawPart(QPainter* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight) const;
    void DrawWithPalette(QPainter* dc, int x, int y) const;

    // Pixel operations.

    // Grey values (one byte), blue-green-red triples (3 bytes) or
    // blue-green-red-x words (4 bytes) of every pixel, rows in memory
    // order without padding; empty for a bit count that is not handled.
    std::vector<BYTE> ToGreyPlane() const;
    std::vector<BYTE> ToBgrTriples() const;
    std::vector<BYTE> ToBgrx() const;

    // Option (low 16 bits): to 1 bit Stucki diffusion; to 4 bits 2 =
    // median cut of 16 colours, else grey; to 8 bits 1 = colour cube with
    // ordered dither, 2 = median cut (bits 16-23: colour count 2 to 256,
    // 0 = 256), else grey; to 16 bits 1 = truncation with carry.
    bool ConvertDepth(int bitCount, DWORD option);
    bool Resize(int width, int height);
    bool ResizeCanvas(int width, int height, DWORD fill);
    bool Crop(int x, int y, int width, int height);
    DibStream* CopyRect(int x, int y, int width, int height) const;
    bool Invert();
    bool AdjustBrightness(float factor);
    bool Roll(int dx, int dy);

    // The grey value of a colour.
    static int GreyOf(int red, int green, int blue) { return (73 * red + 146 * green + 37 * blue) / 256; }
    // Stride of a row of that many pixels.
    static std::int64_t StrideOf(int bitCount, std::int64_t width) { return ((bitCount * width + 31) / 32) * 4; }
    // Whether the bit count is one of the six handled.
    static bool IsHandledBitCount(int bitCount);

private:
    // Copies of a header with room for its table (malloc).
    static BITMAPINFOHEADER* AllocHeader(int colourCount);
    bool CopyRectInto(DibStream& target, int x, int y, int width, int height) const;
    // Index of pixel x of a memory row of 1 or 4 bits.
    static int PixelIndex(const BYTE* row, int x, int bits);
    static void SetPixelIndex(BYTE* row, int x, int bits, int index);

    int m_refCount = 1;
    BITMAPINFOHEADER* m_header = nullptr;
    BYTE* m_bits = nullptr;
    WORD m_bitsKind = kNone;
    WORD m_headerKind = kNone;
};

// What the drawing operations ask of the window system: draw the part
// (srcX, srcY from the top, srcWidth x srcHeight) of an image into the
// destination rectangle.
struct DibDrawRequest {
    const BITMAPINFOHEADER* header = nullptr;
    const RGBQUAD* colours = nullptr;
    int colourCount = 0;
    const BYTE* bits = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    // No position given: centre the image in the painter's device (the
    // picture window's client area), or (0, 0) for a device that is no
    // window.
    bool centre = false;
};
// The painter of the window system; the GUI installs it at start-up.
// Without one nothing is drawn.
using DibPainter = void (*)(QPainter* dc, const DibDrawRequest& request);
// Installs a painter; gives the one before.
DibPainter SetDibPainter(DibPainter painter);
DibPainter GetDibPainter();
