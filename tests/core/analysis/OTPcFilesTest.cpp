// Order-tracking power contributions: the conversion of an order
// multi-vector function into an order table, and the text files of the
// contributions into a cavity and of the SPL by single input, checked byte
// for byte.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/OTConv.h"
#include "core/analysis/OTPcCreator.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqProject.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cmath>
#include <limits>
#include <numbers>
#include <memory>
#include <vector>

using analysis_test::ChainProject;
using testing_support::TestEnvironment;

namespace {

using analysis_test::kInf;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Lines joined with CR LF.
QByteArray Lines(std::initializer_list<const char*> lines)
{
    QByteArray text;
    for (const char* line : lines)
        text += QByteArray(line) + "\r\n";
    return text;
}

// ---------------------------------------------------------------- conversion

TEST(OTConv, EachValueGoesIntoTheBandOfItsOrderFrequency)
{
    const COctaveManagerEx bands(0, 40.0, 250.0); // 40, 50, 63, 80, 100, 125, 160, 200, 250 Hz
    ASSERT_EQ(bands.GetFreqCount(), 9);
    CMElement parent(QStringLiteral("Parent"), nullptr, 0);
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("Order#2"));
    columns->Add(QStringLiteral("Order#4"));
    COTMultiVecFunc source(QStringLiteral("Input Power"), columns, 2, &parent, ElementKind::OrderResponse);
    source.SetSubsystemName(QStringLiteral("S1"));
    source.SetOrderList(COrderList{2.0, 4.0});
    source.DataIndex(0) = 1500.0;
    source.DataIndex(1) = 3000.0;
    source.DataValue(0, 0) = 1.0;
    source.DataValue(1, 0) = 2.0;
    source.DataValue(0, 1) = 3.0;
    source.DataValue(1, 1) = 4.0;

    COTConv conv;
    conv.SetBandSet(&bands);
    conv.SetGearFactor(1.0f);
    std::unique_ptr<CZuOTFunc> table(conv.Convert(&source));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetName(), QStringLiteral("S1"));
    EXPECT_EQ(table->GetSubsystemName(), QStringLiteral("S1"));
    EXPECT_EQ(table->GetKind(), ElementKind::Energy);
    EXPECT_EQ(table->GetOwner(), &parent);
    ASSERT_EQ(table->GetOrderCount(), 2);
    // Order 2: 50 Hz (band 1) at 1500 RPM, 100 Hz (band 4) at 3000 RPM;
    // order 4: 100 Hz and 200 Hz (band 7).
    const std::vector<std::vector<std::vector<double>>> expected = {
        {{0, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 2, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 3, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 4, 0}}};
    for (int o = 0; o < 2; ++o) {
        const CZuRpmFunc* f = table->GetRpmFunc(o);
        ASSERT_EQ(f->GetRpmArray(), (std::vector<double>{1500.0, 3000.0}));
        ASSERT_EQ(f->GetFreqCount(), 9);
        for (int r = 0; r < 2; ++r)
            for (int b = 0; b < 9; ++b)
                EXPECT_EQ(f->GetValue(r, b), expected[o][r][b]) << "order " << o << " row " << r << " band " << b;
    }

    EXPECT_EQ(conv.Convert(nullptr), nullptr);
    EXPECT_EQ(conv.Convert(&parent), nullptr);
}

// ---------------------------------------------------------------- files

// An order-tracking analysis of the chain with orders 20 and 40 (gear
// factor 1) over two bands with a gap: [891, 1122) Hz around 1000 Hz and
// [1400, 1800) Hz around 1600 Hz, both solved on the model's 1000 Hz band.
// Order 20 runs at 3000 RPM (1000 Hz, band 0), 3600 RPM (1200 Hz, in the
// gap), 4500 RPM (1500 Hz, band 1) and 5000 RPM (1666 Hz, band 1).
class OTPcFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(chain.analytical);
        a = chain.analysis;
        a->SetProjectType(CAnalysisProject::kOrderTracking);
        a->SetDAQProjectID(daq->GetID());
        auto* bands = new COctaveManagerEx(BandType::kUserDefined);
        bands->AddFreqInfo(1000.0, 891.0, 1122.0, BandType::kUserDefined);
        bands->AddFreqInfo(1600.0, 1400.0, 1800.0, BandType::kUserDefined);
        a->SetOctaveManager(bands);
        a->SetBandIndexMap({0, 0});
        a->SetOrders(COrderList{20.0, 40.0});
        all.Add(QStringLiteral("S1-F"));
        all.Add(QStringLiteral("S2-F"));
        all.Add(QStringLiteral("S3-"));
        withoutS1.Add(QStringLiteral("S2-F"));
        withoutS1.Add(QStringLiteral("S3-"));
    }

    // The result data of order 20 with its SPL and power contributions into S3.
    CZuOTPcFunc* ContributionsIntoS3()
    {
        auto* data = new CZuOTResultData(chain.hybrid->GetSubsystemTable(), QString(), a, ElementKind::OtResultData, -1,
                                         0.0, 0.0);
        a->AddChild(data);
        auto* perOrder = new CZuRpmResultData(chain.hybrid->GetSubsystemTable(), QString(), data,
                                              ElementKind::RpmResultData, -1, 0.0, 0.0);
        for (double rpm : rpms)
            perOrder->AddRpmResult(rpm, new CHSEAResultData(chain.hybrid, a->GetOctaveManager(), QStringLiteral("R"),
                                                            nullptr, &a->GetBandIndexMap()));
        data->AddOrderResult(20.0, perOrder);

        const double freqs[] = {1000.0, 1600.0};
        CZuOTFunc* spl = CZuOTFunc::CreateOTFunc(QStringLiteral("SPL [S3-]"), ElementKind::Spl, data, QStringLiteral("S3-"),
                                                 freqs, 2, rpms.data(), 4, COrderList{20.0}, 1.0f);
        CZuRpmFunc* levels = spl->GetRpmFunc(0);
        levels->DataValue(0, 0) = 80.0;
        levels->DataValue(2, 1) = 60.0;
        levels->DataValue(3, 1) = 70.0;
        data->AddChild(spl);

        auto* pc = new CZuOTPcFunc(QStringLiteral("Power Contribution [S3-]"), data, CZuOTPcFunc::kKind);
        pc->SetSubsystemName(QStringLiteral("S3-"));
        auto* rows = new CZuRpmPcFunc(QStringLiteral("20"), pc, CZuOTPcFunc::kKind);
        // Powers in W by band: 3000 RPM S2 1 W and the input 3 W (25 %);
        // 4500 RPM S1 2 W and the input 2 W (50 %); 5000 RPM, a table
        // without S1: S2 1 W and the input 1 W (50 %).
        rows->AddRpmData(3000.0, Table(all, {{0.0, 1.0, 0.0, 3.0}, {0.0, 0.0, 0.0, 0.0}}));
        rows->AddRpmData(3600.0, Table(all, {{5.0, 5.0, 0.0, 5.0}, {5.0, 5.0, 0.0, 5.0}}));
        rows->AddRpmData(4500.0, Table(all, {{0.0, 0.0, 0.0, 0.0}, {2.0, 0.0, 0.0, 2.0}}));
        rows->AddRpmData(5000.0, Table(withoutS1, {{0.0, 0.0, 0.0}, {1.0, 0.0, 1.0}}));
        pc->AddOrder(20.0, rows);
        data->AddChild(pc);
        return pc;
    }
    // A power-contribution table of S3 over the two bands: powers[band][slot].
    CHSEAPowerContribution* Table(const CZuSubsystemTable& table, const std::vector<std::vector<double>>& powers)
    {
        auto* pc = new CHSEAPowerContribution(QStringLiteral("S3-"), &table, 2, nullptr);
        for (int b = 0; b < 2; ++b) {
            pc->DataIndex(b) = b == 0 ? 1000.0 : 1600.0;
            for (int k = 0; k <= table.GetCount(); ++k)
                pc->GetValuePtr(b, k, CHSEAPowerContribution::kPower) = powers[static_cast<std::size_t>(b)][static_cast<std::size_t>(k)];
        }
        pc->Recompute(-1);
        return pc;
    }

    // The SPL of S3 by single input of S1 (a shell) and S3 (a cavity), in
    // the SPL folder: order 20 at the four RPMs, order 40 at 3000 RPM
    // (2000 Hz, band 1), where S3 has no column.
    CZuOTMultiVecFunc* SplBySingleInput()
    {
        CSPLsFolder* folder = a->CreateSPLsFolder();
        auto* f = new CZuOTMultiVecFunc(QStringLiteral("SPL by Single Input [S3]"), folder, ElementKind::SplBySingleInput);
        f->SetSubsystemName(QStringLiteral("S3"));
        // Levels per RPM (band 0, band 1) of S1, then S3.
        const std::vector<std::vector<double>> order20 = {
            {60.0, 0.0, 60.0, 0.0}, {60.0, 60.0, 60.0, 60.0}, {0.0, 70.0, 0.0, 70.0}, {0.0, 0.0, kInf, kInf}};
        auto* first = new CZuRpmMultiVecFunc(QStringLiteral("20"), f, ElementKind::SplBySingleInput);
        for (std::size_t r = 0; r < rpms.size(); ++r)
            first->AddRpmData(rpms[r], Vector(first, {"S1", "S3"}, order20[r]));
        f->AddOrder(20.0, first);
        auto* second = new CZuRpmMultiVecFunc(QStringLiteral("40"), f, ElementKind::SplBySingleInput);
        second->AddRpmData(3000.0, Vector(second, {"S1"}, {0.0, 50.0}));
        f->AddOrder(40.0, second);
        folder->AddChild(f);
        return f;
    }
    // values: column by column, band by band.
    static CMultiVectorFunction* Vector(CMElement* parent, std::initializer_list<const char*> names,
                                       const std::vector<double>& values)
    {
        auto* columns = new CZuSubsystemTable;
        for (const char* n : names)
            columns->Add(QString::fromLatin1(n));
        auto* v = new CMultiVectorFunction(QStringLiteral("v"), columns, 2, parent, ElementKind::Spl);
        v->DataIndex(0) = 1000.0;
        v->DataIndex(1) = 1600.0;
        for (int c = 0; c < columns->GetCount(); ++c)
            for (int b = 0; b < 2; ++b)
                v->DataValue(b, c) = values[static_cast<std::size_t>(2 * c + b)];
        return v;
    }
    QString Path(const char* name) const { return QDir(env.tempPath()).filePath(QString::fromLatin1(name)); }

    TestEnvironment env;
    ChainProject chain{env.tempPath()};
    CDaqProject* daq = chain.root.AddDaqProject();
    CAnalysisProject* a = nullptr;
    const std::vector<double> rpms = {3000.0, 3600.0, 4500.0, 5000.0};
    CZuSubsystemTable all;
    CZuSubsystemTable withoutS1;
};

// The level of the power W alone in the cavity (V = 3.08 m3, intrinsic
// loss factor 0.005): its energy E = W / (2 pi f eta), p^2 = E rho c^2 / V
// with rho c^2 = 1.21 x 343^2 Pa, in dB re 20 uPa.
double LevelOfPower(double watts, double f)
{
    const double energy = watts / (2.0 * std::numbers::pi * f * 0.005);
    return 10.0 * std::log10(energy * 1.21 * 343.0 * 343.0 / 3.08 / 4e-10);
}

TEST_F(OTPcFiles, ContributionsIntoACavityFile)
{
    COTCavPcCreator creator;
    creator.SetSource(ContributionsIntoS3());
    // Order 40 has no contributions: its sections are left out.
    ASSERT_TRUE(creator.WriteTextFile(Path("cavity.txt")));
    const QString s2row0 = QString::asprintf("%.2f", LevelOfPower(1.0, 1000.0));
    const QString s1row2 = QString::asprintf("%.2f", LevelOfPower(2.0, 1600.0));
    const QString s2row3 = QString::asprintf("%.2f", LevelOfPower(1.0, 1600.0));
    EXPECT_EQ(s2row0, QStringLiteral("125.66"));
    const QByteArray expected =
        Lines({"##### AREA [dB] #####", "TYPE:1, ORDER:0\tS2-F\tS1-F", "3000\t20.00\t0.00", "3600\t----\t----",
               "4500\t0.00\t30.00", "5000\t35.00\t----", "", "##### AREA [%] #####", "TYPE:2, ORDER:0\tS2-F\tS1-F",
               "3000\t25.00\t0.00", "3600\t----\t----", "4500\t0.00\t50.00", "5000\t50.00\t----", "",
               "##### LINE [dB] #####", "TYPE:3, ORDER:0\tS2-F\tS1-F\tTotal"})
        + QStringLiteral("3000\t%1\t0.00\t%1\r\n3600\t----\t----\t0.00\r\n4500\t0.00\t%2\t%2\r\n5000\t%3\t----\t%3\r\n\r\n")
              .arg(s2row0, s1row2, s2row3)
              .toLatin1();
    EXPECT_EQ(ReadAll(Path("cavity.txt")), expected);

    // A contributor without a positive rate is 1E-10, not 0.
    ASSERT_TRUE(creator.CreateSection(1, 0));
    EXPECT_EQ(creator.GetColumns()[1]->GetValue(0), 1e-10);
    EXPECT_EQ(creator.GetColumns()[1]->GetValue(1), kInf);
    EXPECT_FALSE(creator.CreateSection(4, 0));
    EXPECT_FALSE(creator.CreateSection(1, 1));
}

TEST_F(OTPcFiles, ALineSectionWithoutADampedCavityHasNoLevels)
{
    // S3 loses its damping: its intrinsic loss factor is 0.
    CZuMatFunc* eta = chain.hybrid->GetEtaMatrix(1);
    double column = 0.0;
    for (int r = 0; r < 3; ++r)
        column += eta->DataValue(0, r, 2);
    eta->DataValue(0, 2, 2) -= column;
    COTCavPcCreator creator;
    creator.SetSource(ContributionsIntoS3());
    ASSERT_TRUE(creator.CreateSection(3, 0));
    const COTDataList& columns = creator.GetColumns();
    ASSERT_EQ(columns.GetSize(), 3);
    EXPECT_EQ(columns[0]->GetValue(0), kInf);
    EXPECT_EQ(columns[0]->GetValue(2), 0.0); // no power: 0.00 as before
    EXPECT_EQ(columns[2]->GetValue(0), 0.0); // the total has nothing
}

TEST_F(OTPcFiles, SplBySingleInputFilesPerInputAndGrouped)
{
    COTInPcCreator creator;
    creator.SetSource(SplBySingleInput());
    ASSERT_TRUE(creator.WriteTextFile(1, Path("inputs.txt")));
    // 60 + 60 dB: 10 log10(2 x 10^6) = 63.01; 70 + 70 dB: 73.01. A level of
    // 0.0 or a missing one counts nothing.
    EXPECT_EQ(ReadAll(Path("inputs.txt")),
              Lines({"##### LINE [dB] #####", "TYPE:1, ORDER:0\tS1\tS3\tTotal", "3000\t60.00\t60.00\t63.01",
                     "3600\t----\t----\t0.00", "4500\t70.00\t70.00\t73.01", "5000\t0.00\t----\t0.00", "",
                     "TYPE:1, ORDER:1\tS1\tS3\tTotal", "3000\t50.00\t----\t50.00", ""}));

    ASSERT_TRUE(creator.WriteTextFile(2, Path("grouped.txt")));
    EXPECT_EQ(ReadAll(Path("grouped.txt")),
              Lines({"##### LINE [dB] #####", "TYPE:2, ORDER:0\tST\tAC\tTotal", "3000\t60.00\t60.00\t63.01",
                     "3600\t0.00\t0.00\t0.00", "4500\t70.00\t70.00\t73.01", "5000\t0.00\t0.00\t0.00", "",
                     "TYPE:2, ORDER:1\tST\tAC\tTotal", "3000\t50.00\t0.00\t50.00", ""}));

    EXPECT_FALSE(creator.CreateSection(3, 0));
}

// The headline of a file that cannot be opened stays; the file and the
// system's reason are told below it.
TEST_F(OTPcFiles, AFileThatCannotBeOpenedIsSaidAndLeftUnwritten)
{
    COTInPcCreator creator;
    creator.SetSource(SplBySingleInput());
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("no/such/folder/out.txt"));
    EXPECT_FALSE(creator.WriteTextFile(1, path));
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], QStringLiteral("Faile to open file."));
    const QString detail = env.ui().Calls().back().detail;
    EXPECT_TRUE(detail.contains(QDir::toNativeSeparators(path))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << detail.toStdString();
    EXPECT_FALSE(QFile::exists(path));

    COTCavPcCreator cavity;
    cavity.SetSource(ContributionsIntoS3());
    EXPECT_FALSE(cavity.WriteTextFile(path));
    EXPECT_EQ(env.ui().Messages().size(), 2u);
}

TEST_F(OTPcFiles, AFileThatCannotBeWrittenIsSaidAndTheOldFileStays)
{
    const QString path = Path("full.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    COTInPcCreator inputs;
    inputs.SetSource(SplBySingleInput());
    COTCavPcCreator cavity;
    cavity.SetSource(ContributionsIntoS3());
    BOOL written = TRUE, cavityWritten = TRUE;
    {
        // The disk is full after 16 bytes: every file here is longer.
        testing_support::FileSizeLimit full(16);
        EXPECT_NO_THROW(written = inputs.WriteTextFile(1, path));
        EXPECT_NO_THROW(cavityWritten = cavity.WriteTextFile(path));
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(cavityWritten);
    ASSERT_EQ(env.ui().Messages().size(), 2u);
    for (const QString& message : env.ui().Messages()) {
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Faile to open"))) << "a write told as an open: " << message.toStdString();
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    EXPECT_EQ(QDir(env.tempPath()).entryList({QStringLiteral("full.txt*")}, QDir::Files), QStringList{QStringLiteral("full.txt")})
        << "no temporary file is left";
}

} // namespace
