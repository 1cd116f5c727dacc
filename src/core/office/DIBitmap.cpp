/*
 * Keeps a bitmap as one block of BMP file bytes and derives the header, colour table, pixel and
 * palette views from it. SetBlock and Clear are the ways the block changes, and both end in
 * Update, which checks the bytes and either sets all the views or leaves them empty. Resize and
 * ChangeDepth do not touch the block in place: Transform reads it into a DibStream, runs the
 * operation there and takes the result back through FromDibStream. LoadPicture combines these
 * steps, trying the BMP reader first, then the installed decoder, and resampling at the end.
 */
#include "core/office/DIBitmap.h"

#include "platform/Archive.h"

#include <QFile>
#include <QIODevice>
#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

IMPLEMENT_SERIAL(CDIBitmap, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

PictureDecoder g_decoder = nullptr;

// The 14 bytes of the file header plus the 40 of the info header: 54, the smallest block that
// Update looks at.
constexpr int kHeadersSize = BITMAPFILEHEADER::kSize + static_cast<int>(sizeof(BITMAPINFOHEADER));

} // namespace

// Returns the decoder that was installed before, so that a caller can put it back.
PictureDecoder SetPictureDecoder(PictureDecoder decoder) { return std::exchange(g_decoder, decoder); }
PictureDecoder GetPictureDecoder() { return g_decoder; }

CDIBitmap::CDIBitmap() = default;

CDIBitmap::~CDIBitmap() = default;

void CDIBitmap::Clear()
{
    m_block.clear();
    Update();
}

void CDIBitmap::SetBlock(const QByteArray& block)
{
    m_block = block;
    Update();
}

void CDIBitmap::Update()
{
    // Everything is reset first, so each early return below leaves a picture that IsValid reports
    // as not valid.
    m_infoHeader = nullptr;
    m_colorTable = nullptr;
    m_bits = nullptr;
    m_palette.clear();
    m_fileHeader = BITMAPFILEHEADER{};
    const std::size_t size = static_cast<std::size_t>(m_block.size());
    if (size < static_cast<std::size_t>(kHeadersSize))
        return;
    const auto* start = reinterpret_cast<const BYTE*>(m_block.constData());
    const BITMAPFILEHEADER file = BITMAPFILEHEADER::FromBytes(start);
    BITMAPINFOHEADER info;
    std::memcpy(&info, start + BITMAPFILEHEADER::kSize, sizeof info);
    if (file.bfType != BITMAPFILEHEADER::kTypeBM || info.biSize != 40 || info.biWidth <= 0 || info.biHeight == 0 ||
        !DibStream::IsHandledBitCount(info.biBitCount) || info.biCompression != BI_RGB)
        return;
    // The block may be longer than the stated file size, since trailing bytes are kept, but not
    // shorter.
    if (file.bfSize > size)
        return;
    // A colour count of zero stands for the full table: 2 entries at 1 bit, 16 at 4 bits, 256 at 8
    // bits. Deeper images count no entries.
    std::uint64_t colours = 0;
    if (info.biBitCount <= 8) {
        if (info.biClrUsed > (1u << info.biBitCount))
            return;
        colours = info.biClrUsed ? info.biClrUsed : (1u << info.biBitCount);
    }
    const std::uint64_t tableEnd = static_cast<std::uint64_t>(kHeadersSize) + 4 * colours;
    // Negated in 64 bits, because the most negative 32-bit height has no positive counterpart in
    // 32 bits.
    const std::uint64_t rows = info.biHeight < 0 ? -static_cast<std::int64_t>(info.biHeight) : info.biHeight;
    const std::uint64_t imageBytes = static_cast<std::uint64_t>(DibStream::StrideOf(info.biBitCount, info.biWidth)) * rows;
    // The sums are 64-bit so that they cannot wrap. With 8 bits and 256 colours the table ends at
    // 54 + 1024 = 1078, and the pixels may not start before that.
    if (imageBytes > DibStream::kMaxImageBytes || file.bfOffBits < tableEnd ||
        static_cast<std::uint64_t>(file.bfOffBits) + imageBytes > size)
        return;
    m_fileHeader = file;
    m_info = info;
    // The header pointer refers to the aligned member, but the table and pixel pointers point into
    // m_block, so each change of the block has to be followed by Update.
    m_infoHeader = &m_info;
    m_colorTable = reinterpret_cast<const RGBQUAD*>(start + kHeadersSize);
    m_bits = start + file.bfOffBits;
    for (std::uint64_t i = 0; i < colours; ++i) {
        const RGBQUAD& c = m_colorTable[i];
        m_palette.push_back(0xFF000000u | (static_cast<std::uint32_t>(c.rgbRed) << 16) |
                            (static_cast<std::uint32_t>(c.rgbGreen) << 8) | c.rgbBlue);
    }
}

void CDIBitmap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_block.size());
        if (!m_block.isEmpty())
            ar.Write(m_block.constData(), m_block.size());
    } else {
        DWORD count = 0;
        ar >> count;
        // The count comes from the archive and is checked before a buffer of that size is
        // allocated.
        ar.CheckCount(count);
        QByteArray block(static_cast<qsizetype>(count), Qt::Uninitialized);
        if (count)
            ar.Read(block.data(), count);
        // A block that fails the checks in Update is still kept, so storing it again writes the
        // same bytes.
        SetBlock(block);
    }
}

BOOL CDIBitmap::ReadFromFile(QIODevice& file)
{
    const qint64 start = file.pos();
    BYTE head[BITMAPFILEHEADER::kSize];
    if (file.read(reinterpret_cast<char*>(head), sizeof head) != static_cast<qint64>(sizeof head)) {
        Clear();
        return FALSE;
    }
    const BITMAPFILEHEADER header = BITMAPFILEHEADER::FromBytes(head);
    if (header.bfType != BITMAPFILEHEADER::kTypeBM) {
        file.seek(start);
        return FALSE;
    }
    // The block includes the file header, so reading starts again at its first byte.
    file.seek(start);
    // The stated file size must be there before anything is allocated.
    const qint64 there = file.isSequential() ? file.bytesAvailable() : file.size() - start;
    if (header.bfSize < static_cast<DWORD>(kHeadersSize) || static_cast<qint64>(header.bfSize) > there) {
        Clear();
        return FALSE;
    }
    QByteArray block = file.read(header.bfSize);
    if (block.size() != static_cast<qsizetype>(header.bfSize)) {
        Clear();
        return FALSE;
    }
    SetBlock(block);
    // The pixels must lie inside the block (an RLE8 image is kept for the
    // conversions, which decode it).
    if (!IsValid()) {
        DibStream check;
        if (!check.ReadBmpData(m_block)) {
            Clear();
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CDIBitmap::WriteToFile(QIODevice& file) const
{
    if (m_block.isEmpty())
        return FALSE;
    return file.write(m_block) == m_block.size() ? TRUE : FALSE;
}

void CDIBitmap::Draw(QPainter* dc, const QPoint* position) const
{
    const DibPainter painter = GetDibPainter();
    if (!IsValid() || !painter)
        return;
    DibDrawRequest request;
    request.header = m_infoHeader;
    request.colours = m_colorTable;
    request.colourCount = static_cast<int>(m_palette.size());
    request.bits = m_bits;
    // A negative height marks a top-down image; the request takes the plain row count and leaves
    // the direction to the header.
    const int rows = std::abs(m_infoHeader->biHeight);
    request.width = request.srcWidth = m_infoHeader->biWidth;
    request.height = request.srcHeight = rows;
    if (position) {
        request.x = position->x();
        request.y = position->y();
    } else {
        request.centre = true;
    }
    painter(dc, request);
}

template <class Op>
BOOL CDIBitmap::Transform(Op&& op)
{
    if (m_block.isEmpty())
        return FALSE;
    // The operation works on a separate image, so the block stays as it was when reading or the
    // operation fails.
    DibStream image;
    if (!image.ReadBmpData(m_block) || !op(image))
        return FALSE;
    return FromDibStream(image);
}

BOOL CDIBitmap::Resize(int width, int height)
{
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
        return FALSE;
    return Transform([&](DibStream& image) { return image.Resize(width, height); });
}

BOOL CDIBitmap::ChangeDepth(int bitCount)
{
    return Transform([&](DibStream& image) { return image.ConvertDepth(bitCount, 0); });
}

BOOL CDIBitmap::FromDibStream(const DibStream& image)
{
    QByteArray bytes;
    if (!image.WriteBmpData(bytes))
        return FALSE;
    // The block is replaced before it is judged; a zero result from here on does not bring the old
    // picture back.
    SetBlock(bytes);
    return IsValid() ? TRUE : FALSE;
}

BOOL CDIBitmap::LoadPicture(const QString& path)
{
    QByteArray magic;
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            return FALSE;
        magic = probe.read(2);
    }
    if (magic.size() < 2)
        return FALSE;
    bool loaded = false;
    if (magic == "BM") {
        QFile file(path);
        loaded = file.open(QIODevice::ReadOnly) && ReadFromFile(file);
    }
    if (!loaded) {
        // Other pictures, and BMP files of header forms the reader does not
        // take, go through the window system's decoder.
        DibStream image;
        // A BMP file that the reader refused also arrives here, not only files with another
        // signature.
        if (!g_decoder || !g_decoder(path, image) || !FromDibStream(image))
            return FALSE;
    }
    // The size from the block's header (an RLE8 picture has no pixel
    // pointer until it is resampled).
    if (m_block.size() < kHeadersSize)
        return FALSE;
    BITMAPINFOHEADER info;
    std::memcpy(&info, m_block.constData() + BITMAPFILEHEADER::kSize, sizeof info);
    if (info.biWidth <= 0 || info.biHeight == 0)
        return FALSE;
    const int w = info.biWidth;
    const double h = std::abs(static_cast<double>(info.biHeight));
    const int newWidth = std::min(w, kMaxLoadWidth);
    // The height follows the width and is cut to whole rows, but at least one: 1280 x 961 becomes
    // 640 x 480, and 2000 x 2 becomes 640 x 1 rather than 640 x 0.
    const int newHeight = std::max(1, static_cast<int>(newWidth * h / w));
    return Resize(newWidth, newHeight);
}
