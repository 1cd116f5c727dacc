// Function elements: shapes, name look-ups, archives, text blocks and the
// table interface.
#include "platform/TypedNumber.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuValueStore.h"
#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QPoint>
#include <QRect>
#include <QTextStream>
#include <gtest/gtest.h>

#include <memory>
#include <memory_resource>
#include <string>
#include <utility>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

CZuSubsystemTable Names(std::initializer_list<const char*> names)
{
    CZuSubsystemTable t;
    for (const char* n : names)
        t.Add(QString::fromUtf8(n));
    return t;
}

} // namespace

TEST(Functions, NewFunctionsAreZeroAndLookUpNames)
{
    const CZuSubsystemTable t = Names({"Plate-F", "Cavity-"});
    CZuVecFunc v("md", &t, 3, nullptr, ElementKind::ModalDensity);
    EXPECT_EQ(v.GetDataCount(), 3);
    EXPECT_EQ(v.GetSubsystemCount(), 2);
    EXPECT_EQ(v.GetIndex("Cavity-"), 1);
    EXPECT_EQ(v.GetIndex("Cavity"), -1);
    EXPECT_EQ(v.DataValue(2, 1), 0.0);
    EXPECT_EQ(v.DataIndex(2), 0.0);
    EXPECT_THROW(v.DataValue(3, 0), std::out_of_range);
    EXPECT_THROW(v.DataValue(0, 2), std::out_of_range);
    EXPECT_EQ(v.GetDataPointer(3), nullptr);

    CZuClfFunc clf("clf", "A-F", "B-F", 2, nullptr, ElementKind::ClfFunction);
    EXPECT_EQ(clf.GetIndex("A-F"), 0);
    EXPECT_EQ(clf.GetIndex("B-F"), 1);
    EXPECT_EQ(clf.GetIndex("C-F"), -1);

    CZuDlfFunc dlf("dlf", "A-F", 2, nullptr, ElementKind::TotalDlf);
    EXPECT_EQ(dlf.GetIndex("A-F"), 0);
    EXPECT_EQ(dlf.GetIndex("B-F"), -1);

    CZuFunc f("f", 4, nullptr, ElementKind::Energy);
    f.DataIndex(2) = 250.0;
    EXPECT_EQ(f.GetDataIndex(250.0), 2);
    EXPECT_EQ(f.GetDataIndex(250.0000001), -1);
}

TEST(Functions, MatrixLayoutIsRowByRowPerPoint)
{
    const CZuSubsystemTable rows = Names({"r0", "r1"});
    const CZuSubsystemTable cols = Names({"c0", "c1", "c2"});
    CZuMatFunc m("eta", &rows, &cols, 2, nullptr, ElementKind::EtaMatrix);
    m.DataValue(1, 1, 2) = 7.0;
    m.DataValue(1, 0, 1) = 3.0;
    const double* p = m.GetDataPointer(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[1 * 3 + 2], 7.0);
    EXPECT_EQ(p[0 * 3 + 1], 3.0);
    EXPECT_EQ(m.GetDataPointer(0)[5], 0.0);
    EXPECT_EQ(m.GetRowIndex("r1"), 1);
    EXPECT_EQ(m.GetColIndex("r1"), -1);
}

TEST(Functions, NewTableKeepsValuesByName)
{
    const CZuSubsystemTable t = Names({"A", "B", "C"});
    CZuVecFunc v("v", &t, 2, nullptr, ElementKind::ModalDensity);
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 3; ++s)
            v.DataValue(p, s) = 10 * p + s + 1;
    const CZuSubsystemTable reordered = Names({"C", "D", "A"});
    v.SetSubsystemTable(&reordered);
    ASSERT_EQ(v.GetSubsystemCount(), 3);
    EXPECT_EQ(v.DataValue(1, 0), 13.0); // C
    EXPECT_EQ(v.DataValue(1, 1), 0.0);  // D is new
    EXPECT_EQ(v.DataValue(1, 2), 11.0); // A

    CZuMatFunc m("m", &t, &t, 1, nullptr, ElementKind::EtaMatrix);
    m.DataValue(0, 2, 0) = 5.0; // (C, A)
    m.SetTables(&reordered, &reordered);
    EXPECT_EQ(m.DataValue(0, 0, 2), 5.0);

    // A CLF pair keeps its two names.
    CZuClfFunc clf("clf", "A", "B", 1, nullptr, ElementKind::ClfFunction);
    clf.SetSubsystemTable(&t);
    EXPECT_EQ(clf.GetSubsystemCount(), 2);
}

TEST(Functions, AssignmentCopiesTheData)
{
    const CZuSubsystemTable t = Names({"A", "B"});
    CZuMatFunc source("eta", &t, &t, 2, nullptr, ElementKind::EtaMatrix);
    source.DataIndex(1) = 125.0;
    source.DataValue(1, 0, 1) = -0.5;
    CZuMatFunc copy("eta", &t, &t, 2, nullptr, ElementKind::EtaMatrix);
    copy = source;
    EXPECT_EQ(copy.DataIndex(1), 125.0);
    EXPECT_EQ(copy.DataValue(1, 0, 1), -0.5);
    source.DataValue(1, 0, 1) = 1.0;
    EXPECT_EQ(copy.DataValue(1, 0, 1), -0.5);
}

TEST(Functions, ASharedIndexIsCopiedOnTheFirstChange)
{
    CZuFunc a("a", 3, nullptr, ElementKind::Energy);
    for (int i = 0; i < 3; ++i)
        a.DataIndex(i) = 100.0 * (i + 1);
    CZuFunc b("b", 0, nullptr, ElementKind::Energy);
    b.ShareIndex(a);
    EXPECT_TRUE(b.SharesIndexWith(a));
    ASSERT_EQ(b.GetDataCount(), 3);
    EXPECT_EQ(b.DataIndex(2), 300.0);
    b.DataValue(2) = 7.0; // values stay each function's own
    EXPECT_EQ(a.DataValue(2), 0.0);
    // Either side's change leaves the other's index as it was.
    b.DataIndex(0) = -1.0;
    EXPECT_FALSE(b.SharesIndexWith(a));
    EXPECT_EQ(a.DataIndex(0), 100.0);
    CZuFunc c("c", 0, nullptr, ElementKind::Energy);
    c.ShareIndex(a);
    a.SetDataCount(2);
    EXPECT_EQ(c.GetIndexArray(), (std::vector<double>{100.0, 200.0, 300.0}));
    EXPECT_EQ(a.GetIndexArray(), (std::vector<double>{100.0, 200.0}));
    // A copy made by assignment holds its own index.
    CZuFunc d("d", 0, nullptr, ElementKind::Energy);
    d = c;
    EXPECT_FALSE(d.SharesIndexWith(c));
    EXPECT_EQ(d.GetIndexArray(), c.GetIndexArray());
}

TEST(Functions, ValuesInAStoreLieTogetherAndBehaveAsTheirOwn)
{
    auto store = CZuValueStore::Create();
    auto a = std::make_unique<CZuFunc>("a", 3, nullptr, ElementKind::Energy, store);
    auto b = std::make_unique<CZuFunc>("b", 3, nullptr, ElementKind::Energy, store);
    // One after the other in the store's memory.
    EXPECT_EQ(b->GetDataPointer(), a->GetDataPointer() + 4); // 24 bytes, aligned to 16
    for (int i = 0; i < 3; ++i) {
        a->DataValue(i) = i + 0.5;
        b->DataValue(i) = -i;
    }
    // Growing keeps the values; the other function's stay where they are.
    a->SetDataCount(5);
    EXPECT_EQ(a->DataValue(2), 2.5);
    EXPECT_EQ(a->DataValue(4), 0.0);
    EXPECT_EQ(b->DataValue(2), -2.0);
    // Copies both ways hold the same values, each its own.
    CZuFunc plain("p", 0, nullptr, ElementKind::Energy);
    plain = *a;
    b = std::make_unique<CZuFunc>("b", 0, nullptr, ElementKind::Energy, store);
    *b = plain;
    plain.DataValue(0) = 9.0;
    EXPECT_EQ(b->DataValue(0), 0.5);
    EXPECT_EQ(b->DataValue(4), 0.0);
    // The archive form does not depend on where the values are kept.
    CZuFunc own("a", 0, nullptr, ElementKind::Energy);
    own = *a;
    const auto bytesOf = [](CZuFunc& f) { return Store([&](CArchive& ar) { f.Serialize(ar); }); };
    EXPECT_EQ(bytesOf(*a).toHex(), bytesOf(own).toHex());
    auto read = std::make_unique<CZuFunc>("a", 0, nullptr, ElementKind::Energy, store);
    Load(bytesOf(own), [&](CArchive& ar) { read->Serialize(ar); });
    EXPECT_EQ(read->GetDataCount(), 5);
    EXPECT_EQ(read->DataValue(1), 1.5);
    EXPECT_EQ(bytesOf(*read).toHex(), bytesOf(own).toHex());
    // The store goes with the last function using it.
    std::weak_ptr<CZuValueStore> gone = store;
    store.reset();
    a.reset();
    b.reset();
    EXPECT_FALSE(gone.expired());
    read.reset();
    EXPECT_TRUE(gone.expired());
}

TEST(ValueStore, AllocationsAreAlignedAndLargeOnesGetABlockOfTheirOwn)
{
    CZuValueStore store;
    std::pmr::vector<std::pmr::vector<double>> rows(&store);
    for (int r = 0; r < 300; ++r) {
        rows.emplace_back(8192 + r % 3, static_cast<double>(r));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(rows.back().data()) % 16, 0u);
    }
    for (int r = 0; r < 300; ++r) {
        ASSERT_EQ(rows[static_cast<std::size_t>(r)].size(), static_cast<std::size_t>(8192 + r % 3));
        ASSERT_EQ(rows[static_cast<std::size_t>(r)].back(), static_cast<double>(r));
    }
    const std::size_t blocks = store.GetBlockCount();
    EXPECT_GT(blocks, 1u);
    // Far more than the largest block: one block of that size. (A string
    // is filled at once; a vector of this store would construct its
    // hundred million chars one by one, seconds in an unoptimised test.)
    std::pmr::string huge(std::size_t(100) << 20, 'x', &store);
    EXPECT_EQ(store.GetBlockCount(), blocks + 1);
    EXPECT_EQ(huge.back(), 'x');
    EXPECT_GE(store.GetReservedBytes(), std::size_t(100) << 20);
}

TEST(ValueStore, ARecycledStoreHandsOutItsOwnBlocksAgain)
{
    constexpr std::size_t kMB = std::size_t(1) << 20;
    CZuValueStore store;
    // 1 MB in the first block (4 MB), then 6 MB that do not fit its rest: a
    // second block (8 MB).
    void* a = store.allocate(kMB, 16);
    void* b = store.allocate(6 * kMB, 16);
    ASSERT_EQ(store.GetBlockCount(), 2u);
    const std::size_t reserved = store.GetReservedBytes();
    EXPECT_FALSE(store.Recycle()) << "both held";
    store.deallocate(a, kMB, 16);
    EXPECT_FALSE(store.Recycle()) << "one held";
    store.deallocate(b, 6 * kMB, 16);
    ASSERT_TRUE(store.Recycle());
    // The same memory in the same order, no new block.
    EXPECT_EQ(store.allocate(kMB, 16), a);
    EXPECT_EQ(store.allocate(6 * kMB, 16), b);
    EXPECT_EQ(store.GetBlockCount(), 2u);
    store.deallocate(b, 6 * kMB, 16);
    store.deallocate(a, kMB, 16);
    ASSERT_TRUE(store.Recycle());
    // A request the first block cannot take goes to the second; one that
    // no kept block can take gets a new block.
    EXPECT_EQ(store.allocate(6 * kMB, 16), b);
    void* c = store.allocate(20 * kMB, 16);
    EXPECT_EQ(store.GetBlockCount(), 3u);
    EXPECT_GE(store.GetReservedBytes(), reserved + 20 * kMB);
    static_cast<char*>(c)[20 * kMB - 1] = 'x';
    EXPECT_EQ(static_cast<char*>(c)[20 * kMB - 1], 'x');
}

TEST(FunctionArchive, FuncHasTheExpectedBytes)
{
    CZuFunc f("f", 2, nullptr, ElementKind::Energy);
    f.DataIndex(0) = 100.0;
    f.DataIndex(1) = 125.0;
    f.DataValue(1) = -2.5;
    const Bytes head = Bytes()
                           .newClass(1, "CZuFunc")
                           .str("f").i32(ElementKind::Energy).u16(0) // element: name, kind, no children
                           .u16(1).i32(0).u16(0)                     // table data: format, type, empty property list
                           .u16(1)                                   // function format
                           .u16(2).f64(100.0).f64(125.0);
    const QByteArray expected = Bytes(head).u16(2).f64(0.0).f64(-2.5);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&f); }), expected);
    Load(expected, [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuFunc>();
        EXPECT_EQ(read->GetDataCount(), 2);
        EXPECT_EQ(read->DataIndex(1), 125.0);
        EXPECT_EQ(read->DataValue(1), -2.5);
    });
    // Three values for two points: refused.
    const QByteArray wrong = Bytes(head).u16(3).f64(0.0).f64(0.0).f64(0.0);
    Load(wrong, [](CArchive& ar) { EXPECT_THROW(ar.ReadOwned<CZuFunc>(), CArchiveException); }, false);
    // A CLF pair whose name table does not hold two names: refused.
    const QByteArray clf = Bytes()
                               .newClass(1, "CZuClfFunc")
                               .str("c").i32(ElementKind::ClfFunction).u16(0)
                               .u16(1).i32(0).u16(0)
                               .u16(1)
                               .u16(1).f64(100.0)
                               .u16(1).str("A")
                               .u16(1).f64(0.0);
    Load(clf, [](CArchive& ar) { EXPECT_THROW(ar.ReadOwned<CZuClfFunc>(), CArchiveException); }, false);
}

TEST(FunctionArchive, MixedFunctionsRoundTrip)
{
    const CZuSubsystemTable t = Names({"A-F", "B-"});
    CMElement root("root", nullptr, ElementKind::Project);
    auto* m = new CZuMatFunc("eta", &t, &t, 2, nullptr, ElementKind::EtaMatrix);
    m->DataValue(1, 1, 0) = -3.0;
    root.AddChild(m);
    auto* clf = new CZuClfFunc("clf", "A-F", "B-", 2, nullptr, ElementKind::ClfFunction);
    clf->DataValue(0, 1) = 0.01;
    root.AddChild(clf);
    auto* p = new CZuPowerFunc("P", "A-F", 2, nullptr, ElementKind::InputPower);
    p->DataValue(1) = 1.5;
    p->GetZuStdDataList()->SetString(39, "title");
    root.AddChild(p);

    const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(&root); });
    Load(bytes, [](CArchive& ar) {
        auto read = ar.ReadOwned<CMElement>();
        ASSERT_EQ(read->GetChildCount(), 3);
        auto* rm = dynamic_cast<CZuMatFunc*>(read->GetChild(0));
        auto* rc = dynamic_cast<CZuClfFunc*>(read->GetChild(1));
        auto* rp = dynamic_cast<CZuPowerFunc*>(read->GetChild(2));
        ASSERT_TRUE(rm && rc && rp);
        EXPECT_EQ(rm->DataValue(1, 1, 0), -3.0);
        EXPECT_EQ(rm->GetColIndex("B-"), 1);
        EXPECT_EQ(rc->GetSecondSubsystem(), "B-");
        EXPECT_EQ(rc->DataValue(0, 1), 0.01);
        EXPECT_EQ(rp->GetSubsystemName(), "A-F");
        EXPECT_EQ(rp->DataValue(1), 1.5);
        EXPECT_EQ(rp->GetZuStdDataList()->GetString(39), "title");
    });
}

TEST(FunctionArchive, AMatrixIsShownBandByBandAlsoWhenReadFromAnEarlierFile)
{
    const CZuSubsystemTable t = Names({"A-F", "B-"});
    CZuMatFunc fresh("eta", &t, &t, 2, nullptr, ElementKind::EtaMatrix);
    EXPECT_EQ(fresh.GetTableDataType(), 1);
    EXPECT_EQ(CZuMatFunc().GetTableDataType(), 1);
    // Stored with type 0 (earlier files) the matrix reads back as type 1;
    // any other stored type is kept.
    for (const auto& [stored, read] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{3, 3}}) {
        CZuMatFunc m("eta", &t, &t, 2, nullptr, ElementKind::EtaMatrix);
        m.SetTableDataType(stored);
        const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(&m); });
        Load(bytes, [read = read, stored = stored](CArchive& ar) {
            auto back = ar.ReadOwned<CZuMatFunc>();
            EXPECT_EQ(back->GetTableDataType(), read) << stored;
        });
    }
}

TEST(FunctionText, BlocksRoundTripAndAFailedImportLeavesTheFileInPlace)
{
    const CZuSubsystemTable t = Names({"A-F", "B-"});
    CZuVecFunc v("modal density", &t, 2, nullptr, ElementKind::ModalDensity);
    v.DataIndex(0) = 100.0;
    v.DataIndex(1) = 125.0;
    v.DataValue(1, 1) = 1.0 / 3.0;
    CZuDlfFunc d("dlf", "A-F", 2, nullptr, ElementKind::TotalDlf);
    d.DataValue(0) = 1e-300;

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CStdioFile file(&buffer);
        EXPECT_EQ(v.Export(file), 1);
        EXPECT_EQ(d.Export(file), 1);
    }
    EXPECT_TRUE(bytes.startsWith("[VecFunc]\r\nName\tmodal density\r\nPoints\t2\r\nNames\t2\tA-F\tB-\r\n100\t0\t0\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n"));

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CStdioFile file(&buffer);
    CZuMatFunc wrongClass;
    EXPECT_EQ(wrongClass.Import(file), 0);
    EXPECT_EQ(file.GetPosition(), 0);
    CZuVecFunc rv;
    ASSERT_EQ(rv.Import(file), 1);
    EXPECT_EQ(rv.GetName(), "modal density");
    EXPECT_EQ(rv.GetIndex("B-"), 1);
    EXPECT_EQ(rv.DataIndex(1), 125.0);
    EXPECT_EQ(rv.DataValue(1, 1), 1.0 / 3.0);
    CZuDlfFunc rd;
    ASSERT_EQ(rd.Import(file), 1);
    EXPECT_EQ(rd.GetSubsystemName(), "A-F");
    EXPECT_EQ(rd.DataValue(0), 1e-300);
    CZuDlfFunc end;
    EXPECT_EQ(end.Import(file), 0); // nothing left
}

TEST(FunctionText, DamagedBlocksAreRefused)
{
    const char* blocks[] = {
        "[Func]\nName\tf\nPoints\t2\n1\t2\n[End]\n",                 // a point missing
        "[Func]\nName\tf\nPoints\t1\n1\t2\t3\n[End]\n",              // a value too many
        "[Func]\nName\tf\nPoints\t1\n1\tx\n[End]\n",                 // not a number
        "[Func]\nName\tf\nPoints\t-1\n[End]\n",                      // negative count
        "[Func]\nName\tf\nPoints\t999999999\n1\t2\n[End]\n",        // count beyond the lines
        "[VecFunc]\nName\tv\nPoints\t1\nNames\t3\ta\tb\n1\t2\t3\n[End]\n", // names short of their count
        "[Func]\nName\tf\nPoints\t1\n1\t2\n",                        // no end line
    };
    for (const char* text : blocks) {
        QByteArray bytes(text);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CStdioFile file(&buffer);
        std::unique_ptr<CZuFuncElement> f;
        if (QByteArray(text).startsWith("[Vec"))
            f = std::make_unique<CZuVecFunc>();
        else
            f = std::make_unique<CZuFunc>();
        EXPECT_EQ(f->Import(file), 0) << text;
        EXPECT_EQ(file.GetPosition(), 0) << text;
    }
    // A name with a tab cannot be written as one field.
    CZuFunc bad("a\tb", 1, nullptr, ElementKind::Energy);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    CStdioFile file(&buffer);
    EXPECT_EQ(bad.Export(file), 0);
    EXPECT_TRUE(out.isEmpty());
}

TEST(FunctionTable, CellsCopyAndPaste)
{
    testing_support::TestEnvironment env;
    const CZuSubsystemTable t = Names({"A-F", "B-F"});
    CZuVecFunc v("v", &t, 2, nullptr, ElementKind::ModalDensity);
    v.DataIndex(0) = 100.0;
    v.DataIndex(1) = 125.0;
    v.DataValue(0, 0) = 1.25;
    v.DataValue(1, 1) = -2.0;
    EXPECT_EQ(v.GetTableRowCount(0), 3);
    EXPECT_EQ(v.GetTableColCount(0), 3);
    EXPECT_EQ(v.GetTableFreqCount(), 1);
    EXPECT_EQ(v.GetTableCellData(0, 2, 0, 2), "B-F");
    EXPECT_EQ(v.GetTableCellData(1, 1, 0, 2), "1.25");
    EXPECT_EQ(v.GetTableCellData(2, 0, 0, 2), "125");
    EXPECT_EQ(v.GetTableCellData(3, 0, 0, 2), QString());
    CZuSubsystemTable picked;
    v.GetSelection(1, 2, 0, picked);
    EXPECT_EQ(picked.Names(), QStringList{"B-F"});

    QString copied;
    {
        QTextStream out(&copied);
        QRect cells(QPoint(2, 1), QPoint(2, 2)); // column 2, rows 1 and 2
        v.CopyToClipboard(out, TRUE, 0, &cells);
    }
    EXPECT_EQ(copied, "Freq. [Hz]\tB-F\r\n100\t0\r\n125\t-2\r\n");

    // A header line makes every line's first field an index; a word among
    // the values refuses the paste with its line and field, and nothing is
    // written (it was skipped, and 2.5 went into the word's column).
    const QPoint target(1, 1);
    {
        const double before00 = v.DataValue(0, 0), before01 = v.DataValue(0, 1);
        QString pasted = "Freq\tA\tB\n100\t1.5\tword\t2.5\n125\t7\n";
        QTextStream in(&pasted);
        const CoreStatus refused = v.PasteWithUndo(in, 0, &target);
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.id(), TypedNumberIds::NotAPastedNumber);
        EXPECT_EQ(refused.args(), (std::vector<FmtArg>{2, 3, QStringLiteral("word")}));
        EXPECT_EQ(v.DataValue(0, 0), before00);
        EXPECT_EQ(v.DataValue(0, 1), before01);
        EXPECT_EQ(v.GetUndoBufferSize(), 0) << "nothing to undo";
    }
    QString pasted = "Freq\tA\tB\n100\t1.5\t2.5\n125\t7\n";
    QTextStream in(&pasted);
    EXPECT_TRUE(v.PasteFromClipboard(in, 0, &target).ok());
    EXPECT_EQ(v.DataValue(0, 0), 1.5);
    EXPECT_EQ(v.DataValue(0, 1), 2.5);
    EXPECT_EQ(v.DataValue(1, 0), 7.0);
    EXPECT_EQ(v.DataValue(1, 1), -2.0);
}

// A first line with one piece that is no number ("1,5", an empty piece,
// a right-to-left mark, ".", "-") was a header: the block went one line up
// and one field left, and a modal density showed the last value in the
// clicked cell. A line with a number is data: its odd piece refuses the
// paste; a blank piece (empty or "----") stores 0.0 in its own place; the
// copy's own header and a spreadsheet's titles stay headers.
TEST(FunctionTable, APasteTakesALineWithANumberAsData)
{
    testing_support::TestEnvironment env;
    const CZuSubsystemTable t = Names({"Dash Panel-F", "Roof-F"});
    const auto make = [&t] {
        auto v = std::make_unique<CZuVecFunc>("Modal Density", &t, 2, nullptr, ElementKind::ModalDensity);
        v->DataIndex(0) = 31.5;
        v->DataIndex(1) = 40.0;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                v->DataValue(r, c) = 0.22;
        return v;
    };
    const QPoint clicked(1, 1);
    const struct {
        const char* text;
        int line, field;
        QString piece;
    } refused[] = {
        {"1,5\t6\n7\t8", 1, 1, QStringLiteral("1,5")},
        {"\xe2\x80\x8f\t6\n7\t8", 1, 1, QStringLiteral("\u200f")},
        {".\t6\n7\t8", 1, 1, QStringLiteral(".")},
        {"-\t6\n7\t8", 1, 1, QStringLiteral("-")},
        {"abc", 1, 1, QStringLiteral("abc")},
        {"x-44", 1, 1, QStringLiteral("x-44")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        auto v = make();
        QString text = QString::fromUtf8(c.text);
        QTextStream in(&text);
        const CoreStatus pasted = v->PasteFromClipboard(in, 0, &clicked);
        EXPECT_EQ(pasted.id(), TypedNumberIds::NotAPastedNumber);
        EXPECT_EQ(pasted.args(), (std::vector<FmtArg>{c.line, c.field, c.piece}));
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col)
                EXPECT_EQ(v->DataValue(r, col), 0.22);
    }
    // An empty piece stores 0.0 in its own place and "----" keeps its
    // cell; an empty line uses up its row.
    {
        auto v = make();
        QString text = QStringLiteral("\t6\n----\t8\n");
        QTextStream in(&text);
        EXPECT_TRUE(v->PasteFromClipboard(in, 0, &clicked).ok());
        EXPECT_EQ(v->DataValue(0, 0), 0.0);
        EXPECT_EQ(v->DataValue(0, 1), 6.0);
        EXPECT_EQ(v->DataValue(1, 0), 0.22);
        EXPECT_EQ(v->DataValue(1, 1), 8.0);
        QString skip = QStringLiteral("\n5\t5\n");
        QTextStream second(&skip);
        EXPECT_TRUE(v->PasteFromClipboard(second, 0, &clicked).ok());
        EXPECT_EQ(v->DataValue(0, 0), 5.0) << "an empty first line is passed over";
        EXPECT_EQ(v->DataValue(1, 0), 0.22);
    }
    // The copy's own header, then a copy back into its place.
    auto source = make();
    source->DataValue(1, 1) = 1.5e-3;
    QString copied;
    {
        QTextStream out(&copied);
        source->CopyToClipboard(out, TRUE, 0, nullptr);
    }
    auto v = make();
    v->DataValue(0, 0) = 9.0;
    QTextStream in(&copied);
    EXPECT_TRUE(v->PasteFromClipboard(in, 0, &clicked).ok());
    EXPECT_EQ(v->DataValue(0, 0), 0.22);
    EXPECT_EQ(v->DataValue(1, 1), 1.5e-3);
}

TEST(RpmSelFunc, EntriesAreOwnedFoundAndStored)
{
    CZuRpmSelFunc sel("sel", nullptr, ElementKind::LocalPointBandResponse);
    auto* a = new CZuFunc("1000", 2, nullptr, ElementKind::None);
    a->DataValue(1) = 4.0;
    auto* b = new CZuFunc("2000", 2, nullptr, ElementKind::None);
    EXPECT_EQ(sel.AddRpmData(1000.0, a), 0);
    EXPECT_EQ(sel.AddRpmData(2000.0, b), 1);
    EXPECT_EQ(sel.AddRpmData(3000.0, nullptr), -1);
    EXPECT_EQ(a->GetOwner(), &sel);
    EXPECT_EQ(sel.GetRpmIndex(2000.0), 1);
    EXPECT_EQ(sel.GetRpmIndex(2000.0000001), -1);
    EXPECT_EQ(sel.GetRpmIndex(b), 1);
    EXPECT_EQ(sel.GetRpmData(1000.0), a);
    EXPECT_EQ(sel.GetRpmData(1), b);
    EXPECT_EQ(sel.GetRpmData(2), nullptr);
    sel.GetRpm(1) = 2500.0;
    EXPECT_EQ(sel.GetRpmData(2500.0), b);

    const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(&sel); });
    Load(bytes, [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuRpmSelFunc>();
        ASSERT_EQ(read->GetRpmCount(), 2);
        EXPECT_EQ(read->GetRpm(1), 2500.0);
        auto* ra = dynamic_cast<CZuFunc*>(read->GetRpmData(0));
        ASSERT_NE(ra, nullptr);
        EXPECT_EQ(ra->DataValue(1), 4.0);
        EXPECT_EQ(ra->GetOwner(), read.get());
    });

    EXPECT_TRUE(sel.RemoveRpmData(1000.0));
    EXPECT_FALSE(sel.RemoveRpmData(1000.0));
    EXPECT_EQ(sel.GetRpmCount(), 1);
    EXPECT_TRUE(sel.RemoveRpmData(b, FALSE));
    std::unique_ptr<CZuFunc> kept(b);
    EXPECT_EQ(b->GetOwner(), nullptr);
}

TEST(RpmSelFunc, RefusesOneTableInTwoEntries)
{
    // Entry 2 refers back to the table of entry 1 (object 4).
    const QByteArray bytes = Bytes()
                                 .newClass(1, "CZuRpmSelFunc")
                                 .str("s").i32(1).u16(0).u16(1)
                                 .u16(2)
                                 .f64(1000.0)
                                 .newClass(1, "CZuTableData").str("t").i32(ElementKind::None).u16(0).u16(1).i32(0).u16(0)
                                 .f64(2000.0)
                                 .u16(4);
    Load(bytes, [](CArchive& ar) { EXPECT_THROW(ar.ReadOwned<CZuRpmSelFunc>(), CArchiveException); }, false);
}
