/*
 * Holds a bitmap as two heap blocks, a header with its colour table directly behind it and a
 * separate pixel block, and converts it to and from BMP file bytes. Creating, copying in and
 * decoding all build new blocks first and then hand them over, each with a kind value that decides
 * whether the block is freed later. Loaded RLE8 data is expanded at once, so the rest of the code
 * can address rows by a fixed stride. A negative height means the top row is stored first. Drawing
 * is passed to one painter function shared by the whole process, and nothing is drawn until it is
 * set.
 */
#include "core/office/DibStream.h"

#include "core/elements/StdioFile.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Shared by all bitmaps; while it is null, DrawPart returns without drawing.
DibPainter g_painter = nullptr;

WORD Read16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
// Each byte is widened to DWORD before shifting, because a top byte of 0x80 or more shifted by 24
// as an int would run into the sign bit.
DWORD Read32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
void Write16(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
void Write32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Widens before negating: the lowest 32-bit height, -2147483648, has no positive 32-bit
// counterpart.
std::int64_t AbsHeight(LONG height) { return height < 0 ? -static_cast<std::int64_t>(height) : height; }

// The colour count by the header rules.
int ColourCountOf(const BITMAPINFOHEADER& h)
{
    // Above 8 bits the pixels hold colours directly, so the count is 0 even when biClrUsed is set.
    if (h.biBitCount > 8)
        return 0;
    if (h.biClrUsed != 0)
        return static_cast<int>(h.biClrUsed);
    // A zero biClrUsed stands for the full table: 4 bits per pixel gives 1 << 4 = 16 entries.
    return 1 << h.biBitCount;
}

BITMAPINFOHEADER* HeapHeader(std::size_t bytes) { return static_cast<BITMAPINFOHEADER*>(std::malloc(bytes)); }

// Decodes RLE8 data into a cleared block, clipped to each row's pixels.
void DecodeRle8(const BYTE* in, std::size_t size, BYTE* out, int width, std::int64_t height, std::int64_t stride)
{
    std::int64_t x = 0;
    std::int64_t r = 0;
    std::size_t pos = 0;
    auto put = [&](BYTE v) {
        // Only the write is clipped. x still advances past the width, so the excess of an overlong
        // run is dropped instead of spilling into the next row.
        if (r < height && x >= 0 && x < width)
            out[r * stride + x] = v;
        ++x;
    };
    // Ends quietly when the rows are full or fewer than two bytes remain, so a truncated stream
    // still yields the part that was decoded.
    while (r < height && pos + 2 <= size) {
        const BYTE n = in[pos];
        const BYTE v = in[pos + 1];
        pos += 2;
        if (n > 0) {
            for (int i = 0; i < n; ++i)
                put(v);
        } else if (v == 0) {
            // Escape 0 ends the row.
            x = 0;
            ++r;
        } else if (v == 1) {
            // Escape 1 ends the bitmap.
            break;
        } else if (v == 2) {
            if (pos + 2 > size)
                break;
            // Escape 2 moves the position by the next two bytes, right and then on by rows,
            // without writing anything.
            x += in[pos];
            r += in[pos + 1];
            pos += 2;
        } else {
            // An escape of 3 or more is a count of literal pixels that follow.
            const std::size_t count = v;
            if (pos + count > size)
                break;
            for (std::size_t i = 0; i < count; ++i)
                put(in[pos + i]);
            pos += count;
            // Literal runs are padded to an even length: 00 03 is followed by three pixels and one
            // filler byte, which must be skipped to stay aligned with the next code.
            if (count & 1)
                ++pos;
        }
    }
}

} // namespace

// Returns the previous painter, so a caller can put it back afterwards.
DibPainter SetDibPainter(DibPainter painter) { return std::exchange(g_painter, painter); }
DibPainter GetDibPainter() { return g_painter; }

// Reads each field at its fixed file offset. Copying the 14 bytes over a struct would depend on
// its padding, since a compiler normally places a 32-bit field after a 16-bit one at offset 4, not
// 2.
BITMAPFILEHEADER BITMAPFILEHEADER::FromBytes(const BYTE* p)
{
    BITMAPFILEHEADER h;
    h.bfType = Read16(p);
    h.bfSize = Read32(p + 2);
    h.bfReserved1 = Read16(p + 6);
    h.bfReserved2 = Read16(p + 8);
    h.bfOffBits = Read32(p + 10);
    return h;
}

void BITMAPFILEHEADER::ToBytes(BYTE* p) const
{
    Write16(p, bfType);
    Write32(p + 2, bfSize);
    Write16(p + 6, bfReserved1);
    Write16(p + 8, bfReserved2);
    Write32(p + 10, bfOffBits);
}

DibStream::DibStream() = default;

DibStream::~DibStream() { Free(); }

int DibStream::AddRef() { return ++m_refCount; }

int DibStream::Release()
{
    // The object deletes itself on the last release, so 0 is returned as a literal: m_refCount can
    // no longer be read.
    if (--m_refCount == 0) {
        delete this;
        return 0;
    }
    return m_refCount;
}

void DibStream::FreeHeader()
{
    // Any kind other than kNone leads to std::free, so a header attached with such a kind must
    // come from malloc or calloc. With kNone the pointer is merely forgotten and its owner keeps
    // it.
    if (m_headerKind != kNone)
        std::free(m_header);
    m_header = nullptr;
    m_headerKind = kNone;
}

void DibStream::FreeBits()
{
    if (m_bitsKind != kNone)
        std::free(m_bits);
    m_bits = nullptr;
    m_bitsKind = kNone;
}

void DibStream::Free()
{
    FreeHeader();
    FreeBits();
}

bool DibStream::IsHandledBitCount(int bitCount)
{
    switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        return true;
    default:
        return false;
    }
}

BITMAPINFOHEADER* DibStream::AllocHeader(int colourCount)
{
    // Header and colour table share one block, which is why the table is found at header + 1
    // everywhere else. The memory is not initialised.
    return HeapHeader(sizeof(BITMAPINFOHEADER) + static_cast<std::size_t>(colourCount) * sizeof(RGBQUAD));
}

bool DibStream::Create(int width, int height, int bitCount)
{
    // The old image goes first, so a failed call leaves the object empty, not unchanged.
    Free();
    if (!IsHandledBitCount(bitCount) || width <= 0 || height == 0)
        return false;
    const std::int64_t stride = StrideOf(bitCount, width);
    // The size is worked out in 64 bits and checked against kMaxImageBytes before anything is
    // allocated.
    const std::uint64_t bytes = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(AbsHeight(height));
    if (bytes == 0 || bytes > kMaxImageBytes)
        return false;
    const int colours = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    BITMAPINFOHEADER* header = AllocHeader(colours);
    if (!header)
        return false;
    *header = BITMAPINFOHEADER{40, width, height, 1, static_cast<WORD>(bitCount), BI_RGB, static_cast<DWORD>(bytes),
                               0, 0, static_cast<DWORD>(colours), 0};
    auto* table = reinterpret_cast<RGBQUAD*>(header + 1);
    // Starting tables: black and white for 1 bit, a grey ramp for 8 bits, and all zero for 4 bits,
    // where the caller has to supply the colours.
    if (bitCount == 1) {
        table[0] = RGBQUAD{0, 0, 0, 0};
        table[1] = RGBQUAD{255, 255, 255, 0};
    } else if (bitCount == 8) {
        for (int i = 0; i < 256; ++i)
            table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    } else if (bitCount == 4) {
        std::memset(table, 0, 16 * sizeof(RGBQUAD));
    }
    // The pixels are left uninitialised. Members are set only once both allocations have
    // succeeded, so a failure has just the local header to release.
    auto* bits = static_cast<BYTE*>(std::malloc(bytes));
    if (!bits) {
        std::free(header);
        return false;
    }
    m_header = header;
    m_headerKind = kGlobalFixed;
    m_bits = bits;
    m_bitsKind = kGlobalFixed;
    return true;
}

bool DibStream::Attach(BITMAPINFOHEADER* header, WORD headerKind, BYTE* bits, WORD bitsKind)
{
    // Checked before Free, so a refused call keeps the current image and leaves both blocks with
    // the caller. On success, blocks of a kind other than kNone belong to this object.
    if (!header || !bits)
        return false;
    Free();
    m_header = header;
    m_headerKind = headerKind;
    m_bits = bits;
    m_bitsKind = bitsKind;
    return true;
}

bool DibStream::AttachBits(BYTE* bits, WORD bitsKind)
{
    // Replaces the pixels alone. The header stays, so the new block must match its size, depth and
    // row order. A null block is recorded as kNone whatever kind was passed.
    FreeBits();
    m_bits = bits;
    m_bitsKind = bits ? bitsKind : static_cast<WORD>(kNone);
    return true;
}

// Makes private copies of a bitmap held elsewhere. The colour table must directly follow the given
// header in memory, because both are copied in one go.
bool DibStream::SetFromDib(const BITMAPINFOHEADER* header, const BYTE* bits)
{
    Free();
    if (!header || !bits)
        return false;
    const int colours = ColourCountOf(*header);
    const std::size_t headerBytes = sizeof(BITMAPINFOHEADER) + static_cast<std::size_t>(colours) * sizeof(RGBQUAD);
    // A zero biSizeImage is allowed for uncompressed bitmaps, so the size is then derived from the
    // stride and the row count.
    const std::size_t bitsBytes = header->biSizeImage != 0
        ? header->biSizeImage
        : static_cast<std::size_t>(AbsHeight(header->biHeight) * StrideOf(header->biBitCount, header->biWidth));
    BITMAPINFOHEADER* h = HeapHeader(headerBytes);
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is requested.
    auto* b = static_cast<BYTE*>(std::malloc(bitsBytes ? bitsBytes : 1));
    if (!h || !b) {
        std::free(h);
        std::free(b);
        return false;
    }
    std::memcpy(h, header, headerBytes);
    std::memcpy(b, bits, bitsBytes);
    return Attach(h, kGlobalFixed, b, kGlobalFixed);
}

// The copy gets its own malloc blocks whatever kinds the source has, so it does not depend on the
// source's lifetime.
DibStream* DibStream::Clone() const
{
    auto* copy = new DibStream;
    if (m_header) {
        const std::size_t headerBytes = sizeof(BITMAPINFOHEADER) + static_cast<std::size_t>(GetColorCount()) * sizeof(RGBQUAD);
        copy->m_header = HeapHeader(headerBytes);
        if (copy->m_header) {
            std::memcpy(copy->m_header, m_header, headerBytes);
            copy->m_headerKind = kGlobalFixed;
        }
    }
    if (m_bits && m_header) {
        const std::size_t bytes = GetImageBytes();
        copy->m_bits = static_cast<BYTE*>(std::malloc(bytes ? bytes : 1));
        if (copy->m_bits) {
            std::memcpy(copy->m_bits, m_bits, bytes);
            copy->m_bitsKind = kGlobalFixed;
        }
    }
    return copy;
}

const RGBQUAD* DibStream::GetColorTable() const
{
    return m_header ? reinterpret_cast<const RGBQUAD*>(m_header + 1) : nullptr;
}

RGBQUAD* DibStream::GetColorTable() { return m_header ? reinterpret_cast<RGBQUAD*>(m_header + 1) : nullptr; }

int DibStream::GetAbsHeight() const { return m_header ? static_cast<int>(AbsHeight(m_header->biHeight)) : 0; }

int DibStream::GetColorCount() const { return m_header ? ColourCountOf(*m_header) : 0; }

int DibStream::GetStride() const
{
    return m_header ? static_cast<int>(StrideOf(m_header->biBitCount, m_header->biWidth)) : 0;
}

std::size_t DibStream::GetImageBytes() const
{
    return m_header ? static_cast<std::size_t>(GetStride()) * static_cast<std::size_t>(GetAbsHeight()) : 0;
}

// Finds the byte holding a pixel, with y counted from the top of the picture whatever the stored
// order. x and y are not range-checked; the caller must keep them inside the image.
const BYTE* DibStream::GetPixelAddress(int x, int y) const
{
    if (!m_header || !m_bits)
        return nullptr;
    const int h = GetAbsHeight();
    // In bottom-up storage the top line comes last: with 10 rows, y = 0 maps to stored row 9.
    const int row = m_header->biHeight < 0 ? y : h - 1 - y;
    std::size_t column;
    switch (m_header->biBitCount) {
    // Below 8 bits several pixels share the byte, and the caller has to pick out the bits: at 1
    // bit per pixel, x = 9 gives byte 1.
    case 1: column = static_cast<std::size_t>(x) / 8; break;
    case 4: column = static_cast<std::size_t>(x) / 2; break;
    case 8: column = static_cast<std::size_t>(x); break;
    case 16: column = static_cast<std::size_t>(x) * 2; break;
    case 24: column = static_cast<std::size_t>(x) * 3; break;
    case 32: column = static_cast<std::size_t>(x) * 4; break;
    default: return nullptr;
    }
    return m_bits + static_cast<std::size_t>(row) * static_cast<std::size_t>(GetStride()) + column;
}

BYTE* DibStream::GetPixelAddress(int x, int y)
{
    // Casting const away is legitimate here, since m_bits itself points to writable bytes and this
    // object is not const.
    return const_cast<BYTE*>(std::as_const(*this).GetPixelAddress(x, y));
}

bool DibStream::ReadBmpFile(const QString& path, DWORD mask)
{
    Free();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file larger than the largest image with its headers cannot be one.
    const qint64 limit = static_cast<qint64>(kMaxImageBytes) + 54 + 256 * 4 + (1 << 20);
    if (file.size() > limit)
        return false;
    const QByteArray data = file.readAll();
    return ReadBmpData(data, mask);
}

// Checks everything in the headers before allocating, then normalises the header so that the
// stored image is always uncompressed. Any failure leaves the object empty.
bool DibStream::ReadBmpData(const BYTE* data, std::size_t size, DWORD mask)
{
    Free();
    if (!data || size < static_cast<std::size_t>(BITMAPFILEHEADER::kSize) + sizeof(BITMAPINFOHEADER))
        return false;
    const BITMAPFILEHEADER file = BITMAPFILEHEADER::FromBytes(data);
    if (file.bfType != BITMAPFILEHEADER::kTypeBM)
        return false;
    BITMAPINFOHEADER info;
    // Copied out because the info header sits at offset 14, which is not aligned for its 32-bit
    // fields.
    std::memcpy(&info, data + BITMAPFILEHEADER::kSize, sizeof info);
    if (info.biSize != 40)
        return false;
    if (info.biCompression != BI_RGB && info.biCompression != BI_RLE8)
        return false;
    if (!IsHandledBitCount(info.biBitCount))
        return false;
    // The mask selects the depths a caller accepts, one bit each: 0x14 admits 8 and 24 bits per
    // pixel. The last branch can only mean 32, as other depths were refused above.
    const int maskBit = info.biBitCount == 1 ? 0x01 : info.biBitCount == 4 ? 0x02 : info.biBitCount == 8 ? 0x04
                      : info.biBitCount == 16 ? 0x08 : info.biBitCount == 24 ? 0x10 : 0x20;
    if (!(mask & maskBit))
        return false;
    if (info.biCompression == BI_RLE8 && info.biBitCount != 8)
        return false;
    // The size of the image before anything is allocated.
    if (info.biWidth <= 0 || info.biHeight == 0)
        return false;
    const std::int64_t height = AbsHeight(info.biHeight);
    const std::int64_t stride = StrideOf(info.biBitCount, info.biWidth);
    const std::uint64_t imageBytes = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
    if (imageBytes == 0 || imageBytes > kMaxImageBytes)
        return false;
    int colours = 0;
    if (info.biBitCount <= 8) {
        // Bounds the table by the depth, so a 4-bit image claiming 17 colours is refused. It also
        // keeps the count small enough for the int that ColourCountOf returns.
        if (info.biClrUsed > (1u << info.biBitCount))
            return false;
        colours = ColourCountOf(info);
    }
    const std::size_t tableStart = BITMAPFILEHEADER::kSize + sizeof(BITMAPINFOHEADER);
    const std::size_t tableBytes = static_cast<std::size_t>(colours) * sizeof(RGBQUAD);
    if (tableStart + tableBytes > size)
        return false;
    std::size_t bitsStart = tableStart + tableBytes;
    // A zero offset means the pixels follow the colour table directly.
    if (file.bfOffBits != 0) {
        if (file.bfOffBits > size)
            return false;
        bitsStart = file.bfOffBits;
    }
    // Cannot wrap below zero: both possible values of bitsStart have been checked against size.
    const std::size_t available = size - bitsStart;
    std::size_t compressedBytes = 0;
    if (info.biCompression == BI_RGB) {
        if (imageBytes > available)
            return false;
    } else {
        // RLE data has no length computable from the dimensions, so the header's figure is used,
        // or the rest of the input when that is zero.
        compressedBytes = info.biSizeImage != 0 ? info.biSizeImage : available;
        if (compressedBytes > available)
            return false;
    }

    // From here the header describes the decoded image, not the file. Later size and colour
    // calculations rely on these values.
    info.biSizeImage = static_cast<DWORD>(imageBytes);
    info.biClrUsed = static_cast<DWORD>(colours);
    // Must be remembered before biCompression is overwritten on the next line.
    const bool rle = info.biCompression == BI_RLE8;
    info.biCompression = BI_RGB;

    BITMAPINFOHEADER* header = AllocHeader(colours);
    // RLE8 pixels start cleared. Fresh zeroed pages cost nothing until
    // written, so a short stream that asks for a large image reads quickly.
    auto* bits = static_cast<BYTE*>(rle ? std::calloc(imageBytes, 1) : std::malloc(imageBytes));
    if (!header || !bits) {
        std::free(header);
        std::free(bits);
        return false;
    }
    *header = info;
    std::memcpy(header + 1, data + tableStart, tableBytes);
    if (!rle)
        std::memcpy(bits, data + bitsStart, imageBytes);
    else
        DecodeRle8(data + bitsStart, compressedBytes, bits, info.biWidth, height, stride);
    return Attach(header, kGlobalFixed, bits, kGlobalFixed);
}

// Writes the rows bottom-up whatever the stored order. Returns false without touching out when
// there is no image or the result would be too large.
bool DibStream::WriteBmpData(QByteArray& out) const
{
    if (!m_header || !m_bits)
        return false;
    const int colours = GetColorCount();
    const std::size_t stride = static_cast<std::size_t>(GetStride());
    const std::size_t rows = static_cast<std::size_t>(GetAbsHeight());
    const std::size_t imageBytes = stride * rows;
    // 54 is the 14-byte file header plus the 40-byte info header; a 256-colour table moves the
    // pixels to 54 + 1024 = 1078.
    const std::size_t offset = 54 + 4 * static_cast<std::size_t>(colours);
    const std::size_t total = offset + imageBytes;
    if (total > static_cast<std::size_t>(0x7FFFFFFF))
        return false;
    out.resize(static_cast<qsizetype>(total));
    auto* p = reinterpret_cast<BYTE*>(out.data());
    BITMAPFILEHEADER file;
    file.bfType = BITMAPFILEHEADER::kTypeBM;
    file.bfSize = static_cast<DWORD>(total);
    file.bfOffBits = static_cast<DWORD>(offset);
    file.ToBytes(p);
    BITMAPINFOHEADER info = *m_header;
    // The height is written as positive to match the row order produced below.
    info.biHeight = static_cast<LONG>(rows);
    info.biSizeImage = static_cast<DWORD>(imageBytes);
    std::memcpy(p + 14, &info, sizeof info);
    if (colours > 0)
        std::memcpy(p + 54, m_header + 1, 4 * static_cast<std::size_t>(colours));
    BYTE* pixels = p + offset;
    if (m_header->biHeight >= 0) {
        std::memcpy(pixels, m_bits, imageBytes);
    } else {
        // Top-down storage is reversed row by row: with three rows, output row 0 comes from stored
        // row 2.
        for (std::size_t r = 0; r < rows; ++r)
            std::memcpy(pixels + r * stride, m_bits + (rows - 1 - r) * stride, stride);
    }
    return true;
}

CoreStatus DibStream::WriteBmpFile(const QString& path) const
{
    QByteArray bytes;
    // The whole file is built in memory first, so an image that cannot be encoded never reaches
    // the file-writing step.
    if (!WriteBmpData(bytes))
        return CoreStatus::Failed();
    return WriteWholeFile(path, bytes);
}

// Reorders the stored rows and flips the sign of the height together, so the picture looks the
// same and GetPixelAddress still finds each pixel.
void DibStream::SetOrientation(bool topDown)
{
    if (!m_header || !m_bits)
        return;
    const LONG h = m_header->biHeight;
    // Nothing to do when the rows already have the requested order.
    if (!((topDown && h >= 0) || (!topDown && h <= 0)))
        return;
    const std::size_t stride = static_cast<std::size_t>(GetStride());
    const std::size_t rows = static_cast<std::size_t>(GetAbsHeight());
    std::vector<BYTE> buffer(stride);
    // Swaps rows from both ends through a one-row buffer. With five rows it swaps 0 with 4 and 1
    // with 3, and the middle row stays. The test on rows keeps rows - 1 from wrapping when there
    // are none.
    for (std::size_t a = 0, b = rows ? rows - 1 : 0; a < b; ++a, --b) {
        std::memcpy(buffer.data(), m_bits + a * stride, stride);
        std::memcpy(m_bits + a * stride, m_bits + b * stride, stride);
        std::memcpy(m_bits + b * stride, buffer.data(), stride);
    }
    m_header->biHeight = -h;
}

void DibStream::SetGreyPalette()
{
    if (!m_header)
        return;
    RGBQUAD* table = GetColorTable();
    const int count = GetColorCount();
    auto set = [&](int i, int v) {
        // The table may hold fewer entries than the depth allows when biClrUsed is set, so writes
        // beyond its end are skipped.
        if (i < count)
            table[i] = RGBQUAD{static_cast<BYTE>(v), static_cast<BYTE>(v), static_cast<BYTE>(v), 0};
    };
    switch (m_header->biBitCount) {
    case 1: set(0, 0); set(1, 255); break;
    // Steps of 17 spread 16 greys over the full range, since 15 * 17 = 255.
    case 4: for (int i = 0; i < 16; ++i) set(i, 17 * i); break;
    case 8: for (int i = 0; i < 256; ++i) set(i, i); break;
    default: break;
    }
}

// Copies the fourth byte of every 32-bit pixel into a new 8-bit grey image. The caller receives
// the new object and must release it; null means there was no 32-bit image or Create failed.
DibStream* DibStream::ExtractAlpha() const
{
    if (!m_header || !m_bits || m_header->biBitCount != 32)
        return nullptr;
    auto* alpha = new DibStream;
    // The signed height is passed on, so both images store their rows in the same order and can be
    // walked by the same index.
    if (!alpha->Create(m_header->biWidth, m_header->biHeight, 8)) {
        alpha->Release();
        return nullptr;
    }
    alpha->SetGreyPalette();
    const int w = GetWidth();
    const int rows = GetAbsHeight();
    for (int r = 0; r < rows; ++r) {
        const BYTE* src = m_bits + static_cast<std::size_t>(r) * GetStride();
        BYTE* dst = alpha->m_bits + static_cast<std::size_t>(r) * alpha->GetStride();
        for (int x = 0; x < w; ++x)
            dst[x] = src[4 * x + 3];
    }
    return alpha;
}

// The reverse of ExtractAlpha: overwrites only the fourth byte of each pixel and leaves the
// colours alone. Depths and dimensions are checked first, so a refused call changes nothing.
bool DibStream::InsertAlpha(const DibStream& alpha)
{
    if (!m_header || !m_bits || !alpha.m_header || !alpha.m_bits || m_header->biBitCount != 32 ||
        alpha.m_header->biBitCount != 8 || alpha.GetWidth() != GetWidth() || alpha.GetAbsHeight() != GetAbsHeight())
        return false;
    const int w = GetWidth();
    const int rows = GetAbsHeight();
    for (int r = 0; r < rows; ++r) {
        // Each image uses its own stride, as 8-bit and 32-bit rows differ in length.
        BYTE* dst = m_bits + static_cast<std::size_t>(r) * GetStride();
        const BYTE* src = alpha.m_bits + static_cast<std::size_t>(r) * alpha.GetStride();
        for (int x = 0; x < w; ++x)
            dst[4 * x + 3] = src[x];
    }
    return true;
}

// Builds opaque 0xAARRGGBB values: red 255, green 128, blue 0 becomes 0xFFFF8000. The reserved
// byte of each table entry is ignored. Without a header, or above 8 bits, the result is empty.
std::vector<std::uint32_t> DibStream::CreatePalette() const
{
    std::vector<std::uint32_t> palette;
    if (!m_header || m_header->biBitCount > 8)
        return palette;
    const RGBQUAD* table = GetColorTable();
    const int count = GetColorCount();
    palette.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        palette.push_back(0xFF000000u | (static_cast<std::uint32_t>(table[i].rgbRed) << 16) |
                          (static_cast<std::uint32_t>(table[i].rgbGreen) << 8) | table[i].rgbBlue);
    return palette;
}

void DibStream::Draw(QPainter* dc, int x, int y) const
{
    if (m_header)
        DrawPart(dc, x, y, GetWidth(), GetAbsHeight(), 0, 0, GetWidth(), GetAbsHeight());
}

// Scales the whole image into the target rectangle by passing the full size as the source.
void DibStream::StretchDraw(QPainter* dc, int x, int y, int width, int height) const
{
    if (m_header)
        DrawPart(dc, x, y, width, height, 0, 0, GetWidth(), GetAbsHeight());
}

void DibStream::DrawPart(QPainter* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                         int srcHeight) const
{
    if (!m_header || !m_bits || !g_painter)
        return;
    // The request points into this object's own blocks rather than copying them, so its pointers
    // hold only as long as the image is neither freed nor replaced.
    DibDrawRequest request;
    request.header = m_header;
    request.colours = GetColorTable();
    request.colourCount = GetColorCount();
    request.bits = m_bits;
    request.x = x;
    request.y = y;
    request.width = width;
    request.height = height;
    request.srcX = srcX;
    request.srcY = srcY;
    request.srcWidth = srcWidth;
    request.srcHeight = srcHeight;
    g_painter(dc, request);
}

void DibStream::DrawWithPalette(QPainter* dc, int x, int y) const
{
    // A QImage carries its colour table: drawing with the palette is drawing.
    Draw(dc, x, y);
}
