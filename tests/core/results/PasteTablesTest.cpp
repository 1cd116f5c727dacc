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
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"

#include "ResultTestSupport.h"

#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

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

// A copy taken in a display of sums or moving averages, pasted after the
// display went back to single values, wrote 0 over every value it showed
// "----" for (a row without a full window of the average): "----" keeps
// the cell it lands on, and the cells the copy shows a number for take it.
TEST_P(PasteTables, ACopyOfSumsOrAveragesWritesNoZeroWhereItShowsNoValue)
{
    if (GetParam().shows == PasteShows::Values)
        GTEST_SKIP() << "a display of single values";
    const int curve = GetParam().curve;
    const auto text = [curve](const CZuTableData& t, int row, int col) {
        return curve == -1 ? t.GetTableCellData(row, 1, col - 1, 15) : t.GetTableCellData(row, col, curve, 15);
    };
    for (BOOL header : {TRUE, FALSE}) {
        SCOPED_TRACE(header ? "with header" : "without header");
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
        const CoreStatus pasted =
            PasteText(*t, curve, QStringLiteral("RPM\tA\tB\r\n7777\t\r\n8888\t21.5\t22.5\r\n"), QPoint(1, 2));
        ASSERT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        EXPECT_NEAR(PasteCellNumber(*t, curve, row + 1, 1), 21.5, 1e-9);
        if (columns) {
            EXPECT_NEAR(PasteCellNumber(*t, curve, row + 1, 2), 22.5, 1e-9);
            EXPECT_EQ(PasteCellText(*t, curve, row, 2), next);
        }
        for (int r = row; r <= row + 1; ++r) {
            for (int c = 1; c <= 2; ++c) {
                const double shown = PasteCellNumber(*t, curve, r, c);
                EXPECT_FALSE(std::fabs(shown - 7777.0) < 1.0 || std::fabs(shown - 8888.0) < 1.0) << r << "," << c;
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
    std::vector<QString> nothing = {QStringLiteral("\r\n5\r\n"), QStringLiteral("\n")};
    if (curve != -1) {
        EXPECT_EQ(PasteText(*t, curve, QStringLiteral("5\n"), QPoint(1, 99)).id(), TypedNumberIds::NothingPasted);
    }
    for (const QString& text : nothing)
        EXPECT_EQ(PasteText(*t, curve, text, QPoint(1, 2)).id(), TypedNumberIds::NothingPasted);
    EXPECT_TRUE(t->StoredBytes() == before);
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
