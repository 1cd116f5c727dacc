// The RPM function table: rows, averages, band levels, table texts, copy
// and paste, the dump and the archive form.
#include "platform/TypedNumber.h"
#include "core/results/ZuRpmFunc.h"

#include "ResultTestSupport.h"
#include "support/AWeightingReference.h"
#include "platform/Archive.h"

#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

using namespace result_test;
using testing_support::Load;
using testing_support::Store;

namespace {

// A table in axis mode 1 of one value per row and frequency: value(r, f).
template <class Fn>
std::unique_ptr<CZuRpmFunc> MakeTable(int kind, std::vector<double> rpms, std::vector<double> freqs, Fn value)
{
    std::unique_ptr<CZuRpmFunc> t(
        CZuRpmFunc::CreateRpmFunc(QStringLiteral("T"), kind, nullptr, QStringLiteral("Shell-F"), freqs, rpms));
    t->SetAxisMode(1);
    for (int r = 0; r < t->GetRpmCount(); ++r) {
        for (int f = 0; f < t->GetFreqCount(); ++f)
            t->DataValue(r, f) = value(r, f);
    }
    return t;
}

std::vector<double> Rpms(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(1000.0 + 500.0 * i);
    return v;
}

TEST(ZuRpmFuncCreate, CountsWithoutArraysCreateNothing)
{
    const double freqs[] = {100.0, 125.0, 160.0};
    EXPECT_EQ(CZuRpmFunc::CreateRpmFunc(QStringLiteral("x"), ElementKind::Energy, nullptr, QString(), nullptr, 3, nullptr, 0),
              nullptr);
    EXPECT_EQ(CZuRpmFunc::CreateRpmFunc(QStringLiteral("x"), ElementKind::Energy, nullptr, QString(), freqs, 3, nullptr, 2),
              nullptr);

    std::unique_ptr<CZuRpmFunc> t(
        CZuRpmFunc::CreateRpmFunc(QStringLiteral("x"), ElementKind::Energy, nullptr, QStringLiteral("S"), freqs, 3, nullptr, 0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetAxisMode(), 0);
    EXPECT_EQ(t->GetRpmCount(), 0);
    EXPECT_EQ(t->GetFreqCount(), 3);
    EXPECT_EQ(t->GetFreq(2), 160.0);
    EXPECT_EQ(t->GetTableRowCount(0), 4);
    EXPECT_EQ(t->GetTableFreqCount(), 0);
}

TEST(ZuRpmFuncCreate, RowsAreNamedByTheirRpmAndIndexedByTheFrequencies)
{
    const double freqs[] = {100.0, 125.0};
    const double rpms[] = {1500.5, 3000.0};
    std::unique_ptr<CZuRpmFunc> t(
        CZuRpmFunc::CreateRpmFunc(QStringLiteral("x"), ElementKind::BandResponse, nullptr, QStringLiteral("S"), freqs, 2, rpms, 2));
    ASSERT_EQ(t->GetRpmCount(), 2);
    EXPECT_EQ(t->GetRpmData(0)->GetName(), QStringLiteral("1500.5"));
    EXPECT_EQ(t->GetRpmData(1)->GetName(), QStringLiteral("3000"));
    EXPECT_EQ(t->GetRpmData(1)->DataIndex(1), 125.0);
    EXPECT_EQ(t->GetRpmData(1)->GetKind(), ElementKind::None);
}

TEST(ZuRpmFuncLookup, RpmLookupIsExact)
{
    auto t = MakeTable(ElementKind::Energy, {1000.0, 2000.0}, {100.0}, [](int, int) { return 1.0; });
    EXPECT_EQ(t->GetRpmIndex(2000.0), 1);
    EXPECT_EQ(t->GetRpmIndex(1000.0000001), -1);
    EXPECT_EQ(t->FindRpmData(1000.0000001), nullptr);
    EXPECT_EQ(t->FindRpmData(1000.0), t->GetRpmData(0));
}

TEST(ZuRpmFuncLookup, AccessorsAreRangeChecked)
{
    auto t = MakeTable(ElementKind::Energy, {1000.0}, {100.0}, [](int, int) { return 1.0; });
    EXPECT_EQ(t->GetRpm(1), 0.0);
    EXPECT_EQ(t->GetRpmData(-1), nullptr);
    EXPECT_EQ(t->GetValue(0, 1), 0.0);
    EXPECT_EQ(t->CurveValue(3, 0), 0.0);
    EXPECT_THROW(t->DataValue(1, 0), std::out_of_range);
    EXPECT_THROW(t->DataValue(0, 1), std::out_of_range);
    EXPECT_THROW(t->IndexValue(1), std::out_of_range);
}

TEST(ZuRpmFuncRows, RemoveRpmDataClampsItsRange)
{
    struct Case {
        int index;
        int n;
        std::vector<double> left;
    };
    const Case cases[] = {
        {3, 10, {1000, 1500, 2000}},
        {1, 2, {1000, 2500, 3000}},
        {-1, 2, {1000, 1500, 2000, 2500, 3000}},
        {7, 1, {1000, 1500, 2000, 2500, 3000}},
        {0, 0, {1000, 1500, 2000, 2500, 3000}},
        {0, 99, {}},
    };
    for (const Case& c : cases) {
        auto t = MakeTable(ElementKind::Energy, Rpms(5), {100.0}, [](int r, int) { return r; });
        t->RemoveRpmData(c.index, c.n);
        EXPECT_EQ(t->GetRpmArray(), c.left) << c.index << "," << c.n;
        ASSERT_EQ(t->GetRpmCount(), static_cast<int>(c.left.size()));
        for (int r = 0; r < t->GetRpmCount(); ++r)
            EXPECT_EQ(t->GetRpmData(r)->GetName(), QString::number(c.left[static_cast<size_t>(r)])) << r;
    }
}

TEST(ZuRpmFuncAverage, HalfWidthTwoOnTenRowsLeavesTheEndsWithoutALevel)
{
    // Row r holds r + 1 at the single frequency; the mean of rows c-2..c+2 is
    // c + 1. The two rows at each end have no full window: no level.
    auto t = MakeTable(ElementKind::Energy, Rpms(10), {100.0}, [](int r, int) { return r + 1.0; });
    t->SetAverageWidth(2);
    for (int row = 0; row < 10; ++row) {
        if (row < 2 || row > 7) {
            EXPECT_EQ(t->GetAveragedValue(0, row), kNoAveragedValue) << row;
        } else {
            EXPECT_DOUBLE_EQ(t->GetAveragedValue(0, row), row + 1.0) << row;
        }
    }
    // Axis mode 0: the curve is the RPM row.
    t->SetAxisMode(0);
    EXPECT_DOUBLE_EQ(t->GetAveragedValue(4, 0), 5.0);
    EXPECT_EQ(t->GetAveragedValue(1, 0), kNoAveragedValue);
}

// A sound pressure level over RPM (the RPM SPL window) with a moving
// average: the rows without a full window show "----" and give the chart no
// point, where they showed "0" and were drawn at 0 dB; the band sum of a
// row without one has no level either.
TEST(ZuRpmFuncAverage, RowsWithoutAFullWindowShowNoLevelAndAreNotDrawn)
{
    FakeEnvironment env;
    auto t = MakeTable(ElementKind::Spl, Rpms(6), {100.0, 125.0}, [](int r, int) { return 60.0 + r; });
    t->SetAxisMode(1);
    t->SetAverageWidth(1);
    for (int curve = 0; curve < 2; ++curve) {
        std::vector<double> values;
        std::vector<char> has;
        t->GetTableColumnValues(1, curve, values, has);
        ASSERT_EQ(has.size(), 6u);
        for (int row = 0; row < 6; ++row) {
            const bool full = row >= 1 && row <= 4;
            EXPECT_EQ(has[static_cast<size_t>(row)] != 0, full) << row;
            double value = 0.0;
            EXPECT_EQ(t->GetTableCellValue(row + 1, 1, curve, value), full) << row;
            if (!full) {
                EXPECT_EQ(t->GetTableCellData(row + 1, 1, curve, 2), QStringLiteral("----")) << row;
            }
        }
    }
    t->SetIndexPair(0, 1);
    EXPECT_EQ(t->GetTableCellData(1, 1, 0, 2), QStringLiteral("----"));
    double value = 0.0;
    EXPECT_FALSE(t->GetTableCellValue(1, 1, 0, value));
    EXPECT_TRUE(t->GetTableCellValue(2, 1, 0, value));
}

TEST(ZuRpmFuncAverage, PositiveValuesOnlyRmsForMeasuredKindsMeanOtherwise)
{
    struct Case {
        int kind;
        std::vector<double> window;
        double expected;
    };
    const Case cases[] = {
        {ElementKind::BandResponse, {1.0, 3.0, 0.0}, std::sqrt(5.0)},
        {ElementKind::Energy, {1.0, 3.0, 0.0}, 2.0},
        {ElementKind::Pressure, {2.0, -4.0, 2.0}, 2.0},
        {ElementKind::InputPower, {0.0, -1.0, 0.0}, 0.0},
    };
    for (const Case& c : cases) {
        auto t = MakeTable(c.kind, Rpms(3), {100.0}, [&](int r, int) { return c.window[static_cast<size_t>(r)]; });
        t->SetAverageWidth(1);
        EXPECT_DOUBLE_EQ(t->GetAveragedValue(0, 1), c.expected) << c.kind;
    }
}

TEST(ZuRpmFuncBandLevel, EnergeticSumOverTheBandRange)
{
    // Energies (kind 5) of 1, 2 and 7 J give 10 log10(10) = 10 dB.
    auto t = MakeTable(ElementKind::Energy, Rpms(2), {100.0, 125.0, 160.0, 200.0},
                       [](int r, int f) { return r == 0 ? std::vector<double>{1, 2, 7, 50}[static_cast<size_t>(f)] : 1.0; });
    t->SetIndexPair(0, 2);
    EXPECT_NEAR(t->GetBandLevel(3, 0, FALSE, FALSE), 10.0, 1e-12);
    // Levels (kind 53) of 60 and 60 dB add to 60 + 10 log10(2).
    auto levels = MakeTable(ElementKind::VibrationLevel, Rpms(1), {100.0, 125.0}, [](int, int) { return 60.0; });
    levels->SetIndexPair(0, 1);
    EXPECT_NEAR(levels->GetBandLevel(0, 0, FALSE, FALSE), 60.0 + 10.0 * std::log10(2.0), 1e-12);
    // A reversed range is off: the plain value.
    levels->SetIndexPair(1, 0);
    EXPECT_EQ(levels->GetBandLevel(1, 0, FALSE, FALSE), 60.0);
}

TEST(ZuRpmFuncBandLevel, InAxisModeZeroEveryRowOfACurveHasTheSameLevel)
{
    auto t = MakeTable(ElementKind::Energy, Rpms(2), {100.0, 125.0, 160.0}, [](int r, int f) { return (r + 1.0) * (f + 1.0); });
    t->SetAxisMode(0);
    t->SetIndexPair(0, 2);
    const double level = 10.0 * std::log10(2.0 * (1 + 2 + 3)); // RPM row 1
    for (int pos = 0; pos < 3; ++pos)
        EXPECT_NEAR(t->GetBandLevel(1, pos, FALSE, FALSE), level, 1e-12) << pos;
}

TEST(ZuRpmFuncTable, CellTextsInBothAxisModes)
{
    FakeEnvironment env;
    auto t = MakeTable(ElementKind::Energy, {1000.0, 2500.0}, {31.5, 1000.0}, [](int r, int f) { return r * 10.0 + f + 1.0; });
    EXPECT_EQ(t->GetTableRowCount(0), 3);
    EXPECT_EQ(t->GetTableColCount(0), 2);
    EXPECT_EQ(t->GetTableFreqCount(), 2);
    EXPECT_EQ(t->GetFreqIndicator(0), QStringLiteral("31.5"));
    EXPECT_EQ(t->GetTableCellData(0, 0, 0, 2), QStringLiteral("RPM"));
    EXPECT_EQ(t->GetTableCellData(2, 0, 0, 2), QStringLiteral("2500.00"));
    EXPECT_EQ(t->GetTableCellData(0, 1, 0, 2), QStringLiteral("Energy [J]"));
    EXPECT_EQ(t->GetTableCellData(2, 1, 1, 2), QStringLiteral("1.20e+01"));
    EXPECT_TRUE(t->GetTableCellData(3, 1, 0, 2).isEmpty());
    EXPECT_TRUE(t->GetTableCellData(1, 2, 0, 2).isEmpty());
    EXPECT_TRUE(t->GetTableCellData(1, 1, 2, 2).isEmpty());

    t->SetAxisMode(0);
    EXPECT_EQ(t->GetFreqIndicator(1), QStringLiteral("2500.00"));
    EXPECT_EQ(t->GetTableCellData(0, 0, 0, 2), QStringLiteral("Freq. [Hz]"));
    EXPECT_EQ(t->GetTableCellData(1, 0, 0, 2), QStringLiteral("31.5"));
    EXPECT_EQ(t->GetTableCellData(2, 1, 1, 2), QStringLiteral("1.20e+01"));

    env.showInDB = TRUE;
    EXPECT_EQ(t->GetTableCellData(0, 1, 0, 2), QStringLiteral("Energy [dB (ref=1J)]"));
    EXPECT_EQ(t->GetTableCellData(2, 1, 1, 2), QStringLiteral("10.79")); // 10 log10(12)
}

TEST(ZuRpmFuncClipboard, CopyOfOneCurveWithHeader)
{
    FakeEnvironment env;
    auto t = MakeTable(ElementKind::Energy, {1000.0, 2000.0, 3000.0}, {100.0, 125.0},
                       [](int r, int f) { return r + 2.0 * f + 1.0; });
    const QString text = Capture([&](QTextStream& out) { t->CopyToClipboard(out, TRUE, 1, nullptr); });
    EXPECT_EQ(text, QStringLiteral("Shell-F\t125 [Hz]\r\nRPM\tEnergy [J]\r\n"
                                   "1000.00\t%1\r\n2000.00\t%2\r\n3000.00\t%3\r\n")
                        .arg(Sci(3), Sci(4), Sci(5)));
    const QRect rows(0, 2, 2, 1); // grid row 2 only
    EXPECT_EQ(Capture([&](QTextStream& out) { t->CopyToClipboard(out, FALSE, 0, &rows); }), Sci(2) + QStringLiteral("\r\n"));
}

TEST(ZuRpmFuncClipboard, CopyOfAllCurves)
{
    FakeEnvironment env;
    auto t = MakeTable(ElementKind::Energy, {1000.0, 2000.0}, {100.0, 125.0}, [](int r, int f) { return r + 2.0 * f + 1.0; });
    t->SetAxisMode(0);
    const QString text = Capture([&](QTextStream& out) { t->CopyToClipboard(out, TRUE, 2, nullptr); });
    EXPECT_EQ(text, QStringLiteral("Shell-F\tEnergy [J]\r\nFreq. [Hz]\t1000 [RPM]\t2000 [RPM]\r\n"
                                   "100\t%1\t%2\r\n125\t%3\t%4\r\n")
                        .arg(Sci(1), Sci(2), Sci(3), Sci(4)));
}

// With every curve plotted the window asks for curve -1: the copy holds
// every curve, as Ctrl+C, Edit > Copy and Select All then Copy give it.
TEST(ZuRpmFuncClipboard, WithEveryCurvePlottedTheCopyHoldsEveryCurve)
{
    FakeEnvironment env;
    auto t = MakeTable(ElementKind::Energy, {1000.0, 2000.0}, {100.0, 125.0}, [](int r, int f) { return r + 2.0 * f + 1.0; });
    const QString all = QStringLiteral("Shell-F\tEnergy [J]\r\nRPM\t100 [Hz]\t125 [Hz]\r\n"
                                       "1000.00\t%1\t%2\r\n2000.00\t%3\t%4\r\n")
                            .arg(Sci(1), Sci(3), Sci(2), Sci(4));
    const QRect selectAll(QPoint(0, 0), QPoint(1, 2));
    const QRect cell(QPoint(1, 1), QPoint(1, 1));
    EXPECT_EQ(Capture([&](QTextStream& out) { t->CopyToClipboard(out, TRUE, -1, nullptr); }), all);
    EXPECT_EQ(Capture([&](QTextStream& out) { t->CopyToClipboard(out, TRUE, -1, &selectAll); }), all);
    EXPECT_EQ(Capture([&](QTextStream& out) { t->CopyToClipboard(out, TRUE, -1, &cell); }), all);
    EXPECT_EQ(Capture([&](QTextStream& out) { t->CopyToClipboard(out, FALSE, -1, &cell); }),
              QStringLiteral("%1\t%2\r\n%3\t%4\r\n").arg(Sci(1), Sci(3), Sci(2), Sci(4)));
}

// The copies of the Overall and the moving-average displays headed their
// column "100 [Hz]" like the band display: a spreadsheet filed a band sum
// or an average as that band. The header says what the column holds, and
// it is a title line by the spreadsheet rule (a word, or a number and a
// blank), so the copy pasted back reads its headers as titles.
TEST(ZuRpmFuncClipboard, TheHeaderSaysWhatTheColumnHolds)
{
    FakeEnvironment env;
    const struct {
        const char* display;
        int mode, width, first, last, curve;
        const char* header; // the second piece of the first line, or the curves' titles of the second
    } cases[] = {
        {"band", 1, 0, -1, -1, 1, "125 [Hz]"},
        {"Overall", 1, 0, 0, 2, 1, "Overall 100-160 [Hz]"},
        {"Overall beyond the last band", 1, 0, 1, 7, 0, "Overall 125-160 [Hz]"},
        {"moving average", 1, 1, -1, -1, 0, "100 [Hz], average 500 [RPM]"},
        {"moving average of two rows each side", 1, 2, -1, -1, 2, "160 [Hz], average 1000 [RPM]"},
        {"Overall of moving averages", 1, 1, 0, 1, 0, "Overall 100-125 [Hz], average 500 [RPM]"},
        {"moving average over frequency", 0, 1, -1, -1, 1, "1500 [RPM], average 500 [RPM]"},
        {"every curve, moving average", 1, 1, -1, -1, 99,
         "100 [Hz], average 500 [RPM]\t125 [Hz], average 500 [RPM]\t160 [Hz], average 500 [RPM]"},
        {"every curve, Overall", 1, 0, 0, 2, 99,
         "Overall 100-160 [Hz]\tOverall 100-160 [Hz]\tOverall 100-160 [Hz]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        auto t = MakeTable(ElementKind::Spl, Rpms(5), {100.0, 125.0, 160.0},
                           [](int r, int f) { return 40.0 + r + 2.0 * f; });
        t->SetAxisMode(c.mode);
        t->SetAverageWidth(c.width);
        t->SetIndexPair(c.first, c.last);
        const QString copy = Capture([&](QTextStream& out) { t->CopyToClipboard(out, TRUE, c.curve, nullptr); });
        const std::vector<QStringList> lines = typed_number::SplitPastedText(copy);
        ASSERT_GE(lines.size(), 3u);
        const QStringList& titled = c.curve == 99 ? lines[1] : lines[0];
        EXPECT_EQ(titled.mid(1).join(QLatin1Char('\t')), QString::fromLatin1(c.header));
        EXPECT_EQ(typed_number::CountTitleLines(lines, {}), 2);
        // Pasted back where it came from it changes nothing.
        const QByteArray before = t->StoredBytes();
        Feed(copy, [&](QTextStream& in) {
            const QPoint at(1, 1);
            EXPECT_TRUE(t->PasteFromClipboard(in, c.curve == 99 ? -1 : c.curve, &at).ok());
        });
        EXPECT_TRUE(t->StoredBytes() == before);
    }
}

TEST(ZuRpmFuncClipboard, CopyWithHeaderThenPasteGivesBackTheSameValues)
{
    FakeEnvironment env;
    // Values that a display format would round: 1.234e-3, 0.1, 12345.678, ...
    auto source = MakeTable(ElementKind::Energy, Rpms(4), {100.0, 125.0}, [](int r, int f) {
        const double v[] = {1.234e-3, 0.1, 12345.678, 7.0e-12, 2.5, 3.0e5, 0.333, 42.0};
        return v[r * 2 + f];
    });
    for (int curve : {0, 1}) {
        const QString text = Capture([&](QTextStream& out) { source->CopyToClipboard(out, TRUE, curve, nullptr); });
        auto target = MakeTable(ElementKind::Energy, Rpms(4), {100.0, 125.0}, [](int, int) { return 0.0; });
        Feed(text, [&](QTextStream& in) { EXPECT_TRUE(target->PasteFromClipboard(in, curve, nullptr).ok()); });
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(target->DataValue(r, curve), source->DataValue(r, curve)) << curve << "/" << r;
    }
    // All curves, axis mode 0.
    source->SetAxisMode(0);
    const QString all = Capture([&](QTextStream& out) { source->CopyToClipboard(out, TRUE, 99, nullptr); });
    auto target = MakeTable(ElementKind::Energy, Rpms(4), {100.0, 125.0}, [](int, int) { return 0.0; });
    target->SetAxisMode(0);
    Feed(all, [&](QTextStream& in) { EXPECT_TRUE(target->PasteFromClipboard(in, -1, nullptr).ok()); });
    for (int r = 0; r < 4; ++r) {
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(target->DataValue(r, f), source->DataValue(r, f)) << r << "/" << f;
    }
}

TEST(ZuRpmFuncClipboard, PasteOfBareNumbersAndOfAWordHeader)
{
    FakeEnvironment env;
    auto t = MakeTable(ElementKind::Energy, Rpms(4), {100.0}, [](int, int) { return 9.0; });
    // A field that is no number (it stored 0) refuses the paste, and nothing
    // is written.
    const QPoint target(1, 2);
    for (const char* text : {"5\r\nabc\r\n7\r\n8\r\n", "5\r\n7x\r\n"}) {
        CoreStatus pasted;
        Feed(QString::fromLatin1(text), [&](QTextStream& in) { pasted = t->PasteFromClipboard(in, 0, &target); });
        EXPECT_EQ(pasted.id(), TypedNumberIds::NotAPastedNumber) << text;
        EXPECT_EQ(pasted.args()[0], FmtArg(2)) << text;
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(t->DataValue(r, 0), 9.0) << text;
    }
    // Bare numbers from the target row on.
    Feed(QStringLiteral("5\r\n0\r\n7\r\n8\r\n"), [&](QTextStream& in) { EXPECT_TRUE(t->PasteFromClipboard(in, 0, &target).ok()); });
    EXPECT_EQ(t->GetRpmArray().size(), 4u);
    EXPECT_EQ(t->DataValue(0, 0), 9.0);
    EXPECT_EQ(t->DataValue(1, 0), 5.0);
    EXPECT_EQ(t->DataValue(2, 0), 0.0);
    EXPECT_EQ(t->DataValue(3, 0), 7.0);

    // A first line of words is a header: read from the second line, skipping the index field.
    Feed(QStringLiteral("RPM\tValue\n1000\t11\n1500\t12\n"), [&](QTextStream& in) { EXPECT_TRUE(t->PasteFromClipboard(in, 0, nullptr).ok()); });
    EXPECT_EQ(t->DataValue(0, 0), 11.0);
    EXPECT_EQ(t->DataValue(1, 0), 12.0);

    // An empty line among the values stores 0.0 in its place, as a blank
    // piece does.
    Feed(QStringLiteral("5\r\n\r\n7\r\n"), [&](QTextStream& in) { EXPECT_TRUE(t->PasteFromClipboard(in, 0, &target).ok()); });
    EXPECT_EQ(t->DataValue(1, 0), 5.0);
    EXPECT_EQ(t->DataValue(2, 0), 0.0);
    EXPECT_EQ(t->DataValue(3, 0), 7.0);
    Feed(QStringLiteral("RPM\tValue\n1000\t11\n1500\t12\n"), [&](QTextStream& in) { EXPECT_TRUE(t->PasteFromClipboard(in, 0, nullptr).ok()); });

    // An empty first line is passed over: the value after it lands on the
    // first row. dB values are converted.
    Feed(QStringLiteral("\r\n1\r\n"), [&](QTextStream& in) { EXPECT_TRUE(t->PasteFromClipboard(in, 0, nullptr).ok()); });
    EXPECT_EQ(t->DataValue(0, 0), 1.0);
    EXPECT_EQ(t->DataValue(1, 0), 12.0);
    env.showInDB = TRUE;
    Feed(QStringLiteral("20\n"), [&](QTextStream& in) { EXPECT_TRUE(t->PasteFromClipboard(in, 0, nullptr).ok()); });
    EXPECT_NEAR(t->DataValue(0, 0), 100.0, 1e-9); // 10^(20/10) J
}

TEST(ZuRpmFuncDump, WritesIndexesAndData)
{
    auto t = MakeTable(ElementKind::Energy, {1000.0, 2000.0}, {100.0, 125.0}, [](int r, int f) { return r + 0.5 * f; });
    const QString text = Dump([&](CStdioFile* file) { EXPECT_EQ(t->WriteData(file, QString()), TRUE); });
    EXPECT_EQ(text, QStringLiteral("##### SUBSYSTEM #####\r\n\r\nShell-F\r\n"
                                   "\r\n##### RPM INDEX #####\r\n\r\n0\t1000\r\n1\t2000\r\n"
                                   "\r\n##### FREQ INDEX #####\r\n\r\n0\t100\r\n1\t125\r\n"
                                   "\r\n##### DATA #####\r\n\r\n"
                                   "0\t0.000000e+00\t5.000000e-01\r\n1\t1.000000e+00\t1.500000e+00\r\n"));
}

// The archive form: table part, RPM values, frequencies, subsystem name,
// row count, rows as objects.
QByteArray RpmFuncFixture()
{
    Bytes b;
    b.newClass(0, "CZuRpmFunc");
    TableData(b, "Vel", ElementKind::BandResponse);
    Doubles(b, {1000.0, 2000.0});
    Doubles(b, {100.0, 200.0});
    b.str("Shell-F").i32(2);
    b.newClass(1, "CZuFunc");
    FuncBody(b, "1000", ElementKind::None, {100.0, 200.0}, {1.0, 2.0});
    b.classRef(3);
    FuncBody(b, "2000", ElementKind::None, {100.0, 200.0}, {3.0, 4.0});
    return b;
}

TEST(ZuRpmFuncArchive, StoresAndLoadsTheHandWrittenForm)
{
    std::unique_ptr<CZuRpmFunc> t(CZuRpmFunc::CreateRpmFunc(QStringLiteral("Vel"), ElementKind::BandResponse, nullptr,
                                                            QStringLiteral("Shell-F"), {100.0, 200.0}, {1000.0, 2000.0}));
    t->DataValue(0, 0) = 1.0;
    t->DataValue(0, 1) = 2.0;
    t->DataValue(1, 0) = 3.0;
    t->DataValue(1, 1) = 4.0;
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(t.get()); }), RpmFuncFixture());

    Load(RpmFuncFixture(), [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuRpmFunc>();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetName(), QStringLiteral("Vel"));
        EXPECT_EQ(read->GetKind(), ElementKind::BandResponse);
        EXPECT_EQ(read->GetSubsystemName(), QStringLiteral("Shell-F"));
        EXPECT_EQ(read->GetRpmArray(), (std::vector<double>{1000.0, 2000.0}));
        EXPECT_EQ(read->GetFreq(1), 200.0);
        EXPECT_EQ(read->DataValue(1, 0), 3.0);
        EXPECT_EQ(read->GetRpmData(1)->GetName(), QStringLiteral("2000"));
        // View state is not stored.
        EXPECT_EQ(read->GetAxisMode(), 1);
    });
}

TEST(ZuRpmFuncArchive, RefusesRowCountsThatDoNotFit)
{
    // More rows than the data holds.
    Bytes huge;
    huge.newClass(0, "CZuRpmFunc");
    TableData(huge, "Vel", 87);
    Doubles(huge, {1000.0});
    Doubles(huge, {100.0});
    huge.str("S").i32(0x7FFFFFFF);
    EXPECT_THROW(Load(huge, [](CArchive& ar) { ar.ReadOwned<CZuRpmFunc>(); }, false), CArchiveException);

    // Two RPM values but one row.
    Bytes mismatch;
    mismatch.newClass(0, "CZuRpmFunc");
    TableData(mismatch, "Vel", 87);
    Doubles(mismatch, {1000.0, 2000.0});
    Doubles(mismatch, {100.0});
    mismatch.str("S").i32(1).newClass(1, "CZuFunc");
    FuncBody(mismatch, "1000", -1, {100.0}, {1.0});
    EXPECT_THROW(Load(mismatch, [](CArchive& ar) { ar.ReadOwned<CZuRpmFunc>(); }, false), CArchiveException);

    // A negative row count reads no rows.
    Bytes none;
    none.newClass(0, "CZuRpmFunc");
    TableData(none, "Vel", 87);
    Doubles(none, {});
    Doubles(none, {100.0});
    none.str("S").i32(-3);
    Load(none, [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuRpmFunc>();
        EXPECT_EQ(read->GetRpmCount(), 0);
    });
}

} // namespace

namespace {

// The A-weighting of IEC 61672-1 in dB at frequency f (pole frequencies
// f1 to f4 and the 1 kHz normalisation A1000 of the standard).
double AWeightingDb(double f)
{
    const double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217, a1000 = -2.000;
    const double ff = f * f;
    const double ra = f4 * f4 * ff * ff / ((ff + f1 * f1) * std::sqrt((ff + f2 * f2) * (ff + f3 * f3)) * (ff + f4 * f4));
    return 20.0 * std::log10(ra) - a1000;
}

TEST(ZuRpmFuncTable, AWeightedLevelsUseTheFrequencyOfTheCell)
{
    FakeEnvironment env;
    env.showInDB = TRUE;
    env.weighting = 1;
    // A cavity pressure of 1 Pa in every cell: 20 log10(1 / 2E-5) dB before weighting.
    auto t = MakeTable(ElementKind::BandResponse, {1000.0, 2000.0}, {100.0, 1000.0}, [](int, int) { return 1.0; });
    const double unweighted = 20.0 * std::log10(1.0 / 2e-5);
    EXPECT_EQ(t->GetTableCellData(0, 1, 0, 2), QStringLiteral("Pressure [dB (ref=2E-5Pa) (A-Weight)]"));
    for (int mode : {1, 0}) {
        t->SetAxisMode(mode);
        // Mode 1: curve 0 is 100 Hz; mode 0: position 0 is 100 Hz.
        const QString at100 = t->GetTableCellData(1, 1, 0, 4);
        EXPECT_NEAR(at100.toDouble(), unweighted + AWeightingDb(100.0), 0.001) << mode;
        const QString at1000 = mode == 1 ? t->GetTableCellData(1, 1, 1, 4) : t->GetTableCellData(2, 1, 0, 4);
        EXPECT_NEAR(at1000.toDouble(), unweighted + AWeightingDb(1000.0), 0.001) << mode;
    }
    // A structure's velocity is not weighted.
    env.structures.insert(QStringLiteral("Shell-F"));
    t->SetAxisMode(1);
    EXPECT_NEAR(t->GetTableCellData(1, 1, 0, 4).toDouble(), 0.0, 1e-9);
}

TEST(ZuRpmFuncTable, CellValueIsTheNumberTheCellShows)
{
    FakeEnvironment env;
    env.weighting = 1;
    // Pressures of a cavity, 1 Pa doubled per row, over 100 Hz and 1000 Hz.
    auto t = MakeTable(ElementKind::BandResponse, {1000.0, 2000.0, 3000.0}, {100.0, 1000.0},
                       [](int r, int) { return std::pow(2.0, r); });
    const double ref = 2e-5;
    double v = 0.0;
    // Linear: the value itself.
    env.showInDB = FALSE;
    ASSERT_TRUE(t->GetTableCellValue(2, 1, 1, v));
    EXPECT_DOUBLE_EQ(v, 2.0);
    // In dB, A-weighted at the frequency of the cell.
    env.showInDB = TRUE;
    ASSERT_TRUE(t->GetTableCellValue(3, 1, 0, v));
    // (the weighting within the 0.001 dB the table test above holds it to)
    EXPECT_NEAR(v, 20.0 * std::log10(4.0 / ref) + AWeightingDb(100.0), 0.001);
    // Overall over both bands: the energetic sum of the weighted levels.
    t->SetIndexPair(0, 1);
    ASSERT_TRUE(t->GetTableCellValue(1, 1, 0, v));
    const double l100 = 20.0 * std::log10(1.0 / ref) + AWeightingDb(100.0);
    const double l1000 = 20.0 * std::log10(1.0 / ref) + AWeightingDb(1000.0);
    EXPECT_NEAR(v, 10.0 * std::log10(std::pow(10.0, l100 / 10.0) + std::pow(10.0, l1000 / 10.0)), 0.001);
    t->SetIndexPair(-1, -1);
    // Headers, cells outside the table and cells without a number give none.
    for (auto [row, col, curve] : {std::tuple{0, 1, 0}, {1, 0, 0}, {4, 1, 0}, {1, 2, 0}, {1, 1, 2}})
        EXPECT_FALSE(t->GetTableCellValue(row, col, curve, v)) << row << " " << col << " " << curve;
    t->DataValue(0, 0) = 0.0; // a pressure of 0 shows "----"
    EXPECT_FALSE(t->GetTableCellValue(1, 1, 0, v));
    // Every cell in both modes, averaged or not: the number of its text.
    t->DataValue(0, 0) = 1.0;
    for (int mode : {0, 1})
        for (int half : {0, 1})
            for (BOOL dB : {FALSE, TRUE}) {
                env.showInDB = dB;
                t->SetAxisMode(mode);
                t->SetAverageWidth(half);
                for (int curve = 0; curve < t->GetTableFreqCount(); ++curve) {
                    // The whole column at once holds the same numbers.
                    std::vector<double> column;
                    std::vector<char> shown;
                    t->GetTableColumnValues(1, curve, column, shown);
                    ASSERT_EQ(static_cast<int>(column.size()), t->GetTableRowCount(curve) - 1);
                    for (int row = 1; row < t->GetTableRowCount(curve); ++row) {
                        const QString text = t->GetTableCellData(row, 1, curve, 12);
                        const bool has = t->GetTableCellValue(row, 1, curve, v);
                        EXPECT_EQ(has, text != QStringLiteral("----")) << text.toStdString();
                        EXPECT_EQ(shown[static_cast<size_t>(row - 1)] != 0, has);
                        if (has) {
                            EXPECT_NEAR(v, text.toDouble(), 1e-9 * std::max(1.0, std::fabs(v))) << mode << half << dB;
                            EXPECT_EQ(column[static_cast<size_t>(row - 1)], v);
                        }
                    }
                }
            }
}

// The texts of every value cell of every curve, with that many decimals.
std::vector<QString> CellTexts(const CZuRpmFunc& t, int decimals)
{
    std::vector<QString> texts;
    for (int curve = 0; curve < t.GetTableFreqCount(); ++curve)
        for (int row = 1; row < t.GetTableRowCount(curve); ++row)
            texts.push_back(t.GetTableCellData(row, 1, curve, decimals));
    return texts;
}

// A pasted value was stored as if unweighted: a cabin's 18.86 dB(A) at
// 31.5 Hz showed as -20.66 after its paste.
TEST(ZuRpmFuncPaste, APastedNumberIsReadAsTheCellShowsIt)
{
    FakeEnvironment env;
    env.showInDB = TRUE;
    env.weighting = 1;
    auto t = MakeTable(ElementKind::Spl, {1000.0, 2000.0}, {31.5, 1000.0}, [](int, int) { return 60.0; });
    const QPoint cell(1, 1); // mode 1, curve 0: the 31.5 Hz band
    Feed(QStringLiteral("18.86"), [&](QTextStream& in) { EXPECT_TRUE(t->PasteFromClipboard(in, 0, &cell).ok()); });
    EXPECT_EQ(t->GetTableCellData(1, 1, 0, 2), QStringLiteral("18.86"));
    EXPECT_NEAR(t->DataValue(0, 0), 18.86 - testing_support::ReferenceAWeighting(31.5),
                testing_support::kAWeightingTolerance);
    EXPECT_EQ(t->DataValue(1, 0), 60.0) << "the next row is not pasted";
    // A cavity's pressure in dB(A): the weighting at 1000 Hz is 0, the level 94 dB is 1.0024 Pa.
    auto p = MakeTable(ElementKind::BandResponse, {1000.0}, {31.5, 1000.0}, [](int, int) { return 1.0; });
    const QPoint at1000(1, 1);
    Feed(QStringLiteral("94\n"), [&](QTextStream& in) { EXPECT_TRUE(p->PasteFromClipboard(in, 1, &at1000).ok()); });
    EXPECT_NEAR(p->DataValue(0, 1), std::pow(10.0, 94.0 / 20.0) * 2e-5, 1e-3 * p->DataValue(0, 1));
    EXPECT_EQ(p->GetTableCellData(1, 1, 1, 2), QStringLiteral("94.00"));
}

// Copy then paste changes nothing: in every display (dB or linear,
// A-weighted or not, a structure's velocity), either axis, a block, one
// curve or all, with a header or without; pasted onto the values it was
// copied from, not even in the last bit.
TEST(ZuRpmFuncPaste, CopyThenPasteOfAnyBlockChangesNothing)
{
    FakeEnvironment env;
    const auto value = [](int r, int f) { return 0.5 + 0.37 * r + 1.9 * f; };
    for (int kind : {ElementKind::Spl, ElementKind::BandResponse, ElementKind::Energy, ElementKind::VibrationLevel})
        for (bool structure : {false, true})
            for (BOOL dB : {FALSE, TRUE})
                for (int weighting : {0, 1})
                    for (int mode : {0, 1})
                        for (BOOL header : {FALSE, TRUE}) {
                            SCOPED_TRACE(testing::Message() << "kind " << kind << ", structure " << structure << ", dB "
                                                            << dB << ", weighting " << weighting << ", mode " << mode
                                                            << ", header " << header);
                            env.showInDB = dB;
                            env.weighting = weighting;
                            env.structures.clear();
                            if (structure)
                                env.structures.insert(QStringLiteral("Shell-F"));
                            auto source = MakeTable(kind, Rpms(3), {31.5, 100.0, 1000.0}, value);
                            source->SetAxisMode(mode);
                            const std::vector<QString> shown = CellTexts(*source, 6);
                            const auto pasteInto = [&](const QString& text, int curve, const QPoint* at) {
                                auto target = MakeTable(kind, Rpms(3), {31.5, 100.0, 1000.0}, value);
                                target->SetAxisMode(mode);
                                Feed(text, [&](QTextStream& in) {
                                    const CoreStatus pasted = target->PasteFromClipboard(in, curve, at);
                                    EXPECT_TRUE(pasted.ok()) << pasted.Text().toStdString();
                                });
                                return CellTexts(*target, 6);
                            };
                            // All curves into a table of zeros changes it to the copy's.
                            const QString all =
                                Capture([&](QTextStream& out) { source->CopyToClipboard(out, header, 99, nullptr); });
                            auto zeros = MakeTable(kind, Rpms(3), {31.5, 100.0, 1000.0}, [](int, int) { return 0.0; });
                            zeros->SetAxisMode(mode);
                            Feed(all, [&](QTextStream& in) { EXPECT_TRUE(zeros->PasteFromClipboard(in, -1, nullptr).ok()); });
                            EXPECT_EQ(CellTexts(*zeros, 6), shown);
                            // One curve, and a block of its last two cells, back into their places.
                            const QString one =
                                Capture([&](QTextStream& out) { source->CopyToClipboard(out, header, 1, nullptr); });
                            EXPECT_EQ(pasteInto(one, 1, nullptr), shown);
                            // Onto the values it was copied from, the copy keeps them to the last bit.
                            auto same = MakeTable(kind, Rpms(3), {31.5, 100.0, 1000.0}, value);
                            same->SetAxisMode(mode);
                            Feed(all, [&](QTextStream& in) { EXPECT_TRUE(same->PasteFromClipboard(in, -1, nullptr).ok()); });
                            EXPECT_TRUE(same->StoredBytes() == source->StoredBytes());
                            const QRect block(QPoint(1, 2), QPoint(1, 3));
                            const QString two =
                                Capture([&](QTextStream& out) { source->CopyToClipboard(out, header, 1, &block); });
                            const QPoint at(1, 2);
                            EXPECT_EQ(pasteInto(two, 1, &at), shown);
                        }
}

// A first line with one piece that is no number was taken for a header:
// the block went one line up and one field left, and the paste said ok.
// A line that holds a number is data: its odd piece refuses the paste,
// with its line and field, and nothing changes. A line of words alone
// (nothing to paste) is refused by its first word.
TEST(ZuRpmFuncPaste, AFirstLineWithAPieceThatIsNoNumberIsDataAndRefusesThePaste)
{
    FakeEnvironment env;
    const struct {
        const char* text;
        int line, field;
        QString piece;
    } cases[] = {
        {"1,5\t6\n7\t8\n", 1, 1, QStringLiteral("1,5")},
        {"\xd9\xa5\t6\n7\t8\n", 1, 1, QStringLiteral("\u0665")},
        {"\xe2\x80\x8f\t6\n7\t8\n", 1, 1, QStringLiteral("\u200f")},
        {".\t6\n7\t8\n", 1, 1, QStringLiteral(".")},
        {"-\t6\n7\t8\n", 1, 1, QStringLiteral("-")},
        {"6\t7\n8\t-\n", 2, 2, QStringLiteral("-")},
        {"abc", 1, 1, QStringLiteral("abc")},
        {"x-44", 1, 1, QStringLiteral("x-44")},
        {"Freq\tSPL\n100\tx-44\n", 2, 2, QStringLiteral("x-44")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = MakeTable(ElementKind::Energy, Rpms(2), {100.0, 125.0}, [](int, int) { return 9.0; });
        CoreStatus pasted;
        Feed(QString::fromUtf8(c.text), [&](QTextStream& in) { pasted = t->PasteFromClipboard(in, -1, nullptr); });
        EXPECT_EQ(pasted.id(), TypedNumberIds::NotAPastedNumber);
        EXPECT_EQ(pasted.args(), (std::vector<FmtArg>{c.line, c.field, c.piece}));
        for (int r = 0; r < 2; ++r)
            for (int f = 0; f < 2; ++f)
                EXPECT_EQ(t->DataValue(r, f), 9.0);
    }
    // An empty first piece is a blank cell, stored as 0.0 in its own place.
    auto t = MakeTable(ElementKind::Energy, Rpms(2), {100.0, 125.0}, [](int, int) { return 9.0; });
    Feed(QStringLiteral("\t6\n7\t8\n"), [&](QTextStream& in) { EXPECT_TRUE(t->PasteFromClipboard(in, -1, nullptr).ok()); });
    EXPECT_EQ(t->DataValue(0, 0), 0.0);
    EXPECT_EQ(t->DataValue(0, 1), 6.0);
    EXPECT_EQ(t->DataValue(1, 0), 7.0);
    EXPECT_EQ(t->DataValue(1, 1), 8.0);
}

// An empty piece and "----" were refused, so the copy of a table with a
// cell of no value could not be pasted back: an empty piece stores 0.0 in
// its own place; "----", the mark of a cell without a value, keeps the
// cell it lands on, whatever that holds.
TEST(ZuRpmFuncPaste, BlankPiecesStoreZeroInTheirPlace)
{
    FakeEnvironment env;
    env.showInDB = TRUE;
    auto source = MakeTable(ElementKind::BandResponse, Rpms(2), {100.0, 125.0}, [](int r, int f) { return r + f + 1.0; });
    source->DataValue(1, 0) = 0.0; // a pressure of 0 shows no value
    ASSERT_EQ(source->GetTableCellData(2, 1, 0, 2), QStringLiteral("----"));
    const QString copy = Capture([&](QTextStream& out) { source->CopyToClipboard(out, TRUE, 99, nullptr); });
    auto target = MakeTable(ElementKind::BandResponse, Rpms(2), {100.0, 125.0}, [](int, int) { return 5.0; });
    Feed(copy, [&](QTextStream& in) { EXPECT_TRUE(target->PasteFromClipboard(in, -1, nullptr).ok()); });
    EXPECT_EQ(target->DataValue(1, 0), 5.0);
    source->DataValue(1, 0) = 5.0;
    EXPECT_EQ(CellTexts(*target, 6), CellTexts(*source, 6));
    // A spreadsheet range with blank cells, blanks around "----" included
    // (a line's last tab ends it: the blank piece before it is kept).
    env.showInDB = FALSE;
    Feed(QStringLiteral("1\t\t\n ---- \t4\n"), [&](QTextStream& in) { EXPECT_TRUE(target->PasteFromClipboard(in, -1, nullptr).ok()); });
    EXPECT_EQ(target->DataValue(0, 0), 1.0);
    EXPECT_EQ(target->DataValue(0, 1), 0.0);
    EXPECT_EQ(target->DataValue(1, 0), 5.0);
    EXPECT_EQ(target->DataValue(1, 1), 4.0);
}

// A level beyond what a double holds became "----" without a word; a piece
// over 255 characters was read cut (1e299 became 1e254).
TEST(ZuRpmFuncPaste, ALevelBeyondADoubleIsRefusedAndALongPieceIsReadWhole)
{
    FakeEnvironment env;
    env.showInDB = TRUE;
    auto t = MakeTable(ElementKind::Energy, Rpms(2), {100.0}, [](int, int) { return 9.0; });
    for (const char* level : {"8000", "-8000"}) {
        CoreStatus pasted;
        Feed(QStringLiteral("20\n%1\n").arg(QString::fromLatin1(level)),
             [&](QTextStream& in) { pasted = t->PasteFromClipboard(in, 0, nullptr); });
        EXPECT_EQ(pasted.id(), TypedNumberIds::PastedLevelBeyondRange) << level;
        EXPECT_EQ(pasted.args(), (std::vector<FmtArg>{2, 1, QString::fromLatin1(level)}));
        EXPECT_EQ(t->DataValue(0, 0), 9.0) << level;
        EXPECT_EQ(t->DataValue(1, 0), 9.0) << level;
    }
    env.showInDB = FALSE;
    const QString piece = QString(251, QLatin1Char('0')) + QStringLiteral("1e299");
    Feed(piece, [&](QTextStream& in) { EXPECT_TRUE(t->PasteFromClipboard(in, 0, nullptr).ok()); });
    EXPECT_EQ(t->DataValue(0, 0), 1e299);
}

} // namespace
