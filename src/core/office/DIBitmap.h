#pragma once
// One picture kept as the complete image of a BMP file in one block (file
// header, info header, colour table, pixels), serialised as a 32-bit byte
// count and the block. Pictures in other formats are decoded by the
// window system (see SetPictureDecoder) and kept as 32-bit BMP images.
//
// A block is kept byte for byte as it was read (unused bytes after the
// image included); only a consistent block (a 40-byte info header, a
// handled bit count, a non-zero size, the pixels inside the block) has its
// pointers set and is drawn or converted.
#include "platform/Object.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/office/DibStream.h"

class CArchive;
class QIODevice;
class QPainter;
class QPoint;

class CDIBitmap : public CObject {
    DECLARE_SERIAL(CDIBitmap)
public:
    // Widest picture that LoadPicture keeps (wider ones are shrunk).
    static constexpr int kMaxLoadWidth = 640;

    CDIBitmap();
    ~CDIBitmap() override;
    CDIBitmap(const CDIBitmap&) = delete;
    CDIBitmap& operator=(const CDIBitmap&) = delete;

    void Serialize(CArchive& ar) override;

    // Loads a BMP file, or another picture through the decoder, and shrinks
    // it to at most 640 pixels wide (the resampling always runs). Non-zero
    // on success.
    virtual BOOL LoadPicture(const QString& path);
    // Reads a BMP image at the device's position: non-zero on success. A
    // wrong type seeks back and gives 0 with the picture unchanged; a
    // header whose sizes do not fit the bytes there gives 0 and leaves no
    // picture.
    virtual BOOL ReadFromFile(QIODevice& file);
    // Writes the whole block; 0 without one or when writing fails.
    virtual BOOL WriteToFile(QIODevice& file) const;
    // Draws the picture at its own size at the position, or centred in the
    // painter's window without one.
    virtual void Draw(QPainter* dc, const QPoint* position = nullptr) const;

    // Resamples the picture; non-zero on success.
    BOOL Resize(int width, int height);
    // Converts the colour depth (DibStream::ConvertDepth(bitCount, 0)).
    BOOL ChangeDepth(int bitCount);
    // Takes the image of a DibStream as the new block.
    BOOL FromDibStream(const DibStream& image);
    // Replaces the block (kept as given); the pointers are set when it is
    // consistent.
    void SetBlock(const QByteArray& block);
    void Clear();

    const QByteArray& GetBlock() const { return m_block; }
    // Null unless the block is consistent.
    const BITMAPINFOHEADER* GetInfoHeader() const { return m_infoHeader; }
    const RGBQUAD* GetColorTable() const { return m_colorTable; }
    const BYTE* GetBits() const { return m_bits; }
    bool IsValid() const { return m_bits != nullptr; }
    int GetWidth() const { return m_infoHeader ? m_infoHeader->biWidth : 0; }
    int GetHeight() const { return m_infoHeader ? m_infoHeader->biHeight : 0; }
    int GetBitCount() const { return m_infoHeader ? m_infoHeader->biBitCount : 0; }
    // 0xAARRGGBB entries of a picture of up to 8 bits; empty otherwise.
    const std::vector<std::uint32_t>& GetPalette() const { return m_palette; }

private:
    // Recomputes the pointers and the palette after a change of the block.
    void Update();
    // Runs an operation on the picture as a DibStream and takes the result.
    template <class Op>
    BOOL Transform(Op&& op);

    QByteArray m_block;
    BITMAPFILEHEADER m_fileHeader;
    const BITMAPINFOHEADER* m_infoHeader = nullptr;
    const RGBQUAD* m_colorTable = nullptr;
    const BYTE* m_bits = nullptr;
    std::vector<std::uint32_t> m_palette;
    // The info header, aligned (the block's copy sits at byte 14).
    BITMAPINFOHEADER m_info{};
};

// The window system's picture decoder: fills image with a 32-bit bottom-up
// image of any picture file it understands; false for a file that is no
// bitmap picture (icons and vector pictures included). The GUI installs it
// at start-up; without one only BMP files load.
using PictureDecoder = bool (*)(const QString& path, DibStream& image);
PictureDecoder SetPictureDecoder(PictureDecoder decoder);
PictureDecoder GetPictureDecoder();
