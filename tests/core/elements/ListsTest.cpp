// Name lists, keyed property lists and typed arrays.
#include "core/elements/ArrayEx.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuStringList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

// Checks the list containers in two ways: look-ups and edits in memory, and the exact bytes they
// write to and read from an archive. Each archive test spells out the expected bytes by hand,
// compares them with what Store captures, then feeds the same bytes to Load, so an error made
// alike in writing and reading still shows. Damaged input must end in a CArchiveException.
TEST(SubsystemTable, LookUpDeleteSortAndCopy)
{
    CZuSubsystemTable t;
    EXPECT_EQ(t.Add("Plate-F"), 0);
    EXPECT_EQ(t.Add("Cavity"), 1);
    EXPECT_EQ(t.Add("Beam-L"), 2);
    EXPECT_EQ(t.GetIndex("Cavity"), 1);
    EXPECT_EQ(t.GetIndex("cavity"), -1);
    // An index past the end gives an empty string here, whereas CArrayEx::GetAt throws.
    EXPECT_EQ(t.At(7), QString());
    EXPECT_FALSE(t.Delete("nothing"));
    // Taken before the delete, so its count of 3 further down proves that the two tables share no
    // list.
    CZuSubsystemTable copy = t;
    EXPECT_TRUE(t.Delete("Cavity"));
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t[1], "Beam-L");
    EXPECT_EQ(copy.GetCount(), 3);
    copy.Sort();
    EXPECT_EQ(copy.Names(), (QStringList{"Beam-L", "Cavity", "Plate-F"}));
}

TEST(SubsystemTable, ArchiveFormAndRoundTrip)
{
    CZuSubsystemTable t;
    t.Add("ab");
    t.Add("");
    const QByteArray expected = Bytes().newClass(1, "CZuSubsystemTable").u16(2).str("ab").str("");
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&t); }), expected);
    Load(expected, [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuSubsystemTable>();
        EXPECT_EQ(read->Names(), (QStringList{"ab", ""}));
    });
}

TEST(StdDataList, KeyedLookUpAndSetters)
{
    CZuStdDataList list;
    list.Add(new CZuStdStringData(39, "first"));
    list.Add(new CZuStdLongData(42, 1700000000));
    list.Add(new CZuStdStringData(39, "second"));
    list.Add(new CZuStdIntData(7, -4));
    // The second argument counts from zero among entries with the same key: 39 occurs twice, so 1
    // finds "second" and 2 finds nothing.
    EXPECT_EQ(list.GetData(39, 1)->GetText(), "second");
    EXPECT_EQ(list.GetData(39, 2), nullptr);
    EXPECT_EQ(list.GetData(40), nullptr);
    std::vector<CZuStdData*> keyed;
    EXPECT_EQ(list.GetDataList(39, keyed), 2);
    EXPECT_EQ(list.GetString(40), QString());
    EXPECT_EQ(list.GetLong(40), 0);
    // GetLong also reads an entry stored as CZuStdIntData.
    EXPECT_EQ(list.GetLong(7), -4);
    // Keys 42 and 39 exist and are changed in place; only 44 adds an entry, so the count goes from
    // 4 to 5.
    list.SetLong(42, 5);
    list.SetString(39, "changed");
    list.SetString(44, "new");
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetLong(42), 5);
    EXPECT_EQ(list.GetString(39), "changed");
    EXPECT_EQ(list.GetString(44), "new");
    CZuStdDataList copy(list);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(copy.GetString(39), "changed");
}

TEST(StdDataList, ArchiveFormAndRoundTrip)
{
    CZuStdDataList list;
    list.Add(new CZuStdStringData(39, "v"));
    list.Add(new CZuStdLongData(42, -2));
    list.Add(new CZuStdStringData(30, "p"));
    // Classes and objects share one numbering: the first class is 1 and its object 2. The third
    // entry has the first one's class, so it is written as a reference to 1 without repeating the
    // name.
    const QByteArray expected = Bytes()
                                    .u16(3)
                                    .newClass(1, "CZuStdStringData").i32(39).str("v")
                                    .newClass(1, "CZuStdLongData").i32(42).i32(-2)
                                    .classRef(1).i32(30).str("p");
    EXPECT_EQ(Store([&](CArchive& ar) { list.Serialize(ar); }), expected);
    Load(expected, [](CArchive& ar) {
        CZuStdDataList read;
        read.Add(new CZuStdIntData(1, 1)); // replaced by what is read
        read.Serialize(ar);
        ASSERT_EQ(read.GetCount(), 3);
        EXPECT_EQ(read.GetData(39)->GetDataType(), CZuStdData::typeString);
        EXPECT_EQ(read.GetLong(42), -2);
        EXPECT_EQ(read.GetString(30), "p");
        EXPECT_EQ(read.GetData(1), nullptr);
    });
    // The second entry refers back to the first (object 2): refused, not owned twice.
    const QByteArray twice = Bytes().u16(2).newClass(1, "CZuStdStringData").i32(39).str("v").u16(2);
    Load(twice, [](CArchive& ar) {
        CZuStdDataList read;
        EXPECT_THROW(read.Serialize(ar), CArchiveException);
    }, false);
}

TEST(ArrayEx, NestedArraysHaveCountPrefixedForm)
{
    CArrayEx<CArrayEx<float, float>> nested;
    CArrayEx<float, float> first;
    first.Add(1.0f);
    first.Add(-2.5f);
    nested.Add(first);
    nested.Add(CArrayEx<float, float>());
    // The outer count comes first, then each inner array with its own count; the empty one is just
    // a zero.
    const QByteArray expected = Bytes().u16(2).u16(2).f32(1.0f).f32(-2.5f).u16(0);
    EXPECT_EQ(Store([&](CArchive& ar) { nested.Serialize(ar); }), expected);
    Load(expected, [](CArchive& ar) {
        CArrayEx<CArrayEx<float, float>> read;
        read.Serialize(ar);
        ASSERT_EQ(read.GetSize(), 2);
        EXPECT_EQ(read[0].GetSize(), 2);
        EXPECT_EQ(read[0][1], -2.5f);
        EXPECT_TRUE(read[1].IsEmpty());
    });
    // A count beyond the bytes that follow.
    Load(Bytes().u16(3).f32(1.0f), [](CArchive& ar) {
        CArrayEx<float, float> read;
        // Three floats need 12 bytes and only 4 follow.
        EXPECT_THROW(read.Serialize(ar), CArchiveException);
    }, false);
}

TEST(ArrayEx, EditingOperations)
{
    CArrayEx<int, int> a{1, 2, 3};
    a.InsertAt(1, 9, 2);
    EXPECT_EQ(a.Vector(), (std::vector<int>{1, 9, 9, 2, 3}));
    a.RemoveAt(0, 3);
    EXPECT_EQ(a.Vector(), (std::vector<int>{2, 3}));
    // Growing from 2 to 5 elements fills the skipped places 2 and 3 with zeros.
    a.SetAtGrow(4, 7);
    EXPECT_EQ(a.Vector(), (std::vector<int>{2, 3, 0, 0, 7}));
    EXPECT_EQ(a.Find(7), 4);
    EXPECT_EQ(a.Find(8), -1);
    EXPECT_THROW(a.GetAt(5), std::out_of_range);
    // Index 4 is valid, but removing two from there would run past the 5 elements.
    EXPECT_THROW(a.RemoveAt(4, 2), std::out_of_range);
    // Returns the old size, the index of the first appended element. The source is the array being
    // grown, so its elements must survive the growth.
    EXPECT_EQ(a.Append(a), 5);
    EXPECT_EQ(a.GetSize(), 10);
}
