// The waterfall document's data: level conversions and the stored level
// range, invalid rows, the copy text, narrow-band sets read from generated
// universal files (with the magnitude of each value and short datasets),
// subsystem records and display names, and octave-band sets of the demo
// DAQ project.
#include "core/views/TlxWaterFallDoc.h"

#include "core/bands/OctaveManager.h"
#include "core/elements/ZuFunc.h"
#include "core/measurement/DaqProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/UFWorkers.h"
#include "core/planning/UfGen.h"
#include "core/project/DemoProjectMaker.h"
#include "core/views/TlxWaterFallChart.h"
#include "core/project/ProjectProviders.h"
#include "platform/ScopedHook.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Exceptions.h"
#include "platform/Progress.h"
#include "platform/ScopedHook.h"
#include "support/SharedDemo.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <algorithm>
#include <functional>
#include <set>

namespace {

// Shows what a step gives back, as the window that ran it does, and tells
// whether it was done.
bool Shown(const CoreStatus& status)
{
    ShowStatus(status);
    return status.ok();
}

// 20 log10(1 / 2E-5) = 20 log10(50000) = 93.9794 dB; 20 log10(9.80665) = 19.8304 dB.
constexpr double k1Pa = 93.97940008672037;
constexpr double kOneG = 19.83036714848;

CTlxRpmData* AddSet(CTlxWaterFallDoc& doc, const QString& name, int kind, std::vector<double> abscissa,
                    const std::vector<std::pair<double, std::vector<double>>>& rows, int fileIndex = 0)
{
    auto set = std::make_unique<CTlxRpmData>(name, static_cast<int>(abscissa.size()), nullptr, kind);
    for (std::size_t j = 0; j < abscissa.size(); ++j)
        set->SetAbscissa(static_cast<int>(j), abscissa[j]);
    for (const auto& [rpm, values] : rows) {
        auto* row = new CZuFunc(QStringLiteral("r"), static_cast<int>(values.size()), nullptr, kind);
        for (std::size_t j = 0; j < values.size(); ++j)
            row->DataValue(static_cast<int>(j)) = values[j];
        set->AddRpmData(rpm, row);
    }
    set->SetFileIndex(fileIndex);
    doc.m_dataSets.push_back(std::move(set));
    return doc.m_dataSets.back().get();
}

ufgen::Point Point(int node, bool cavity, std::vector<ufgen::Line> lines)
{
    ufgen::Point p;
    p.subsystem = QStringLiteral("Dash");
    p.shortName = QStringLiteral("DP");
    p.node = node;
    p.cavity = cavity;
    p.lines = std::move(lines);
    return p;
}

ufgen::RunUp SmallRun(int lineCount)
{
    ufgen::RunUp run;
    run.lineCount = lineCount;
    run.increment = 2.5;
    run.minimum = 10.0;
    return run;
}

// The header of a generated dataset (up to the last axis record) with the
// given value lines and the closing delimiter.
std::string WithValues(const std::string& dataset, int ordinateType, const std::string& valueLines)
{
    std::string out;
    std::size_t pos = 0;
    for (int line = 0; line < 13; ++line) {
        const std::size_t end = dataset.find('\n', pos);
        std::string text = dataset.substr(pos, end - pos + 1);
        if (line == 8) // record 7: the ordinate data type first
            text = std::string(9, ' ') + std::to_string(ordinateType) + text.substr(10);
        out += text;
        pos = end + 1;
    }
    return out + valueLines + "    -1\n";
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class WaterfallFiles : public ::testing::Test {
protected:
    QString Write(const QString& name, const std::string& text)
    {
        const QString path = QDir(env.tempPath()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }

    testing_support::TestEnvironment env;
    CTlxWaterFallDoc doc;
};

} // namespace

// ---------------------------------------------------------------- levels

TEST(WaterfallLevels, ConversionsAgainstTheReferences)
{
    EXPECT_NEAR(CTlxWaterFallDoc::LevelOf(2, 1.0), k1Pa, 1e-9);
    EXPECT_NEAR(CTlxWaterFallDoc::LevelOf(1, 0.001), -60.0, 1e-9);
    EXPECT_NEAR(CTlxWaterFallDoc::ValueOf(2, 60.0), 0.02, 1e-15);
    EXPECT_NEAR(CTlxWaterFallDoc::ValueOf(1, -60.0), 0.001, 1e-15);
    EXPECT_EQ(CTlxWaterFallDoc::NarrowBandLevel(1, 0.0), CTlxWaterFallDoc::kMissingLevel);
    EXPECT_EQ(CTlxWaterFallDoc::NarrowBandLevel(2, -1.0), CTlxWaterFallDoc::kMissingLevel);
}

TEST(WaterfallLevels, RangeIsStoredInDbPerKind)
{
    CTlxWaterFallDoc doc;
    // Without a current set: kind 0, nothing converted even in linear display.
    doc.m_bLinearDisplay = 1;
    doc.SetLevelRange(3.0, 7.0);
    EXPECT_EQ(doc.m_dLevelMax[0], 7.0);
    EXPECT_EQ(doc.m_dLevelMin[0], 3.0);
    EXPECT_EQ(doc.GetLevelMax(), 7.0);

    AddSet(doc, QStringLiteral("Cabin"), 2, {63.0}, {});
    AddSet(doc, QStringLiteral("Roof"), 1, {63.0}, {});
    doc.m_nCurrentDataIndex = 0;
    EXPECT_EQ(doc.GetKind(), 2);
    doc.SetLevelRange(1.0, 0.02);
    EXPECT_NEAR(doc.m_dLevelMax[2], k1Pa, 1e-9);
    EXPECT_NEAR(doc.m_dLevelMin[2], 60.0, 1e-9);
    EXPECT_NEAR(doc.GetLevelMax(), 1.0, 1e-12);
    EXPECT_NEAR(doc.GetLevelMin(), 0.02, 1e-14);
    doc.SetLevelHold(1);

    doc.m_nCurrentDataIndex = 1;
    EXPECT_EQ(doc.GetLevelHold(), 0) << "hold is per kind";
    doc.m_bLinearDisplay = 0;
    doc.SetLevelRange(-20.0, -80.0);
    EXPECT_EQ(doc.m_dLevelMax[1], -20.0);
    EXPECT_EQ(doc.m_dLevelMin[1], -80.0);
    EXPECT_NEAR(doc.m_dLevelMax[2], k1Pa, 1e-9) << "the other kind keeps its range";
    doc.m_bLinearDisplay = 1;
    EXPECT_NEAR(doc.GetLevelMin(), 1e-4, 1e-18);
}

TEST(WaterfallRows, RowsWithAValueOfMagnitude1e38OrMoreAreDropped)
{
    CTlxWaterFallDoc doc;
    CTlxRpmData* set = AddSet(doc, QStringLiteral("Cabin"), 2, {63.0, 125.0},
                              {{1000.0, {50.0, 1e38}},
                               {1500.0, {9.9e37, -9.9e37}},
                               {2000.0, {-3.4028234663852886e38, 40.0}},
                               {2500.0, {-HUGE_VAL, 40.0}},
                               {3000.0, {70.0, 80.0}}});
    doc.RemoveInvalidRows();
    EXPECT_EQ(set->GetRpmArray(), (std::vector<double>{1500.0, 3000.0}));
    EXPECT_EQ(set->GetValue(1, 1), 80.0);
}

TEST(WaterfallRows, MissingOctaveBandCellsKeepTheirRowsInvalidValuesDropThem)
{
    // Averages to levels by hand: 1 Pa is 93.98 dB, 0.001 m/s is -60 dB.
    struct Case {
        int kind;
        double value;
        double level;
    };
    const Case cases[] = {
        {2, 1.0, k1Pa},
        {1, 0.001, -60.0},
        {2, 0.0, CTlxWaterFallDoc::kMissingLevel},
        {1, -0.5, CTlxWaterFallDoc::kMissingLevel},
        {2, std::nan(""), CTlxWaterFallDoc::kMissingLevel},
        {2, 1e38, 1e38},
        {1, -3e38, -3e38},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CTlxWaterFallDoc::OctaveBandLevel(c.kind, c.value), c.level, 1e-9) << c.value;

    const double averages[][2] = {{1.0, 0.0}, {0.0, -1.0}, {1e38, 1.0}, {1.0, 2e-5}};
    CTlxWaterFallDoc doc;
    std::vector<std::pair<double, std::vector<double>>> rows;
    for (int r = 0; r < 4; ++r)
        rows.push_back({1000.0 + 500.0 * r,
                        {CTlxWaterFallDoc::OctaveBandLevel(2, averages[r][0]),
                         CTlxWaterFallDoc::OctaveBandLevel(2, averages[r][1])}});
    CTlxRpmData* set = AddSet(doc, QStringLiteral("Cabin"), 2, {63.0, 125.0}, rows);
    doc.RemoveInvalidRows();
    EXPECT_EQ(set->GetRpmArray(), (std::vector<double>{1000.0, 1500.0, 2500.0}));
    EXPECT_EQ(set->GetValue(1, 0), CTlxWaterFallDoc::kMissingLevel);
    EXPECT_NEAR(set->GetValue(2, 1), 0.0, 1e-9);
}

TEST(WaterfallRows, MissingNarrowBandCellsKeepTheirRows)
{
    CTlxWaterFallDoc doc;
    const double missing = CTlxWaterFallDoc::NarrowBandLevel(1, 0.0);
    CTlxRpmData* set =
        AddSet(doc, QStringLiteral("P1"), 1, {10.0, 12.5}, {{1000.0, {missing, missing}}, {1100.0, {-20.0, missing}}});
    doc.RemoveInvalidRows();
    EXPECT_EQ(set->GetRowCount(), 2);
}

TEST(WaterfallRanges, AxisRangesMustLieInTheDataAndIncrease)
{
    CTlxWaterFallDoc doc;
    AddSet(doc, QStringLiteral("Cabin"), 2, {12.5, 1600.0, 3199.21875}, {{1000.0, {1, 2, 3}}, {3000.0, {1, 2, 3}}});
    doc.m_nCurrentDataIndex = 0;
    struct Case {
        const char* fMin;
        const char* fMax;
        const char* rMin;
        const char* rMax;
        bool ok;
    };
    // "%g" of 3199.21875 is 3199.22, above the data maximum.
    const Case cases[] = {
        {"12.5", "3199.22", "1000", "3000", false},
        {"12.5", "3199.21875", "1000", "3000", true},
        {"100", "100", "1000", "3000", false},
        {"200", "100", "1000", "3000", false},
        {"10", "3000", "1000", "3000", false},
        {"12.5", "3000", "1000", "3001", false},
        {"12.5", "3000", "abc", "3000", false},
        {"20", "2000", "1500", "2500", true},
        // each text a number and nothing else, blanks around it allowed
        {" 20 ", "2000\t", "1500", " 2500", true},
        {"20abc", "2000", "1500", "2500", false},
        {"20", "2000Hz", "1500", "2500", false},
        {"20", "2000", "1500rpm", "2500", false},
        {"20", "2000", "1500", "2500abc", false},
        {"20", "2000", "0x10", "2500", false},
        {"inf", "2000", "1500", "2500", false},
        {"20", "2000", "1500", "", false},
        {"20", "2,000", "1500", "2500", false},
    };
    for (const Case& c : cases) {
        doc.m_bFreqAuto = 1;
        doc.m_dFreqAxisMin = doc.m_dFreqAxisMax = doc.m_dRpmAxisMin = doc.m_dRpmAxisMax = -1.0;
        EXPECT_EQ(doc.ApplyAxisRanges(0, QString::fromLatin1(c.fMin), QString::fromLatin1(c.fMax), 0,
                                      QString::fromLatin1(c.rMin), QString::fromLatin1(c.rMax)),
                  c.ok)
            << c.fMin << ' ' << c.fMax << ' ' << c.rMin << ' ' << c.rMax;
        EXPECT_EQ(doc.m_bFreqAuto, c.ok ? 0 : 1);
        EXPECT_EQ(doc.m_dFreqAxisMax, c.ok ? std::atof(c.fMax) : -1.0);
        EXPECT_EQ(doc.m_dRpmAxisMin, c.ok ? std::atof(c.rMin) : -1.0);
    }
    // An automatic axis takes its data range itself, not the texts its fields
    // show ("3199.22" was refused as above the data), and the other axis is
    // checked as typed.
    const struct {
        int freqAuto, rpmAuto;
        const char* fMax;
        const char* rMin;
        bool ok;
        double fMaxTaken, rMinTaken;
    } automatic[] = {
        {1, 0, "3199.22", "1500", true, 3199.21875, 1500.0},
        {1, 0, "", "1500", true, 3199.21875, 1500.0},
        {1, 1, "abc", "", true, 3199.21875, 1000.0},
        {0, 1, "3000", "12abc", true, 3000.0, 1000.0},
        {1, 0, "3000", "999", false, -1.0, -1.0},
        {1, 0, "3000", "1500abc", false, -1.0, -1.0},
    };
    for (const auto& c : automatic) {
        doc.m_dFreqAxisMin = doc.m_dFreqAxisMax = doc.m_dRpmAxisMin = doc.m_dRpmAxisMax = -1.0;
        EXPECT_EQ(doc.ApplyAxisRanges(c.freqAuto, QStringLiteral("20"), QString::fromLatin1(c.fMax), c.rpmAuto,
                                      QString::fromLatin1(c.rMin), QStringLiteral("2500")),
                  c.ok)
            << c.fMax << ' ' << c.rMin;
        EXPECT_EQ(doc.m_dFreqAxisMax, c.fMaxTaken) << c.fMax << ' ' << c.rMin;
        EXPECT_EQ(doc.m_dRpmAxisMin, c.rMinTaken) << c.fMax << ' ' << c.rMin;
        if (c.ok) {
            EXPECT_EQ(doc.m_dFreqAxisMin, c.freqAuto ? 12.5 : 20.0);
        }
    }
}

TEST(WaterfallRanges, DataRangesAndTitle)
{
    CTlxWaterFallDoc doc;
    double lo = 0.0, hi = 0.0;
    EXPECT_FALSE(doc.GetFreqDataRange(lo, hi));
    AddSet(doc, QStringLiteral("Cabin"), 2, {12.5, 50.0, 3199.21875}, {{3000.0, {1, 2, 3}}, {1000.0, {1, 2, 3}}, {2000.0, {1, 2, 3}}});
    doc.m_nCurrentDataIndex = 0;
    ASSERT_TRUE(doc.GetFreqDataRange(lo, hi));
    EXPECT_EQ(lo, 12.5);
    EXPECT_EQ(hi, 3199.21875);
    ASSERT_TRUE(doc.GetRpmDataRange(lo, hi));
    EXPECT_EQ(lo, 1000.0);
    EXPECT_EQ(hi, 3000.0);
    EXPECT_EQ(doc.GetTitleText(QStringLiteral("Waterfall")), QStringLiteral("Waterfall - [] Octave Band"));
    doc.m_bOctaveBand = 0;
    EXPECT_EQ(doc.GetTitleText(QStringLiteral("W")), QStringLiteral("W - [] Narrow Band"));
}

TEST(WaterfallCopy, RpmAcrossAbscissaDownInDisplayUnits)
{
    CTlxWaterFallDoc doc;
    EXPECT_FALSE(doc.CanCopy());
    EXPECT_TRUE(doc.GetCopyText().isEmpty());
    AddSet(doc, QStringLiteral("Cabin"), 2, {63.0, 125.0}, {{1000.0, {60.0, 80.0}}, {2000.0, {100.0, 0.0}}});
    doc.m_nCurrentDataIndex = 0;
    EXPECT_TRUE(doc.CanCopy());
    EXPECT_EQ(doc.GetCopyText(), QStringLiteral("Cabin\t1000\t2000\n63\t60\t100\n125\t80\t0\n"));
    doc.m_bLinearDisplay = 1;
    // 60 dB = 0.02 Pa, 100 dB = 2 Pa, 80 dB = 0.2 Pa, 0 dB = 2E-5 Pa.
    EXPECT_EQ(doc.GetCopyText(), QStringLiteral("Cabin\t1000\t2000\n63\t0.02\t2\n125\t0.2\t2e-05\n"));
}

TEST(WaterfallCopy, AMissingLevelIsAnEmptyCellInEitherUnit)
{
    CTlxWaterFallDoc doc;
    const double missing = CTlxWaterFallDoc::kMissingLevel;
    AddSet(doc, QStringLiteral("Cabin"), 2, {63.0, 125.0}, {{1000.0, {missing, 80.0}}, {2000.0, {100.0, missing}}});
    doc.m_nCurrentDataIndex = 0;
    EXPECT_EQ(doc.GetCopyText(), QStringLiteral("Cabin\t1000\t2000\n63\t\t100\n125\t80\t\n"));
    doc.m_bLinearDisplay = 1;
    // 80 dB = 0.2 Pa, 100 dB = 2 Pa; a missing level is no 0 Pa either.
    EXPECT_EQ(doc.GetCopyText(), QStringLiteral("Cabin\t1000\t2000\n63\t\t2\n125\t0.2\t\n"));
}

// ---------------------------------------------------------------- narrow band

TEST_F(WaterfallFiles, OneNodeAndUidAtTwoRpmsGivesTwoRowsOfOneSet)
{
    ufgen::RunUp run = SmallRun(8);
    run.rpms = {1000.0, 2000.0};
    run.points = {Point(12, true, {{2, 1.0, 0.0}, {5, 0.02, 0.0}})};
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("a.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(path, run).ok());

    ASSERT_TRUE(Shown(doc.ImportFileList({path})));
    ASSERT_EQ(doc.GetDataCount(), 1);
    CTlxRpmData* set = doc.GetData(0);
    EXPECT_TRUE(set->GetName().startsWith(QStringLiteral("00012-"))) << set->GetName().toStdString();
    EXPECT_EQ(set->GetKind(), 2) << "Pa";
    EXPECT_EQ(set->GetFileIndex(), 0);
    EXPECT_EQ(set->GetRpmArray(), (std::vector<double>{1000.0, 2000.0}));
    ASSERT_EQ(set->GetPointCount(), 8);
    EXPECT_DOUBLE_EQ(set->GetAbscissa(7), 27.5);
    EXPECT_NEAR(set->GetValue(0, 2), k1Pa, 1e-4);
    EXPECT_NEAR(set->GetValue(1, 5), 60.0, 1e-4);
    EXPECT_EQ(set->GetValue(0, 0), CTlxWaterFallDoc::kMissingLevel) << "a zero value is missing";
    EXPECT_EQ(set->GetRowName(1), QStringLiteral("2000"));
}

TEST_F(WaterfallFiles, OtherTypesFunctionType3AndTimeAbscissaAddNothing)
{
    ufgen::RunUp run = SmallRun(4);
    const ufgen::Point p = Point(3, false, {{1, 1.0, 0.0}});
    std::string text = "    -1\n   151\nsome header\n    -1\n";
    run.functionType = 3;
    text += ufgen::Dataset58(run, p, 1000.0, 0);
    run.functionType = 12;
    run.abscissaType = 17;
    text += ufgen::Dataset58(run, p, 1000.0, 0);
    run.abscissaType = 18;
    run.functionType = 2;
    text += Replace(ufgen::Dataset58(run, p, 1000.0, 0), "    58\n", "    55\n");
    ASSERT_TRUE(Shown(doc.ScanUniversalFile(Write(QStringLiteral("other.unv"), text), 0)));
    EXPECT_EQ(doc.GetDataCount(), 0);
    EXPECT_TRUE(env.ui().Messages().empty());

    // The same file with one accepted dataset at the end reads it.
    text += ufgen::Dataset58(run, p, 1500.0, 0);
    ASSERT_TRUE(Shown(doc.ScanUniversalFile(Write(QStringLiteral("other2.unv"), text), 0)));
    ASSERT_EQ(doc.GetDataCount(), 1);
    EXPECT_EQ(doc.GetData(0)->GetRpmArray(), (std::vector<double>{1500.0}));
}

TEST_F(WaterfallFiles, UnitsLabelChoosesKindAndGScaling)
{
    ufgen::RunUp run = SmallRun(3);
    const std::string pa = ufgen::Dataset58(run, Point(1, true, {{0, 1.0, 0.0}}), 1000.0, 0);
    const std::string velocity = ufgen::Dataset58(run, Point(2, false, {{0, 0.001, 0.0}}), 1000.0, 0);
    const std::string g1 = ufgen::Dataset58(run, Point(3, false, {{0, 1.0, 0.0}}), 1000.0, 0);
    const std::string g2 = ufgen::Dataset58(run, Point(3, false, {{1, 1.0, 0.0}}), 2000.0, 0);
    const std::string acceleration = ufgen::Dataset58(run, Point(4, false, {{0, 1.0, 0.0}}), 1000.0, 0);
    const std::string upper = Replace(pa, "Pa                  ", "PA                  ");
    const std::string gUnits = "m/s2                ";
    // The ordinate record of the velocity point says velocity (type 11).
    const std::string text = upper
        + Replace(Replace(velocity, "        12    0    0    0 Acceleration        ",
                          "        11    0    0    0 Velocity            "),
                  gUnits, "m/s                 ")
        + Replace(g1, gUnits, "G                   ") + Replace(g2, gUnits, "g                   ") + acceleration;
    ASSERT_TRUE(Shown(doc.ScanUniversalFile(Write(QStringLiteral("units.unv"), text), 2)));
    ASSERT_EQ(doc.GetDataCount(), 4);
    EXPECT_EQ(doc.GetData(0)->GetKind(), 2) << "PA";
    EXPECT_FALSE(doc.GetData(0)->IsAcceleration());
    EXPECT_NEAR(doc.GetData(0)->GetValue(0, 0), k1Pa, 1e-4);
    EXPECT_EQ(doc.GetData(1)->GetKind(), 1);
    EXPECT_FALSE(doc.GetData(1)->IsAcceleration()) << "velocity";
    EXPECT_NEAR(doc.GetData(1)->GetValue(0, 0), -60.0, 1e-4);
    CTlxRpmData* g = doc.GetData(2);
    EXPECT_EQ(g->GetKind(), 1);
    EXPECT_TRUE(g->IsAcceleration()) << "g";
    EXPECT_EQ(doc.GetData(3)->GetKind(), 1);
    EXPECT_TRUE(doc.GetData(3)->IsAcceleration()) << "an ordinate of acceleration (type 12)";
    EXPECT_EQ(g->GetFileIndex(), 2);
    ASSERT_EQ(g->GetRowCount(), 2);
    EXPECT_NEAR(g->GetValue(0, 0), kOneG, 1e-4) << "the first dataset in g";
    EXPECT_NEAR(g->GetValue(1, 1), kOneG, 1e-4) << "a later dataset in g";
}

// A dataset whose values cannot be read (an uneven abscissa) gives up the
// file after its own message.
TEST_F(WaterfallFiles, ADatasetThatCannotBeReadGivesUpTheFile)
{
    ufgen::RunUp run = SmallRun(3);
    const std::string good = ufgen::Dataset58(run, Point(4, false, {{0, 1.0, 0.0}}), 1000.0, 0);
    const std::string uneven = Replace(ufgen::Dataset58(run, Point(4, false, {{0, 1.0, 0.0}}), 2000.0, 0),
                                       "         2         3         1", "         2         3         0");
    ASSERT_NE(uneven, ufgen::Dataset58(run, Point(4, false, {{0, 1.0, 0.0}}), 2000.0, 0));
    const QString path = Write(QStringLiteral("uneven.unv"), good + uneven);
    EXPECT_FALSE(Shown(doc.ScanUniversalFile(path, 0)));
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{QStringLiteral("Unsupported data form of universal file."),
                                                         QStringLiteral("Failed to import the file [%1].").arg(path)}));
}

TEST_F(WaterfallFiles, ComplexValuesGiveTheirMagnitude)
{
    ufgen::RunUp run = SmallRun(3);
    const std::string base = ufgen::Dataset58(run, Point(4, false, {}), 1000.0, 0);
    // (-3, 4) has magnitude 5: 20 log10 5 = 13.9794 dB; (0.001, 0) gives -60 dB.
    const std::string text = WithValues(base, 5, "  -3.00000E+00  4.00000E+00  0.00000E+00  0.00000E+00\n"
                                                 "   1.00000E-03  0.00000E+00\n");
    ASSERT_TRUE(Shown(doc.ScanUniversalFile(Write(QStringLiteral("complex.unv"), text), 0)));
    ASSERT_EQ(doc.GetDataCount(), 1);
    // Complex single-precision values are held in single precision.
    EXPECT_EQ(doc.GetData(0)->GetValue(0, 0), static_cast<double>(static_cast<float>(13.979400086720376)));
    EXPECT_EQ(doc.GetData(0)->GetValue(0, 1), CTlxWaterFallDoc::kMissingLevel);
    EXPECT_EQ(doc.GetData(0)->GetValue(0, 2), -60.0);
    EXPECT_FALSE(std::isnan(doc.GetData(0)->GetValue(0, 0)));
}

TEST_F(WaterfallFiles, AShorterLaterDatasetFillsOnlyWhatItHolds)
{
    ufgen::RunUp four = SmallRun(4);
    ufgen::RunUp two = SmallRun(2);
    two.minimum = 500.0; // not read again: the set keeps its abscissa
    const std::string text = ufgen::Dataset58(four, Point(7, false, {{0, 1.0, 0.0}, {3, 1.0, 0.0}}), 1000.0, 0)
        + ufgen::Dataset58(two, Point(7, false, {{0, 0.1, 0.0}, {1, 0.01, 0.0}}), 2000.0, 0);
    ASSERT_TRUE(Shown(doc.ScanUniversalFile(Write(QStringLiteral("short.unv"), text), 0)));
    ASSERT_EQ(doc.GetDataCount(), 1);
    CTlxRpmData* set = doc.GetData(0);
    EXPECT_EQ(set->GetAbscissaArray(), (std::vector<double>{10.0, 12.5, 15.0, 17.5}));
    ASSERT_EQ(set->GetRowCount(), 2);
    EXPECT_NEAR(set->GetValue(1, 0), -20.0, 1e-9);
    EXPECT_NEAR(set->GetValue(1, 1), -40.0, 1e-9);
    EXPECT_EQ(set->GetValue(1, 2), CTlxWaterFallDoc::kMissingLevel);
    EXPECT_EQ(set->GetValue(1, 3), CTlxWaterFallDoc::kMissingLevel);
    EXPECT_NEAR(set->GetValue(0, 3), 0.0, 1e-9);
}

TEST_F(WaterfallFiles, AMissingFileStopsWithItsMessageAndNoRecords)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    ufgen::RunUp run = SmallRun(3);
    run.rpms = {1000.0};
    run.points = {Point(12, true, {{0, 1.0, 0.0}})};
    const QString first = QDir(env.tempPath()).filePath(QStringLiteral("first.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(first, run).ok());
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("gone.unv"));
    const QString third = QDir(env.tempPath()).filePath(QStringLiteral("third.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(third, run).ok());

    CExtUFDaqProject project(QStringLiteral("External"));
    project.GetFileList().Add(first);
    project.GetFileList().Add(missing);
    project.GetFileList().Add(third);
    doc.m_bOctaveBand = 0;
    ShowStatus(doc.SetProject(&project));
    EXPECT_EQ(doc.m_nRpmSkip, 0);
    EXPECT_TRUE(doc.m_ufSubsystems.empty());
    EXPECT_EQ(doc.GetDataCount(), 1) << "the sets read before stay";
    EXPECT_EQ(doc.GetData(0)->GetRowCount(), 1) << "the third file is not read";
    const auto messages = env.ui().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].contains(missing)) << messages[0].toStdString();
    EXPECT_EQ(messages[1], QStringLiteral("The universal files could not be read."));
    EXPECT_FALSE(env.progress().Visible());
}

// A cancel before the first file, while the first or while the second file
// is read keeps no set and shows no failure (the progress display tells of
// the cancel); with no step left to cancel the import completes.
TEST_F(WaterfallFiles, ACancelledImportKeepsNothingAndSaysNoFailure)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    ufgen::RunUp run = SmallRun(3);
    run.rpms = {1000.0, 2000.0};
    run.points = {Point(12, true, {{0, 1.0, 0.0}})};
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("one.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(path, run).ok());
    CExtUFDaqProject project(QStringLiteral("External"));
    project.GetFileList().Add(path);
    project.GetFileList().Add(path);
    // The bar takes 100 steps a file: a cancel before the first, inside it,
    // between the two, inside the second, and none (-1).
    for (const int cancelAfter : {0, 50, 100, 150, -1}) {
        SCOPED_TRACE(cancelAfter);
        env.ui().Clear();
        CRecordingProgressSink progress;
        progress.CancelAfter(cancelAfter);
        const CScopedHook scoped = InstallHook(SetProgressSink, &progress);
        CTlxWaterFallDoc fresh;
        fresh.m_bOctaveBand = 0;
        ShowStatus(fresh.SetProject(&project));
        EXPECT_EQ(fresh.WasCancelled(), cancelAfter >= 0);
        EXPECT_EQ(fresh.GetDataCount(), cancelAfter >= 0 ? 0 : 1);
        EXPECT_TRUE(env.ui().Messages().empty());
        EXPECT_FALSE(progress.Visible());
    }
}

// ---------------------------------------------------------------- records and names

TEST(WaterfallRecords, NodesMatchTheFirstSetOfTheirNumberOrderedByFile)
{
    CTlxWaterFallDoc doc;
    doc.m_bOctaveBand = 0;
    AddSet(doc, QStringLiteral("00012-ABC"), 1, {1.0}, {}, 1);
    AddSet(doc, QStringLiteral("00012-XYZ"), 1, {1.0}, {}, 0);
    AddSet(doc, QStringLiteral("00003-A"), 1, {1.0}, {}, 0);
    doc.m_subsystems.Add(QStringLiteral("Dash"));
    doc.m_subsystems.Add(QStringLiteral("Empty"));
    doc.m_subsystems.Add(QStringLiteral("Roof"));
    doc.BuildUfSubsystems([](const QString& name, std::vector<int>& nodes) {
        nodes.clear();
        if (name == QStringLiteral("Dash"))
            nodes = {12, 99, 3};
        else if (name == QStringLiteral("Empty"))
            nodes = {98};
        else
            nodes = {12};
    });
    ASSERT_EQ(doc.m_ufSubsystems.size(), 2u) << "a subsystem without sets makes no record";
    const TAG_UFSUBSYSTEM& dash = doc.m_ufSubsystems[0];
    EXPECT_EQ(dash.name, QStringLiteral("Dash"));
    EXPECT_EQ(dash.fileIndex, (std::vector<int>{0, 1}));
    EXPECT_EQ(dash.node, (std::vector<int>{3, 12}));
    EXPECT_EQ(dash.dataIndex, (std::vector<int>{2, 0}));
    EXPECT_EQ(doc.m_ufSubsystems[1].name, QStringLiteral("Roof"));
    EXPECT_EQ(doc.m_ufSubsystems[1].dataIndex, (std::vector<int>{0})) << "00012-XYZ is never matched";
}

TEST(WaterfallRecords, DisplayNamesCountPointsPerFile)
{
    CTlxWaterFallDoc doc;
    doc.m_bOctaveBand = 0;
    const int files[] = {0, 0, 0, 2, 2};
    for (int i = 0; i < 5; ++i)
        AddSet(doc, Sprintf(QStringLiteral("%05d-U"), {i + 1}), 1, {1.0}, {}, files[i]);
    AddSet(doc, QStringLiteral("00042-U"), 1, {1.0}, {}, 0);
    doc.m_subsystems.Add(QStringLiteral("Dash Panel"));
    doc.BuildUfSubsystems([](const QString&, std::vector<int>& nodes) { nodes = {4, 1, 5, 2, 3}; });
    const QString expected[] = {QStringLiteral("Dash Panel-01-LP#1"), QStringLiteral("Dash Panel-01-LP#2"),
                                QStringLiteral("Dash Panel-01-LP#3"), QStringLiteral("Dash Panel-03-LP#1"),
                                QStringLiteral("Dash Panel-03-LP#2")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(doc.GetUfDataName(i), expected[i]) << i;
    EXPECT_TRUE(doc.GetUfDataName(5).isEmpty());
    EXPECT_EQ(doc.GetDisplayName(3), expected[3]);
}

// ---------------------------------------------------------------- demo narrow band

// The demo project, open as the open project document with its providers
// (the node lookup asks the open project's sensor assignment), and its
// external DAQ project; all put back when it goes. The demo shared by the
// tests, whose files are checked to be as made when it goes; a test that
// writes into the demo's files makes one of its own.
struct OpenDemoWithExternalProject {
    enum Files { Shared, OfItsOwn };
    explicit OpenDemoWithExternalProject(Files files = Shared) : shared(files == Shared)
    {
        const QString path =
            shared ? testing_support::SharedDemo().path
                   : demo::MakeDemoProjectFile(env.tempPath(), testing_support::TestDataPath("/models/small_car.xml"));
        opened = file.OnOpenDocument(path);
        providers.Install(SetOpenProjectDocument, &file);
        InstallOpenProjectProviders(&providers);
        root = file.GetProject();
        for (int i = 0; opened && i < root->GetProjectCount(); ++i)
            if (auto* p = dynamic_cast<CExtUFDaqProject*>(root->GetProjectAt(i)))
                externals.push_back(p);
    }
    ~OpenDemoWithExternalProject()
    {
        providers.RestoreAll();
        file.OnCloseDocument();
        if (shared)
            testing_support::ExpectSharedDemoAsMade();
    }

    testing_support::TestEnvironment env;
    const bool shared;
    CVARNODoc file;
    bool opened = false;
    CVARNOProject* root = nullptr;
    std::vector<CExtUFDaqProject*> externals;
    CHookInstallations providers;
};

TEST(WaterfallNarrowBand, DemoExternalProjectGivesASetPerPointWithTheRunUpRows)
{
    OpenDemoWithExternalProject demo;
    ASSERT_TRUE(demo.opened);
    testing_support::TestEnvironment& env = demo.env;
    const std::vector<CExtUFDaqProject*>& externals = demo.externals;
    ASSERT_EQ(externals.size(), 1u);
    const QStringList files = externals[0]->GetFileList().Names();
    ASSERT_EQ(files.size(), 2);
    for (const QString& f : files)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    {
        CTlxWaterFallDoc doc;
        doc.m_bOctaveBand = 0;
        ShowStatus(doc.SetProject(externals[0]));
        EXPECT_TRUE(env.ui().Messages().empty());
        EXPECT_TRUE(doc.GetTitleText(QStringLiteral("Demo")).endsWith(QStringLiteral("Narrow Band")));
        // Two points in the cabin and two on the first source.
        ASSERT_EQ(doc.GetDataCount(), 4);
        ASSERT_EQ(doc.m_ufSubsystems.size(), 2u);
        for (const TAG_UFSUBSYSTEM& record : doc.m_ufSubsystems)
            EXPECT_EQ(record.node.size(), 2u) << record.name.toStdString();
        // As dense as the DAQ project's run-up: 1000 to 6000 RPM by 50.
        std::vector<double> rpms;
        for (int row = 0; row <= 100; ++row)
            rpms.push_back(1000.0 + 50.0 * row);
        const CTlxRpmData* cabin = nullptr;
        for (int i = 0; i < doc.GetDataCount(); ++i) {
            EXPECT_EQ(doc.GetData(i)->GetRpmArray(), rpms) << doc.GetDisplayName(i).toStdString();
            if (doc.GetData(i)->GetName().startsWith(QStringLiteral("00001-")))
                cabin = doc.GetData(i);
        }
        ASSERT_NE(cabin, nullptr);
        EXPECT_EQ(cabin->GetKind(), CTlxWaterFallDoc::kPressure);
        ASSERT_EQ(cabin->GetPointCount(), 400);
        EXPECT_DOUBLE_EQ(cabin->GetAbscissa(100), 125.0);
        // Every line holds the background 0.002 x (RPM / 1000)^1.5 x
        // (100 / f)^0.75 Pa (f at least 20 Hz), added as energy to the
        // lines and orders on it: 0.05 + 0.02 x RPM / 1000 Pa at 125 Hz,
        // order 2 of 0.05 x (0.3 + 0.3 x RPM / 1000) Pa (100 Hz at 3000 RPM).
        const struct {
            int row;
            int line;
            double pa;
        } levels[] = {
            {0, 100, std::hypot(0.07, 0.002 * std::pow(0.8, 0.75))},                       // 125 Hz, 1000 RPM
            {100, 100, std::hypot(0.17, 0.002 * std::pow(6.0, 1.5) * std::pow(0.8, 0.75))}, // 125 Hz, 6000 RPM
            {40, 80, std::hypot(0.06, 0.002 * std::pow(3.0, 1.5))},                        // order 2, 3000 RPM
            {0, 0, 0.002 * std::pow(5.0, 0.75)},                                            // 0 Hz: background alone
        };
        for (const auto& c : levels)
            EXPECT_NEAR(cabin->GetValue(c.row, c.line), 20.0 * std::log10(c.pa / 2e-5), 2e-3)
                << "row " << c.row << ", line " << c.line;
        // By default every row of the run-up is drawn, up to 6000 RPM.
        EXPECT_EQ(doc.m_nRpmSkip, 0);
        const waterfall::ChartData drawn = waterfall::FillChartData(*cabin, doc.m_nRpmSkip, false, false, 0.0, 0.0);
        ASSERT_EQ(drawn.rows.size(), 101u);
        EXPECT_EQ(drawn.rows.back(), 100);
        EXPECT_TRUE(drawn.hasLevels);
    }
}

// The cabin microphones of the demo's external project with a units label
// other than "Pa" (as some recorders write pressure): the points of the
// acoustic cabin are sound pressure levels all the same, and the
// accelerometers of the source hold acceleration.
TEST(WaterfallNarrowBand, AcousticSubsystemPointsArePressureWhateverTheirUnitsLabel)
{
    // The test rewrites the external project's files.
    OpenDemoWithExternalProject demo(OpenDemoWithExternalProject::OfItsOwn);
    ASSERT_TRUE(demo.opened);
    ASSERT_FALSE(demo.externals.empty());
    CVARNOProject* root = demo.root;
    CExtUFDaqProject* external = demo.externals.back();
    ASSERT_TRUE(root->IsAcoustic(root->GetTargetSubsystem()));
    for (const QString& name : external->GetFileList().Names()) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        text.replace("Pa                  ", "N/m^2               ");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    {
        CTlxWaterFallDoc doc;
        doc.m_bOctaveBand = 0;
        ShowStatus(doc.SetProject(external));
        ASSERT_EQ(doc.GetDataCount(), 4);
        int microphones = 0;
        for (int i = 0; i < doc.GetDataCount(); ++i) {
            const CTlxRpmData* set = doc.GetData(i);
            const int node = set->GetName().section(u'-', 0, 0).toInt();
            SCOPED_TRACE(set->GetName().toStdString());
            if (node == 1 || node == 2) {
                ++microphones;
                EXPECT_EQ(set->GetKind(), CTlxWaterFallDoc::kPressure);
                EXPECT_FALSE(set->IsAcceleration());
                EXPECT_TRUE(doc.GetDisplayName(i).startsWith(root->GetTargetSubsystem()));
            } else {
                EXPECT_EQ(set->GetKind(), CTlxWaterFallDoc::kVelocity);
                EXPECT_TRUE(set->IsAcceleration()) << "the source's points hold acceleration";
            }
            if (node == 1) {
                // 0.07 Pa at 125 Hz and 1000 RPM and the background of 0.002 x
                // (100 / 125)^0.75 Pa there, added as energies.
                EXPECT_NEAR(set->GetValue(0, 100), 20.0 * std::log10(std::hypot(0.07, 0.002 * std::pow(0.8, 0.75)) / 2e-5), 2e-3);
            }
            if (node == 11) {
                // 0.3 + 0.1 x 1000 / 1000 = 0.4 m/s2 at 125 Hz and the
                // background of 0.02 x (100 / 125)^0.5 m/s2.
                EXPECT_NEAR(set->GetValue(0, 100), 20.0 * std::log10(std::hypot(0.4, 0.02 * std::sqrt(0.8))), 2e-3);
            }
        }
        EXPECT_EQ(microphones, 2);
    }
}

// ---------------------------------------------------------------- octave band

// The demo project shared by the tests, opened, with its first DAQ
// project; closed when it goes, and its files checked to be as made.
struct OpenDemo {
    OpenDemo()
    {
        opened = file.OnOpenDocument(testing_support::SharedDemo().path);
        root = file.GetProject();
        daq = opened && root ? root->GetDaqProject(0) : nullptr;
    }
    ~OpenDemo()
    {
        file.OnCloseDocument();
        testing_support::ExpectSharedDemoAsMade();
    }

    testing_support::TestEnvironment env;
    CVARNODoc file;
    bool opened = false;
    CVARNOProject* root = nullptr;
    CDaqProject* daq = nullptr;
};

TEST(WaterfallOctaveBand, DemoProjectSetsAreLevelsOfTheAveragedData)
{
    OpenDemo demo;
    ASSERT_TRUE(demo.opened);
    CVARNOProject* root = demo.root;
    CDaqProject* daq = demo.daq;
    ASSERT_NE(daq, nullptr);

    {
        CTlxWaterFallDoc doc;
        ShowStatus(doc.SetProject(daq));
        EXPECT_EQ(doc.GetProjectName(), daq->GetName());
        ASSERT_GT(doc.GetDataCount(), 1);
        const int target = doc.GetCurrentDataIndex();
        ASSERT_GE(target, 0);
        CTlxRpmData* cabin = doc.GetData(target);
        EXPECT_EQ(cabin->GetName(), QStringLiteral("Cabin"));
        EXPECT_EQ(cabin->GetKind(), 2);
        for (int i = 0; i < doc.GetDataCount(); ++i) {
            const CTlxRpmData* set = doc.GetData(i);
            EXPECT_EQ(set->GetKind(), root->IsAcoustic(set->GetName()) ? 2 : 1) << set->GetName().toStdString();
        }

        // The target's averages over the same range, turned into dB by hand.
        CRPMOptions options;
        options.SetMode(CRPMOptions::kRangeMode);
        options.SetStartRpm(static_cast<float>(doc.m_nRpmMin));
        options.SetEndRpm(static_cast<float>(doc.m_nRpmMax));
        options.SetRpmStep(static_cast<float>(doc.m_nRpmStep));
        auto* averaged = dynamic_cast<CZuRpmFunc*>(daq->AverageExperimentData(QStringLiteral("Cabin"), FALSE, &options));
        ASSERT_NE(averaged, nullptr);
        ASSERT_GT(averaged->GetRpmCount(), 0);
        ASSERT_EQ(cabin->GetPointCount(), averaged->GetFreqCount());
        ASSERT_EQ(cabin->GetRpmArray(), averaged->GetRpmArray());
        // The demo samples fast enough for all its analysis bands, up to
        // the 5000 Hz of its acquisition settings: no cell of a measured
        // subsystem is missing, the last band included.
        const COctaveManagerEx* bands = daq->GetOctaveManagerEx();
        ASSERT_EQ(cabin->GetPointCount(), bands->GetFreqCount());
        EXPECT_DOUBLE_EQ(bands->GetFreq(bands->GetFreqCount() - 1), 5000.0);
        for (int i = 0; i < doc.GetDataCount(); ++i) {
            const CTlxRpmData* set = doc.GetData(i);
            SCOPED_TRACE(set->GetName().toStdString());
            for (int r = 0; r < set->GetRowCount(); ++r)
                for (int j = 0; j < set->GetPointCount(); ++j)
                    EXPECT_NE(set->GetValue(r, j), CTlxWaterFallDoc::kMissingLevel) << r << ' ' << j;
        }
        // The project keeps only its last average: copy it before loading again.
        const std::vector<double> rpms = averaged->GetRpmArray();
        std::vector<std::vector<double>> values(rpms.size());
        for (std::size_t r = 0; r < rpms.size(); ++r)
            for (int j = 0; j < averaged->GetFreqCount(); ++j)
                values[r].push_back(averaged->GetValue(static_cast<int>(r), j));
        averaged = nullptr;

        // Loaded again without the row check, every row is there.
        doc.m_dataSets.clear();
        ASSERT_TRUE(doc.LoadSubsystemRpmData(QStringLiteral("Cabin"), 2, options));
        cabin = doc.GetData(0);
        ASSERT_EQ(cabin->GetRpmArray(), rpms);
        for (int r = 0; r < cabin->GetRowCount(); ++r) {
            for (int j = 0; j < cabin->GetPointCount(); ++j) {
                const double v = values[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)];
                if (v > 0.0)
                    EXPECT_NEAR(cabin->GetValue(r, j), 20.0 * std::log10(v / 2e-5), 1e-9);
                else
                    EXPECT_EQ(cabin->GetValue(r, j), CTlxWaterFallDoc::kMissingLevel);
            }
        }
        EXPECT_FALSE(doc.LoadSubsystemRpmData(QStringLiteral("No Such Subsystem"), 1, options));

        // A range typed high to low is stored ordered and reloads.
        EXPECT_FALSE(doc.ApplyRpmRange(1000, 3000, 0)) << "a step of 0 over a range is refused";
        EXPECT_EQ(doc.m_nRpmMax, 6000);
        ASSERT_TRUE(doc.ApplyRpmRange(5000, 1000, 500));
        EXPECT_EQ(doc.m_nRpmMin, 1000);
        EXPECT_EQ(doc.m_nRpmMax, 5000);
        EXPECT_EQ(doc.m_nRpmStep, 500);
        EXPECT_GE(doc.GetCurrentDataIndex(), 0);
        options.SetStartRpm(1000.0f);
        options.SetEndRpm(5000.0f);
        options.SetRpmStep(500.0f);
        doc.m_dataSets.clear();
        ASSERT_TRUE(doc.LoadSubsystemRpmData(QStringLiteral("Cabin"), 2, options));
        EXPECT_EQ(doc.GetData(0)->GetRpmArray(),
                  (std::vector<double>{1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000}));
    }
}

// A cancelled first load keeps no set; a cancelled reload over a new RPM
// range keeps the range and the sets of before, at the start, in the middle
// and before the last subsystem.
TEST(WaterfallOctaveBand, ACancelledLoadKeepsWhatWasThereBefore)
{
    OpenDemo demo;
    ASSERT_TRUE(demo.opened);
    CDaqProject* daq = demo.daq;
    ASSERT_NE(daq, nullptr);
    const int subsystems = demo.root->GetModelSubsystemTable()->GetCount();
    ASSERT_GE(subsystems, 3);
    {
        CRecordingProgressSink progress;
        progress.CancelAfter(1);
        const CScopedHook scoped = InstallHook(SetProgressSink, &progress);
        CTlxWaterFallDoc doc;
        ShowStatus(doc.SetProject(daq));
        EXPECT_TRUE(doc.WasCancelled());
        EXPECT_EQ(doc.GetDataCount(), 0);
        EXPECT_FALSE(progress.Visible());
    }
    CTlxWaterFallDoc doc;
    ShowStatus(doc.SetProject(daq));
    ASSERT_FALSE(doc.WasCancelled());
    ASSERT_GT(doc.GetDataCount(), 1);
    const int minimum = doc.m_nRpmMin, maximum = doc.m_nRpmMax, step = doc.m_nRpmStep;
    std::vector<const CTlxRpmData*> sets;
    for (int i = 0; i < doc.GetDataCount(); ++i)
        sets.push_back(doc.GetData(i));
    const int current = doc.GetCurrentDataIndex();
    for (const int cancelAfter : {0, subsystems / 2, subsystems - 1}) {
        SCOPED_TRACE(cancelAfter);
        CRecordingProgressSink progress;
        progress.CancelAfter(cancelAfter);
        const CScopedHook scoped = InstallHook(SetProgressSink, &progress);
        EXPECT_TRUE(doc.ApplyRpmRange(minimum, minimum + 2 * step, step));
        EXPECT_TRUE(doc.WasCancelled());
        EXPECT_EQ(doc.m_nRpmMin, minimum);
        EXPECT_EQ(doc.m_nRpmMax, maximum);
        EXPECT_EQ(doc.m_nRpmStep, step);
        ASSERT_EQ(doc.GetDataCount(), static_cast<int>(sets.size()));
        for (int i = 0; i < doc.GetDataCount(); ++i)
            EXPECT_EQ(doc.GetData(i), sets[static_cast<std::size_t>(i)]);
        EXPECT_EQ(doc.GetCurrentDataIndex(), current);
    }
    ASSERT_TRUE(doc.ApplyRpmRange(minimum, minimum + 2 * step, step));
    EXPECT_FALSE(doc.WasCancelled());
    EXPECT_EQ(doc.m_nRpmMax, minimum + 2 * step);
}

TEST(WaterfallOctaveBand, OnlyRpmPointsWithinTheMeasuredRunUpMakeRows)
{
    OpenDemo demo;
    ASSERT_TRUE(demo.opened);
    CDaqProject* daq = demo.daq;
    ASSERT_NE(daq, nullptr);
    {
        CTlxWaterFallDoc doc;
        ShowStatus(doc.SetProject(daq));
        // The demo's run-up goes from 1000 to 6000 RPM.
        ASSERT_EQ(doc.m_nRpmMin, 1000);
        ASSERT_EQ(doc.m_nRpmMax, 6000);
        const int sets = doc.GetDataCount();
        ASSERT_GT(sets, 1);
        struct Case {
            int minimum, maximum, step;
            std::vector<double> rows; // empty: no set at all
        };
        const Case cases[] = {
            {8000, 9000, 50, {}},                            // wholly above the run-up
            {5000, 7000, 250, {5000, 5250, 5500, 5750, 6000}}, // partly above
            {500, 1500, 250, {1000, 1250, 1500}},            // partly below
            {6000, 6000, 0, {6000}},                         // the last measured RPM
            {6001, 6001, 0, {}},
        };
        for (const Case& c : cases) {
            ASSERT_TRUE(doc.ApplyRpmRange(c.minimum, c.maximum, c.step));
            if (c.rows.empty()) {
                EXPECT_EQ(doc.GetDataCount(), 0) << c.minimum << "-" << c.maximum;
                EXPECT_EQ(doc.GetCurrentData(), nullptr);
                EXPECT_EQ(doc.GetCurrentDataIndex(), -1);
                continue;
            }
            ASSERT_EQ(doc.GetDataCount(), sets) << c.minimum << "-" << c.maximum;
            for (int i = 0; i < doc.GetDataCount(); ++i)
                EXPECT_EQ(doc.GetData(i)->GetRpmArray(), c.rows)
                    << c.minimum << "-" << c.maximum << " " << doc.GetData(i)->GetName().toStdString();
        }
        // Back within the run-up the last row is the average at 6000 RPM,
        // not a repeat of an earlier one.
        ASSERT_TRUE(doc.ApplyRpmRange(5000, 6000, 1000));
        const CTlxRpmData* cabin = doc.GetData(doc.GetCurrentDataIndex());
        ASSERT_NE(cabin, nullptr);
        ASSERT_EQ(cabin->GetRowCount(), 2);
        bool differs = false;
        for (int j = 0; j < cabin->GetPointCount(); ++j)
            differs = differs || cabin->GetValue(0, j) != cabin->GetValue(1, j);
        EXPECT_TRUE(differs);
    }
}

// A range is evaluated at no more than CRPMOptions::kMaxRangePoints points:
// one that gives more is refused and changes nothing (the whole int range
// by 50 gives 85899346, 0 to 100000 by 1 one past the most); a range over
// the run-up (1000 to 6000 RPM) whose points all miss it says so, with the
// part of the run-up within it; a range beside the run-up holds no data.
TEST(WaterfallOctaveBand, ARangeOfMorePointsThanEvaluatedIsRefusedAndOneWhosePointsMissTheDataSaysSo)
{
    OpenDemo demo;
    ASSERT_TRUE(demo.opened);
    CTlxWaterFallDoc doc;
    ShowStatus(doc.SetProject(demo.daq));
    ASSERT_EQ(doc.m_nRpmMin, 1000);
    ASSERT_EQ(doc.m_nRpmMax, 6000);
    const int sets = doc.GetDataCount();
    ASSERT_GT(sets, 1);
    struct Refused {
        int minimum, maximum, step;
    };
    for (const Refused& r : {Refused{INT_MIN, INT_MAX, 50}, Refused{0, 100000, 1}, Refused{100000, 0, 1}}) {
        EXPECT_FALSE(doc.ApplyRpmRange(r.minimum, r.maximum, r.step)) << r.minimum << ' ' << r.maximum;
        EXPECT_EQ(doc.m_nRpmMin, 1000);
        EXPECT_EQ(doc.m_nRpmMax, 6000);
        EXPECT_EQ(doc.GetDataCount(), sets);
    }
    // The most points evaluated: 0 to 99999 by 1 lies over the run-up.
    EXPECT_EQ(CTlxWaterFallDoc::CheckRpmRange(0, 99999, 1), CRPMOptions::RangeFault::kNone);

    // 0, 7000, 14000: none within 1000 to 6000.
    ASSERT_TRUE(doc.ApplyRpmRange(0, 20000, 7000));
    EXPECT_EQ(doc.GetDataCount(), 0);
    EXPECT_EQ(testing_support::ToldTexts(doc.NoDataStatus()),
              (std::vector<QString>{QStringLiteral(
                  "No RPM point of the range lies where the checked experiments measured, from 1000 to 6000 RPM: a "
                  "step of 7000 RPM passes over them. The chart is empty; a smaller step finds them.")}));
    // 500 alone: within the range only 1000 to 3000 was measured.
    ASSERT_TRUE(doc.ApplyRpmRange(500, 3000, 5000));
    EXPECT_EQ(doc.GetDataCount(), 0);
    EXPECT_EQ(testing_support::ToldTexts(doc.NoDataStatus()),
              (std::vector<QString>{QStringLiteral(
                  "No RPM point of the range lies where the checked experiments measured, from 1000 to 3000 RPM: a "
                  "step of 5000 RPM passes over them. The chart is empty; a smaller step finds them.")}));
    ASSERT_TRUE(doc.ApplyRpmRange(8000, 9000, 50));
    EXPECT_EQ(testing_support::ToldIds(doc.NoDataStatus()), (std::vector<UINT>{WaterfallIds::NoDataInRange}));
    ASSERT_TRUE(doc.ApplyRpmRange(1000, 6000, 2500));
    EXPECT_EQ(doc.GetDataCount(), sets);
}

// ---------------------------------------------------------------- threads

namespace {

// Everything the narrow-band import keeps of a set, byte for byte.
std::string SetBytes(const CTlxWaterFallDoc& doc)
{
    std::string out;
    const auto add = [&out](const auto& value) {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    for (int i = 0; i < doc.GetDataCount(); ++i) {
        const CTlxRpmData* set = doc.GetData(i);
        out += set->GetName().toStdString() + '|';
        add(set->GetKind());
        add(set->GetFileIndex());
        add(set->IsAcceleration());
        for (int j = 0; j < set->GetPointCount(); ++j)
            add(set->GetAbscissa(j));
        for (int r = 0; r < set->GetRowCount(); ++r) {
            add(set->GetRpmArray()[static_cast<std::size_t>(r)]);
            out += set->GetRowName(r).toStdString() + '|';
            for (int j = 0; j < set->GetPointCount(); ++j)
                add(set->GetValue(r, j));
        }
    }
    return out;
}

// A run-up of several points whose file is split into many blocks.
ufgen::RunUp ThreadRun()
{
    ufgen::RunUp run = SmallRun(600);
    for (int k = 0; k < 12; ++k)
        run.rpms.push_back(1000.0 + 250.0 * k);
    for (int n = 1; n <= 4; ++n)
        run.points.push_back(Point(n, n == 4, {{n * 7, 0.5 * n, 0.25}, {300 + n, 0.01, 0.0}}));
    return run;
}

// The datasets of the run, RPM by RPM, point by point, each passed through
// edit (its running number and text).
std::string RunText(const ufgen::RunUp& run, const std::function<std::string(int, const std::string&)>& edit)
{
    std::string text;
    int k = 0;
    for (double rpm : run.rpms)
        for (const ufgen::Point& p : run.points)
            text += edit(k++, ufgen::Dataset58(run, p, rpm, 0));
    return text;
}

} // namespace

// The import on one thread and on four gives the same sets, the same
// answer and the same messages, also where the delimiter loop meets value
// lines that look like delimiters, where a dataset cannot be read, where
// datasets of one set differ in length and with "\r\n" line ends.
TEST_F(WaterfallFiles, OneThreadAndFourGiveTheSameSetsByteForByte)
{
    const ufgen::RunUp run = ThreadRun();
    ufgen::RunUp other = run;
    other.functionType = 3;
    const auto same = [](int, const std::string& text) { return text; };
    // Every third dataset is of a type not read, with a first value line
    // that starts like a delimiter: the loop takes it for one and so passes
    // over the dataset after it.
    const auto lookalike = [&](int k, const std::string& text) {
        if (k % 3)
            return text;
        return text
            + WithValues(ufgen::Dataset58(other, run.points[0], 999.0, 0), 2,
                         "    -1.00000E+00  2.00000E+00\n  1.00000E+00\n");
    };
    // A dataset in the last third has values of a form that is not read.
    const auto unreadable = [&](int k, const std::string& text) {
        return k == 35 ? WithValues(text, 4, "  1.00000E+00  0.00000E+00\n") : text;
    };
    // Every fifth dataset is shorter, the first of one set among them: rows
    // as long as their set and rows longer or shorter.
    ufgen::RunUp shortRun = run;
    shortRun.lineCount = 400;
    const auto shorter = [&](int k, const std::string& text) {
        if (k % 5)
            return text;
        const std::size_t points = run.points.size();
        return ufgen::Dataset58(shortRun, run.points[static_cast<std::size_t>(k) % points],
                                run.rpms[static_cast<std::size_t>(k) / points], 0);
    };
    const auto crlf = [](int, const std::string& text) {
        std::string out;
        for (char c : text)
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    struct Case {
        const char* name;
        std::function<std::string(int, const std::string&)> edit;
        bool ok;
    };
    const std::vector<Case> cases = {{"plain", same, true},
                                     {"lookalike", lookalike, true},
                                     {"unreadable", unreadable, false},
                                     {"shorter", shorter, true},
                                     {"crlf", crlf, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = RunText(run, c.edit);
        ASSERT_GT(text.size(), std::size_t(200) << 10) << "large enough for many blocks";
        // Two files: the second the first's datasets at other RPMs.
        ufgen::RunUp later = run;
        for (double& rpm : later.rpms)
            rpm += 100.0;
        const QStringList files = {Write(QStringLiteral("%1-1.unv").arg(c.name), text),
                                   Write(QStringLiteral("%1-2.unv").arg(c.name), RunText(later, same))};
        std::string bytes[2];
        std::vector<QString> messages[2];
        for (int t = 0; t < 2; ++t) {
            CScopedHook threadCount = InstallHook(SetUFReadThreadCount, t == 0 ? 1 : 4);
            CTlxWaterFallDoc fresh;
            fresh.m_bOctaveBand = 0;
            env.ui().Clear();
            EXPECT_EQ(Shown(fresh.ImportFileList(files)), c.ok);
            threadCount.Restore();
            bytes[t] = SetBytes(fresh);
            messages[t] = env.ui().Messages();
            EXPECT_EQ(fresh.GetDataCount(), 4);
        }
        EXPECT_EQ(messages[0], messages[1]);
        EXPECT_EQ(messages[0].empty(), c.ok);
        EXPECT_TRUE(bytes[0] == bytes[1]) << "the sets differ";
    }
}

namespace {

// Cancels once the text of the given set name has been shown.
class CancelAtSetSink : public CRecordingProgressSink {
public:
    explicit CancelAtSetSink(QString name) : m_name(std::move(name)) {}
    void SetText(const QString& text) override
    {
        CRecordingProgressSink::SetText(text);
        m_cancelled = m_cancelled || text.contains(m_name);
    }
    bool IsCancelled() const override { return m_cancelled; }

private:
    QString m_name;
    bool m_cancelled = false;
};

} // namespace

// A cancel in the middle of a file stops the import on one thread and on
// four alike: nothing kept, no message.
TEST_F(WaterfallFiles, ACancelInsideAFileStopsOnOneThreadAndOnFour)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    const ufgen::RunUp run = ThreadRun();
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("cancel.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(path, run).ok());
    CExtUFDaqProject project(QStringLiteral("External"));
    project.GetFileList().Add(path);
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        CScopedHook threadCount = InstallHook(SetUFReadThreadCount, threads);
        env.ui().Clear();
        // The third point's set is made after the first RPM's datasets.
        CancelAtSetSink progress(QStringLiteral("00003-"));
        const CScopedHook scoped = InstallHook(SetProgressSink, &progress);
        CTlxWaterFallDoc fresh;
        fresh.m_bOctaveBand = 0;
        ShowStatus(fresh.SetProject(&project));
        threadCount.Restore();
        EXPECT_TRUE(fresh.WasCancelled());
        EXPECT_EQ(fresh.GetDataCount(), 0);
        EXPECT_TRUE(env.ui().Messages().empty());
        EXPECT_FALSE(progress.Visible());
    }
}

namespace {

// Records, at every text, the step the bar stood at, and at every cancel
// question the step reached.
class StepRecordingSink : public CRecordingProgressSink {
public:
    void SetText(const QString& text) override
    {
        CRecordingProgressSink::SetText(text);
        m_textSteps.push_back(Steps());
    }
    bool IsCancelled() const override
    {
        m_askedAt.insert(Steps());
        return false;
    }
    const std::vector<int>& TextSteps() const { return m_textSteps; }
    const std::set<int>& AskedAt() const { return m_askedAt; }

private:
    std::vector<int> m_textSteps;
    mutable std::set<int> m_askedAt;
};

} // namespace

// The progress of a narrow-band import names the file being read above
// every set it makes, and its bar moves through each file as the reading
// does (100 steps a file), on one thread and on four.
TEST_F(WaterfallFiles, TheProgressNamesTheFileAndMovesWithTheReading)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    const ufgen::RunUp run = ThreadRun();
    const QString first = QDir(env.tempPath()).filePath(QStringLiteral("first.unv"));
    const QString second = QDir(env.tempPath()).filePath(QStringLiteral("second.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(first, run).ok());
    ufgen::RunUp other = run;
    for (ufgen::Point& p : other.points)
        p.node += 10;
    ASSERT_TRUE(ufgen::WriteRunUp(second, other).ok());
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        CScopedHook threadCount = InstallHook(SetUFReadThreadCount, threads);
        StepRecordingSink progress;
        const CScopedHook scoped = InstallHook(SetProgressSink, &progress);
        CTlxWaterFallDoc fresh;
        const bool done = Shown(fresh.ImportFileList({first, second}));
        threadCount.Restore();
        ASSERT_TRUE(done);
        ASSERT_EQ(fresh.GetDataCount(), 8);
        EXPECT_EQ(progress.Lower(), 0);
        EXPECT_EQ(progress.Upper(), 200);
        EXPECT_EQ(progress.Steps(), 200);
        // Every text names its file; a set's name comes below it.
        const std::vector<QString>& texts = progress.Texts();
        ASSERT_EQ(texts.size(), 2U + 8U);
        int sets = 0;
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const int step = progress.TextSteps()[k];
            const QString file = step < 100 ? QStringLiteral("first.unv") : QStringLiteral("second.unv");
            EXPECT_TRUE(texts[k].startsWith(QStringLiteral("Importing Universal File[") + file + QStringLiteral("]...")))
                << texts[k].toStdString();
            if (texts[k].contains(u'\n')) {
                ++sets;
                EXPECT_TRUE(texts[k].section(u'\n', 1).startsWith(QStringLiteral("000"))) << texts[k].toStdString();
            }
        }
        EXPECT_EQ(sets, 8);
        EXPECT_EQ(progress.TextSteps().front(), 0) << "the bar starts empty";
        // The bar stood between the ends of each file while it was read.
        const auto within = [&](int lo, int hi) {
            return std::any_of(progress.AskedAt().begin(), progress.AskedAt().end(),
                               [&](int s) { return s > lo && s < hi; });
        };
        EXPECT_TRUE(within(0, 100));
        EXPECT_TRUE(within(100, 200));
    }
}

// Values read as single precision are held as such: four bytes a level,
// the levels as the file gives them to single precision.
TEST_F(WaterfallFiles, SinglePrecisionValuesAreHeldInFourBytes)
{
    ufgen::RunUp run = SmallRun(8);
    run.rpms = {1000.0, 2000.0, 3000.0};
    run.points = {Point(12, true, {{2, 1.0, 0.0}, {5, 0.02, 0.0}}), Point(3, false, {{1, 0.5, 0.0}})};
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("single.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(path, run).ok());
    ASSERT_TRUE(Shown(doc.ImportFileList({path})));
    ASSERT_EQ(doc.GetDataCount(), 2);
    for (int i = 0; i < doc.GetDataCount(); ++i) {
        const CTlxRpmData* set = doc.GetData(i);
        EXPECT_TRUE(set->IsSingle());
        EXPECT_EQ(set->GetLevelBytes(), 3U * 8U * sizeof(float));
    }
    const CTlxRpmData* cabin = doc.GetData(0);
    // 20 log10(1 / 2E-5) and 20 log10(0.02 / 2E-5) = 60 dB, to float.
    EXPECT_EQ(cabin->GetValue(2, 2), static_cast<double>(static_cast<float>(k1Pa)));
    EXPECT_EQ(cabin->GetValue(2, 5), static_cast<double>(static_cast<float>(20.0 * std::log10(0.02 / 2e-5))));
    EXPECT_EQ(cabin->GetValue(0, 0), CTlxWaterFallDoc::kMissingLevel) << "a missing level stays missing";
}

// The narrow-band import shows nothing itself: it gives its messages back,
// in order and each in a plain box, to be shown once the progress has
// closed; the file loop and the scan of one file give theirs the same way.
TEST_F(WaterfallFiles, TheImportGivesItsMessagesBack)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    ufgen::RunUp run = SmallRun(3);
    run.rpms = {1000.0};
    run.points = {Point(12, true, {{0, 1.0, 0.0}})};
    const QString first = QDir(env.tempPath()).filePath(QStringLiteral("first.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(first, run).ok());
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("gone.unv"));
    CExtUFDaqProject project(QStringLiteral("External"));
    project.GetFileList().Add(first);
    project.GetFileList().Add(missing);

    doc.m_bOctaveBand = 0;
    const CoreStatus imported = doc.SetProject(&project);
    EXPECT_TRUE(env.ui().Calls().empty()) << "the import showed a message itself";
    EXPECT_FALSE(env.progress().Visible());
    EXPECT_FALSE(imported.ok());
    EXPECT_FALSE(doc.WasCancelled());
    EXPECT_EQ(doc.GetDataCount(), 1) << "the sets read before stay";
    ShowStatus(imported);
    ASSERT_EQ(env.ui().Calls().size(), 2u);
    EXPECT_EQ(env.ui().Calls()[0].text, QStringLiteral("The universal file was not found.\n%1").arg(missing));
    EXPECT_EQ(env.ui().Calls()[0].type, UINT(MB_OK));
    EXPECT_EQ(env.ui().Calls()[1].text, QStringLiteral("The universal files could not be read."));
    EXPECT_EQ(env.ui().Calls()[1].type, UINT(MB_OK));

    // A file error of one file: its message alone; the import adds that it failed.
    env.ui().Clear();
    CTlxWaterFallDoc fresh;
    fresh.m_bOctaveBand = 0;
    const CoreStatus scanned = fresh.ScanUniversalFile(missing, 0);
    EXPECT_TRUE(env.ui().Calls().empty()) << "the scan showed a message itself";
    EXPECT_FALSE(scanned.ok());
    EXPECT_EQ(scanned.Text(),
              QStringLiteral("File ERR(%1): Importing file [%2].").arg(int(CFileException::fileNotFound)).arg(missing));
    EXPECT_TRUE(scanned.FollowOn().empty());
}
