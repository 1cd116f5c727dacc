// The archive format, checked against bytes written out by hand from the
// framework's documented layout.
#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

class CTestNode : public CObject {
    DECLARE_SERIAL(CTestNode)
public:
    std::int32_t value = 0;
    CObject* child = nullptr; // not owned
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << value << child;
        } else {
            ar >> value;
            child = ar.ReadObject(nullptr);
        }
    }
};
IMPLEMENT_SERIAL(CTestNode, CObject, 1)

class CTestLeaf : public CObject {
    DECLARE_SERIAL(CTestLeaf)
public:
    UINT schemaRead = 0;
    std::int16_t extra = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << extra;
        } else {
            schemaRead = ar.GetObjectSchema();
            if (schemaRead >= 3)
                ar >> extra;
        }
    }
};
IMPLEMENT_SERIAL(CTestLeaf, CObject, VERSIONABLE_SCHEMA | 3)

class CTestTiny : public CObject {
    DECLARE_SERIAL(CTestTiny)
};
IMPLEMENT_SERIAL(CTestTiny, CObject, 0)

// Objects that count how many of them are alive: an owner keeps the object
// it reads (or only borrows it), then reads a 32-bit value.
int g_alive = 0;
class CTestCounted : public CObject {
    DECLARE_SERIAL(CTestCounted)
public:
    CTestCounted() { ++g_alive; }
    ~CTestCounted() override { --g_alive; }
};
IMPLEMENT_SERIAL(CTestCounted, CObject, 0)

class CTestOwner : public CTestCounted {
    DECLARE_SERIAL(CTestOwner)
public:
    std::unique_ptr<CObject> owned;
    CObject* borrowed = nullptr;
    bool borrow = false;
    void Serialize(CArchive& ar) override
    {
        BYTE keep = 0;
        ar >> keep;
        CObject* ob = ar.ReadObject(nullptr);
        if (keep) {
            ar.ClaimOwnership(ob);
            owned.reset(ob);
        } else {
            borrowed = ob;
        }
        ar.ReadValue<std::int32_t>();
    }
};
IMPLEMENT_SERIAL(CTestOwner, CTestCounted, 0)

template <class F>
CArchiveException::Cause LoadFailure(const QByteArray& bytes, F fn)
{
    try {
        Load(bytes, fn, false);
    } catch (const CArchiveException& e) {
        return e.GetCause();
    }
    ADD_FAILURE() << "no archive exception";
    return CArchiveException::generic;
}

} // namespace

TEST(ArchiveValues, WritesLittleEndianValues)
{
    const QByteArray got = Store([](CArchive& ar) {
        ar << BYTE(0xAB) << WORD(0x0102) << std::int16_t(-2) << DWORD(0x01020304u) << std::int32_t(-1) << 1.0f << 2.0
           << CTime(0x5F000000);
    });
    const QByteArray want = Bytes()
                                .u8(0xAB)
                                .u16(0x0102)
                                .u16(0xFFFE)
                                .u8(4).u8(3).u8(2).u8(1)
                                .u32(0xFFFFFFFFu)
                                .u8(0x00).u8(0x00).u8(0x80).u8(0x3F)
                                .u32(0).u8(0).u8(0).u8(0).u8(0x40)
                                .u32(0x5F000000);
    EXPECT_EQ(got.toHex(), want.toHex());

    Load(want, [](CArchive& ar) {
        BYTE b; WORD w; std::int16_t s; DWORD d; std::int32_t i; float f; double x; CTime t;
        ar >> b >> w >> s >> d >> i >> f >> x >> t;
        EXPECT_EQ(b, 0xAB);
        EXPECT_EQ(w, 0x0102);
        EXPECT_EQ(s, -2);
        EXPECT_EQ(d, 0x01020304u);
        EXPECT_EQ(i, -1);
        EXPECT_EQ(f, 1.0f);
        EXPECT_EQ(x, 2.0);
        EXPECT_EQ(t.GetTime(), 0x5F000000);
    });
}

TEST(ArchiveStrings, CountedPrefixByLength)
{
    struct Case {
        int length;
        QByteArray prefix;
    };
    const Case cases[] = {
        {0, Bytes().u8(0)},
        {3, Bytes().u8(3)},
        {254, Bytes().u8(254)},
        {255, Bytes().u8(0xFF).u16(255)},
        {0xFFFD, Bytes().u8(0xFF).u16(0xFFFD)},
        {0xFFFE, Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFE)},
        {70000, Bytes().u8(0xFF).u16(0xFFFF).u32(70000)},
    };
    for (const Case& c : cases) {
        const QString text(c.length, QLatin1Char('x'));
        const QByteArray got = Store([&](CArchive& ar) { ar << text; });
        EXPECT_EQ(got, c.prefix + QByteArray(c.length, 'x')) << c.length;
        Load(got, [&](CArchive& ar) { EXPECT_EQ(ar.ReadString(), text); });
    }
}

TEST(ArchiveStrings, Utf8BytesAreCounted)
{
    const QString text = QStringLiteral("\u632F\u52D5"); // two characters, six UTF-8 bytes
    const QByteArray got = Store([&](CArchive& ar) { ar << text; });
    EXPECT_EQ(got, Bytes().u8(6).raw(text.toUtf8()).data());
}

TEST(ArchiveStrings, RefusesWideStringsAndShortData)
{
    EXPECT_EQ(LoadFailure(Bytes().u8(0xFF).u16(0xFFFE).u8(2).raw("ab"), [](CArchive& ar) { ar.ReadString(); }),
              CArchiveException::generic);
    // A length larger than what is left.
    EXPECT_EQ(LoadFailure(Bytes().u8(0xFF).u16(0xFFFF).u32(0x7FFFFFFF).raw("ab"), [](CArchive& ar) { ar.ReadString(); }),
              CArchiveException::endOfFile);
    EXPECT_EQ(LoadFailure(Bytes().u8(5).raw("ab"), [](CArchive& ar) { ar.ReadString(); }), CArchiveException::endOfFile);
}

TEST(ArchiveCounts, WordOrEscapedDWord)
{
    struct Case {
        DWORD count;
        QByteArray bytes;
    };
    const Case cases[] = {
        {0, Bytes().u16(0)},
        {5, Bytes().u16(5)},
        {0xFFFE, Bytes().u16(0xFFFE)},
        {0xFFFF, Bytes().u16(0xFFFF).u32(0xFFFF)},
        {0x12345, Bytes().u16(0xFFFF).u32(0x12345)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.count;
        // Reading checks the count against what is left: give it room.
        Load(c.bytes + QByteArray(static_cast<int>(c.count), '\0'), [&](CArchive& ar) {
            EXPECT_EQ(ar.ReadCount(1), c.count);
            ar.Read(QByteArray(static_cast<int>(c.count), '\0').data(), c.count);
        });
    }
}

TEST(ArchiveCounts, AbsurdCountIsRefused)
{
    EXPECT_EQ(LoadFailure(Bytes().u16(0xFFFF).u32(0xFFFFFFFFu).u32(0), [](CArchive& ar) { ar.ReadCount(1); }),
              CArchiveException::endOfFile);
    EXPECT_EQ(LoadFailure(Bytes().u16(3).u32(0), [](CArchive& ar) { ar.ReadCount(4); }), CArchiveException::endOfFile);
    std::vector<double> values;
    EXPECT_EQ(LoadFailure(Bytes().u16(100).f64(1.0), [&](CArchive& ar) { SerializeValues(ar, values); }),
              CArchiveException::endOfFile);
}

TEST(ArchiveObjects, NewClassClassReferenceObjectReferenceAndNull)
{
    CTestNode a;
    a.value = 7;
    CTestNode b;
    b.value = -1;
    b.child = &a; // a back-reference inside an object
    CTestLeaf leaf;
    leaf.extra = 0x1234;

    const QByteArray got = Store([&](CArchive& ar) { ar << &a << &b << &a << static_cast<CObject*>(nullptr) << &leaf; });
    // Map indexes: 1 class CTestNode, 2 object a, 3 object b, 4 class CTestLeaf, 5 leaf.
    const QByteArray want = Bytes()
                                .newClass(1, "CTestNode").i32(7).u16(0)        // a, its null child
                                .classRef(1).i32(-1).u16(2)                    // b, child = a
                                .u16(2)                                        // a again
                                .u16(0)                                        // null
                                .newClass(3, "CTestLeaf").u16(0x1234);         // versionable schema 3
    EXPECT_EQ(got.toHex(), want.toHex());

    Load(want, [](CArchive& ar) {
        std::unique_ptr<CTestNode> a2 = ar.ReadOwned<CTestNode>();
        std::unique_ptr<CTestNode> b2 = ar.ReadOwned<CTestNode>();
        CObject* again = ar.ReadObject(nullptr);
        CObject* null = ar.ReadObject(nullptr);
        std::unique_ptr<CTestLeaf> leaf2 = ar.ReadOwned<CTestLeaf>();
        ASSERT_TRUE(a2 && b2 && leaf2);
        EXPECT_EQ(a2->value, 7);
        EXPECT_EQ(a2->child, nullptr);
        EXPECT_EQ(b2->value, -1);
        EXPECT_EQ(b2->child, a2.get());
        EXPECT_EQ(again, a2.get());
        EXPECT_EQ(null, nullptr);
        EXPECT_EQ(leaf2->schemaRead, 3u);
        EXPECT_EQ(leaf2->extra, 0x1234);
    });
}

TEST(ArchiveObjects, OlderVersionableSchemaReachesSerialize)
{
    Load(Bytes().newClass(2, "CTestLeaf"), [](CArchive& ar) {
        std::unique_ptr<CTestLeaf> leaf = ar.ReadOwned<CTestLeaf>();
        EXPECT_EQ(leaf->schemaRead, 2u);
        EXPECT_EQ(leaf->extra, 0);
    });
}

TEST(ArchiveObjects, BigIndexEscape)
{
    // 0x7FFE tiny objects use indexes 2..0x7FFF; the next class record gets
    // index 0x8000, so its class reference and the reference to the object
    // at 0x7FFF both need the escape.
    std::vector<std::unique_ptr<CTestTiny>> tiny;
    for (int i = 0; i < 0x7FFE; ++i)
        tiny.push_back(std::make_unique<CTestTiny>());
    CTestNode n1, n2;
    const QByteArray got = Store([&](CArchive& ar) {
        for (auto& t : tiny)
            ar << t.get();
        ar << tiny.back().get() << &n1 << &n2;
    });
    Bytes want;
    want.newClass(0, "CTestTiny");
    for (int i = 1; i < 0x7FFE; ++i)
        want.classRef(1);
    want.u16(0x7FFF).u32(0x7FFF);                               // reference to object 0x7FFF
    want.newClass(1, "CTestNode").i32(0).u16(0);                // class 0x8000, object 0x8001
    want.u16(0x7FFF).u32(0x80000000u | 0x8000).i32(0).u16(0); // big class reference
    EXPECT_EQ(got.right(64).toHex(), want.data().right(64).toHex());
    EXPECT_EQ(got, want.data());

    Load(got, [&](CArchive& ar) {
        std::vector<std::unique_ptr<CTestTiny>> read;
        for (int i = 0; i < 0x7FFE; ++i)
            read.push_back(ar.ReadOwned<CTestTiny>());
        EXPECT_EQ(ar.ReadObject(nullptr), read.back().get());
        std::unique_ptr<CTestNode> r1 = ar.ReadOwned<CTestNode>();
        std::unique_ptr<CTestNode> r2 = ar.ReadOwned<CTestNode>();
        EXPECT_NE(r1, nullptr);
        EXPECT_NE(r2, nullptr);
    });
}

TEST(ArchiveObjects, CorruptStreamsGiveArchiveExceptions)
{
    auto readNode = [](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(CTestNode)); };
    auto readAny = [](CArchive& ar) { ar.ReadObject(nullptr); };
    struct Case {
        const char* what;
        QByteArray bytes;
        std::function<void(CArchive&)> fn;
        CArchiveException::Cause cause;
    };
    const Case cases[] = {
        {"unknown class", Bytes().newClass(1, "CNoSuchClass"), readAny, CArchiveException::badClass},
        {"other class than expected", Bytes().newClass(0, "CTestTiny"), readNode, CArchiveException::badClass},
        {"schema of a non-versionable class", Bytes().newClass(2, "CTestNode").i32(1).u16(0), readNode,
         CArchiveException::badSchema},
        {"newer versionable schema", Bytes().newClass(9, "CTestLeaf").u16(1), readAny, CArchiveException::badSchema},
        {"class name too long", Bytes().u16(0xFFFF).u16(1).u16(500).raw(QByteArray(500, 'C')), readAny,
         CArchiveException::badClass},
        {"truncated object", Bytes().newClass(1, "CTestNode").u16(7), readNode, CArchiveException::endOfFile},
        {"truncated tag", Bytes().u8(0xFF), readNode, CArchiveException::endOfFile},
        {"reference to nothing", Bytes().u16(5), readAny, CArchiveException::badIndex},
        {"class reference to nothing", Bytes().classRef(3), readAny, CArchiveException::badIndex},
        {"object reference to a class record", Bytes().newClass(1, "CTestNode").i32(1).u16(1), readNode,
         CArchiveException::badIndex},
        {"class reference to an object", Bytes().newClass(0, "CTestTiny").classRef(2), 
         [](CArchive& ar) { ar.ReadObject(nullptr); ar.ReadObject(nullptr); },
         CArchiveException::badIndex},
        {"wrong class by reference",
         Bytes().newClass(0, "CTestTiny").u16(2),
         [](CArchive& ar) {
             ar.ReadObject(nullptr);
             ar.ReadObject(RUNTIME_CLASS(CTestNode));
         },
         CArchiveException::badClass},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadFailure(c.bytes, c.fn), c.cause) << c.what;
}

TEST(ArchiveObjects, RefusesToStoreWhileLoading)
{
    QByteArray bytes = Bytes().u16(0);
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    CArchive ar(&buf, CArchive::load);
    CTestTiny t;
    EXPECT_THROW(ar.WriteObject(&t), CArchiveException);
}

TEST(ArchiveBulk, LargeBlocksRoundTrip)
{
    std::vector<float> values(300000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i) * 0.5f;
    const QByteArray got = Store([&](CArchive& ar) {
        ar << std::int32_t(42);
        SerializeValues(ar, values);
        ar << std::int32_t(43);
    });
    EXPECT_EQ(got.size(), 4 + 2 + 4 + static_cast<qsizetype>(values.size() * 4) + 4);
    Load(got, [&](CArchive& ar) {
        std::int32_t a, b;
        std::vector<float> back;
        ar >> a;
        SerializeValues(ar, back);
        ar >> b;
        EXPECT_EQ(a, 42);
        EXPECT_EQ(b, 43);
        EXPECT_EQ(back, values);
    });
}

TEST(ArchiveOwnership, OneOwnerPerObject)
{
    // a, then a reference to a: the second owner is refused.
    const QByteArray twice = Bytes().newClass(0, "CTestTiny").u16(2);
    EXPECT_EQ(LoadFailure(twice,
                          [](CArchive& ar) {
                              auto first = ar.ReadOwned<CTestTiny>();
                              auto second = ar.ReadOwned<CTestTiny>();
                          }),
              CArchiveException::badIndex);

    // A reader that frees what it read may see the next object at the same
    // address: that is a new object with its own owner.
    const QByteArray two = Bytes().newClass(0, "CTestTiny").classRef(1);
    Load(two, [](CArchive& ar) {
        ar.ReadOwned<CTestTiny>().reset();
        EXPECT_NO_THROW(ar.ReadOwned<CTestTiny>());
    });
}

TEST(ArchiveOwnership, TheArchiveFreesWhatNobodyClaimedOnce)
{
    // An owner that keeps its child (the counted leaf), an owner that only
    // borrows its child (a counted leaf), each with its value.
    const QByteArray bytes = Bytes()
                                 .newClass(0, "CTestOwner").u8(1).newClass(0, "CTestCounted").i32(7)
                                 .classRef(1).u8(0).classRef(3).i32(8);
    std::unique_ptr<CTestOwner> keeper, borrower;
    Load(bytes, [&](CArchive& ar) {
        keeper = ar.ReadOwned<CTestOwner>();
        borrower = ar.ReadOwned<CTestOwner>();
        EXPECT_EQ(g_alive, 4);
    });
    // The borrowed leaf was the archive's.
    EXPECT_EQ(g_alive, 3);
    ASSERT_TRUE(keeper && borrower);
    EXPECT_NE(keeper->owned, nullptr);
    keeper.reset();
    borrower.reset();
    EXPECT_EQ(g_alive, 0);

    // Cut short anywhere, the read fails and frees every object once:
    // those claimed by their owner, the rest by the archive.
    for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
        EXPECT_THROW(Load(bytes.left(cut), [](CArchive& ar) {
            auto a = ar.ReadOwned<CTestOwner>();
            auto b = ar.ReadOwned<CTestOwner>();
        }, false), CArchiveException) << cut;
        EXPECT_EQ(g_alive, 0) << cut;
    }
}

TEST(ArchiveOwnership, NoOwnerForAnObjectBeingRead)
{
    // An owner whose child is a reference to itself (object 2), or to the
    // owner above it (object 2 again, one level down).
    const QByteArray self = Bytes().newClass(0, "CTestOwner").u8(1).u16(2).i32(0);
    const QByteArray above = Bytes().newClass(0, "CTestOwner").u8(0).classRef(1).u8(1).u16(2).i32(0).i32(0);
    for (const QByteArray& bytes : {self, above}) {
        try {
            Load(bytes, [](CArchive& ar) { ar.ReadOwned<CTestOwner>(); }, false);
            ADD_FAILURE() << "an object was made part of itself";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badIndex);
            EXPECT_TRUE(e.Message().contains("CTestOwner part of itself")) << e.Message().toStdString();
        }
        EXPECT_EQ(g_alive, 0);
    }
    // Borrowing it is no ownership: that loads.
    Load(Bytes().newClass(0, "CTestOwner").u8(0).u16(2).i32(0), [](CArchive& ar) {
        auto owner = ar.ReadOwned<CTestOwner>();
        EXPECT_EQ(owner->borrowed, owner.get());
    });
    EXPECT_EQ(g_alive, 0);
}

TEST(ArchiveOwnership, NoReferenceToAReleasedObject)
{
    // a, then a reference to a.
    const QByteArray bytes = Bytes().newClass(0, "CTestCounted").u16(2);
    const std::function<void(CArchive&)> dropping[] = {
        [](CArchive& ar) { ar.Release(ar.ReadOwned<CTestCounted>()); },
        [](CArchive& ar) { ar.ReadOwned<CTestCounted>().reset(); },
    };
    for (const auto& drop : dropping) {
        try {
            Load(bytes, [&](CArchive& ar) {
                drop(ar);
                ar.ReadObject(nullptr);
            });
            ADD_FAILURE() << "a released object was handed out";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badIndex);
            EXPECT_TRUE(e.Message().contains("released")) << e.Message().toStdString();
        }
        EXPECT_EQ(g_alive, 0);
    }
}

TEST(ArchiveOwnership, AnObjectReadByABorrowerCanBeClaimedLater)
{
    // An owner that borrows a leaf (object 4), then the leaf named again at
    // the top: the reader there is its one owner.
    const QByteArray bytes = Bytes().newClass(0, "CTestOwner").u8(0).newClass(0, "CTestCounted").i32(1).u16(4);
    std::unique_ptr<CTestCounted> leaf;
    Load(bytes, [&](CArchive& ar) {
        auto owner = ar.ReadOwned<CTestOwner>();
        leaf = ar.ReadOwned<CTestCounted>();
        EXPECT_EQ(owner->borrowed, leaf.get());
    });
    EXPECT_EQ(g_alive, 1);
    leaf.reset();
    EXPECT_EQ(g_alive, 0);
}

// A count is checked against every byte left in the file, not only those
// read ahead: over a file of 200,000 bytes, read up to byte 1 (65,535 read
// ahead, 199,999 left) and up to byte 70,000 (61,072 read ahead, 130,000
// left), counts within what is read ahead, beyond it within the file, and
// one past the end. Checking reads nothing: the next byte follows.
TEST(ArchiveCounts, ACountIsCheckedAgainstTheWholeRestOfTheFile)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    QByteArray bytes(200000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    ASSERT_EQ(file.write(bytes), bytes.size());
    struct Case {
        qint64 at;
        quint64 count, bytesPerItem;
        qint64 refusedWithLeft; // -1: taken
    };
    const Case cases[] = {
        {1, 0, 1, -1},          {1, 65535, 1, -1},      {1, 65536, 1, -1},     {1, 199999, 1, -1},
        {1, 200000, 1, 199999}, {1, 21845, 3, -1},      {1, 21846, 3, -1},     {1, 66666, 3, -1},
        {1, 66667, 3, 199999},  {1, 199999, 0, -1},     {1, 200000, 0, 199999}, {1, 0xFFFFFFFFull, 8, 199999},
        {70000, 61072, 1, -1},  {70000, 61073, 1, -1},  {70000, 130000, 1, -1}, {70000, 130001, 1, 130000},
        {70000, 16250, 8, -1},  {70000, 16251, 8, 130000},
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.count) + " of " + std::to_string(c.bytesPerItem) + " at " +
                                  std::to_string(c.at);
        ASSERT_TRUE(file.seek(0));
        CArchive ar(&file, CArchive::load);
        QByteArray head(static_cast<int>(c.at), '\0');
        ar.Read(head.data(), c.at);
        try {
            ar.CheckCount(c.count, c.bytesPerItem);
            EXPECT_EQ(c.refusedWithLeft, -1) << where << " is taken";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::endOfFile) << where;
            EXPECT_EQ(e.Message(), QStringLiteral("The archive holds a count of %1 that does not fit the %2 bytes left")
                                       .arg(c.count)
                                       .arg(c.refusedWithLeft))
                << where;
        }
        EXPECT_EQ(ar.ReadValue<BYTE>(), c.at % 251) << where;
    }
}

TEST(ArchiveSkip, PassesOverBufferedAndUnbufferedBytesAndRefusesThePastEnd)
{
    // 200,000 bytes numbered by position: a skip lands on the byte it must.
    QByteArray bytes(200000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    Load(bytes, [&](CArchive& ar) {
        EXPECT_EQ(ar.ReadValue<BYTE>(), 0);
        ar.Skip(9); // inside what is buffered
        EXPECT_EQ(ar.ReadValue<BYTE>(), 10);
        ar.Skip(150000 - 11); // past the buffer
        EXPECT_EQ(ar.ReadValue<BYTE>(), 150000 % 251);
        ar.Skip(0);
        EXPECT_EQ(ar.BytesLeft(), 200000 - 150001);
        ar.Skip(ar.BytesLeft());
    });
    EXPECT_EQ(LoadFailure(bytes, [](CArchive& ar) { ar.Skip(200001); }), CArchiveException::endOfFile);
}

TEST(ArchiveSkip, AFileGivesWhereItsNextUnreadByteStands)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(QByteArray(100000, 'x'));
    file.seek(0);
    CArchive ar(&file, CArchive::load);
    int descriptor = -1;
    qint64 offset = -1;
    ASSERT_TRUE(ar.GetFilePosition(descriptor, offset));
    EXPECT_EQ(descriptor, file.handle());
    EXPECT_EQ(offset, 0);
    ar.ReadValue<DWORD>();
    ASSERT_TRUE(ar.GetFilePosition(descriptor, offset));
    EXPECT_EQ(offset, 4) << "not where the archive's read-ahead stands";
    ar.Skip(70000);
    ASSERT_TRUE(ar.GetFilePosition(descriptor, offset));
    EXPECT_EQ(offset, 70004);

    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);
    CArchive memory(&buffer, CArchive::load);
    EXPECT_FALSE(memory.GetFilePosition(descriptor, offset));
}
