// The unit tables' rules: the normal form of a cell, a unit entered twice,
// storing into and showing a table, and the cells read from the hardware's
// configuration model.
#include "core/channels/TlxConfig.h"
#include "core/planning/TLXOmraList.h"
#include "core/planning/UnitTableRules.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(UnitTableRules, CellsInNormalForm)
{
    testing_support::TestEnvironment env;
    struct Case {
        const char* text;
        int unit; // 0: empty
    };
    for (const Case& c : {Case{"12", 12}, Case{"0012", 12}, Case{" 7 ", 7}, Case{"12abc", 12}, Case{"abc", 0},
                          Case{"", 0}, Case{"0", 0}, Case{"-3", 0}})
        EXPECT_EQ(NormaliseUnitCell(QString::fromLatin1(c.text)),
                  c.unit ? FormatResString(7068, {c.unit}) : QString())
            << c.text;
    EXPECT_EQ(UnitTableRowCount(16), 2);
    EXPECT_EQ(UnitTableRowCount(17), 3);
    EXPECT_EQ(UnitTableRowCount(0), 0);
}

TEST(UnitTableRules, AUnitEnteredTwiceIsRefused)
{
    testing_support::TestEnvironment env;
    UnitTableCells cells(2);
    cells[0] = {"5", "12", "", "x"};
    cells[1] = {"", "0012", "6", ""};
    const CoreStatus status = NormaliseUnitTable(cells);
    EXPECT_EQ(status.id(), kUnitRepeatedMessage);
    // Row 1, column 2 and row 2, column 2 (grid rows and columns from 1).
    EXPECT_EQ(status.args(), (std::vector<FmtArg>{FormatResString(7068, {12}), 1, 2, 2, 2}));
    EXPECT_EQ(cells[0][3], ""); // not a number: emptied
    EXPECT_TRUE(status.Text().contains(QLatin1String("row 2")));

    CTLXOmraList table(1);
    table.SetText(0, 0, QStringLiteral("old"));
    UnitTableCells entered(2);
    entered[0] = {"5", "12", "", ""};
    entered[1] = {"", "0012", "", ""};
    EXPECT_FALSE(StoreUnitTable(entered, table).ok());
    EXPECT_EQ(table.GetText(0, 0), "old"); // nothing written
    entered[1][1] = QStringLiteral("13");
    EXPECT_TRUE(StoreUnitTable(entered, table).ok());
    const UnitTableCells shown = UnitTableCellsOf(table, 2);
    EXPECT_EQ(shown[0][0], FormatResString(7068, {5}));
    EXPECT_EQ(shown[1][1], FormatResString(7068, {13}));
    EXPECT_EQ(shown[0][2], "");
    EXPECT_EQ(UnitTableCellsOf(table, 40).size(), 32u);
}

TEST(UnitTableRules, CellsReadFromTheHardware)
{
    // Boards 0 (the master: a number below 1 has no row), 2 and 3; units in
    // model order: two on board 2, one on board 3, one on board 0, one
    // whose board is missing, and a fifth and sixth on board 2 again.
    CTlxOmraChMgr model;
    for (const auto& [number, name] : {std::pair{0, "M"}, std::pair{2, "B2"}, std::pair{3, "B3"}}) {
        CTlxBoardInfo b;
        b.SetBoardNumber(static_cast<BYTE>(number));
        b.SetName(QString::fromLatin1(name));
        model.GetBoards().Add(b);
    }
    const std::pair<const char*, const char*> units[] = {{"10101", "B2"}, {"10102", "B2"}, {"10201", "B3"},
                                                         {"10301", "M"},  {"10401", "B9"}, {"10501", "B2"},
                                                         {"10601", "B2"}};
    for (const auto& [serial, board] : units) {
        CTlxOmraInfo u;
        u.SetSerial(QString::fromLatin1(serial));
        u.SetBoardName(QString::fromLatin1(board));
        model.GetUnits().Add(u);
        for (int ch = 1; ch <= 2; ++ch) {
            CTlxOmraChInfo c;
            c.SetSerial(u.GetSerial());
            c.SetUnitChannel(static_cast<BYTE>(ch));
            model.GetChannels().Add(c);
        }
    }
    // A channel of a unit not in the model is passed over.
    CTlxOmraChInfo stray;
    stray.SetSerial(QStringLiteral("99999"));
    stray.SetUnitChannel(1);
    model.GetChannels().Add(stray);
    model.Relink();

    const UnitTableCells cells = UnitTableFromModel(model, 3);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], (std::array<QString, 4>{"", "", "", ""}));
    // Board 2's first run fills positions 1 and 2; after board 3 (and the
    // master) its second run starts at position 1 again.
    EXPECT_EQ(cells[1], (std::array<QString, 4>{"10501", "10601", "", ""}));
    EXPECT_EQ(cells[2], (std::array<QString, 4>{"10201", "", "", ""}));
    // A table of one row has no row for boards 2 and 3.
    EXPECT_EQ(UnitTableFromModel(model, 1)[0], (std::array<QString, 4>{"", "", "", ""}));
}

TEST(UnitTableRules, NewTableNumber)
{
    CTLXOmraList a(1), b(7), c(3);
    EXPECT_EQ(NextUnitTableSystemNo({&a, &b, &c}), 8);
    EXPECT_EQ(NextUnitTableSystemNo({}), 1);
}
