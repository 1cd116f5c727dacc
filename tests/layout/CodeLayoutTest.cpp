// The rules of docs/DEVELOPING.md that are only text, each a search over
// the whole checkout: a case fails with the rule's sentence and the lines
// that break it. A line that may stay is allowlisted with the text of the
// line and the reason; an entry that allows no line (its line has changed)
// fails the case too. The rules about types are the compiler's: a dropped
// CoreStatus ([[nodiscard]]), the C library's number readers
// (platform/BannedNumberReaders.h) and, under CI, every warning.
#include "layout/CodeLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <map>
#include <set>
#include <string>

using code_layout::Allowed;
using code_layout::Files;
using code_layout::Finding;
using code_layout::NotAllowed;
using code_layout::Report;
using code_layout::Search;
using code_layout::SearchCode;

namespace {

// Files compares these with the end of each path, so a source with another ending is searched by
// none of the rules that use this list.
const QStringList kSources{QStringLiteral(".h"), QStringLiteral(".cpp")};

// Takes a plain literal so that a long pattern can be joined from several raw strings. The text
// must be a valid expression: one that does not compile matches nothing.
QRegularExpression Pattern(const char* text)
{
    return QRegularExpression(QString::fromUtf8(text));
}

// Fails with the rule's sentence when a finding is not allowed, and names
// each entry of the allowlist that allows none of them.
void ExpectNone(const char* rule, const std::vector<Finding>& findings, const std::vector<Allowed>& allowed = {})
{
    // The sentence heads both reports below, so whoever breaks a rule reads the rule itself before
    // the lines. Neither check stops the test, and a single run can show new findings and stale
    // entries together.
    const QString sentence = QString::fromUtf8(rule);
    const std::vector<Finding> left = NotAllowed(findings, allowed);
    EXPECT_TRUE(left.empty()) << Report(sentence, left).toStdString();
    // This takes all findings and not those in left, from which the allowed ones are gone: held
    // against left, each entry would look unused.
    const std::vector<Allowed> unused = code_layout::Unused(findings, allowed);
    EXPECT_TRUE(unused.empty()) << code_layout::UnusedReport(sentence, unused).toStdString();
}

// The output of one of the checkout's scripts (run by perl), or the reason
// it could not run.
QString ScriptOutput(const QString& script, const QStringList& arguments = {})
{
    // A failure comes back as text and not as an error. A caller that expects empty output
    // therefore fails and prints the reason, and cannot mistake a script that did not run for one
    // that found nothing.
    QProcess p;
    p.setWorkingDirectory(code_layout::Root());
    p.start(QStringLiteral("perl"), QStringList{QDir(code_layout::Root()).filePath(script)} + arguments);
    // waitForFinished is false when perl could not be started and when it runs longer than 120000
    // ms, two minutes. The other two conditions catch a crash and an exit code other than 0.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 did not run: %2").arg(script, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Every search below finds nothing in a checkout that is not there.
TEST(CodeLayout, TheCheckoutIsFound)
{
    // A wrong root gives an empty list, and with it every rule that has no allowlist would pass.
    // More than 100 sources must be there, and the message prints the folder that was looked in.
    EXPECT_GT(Files({QStringLiteral("src")}, kSources).size(), 100) << code_layout::Root().toStdString();
    // The batch test walks over this list and would pass on an empty one without comparing a
    // single name.
    EXPECT_FALSE(code_layout::BatchFolders().empty());
}

// ---------------------------------------------------------------- errors

TEST(CodeLayout, ReadersOfOutsideInputReturnACoreStatus)
{
    // The rule judges a reader by its declared return type alone: a BOOL, int or bool cannot carry
    // a reason for the failure to the user.
    const char* rule = "A reader of outside input returns a CoreStatus (done, or failed with the string id of the "
                       "message and its arguments); a declaration (BOOL|int|bool) Read/Load/Import...( in a core "
                       "header is a reader that does not:";
    const QString pictures = QStringLiteral("a picture that cannot be read shows as none");
    // Each entry is a file, a part of the line and the reason. "Import(" fits only a function of
    // exactly that ending, while the bare "Import" also fits longer names, so one entry can cover
    // several declarations of a header. Keep the text as narrow as the case allows.
    const std::vector<Allowed> allowed = {
        {"src/core/elements/StdioFile.h", "ReadString(", "one line of a text file, for the readers"},
        {"src/core/elements/ZuData.h", "Import(", "the data's block of a text file; the file's reader gives the status"},
        {"src/core/elements/ZuFunc.h", "Import(", "the function's block of a text file; the file's reader gives the status"},
        {"src/core/model/SEAModelData.h", "Import(", "the model's block of a text file; the file's reader gives the status"},
        {"src/core/model/EnergyRatioFunction.h", "Import(", "a block of a text file; the file's reader gives the status"},
        {"src/core/model/HSEAGeneralData.h", "Import", "blocks of a text file; the file's reader gives the status"},
        {"src/core/model/HSEAModelData.h", "Import(", "the model's block of a text file; the file's reader gives the status"},
        {"src/core/model/GClfData.h", "Import(", "a block of a text file; the file's reader gives the status"},
        {"src/core/planning/SensorAssignment.h", "ReadText(", "text that has no form that could fail to read"},
        {"src/core/planning/SensorAssignment.h", "ReadLine(", "one line of the local-point text, for its reader"},
        {"src/core/planning/UFData.h", "ReadValues(", "fills the status it is given"},
        {"src/core/planning/UFTextFile.h", "ReadLine(", "one line of a universal file, for the readers"},
        {"src/core/planning/UFIndex.h", "ReadHeader(", "a dataset's header; the index reader gives the status"},
        {"src/core/planning/UFDaqData.h", "LoadAndCompute(", "computes from data already read"},
        {"src/core/planning/UFScanner.h", "ReadDataset(", "one dataset; the scanner's reader gives the status"},
        {"src/core/planning/SensorListImport.h", "ReadBook(", "the rows of the sheets, for ReadWorkbook"},
        {"src/core/planning/SensorListImport.h", "Sheet(", "the rows of one sheet, for ReadWorkbook"},
        {"src/core/acquisition/DAQInterface.h", "ReadChannelData(", "samples of the acquisition unit: the count read"},
        {"src/core/acquisition/TLXDAQInterface.h", "ReadChannelData(", "samples of the acquisition unit: the count read"},
        {"src/core/acquisition/MultiTLXInterface.h", "ReadChannelData(", "samples of the acquisition unit: the count read"},
        {"src/core/acquisition/TlxConfigReader.h", "Block(", "a block of the unit's configuration, for ReadAll"},
        {"src/core/acquisition/OmraChIO.h", "Import", "the channel database's file format writes its own error report"},
        {"src/core/acquisition/NoiseGenerator.h", "ReadSamples(", "samples the noise generator makes, not outside input"},
        {"src/core/views/TLXDataCore.h", "Read(", "a setting of the data window, not outside input"},
        {"src/core/views/TlxWaterFallDoc.h", "LoadSubsystemRpmData(", "results the project holds, not outside input"},
        {"src/core/project/ProjectHistory.h", "Dispatch(", "the history PELTRA reports: none when it cannot be read"},
        {"src/core/office/DIBitmap.h", "LoadPicture(", pictures},
        {"src/core/office/DIBitmap.h", "ReadFromFile(", pictures},
        {"src/core/office/PictureElement.h", "LoadPicture(", pictures},
        {"src/core/office/DibStream.h", "ReadBmp", pictures},
        {"src/core/analysis/HSEAResultData.h", "ImportInputPowers(", "elements of the project, not outside input"},
        {"src/core/measurement/DaqDataCheck.h", "Load(", "options of the settings store, not outside input"},
        {"src/core/measurement/CalcData.h", "LoadRawData(", "the project's recorded data; the .daq reader gives the status"},
        {"src/core/measurement/CalcProject.h", "LoadRawData(", "the project's recorded data; the .daq reader gives the status"},
    };
    // Headers are enough here, since the pattern wants the name right after the return type and so
    // reads declarations, not definitions with a class before the name.
    const QStringList headers = Files({QStringLiteral("src/core")}, {QStringLiteral(".h")});
    // Traced on "virtual BOOL LoadPicture(": the leading word is passed over, BOOL is the type and
    // the name starts with Load, so the line is found. "CoreStatus ReadAll(" has another type and
    // is not.
    ExpectNone(rule, Search(headers, Pattern(R"(^\s*(?:(?:static|virtual|inline)\s+)*(?:BOOL|int|bool)\s+(?:Read|Load|Import)\w*\s*\()")),
               allowed);
    // A second rule over headers and sources, for readers that keep their failure somewhere to be
    // fetched later. Its three alternatives are an error text passed by pointer, a Take...Messages
    // function and GetLastError().
    ExpectNone("A reader keeps nothing for a second call and gives no reason as an English text (no QString* error, "
               "no Take...Messages, no GetLastError()):",
               Search(Files({QStringLiteral("src/core")}, kSources), Pattern(R"(QString\* error|Take\w*Messages|GetLastError\(\))")),
               {{"src/core/office/ExcelWrapper.h", "GetLastError()", "the workbook layer's own report"}});
}

// The allowlist is a closed list of files: a message box in any file of src/core without an entry
// fails, and so does an entry whose file shows nothing any more. Moving a flow to statuses
// therefore means deleting its entry in the same change.
TEST(CodeLayout, TheCoresOwnMessagesStayInTheOlderFlows)
{
    const char* rule = "The core shows nothing: the command or dialog that called it shows the status with ShowStatus. "
                       "Only the older flows listed here still show their own messages, and the list does not grow:";
    const QString results = QStringLiteral("older flow: the result calculations");
    const QString models = QStringLiteral("older flow: the model files' import");
    const QString recalc = QStringLiteral("older flow: the recalculation of experiments");
    const QString documents = QStringLiteral("older flow: the documents' save and open");
    // One entry per kind of line of each file.
    const QString box = QStringLiteral("AfxMessageBox");
    // Allowlist texts are compared as plain text, so the parenthesis stands here without the
    // backslash it has in the pattern.
    const QString shows = QStringLiteral("ShowStatus(");
    // An entry covers each line of its file that holds its text. A file with both kinds of
    // message, such as VARNODoc.cpp, needs one entry for each kind.
    const std::vector<Allowed> allowed = {
        {"src/core/acquisition/NoiseGenerator.cpp", box, "older flow: the noise generator"},
        {"src/core/acquisition/TLXDAQInterface.cpp", box, "older flow: the acquisition unit's driver"},
        {"src/core/analysis/AnalysisFolderText.cpp", box, results},
        {"src/core/analysis/AnalysisProject.cpp", box, results},
        {"src/core/analysis/AnalysisProjectCalc.cpp", box, results},
        {"src/core/analysis/DaqERComparison.cpp", box, results},
        {"src/core/analysis/HSEAResultData.cpp", box, results},
        {"src/core/analysis/InputEnergyCalculator.cpp", box, results},
        {"src/core/analysis/InputPowerCalculator.cpp", box, results},
        {"src/core/analysis/OTPcCreator.cpp", box, results},
        {"src/core/analysis/SingleInputEnergyTable.cpp", box, results},
        {"src/core/bands/GfxUtil.cpp", box, "CGfxUtil::WarningBox, which the older flows call"},
        {"src/core/channels/Sensor.cpp", box, "older flow: the sensor checks"},
        {"src/core/measurement/AveExpData.cpp", box, recalc},
        {"src/core/measurement/DAQCalculator.cpp", shows, recalc},
        {"src/core/measurement/DaqProject.cpp", box, recalc},
        {"src/core/measurement/ExpData.cpp", box, recalc},
        {"src/core/model/ASEAModelData.cpp", box, models},
        {"src/core/model/HSEAGeneralData.cpp", box, models},
        {"src/core/model/HSEAModelData.cpp", box, models},
        {"src/core/model/SEAModelData.cpp", box, models},
        {"src/core/modeldb/ModelData.cpp", box, models},
        {"src/core/planning/ExpPlan.cpp", box, "older flow: the plan checks"},
        {"src/core/planning/MkExtAnaProject.cpp", box, "older flow: the external analysis project's making"},
        {"src/core/project/AutomationServer.cpp", box, "older flow: the automation server"},
        {"src/core/project/VARNODoc.cpp", box, documents},
        {"src/core/project/VARNODoc.cpp", shows, documents},
        {"src/core/project/VARNOProject.cpp", box, documents},
        {"src/core/project/VARNOProject.cpp", shows, models},
    };
    // Search reads the lines as they stand, so the words count in a comment too.
    ExpectNone(rule, Search(Files({QStringLiteral("src/core")}, kSources), Pattern(R"(AfxMessageBox|ShowStatus\()")), allowed);
}

// Four searches guard one route. The first finds who names a maker or looks up the readers of the
// data, the second fixes the list of makers, the third who may write a set-up, and the fourth
// keeps the tests' maker out of src. The first leaves CTestDataWrite out of its pattern, because
// it also covers tests and tools, where that name is in order.
TEST(CodeLayout, TheWindowsDataAreWrittenOnlyWithTheAnswerOfTheOneQuestion)
{
    // The writers take a CDataWriteConsent (the compiler keeps that: it has
    // no public constructor and cannot be copied or moved); these keep its
    // makers, each where it answers for its writes, and the look-up of the
    // readers of the data beside the questions.
    ExpectNone("A window's data are written into a data folder only with the answer of a question, or by a maker "
               "named in core/projectbase/DataWriteConsent.h for the writes it answers for: CSharedDataQuestion "
               "(the windows' saves, gui/experiment/ExpTemplate.cpp), CSensorUpdateQuestion (the sensor update, "
               "gui/planning/SensorWindow.cpp), CRunWrite (a run's record and a new measurement's set-up, "
               "core/experiment/ExpDoc.cpp), CSyntheticRunWrite (the demo, core/project/SyntheticRunUp.cpp), "
               "CTestDataWrite (tests and tools only); no other code names a maker, and only the questions look "
               "up which project files read the data:",
               Search(Files({QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("tools")}, kSources),
                      Pattern(R"(\b(CSharedDataQuestion|CSensorUpdateQuestion|CRunWrite|CSyntheticRunWrite)\b|)"
                                 R"(OtherProjectFiles(Beside|Reading)\(|OtherReadersOf\w*\()")),
               {{"src/core/projectbase/DataWriteConsent.h", "friend class CSharedDataQuestion;", "a maker: the windows' saves"},
                {"src/core/projectbase/DataWriteConsent.h", "friend class CSensorUpdateQuestion;", "a maker: the sensor update"},
                {"src/core/projectbase/DataWriteConsent.h", "friend class CRunWrite;", "a maker: a run's record, a set-up"},
                {"src/core/projectbase/DataWriteConsent.h", "friend class CSyntheticRunWrite;", "a maker: the demo"},
                {"src/gui/experiment/ExpTemplate.cpp", "CSharedDataQuestion", "the maker and the question"},
                {"src/gui/experiment/ExpTemplate.cpp", "OtherProjectFilesReading(", "the question"},
                {"src/gui/planning/SensorWindow.cpp", "CSensorUpdateQuestion", "the sensor update's maker and question"},
                {"src/gui/planning/SensorWindow.cpp", "OtherProjectFilesReading(", "the sensor update's question"},
                {"src/core/experiment/ExpDoc.cpp", "CRunWrite", "the run's and the set-up's maker"},
                {"src/core/project/SyntheticRunUp.cpp", "CSyntheticRunWrite", "the demo's maker"},
                {"src/core/projectbase/ProjectFolders.h", "QStringList OtherProjectFilesBeside(", "its declaration"},
                {"src/core/projectbase/ProjectFolders.cpp", "QStringList OtherProjectFilesBeside(", "its definition"},
                {"src/core/projectbase/ProjectFolders.cpp", "const QStringList others = OtherProjectFilesBeside(projectFilePath);",
                 "CDataFileReaders: which names a new experiment may take, not a write"},
                {"src/core/project/DataFileReaders.h", "QStringList OtherProjectFilesReading(", "its declaration"},
                {"src/core/project/DataFileReaders.cpp", "OtherProjectFiles", "its definition, over the files beside"},
                {"tests/core/project/DataFileReadersTest.cpp", "OtherProjectFilesReading(", "its test"},
                {"tools/bench/readers/BenchReaders.cpp", "OtherProjectFilesReading(", "its benchmark"}});
    // Reads a single header and finds each line with the word friend. The entries quote the whole
    // declaration, so renaming a maker fails twice: the new line is not allowed and the old entry
    // allows nothing. Such a rename has to change the first list of this test as well.
    ExpectNone("The write consent has the makers named above and no other: a new one is a new entry here, with "
               "the writes it answers for:",
               Search({QStringLiteral("src/core/projectbase/DataWriteConsent.h")}, Pattern(R"(\bfriend\b)")),
               {{"src/core/projectbase/DataWriteConsent.h", "friend class CSharedDataQuestion;", "the windows' saves"},
                {"src/core/projectbase/DataWriteConsent.h", "friend class CSensorUpdateQuestion;", "the sensor update"},
                {"src/core/projectbase/DataWriteConsent.h", "friend class CRunWrite;", "a run's record, a set-up"},
                {"src/core/projectbase/DataWriteConsent.h", "friend class CSyntheticRunWrite;", "the demo"},
                {"src/core/projectbase/DataWriteConsent.h", "friend class CTestDataWrite;", "tests and tools"}});
    // The same method on another header: one friend is expected, and a second would be a finding
    // of its own.
    ExpectNone("The set-up of a new measurement is written through the experiment documents' base by the DAQ "
               "project alone (IDAQSystemDocument::WriteSetUp is private):",
               Search({QStringLiteral("src/core/measurement/ExpProject.h")}, Pattern(R"(\bfriend\b)")),
               {{"src/core/measurement/ExpProject.h", "friend class CDaqProject;", "the set-up's write"}});
    // Only src is searched, so tests and tools may use the name freely. The one line allowed in
    // src is the friend declaration, without which the maker could not be a friend at all.
    ExpectNone("The tests' and the tools' maker of the write consent is theirs alone: no source of the program "
               "names it:",
               Search(Files({QStringLiteral("src")}, kSources), Pattern(R"(\bCTestDataWrite\b)")),
               {{"src/core/projectbase/DataWriteConsent.h", "friend class CTestDataWrite;", "the friend it is"}});
}

// The pattern knows names, not types, so it also finds harmless namesakes, and those are
// allowlisted one by one. Some alternatives look at the arguments: image.save(path) is found,
// while a painter's save() with empty parentheses is not; open(Append) is found, while a call
// Append(x) is not. SearchCode is used so that a comment or message naming an open mode is no
// finding.
TEST(CodeLayout, EveryFileIsWrittenTheOneWay)
{
    // Every spelling of a file opened for writing: Qt's open modes under any
    // of their classes' names, the C and C++ libraries' and the system's
    // own, and a copy, rename or link that may put bytes where a user's
    // file was (a file removed and then copied over).
    // The writers libraries offer are found too: an image's or a plot's
    // save, the image and PDF writers, a copy or resize by the file
    // system's library, a process's output sent to a file, the C++
    // library's file buffers and output modes, and open modes written
    // unqualified (in a QFile subclass, or after using enum). The one
    // writer's steps one by one are its own and its tests' (StdioFileProtocol).
    const char* pattern = R"(\bQSaveFile\b|\bcommit\(\)|)"
                          R"(\b(QIODevice|QIODeviceBase|QFile|QFileDevice|QTemporaryFile)::(OpenModeFlag::)?(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b|)"
                          R"(\b(WriteOnly|ReadWrite|Truncate|NewOnly)\b|[(|,]\s*Append\b(?!\s*\()|\busing\s+enum\b|)"
                          R"(\busing\s+(QIODevice|QIODeviceBase|QFile|QFileDevice)::|)"
                          R"(\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b|\bcreat\(|\bf(d|re)?open\(|\bw?o?fstream\b|\bfwrite\(|::write\(|)"
                          R"(\bbasic_(o|io)?fstream\b|\b(basic_)?w?filebuf\b|\bios(_base)?::(out|app|trunc)\b|)"
                          R"(\bftruncate\(|\bQFile::(copy|rename|link)\(|\.(copy|rename|link)\(|\brename(at)?\(|)"
                          R"((\.|->)save\(\s*[^)\s]|\bsave(Png|Pdf|Jpg|Bmp|Rastered)\b|\bQImageWriter\b|\bQPdfWriter\b|)"
                          R"(\bQTextDocumentWriter\b|\bsetOutputFileName\b|\bsetStandard(Output|Error)File\b|)"
                          R"(\bcopy_file\b|\bcopy_symlink\b|\bresize_file\b|\bfilesystem::(copy|create_(hard_|sym)?link)\b|)"
                          R"(\b(QFile|QFileDevice|QTemporaryFile)::resize\b|\bStdioFileProtocol\b|\bOpenToWrite\()";
    // The reasons of the writer's own steps start with these words, which sets them apart from the
    // entries for code that writes no file.
    const QString oneWay = QStringLiteral("the one way");
    // Opening a buffer in memory uses the same mode word as opening a file, so the search cannot
    // tell them apart and the reason has to.
    const QString memory = QStringLiteral("a buffer in memory");
    // Each entry quotes enough of its line to single out one call. RewriteInPlace.cpp has one for
    // each of two opens and one for a rename, so a further open written there in other words is
    // still reported.
    ExpectNone("Every file is written one way, by one call to WriteFileWith (core/elements/StdioFile.h): the bytes go to a temporary "
               "file beside it, which is written out, synced and closed and only then renamed over the old one, the "
               "old file kept on any failure and the message naming the file and the system's reason. No other "
               "code opens a file for writing (in place or not), or copies, renames or links over one:",
               SearchCode(Files({QStringLiteral("src")}, kSources), Pattern(pattern)),
               {{"src/core/elements/SaveOwnFiles.cpp", "O_RDWR | O_CREAT | O_EXCL", oneWay + QStringLiteral(": its temporary files, made new")},
                {"src/core/elements/RewriteInPlace.cpp", "::open(m_final.constData(), O_RDWR | O_CLOEXEC)", oneWay + QStringLiteral(": a file of more names, or of an owner or group a new file cannot take, rewritten in place from whole synced new bytes, its old bytes kept aside and put back on failure")},
                {"src/core/elements/RewriteInPlace.cpp", "int file = ::open(path.constData(), O_RDWR | O_CLOEXEC)", oneWay + QStringLiteral(": a file whose rewrite in place was cut short, its old bytes put back from where they were kept whole")},
                {"src/core/elements/RewriteInPlace.cpp", "::rename(keepingPath.constData(), keptPath.constData())", oneWay + QStringLiteral(": old bytes kept aside, named whole once synced")},
                {"src/core/elements/SaveSystemCalls.cpp", "::ftruncate(to, length)", oneWay + QStringLiteral(": the length of a file rewritten in place, or of its old bytes put back")},
                {"src/core/elements/SaveFileDevice.cpp", "open(QIODevice::WriteOnly | QIODevice::Unbuffered)", oneWay + QStringLiteral(": the device over its temporary file")},
                {"src/core/elements/SaveOwnFiles.cpp", "::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)", oneWay + QStringLiteral(": a leftover of its own, opened to be locked as a network mount locks a file (never written)")},
                {"src/core/elements/StdioFile.h", "struct StdioFileProtocol;", oneWay + QStringLiteral(": its steps one by one, for its own tests")},
                {"src/core/elements/StdioFile.h", "friend struct StdioFileProtocol;", oneWay + QStringLiteral(": its steps one by one, for its own tests")},
                {"src/core/elements/StdioFile.h", "CoreStatus OpenToWrite(const QString& path);", oneWay + QStringLiteral(": its own step, private")},
                {"src/core/elements/StdioFile.cpp", "CStdioFile::OpenToWrite(", oneWay + QStringLiteral(": its own step")},
                {"src/core/elements/StdioFile.cpp", "file.OpenToWrite(path)", oneWay + QStringLiteral(": WriteFileWith")},
                {"src/core/elements/SaveSystemCalls.cpp", "::write(fd, data, size)", oneWay + QStringLiteral(": its pieces")},
                {"src/core/elements/SaveFileDevice.cpp", "::rename(m_temp.constData()", oneWay + QStringLiteral(": the synced file over the old one")},
                {"src/core/project/DemoProjectMaker.cpp", "probe.open(QIODevice::WriteOnly)", "a probe of the demo's folder, removed at once: no file is written"},
                {"src/core/project/DemoProjectMaker.cpp", "std::filesystem::rename(", "a folder of the demo's own, renamed"},
                {"src/core/experiment/DaqPictures.cpp", "taken.open(QIODevice::WriteOnly | QIODevice::NewOnly)", "takes a picture's free name before the one way writes it, so that no file that came in the meantime is written over: no byte is written in place"},
                {"src/core/projectbase/ProjectFolders.cpp", "in.copy(dst)", "a project's data carried to a folder made for it (QFile::copy never replaces one)"},
                {"src/core/office/Workbook.cpp", "::write(m_fd, p, left)", "the workbook reader's child writes its records to a pipe"},
                {"src/gui/planning/SensorWindow.cpp", "strip.copy(", "a part of an image, no file"},
                {"src/gui/project/DlgProjectHistory.cpp", "strip.copy(", "a part of an image, no file"},
                {"src/core/elements/MElement.cpp", "out.open(QIODevice::WriteOnly)", "a buffer in memory: an element's stored bytes"},
                {"src/gui/app/AppHelpers.cpp", "buffer.open(QIODevice::WriteOnly)", memory},
                {"src/core/channels/Sensor.cpp", "buffer.open(QIODevice::WriteOnly)", memory},
                {"src/core/bands/GfxUtil.cpp", "buffer.open(QIODevice::WriteOnly)", memory},
                {"src/core/project/AnalysisExchange.cpp", "buffer.open(QIODevice::WriteOnly)", memory},
                {"src/core/analysis/InputPowerExport.cpp", "buffer.open(QIODevice::WriteOnly)", memory}});
}

namespace {

// Where the statement that ends at end (just before its ".ok();") starts in
// the blanked text; -1 when it is inside parentheses (a condition, an
// argument), where its value is read.
qsizetype StatementStart(const QString& text, qsizetype end)
{
    // The walk goes backwards, so a closing bracket raises the depth and an opening one lowers it.
    // A ";" or brace counts only at depth 0: in Write(path, [] { a; }).ok(); those of the lambda
    // lie inside the parentheses and are passed over.
    int depth = 0;
    for (qsizetype i = end - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u')' || c == u']')
            ++depth;
        else if (c == u'(' || c == u'[') {
            // An opening bracket without its partner means that the call itself stands inside
            // parentheses. In "for (bool a = F().ok(); ..." the walk meets the parenthesis of the
            // for and gives -1.
            if (--depth < 0)
                return -1;
        } else if (depth == 0 && (c == u';' || c == u'{' || c == u'}'))
            return i + 1;
    }
    // Nothing ended an earlier statement, so this one starts with the text.
    return 0;
}

// The text of a statement outside its parentheses and braces.
QString TopLevel(const QString& statement)
{
    // Write(path, [&] { return a = b; }) gives just "Write". The return and the "=" inside the
    // argument are gone and cannot be taken for a use of the call's own value.
    QString top;
    int depth = 0;
    for (const QChar c : statement) {
        if (c == u'(' || c == u'[' || c == u'{')
            ++depth;
        else if (c == u')' || c == u']' || c == u'}')
            --depth;
        else if (depth == 0)
            top += c;
    }
    return top;
}

// Counts the line breaks before the position: after two of them the line is 3. It may be given a
// position in blanked text, as blanking keeps the breaks.
int LineOf(const QString& text, qsizetype at)
{
    return static_cast<int>(text.left(at).count(u'\n')) + 1;
}

} // namespace

// Looks for three ways to lose a status: casting a write's result to void, calling ok() as a
// statement of its own, and storing a status in a name that is not read again. The first is a
// plain search by line; the other two need whole statements and blocks, so they walk over the
// blanked text of each file.
TEST(CodeLayout, EveryWriteStatusIsRead)
{
    const QStringList sources = Files({QStringLiteral("src")}, kSources);
    // A write's status given up by a cast: the flow would say "done" for a
    // file it never wrote.
    ExpectNone("A write's status is read, never cast away: (void) before a Write..., Save..., Export... or Commit "
               "call:",
               SearchCode(sources, Pattern(R"(\(void\)\s*(?:[\w:.>()-]*?[.>:])?(Write\w*|Save\w*|Commit|Export\w*)\s*\()")),
               {{"src/gui/app/VARNOApp.cpp", "(void)SaveProject(*doc, doc->GetPathName(), false);",
                 "the menu's save: the save has shown its own messages, the command has nothing to add"},
                {"src/gui/app/VARNOApp.cpp", "(void)SaveProject(*doc, QString(), false);",
                 "the menu's save as: the save has shown its own messages, the command has nothing to add"}});

    // Both lists are filled in one pass over the files and checked after it, so a failure shows
    // the lines of the whole checkout and not those of the first file.
    std::vector<Finding> dropped;
    std::vector<Finding> unread;
    const QRegularExpression ok(QStringLiteral(R"(\.ok\(\)\s*;)"));
    // Signs that a statement uses the value: it starts with return, co_return or throw, or holds
    // an assignment, comparison, logical operator or comma outside its brackets. The lookbehind
    // leaves out the ">" of "->", so file->Write(p).ok(); does not count as a comparison.
    const QRegularExpression use(QStringLiteral(R"(^\s*(return|co_return|throw)\b|[=?&|!<,]|>(?<!->))"));
    // Only a status set with "=" where it is declared is followed; the lookahead keeps "==" out.
    const QRegularExpression kept(QStringLiteral(R"(\bCoreStatus\s+(\w+)\s*=(?!=))"));
    for (const QString& file : sources) {
        const QString& original = code_layout::Text(file);
        // Matching is done on this text, while the line shown comes from the original. That works
        // because a position has the same line number in both.
        const QString text = code_layout::Blanked(original);
        const QStringList lines = original.split(u'\n');
        // Makes a finding from a position in the blanked text. value gives an empty string for a
        // line number out of range, where an index would not be allowed.
        auto finding = [&](qsizetype at) {
            const int line = LineOf(text, at);
            return Finding{file, line, lines.value(line - 1).trimmed()};
        };
        // A status's ok() read as a statement of its own: nothing reads it.
        for (auto m = ok.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            const qsizetype start = StatementStart(text, found.capturedStart());
            // Inside parentheses the value belongs to a condition or an argument, which reads it.
            if (start < 0)
                continue;
            // The text from the statement's start up to ".ok()", without what its brackets hold.
            // "const bool done = Write(p)" becomes "const bool done = Write", whose "=" shows a
            // use; "Write(p)" becomes "Write", which shows none and is reported.
            const QString top = TopLevel(text.mid(start, found.capturedStart() - start)).trimmed();
            if (!top.isEmpty() && !use.match(top).hasMatch() && !top.startsWith(QLatin1String("for")))
                dropped.push_back(finding(found.capturedStart()));
        }
        // A status kept in a name that its block never reads again.
        for (auto m = kept.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            const QString name = found.captured(1);
            // Looks for the end of the scope the name lives in: the first closing brace or
            // parenthesis whose opening one was not seen. For a plain local that is the end of its
            // block; in "if (CoreStatus s = F(); !s.ok())" it is the parenthesis of the if, and
            // the s after the semicolon is found before it.
            qsizetype end = found.capturedEnd();
            for (int depth = 0; end < text.size(); ++end) {
                const QChar c = text[end];
                if (c == u'{' || c == u'(')
                    ++depth;
                else if ((c == u'}' || c == u')') && --depth < 0)
                    break;
            }
            // The word boundaries keep a status named s from being found inside a longer name such
            // as status.
            const QRegularExpression again(QStringLiteral(R"(\b%1\b)").arg(QRegularExpression::escape(name)));
            // The search for a second use starts at the semicolon, so that the initialiser itself
            // is not taken for a later read.
            const qsizetype initEnd = text.indexOf(u';', found.capturedEnd());
            // Any later mention of the name in its scope counts as a read; what is done with it
            // there is not judged.
            if (initEnd < 0 || !again.match(text.mid(initEnd, end - initEnd)).hasMatch())
                unread.push_back(finding(found.capturedStart()));
        }
    }
    // These two rules have no allowlist, so a finding can only be settled by reading the status.
    ExpectNone("A status's ok() is read: a statement that is only ....ok(); drops it:", dropped);
    ExpectNone("A CoreStatus kept in a name is read again in its block (its ok(), returned, shown, gathered):", unread);
}

// The pattern wants a "?" after FollowOn().empty(), the conditional that chooses between a status
// and its followers by hand. It covers src; the tests' loops over FollowOn() have a rule of their
// own below.
TEST(CodeLayout, StatusesAreGatheredWithThen)
{
    ExpectNone("One status carries everything, in order: messages are gathered with Then, never by hand over "
               "FollowOn():",
               Search(Files({QStringLiteral("src")}, kSources), Pattern(R"(FollowOn\(\)\.empty\(\) \?)")));
}

// Three searches by the shape of a call: a text built in place is found, an id or a variable is
// not. They use Search, because the last one reads the words inside the literal, which SearchCode
// would have blanked.
TEST(CodeLayout, MessageTextsAreStringIds)
{
    const QStringList sources = Files({QStringLiteral("src")}, kSources);
    ExpectNone("Every message the user reads is a string id in both bundles: no English literal goes to a message "
               "box:",
               Search(sources, Pattern(R"(AfxMessageBox\((Sprintf\()?(QStringLiteral|QString::fromLatin1|QLatin1String|tr)\()")));
    // The first alternative finds a literal as the prompt, right after "InputBox(" or inside a
    // Sprintf; the second finds one further along the line, such as a caption. A caption on the
    // next line is not seen, since a search goes line by line.
    ExpectNone("Every prompt and caption of an input box is a string id in both bundles: no English literal goes to "
               "an input box:",
               Search(sources, Pattern(R"(\bInputBox\((Sprintf\()?(QStringLiteral|QString::fromLatin1|QLatin1String|tr|")|)"
                                       R"(\bInputBox\(.*,\s*(QStringLiteral|QString::fromLatin1|QLatin1String|tr)\(")")));
    // The literal must start with a letter and end in three dots: Sprintf("Reading %s...") is
    // found, a bare "..." is not.
    ExpectNone("Every progress text is a string id in both bundles: no English literal ending in \"...\":",
               Search(sources, Pattern(R"((QStringLiteral|Sprintf|QString::fromLatin1)\("[A-Za-z][^"]*\.\.\.")")));
}

// ---------------------------------------------------------------- numbers

TEST(CodeLayout, NumbersInTextsAreReadByTheOneParser)
{
    // The C library's readers (atoi, strtod, std::stoi, sscanf and kin) are
    // the compiler's: platform/BannedNumberReaders.h. Qt's conversions are
    // found by name, since a search by type would parse every source again.
    const char* rule = "Every number read from a text is read by platform/NumberText.h (number_text::ReadInt, "
                       "ReadDouble, LeadingInt, LeadingDouble, with a named rule for the field); not by Qt's "
                       "conversions of a text (toShort, toUShort, toInt, toUInt, toLong, toULong, toLongLong, "
                       "toULongLong, toFloat, toDouble of a QString, QStringView or QByteArray):";
    // The opening of a reason, completed in the entries: code in a lower layer. The texts below it
    // are whole reasons or endings that several entries share.
    const QString below = QStringLiteral("below core/common in the layers: ");
    const QString variant = QStringLiteral("a QVariant, not a text");
    const QString automation = QStringLiteral("automation values are QVariants");
    const QString hexIds = QStringLiteral("resource ids, decimal or hexadecimal (0x...)");
    // Some texts are cut short to cover a family of lines: "value.to" fits each conversion of a
    // variable named value in that file. Others are exact, and ".toUInt(&ok)" does not fit a call
    // that also gives a base, such as toUInt(&ok, 16).
    const std::vector<Allowed> allowed = {
        {"src/platform/Dispatch.cpp", "v.toString().trimmed().toDouble(&ok)", below + QStringLiteral("an automation argument given as text")},
        {"src/platform/Dispatch.cpp", "out = v.toDouble();", below + automation},
        {"src/platform/Resources.cpp", "idText", below + QStringLiteral("the language bundles' ") + hexIds},
        {"src/platform/Settings.cpp", "v.toLongLong(&ok)", below + QStringLiteral("a value of the settings store, ") + variant},
        {"src/core/elements/ElementText.h", "toDouble(&ok)", below + QStringLiteral("the element texts' numbers, their own \"inf\" and \"nan\" included")},
        {"src/core/elements/ZuData.cpp", "].toInt(&ok", below + QStringLiteral("the fields of the data's text")},
        {"src/core/elements/ZuFunc.cpp", ".toInt(&ok)", below + QStringLiteral("the fields of the function's text")},
        {"src/core/elements/ZfxOle.cpp", "value.to", below + automation},
        {"src/core/modeldb/ModelData.cpp", "attrs.value(", QStringLiteral("beside core/common in the layers: the model file's XML attributes")},
        {"src/core/office/DispatchClient.cpp", "value.to", automation},
        {"src/core/office/DispatchClient.cpp", "first().toInt()", automation},
        {"src/core/office/DispatchClient.cpp", "Call(name, DISPATCH_", automation},
        {"src/core/office/DispatchWire.cpp", "value.to", automation},
        {"src/core/office/DispatchWire.cpp", "v.toUInt()", automation},
        {"src/core/office/DispatchWire.cpp", "parts[0].toInt()", QStringLiteral("the automation wire's error reply, a format of its own")},
        {"src/core/office/DispatchWire.cpp", ".toUInt(&ok)", QStringLiteral("the automation wire's error reply, a format of its own")},
        {"src/core/office/Workbook.cpp", "first.toLongLong(&ok)", QStringLiteral("the page count of /proc/self/statm, a 64-bit count")},
        {"src/core/office/XlsxReader.cpp", "a.value(QLatin1String(", QStringLiteral("a workbook format of its own: its XML attributes")},
        {"src/core/office/XlsxReader.cpp", "toUInt(&ok, 16)", QStringLiteral("a workbook format of its own: its _xHHHH_ escapes")},
        {"src/core/project/AutomationServer.cpp", "in[0].toInt()", automation},
        {"src/gui/views/ResultTableModel.cpp", "align.toInt()", QStringLiteral("a QVariant of the model's alignment role")},
        {"src/gui/views/ResultWindow.cpp", "id.toUInt()", QStringLiteral("an action's command id, ") + variant},
        {"src/gui/app/MenuResource.cpp", "toUInt(&ok, 16)", QStringLiteral("the menus' ") + hexIds},
    };
    // A QVariant's value (an item's data, a property) is not a text.
    const QRegularExpression variantValue = Pattern(
        R"((data|itemData|property|attribute)\(([^()]|\([^()]*\))*\)\.to(Short|UShort|Int|UInt|Long|ULong|LongLong|ULongLong|Float|Double)\()");
    // The findings are filtered before the allowlist is applied, so lines that the two conditions
    // leave out need no entry, and an entry written for one of them would be reported as unused.
    std::vector<Finding> found;
    // The pattern finds each conversion by its name whatever it is called on. A line such as
    // index.data(role).toInt() is then left out, as is whatever lies in the files whose path
    // starts with src/platform/NumberText, header and source alike.
    for (const Finding& f : Search(Files({QStringLiteral("src")}, kSources),
                                   Pattern(R"(\.(toShort|toUShort|toInt|toUInt|toLong|toULong|toLongLong|toULongLong|toFloat|toDouble)\()")))
        if (!variantValue.match(f.text).hasMatch() && !f.file.startsWith(QLatin1String("src/platform/NumberText")))
            found.push_back(f);
    ExpectNone(rule, found, allowed);

    // The second half looks for numbers put together by hand, with from_chars or by taking '0'
    // from a character.
    const char* cRule = "No from_chars or loop over digits of its own reads a number outside platform/NumberText, "
                        "except the readers of formats of their own:";
    const QString uf = QStringLiteral("the universal files' own number fields");
    const QString workbooks = QStringLiteral("the exact numbers and cell references of workbooks");
    // One file can need two entries, one for from_chars and one for the digit arithmetic. An entry
    // may quote another part of the line than the pattern found, as "value = value * 10" does,
    // provided that both stand on one line.
    const std::vector<Allowed> formats = {
        {"src/core/planning/UFTextScan.cpp", "from_chars", uf},
        {"src/core/planning/UFTextScan.cpp", "- '0'", uf},
        {"src/core/planning/UFIndex.cpp", "value = value * 10", "the date fields of a universal-file header (TakeNumber)"},
        {"src/core/office/Workbook.cpp", "from_chars", workbooks},
        {"src/core/office/Workbook.cpp", "- '0'", workbooks},
        {"src/core/office/XlsxReader.cpp", "from_chars", workbooks},
        {"src/core/office/XlsxReader.cpp", "- '0'", workbooks},
        {"src/platform/Format.cpp", "* 10 + (spec[k++] - '0')", "the width and precision of Sprintf's format specifications"},
    };
    std::vector<Finding> c;
    // This has to be Search: with the contents of literals blanked, "- '0'" would become "- ' '"
    // and the pattern would find nothing.
    for (const Finding& f : Search(Files({QStringLiteral("src")}, kSources), Pattern(R"(from_chars|- u?'0')")))
        if (f.file != QLatin1String("src/platform/NumberText.cpp"))
            c.push_back(f);
    ExpectNone(cRule, c, formats);
}

// A control that shows fewer digits than it holds changes the value when its text is read back,
// even if the user typed nothing. The search finds the format letters that come with a count of
// digits.
TEST(CodeLayout, ValuesAreShownWithTheDigitsThatReadBack)
{
    const char* rule =
        "A value shown in a field or a list is written by ddx::FloatText/DoubleText (number_text::FloatText/"
        "DoubleText; a scaled one by ddx::ScaledFloatText): the digits that read back as the value held, so that "
        "an untouched OK stores what was there. Not by a number format of its own (QString::number with 'g', 'e' "
        "or 'f' and a count of digits), which shows fewer digits than the value holds:";
    // The entries quote the whole call with its format letter and digits, so changing the
    // precision of one of them brings it up again.
    const std::vector<Allowed> allowed = {
        {"src/gui/ui/DataExchange.cpp", "QString::number(shown, 'g', digits)",
         QStringLiteral("the one formatter, trying more digits until they read back")},
        {"src/gui/views/WaterfallDialogs.cpp", "QString::number(static_cast<double>(smallest), 'f', 0)",
         QStringLiteral("a whole RPM step, all of whose digits are shown")},
        {"src/gui/planning/SensorWindow.cpp", "QString::number(info.channel.fLimit, 'g', 6)",
         QStringLiteral("a column of the sensor list, which takes no typing")},
    };
    // QString::number(x, 'f', 2) is found and QString::number(count) is not, as it has no quoted
    // letter. The pattern reads a character literal, so the lines must not be blanked. Only
    // src/gui is covered, where the fields and lists are.
    ExpectNone(rule, Search(Files({QStringLiteral("src/gui")}, kSources),
                            Pattern(R"(QString::number\([^;]*,\s*'[eEfgG]')")),
               allowed);
}

// Works in three stages: it settles which core files read typed or pasted text, runs several
// overlapping searches over them and the gui, and then merges what they found before the allowlist
// is applied. Adding a reader of typed text to the core means seeing that its file gets into the
// first stage.
TEST(CodeLayout, FieldsAndInputBoxesAreReadByTheOneReader)
{
    const char* rule =
        "A number typed into an edit field, an editable combo box, an input box or a grid cell, or pasted into "
        "a table, is read by the one reader: typed_number::Read or ReadPasted (platform/TypedNumber.h), behind "
        "ddx::Read... (gui/ui/DataExchange.h) for a field (an input box through InputBox with a check, an "
        "editable combo box through its lineEdit()). It takes the whole text as the number shown or refuses it "
        "with the field's message and range; an entry the program lists itself carries its value as item data. "
        "Not by a leading-number reader (LeadingInt, LeadingDouble, number_text::Read..., "
        "ScanNumber), element_text::ParseNumber, a Qt conversion of a field's or a prompt's text, a "
        "QTextStream over a field's text, a QInputDialog, or a reader that gives a value anyway (value_or(...)). "
        "A pasted text is cut by typed_number::SplitPastedText alone, never split by hand, and a table of values "
        "reads it through typed_number::ReadPastedCells. The search covers src/gui, the core's readers of typed "
        "text (the node grid and node table, the waterfall's axis texts) and every core file that defines a paste "
        "or calls SplitPastedText, comments left out:";
    // SearchCode gives the line as it stands, so an entry may quote its literals. The doubled
    // backslash in '\\t' is one backslash in the text compared, which is how the searched source
    // spells a tab.
    const std::vector<Allowed> allowed = {
        {"src/gui/ui/MSFlexGrid.cpp", "number_text::ReadDouble(Text(row, col)",
         QStringLiteral("a grid cell's text tested for a number to align it: nothing is taken")},
        {"src/gui/app/UpdateCheck.cpp", ".value_or(QString())",
         QStringLiteral("a text of the system's registry, which holds no number")},
        {"src/core/elements/ZuFunc.cpp", "element_text::ParseNumber(fields[0], v)",
         QStringLiteral("the function's block of an element text file, a format of its own")},
        {"src/core/elements/ZuFunc.cpp", "element_text::ParseNumber(fields[static_cast<qsizetype>(e + 1)], v)",
         QStringLiteral("the function's block of an element text file, a format of its own")},
        {"src/core/views/TlxWaterFallDoc.cpp", "number_text::LeadingInt(set->GetName().section(",
         QStringLiteral("the node number at the start of a data set's name, which the import wrote")},
        {"src/core/views/TableSources.cpp", "number_text::ReadDouble(text);",
         QStringLiteral("a cell's text as the table itself shows it, read back for the graphs")},
        {"src/core/elements/ZuFunc.cpp", "QStringList fields = names.split(QLatin1Char('\\t'));",
         QStringLiteral("the function's block of an element text file, a format of its own")},
        {"src/core/elements/ZuFunc.cpp", "const QStringList fields = line.split(QLatin1Char('\\t'));",
         QStringLiteral("the function's block of an element text file, a format of its own")},
        {"src/core/results/ResultText.cpp", "return line.split(QLatin1Char('\\t'));",
         QStringLiteral("the fields of a line SplitLines gave, which SplitPastedText has cut already")},
        {"src/core/planning/SensorAssignment.cpp", "QStringView(text).split(QLatin1Char('\\n'))",
         QStringLiteral("the lines of a local-points file, a format of its own; its paste is cut by SplitPastedText")},
        {"src/core/planning/SensorAssignment.cpp", "line.split(QLatin1Char('\\t'))",
         QStringLiteral("the fields of a local-points file's line, a format of its own; its paste is cut by "
                        "SplitPastedText")},
        {"src/core/planning/ExpPlanIO.cpp", "number_text::LeadingInt(channelText)",
         QStringLiteral("a cell of a plan workbook, read as the workbook format has it")},
        {"src/core/planning/ExpPlanIO.cpp", "number_text::LeadingInt(slotText)",
         QStringLiteral("a cell of a plan workbook, read as the workbook format has it")},
        {"src/core/planning/ExpPlanIO.cpp", "number_text::LeadingInt(number)",
         QStringLiteral("a cell of a plan workbook, read as the workbook format has it")},
        {"src/core/planning/ExpPlanIO.cpp", "number_text::LeadingInt(excel.GetCellText(row, 5))",
         QStringLiteral("a cell of a plan workbook, read as the workbook format has it")},
    };
    // The core's readers of text a user typed, named, and every core file
    // that pastes: one that defines a paste (a function named Paste... at
    // file scope) or cuts a pasted text (SplitPastedText).
    QStringList typedInCore = {
        QStringLiteral("src/core/planning/GlobalNodeGrid.cpp"), // the node grid's cells
        QStringLiteral("src/core/planning/UFNodeMap.cpp"),      // a node table pasted into the grid
        QStringLiteral("src/core/views/TlxWaterFallDoc.cpp"),   // the waterfall's axis texts
    };
    // Text gives an empty text for a file it cannot read, so a file of this list that was moved or
    // renamed fails here and does not drop out of the search unnoticed.
    for (const QString& file : typedInCore)
        EXPECT_FALSE(code_layout::Text(file).isEmpty()) << file.toStdString() << " is gone: name its reader anew";
    // Matched against a whole text and not line by line, hence the (^|\n). The first alternative
    // wants a letter in the first column and a name starting with Paste before any ";" or brace,
    // which is a definition at file scope; an indented call does not fit. The second takes any
    // call of SplitPastedText.
    const QRegularExpression pastes = Pattern(R"((^|\n)[A-Za-z][^;{}\n]*\bPaste\w*\s*\(|\bSplitPastedText\s*\()");
    QStringList pasteFiles;
    // Blanked first, so a comment that speaks of a paste does not bring its file in.
    for (const QString& file : Files({QStringLiteral("src/core")}, kSources))
        if (pastes.match(code_layout::Blanked(code_layout::Text(file))).hasMatch())
            pasteFiles.append(file);
    // Five files known to paste are the check on the pattern itself. Were it to stop finding them,
    // the rule would cover less without failing; this tells of it instead.
    for (const char* table : {"src/core/results/ZuRpmFunc.cpp", "src/core/results/ZuOTFunc.cpp",
                              "src/core/results/MultiVectorFunction.cpp", "src/core/elements/ZuFunc.cpp",
                              "src/core/views/TableSources.cpp"})
        EXPECT_TRUE(pasteFiles.contains(QString::fromUtf8(table)))
            << table << " pastes, yet the search does not find it: tell a paste by what it does anew";
    // A core file may be named above and also paste; it is added only once, so that it is not
    // searched twice.
    for (const QString& file : pasteFiles)
        if (!typedInCore.contains(file))
            typedInCore.append(file);
    // Kept as text because it is used in two ways: joined to the end of a longer pattern for a
    // field's text, and alone in the files with input boxes.
    const char* conversions = R"(\.to(Short|UShort|Int|UInt|Long|ULong|LongLong|ULongLong|Float|Double)\()";
    const QRegularExpression variantValue = Pattern(
        R"((data|itemData|property|attribute)\(([^()]|\([^()]*\))*\)\.to(Short|UShort|Int|UInt|Long|ULong|LongLong|ULongLong|Float|Double)\()");
    // The whole gui is searched, whereas of the core only the files gathered above are.
    const QStringList gui = Files({QStringLiteral("src/gui")}, kSources);
    // The searches below overlap, so a line can come in more than once; it is made one finding
    // before the check.
    std::vector<Finding> found;
    // Leading-number readers, the parser applied to a text, the element
    // texts' and the result texts' readers, and a reading that gives a value
    // for a text that is no number.
    for (const Finding& f :
         SearchCode(gui + typedInCore,
                    Pattern(R"(number_text::(Read|Leading)\w*\(|\bLeading(Int|Double)\(|\bParseNumber\b|\bScanNumber\b|)"
                               R"(\bIsNumber\(|value_or\()")))
        found.push_back(f);
    // A pasted text cut by hand rather than by SplitPastedText, whose one
    // rule every paste keeps (a byte-order mark, three line ends, a tab
    // that ends a line).
    for (const Finding& f :
         SearchCode(pasteFiles, Pattern(R"(\.(split|section|tokenize)\(|\bgetline\s*\(|\bstrtok\w*\s*\()")))
        found.push_back(f);
    // Qt's conversions of a field's or a prompt's text, a stream over a
    // field's text, and QInputDialog, whose number prompts clamp what is
    // typed and whose text prompt keeps no box open on a refusal.
    const std::string fieldText =
        std::string(R"((->|\.)(text|currentText|displayText|GetValue|toPlainText)\(\)(\.trimmed\(\)|\.simplified\(\))*)") +
        conversions +
        R"(|QTextStream\b[^;]*(->|\.)(text|currentText|displayText|GetValue|toPlainText)\(\)|\bQInputDialog\b)";
    // Runs over all of src. edit->text().trimmed().toInt( is found: a field's text, any number of
    // trimmed() or simplified() calls, then a conversion. A text first stored in a variable does
    // not fit this pattern.
    for (const Finding& f : SearchCode(Files({QStringLiteral("src")}, kSources), Pattern(fieldText.c_str())))
        found.push_back(f);
    // A text an input box gave, read as a number by Qt.
    for (const QString& file : gui) {
        // The text an input box gives is usually kept in a variable, which no pattern on one line
        // can follow. So in a gui file that calls InputBox every conversion is looked at, except
        // those of a QVariant's value.
        const QString& text = code_layout::Text(file);
        if (!text.contains(QLatin1String("InputBox(")))
            continue;
        // conversions finds toInt() and its kin whatever they are called on; the test below takes
        // out item data, properties and attributes, just as in the rule for numbers in texts.
        for (const Finding& f : SearchCode({file}, Pattern(conversions)))
            if (!variantValue.match(f.text).hasMatch())
                found.push_back(f);
    }
    // A line found twice is one finding.
    std::sort(found.begin(), found.end(),
              [](const Finding& a, const Finding& b) { return std::tie(a.file, a.line) < std::tie(b.file, b.line); });
    // unique drops only neighbours that are equal, so it relies on the sort just above having used
    // the same two keys, file and line.
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Finding& a, const Finding& b) { return a.file == b.file && a.line == b.line; }),
                found.end());
    // The allowlist is applied to the merged list, so one entry serves a line that several of the
    // searches found.
    ExpectNone(rule, found, allowed);
}

// ---------------------------------------------------------------- hooks

TEST(CodeLayout, HookSettersAreCalledOnlyByInstallations)
{
    // The script prints the calls that break the rule, so empty output is the pass. If it could
    // not run, ScriptOutput gives a message in its place, and the test fails with that.
    const QString out = ScriptOutput(QStringLiteral("scripts/hook-calls")).trimmed();
    EXPECT_TRUE(out.isEmpty()) << "A hook setter is called only by an installation: InstallHook(SetX, value) or "
                                  "CHookInstallations::Install(SetX, value), never a restore by hand "
                                  "(scripts/hook-calls lists the calls):\n"
                               << out.toStdString();
}

// Finds an object made straight from a restore function: CScopedHook, perhaps a name, then "(" or
// "{" followed by a lambda or std::move. Taking over the result of InstallHook has neither and is
// not found.
TEST(CodeLayout, OnlyInstallHookMakesAnInstallation)
{
    ExpectNone("Only InstallHook and KeepInstalled make an installation; the constructor of CScopedHook that "
               "takes a restore is private:",
               Search(Files({QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("tools")}, kSources),
                      Pattern(R"(CScopedHook *[a-zA-Z_]* *[({] *(\[|std::move))")),
               {{"src/platform/ScopedHook.cpp", "return CScopedHook(std::move(restore),", "the one maker, hook_detail::Access::Make"}});
}

// Takes the setters from the script and looks for an installation of each in the text of all
// sources, tests and tools. A new hook therefore has to come with at least one place that installs
// it.
TEST(CodeLayout, AHookThatNothingInstallsIsRemoved)
{
    const QString listed = ScriptOutput(QStringLiteral("scripts/hook-calls"), {QStringLiteral("-l")});
    const QStringList setters = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With no setter the loop below would have nothing to check and the test would pass, so it
    // stops here and prints what the script said.
    ASSERT_FALSE(setters.isEmpty()) << listed.toStdString();
    // The files are joined once and each setter is searched in the whole. Which file installs a
    // hook does not matter here, only that one does.
    QString all;
    for (const QString& f : Files({QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("tools")}, kSources))
        all += code_layout::Text(f);
    QStringList unused;
    for (const QString& s : setters) {
        // For a setter SetX this finds InstallHook(SetX, Install(&ns::SetX and return SetX(. The
        // name goes into both places marked %1 and must be a plain identifier, as it is not
        // escaped.
        const QRegularExpression installed(QStringLiteral(R"(Install(Hook)?\(\s*&?(\w+::)*%1\b|return (\w+::)*%1\()").arg(s));
        if (!installed.match(all).hasMatch())
            unused << s;
    }
    EXPECT_TRUE(unused.isEmpty()) << "A hook that nothing installs is removed with its setter:\n  "
                                  << unused.join(QStringLiteral("\n  ")).toStdString();
}

// No entry is allowed: none of these names may come back, even in a comment. They are found inside
// longer names too, as the pattern sets no word boundaries.
TEST(CodeLayout, TheOpenModelWindowsHaveOneRecord)
{
    ExpectNone("The open 3-D model windows have one record, OpenModelViews (gui/ui/ModelViews.h); no global of "
               "frames, documents or views:",
               Search(Files({QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("tools")}, kSources),
                      Pattern(R"(g_frames|g_docs|g_views|g_modelWindows|m_modelViewFrame|SetOpenModelWindows|SetModelViewHighlighters|SetThisFrame\()")));
}

// An object of this type stands for the right to change a shown list, so the rule counts the
// places that make one.
TEST(CodeLayout, AShownTreeChangesInsideItsProjectsOneCall)
{
    const QString cache = QStringLiteral("the solver's own cache of 1 W responses, which nothing the user made holds");
    const QString stand = QStringLiteral("the test stands in for the project's one call, whose messages it sends itself");
    // The pattern wants the type, a name and then ";", "(" or "{", which is the definition of an
    // object. A forward declaration or a reference parameter does not fit and needs no entry.
    ExpectNone("A list the project window shows changes inside its project's one call (CBaseProject::AddElement, "
               "DeleteElement, MoveElement, AddElementMadeBy), which marks the document modified and tells the windows; only it "
               "and the few paths that make a shown tree's own caches hold a CShownTreeChange:",
               SearchCode(Files({QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("tools")}, kSources),
                          Pattern(R"(\bCShownTreeChange\s+\w+\s*[;({])")),
               {{"src/core/projectbase/BaseProject.cpp", "const CShownTreeChange change;", "the project's one call"},
                {"src/core/model/SEAModelData.cpp", "const CShownTreeChange cache;", cache},
                {"src/core/analysis/UnitResponse.cpp", "const CShownTreeChange cache;", cache},
                {"tests/gui/project/ProjectWindowTest.cpp", "const CShownTreeChange asTheProjectsCall;", stand}});
}

// Both forms of include are found, with angle brackets and with quotes, and blanks after the "#"
// are allowed for. The search reads lines as they stand, since a file name between quotes would be
// blanked by SearchCode.
TEST(CodeLayout, QCustomPlotIsIncludedThroughItsWrapper)
{
    ExpectNone("QCustomPlot's header is included as \"gui/ui/CustomPlot.h\", which passes over the umbrella of "
               "Qt Print Support that the header takes in (ten seconds of compiler time per source):",
               Search(Files({QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("tools")}, kSources),
                      Pattern(R"(#\s*include\s*[<"]qcustomplot\.h[>"])")),
               {{"src/gui/ui/CustomPlot.h", "#include <qcustomplot.h>", "the wrapper itself"}});
}

// ---------------------------------------------------------------- tests

TEST(CodeLayout, TestsOpenTheDemoThroughDemoProjectTest)
{
    // The rule leaves room for tests that cannot use the fixture because they must do something
    // before the application starts or need more than one of it.
    const char* rule = "A test that needs the demo project open in the application derives its fixture from "
                       "DemoProjectTest (tests/gui/app/CommandTestSupport.h); no test opens the demo by hand:";
    // The quoted texts are nearly alike, so it is the file name that ties each entry to its test.
    // A new test that opens the demo by hand is reported even if its line is the same as one of
    // these.
    const std::vector<Allowed> allowed = {
        {"tests/gui/app/CommandTestSupport.cpp", "doc = app.OpenDocumentFile(DemoProjectFile());", "DemoProjectTest itself"},
        {"tests/gui/app/ConnectionCommandTest.cpp", "CVARNODoc* doc = app.OpenDocumentFile(DemoProjectFile());",
         "the simulated units, with a test environment of their own, are made before the application"},
        {"tests/gui/app/MeasurementRoadsTest.cpp", "CVARNODoc* doc = app.OpenDocumentFile(DemoProjectFile());",
         "one application per row of a table of cases"},
        {"tests/gui/app/IdRegistryTest.cpp", "app.OpenDocumentFile(app_testing::DemoProjectFile())",
         "the duplicate-handler report is installed before the application starts"},
        {"tests/gui/app/DemoSessionTest.cpp", "ASSERT_NE(app.OpenDocumentFile(DemoProjectFile()), nullptr);",
         "one application per pass of the test"},
        {"tests/gui/app/ProjectCloseTest.cpp", "doc = app.OpenDocumentFile(DemoProjectFile());",
         "a DemoProjectTest that opens the demo again after closing it"},
    };
    // Finds the call with DemoProjectFile() written as its argument, with or without the namespace
    // before it.
    ExpectNone(rule, Search(Files({QStringLiteral("tests")}, kSources), Pattern(R"(OpenDocumentFile\((app_testing::)?DemoProjectFile\(\)\))")),
               allowed);
}

// The pattern follows the exact spacing of such a loop and lower-case names. The two lines allowed
// are the helper, which has to loop itself, and the test of CoreStatus, which looks at more than
// the texts.
TEST(CodeLayout, TestsReadStatusesThroughToldTexts)
{
    ExpectNone("What a status tells, in order, is testing_support::ToldTexts(status) or ToldIds(status) "
               "(tests/support/StatusTexts.h), not a loop of the test's own:",
               Search(Files({QStringLiteral("tests")}, kSources), Pattern(R"(for \(const CoreStatus& [a-z]* : [a-z]*\.FollowOn\(\)\))")),
               {{"tests/support/StatusTexts.h", "for (const CoreStatus& next : status.FollowOn())", "ToldTexts and ToldIds themselves"},
                {"tests/platform/CoreStatusTest.cpp", "for (const CoreStatus& next : s.FollowOn())", "the test of CoreStatus, which describes every field of each message"}});
}

// Finds a test that puts the name of a view class into a container with emplace, which is how a
// table of its own from element to window would look.
TEST(CodeLayout, TestsAskTheRoutingWhichResultWindowOpens)
{
    // The raw string needs its delimiter re: the pattern itself holds a parenthesis followed by a
    // quote, which would end a plain raw string too early. The names searched stand inside a
    // literal, so Search is needed here.
    ExpectNone("Which result window an element opens in is asked of RouteResultView or ResultViewAccepts, also in "
               "tests; no test decides it again by the element's class:",
               Search(Files({QStringLiteral("tests")}, kSources),
                      Pattern(R"re(emplace\(QStringLiteral\("(VrnDataView|RMVView|DataView|SwAxisView)")re")));
}

// ---------------------------------------------------------------- fuzz targets

TEST(CodeLayout, EveryFuzzTargetStartsTellsAndHasADictionary)
{
    // If this list could not be read it would be empty, and each target that is not excused below
    // would be reported as having no dictionary.
    const QString list = code_layout::Text(QStringLiteral("tools/fuzz/CMakeLists.txt"));
    // Targets excused from fuzz::Tell, by name and with the reason. An excuse is for this one
    // duty; fuzz::Init() has no such list.
    const std::map<QString, QString> noStatus = {
        {"fuzz_archive", "an archive reader: a damaged archive ends in an archive exception"},
        {"fuzz_ext_daq_project", "an archive reader: a damaged archive ends in an archive exception"},
        {"fuzz_bmp", "pictures: one that cannot be read shows as none"},
        {"fuzz_workbook", "workbooks: the workbook layer's own errors"},
        {"fuzz_automation_server", "automation messages: every call is answered, with a reply or an error reply"},
        {"fuzz_dispatch_args", "automation arguments: refusals and call errors"},
        {"fuzz_model_sources", "the source-subsystem list keeps the names it finds"},
        {"fuzz_channel_db", "the channel database's file format writes its own error report"},
    };
    // Targets excused from having a dictionary. It is kept apart from the list above because the
    // two duties are independent: fuzz_bmp is in both, fuzz_archive only in the first.
    const std::map<QString, QString> noKeywords = {
        {"fuzz_bmp", "a picture"},
        {"fuzz_unit_config", "a device's answers"},
        {"fuzz_automation_server", "D-Bus messages built from the input's bytes"},
        {"fuzz_dispatch_args", "automation arguments built from the input's bytes"},
        {"fuzz_table_paste", "numbers separated by tabs and line breaks"},
        {"fuzz_data_text", "numbers separated by tabs and line breaks"},
        {"fuzz_model_dat", "the numbers of a model's .dat companion"},
        {"fuzz_uf_nodes", "numbers of a node table"},
        {"fuzz_import_files", "a byte choosing the reader, then a file of one of four formats"},
    };
    // Faults are gathered and not checked one by one, so a single run names everything that is
    // missing.
    QStringList faults;
    // The excuses that were needed. What is in a list above but not here by the end is out of
    // date.
    std::set<QString> usedNoStatus, usedNoKeywords;
    for (const QString& file : Files({QStringLiteral("tools/fuzz")}, {QStringLiteral(".cpp")})) {
        // "tools/fuzz/fuzz_bmp.cpp" gives "fuzz_bmp", the name under which the target stands in
        // CMakeLists.txt and in the lists above.
        const QString name = QFileInfo(file).completeBaseName();
        // Helpers without the prefix are passed over, and fuzz_write_seeds by name, as it has the
        // prefix but is held to none of these duties.
        if (!name.startsWith(QLatin1String("fuzz_")) || name == QLatin1String("fuzz_write_seeds"))
            continue;
        const QString& text = code_layout::Text(file);
        if (!text.contains(QLatin1String("fuzz::Init()")))
            faults << name + QStringLiteral(": does not call fuzz::Init()");
        // The excuse is looked up only when the call is missing. A target that does call
        // fuzz::Tell leaves its entry unused, and the entry is reported below.
        if (!text.contains(QLatin1String("fuzz::Tell("))) {
            if (noStatus.count(name))
                usedNoStatus.insert(name);
            else
                faults << name + QStringLiteral(": does not format its reader's status with fuzz::Tell");
        }
        // DICT has to follow the name directly, with any white space between them, a line break
        // included. The name is put into the expression as it is.
        const QRegularExpression dict(QStringLiteral(R"(varno_fuzz_target\(%1\s+DICT\s)").arg(name));
        if (!dict.match(list).hasMatch()) {
            if (noKeywords.count(name))
                usedNoKeywords.insert(name);
            else
                faults << name + QStringLiteral(": has no DICT in tools/fuzz/CMakeLists.txt");
        }
    }
    // An entry that allows nothing (the target tells its status now, has a
    // dictionary, or is gone) is removed.
    for (const auto& [name, reason] : noStatus)
        if (!usedNoStatus.count(name))
            faults << name + QStringLiteral(": is allowed to give no status (\"%1\"), and needs no such entry").arg(reason);
    // A target that was deleted or renamed is caught here as well: no file of that name marked its
    // entry as used.
    for (const auto& [name, reason] : noKeywords)
        if (!usedNoKeywords.count(name))
            faults << name + QStringLiteral(": is allowed to have no dictionary (\"%1\"), and needs no such entry").arg(reason);
    EXPECT_TRUE(faults.isEmpty()) << "Every fuzz target calls fuzz::Init(), formats its reader's status with "
                                     "fuzz::Tell and has a dictionary of its format's keywords, unless its "
                                     "reader gives no status or its format has no keywords (an entry of those "
                                     "lists that allows nothing is removed):\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

// ---------------------------------------------------------------- batches

TEST(CodeLayout, SourcesOfOneFolderDefineEachFileScopeNameOnce)
{
    // Sources of one batch are compiled as one, so names that are private to a file meet there.
    // For each folder the test turns the lists of names round, from name to sources, and looks for
    // names with more than one.
    QStringList faults;
    for (const code_layout::BatchFolder& folder : code_layout::BatchFolders()) {
        // Made anew for each folder, since the same name in two folders cannot meet.
        std::map<QString, QStringList> where;
        for (const QString& source : folder.sources) {
            const QString name = source.section(QLatin1Char('/'), -1);
            // A source named APART stays out of the comparison altogether, so its names clash with
            // nobody's.
            if (folder.apart.count(name))
                continue;
            // FileScopeNames gives a set, so a source adds itself once to a name even if it
            // overloads it. More than one entry in the list therefore means more than one source.
            for (const QString& n : code_layout::FileScopeNames(code_layout::Text(source)))
                where[n] << name;
        }
        const QString used = QStringLiteral("using ");
        for (const auto& [n, files] : where) {
            // Several sources may bring in the same name with a using-declaration, so for these
            // the count does not matter, only whether the plain name is defined as well.
            if (n.startsWith(used)) {
                // Cutting off the prefix turns "using Shared" into "Shared", the key under which a
                // definition would stand.
                const auto defined = where.find(n.mid(used.size()));
                if (defined != where.end())
                    faults << QStringLiteral("%1: %2 defined in %3 and brought in by a using-declaration in %4")
                                  .arg(folder.folder, defined->first, defined->second.join(QStringLiteral(", ")),
                                       files.join(QStringLiteral(", ")));
            } else if (files.size() > 1) {
                // A name can be private to its file in each source and still be an error here,
                // where the compiler sees both in one unit.
                faults << QStringLiteral("%1: %2 in %3").arg(folder.folder, n, files.join(QStringLiteral(", ")));
            }
        }
        // An empty reason comes from a line of the list without a comment. It is a fault even if
        // the folder has no clash.
        for (const auto& [name, reason] : folder.apart)
            if (reason.isEmpty())
                faults << QStringLiteral("%1/CMakeLists.txt: APART %2 has no reason beside it").arg(folder.folder, name);
    }
    EXPECT_TRUE(faults.isEmpty())
        << "The sources of a folder are compiled eight to a batch: two of them may not define one file-scope name "
           "(in an anonymous namespace, static, a constant, an inline variable, a class, an alias of a type or a "
           "namespace, a macro; overloads and attributes included) "
           "unless one is named APART, with the reason beside it, in the folder's CMakeLists.txt:\n  "
        << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The name scan itself, on a small source.
TEST(CodeLayoutNames, FileScopeNamesAreThoseABatchCannotHoldTwice)
{
    // Each line is a case the scan could get wrong. The braces in '}' and "{" and the one in the
    // comment would unbalance the scopes if they were not blanked, and IMPLEMENT_SERIAL has no
    // semicolon before the namespace that follows it.
    const QString source = QStringLiteral(R"(#include "x.h"
#define LOCAL_MACRO 1
IMPLEMENT_SERIAL(CThing, CBase, 1)
namespace {
constexpr int kCount = 3; // "not a name { here"
int Helper(int a) { if (a) { return '}'; } return 0; }
int Helper(double a);
struct Row { int id; };
enum Kind { kFirst, kSecond = 4 };
using Rows = std::vector<Row>;
template <class T> T Twice(T t) { return t + t; }
using other::Shared;
} // namespace
static QString Label() { return QStringLiteral("}"); }
const QString kTitle = QStringLiteral("{");
namespace named {
int Exported(int x);
}
int CThing::Member() const { return 0; }
void Exported2() {}
enum class Scoped { kInside };
TEST(Suite, Case) { int local = 1; }
namespace fs = std::filesystem;
inline constexpr int kShared = 2;
inline int Halve(int x) { return x / 2; }
inline int Declared(int x);
static int MAX_OF(int a, int b) { return a > b ? a : b; }
DECLARE_THING(Row);
__attribute__((unused)) static int Hidden() { return 1; }
static int g_counter __attribute__((unused)) = 0;
[[maybe_unused]] static const char* kNote = "n";
)");
    // What is absent matters as much. Exported and Exported2 are not private to the file, Member
    // is qualified, kInside belongs to a scoped enumeration, local is inside a body, and Halve and
    // Declared are inline functions. The two Helper overloads give one name, and MAX_OF counts
    // although it is spelt like a macro.
    const std::set<QString> expected = {"LOCAL_MACRO", "kCount", "Helper", "Row", "Kind", "kFirst", "kSecond",
                                        "Rows", "Twice", "Label", "kTitle", "Scoped", "using Shared",
                                        "fs", "kShared", "MAX_OF", "Hidden", "g_counter", "kNote"};
    EXPECT_EQ(code_layout::FileScopeNames(source), expected);
}

// The sources named APART, each with its reason; a comment is no entry.
TEST(CodeLayoutNames, ApartNamesTheSourcesBeforeTheClosingParenthesis)
{
    // APART stands in two comments before the real one, and other text follows the closing
    // parenthesis: neither the comments nor Other.cpp may give an entry.
    const QString list = QStringLiteral(R"(# Sources compiled APART are named below.
varno_folder_library(varno_x PUBLIC Qt6::Core # not APART either
  APART
      One.cpp # kCaption, as in Two.cpp
      # a comment between the names
      Three.cpp Four.cpp # Helper, as in Two.cpp
  )
target_link_libraries(varno_x PRIVATE Other.cpp)
)");
    // Three.cpp and Four.cpp stand on one line and share its reason. Two.cpp is named only inside
    // comments and so is missing here.
    const std::map<QString, QString> expected = {{"One.cpp", "kCaption, as in Two.cpp"},
                                                 {"Three.cpp", "Helper, as in Two.cpp"},
                                                 {"Four.cpp", "Helper, as in Two.cpp"}};
    EXPECT_EQ(code_layout::ApartSources(list), expected);
    // With the word only in a comment the list never starts, and the result is empty.
    EXPECT_TRUE(code_layout::ApartSources(QStringLiteral("varno_folder_library(varno_x) # nothing APART\n")).empty());
}

// An allowlist entry allows the lines that hold its text in its file; one
// that allows none, or names no text, is reported.
TEST(CodeLayoutNames, AnEntryThatAllowsNoLineIsReported)
{
    // One finding in each of two files, so that both parts of an entry, the file and the text, are
    // put to the test.
    const std::vector<Finding> found = {{"a.cpp", 3, "x = text.toInt(&ok);"}, {"b.cpp", 9, "y = atoi(s);"}};
    // The first entry fits the first finding. The second has the right file but a text that is not
    // on the line, and the third has the right file but an empty text, which must not count as
    // fitting everything.
    const std::vector<Allowed> allowed = {{"a.cpp", "toInt(&ok)", "kept"},
                                          {"a.cpp", "toDouble(&ok)", "changed since"},
                                          {"b.cpp", "", "a whole file"}};
    // Only the finding of b.cpp is left: a.cpp is allowed by its first entry, and the empty text
    // allows nothing.
    const std::vector<Finding> left = NotAllowed(found, allowed);
    // This has to stop the test if it fails, because the next line reads the first element.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].file, QStringLiteral("b.cpp"));
    std::vector<QString> unused;
    for (const Allowed& a : code_layout::Unused(found, allowed))
        unused.push_back(a.reason);
    // The reasons serve as labels for the entries. They come in the order of the allowlist, which
    // Unused keeps.
    EXPECT_EQ(unused, (std::vector<QString>{"changed since", "a whole file"}));
    // The report has to show the file, the text and the reason of an entry, which is what a reader
    // needs to find it in the list.
    const QString report = code_layout::UnusedReport(QStringLiteral("The rule."), code_layout::Unused(found, allowed));
    EXPECT_TRUE(report.contains(QStringLiteral("a.cpp: \"toDouble(&ok)\" (changed since)"))) << report.toStdString();
}
