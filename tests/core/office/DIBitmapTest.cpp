// The bitmap object: loading and shrinking BMP files, the checks of the
// block it reads, its archive form, and a picture element that survives a
// project file save and reopen byte for byte.
#include "core/elements/ElementLifetime.h"
#include "core/office/DIBitmap.h"
#include "core/office/PictureElement.h"

#include "core/measurement/DaqProject.h"
#include "core/office/PictureWindows.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::Bytes;

namespace {

// The bytes of a 24-bit BMP file of that size with a pattern of pixels.
QByteArray BmpBytes(int w, int h, int bits = 24)
{
    DibStream dib;
    EXPECT_TRUE(dib.Create(w, h, bits));
    for (std::size_t i = 0; i < dib.GetImageBytes(); ++i)
        dib.GetBits()[i] = static_cast<BYTE>(i * 7);
    QByteArray bytes;
    EXPECT_TRUE(dib.WriteBmpData(bytes));
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DIBitmap, WidePicturesShrinkTo640AndNarrowOnesKeepTheirSize)
{
    QTemporaryDir dir;
    const struct {
        int w, h, expectW, expectH;
    } cases[] = {{800, 600, 640, 480}, {320, 200, 320, 200}, {1280, 3, 640, 1}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("p%1.bmp").arg(c.w));
        WriteFile(path, BmpBytes(c.w, c.h));
        CDIBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadPicture(path)) << c.w;
        EXPECT_EQ(bitmap.GetWidth(), c.expectW);
        EXPECT_EQ(bitmap.GetHeight(), c.expectH);
        EXPECT_EQ(bitmap.GetBitCount(), 24);
        // The block is a whole BMP file: headers, then stride x height bytes.
        const int stride = ((24 * c.expectW + 31) / 32) * 4;
        EXPECT_EQ(bitmap.GetBlock().size(), 54 + stride * c.expectH);
    }
}

TEST(DIBitmap, UnreadableFilesGiveZero)
{
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.bmp"));
    WriteFile(one, QByteArray("B"));
    CDIBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadPicture(one));
    EXPECT_FALSE(bitmap.LoadPicture(dir.filePath(QStringLiteral("missing.bmp"))));
    // Not a BMP, and no decoder installed (headless).
    const QString text = dir.filePath(QStringLiteral("text.png"));
    WriteFile(text, QByteArray("not a picture"));
    CScopedHook decoder = InstallHook(SetPictureDecoder, nullptr);
    EXPECT_FALSE(bitmap.LoadPicture(text));
    decoder.Restore();
    // A picture width of 0.
    QByteArray zero = BmpBytes(2, 2);
    zero.replace(18, 4, QByteArray(4, '\0'));
    const QString zeroPath = dir.filePath(QStringLiteral("zero.bmp"));
    WriteFile(zeroPath, zero);
    EXPECT_FALSE(bitmap.LoadPicture(zeroPath));
    EXPECT_FALSE(bitmap.IsValid());
}

TEST(DIBitmap, ReadFromFileChecksTheSizesBeforeReading)
{
    const QByteArray good = BmpBytes(4, 2);
    CDIBitmap bitmap;
    {
        QByteArray bytes = good + QByteArray("after");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        ASSERT_TRUE(bitmap.ReadFromFile(buffer));
        // The stated file size is what is read.
        EXPECT_EQ(bitmap.GetBlock(), good);
        EXPECT_EQ(buffer.pos(), good.size());
    }
    {
        // A wrong type goes back and keeps the picture.
        QByteArray bytes("XX" + good.mid(2));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(0);
        EXPECT_FALSE(bitmap.ReadFromFile(buffer));
        EXPECT_EQ(buffer.pos(), 0);
        EXPECT_TRUE(bitmap.IsValid());
    }
    const struct {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        // The header claims 4 GB that are not there.
        {"file size beyond the bytes", QByteArray(good).replace(2, 4, QByteArray(Bytes().u32(0xFFFFFFF0)))},
        // The bits offset plus the image size run past the block.
        {"bits beyond the block", QByteArray(good).replace(10, 4, QByteArray(Bytes().u32(60)))},
        {"shorter than the headers", good.left(10)},
    };
    for (const auto& c : bad) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_FALSE(bitmap.ReadFromFile(buffer)) << c.what;
        EXPECT_FALSE(bitmap.IsValid()) << c.what;
    }
}

TEST(DIBitmap, WriteToFileReportsWriteErrors)
{
    CDIBitmap bitmap;
    QByteArray sink;
    QBuffer buffer(&sink);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(bitmap.WriteToFile(buffer)); // no block
    bitmap.SetBlock(BmpBytes(2, 2));
    EXPECT_TRUE(bitmap.WriteToFile(buffer));
    EXPECT_EQ(sink, bitmap.GetBlock());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.bin"));
    WriteFile(path, QByteArray("x"));
    QFile readOnly(path);
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_FALSE(bitmap.WriteToFile(readOnly));
}

TEST(DIBitmap, ResizeInMemoryGivesTheBytesOfTheFileRoundTrip)
{
    // The block (with unused bytes after the image) written to a file, read
    // by the stream, resampled and written again.
    QTemporaryDir dir;
    CDIBitmap bitmap;
    bitmap.SetBlock(BmpBytes(7, 5) + QByteArray(9, '\x5A'));
    WriteFile(dir.filePath(QStringLiteral("src.bmp")), bitmap.GetBlock());
    DibStream stream;
    ASSERT_TRUE(stream.ReadBmpFile(dir.filePath(QStringLiteral("src.bmp"))));
    ASSERT_TRUE(stream.Resize(3, 2));
    ASSERT_TRUE(stream.WriteBmpFile(dir.filePath(QStringLiteral("dst.bmp"))).ok());
    ASSERT_TRUE(bitmap.Resize(3, 2));
    EXPECT_EQ(bitmap.GetBlock(), ReadAll(dir.filePath(QStringLiteral("dst.bmp"))));

    ASSERT_TRUE(bitmap.ChangeDepth(8));
    EXPECT_EQ(bitmap.GetBitCount(), 8);
    EXPECT_EQ(bitmap.GetPalette().size(), 256u);
    EXPECT_EQ(bitmap.GetPalette()[9], 0xFF090909u);
    EXPECT_EQ(bitmap.GetBlock().size(), 54 + 1024 + 4 * 2);
}

TEST(DIBitmap, ArchiveKeepsTheBlockByteForByte)
{
    CDIBitmap bitmap;
    const QByteArray block = BmpBytes(3, 2) + QByteArray("unused");
    bitmap.SetBlock(block);
    const QByteArray stored = testing_support::Store([&](CArchive& ar) { bitmap.Serialize(ar); });
    EXPECT_EQ(stored, QByteArray(Bytes().u32(static_cast<std::uint32_t>(block.size())).raw(block)));
    CDIBitmap loaded;
    testing_support::Load(stored, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetBlock(), block);
    EXPECT_TRUE(loaded.IsValid());

    // An inconsistent block is kept but neither drawn nor converted.
    QByteArray broken = BmpBytes(3, 2);
    broken.truncate(60);
    const QByteArray storedBroken = testing_support::Store([&](CArchive& ar) {
        CDIBitmap b;
        b.SetBlock(broken);
        b.Serialize(ar);
    });
    testing_support::Load(storedBroken, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetBlock(), broken);
    EXPECT_FALSE(loaded.IsValid());
    EXPECT_FALSE(loaded.Resize(2, 2));
    EXPECT_EQ(loaded.GetBlock(), broken);

    // A count larger than the archive is refused before allocating.
    const QByteArray lying(Bytes().u32(0x7FFFFFFF).raw("BM"));
    EXPECT_THROW(testing_support::Load(lying, [&](CArchive& ar) { loaded.Serialize(ar); }, false), CArchiveException);
}

namespace {

// Records what the picture element asks of its window.
class RecordingPictureWindows : public IPictureWindows {
public:
    void ShowForElement(CPictureElement* e) override { shown.push_back(e); }
    std::vector<CPictureElement*> shown;
};

} // namespace

TEST(PictureElement, ShowsItsWindowThroughTheHookAndAnnouncesItsGoing)
{
    RecordingPictureWindows windows;
    const CScopedHook pictureWindows = InstallHook(SetPictureWindows, &windows);
    // The window listens for the element's going; the first announcement
    // is made while the picture is whole.
    struct Going {
        const void* element;
        bool isPicture;
    };
    std::vector<Going> closed;
    CElementGoingListener listener(
        [&](CMElement* e) { closed.push_back({e, dynamic_cast<CPictureElement*>(e) != nullptr}); });
    auto* element = new CPictureElement(QStringLiteral("Front"), nullptr, 91);
    element->ShowPicture();
    EXPECT_FALSE(element->LoadPicture(QString()));
    delete element;
    ASSERT_EQ(windows.shown.size(), 1u);
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(closed[0].element, windows.shown[0]);
    EXPECT_TRUE(closed[0].isPicture);
}

TEST(PictureElement, ProjectFileReopensWithTheSameBytes)
{
    testing_support::TestEnvironment env;
    const QByteArray block = BmpBytes(5, 3) + QByteArray("\x01\x02\x03", 3);
    const QString path = env.tempPath() + QStringLiteral("/Car/Car.vrn");
    QDir().mkpath(env.tempPath() + QStringLiteral("/Car"));
    {
        CVARNODoc doc;
        CDaqProject* daq = doc.GetProject()->AddDaqProject();
        auto* picture = new CPictureElement(QStringLiteral("Set-up"), nullptr, 91);
        picture->GetBitmap().SetBlock(block);
        daq->AddChild(picture);
        ASSERT_TRUE(doc.DoSave(path, TRUE)) << (env.ui().Calls().empty() ? std::string() : env.ui().Calls().back().text.toStdString());
    }
    // The document that opens becomes the open one until the test ends.
    const CScopedHook openDocument = InstallHook(SetOpenProjectDocument, nullptr);
    CVARNODoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    CMElement* found = nullptr;
    for (int i = 0; i < opened.GetProject()->GetProjectCount() && !found; ++i)
        found = opened.GetProject()->GetProjectAt(i)->FindOne(RUNTIME_CLASS(CPictureElement));
    auto* picture = dynamic_cast<CPictureElement*>(found);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetName(), "Set-up");
    EXPECT_EQ(picture->GetKind(), 91);
    EXPECT_EQ(picture->GetBitmap().GetBlock(), block);
    EXPECT_TRUE(picture->GetBitmap().IsValid());
}
