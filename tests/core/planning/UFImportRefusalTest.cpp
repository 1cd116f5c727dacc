// Universal files the import refuses say why: no dataset 58, no spectrum
// over frequency (time data, frequency responses, power spectral
// densities), a file shorter than its header says, an undated header, and
// spectra whose points the node table does not place.
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/planning/UFNodeMap.h"
#include "core/planning/UFWorkers.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/MessagesOverProgress.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Shows what a step gives back, as the window that ran it does, and tells
// whether it was done.
bool Shown(const CoreStatus& status)
{
    ShowStatus(status);
    return status.ok();
}

QString DataPath(const char* name)
{
    return QFileInfo(testing_support::TestDataPath("/uff/") + QLatin1String(name)).absoluteFilePath();
}

// The messages of a file given up by the scan, after its own.
QStringList GivenUp(const QString& first, const QString& path)
{
    return {first, QStringLiteral("Failed to import the file [%1].").arg(path), ResString(PlanningIds::ImportFailed)};
}

QString Short(const char* file, const char* idLine1, int held, int given)
{
    return FormatResString(PlanningIds::ShortDataset, {DataPath(file), QString::fromLatin1(idLine1), held, given});
}

class UFImportRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::UseEnglishBundle());
        UFImportPrompts prompts;
        prompts.importSettings = [this](UFImportSettings& s) {
            s.files->Clear();
            for (const QString& f : files)
                s.files->Add(f);
            return true;
        };
        prompts.dataCheck = [this](std::vector<CUFDaqData*>&, const CZuSubsystemTable&, int&) {
            ++checks;
            return false;
        };
        m_prompts = InstallHook(SetUFImportPrompts, prompts);
    }
    void TearDown() override { m_prompts.Restore(); }

    testing_support::TestEnvironment env;
    QStringList files;
    int checks = 0;

private:
    CScopedHook m_prompts;
};

} // namespace

TEST_F(UFImportRefusal, EachRefusedFileNamesItsReason)
{
    const auto noSpectrum = [](int datasets, const char* types) {
        return QStringList{FormatResString(PlanningIds::NoSpectrum, {datasets, QString::fromLatin1(types)})};
    };
    struct Case {
        std::vector<const char*> files;
        bool nodeTable;
        QStringList messages;
    };
    const Case cases[] = {
        {{"notuniversal.unv"}, false, {ResString(PlanningIds::NoDataset58)}},
        {{"timedata.unv"}, true, noSpectrum(1, "1")},
        {{"frf.unv"}, true, noSpectrum(1, "4")},
        {{"psd.unv"}, true, noSpectrum(1, "9")},
        {{"frf.unv", "timedata.unv", "notuniversal.unv", "psd.unv"}, true, noSpectrum(3, "1, 4, 9")},
        // Ten values promised: the file ends after seven, or the dataset
        // closes after seven.
        {{"endsearly.unv"}, true, GivenUp(Short("endsearly.unv", "101 b Eng-1", 7, 10), DataPath("endsearly.unv"))},
        {{"truncated.unv"}, true, GivenUp(Short("truncated.unv", "101 b Eng-1", 7, 10), DataPath("truncated.unv"))},
        {{"undated.unv"},
         true,
         GivenUp(QStringLiteral("Filed to make a UF index data.\n101 b Eng-1\n7 reference\nNONE\nundated spectrum\nNONE\n"),
                 DataPath("undated.unv"))},
        // Whole spectra, real and complex, whose points have no subsystem.
        {{"spectra.unv"}, false, {ResString(PlanningIds::NoNodeAssignment)}},
        {{"timedata.unv", "spectra.unv"}, true, {ResString(PlanningIds::NoMatchingData)}},
    };
    for (const Case& c : cases) {
        files.clear();
        for (const char* f : c.files)
            files << DataPath(f);
        SCOPED_TRACE(files.join(QStringLiteral(" ")).toStdString());
        CExtUFDaqProject project;
        if (c.nodeTable)
            project.GetNodeTable().SetAt(101, CUFNode(101, QStringLiteral("Floor"), 0));
        env.ui().Clear();
        checks = 0;
        CMkExtDaqProject maker(&project);
        EXPECT_FALSE(Shown(maker.Import()));
        EXPECT_EQ(checks, 0) << "no data check";
        EXPECT_EQ(project.GetChildCount(), 0);
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>(c.messages.begin(), c.messages.end()));
    }
}

// Files scanned on several threads say what one thread says, in file
// order: the messages of the first file refused, and none of a later one.
// A file that is not there is refused by the split, before any scan.
TEST_F(UFImportRefusal, SeveralThreadsSayWhatOneSaysInFileOrder)
{
    struct Case {
        std::vector<const char*> files;
        QStringList messages;
    };
    const QString undated =
        QStringLiteral("Filed to make a UF index data.\n101 b Eng-1\n7 reference\nNONE\nundated spectrum\nNONE\n");
    const Case cases[] = {
        {{"frf.unv", "endsearly.unv"}, GivenUp(Short("endsearly.unv", "101 b Eng-1", 7, 10), DataPath("endsearly.unv"))},
        {{"endsearly.unv", "undated.unv"}, GivenUp(Short("endsearly.unv", "101 b Eng-1", 7, 10), DataPath("endsearly.unv"))},
        {{"spectra.unv", "undated.unv", "truncated.unv"}, GivenUp(undated, DataPath("undated.unv"))},
        {{"timedata.unv", "no-such-file.unv", "undated.unv"},
         {QStringLiteral("ERR(%1): Splitting universal file.\n%2")
              .arg(int(CFileException::fileNotFound))
              .arg(DataPath("no-such-file.unv")),
          ResString(PlanningIds::ImportFailed)}},
    };
    for (const Case& c : cases) {
        files.clear();
        for (const char* f : c.files)
            files << DataPath(f);
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(files.join(QStringLiteral(" ")).toStdString() + " on " + std::to_string(threads));
            CScopedHook threadCount = InstallHook(SetUFReadThreadCount, threads);
            CExtUFDaqProject project;
            project.GetNodeTable().SetAt(101, CUFNode(101, QStringLiteral("Floor"), 0));
            env.ui().Clear();
            CMkExtDaqProject maker(&project);
            EXPECT_FALSE(Shown(maker.Import()));
            threadCount.Restore();
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>(c.messages.begin(), c.messages.end()));
        }
    }
}

// A dataset whose values fill its lines exactly, or run on past the count
// on their last line, is whole; one that stops a value short is not, also
// when the numbers touch or a field is no number.
TEST_F(UFImportRefusal, ValuesAreCountedAsTheReaderReadsThem)
{
    QFile source(DataPath("endsearly.unv"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray sample = source.readAll();
    const QByteArray lastLine = "  7.00000E+00\n";
    struct Case {
        const char* what;
        QByteArray last; // the lines after the first six values
        int held;        // -1: whole
    };
    const Case cases[] = {
        {"exactly ten", "  7.0E+00  8.0E+00  9.0E+00  1.0E+01\n    -1\n", -1},
        {"more on the last line", "  7.0E+00  8.0E+00\n  9.0E+00  1.0E+01  1.1E+01\n    -1\n", -1},
        {"touching numbers", "  7.0E+00-8.0E+00 9.0E+00-1.0E+01\n    -1\n", -1},
        {"other forms", "7 +8. .9D1 1e+1\n    -1\n", -1},
        {"not-a-number values", "  nan  -inf  9.0E+00  1.0E+01\n    -1\n", -1},
        {"an exponent without digits", "  7.0E+00  8.0E  9.0E+00  1.0E+01\n    -1\n", 8},
        {"a sign alone", "  7.0E+00  8.0E+00  -  1.0E+01\n    -1\n", 8},
        {"nine, then the delimiter", "  7.0E+00  8.0E+00  9.0E+00\n    -1\n", 9},
        {"a field that is no number", "  7.0E+00  x  9.0E+00  1.0E+01\n    -1\n", 7},
        {"nothing after six", "    -1\n", 6},
    };
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("values.unv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = sample;
        bytes.replace(lastLine, c.last);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        files = {path};
        CExtUFDaqProject project;
        env.ui().Clear();
        CMkExtDaqProject maker(&project);
        EXPECT_FALSE(Shown(maker.Import()));
        const std::vector<QString> messages = env.ui().Messages();
        ASSERT_FALSE(messages.empty());
        if (c.held < 0)
            EXPECT_EQ(messages.front(), ResString(PlanningIds::NoNodeAssignment));
        else
            EXPECT_EQ(messages.front(), FormatResString(PlanningIds::ShortDataset,
                                                        {path, QStringLiteral("101 b Eng-1"), c.held, 10}));
    }
}

// A refused file is told once the progress has closed: a file the scan
// gives up, a file that holds nothing to import, and a file the split
// cannot open, on one thread and on several. The messages stay as they are.
TEST_F(UFImportRefusal, TheProgressClosesBeforeARefusalIsTold)
{
    struct Case {
        const char* file; // read after a file of frequency responses
        QStringList messages;
    };
    const Case cases[] = {
        {"endsearly.unv", GivenUp(Short("endsearly.unv", "101 b Eng-1", 7, 10), DataPath("endsearly.unv"))},
        {"notuniversal.unv", {FormatResString(PlanningIds::NoSpectrum, {1, QStringLiteral("4")})}},
        {"no-such-file.unv",
         {QStringLiteral("ERR(%1): Splitting universal file.\n%2")
              .arg(int(CFileException::fileNotFound))
              .arg(DataPath("no-such-file.unv")),
          ResString(PlanningIds::ImportFailed)}},
    };
    for (const Case& c : cases) {
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(std::string(c.file) + " on " + std::to_string(threads));
            files = {DataPath("frf.unv"), DataPath(c.file)};
            CScopedHook threadCount = InstallHook(SetUFReadThreadCount, threads);
            testing_support::MessagesOverProgress messages(env.progress());
            {
                const CScopedHook telling = InstallHook(SetUiSink, &messages);
                CExtUFDaqProject project;
                project.GetNodeTable().SetAt(101, CUFNode(101, QStringLiteral("Floor"), 0));
                CMkExtDaqProject maker(&project);
                EXPECT_FALSE(Shown(maker.Import()));
            }
            threadCount.Restore();
            EXPECT_EQ(messages.Messages(), std::vector<QString>(c.messages.begin(), c.messages.end()));
            EXPECT_EQ(messages.overProgress, std::vector<QString>()) << "told while the progress still showed";
            EXPECT_FALSE(env.progress().Visible());
        }
    }
}

// The import shows nothing itself: it gives the messages of a refusal back,
// in order and each with its box, for the window that ran it to show once
// the progress has closed.
TEST_F(UFImportRefusal, TheImportGivesItsMessagesBackEachWithItsBox)
{
    const UINT exclamation = MB_OK | MB_ICONEXCLAMATION;
    const auto givenUp = [](const QString& first, UINT type, const char* file) {
        return std::vector<std::pair<QString, UINT>>{
            {first, type},
            {QStringLiteral("Failed to import the file [%1].").arg(DataPath(file)), UINT(MB_OK)},
            {ResString(PlanningIds::ImportFailed), UINT(MB_OK)}};
    };
    struct Case {
        const char* file;
        bool nodeTable;
        std::vector<std::pair<QString, UINT>> told;
    };
    const Case cases[] = {
        {"notuniversal.unv", false, {{ResString(PlanningIds::NoDataset58), exclamation}}},
        {"spectra.unv", false, {{ResString(PlanningIds::NoNodeAssignment), exclamation}}},
        {"endsearly.unv", true, givenUp(Short("endsearly.unv", "101 b Eng-1", 7, 10), exclamation, "endsearly.unv")},
        {"undated.unv", true,
         givenUp(QStringLiteral("Filed to make a UF index data.\n101 b Eng-1\n7 reference\nNONE\nundated spectrum\nNONE\n"),
                 MB_OK, "undated.unv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        files = {DataPath(c.file)};
        CExtUFDaqProject project;
        if (c.nodeTable)
            project.GetNodeTable().SetAt(101, CUFNode(101, QStringLiteral("Floor"), 0));
        testing_support::MessagesOverProgress messages(env.progress());
        const CScopedHook telling = InstallHook(SetUiSink, &messages);
        CMkExtDaqProject maker(&project);
        const auto imported = maker.Import();
        EXPECT_TRUE(messages.Calls().empty()) << "the import showed a message itself";
        EXPECT_FALSE(env.progress().Visible());
        EXPECT_FALSE(Shown(imported));
        std::vector<std::pair<QString, UINT>> told;
        for (const CRecordingUiSink::Call& call : messages.Calls())
            told.emplace_back(call.text, call.type);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(project.GetChildCount(), 0);
    }
}
