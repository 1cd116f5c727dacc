// SEA data: band set, serial numbers, function children, connections,
// archive and text forms; the automation helpers.
#include "core/elements/StdioFile.h"
#include "core/elements/ZfxOle.h"
#include "core/elements/ZuData.h"
#include "core/elements/ZuFunc.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <gtest/gtest.h>

#include <memory>

using testing_support::Load;
using testing_support::Store;

namespace {

// A data class that sets a flag for every pair named in its list whose
// names both hold "x" (stands in for the model classes).
class CElemTestData : public CZuData {
    // Together with IMPLEMENT_SERIAL below, this lets an archive store the class by name and
    // create the right object when reading, which the round trip test with ReadOwned needs.
    DECLARE_SERIAL(CElemTestData)
public:
    using CZuData::CZuData;
    // Flags are set one way per band: a pair with i < j gets 0x01 at band 0, the reverse pair 0x10
    // at band 1. For x1 (0) and x2 (1) that is 0x01 for (0, 1) and 0x10 for (1, 0). The subsystem
    // list must be set before this runs, and the data needs two bands.
    int UpdateConnectionInfo() override
    {
        const CZuSubsystemTable* list = GetAllSubsystems();
        for (int i = 0; i < list->GetCount(); ++i)
            for (int j = 0; j < list->GetCount(); ++j)
                if (i != j && (*list)[i].contains('x') && (*list)[j].contains('x'))
                    SetConnectionFlag(i, j, i < j ? 0 : 1, i < j ? 0x01 : 0x10);
        return 1;
    }
};
IMPLEMENT_SERIAL(CElemTestData, CZuData, 1)

} // namespace

TEST(ZuData, BandSetAndSerialNumbers)
{
    // Third-octave bands from 100 to 1000 Hz, both ends included: 100, 125, 160, 200, 250, 315,
    // 400, 500, 630, 800 and 1000 make 11.
    CZuData a("a", nullptr, ElementKind::HybridResult, 0, 100.0, 1000.0);
    EXPECT_EQ(a.GetFreqCount(), 11);
    EXPECT_EQ(a.GetFreq(0), 100.0);
    EXPECT_EQ(a.GetFreq(10), 1000.0);
    EXPECT_EQ(a.GetFreqDomainType(), 0);
    EXPECT_EQ(a.GetStartFreq(), 100.0);
    CZuData b;
    // Serial numbers come from one counter shared by the class, so b must be constructed directly
    // after a for the difference to be 1.
    EXPECT_EQ(b.GetSerialNumber(), a.GetSerialNumber() + 1);
    EXPECT_EQ(CZuData::GetCreationCount(), static_cast<DWORD>(b.GetSerialNumber()));
    // The counter holds the last number given out; the next constructor raises it first, so 500
    // leads to 501.
    CZuData::SetCreationCount(500);
    CZuData c;
    EXPECT_EQ(c.GetSerialNumber(), 501);
    EXPECT_EQ(b.GetKind(), ElementKind::None);
    EXPECT_EQ(b.GetFreqCount(), 0);
}

TEST(ZuData, FindsItsFunctionChildren)
{
    CZuData d("d", nullptr, ElementKind::HybridResult, 0, 100.0, 200.0);
    CZuSubsystemTable t;
    t.Add("A-F");
    t.Add("B-F");
    // This child has the kind of an eta matrix but is a vector function, and it comes first.
    // GetEtaMatrix must therefore check the class as well as the kind and go on to the next child.
    d.AddChild(new CZuVecFunc("not a matrix", &t, 4, nullptr, ElementKind::EtaMatrix));
    auto* eta = new CZuMatFunc("eta", &t, &t, 4, nullptr, ElementKind::EtaMatrix);
    d.AddChild(eta);
    auto* md = new CZuVecFunc("md", &t, 4, nullptr, ElementKind::ModalDensity);
    d.AddChild(md);
    auto* total = new CZuDlfFunc("t", "A-F", 4, nullptr, ElementKind::TotalDlf);
    d.AddChild(total);
    auto* clf = new CZuClfFunc("clf", "A-F", "B-F", 4, nullptr, ElementKind::ClfFunction);
    d.AddChild(clf);
    EXPECT_EQ(d.GetEtaMatrix(1), eta);
    EXPECT_EQ(d.GetModalDensity(0), md);
    EXPECT_EQ(d.GetWaveNumber(1), nullptr);
    EXPECT_EQ(d.GetTotalDlf("A-F"), total);
    // A-F has a total DLF but no intrinsic one; the kind keeps the two apart although the
    // subsystem matches.
    EXPECT_EQ(d.GetIntrinsicDlf("A-F"), nullptr);

    // GetClf may swap the names it is given, so they have to be variables here.
    QString first = "B-F", second = "A-F";
    // With 1 as last argument the direction counts, and there is only a function from A-F to B-F.
    // With 0 the reverse one is accepted too.
    EXPECT_EQ(d.GetClf(first, second, 1), nullptr);
    EXPECT_EQ(d.GetClf(first, second, 0), clf);
    EXPECT_EQ(first, "A-F"); // the caller's names follow the function
    EXPECT_EQ(second, "B-F");
    // The function exists, but this test never puts a value in it, and the answer is kZuNoValue.
    EXPECT_EQ(d.ExtractClf("A-F", "B-F", 0u), kZuNoValue);
}

TEST(ZuData, ConnectionFlagsAnswerPairsAndNeighbours)
{
    CElemTestData d("d", nullptr, 1, 0, 100.0, 125.0); // two bands
    CZuSubsystemTable list;
    for (const char* n : {"x1", "x2", "y", "x3"})
        list.Add(n);
    EXPECT_EQ(d.IsConnected("x1", "x2", 0), 0); // no list yet
    // CreateConnectionInfo takes the list and has the override of UpdateConnectionInfo fill in the
    // flags. Indices follow the list: x1 is 0, x2 is 1, y is 2 and x3 is 3.
    EXPECT_EQ(d.CreateConnectionInfo(&list), 1);
    EXPECT_EQ(d.IsConnected("x1", "x2", 0), 0x11); // 0x01 at band 0 one way, 0x10 at band 1 the other
    EXPECT_EQ(d.IsConnected("x1-F", "x3-", 0), 0x11); // wave suffixes are ignored
    EXPECT_EQ(d.IsConnected("x1", "y", 0), 0);
    EXPECT_EQ(d.IsConnected("x1", "nothing", 0), 0);

    CZuSubsystemTable neighbours;
    // Band 99 does not exist and the mask 0 names no flag, yet both neighbours are found. They
    // come in list order, without y and without x2 itself.
    EXPECT_EQ(d.GetConnections("x2", &neighbours, 99, 0), 2);
    EXPECT_EQ(neighbours.Names(), (QStringList{"x1", "x3"}));
    CZuSubsystemTable band0;
    EXPECT_EQ(d.GetConnections("x3", &band0, 0, 0x10), 0); // band 0 holds only 0x01 flags
    // x3 stands last in the list, so its pairs with x1 and x2 carry 0x10 at band 1. The table is
    // still empty from the call before, which found nothing.
    EXPECT_EQ(d.GetConnections("x3", &band0, 1, 0x10), 2);
    EXPECT_EQ(band0.Names(), (QStringList{"x1", "x2"}));

    // A null list takes the connection info away: the pair that answered 0x11 above now answers 0.
    EXPECT_EQ(d.CreateConnectionInfo(nullptr), 0);
    EXPECT_EQ(d.GetAllSubsystems(), nullptr);
    EXPECT_EQ(d.IsConnected("x1", "x2", 0), 0);
}

TEST(ZuData, ArchiveRoundTripWithChildren)
{
    CElemTestData d("data", nullptr, ElementKind::HybridModel, 1, 63.0, 4000.0);
    d.GetSubsystemTable()->Add("A-F");
    d.GetSubsystemTable()->Add("B-");
    d.SetMergeOrder(3);
    // The reading side constructs a new object with a number of its own; the stored 77 has to
    // replace it.
    d.SetSerialNumber(77);
    auto* md = new CZuVecFunc("md", d.GetSubsystemTable(), d.GetFreqCount(), nullptr, ElementKind::ModalDensity);
    // The table holds two names, so the first index, 2, can only be the band and 1 is the
    // subsystem B-.
    md->DataValue(2, 1) = 0.125;
    d.AddChild(md);
    const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(&d); });
    Load(bytes, [&](CArchive& ar) {
        auto read = ar.ReadOwned<CElemTestData>();
        EXPECT_EQ(read->GetName(), "data");
        EXPECT_EQ(read->GetKind(), ElementKind::HybridModel);
        EXPECT_EQ(read->GetSerialNumber(), 77);
        EXPECT_EQ(read->GetMergeOrder(), 3);
        EXPECT_TRUE(*read->GetOctaveManager() == *d.GetOctaveManager());
        EXPECT_EQ(read->GetStartFreq(), 63.0);
        EXPECT_EQ(read->GetSubsystemTable()->Names(), (QStringList{"A-F", "B-"}));
        ASSERT_NE(read->GetModalDensity(1), nullptr);
        EXPECT_EQ(read->GetModalDensity(1)->DataValue(2, 1), 0.125);
    });
}

TEST(ZuData, TextBlockRoundTripKeepsExplicitBands)
{
    // Start and end of 0 give no bands, so the two added next are the only ones and their limits
    // must come from the text itself.
    CZuData d("model", nullptr, ElementKind::HybridModel, 3, 0.0, 0.0);
    d.GetOctaveManager()->AddFreqInfo(110.0, 100.0, 120.0, 3);
    // One third has no finite binary or decimal form. The exact comparison after reading holds
    // only if the text carries enough digits, 17 significant ones for a double.
    d.GetOctaveManager()->AddFreqInfo(1.0 / 3.0, 0.25, 0.5, 3);
    // The name holds a blank and hyphens and must come back as one name.
    d.GetSubsystemTable()->Add("Plate -L-F");
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The file is declared after the buffer and so goes first; the block ends both before the
        // bytes are read back.
        CStdioFile file(&buffer);
        EXPECT_EQ(d.Export(file), 1);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CStdioFile file(&buffer);
    CZuData read;
    ASSERT_EQ(read.Import(file), 1);
    EXPECT_EQ(read.GetName(), "model");
    EXPECT_TRUE(*read.GetOctaveManager() == *d.GetOctaveManager());
    EXPECT_EQ(read.GetFreq(1), 1.0 / 3.0);
    EXPECT_EQ(read.GetSubsystemTable()->Names(), QStringList{"Plate -L-F"});

    // A cut block is refused and the file stays where it was.
    QByteArray cut = bytes.left(bytes.size() - 8);
    QBuffer cutBuffer(&cut);
    cutBuffer.open(QIODevice::ReadOnly);
    CStdioFile cutFile(&cutBuffer);
    // The name and the single band from 100 to 100 Hz must survive, so Import may change the
    // object only once the whole block has been read.
    CZuData other("keep", nullptr, 1, 0, 100.0, 100.0);
    EXPECT_EQ(other.Import(cutFile), 0);
    EXPECT_EQ(cutFile.GetPosition(), 0);
    EXPECT_EQ(other.GetName(), "keep");
    EXPECT_EQ(other.GetFreqCount(), 1);
}

TEST(StdioFile, WritesCrLfAndKeepsTheOldFileWhenWritingFails)
{
    testing_support::TestEnvironment env;
    const QString path = env.tempPath() + "/out.txt";
    ASSERT_TRUE(WriteFileWith(path, [](CStdioFile& f) {
                    // A lone line feed gets a carriage return in front, while the pair that is
                    // already there is not doubled.
                    f.WriteString("a\nb\r\n");
                    return CoreStatus();
                }).ok());
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("a\r\nb\r\n"));
    check.close();
    // An exception out of the fill leaves the old file, and goes on.
    try {
        // The return type is spelled out because the lambda has no return statement to deduce it
        // from.
        const CoreStatus never = WriteFileWith(path, [](CStdioFile& f) -> CoreStatus {
            f.WriteString("partial\n");
            throw CUserException();
        });
        ADD_FAILURE() << "no exception: " << never.Text().toStdString();
    } catch (const CUserException&) {
    }
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("a\r\nb\r\n"));
    check.close();

    CStdioFile in;
    ASSERT_TRUE(in.Open(path, CStdioFile::modeRead));
    QString line;
    ASSERT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, "b");
    // The line end after b closes the second line and does not start an empty third one.
    EXPECT_FALSE(in.ReadString(line));
}

TEST(StdioFile, AFileTheDiskCannotHoldFailsOnCloseAndTheOldFileStays)
{
    testing_support::TestEnvironment env;
    const QString path = env.tempPath() + "/out.txt";
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        // The disk is full after 4 bytes; the text is still in the buffer
        // when the file is closed.
        testing_support::FileSizeLimit full(4);
        const CoreStatus written = WriteFileWith(path, [](CStdioFile& f) {
            // The text fits in the buffer, so writing does not fail yet. The error shows up on
            // closing and reaches the caller through the returned status.
            EXPECT_NO_THROW(f.WriteString("longer than the disk\n"));
            return CoreStatus();
        });
        EXPECT_FALSE(written.ok());
    }
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
    // The pattern also matches names that begin with out.txt, so a partly written file left beside
    // the old one would be found.
    EXPECT_EQ(QDir(env.tempPath()).entryList({"out.txt*"}, QDir::Files), QStringList{"out.txt"});
}

TEST(ZfxOle, LockCountNeverGoesBelowZero)
{
    // The lock count is shared by the whole process, so the checks are relative to the value found
    // here.
    const int before = ZfxOleGetLockCount();
    ZfxOleLockApp();
    ZfxOleLockApp();
    EXPECT_EQ(ZfxOleGetLockCount(), before + 2);
    ZfxOleUnlockApp();
    ZfxOleUnlockApp();
    EXPECT_EQ(ZfxOleGetLockCount(), before);
    // One more unlock is tried only from zero; otherwise it would take away a lock held elsewhere.
    if (before == 0) {
        ZfxOleUnlockApp();
        EXPECT_EQ(ZfxOleGetLockCount(), 0);
    }
}

TEST(ZfxOle, DispatchExceptionCarriesCodeStringAndArgument)
{
    testing_support::TestEnvironment env;
    try {
        ZfxThrowOleDispatchException(5, 11904, 0, 3);
        FAIL() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetCode(), 5);
        EXPECT_EQ(e.GetStringId(), 11904u);
        EXPECT_EQ(e.GetArgPosition(), 3);
        // The message is the resource text for the string number, so it is compared with ResString
        // and not with a fixed text.
        EXPECT_EQ(e.Message(), ResString(11904));
    }
}

TEST(ZfxOle, VariantConversions)
{
    struct Case {
        QVariant in;
        int fails;
        LONG out;
    };
    // Halves go to the even neighbour, in numbers as in texts: 2.5 gives 2, 3.5 gives 4 and "7.5"
    // gives 8. True is -1, as in automation. 1e12 and 2 to the power of 40 do not fit a LONG and
    // fail, as do NaN, empty values and texts without a number.
    const Case cases[] = {
        {QVariant(3), 0, 3},
        {QVariant(2.5), 0, 2}, // half to even
        {QVariant(3.5), 0, 4},
        {QVariant(-2.5), 0, -2},
        {QVariant(QString(" 42 ")), 0, 42},
        {QVariant(QString("7.5")), 0, 8},
        {QVariant(true), 0, -1},
        {QVariant(QString("abc")), 1, 0},
        {QVariant(QString()), 1, 0},
        {QVariant(), 1, 0},
        {QVariant(1e12), 1, 0},
        {QVariant(qlonglong(1) << 40), 1, 0},
        {QVariant(std::nan("")), 1, 0},
    };
    for (const Case& c : cases) {
        LONG out = 0;
        EXPECT_EQ(VariantToLong(c.in, out) != 0, c.fails != 0) << c.in.toString().toStdString();
        // The output is compared only after a success; what a failed conversion leaves in it is
        // not part of the check.
        if (!c.fails) {
            EXPECT_EQ(out, c.out) << c.in.toString().toStdString();
        }
    }
}
