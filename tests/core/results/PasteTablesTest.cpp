// One paste rule over every result table and display: the RPM table in its
// plain, dB, dB(A), Overall and moving-average displays (one curve and
// every curve, either axis), the order table, the multi-vector table and a
// model (vector) function table. Copy then paste changes nothing; a cell
// that shows a sum or an average takes no other value; a one-column block
// lands in its column, title or not; a paste that takes nothing says so.
#include "platform/TypedNumber.h"
#include "core/elements/ResultBandSetOwner.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/bands/OctaveManager.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ResultText.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"

#include "ResultTestSupport.h"

#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace result_test;

namespace {

// The analysis project the order table takes its band set from.
struct PasteBandOwner : CMElement, IResultBandSetOwner {
    PasteBandOwner() : CMElement(QStringLiteral("Analysis1"), nullptr, 0) {}
    const COctaveManager* GetResultBandSet() const override { return &bands; }
    COctaveManagerEx bands{BandType::kThirdOctave, 20.0, 1000.0};
};

// What the cells of a display show.
enum class PasteShows { Values, Sums, Averages };

constexpr double kNoLevel = std::numeric_limits<double>::infinity();

// An RPM table of 5 RPM rows (1000 to 3000) and the bands 31.5, 40 and
// 50 Hz. Energies in joules, levels in dB; one cell of each shows "----"
// (a negative energy, a level without a value), which a paste of "----"
// must not turn into 0.0.
std::unique_ptr<CZuTableData> PasteRpmTable(int kind, int mode, int averageWidth, bool overall)
{
    std::unique_ptr<CZuRpmFunc> t(CZuRpmFunc::CreateRpmFunc(QStringLiteral("T"), kind, nullptr, QStringLiteral("Cabin"),
                                                            std::vector<double>{31.5, 40.0, 50.0},
                                                            std::vector<double>{1000.0, 1500.0, 2000.0, 2500.0, 3000.0}));
    const bool level = kind == ElementKind::Spl;
    for (int r = 0; r < 5; ++r)
        for (int f = 0; f < 3; ++f)
            t->DataValue(r, f) = level ? 40.0 + 1.37 * r + 0.71 * f : 1.0e-3 * (1.0 + 0.37 * r + 1.9 * f);
    t->DataValue(0, 0) = level ? kNoLevel : -3.0;
    t->SetAxisMode(mode);
    t->SetAverageWidth(averageWidth);
    if (overall)
        t->SetIndexPair(0, 2);
    return t;
}

// A display of a table: how it is made and shown, the curve that copy and
// paste work on (-1: every curve, which a copy asks with a curve beyond the
// last), and what its cells show.
struct PasteDisplay {
    const char* name;
    BOOL dB;
    int weighting;
    std::function<std::unique_ptr<CZuTableData>(PasteBandOwner&)> make;
    int curve;
    PasteShows shows = PasteShows::Values;
};

std::vector<PasteDisplay> PasteDisplays()
{
    using Cell = PasteShows;
    const auto rpm = [](int kind, int mode, int width, bool overall) {
        return [=](PasteBandOwner&) { return PasteRpmTable(kind, mode, width, overall); };
    };
    return {
        {"RPM table, linear, RPM axis", FALSE, 0, rpm(ElementKind::Energy, 1, 0, false), 0, Cell::Values},
        {"RPM table, dB(A), RPM axis", TRUE, 1, rpm(ElementKind::Spl, 1, 0, false), 0, Cell::Values},
        {"RPM table, dB, frequency axis", TRUE, 0, rpm(ElementKind::Energy, 0, 0, false), 1, Cell::Values},
        {"RPM table, every curve, dB", TRUE, 0, rpm(ElementKind::Energy, 0, 0, false), -1, Cell::Values},
        {"RPM table, Overall", TRUE, 1, rpm(ElementKind::Spl, 1, 0, true), 0, Cell::Sums},
        {"RPM table, moving average", TRUE, 1, rpm(ElementKind::Spl, 1, 1, false), 0, Cell::Averages},
        {"RPM table, moving average, every curve", TRUE, 1, rpm(ElementKind::Spl, 1, 1, false), -1, Cell::Averages},
        {"RPM table, Overall of moving averages", TRUE, 0, rpm(ElementKind::Energy, 1, 1, true), 0, Cell::Sums},
        {"order table, dB(A)", TRUE, 1,
         [](PasteBandOwner& owner) -> std::unique_ptr<CZuTableData> {
             std::vector<double> centres;
             for (int b = 0; b < owner.bands.GetFreqCount(); ++b)
                 centres.push_back(owner.bands.GetFreq(b));
             const std::vector<double> rpms = {1200.0, 1800.0, 2400.0, 3000.0};
             const CArrayEx<double, double> orders({2.0, 4.0});
             std::unique_ptr<CZuOTFunc> ot(CZuOTFunc::CreateOTFunc(
                 QStringLiteral("SPL"), ElementKind::Spl, &owner, QStringLiteral("Cabin"), centres.data(),
                 static_cast<int>(centres.size()), rpms.data(), static_cast<int>(rpms.size()), orders, 1.0f));
             for (int k = 0; k < ot->GetOrderCount(); ++k) {
                 CZuRpmFunc* f = ot->GetRpmFunc(k);
                 for (int r = 0; r < f->GetRpmCount(); ++r)
                     for (int b = 0; b < f->GetFreqCount(); ++b)
                         f->DataValue(r, b) = 50.0 + 0.37 * r + 1.13 * k + 0.01 * b;
             }
             return ot;
         },
         0, Cell::Values},
        {"multi-vector table, dB", TRUE, 0,
         [](PasteBandOwner&) -> std::unique_ptr<CZuTableData> {
             auto* columns = new CZuSubsystemTable;
             columns->Add(QStringLiteral("A"));
             columns->Add(QStringLiteral("B"));
             auto f = std::make_unique<CMultiVectorFunction>(QStringLiteral("E"), columns, 4, nullptr,
                                                             ElementKind::Energy);
             f->SetSubsystemName(QStringLiteral("Cabin"));
             for (int b = 0; b < 4; ++b) {
                 f->DataIndex(b) = 100.0 * (b + 1);
                 for (int c = 0; c < 2; ++c)
                     f->DataValue(b, c) = 1.0e-3 * (1.0 + 0.37 * b + 1.9 * c);
             }
             f->DataValue(0, 0) = 0.0; // shows "----"
             return f;
         },
         0, Cell::Values},
        {"model table (vector function)", FALSE, 0,
         [](PasteBandOwner&) -> std::unique_ptr<CZuTableData> {
             CZuSubsystemTable names;
             names.Add(QStringLiteral("Plate-F"));
             names.Add(QStringLiteral("Cavity-"));
             auto f = std::make_unique<CZuVecFunc>(QStringLiteral("Modal Density"), &names, 4, nullptr,
                                                   ElementKind::ModalDensity);
             for (int b = 0; b < 4; ++b) {
                 f->DataIndex(b) = 100.0 * (b + 1);
                 for (int c = 0; c < 2; ++c)
                     f->DataValue(b, c) = 0.1 + 0.37 * b + 1.9 * c; // 0.1 + 0.37 has no 15-digit text
             }
             return f;
         },
         0, Cell::Values},
    };
}

// The text of a grid cell at 2 decimals: of the display's curve, or with
// every curve of column col's curve.
QString PasteCellText(const CZuTableData& t, int curve, int row, int col)
{
    if (curve == -1)
        return t.GetTableCellData(row, 1, col - 1, 2);
    return t.GetTableCellData(row, col, curve, 2);
}

// The number a grid cell shows, with every digit its copy gives.
double PasteCellNumber(const CZuTableData& t, int curve, int row, int col)
{
    const QString text = curve == -1 ? t.GetTableCellData(row, 1, col - 1, 15) : t.GetTableCellData(row, col, curve, 15);
    const typed_number::Reading shown = typed_number::Read(text, typed_number::AnyDouble());
    return shown.value.value_or(std::numeric_limits<double>::quiet_NaN());
}

// The title of a grid row, as the table shows and copies it.
QString PasteRowTitle(const CZuTableData& t, int curve, int row)
{
    return t.GetTableCellData(row, 0, std::max(curve, 0), 2);
}

CoreStatus PasteText(CZuTableData& t, int curve, const QString& text, QPoint at)
{
    CoreStatus pasted;
    Feed(text, [&](QTextStream& in) { pasted = t.PasteFromClipboard(in, curve, &at); });
    return pasted;
}

class PasteTables : public ::testing::TestWithParam<PasteDisplay> {
protected:
    std::unique_ptr<CZuTableData> Make()
    {
        env.showInDB = GetParam().dB;
        env.weighting = GetParam().weighting;
        return GetParam().make(owner);
    }
    QString Copy(const CZuTableData& t, BOOL header, const QRect* block = nullptr) const
    {
        const int curve = GetParam().curve == -1 ? 99 : GetParam().curve;
        return Capture([&](QTextStream& out) { t.CopyToClipboard(out, header, curve, block); });
    }

    FakeEnvironment env;
    PasteBandOwner owner;
};

// The copy of a display pasted back where it came from, "----" cells and
// sums and averages included, leaves every value to the last bit: with
// its header and without, the whole table and a block of two rows.
TEST_P(PasteTables, CopyThenPasteChangesNothing)
{
    auto t = Make();
    const QByteArray before = t->StoredBytes();
    const int curve = GetParam().curve;
    for (BOOL header : {TRUE, FALSE}) {
        SCOPED_TRACE(header ? "with header" : "without header");
        const CoreStatus pasted = PasteText(*t, curve, Copy(*t, header), QPoint(1, 1));
        EXPECT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        EXPECT_TRUE(t->StoredBytes() == before);
    }
    const QRect block(QPoint(1, 2), QPoint(1, 3));
    const CoreStatus pasted = PasteText(*t, curve, Copy(*t, FALSE, &block), QPoint(1, 2));
    EXPECT_TRUE(pasted.ok()) << pasted.Text().toStdString();
    EXPECT_TRUE(t->StoredBytes() == before);
}

// A number or an empty piece on a cell that shows a sum of bands or a
// moving average is refused, by the piece, with the display to paste in;
// nothing changes. An empty piece on a cell that shows no average, and
// "----" on any cell, keep it.
TEST_P(PasteTables, ACellThatShowsASumOrAnAverageTakesNoOtherValue)
{
    if (GetParam().shows == PasteShows::Values)
        GTEST_SKIP() << "a display of single values";
    auto t = Make();
    const QByteArray before = t->StoredBytes();
    const int curve = GetParam().curve;
    const unsigned id = GetParam().shows == PasteShows::Sums ? TypedNumberIds::PastedOnSum
                                                                         : TypedNumberIds::PastedOnAverage;
    // Row 3 of each display shows a number.
    ASSERT_NE(PasteCellText(*t, curve, 3, 1), QStringLiteral("----"));
    for (const char* piece : {"55.55", " "}) {
        SCOPED_TRACE(piece);
        const CoreStatus pasted = PasteText(*t, curve, QStringLiteral("%1\n").arg(QLatin1String(piece)).repeated(3),
                                            QPoint(1, 2));
        EXPECT_EQ(pasted.id(), id);
        ASSERT_EQ(pasted.args().size(), 3u);
        EXPECT_EQ(pasted.args()[2], FmtArg(QString::fromLatin1(piece)));
        EXPECT_TRUE(t->StoredBytes() == before);
    }
    EXPECT_TRUE(PasteText(*t, curve, QStringLiteral("----\n").repeated(3), QPoint(1, 2)).ok());
    EXPECT_TRUE(t->StoredBytes() == before);
    if (GetParam().shows == PasteShows::Averages) {
        ASSERT_EQ(PasteCellText(*t, curve, 1, 1), QStringLiteral("----")); // no full window at the first row
        EXPECT_TRUE(PasteText(*t, curve, QStringLiteral(" \n"), QPoint(1, 1)).ok());
        EXPECT_TRUE(t->StoredBytes() == before);
    }
}

// A copy taken in a display of sums or moving averages without its header,
// pasted after the display went back to single values, wrote 0 over every
// value it showed "----" for (a row without a full window of the
// average): "----" keeps the cell it lands on, and the cells the copy
// shows a number for take it. (With its header the copy names its display
// and is refused: CopiedDisplays.)
TEST_P(PasteTables, ACopyOfSumsOrAveragesWritesNoZeroWhereItShowsNoValue)
{
    if (GetParam().shows == PasteShows::Values)
        GTEST_SKIP() << "a display of single values";
    const int curve = GetParam().curve;
    const auto text = [curve](const CZuTableData& t, int row, int col) {
        return curve == -1 ? t.GetTableCellData(row, 1, col - 1, 15) : t.GetTableCellData(row, col, curve, 15);
    };
    {
        const BOOL header = FALSE;
        auto t = Make();
        auto* rpm = dynamic_cast<CZuRpmFunc*>(t.get());
        ASSERT_TRUE(rpm);
        const QString copy = Copy(*t, header);
        const int rows = t->GetTableRowCount(0) - 1;
        const int cols = curve == -1 ? t->GetTableFreqCount() : 1;
        std::vector<std::pair<int, int>> none;
        std::vector<std::pair<int, int>> shown;
        std::vector<QString> shownTexts;
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                if (text(*t, r, c) == QStringLiteral("----")) {
                    none.emplace_back(r, c);
                } else {
                    shown.emplace_back(r, c);
                    shownTexts.push_back(text(*t, r, c));
                }
            }
        }
        ASSERT_FALSE(none.empty());
        rpm->SetAverageWidth(0);
        rpm->SetIndexPair(-1, -1);
        std::vector<QString> held;
        for (const auto& [r, c] : none)
            held.push_back(text(*t, r, c));
        const CoreStatus pasted = PasteText(*t, curve, copy, QPoint(1, 1));
        ASSERT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        for (size_t i = 0; i < none.size(); ++i) {
            EXPECT_EQ(text(*t, none[i].first, none[i].second), held[i]) << none[i].first << "," << none[i].second;
        }
        // A sum in dB pasted on a single value is a level of its own: only
        // the averages read back as the copy shows them.
        if (GetParam().shows == PasteShows::Averages && !shown.empty()) {
            EXPECT_NEAR(PasteCellNumber(*t, curve, shown[0].first, shown[0].second),
                        typed_number::Read(shownTexts[0], typed_number::AnyDouble()).value.value_or(0.0), 1e-9);
        }
    }
}

// A one-column block lands in the column it is pasted on, from the cell
// pasted on (every curve: from the first row of the first curve), whether
// a title line leads it or a byte-order mark, whatever its line ends; a
// line's last tab ends it and writes nothing in the next column.
TEST_P(PasteTables, AOneColumnBlockLandsInItsColumnTitleOrNot)
{
    if (GetParam().shows != PasteShows::Values)
        GTEST_SKIP() << "a display of sums or averages";
    const int curve = GetParam().curve;
    const int row = curve == -1 ? 1 : 2;
    const QString blocks[] = {
        QStringLiteral("Level\n21.5\n22.5\n"),
        QStringLiteral("Level\r\n21.5\r\n22.5\r\n"),
        QStringLiteral("\uFEFF21.5\r\n22.5\r\n"),
        QStringLiteral("\uFEFFLevel\n21.5\n22.5"),
        QStringLiteral("21.5\r22.5\r"),
        QStringLiteral("Level\r21.5\r22.5"),
        QStringLiteral("21.5\t\r\n22.5\t\r\n"),
        QStringLiteral("Level\t\n21.5\t\n22.5\t\n"),
    };
    for (const QString& text : blocks) {
        SCOPED_TRACE(text.toStdString());
        auto t = Make();
        const QString next1 = PasteCellText(*t, curve, row, 2);
        const QString next2 = PasteCellText(*t, curve, row + 1, 2);
        const QString after = PasteCellText(*t, curve, row + 2, 1);
        const CoreStatus pasted = PasteText(*t, curve, text, QPoint(1, 2));
        ASSERT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        EXPECT_NEAR(PasteCellNumber(*t, curve, row, 1), 21.5, 1e-9);
        EXPECT_NEAR(PasteCellNumber(*t, curve, row + 1, 1), 22.5, 1e-9);
        EXPECT_EQ(PasteCellText(*t, curve, row + 2, 1), after);
        EXPECT_EQ(PasteCellText(*t, curve, row, 2), next1);
        EXPECT_EQ(PasteCellText(*t, curve, row + 1, 2), next2);
    }
}

// A titled block with row titles whose first data line ends in an empty
// cell (a spreadsheet ends the line with a tab) stored its row titles as
// levels, each level one column to the right; band titles over a line
// without a row title took its first level for a row title. A row title is
// told the same on every line: levels land in their columns.
TEST_P(PasteTables, ARowTitleIsToldTheSameOnEveryLine)
{
    if (GetParam().shows != PasteShows::Values)
        GTEST_SKIP() << "a display of sums or averages";
    const int curve = GetParam().curve;
    const int row = curve == -1 ? 1 : 2;
    {
        auto t = Make();
        const bool columns = !PasteCellText(*t, curve, row, 2).isEmpty();
        const QString next = PasteCellText(*t, curve, row, 2);
        const QString title1 = PasteRowTitle(*t, curve, row);
        const QString title2 = PasteRowTitle(*t, curve, row + 1);
        const CoreStatus pasted = PasteText(
            *t, curve, QStringLiteral("RPM\tA\tB\r\n%1\t\r\n%2\t21.5\t22.5\r\n").arg(title1, title2), QPoint(1, 2));
        ASSERT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        EXPECT_NEAR(PasteCellNumber(*t, curve, row + 1, 1), 21.5, 1e-9);
        if (columns) {
            EXPECT_NEAR(PasteCellNumber(*t, curve, row + 1, 2), 22.5, 1e-9);
            EXPECT_EQ(PasteCellText(*t, curve, row, 2), next);
        }
        const double number1 = typed_number::Read(title1, typed_number::AnyDouble()).value.value_or(0.0);
        const double number2 = typed_number::Read(title2, typed_number::AnyDouble()).value.value_or(0.0);
        for (int r = row; r <= row + 1; ++r) {
            for (int c = 1; c <= 2; ++c) {
                const double shown = PasteCellNumber(*t, curve, r, c);
                EXPECT_FALSE(std::fabs(shown - number1) < 1e-6 || std::fabs(shown - number2) < 1e-6) << r << "," << c;
            }
        }
    }
    for (const char* text : {"31.5 Hz\t40 Hz\n65.2\t63.1\n", "31.5 Hz\t40 Hz\r\n65.2\t\r\n"}) {
        SCOPED_TRACE(text);
        auto t = Make();
        const bool columns = !PasteCellText(*t, curve, row, 2).isEmpty();
        const bool second = columns && QString::fromLatin1(text).contains(QStringLiteral("63.1"));
        const QString next = PasteCellText(*t, curve, row, 2);
        const CoreStatus pasted = PasteText(*t, curve, QString::fromLatin1(text), QPoint(1, 2));
        ASSERT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        EXPECT_NEAR(PasteCellNumber(*t, curve, row, 1), 65.2, 1e-9);
        if (second)
            EXPECT_NEAR(PasteCellNumber(*t, curve, row, 2), 63.1, 1e-9);
        else
            EXPECT_EQ(PasteCellText(*t, curve, row, 2), next);
    }
}

// A block whose rows are titled landed from the row it was pasted on,
// whatever its titles said (rows titled 1050 and 1100 RPM stored at 1000
// and 1500 RPM). A titled row lands on the row its title names, in any
// order and wherever the block is pasted; a title that names no row
// refuses the paste, naming the table's rows, and nothing changes.
TEST_P(PasteTables, ATitledRowLandsOnTheRowItsTitleNames)
{
    if (GetParam().shows != PasteShows::Values)
        GTEST_SKIP() << "a display of sums or averages";
    const int curve = GetParam().curve;
    {
        auto t = Make();
        const QString first = PasteCellText(*t, curve, 1, 1);
        const QString text = QStringLiteral("RPM\tLevel\r\n%1\t21.5\r\n%2\t22.5\r\n")
                                 .arg(PasteRowTitle(*t, curve, 3), PasteRowTitle(*t, curve, 2));
        const CoreStatus pasted = PasteText(*t, curve, text, QPoint(1, 1));
        ASSERT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        EXPECT_NEAR(PasteCellNumber(*t, curve, 3, 1), 21.5, 1e-9);
        EXPECT_NEAR(PasteCellNumber(*t, curve, 2, 1), 22.5, 1e-9);
        EXPECT_EQ(PasteCellText(*t, curve, 1, 1), first);
    }
    {
        // A title as a spreadsheet writes the row's number: "1000" names
        // the row shown "1000.00".
        auto t = Make();
        const QString shown = PasteRowTitle(*t, curve, 2);
        const double number = typed_number::Read(shown, typed_number::AnyDouble()).value.value_or(0.0);
        const CoreStatus pasted =
            PasteText(*t, curve, QStringLiteral("RPM\tLevel\n%1\t21.5\n").arg(number), QPoint(1, 1));
        ASSERT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        EXPECT_NEAR(PasteCellNumber(*t, curve, 2, 1), 21.5, 1e-9);
    }
    auto t = Make();
    const QByteArray before = t->StoredBytes();
    const int rows = t->GetTableRowCount(0) - 1;
    // No table here has a row 1050 or 1100.
    const CoreStatus pasted =
        PasteText(*t, curve, QStringLiteral("RPM\tCabin\r\n1050\t21.5\r\n1100\t22.5\r\n"), QPoint(1, 1));
    EXPECT_EQ(pasted.id(), TypedNumberIds::PastedRowTitleNamesNoRow);
    EXPECT_EQ(pasted.args(), (std::vector<FmtArg>{2, QStringLiteral("1050"), PasteRowTitle(*t, curve, 1),
                                                  PasteRowTitle(*t, curve, rows)}));
    EXPECT_TRUE(t->StoredBytes() == before);
}

// A block of row titles whose level cells are empty wrote 0 over the
// levels it was pasted on, and under a title of the row titles alone
// ("RPM") stored the RPMs as levels. A block that holds no level pastes
// nothing and says so, in every display, at a cell as over the table.
TEST_P(PasteTables, ABlockOfRowTitlesWithoutLevelsPastesNothing)
{
    const int curve = GetParam().curve;
    auto t = Make();
    const QByteArray before = t->StoredBytes();
    for (const char* text : {"RPM\tCabin\r\n1000\t\r\n1500\t\r\n2000\t\r\n", "RPM\t\r\n1000\t\r\n1500\t\r\n2000\t\r\n",
                             "RPM\n1000\n1500\n2000\n", "Freq. [Hz]\t\n31.5\t\n40\t\n"}) {
        SCOPED_TRACE(text);
        for (const QPoint at : {QPoint(1, 1), QPoint(1, 2)}) {
            EXPECT_EQ(PasteText(*t, curve, QString::fromLatin1(text), at).id(), TypedNumberIds::NothingPasted);
            EXPECT_TRUE(t->StoredBytes() == before);
        }
    }
}

// A paste whose text starts with an empty line was refused as landing on
// no cell though its values would land. The empty lines before a block are
// passed over, and a refusal names a piece at its own line of the text.
TEST_P(PasteTables, AnEmptyFirstLineIsPassedOver)
{
    if (GetParam().shows != PasteShows::Values)
        GTEST_SKIP() << "a display of sums or averages";
    const int curve = GetParam().curve;
    const int row = curve == -1 ? 1 : 2;
    for (const char* text : {"\r\n21.5\r\n22.5\r\n", "\n\nLevel\n21.5\n22.5\n"}) {
        SCOPED_TRACE(text);
        auto t = Make();
        const CoreStatus pasted = PasteText(*t, curve, QString::fromLatin1(text), QPoint(1, 2));
        ASSERT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        EXPECT_NEAR(PasteCellNumber(*t, curve, row, 1), 21.5, 1e-9);
        EXPECT_NEAR(PasteCellNumber(*t, curve, row + 1, 1), 22.5, 1e-9);
    }
    auto t = Make();
    const QByteArray before = t->StoredBytes();
    const CoreStatus refused = PasteText(*t, curve, QStringLiteral("\n\n21.5\nx\n"), QPoint(1, 2));
    EXPECT_EQ(refused.id(), TypedNumberIds::NotAPastedNumber);
    EXPECT_EQ(refused.args(), (std::vector<FmtArg>{4, 1, QStringLiteral("x")}));
    EXPECT_TRUE(t->StoredBytes() == before);
}

// A first line that is a number the reader refuses is data, not a title
// passed over: the paste is refused by that piece, quoted short however
// long it is, and nothing changes. A paste none of whose pieces falls on
// a cell says so.
TEST_P(PasteTables, APieceMeantAsANumberIsRefusedAndAPasteThatTakesNothingSaysSo)
{
    const int curve = GetParam().curve;
    auto t = Make();
    const QByteArray before = t->StoredBytes();
    const QString longPiece = QString(1 << 20, QLatin1Char('7')) + QStringLiteral("x");
    const struct {
        QString text;
        QString quoted;
    } refused[] = {
        {QStringLiteral("1e999\n5\n"), QStringLiteral("1e999")},
        {QStringLiteral("21\u00a0500\n5\n"), QStringLiteral("21\u00a0500")},
        {QStringLiteral("21.5\u00a0\n5\n"), QStringLiteral("21.5\u00a0")},
        {longPiece + QStringLiteral("\n5\n"), QString(40, QLatin1Char('7')) + QStringLiteral("...")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.quoted.toStdString());
        const CoreStatus pasted = PasteText(*t, curve, c.text, QPoint(1, 2));
        EXPECT_EQ(pasted.id(), TypedNumberIds::NotAPastedNumber);
        EXPECT_EQ(pasted.args(), (std::vector<FmtArg>{1, 1, c.quoted}));
        EXPECT_LT(pasted.Text().size(), 400);
        EXPECT_TRUE(t->StoredBytes() == before);
    }
    std::vector<QString> nothing = {QStringLiteral("\r\n\r\n"), QStringLiteral("\n")};
    if (curve != -1) {
        EXPECT_EQ(PasteText(*t, curve, QStringLiteral("5\n"), QPoint(1, 99)).id(), TypedNumberIds::NothingPasted);
    }
    for (const QString& text : nothing)
        EXPECT_EQ(PasteText(*t, curve, text, QPoint(1, 2)).id(), TypedNumberIds::NothingPasted);
    EXPECT_TRUE(t->StoredBytes() == before);
}

// A copy taken in one display, pasted in another, stored the other
// display's values: the Overall band sum in every band, moving averages
// over measured rows, joules as decibels. A copy whose header names
// another display (an Overall title, an average, a unit) is refused,
// naming it as the display to paste in, and nothing changes; the same copy
// pasted in its own display, and the copy without its header in the
// other, are taken.
TEST(CopiedDisplays, ACopyTitledInAnotherDisplayIsRefusedNamingIt)
{
    namespace ResultIds = PasteDisplayIds;
    const auto overall = [](CZuRpmFunc& t, FakeEnvironment&) { t.SetIndexPair(-1, -1); };
    const auto otherBands = [](CZuRpmFunc& t, FakeEnvironment&) { t.SetIndexPair(0, 1); };
    const auto noAverage = [](CZuRpmFunc& t, FakeEnvironment&) { t.SetAverageWidth(0); };
    const auto wider = [](CZuRpmFunc& t, FakeEnvironment&) { t.SetAverageWidth(2); };
    const auto toDb = [](CZuRpmFunc&, FakeEnvironment& env) { env.showInDB = TRUE; };
    const auto toLinear = [](CZuRpmFunc&, FakeEnvironment& env) { env.showInDB = FALSE; };
    const auto noWeighting = [](CZuRpmFunc&, FakeEnvironment& env) { env.weighting = 0; };
    const struct {
        const char* name;
        int kind, mode, width;
        bool sums;
        BOOL dB;
        int weighting;
        int curve;
        std::function<void(CZuRpmFunc&, FakeEnvironment&)> change;
        unsigned id;
        std::vector<FmtArg> args;
    } cases[] = {
        {"Overall to bands", ElementKind::Spl, 1, 0, true, TRUE, 0, 0, overall, ResultIds::PastedOverall,
         {1, QStringLiteral("Overall 31.5-50 [Hz]")}},
        {"Overall to bands, every curve", ElementKind::Spl, 1, 0, true, TRUE, 0, -1, overall,
         ResultIds::PastedOverall, {2, QStringLiteral("Overall 31.5-50 [Hz]")}},
        {"Overall to another Overall", ElementKind::Energy, 1, 0, true, TRUE, 0, 0, otherBands,
         ResultIds::PastedOverall, {1, QStringLiteral("Overall 31.5-50 [Hz]")}},
        {"Overall to bands, frequency axis", ElementKind::Energy, 0, 0, true, TRUE, 0, 1, overall,
         ResultIds::PastedOverall, {1, QStringLiteral("1500 [RPM], Overall 31.5-50 [Hz]")}},
        {"average to none", ElementKind::Spl, 1, 1, false, TRUE, 0, 0, noAverage, ResultIds::PastedAverage,
         {1, QStringLiteral("31.5 [Hz], average 500 [RPM]")}},
        {"average to a wider one, every curve", ElementKind::Spl, 1, 1, false, TRUE, 0, -1, wider,
         ResultIds::PastedAverage, {2, QStringLiteral("31.5 [Hz], average 500 [RPM]")}},
        {"energy linear to dB", ElementKind::Energy, 1, 0, false, FALSE, 0, 0, toDb, ResultIds::PastedUnit,
         {2, QStringLiteral("Energy [J]"), QStringLiteral("Energy [dB (ref=1J)]"), QStringLiteral("Energy [J]")}},
        {"energy dB to linear, every curve", ElementKind::Energy, 1, 0, false, TRUE, 0, -1, toLinear,
         ResultIds::PastedUnit,
         {1, QStringLiteral("Energy [dB (ref=1J)]"), QStringLiteral("Energy [J]"),
          QStringLiteral("Energy [dB (ref=1J)]")}},
        {"dB(A) to dB", ElementKind::Spl, 1, 0, false, TRUE, 1, 0, noWeighting, ResultIds::PastedUnit,
         {2, QStringLiteral("SPL [dB (ref=2E-5Pa) (A-Weight)]"), QStringLiteral("SPL [dB (ref=2E-5Pa)]"),
          QStringLiteral("SPL [dB (ref=2E-5Pa) (A-Weight)]")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env;
        env.showInDB = c.dB;
        env.weighting = c.weighting;
        std::unique_ptr<CZuTableData> made = PasteRpmTable(c.kind, c.mode, c.width, c.sums);
        auto& t = dynamic_cast<CZuRpmFunc&>(*made);
        const int copied = c.curve == -1 ? 99 : c.curve;
        const QString withHeader = Capture([&](QTextStream& out) { t.CopyToClipboard(out, TRUE, copied, nullptr); });
        const QString bare = Capture([&](QTextStream& out) { t.CopyToClipboard(out, FALSE, copied, nullptr); });
        const QByteArray before = t.StoredBytes();
        // In its own display the copy is the identity.
        ASSERT_TRUE(PasteText(t, c.curve, withHeader, QPoint(1, 1)).ok());
        ASSERT_TRUE(t.StoredBytes() == before);
        c.change(t, env);
        const CoreStatus pasted = PasteText(t, c.curve, withHeader, QPoint(1, 1));
        EXPECT_EQ(pasted.id(), c.id);
        EXPECT_EQ(pasted.args(), c.args);
        EXPECT_TRUE(t.StoredBytes() == before);
        if (c.id == ResultIds::PastedUnit) {
            // Without its header the copy is read as the display pasted in
            // shows it.
            EXPECT_TRUE(PasteText(t, c.curve, bare, QPoint(1, 1)).ok());
        }
    }
}

// The order and multi-vector tables name their unit as the RPM table
// does: a copy in decibels pasted in the linear display is refused.
TEST(CopiedDisplays, TheOrderAndMultiVectorTablesRefuseACopyInAnotherUnit)
{
    for (int which : {8, 9}) {
        const PasteDisplay display = PasteDisplays()[static_cast<size_t>(which)];
        SCOPED_TRACE(display.name);
        FakeEnvironment env;
        PasteBandOwner owner;
        env.showInDB = display.dB;
        env.weighting = display.weighting;
        auto t = display.make(owner);
        const QString copy = Capture([&](QTextStream& out) { t->CopyToClipboard(out, TRUE, 0, nullptr); });
        const QByteArray before = t->StoredBytes();
        ASSERT_TRUE(PasteText(*t, 0, copy, QPoint(1, 1)).ok());
        env.showInDB = FALSE;
        env.weighting = 0;
        const CoreStatus pasted = PasteText(*t, 0, copy, QPoint(1, 1));
        EXPECT_EQ(pasted.id(), PasteDisplayIds::PastedUnit);
        ASSERT_EQ(pasted.args().size(), 4u);
        EXPECT_EQ(pasted.args()[0], FmtArg(1));
        EXPECT_TRUE(t->StoredBytes() == before);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDisplay, PasteTables, ::testing::ValuesIn(PasteDisplays()),
                         [](const ::testing::TestParamInfo<PasteDisplay>& i) {
                             std::string name;
                             for (const char* p = i.param.name; *p; ++p)
                                 if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'))
                                     name += *p;
                             return name;
                         });

} // namespace
