// libFuzzer entry: BMP files of any content through the stream's reader
// and the bitmap object's block checks, and what is read through the
// pixel operations; small pictures also through the loading of a picture
// file (read, checked and shrunk as a picture element loads it).
#include "FuzzSupport.h"

#include "core/office/DIBitmap.h"
#include "core/office/DibStream.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Init();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DibStream dib;
    if (dib.ReadBmpData(bytes, 63)) {
        // Keep the work per input small: only small images go further (a
        // few bytes of RLE8 may ask for an image of the reader's limit).
        if (dib.GetImageBytes() <= (1u << 16)) {
            QByteArray out;
            dib.WriteBmpData(out);
            DibStream* copy = dib.Clone();
            copy->Resize(3, 2);
            copy->Roll(-1, 1);
            copy->Release();
            for (const auto& [bits, option] : {std::pair{1, 0}, std::pair{4, 2}, std::pair{8, 1}, std::pair{16, 1}}) {
                DibStream* c = dib.Clone();
                c->ConvertDepth(bits, static_cast<DWORD>(option));
                c->Release();
            }
        }
    }
    CDIBitmap bitmap;
    bitmap.SetBlock(bytes);
    if (bitmap.IsValid() && bitmap.GetBlock().size() <= (1 << 16))
        bitmap.Resize(2, 2);
    // The width and height of the info header.
    std::int32_t width = 0, height = 0;
    if (size >= 26) {
        std::memcpy(&width, data + 18, 4);
        std::memcpy(&height, data + 22, 4);
    }
    if (width > 0 && height != 0 && static_cast<std::int64_t>(width) * std::abs(static_cast<std::int64_t>(height)) <= (1 << 16)) {
        CDIBitmap picture;
        picture.LoadPicture(fuzz::WriteFile(QStringLiteral("fuzz.bmp"), data, size));
    }
    return 0;
}
