// What marks a cell beyond its value: merged areas, notes, a struck-through
// font and diagonal borders. Written by our writer and read back, and read
// from hand-made parts in the forms other producers use; range references
// as the notes and the programs name them.
#include "core/office/Workbook.h"

#include "WorkbookFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace workbook_test;

// The marks go through a real file, so one lost in writing or in reading shows here. Rows and
// columns count from 1, the row first.
TEST(WorkbookMarks, WrittenMarksReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marks.xlsx"));
    Workbook book;
    book.sheets.emplace_back(QStringLiteral("Data"));
    WorkbookSheet& s = book.sheets[0];
    s.SetNote(1, 1, QStringLiteral("FILE_VERSION=3\nEXPORT_RANGE=$B$2:$C$9"));
    s.SetText(2, 2, QStringLiteral("merged"));
    // A range is first row, first column, last row, last column: {2, 2, 4, 2} is B2:B4.
    s.AddMerge(WorkbookRange{2, 2, 4, 2});
    s.SetNumber(5, 3, 12);
    s.AddMerge(WorkbookRange{5, 3, 5, 4});
    s.SetText(6, 2, QStringLiteral("struck"));
    s.Format(6, 2).strikethrough = true;
    s.SetText(7, 2, QStringLiteral("down"));
    // The same edge that a diagonal of style thin gives in ReadsMarksOfOtherProducers.
    s.Format(7, 2).diagonalDown = BorderEdge{1, 2, -1};
    s.Format(8, 2).diagonalUp = BorderEdge{-4115, 2, -1}; // a blank cell, crossed
    s.SetText(9, 2, QStringLiteral("both"));
    // Both directions get the same edge because a border in the styles part has one diagonal
    // element, with a flag for each direction.
    s.Format(9, 2).diagonalDown = BorderEdge{1, -4138, -1};
    s.Format(9, 2).diagonalUp = BorderEdge{1, -4138, -1};
    // Bold is set on a cell that also has diagonals, so its format does come back and the check
    // below can tell that bold was left out of it.
    s.Format(9, 2).bold = true;
    WriteXlsxFile(book, path);

    const Workbook back = ReadWorkbookFile(path);
    ASSERT_EQ(back.sheets.size(), 1u);
    const WorkbookSheet& r = back.sheets[0];
    EXPECT_EQ(r.Note(1, 1), "FILE_VERSION=3\nEXPORT_RANGE=$B$2:$C$9");
    // A cell without a note gives an empty text.
    EXPECT_EQ(r.Note(2, 2), "");
    // The vectors are compared in order, so the merges must come back in the order they were
    // added.
    EXPECT_EQ(r.Merges(), (std::vector<WorkbookRange>{{2, 2, 4, 2}, {5, 3, 5, 4}}));
    EXPECT_EQ(r.Cell(2, 2)->Text(), "merged");
    EXPECT_EQ(r.Cell(5, 3)->Text(), "12");
    // B3 is covered by the merge B2:B4, but the merge makes no cell of it.
    EXPECT_EQ(r.Cell(3, 2), nullptr);

    // A cell without an entry gets a default format here, so absence has to be checked on
    // Formats() itself, as the last line of the test does for B2.
    auto format = [&](int row, int column) {
        const auto it = r.Formats().find({row, column});
        return it != r.Formats().end() ? it->second : CellFormat{};
    };
    EXPECT_TRUE(format(6, 2).strikethrough);
    EXPECT_EQ(format(7, 2).diagonalDown, (BorderEdge{1, 2, -1}));
    EXPECT_EQ(format(7, 2).diagonalUp, BorderEdge{});
    EXPECT_EQ(format(8, 2).diagonalUp, (BorderEdge{-4115, 2, -1}));
    EXPECT_EQ(format(8, 2).diagonalDown, BorderEdge{});
    EXPECT_EQ(format(9, 2).diagonalDown, (BorderEdge{1, -4138, -1}));
    EXPECT_EQ(format(9, 2).diagonalUp, (BorderEdge{1, -4138, -1}));
    // Only the marks are read of the formats; a plain cell has none.
    EXPECT_FALSE(format(9, 2).bold);
    EXPECT_EQ(r.Formats().count({2, 2}), 0u);
}

// A cell outside the merges is its own area: row 7 of column 1 lies just below {3, 1, 6, 1} and
// gives {7, 1, 7, 1}.
TEST(WorkbookMarks, MergeAreaOfACell)
{
    WorkbookSheet s;
    s.AddMerge(WorkbookRange{3, 1, 6, 1});   // tall
    // For row 10, column 2 the merges that start nearest above are those at rows 4 and 3, and
    // neither holds the cell. The search must go on up to row 1 to find this one.
    s.AddMerge(WorkbookRange{1, 2, 10, 2});  // taller, begins earlier
    s.AddMerge(WorkbookRange{4, 3, 4, 5});   // wide
    struct Case {
        int row, column;
        WorkbookRange area;
    };
    for (const Case& c : {Case{3, 1, {3, 1, 6, 1}}, Case{6, 1, {3, 1, 6, 1}}, Case{7, 1, {7, 1, 7, 1}},
                          Case{2, 1, {2, 1, 2, 1}}, Case{10, 2, {1, 2, 10, 2}}, Case{5, 2, {1, 2, 10, 2}},
                          Case{4, 5, {4, 3, 4, 5}}, Case{4, 6, {4, 6, 4, 6}}, Case{11, 2, {11, 2, 11, 2}}})
        EXPECT_EQ(s.MergeArea(c.row, c.column), c.area) << c.row << "," << c.column;
    // A merge added later is found as well.
    s.AddMerge(WorkbookRange{20, 1, 21, 1});
    // The lookups above have already run, so whatever MergeArea might keep from them must not hide
    // the new range.
    EXPECT_EQ(s.MergeArea(21, 1), (WorkbookRange{20, 1, 21, 1}));
}

TEST(WorkbookMarks, RangeReferences)
{
    struct Case {
        const char* text;
        bool ok;
        WorkbookRange range;
    };
    // Dollar signs, lower case, a sheet name in front and blanks around are accepted, and corners
    // are put in order: c9:b2 gives {2, 2, 9, 3}. XFD is 24*676 + 6*26 + 4 = 16384, the last
    // column, so XFE is one too far, as row 1048577 is one past the last row.
    for (const Case& c : {Case{"A1", true, {1, 1, 1, 1}},
                          Case{"$B$2:$C$9", true, {2, 2, 9, 3}},
                          Case{"c9:b2", true, {2, 2, 9, 3}},
                          Case{"Sheet1!A1:A3", true, {1, 1, 3, 1}},
                          Case{"'My data'!$AA$10", true, {10, 27, 10, 27}},
                          Case{" XFD1048576 ", true, {1048576, 16384, 1048576, 16384}},
                          Case{"XFE1", false, {}},
                          Case{"A1048577", false, {}},
                          Case{"A0", false, {}},
                          Case{"1A", false, {}},
                          Case{"A1:", false, {}},
                          Case{"A1:B", false, {}},
                          Case{"", false, {}},
                          Case{"R1C1", false, {}}}) {
        // None of the references gives this range, so a refused one that wrote to its result would
        // be noticed.
        WorkbookRange r{7, 7, 7, 7};
        EXPECT_EQ(ParseRangeReference(QString::fromLatin1(c.text), r), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(r, c.range) << c.text;
        else
            EXPECT_EQ(r, (WorkbookRange{7, 7, 7, 7})) << c.text;
    }
}

// Styles, rich texts and a comments part as another producer writes them.
TEST(WorkbookMarks, ReadsMarksOfOtherProducers)
{
    // A cell's s attribute counts from 0 in cellXfs, whose entries in turn index fonts and
    // borders. The strike and diagonal in cellStyleXfs and dxfs are decoys: counting those xf
    // entries too would shift the indexes, and E1, which has no s, would gain marks.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"3\"><font><sz val=\"11\"/></font><font><strike/></font><font><strike val=\"0\"/></font></fonts>"
        "<borders count=\"4\"><border><left/><diagonal/></border>"
        "<border diagonalDown=\"1\"><diagonal style=\"thin\"/></border>"
        "<border diagonalUp=\"true\"><diagonal style=\"none\"/></border>"
        "<border diagonalUp=\"1\" diagonalDown=\"0\"><diagonal style=\"hair\"/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf fontId=\"1\" borderId=\"1\"/></cellStyleXfs>"
        "<cellXfs count=\"5\"><xf/><xf fontId=\"1\"/><xf fontId=\"2\" borderId=\"1\"/><xf borderId=\"2\"/>"
        "<xf fontId=\"7\" borderId=\"3\"/></cellXfs>"
        "<dxfs count=\"1\"><dxf><font><strike/></font><border diagonalDown=\"1\"><diagonal style=\"thick\"/></border></dxf></dxfs>"
        "</styleSheet>";
    // String 0 has two runs, both struck, and counts as struck; string 1 has one struck run of two
    // and does not.
    const QByteArray strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><r><rPr><strike/></rPr><t>all</t></r><r><rPr><strike/><b/></rPr><t> struck</t></r></si>"
        "<si><r><rPr><strike/></rPr><t>half</t></r><r><t> struck</t></r></si>"
        "<si><t>plain</t></si>"
        "</sst>";
    // A1 to D1 use the styles 1 to 4 and E1 the default. B1 and D1 show the struck and the
    // half-struck string.
    const QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"2\" t=\"s\"><v>0</v></c>"
        "<c r=\"C1\" s=\"3\"/><c r=\"D1\" s=\"4\" t=\"s\"><v>1</v></c><c r=\"E1\" t=\"s\"><v>2</v></c></row>"
        "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"B1:B3\"/></mergeCells></worksheet>";
    Parts parts = OneSheetBook(sheet, strings, styles);
    // The relationships of a part lie in a _rels folder beside it. The target is relative to
    // xl/worksheets, so it leads to xl/comments7.xml; the 7 doesn't match the sheet's number, so
    // the part has to be found by its relationship.
    parts.emplace_back(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" "
                       "Target=\"../comments7.xml\"/></Relationships>");
    // The note's text is the two runs joined, with the line break at the start of the second run
    // kept.
    parts.emplace_back(QStringLiteral("xl/comments7.xml"),
                       "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<authors><author>me</author></authors><commentList>"
                       "<comment ref=\"A1\" authorId=\"0\"><text><r><rPr><b/></rPr><t>me:</t></r>"
                       "<r><t xml:space=\"preserve\">\nKEY=value</t></r></text></comment>"
                       "</commentList></comments>");
    const Workbook book = ReadXlsxData(ZipBytes(parts), QStringLiteral("x.xlsx"));
    const WorkbookSheet& s = book.sheets[0];
    auto format = [&](int column) {
        const auto it = s.Formats().find({1, column});
        return it != s.Formats().end() ? it->second : CellFormat{};
    };
    EXPECT_TRUE(format(1).strikethrough);
    EXPECT_FALSE(format(2).strikethrough);                        // <strike val="0"/>
    EXPECT_EQ(format(2).diagonalDown, (BorderEdge{1, 2, -1}));
    EXPECT_EQ(format(3).diagonalUp, BorderEdge{});               // a diagonal of style none
    EXPECT_EQ(format(4).diagonalUp, (BorderEdge{1, 1, -1}));     // font 7 does not exist
    EXPECT_EQ(format(4).diagonalDown, BorderEdge{});
    EXPECT_FALSE(format(4).strikethrough);
    EXPECT_EQ(s.Formats().size(), 3u);                           // C1 holds no mark
    // The strike of the text's runs is held on the cell, apart from the format: B1 has textStruck
    // set although its format's strikethrough is false.
    EXPECT_TRUE(s.Cell(1, 2)->textStruck);
    EXPECT_EQ(s.Cell(1, 2)->text, "all struck");
    EXPECT_FALSE(s.Cell(1, 4)->textStruck);
    EXPECT_FALSE(s.Cell(1, 5)->textStruck);
    // B3 has no cell in the sheet data, yet it belongs to the area B1:B3.
    EXPECT_EQ(s.MergeArea(3, 2), (WorkbookRange{1, 2, 3, 2}));
    EXPECT_EQ(s.Note(1, 1), "me:\nKEY=value");
}

// Column ZZZZ lies beyond XFD, so the reference can't be parsed. The reader refuses the whole
// workbook and does not merely drop the merge.
TEST(WorkbookMarks, BadMergedAreaNamesTheFile)
{
    const QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/>"
        "<mergeCells><mergeCell ref=\"B1:ZZZZ3\"/></mergeCells></worksheet>";
    try {
        ReadXlsxData(ZipBytes(OneSheetBook(sheet)), QStringLiteral("bad.xlsx"));
        FAIL() << "no error";
    } catch (const CWorkbookException& e) {
        // The bytes come from memory; the name passed to ReadXlsxData serves here to tell the user
        // which file is meant.
        EXPECT_EQ(e.GetPath(), "bad.xlsx");
        EXPECT_TRUE(e.GetReason().contains(QLatin1String("merged area"))) << e.GetReason().toStdString();
    }
}
