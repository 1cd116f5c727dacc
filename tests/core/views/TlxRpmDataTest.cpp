// The RPM spectra set of the waterfall window: its archive form byte for
// byte, its text form written and read back, and reading hand-written text.
#include "core/views/TlxRpmData.h"

#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Copies the value's bytes as they lie in memory, so the expected stream takes the host's byte
// order. The template argument spelled out at each call sets the width of the field:
// Put<quint16>(expected, 7) adds two bytes, while a plain 7 would be deduced as int and add four.
template <class T>
void Put(QByteArray& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// A set of two abscissa values and one row at 1000 RPM.
std::unique_ptr<CTlxRpmData> SmallSet()
{
    // The second argument is the number of abscissa points and the last one the kind, which the
    // archive tests expect to find again as 2.
    auto set = std::make_unique<CTlxRpmData>(QStringLiteral("Cabin"), 2, nullptr, 2);
    set->SetAbscissa(0, 63.0);
    set->SetAbscissa(1, 125.0);
    auto* row = new CZuFunc(QStringLiteral("1000"), 2, nullptr, 2);
    row->DataIndex(0) = 63.0;
    row->DataIndex(1) = 125.0;
    // Both levels are exact binary fractions, so the tests can compare them with EXPECT_EQ after a
    // round trip, without a tolerance.
    row->DataValue(0) = 90.5;
    row->DataValue(1) = -12.25;
    // The pointer is given up here: no test touches or deletes a row after passing it to
    // AddRpmData.
    set->AddRpmData(1000.0, row);
    return set;
}

// With asObject the archive puts the class tag before the body, which ReadOwned needs to create
// the object again; without it only the bytes of Serialize are written, which is the form the byte
// comparisons expect.
QByteArray Store(CObject& object, bool asObject)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    if (asObject)
        ar.WriteObject(&object);
    else
        object.Serialize(ar);
    // The archive is still in scope when the bytes are returned, so it is closed first; otherwise
    // anything it still held back would be absent from the result.
    ar.Close();
    return buffer.data();
}

// The text is taken while the file object is still open, so this relies on each write having
// reached the buffer by then.
QString WriteText(const CTlxRpmData& set)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CStdioFile file(&buffer);
    set.WriteText(file);
    return QString::fromUtf8(buffer.data());
}

void ReadText(CTlxRpmData& set, const QByteArray& text)
{
    // QBuffer works on the array it is pointed at, so the copy is declared first and outlives both
    // the buffer and the file.
    QByteArray copy = text;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CStdioFile file(&buffer);
    set.ReadText(file);
}

} // namespace

TEST(TlxRpmDataArchive, WritesVersionElementCountsValuesAndRowObject)
{
    auto set = SmallSet();

    // The row on its own (its class's form is not this set's business).
    CZuFunc row(QStringLiteral("1000"), 2, nullptr, 2);
    // Index and values must stay equal to those of the row in SmallSet, because this row's bytes
    // stand in for that row's body in the expected stream.
    row.DataIndex(0) = 63.0;
    row.DataIndex(1) = 125.0;
    row.DataValue(0) = 90.5;
    row.DataValue(1) = -12.25;
    // Stored without its class tag, since the tag is written by hand below, just before the body
    // is appended.
    const QByteArray rowBody = Store(row, false);

    QByteArray expected;
    Put<quint8>(expected, 1);                  // version
    Put<quint8>(expected, 5);                  // name "Cabin"
    expected.append("Cabin");
    Put<qint32>(expected, 2);                  // kind
    Put<quint16>(expected, 0);                 // no children
    Put<qint32>(expected, 2);                  // abscissa
    Put<double>(expected, 63.0);
    Put<double>(expected, 125.0);
    Put<qint32>(expected, 1);                  // RPM values
    Put<double>(expected, 1000.0);
    Put<qint32>(expected, 1);                  // rows
    Put<quint16>(expected, 0xFFFF);            // new class: schema 1, "CZuFunc"
    Put<quint16>(expected, 1);
    Put<quint16>(expected, 7);
    expected.append("CZuFunc");
    expected.append(rowBody);

    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(Store(*set, false).toHex(), expected.toHex());
}

TEST(TlxRpmDataArchive, RowsAreStoredEachWithTheAbscissaAsItsIndex)
{
    CTlxRpmData set(QStringLiteral("P"), 2, nullptr, 1);
    set.SetAbscissa(0, 0.5);
    set.SetAbscissa(1, 1.0);
    for (double rpm : {1000.0, 1500.0}) {
        // The rows are made by the set itself, with no CZuFunc passed in. Only point 1 is given a
        // value, 1000 / 100 = 10 and 1500 / 100 = 15; point 0 stays 0, as the expected values
        // show.
        const int row = set.AppendRow(rpm);
        set.SetValue(row, 1, rpm / 100.0);
    }
    // The rows' levels lie one after the other in the set's memory.
    EXPECT_EQ(set.DoubleRow(1), set.DoubleRow(0) + 2);
    EXPECT_EQ(set.SingleRow(0), nullptr);

    using testing_support::Bytes;
    Bytes expected;
    expected.u8(1).str("P").i32(1).u16(0)            // version, element: name, kind, no children
        .i32(2).f64(0.5).f64(1.0)                    // abscissa
        .i32(2).f64(1000.0).f64(1500.0)              // RPM values
        .i32(2);                                     // rows
    expected.newClass(1, "CZuFunc")
        .str("1000").i32(1).u16(0)                   // element
        .u16(1).i32(0).u16(0)                        // table data: format, type, no properties
        .u16(1)                                      // function format
        .u16(2).f64(0.5).f64(1.0)                    // index
        .u16(2).f64(0.0).f64(10.0);                  // values
    // The second row refers back to the class instead of repeating its name. The number is 1
    // because the set is stored here without a tag of its own, which makes CZuFunc the first class
    // in the stream.
    expected.classRef(1)
        .str("1500").i32(1).u16(0)
        .u16(1).i32(0).u16(0)
        .u16(1)
        .u16(2).f64(0.5).f64(1.0)
        .u16(2).f64(0.0).f64(15.0);
    EXPECT_EQ(Store(set, false).toHex(), expected.data().toHex());

    // Read back, each row holds its own index again.
    QBuffer buffer;
    // Stored again with the class tag this time, because the bytes compared above have none and
    // ReadOwned could not start from them.
    buffer.setData(Store(set, true));
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    auto read = ar.ReadOwned<CTlxRpmData>();
    ASSERT_EQ(read->GetRowCount(), 2);
    EXPECT_EQ(read->GetRpmArray(), (std::vector<double>{1000.0, 1500.0}));
    EXPECT_EQ(read->GetValue(1, 1), 15.0);
}

TEST(TlxRpmDataArchive, ReadsBackAndReplacesOldRows)
{
    auto set = SmallSet();
    const QByteArray bytes = Store(*set, true);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    auto read = ar.ReadOwned<CTlxRpmData>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), QStringLiteral("Cabin"));
    EXPECT_EQ(read->GetKind(), 2);
    EXPECT_EQ(read->GetAbscissaArray(), (std::vector<double>{63.0, 125.0}));
    EXPECT_EQ(read->GetRpmArray(), (std::vector<double>{1000.0}));
    ASSERT_EQ(read->GetRowCount(), 1);
    EXPECT_EQ(read->GetValue(0, 0), 90.5);
    EXPECT_EQ(read->GetValue(0, 1), -12.25);
    EXPECT_EQ(read->FindRpmRow(1000.0), 0);
    // The lookup does not settle for the nearest row: half a revolution beside 1000 already gives
    // -1.
    EXPECT_EQ(read->FindRpmRow(1000.5), -1);
}

TEST(TlxRpmDataText, WritesAbscissaLineThenOneLinePerRow)
{
    auto set = SmallSet();
    auto* row = new CZuFunc(QStringLiteral("1500"), 2, nullptr, 2);
    row->DataValue(0) = 1e-7;
    row->DataValue(1) = 100.0;
    set->AddRpmData(1500.0, row);
    // The first line starts with a tab because the column of RPM values has no heading. Numbers
    // take their short form, so 1e-7 appears as 1e-07 and 100.0 as 100.
    EXPECT_EQ(WriteText(*set), QStringLiteral("\t63\t125\r\n1000\t90.5\t-12.25\r\n1500\t1e-07\t100\r\n"));
}

// Rows are named with the digits that read back: 1234567 and 1234568 are
// not both "1.23457e+06", a point of a single-precision range 1234.567 is
// not 1234.57; the text read back finds each row at its own RPM.
TEST(TlxRpmDataText, RowsAreNamedWithTheDigitsThatReadBack)
{
    auto set = std::make_unique<CTlxRpmData>(QStringLiteral("Cabin"), 1, nullptr, 2);
    set->SetAbscissa(0, 63.0);
    // The float nearest to 1234.567 is about 1234.5670166 once widened to double. The expected
    // name is nevertheless 1234.567, the short form that gives the same float again.
    const double rpms[] = {static_cast<double>(1234.567f), 1234567.0, 1234568.0};
    for (const double rpm : rpms) {
        // All rows are passed in under the same name, so the names checked below can only come
        // from the RPM values.
        auto* row = new CZuFunc(QStringLiteral("row"), 1, nullptr, 2);
        row->DataValue(0) = 1.0;
        set->AddRpmData(rpm, row);
    }
    EXPECT_EQ(WriteText(*set), QStringLiteral("\t63\r\n1234.567\t1\r\n1234567\t1\r\n1234568\t1\r\n"));
    EXPECT_EQ(set->GetRowName(0), QStringLiteral("1234.567"));
    EXPECT_EQ(set->GetRowName(2), QStringLiteral("1234568"));
    CTlxRpmData read(QStringLiteral("x"), 0, nullptr, 2);
    ReadText(read, WriteText(*set).toUtf8());
    ASSERT_EQ(read.GetRowCount(), 3);
    EXPECT_EQ(read.GetRpmArray()[1], 1234567.0);
    EXPECT_EQ(read.GetRpmArray()[2], 1234568.0);
    // Compared as float because the text 1234.567 reads back as a double slightly different from
    // the widened value that was stored; the whole numbers above survive exactly.
    EXPECT_EQ(static_cast<float>(read.GetRpmArray()[0]), 1234.567f);
}

TEST(TlxRpmDataText, RoundTripKeepsValues)
{
    auto set = SmallSet();
    // The target starts with no points, so its abscissa has to come from the first line of the
    // text.
    CTlxRpmData read(QStringLiteral("x"), 0, nullptr, 2);
    ReadText(read, WriteText(*set).toUtf8());
    EXPECT_EQ(read.GetAbscissaArray(), set->GetAbscissaArray());
    EXPECT_EQ(read.GetRpmArray(), set->GetRpmArray());
    ASSERT_EQ(read.GetRowCount(), 1);
    EXPECT_EQ(read.GetRowName(0), QStringLiteral("1000"));
    EXPECT_EQ(read.GetValue(0, 0), 90.5);
    EXPECT_EQ(read.GetValue(0, 1), -12.25);
}

TEST(TlxRpmDataText, EmptyFieldReadsZeroShortRowKeepsZeroEmptyLineEnds)
{
    CTlxRpmData read(QStringLiteral("x"), 0, nullptr, 1);
    // A row that is there before reading; it must be gone afterwards, as the RPM values checked
    // below are only those of the text.
    auto* old = new CZuFunc(QStringLiteral("7"), 0, nullptr, 1);
    read.AddRpmData(7.0, old);
    // The text before the first tab of the first line is no abscissa value, so that line gives 63,
    // 0 and 250. The row at 1500 has one field and keeps 0 at the other two points. The row at
    // 2000 stands after the empty line and is not read. Lines ending in a bare line feed are
    // accepted too.
    ReadText(read, "\t63\t\t250\n1000\t90\t\t70\n1500\t85\n\n2000\t1\t2\t3\n");
    EXPECT_EQ(read.GetAbscissaArray(), (std::vector<double>{63.0, 0.0, 250.0}));
    ASSERT_EQ(read.GetRpmArray(), (std::vector<double>{1000.0, 1500.0})) << "the empty line ends reading";
    EXPECT_EQ(read.GetValue(0, 0), 90.0);
    EXPECT_EQ(read.GetValue(0, 1), 0.0);
    EXPECT_EQ(read.GetValue(0, 2), 70.0);
    EXPECT_EQ(read.GetValue(1, 0), 85.0);
    EXPECT_EQ(read.GetValue(1, 1), 0.0);
    EXPECT_EQ(read.GetValue(1, 2), 0.0);
}

TEST(TlxRpmDataText, NoAbscissaMakesNoRows)
{
    CTlxRpmData read(QStringLiteral("x"), 3, nullptr, 1);
    // The first line has no tab and therefore no abscissa field. The three points the set was made
    // with are dropped, and the line for 1000 RPM adds no row.
    ReadText(read, "only\n1000\t1\n");
    EXPECT_TRUE(read.GetAbscissaArray().empty());
    EXPECT_EQ(read.GetRowCount(), 0);
}

TEST(TlxRpmDataRows, RemoveRowsClampsAndIgnoresNegativeIndex)
{
    CTlxRpmData set(QStringLiteral("x"), 1, nullptr, 1);
    for (double rpm : {1000.0, 2000.0, 3000.0, 4000.0})
        set.AddRpmData(rpm, new CZuFunc(QStringLiteral("r"), 1, nullptr, 1));
    // A negative start makes the whole call void; it is not clamped to 0, which would have removed
    // the first row.
    set.RemoveRows(-1, 2);
    EXPECT_EQ(set.GetRowCount(), 4);
    set.RemoveRows(1, 1);
    EXPECT_EQ(set.GetRpmArray(), (std::vector<double>{1000.0, 3000.0, 4000.0}));
    // Three rows are left, so of the ten asked for only the one at index 2, 4000 RPM, can go.
    set.RemoveRows(2, 10);
    EXPECT_EQ(set.GetRpmArray(), (std::vector<double>{1000.0, 3000.0}));
    set.RemoveAllRows();
    EXPECT_EQ(set.GetRowCount(), 0);
}

// A set whose RPM count differs from its rows, or with a row shorter than
// its abscissa, is refused, and a set read into keeps what it held.
TEST(TlxRpmDataArchive, CountsThatDoNotMatchAreRefusedAndChangeNothing)
{
    using testing_support::Bytes;
    // A row of the given number of points.
    auto row = [](Bytes& b, int points, bool first) {
        // Only the first row of a stream may introduce the class; later ones refer to it by
        // number, as the archive itself writes them.
        if (first)
            b.newClass(1, "CZuFunc");
        else
            b.classRef(1);
        // The point count is written twice, before the index and again before the values, so a
        // short row is consistent in itself and disagrees only with the set's abscissa.
        b.str("1500").i32(1).u16(0).u16(1).i32(0).u16(0).u16(1).u16(static_cast<unsigned>(points));
        for (int i = 0; i < points; ++i)
            b.f64(i);
        b.u16(static_cast<unsigned>(points));
        for (int i = 0; i < points; ++i)
            b.f64(10.0 * i);
    };
    struct Case {
        const char* what;
        int rpms;
        std::vector<int> rowPoints;
    };
    // The abscissa always has two points here. The last case puts a good row before the bad one,
    // so a reader that took over rows one by one would be caught with the first already changed.
    const Case cases[] = {
        {"two RPMs, one row", 2, {2}},
        {"no RPM, one row", 0, {2}},
        {"one RPM, two rows", 1, {2, 2}},
        {"a row shorter than the abscissa", 1, {1}},
        {"a row without points", 1, {0}},
        {"the second row short", 2, {2, 1}},
    };
    for (const Case& k : cases) {
        Bytes b;
        b.u8(1).str("P").i32(1).u16(0).i32(2).f64(0.0).f64(1.0).i32(k.rpms);
        for (int i = 0; i < k.rpms; ++i)
            b.f64(1500.0 + i);
        b.i32(static_cast<int>(k.rowPoints.size()));
        for (std::size_t i = 0; i < k.rowPoints.size(); ++i)
            row(b, k.rowPoints[i], i == 0);
        // A fresh set for each case, so that damage done by one cannot show up in, or be hidden
        // by, the next. Its abscissa, RPM and levels differ from those in the stream, so anything
        // taken over from the refused data would be noticed.
        auto set = SmallSet();
        EXPECT_THROW(testing_support::Load(b, [&](CArchive& ar) { set->Serialize(ar); }, false), CArchiveException)
            << k.what;
        EXPECT_EQ(set->GetAbscissaArray(), (std::vector<double>{63.0, 125.0})) << k.what;
        EXPECT_EQ(set->GetRpmArray(), (std::vector<double>{1000.0})) << k.what;
        ASSERT_EQ(set->GetRowCount(), 1) << k.what;
        EXPECT_EQ(set->GetValue(0, 1), -12.25) << k.what;
    }
    // A row longer than the abscissa is read.
    Bytes b;
    // One abscissa point against a row of two: the surplus is no error, and the set's point count
    // follows the abscissa, not the row.
    b.u8(1).str("P").i32(1).u16(0).i32(1).f64(0.0).i32(1).f64(1500.0).i32(1);
    row(b, 2, true);
    CTlxRpmData set;
    testing_support::Load(b, [&](CArchive& ar) { set.Serialize(ar); });
    EXPECT_EQ(set.GetRowCount(), 1);
    EXPECT_EQ(set.GetPointCount(), 1);
}
