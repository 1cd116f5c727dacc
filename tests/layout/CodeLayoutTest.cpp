// The rules of docs/DEVELOPING.md, each a search over the whole checkout:
// a case fails with the rule's sentence and the lines that break it. A line
// that may stay is allowlisted with the reason; an entry whose line has
// changed (a reader that now returns a status) simply finds nothing.
#include "layout/CodeLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using code_layout::Allowed;
using code_layout::Files;
using code_layout::Finding;
using code_layout::NotAllowed;
using code_layout::Report;
using code_layout::Search;

namespace {

const QStringList kSources{QStringLiteral(".h"), QStringLiteral(".cpp")};

QRegularExpression Pattern(const char* text)
{
    return QRegularExpression(QString::fromUtf8(text));
}

// Fails with the rule's sentence when a finding is not allowed.
void ExpectNone(const char* rule, const std::vector<Finding>& findings, const std::vector<Allowed>& allowed = {})
{
    const std::vector<Finding> left = NotAllowed(findings, allowed);
    EXPECT_TRUE(left.empty()) << Report(QString::fromUtf8(rule), left).toStdString();
}

// The output of one of the checkout's scripts (run by perl), or the reason
// it could not run.
QString ScriptOutput(const QString& script, const QStringList& arguments = {})
{
    QProcess p;
    p.setWorkingDirectory(code_layout::Root());
    p.start(QStringLiteral("perl"), QStringList{QDir(code_layout::Root()).filePath(script)} + arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 did not run: %2").arg(script, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Every search below finds nothing in a checkout that is not there.
TEST(CodeLayout, TheCheckoutIsFound)
{
    EXPECT_GT(Files({QStringLiteral("src")}, kSources).size(), 100) << code_layout::Root().toStdString();
    EXPECT_FALSE(code_layout::BatchFolders().empty());
}

// ---------------------------------------------------------------- errors

TEST(CodeLayout, ReadersOfOutsideInputReturnACoreStatus)
{
    const char* rule = "A reader of outside input returns a CoreStatus (done, or failed with the string id of the "
                       "message and its arguments); a declaration (BOOL|int|bool) Read/Load/Import...( in a core "
                       "header is a reader that does not:";
    const QString pictures = QStringLiteral("a picture that cannot be read shows as none");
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
        {"src/core/acquisition/TlxConfigReader.h", "ReadModel(", "a part of the unit's configuration, for ReadAll"},
        {"src/core/acquisition/TlxConfigReader.h", "Block(", "a part of the unit's configuration, for ReadAll"},
        {"src/core/acquisition/TlxConfigReader.h", "ReadBoard(", "a part of the unit's configuration, for ReadAll"},
        {"src/core/acquisition/TlxConfigReader.h", "ReadUnits(", "a part of the unit's configuration, for ReadAll"},
        {"src/core/acquisition/TlxConfigReader.h", "ReadChannel(", "a part of the unit's configuration, for ReadAll"},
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
    const QStringList headers = Files({QStringLiteral("src/core")}, {QStringLiteral(".h")});
    ExpectNone(rule, Search(headers, Pattern(R"(^\s*(?:(?:static|virtual|inline)\s+)*(?:BOOL|int|bool)\s+(?:Read|Load|Import)\w*\s*\()")),
               allowed);
    ExpectNone("A reader keeps nothing for a second call and gives no reason as an English text (no QString* error, "
               "no Take...Messages, no GetLastError()):",
               Search(Files({QStringLiteral("src/core")}, kSources), Pattern(R"(QString\* error|Take\w*Messages|GetLastError\(\))")),
               {{"src/core/office/ExcelWrapper.h", "GetLastError()", "the workbook layer's own report"}});
}

TEST(CodeLayout, TheCoresOwnMessagesStayInTheOlderFlows)
{
    const char* rule = "The core shows nothing: the command or dialog that called it shows the status with ShowStatus. "
                       "Only the older flows listed here still show their own messages, and the list does not grow:";
    const QString results = QStringLiteral("older flow: the result calculations");
    const QString models = QStringLiteral("older flow: the model files' import");
    const QString recalc = QStringLiteral("older flow: the recalculation of experiments");
    const std::vector<Allowed> allowed = {
        {"src/core/acquisition/NoiseGenerator.cpp", "", "older flow: the noise generator"},
        {"src/core/acquisition/TLXDAQInterface.cpp", "", "older flow: the acquisition unit's driver"},
        {"src/core/analysis/AnalysisFolderText.cpp", "", results},
        {"src/core/analysis/AnalysisProject.cpp", "", results},
        {"src/core/analysis/AnalysisProjectCalc.cpp", "", results},
        {"src/core/analysis/DaqERComparison.cpp", "", results},
        {"src/core/analysis/HSEAResultData.cpp", "", results},
        {"src/core/analysis/InputEnergyCalculator.cpp", "", results},
        {"src/core/analysis/InputPowerCalculator.cpp", "", results},
        {"src/core/analysis/OTPcCreator.cpp", "", results},
        {"src/core/analysis/SingleInputEnergyTable.cpp", "", results},
        {"src/core/bands/GfxUtil.cpp", "", "CGfxUtil::WarningBox, which the older flows call"},
        {"src/core/channels/Sensor.cpp", "", "older flow: the sensor checks"},
        {"src/core/measurement/AveExpData.cpp", "", recalc},
        {"src/core/measurement/DAQCalculator.cpp", "", recalc},
        {"src/core/measurement/DaqProject.cpp", "", recalc},
        {"src/core/measurement/ExpData.cpp", "", recalc},
        {"src/core/model/ASEAModelData.cpp", "", models},
        {"src/core/model/HSEAGeneralData.cpp", "", models},
        {"src/core/model/HSEAModelData.cpp", "", models},
        {"src/core/model/SEAModelData.cpp", "", models},
        {"src/core/modeldb/ModelData.cpp", "", models},
        {"src/core/planning/ExpPlan.cpp", "", "older flow: the plan checks"},
        {"src/core/planning/MkExtAnaProject.cpp", "", "older flow: the external analysis project's making"},
        {"src/core/project/AutomationServer.cpp", "", "older flow: the automation server"},
        {"src/core/project/DemoProjectMaker.cpp", "", "older flow: the demo's making"},
        {"src/core/project/VARNODoc.cpp", "", "older flow: the documents' save and open"},
        {"src/core/project/VARNOProject.cpp", "", "older flow: the documents' save and open"},
    };
    ExpectNone(rule, Search(Files({QStringLiteral("src/core")}, kSources), Pattern(R"(AfxMessageBox|ShowStatus\()")), allowed);
}

TEST(CodeLayout, StatusesAreGatheredWithThen)
{
    ExpectNone("One status carries everything, in order: messages are gathered with Then, never by hand over "
               "FollowOn():",
               Search(Files({QStringLiteral("src")}, kSources), Pattern(R"(FollowOn\(\)\.empty\(\) \?)")));
}

TEST(CodeLayout, MessageTextsAreStringIds)
{
    const QStringList sources = Files({QStringLiteral("src")}, kSources);
    ExpectNone("Every message the user reads is a string id in both bundles: no English literal goes to a message "
               "box:",
               Search(sources, Pattern(R"(AfxMessageBox\((Sprintf\()?(QStringLiteral|QString::fromLatin1|QLatin1String|tr)\()")));
    ExpectNone("Every progress text is a string id in both bundles: no English literal ending in \"...\":",
               Search(sources, Pattern(R"((QStringLiteral|Sprintf|QString::fromLatin1)\("[A-Za-z][^"]*\.\.\.")")));
}

// ---------------------------------------------------------------- numbers

TEST(CodeLayout, NumbersInTextsAreReadByTheOneParser)
{
    const char* rule = "Every number read from a text is read by core/common/NumberText.h (number_text::ReadInt, "
                       "ReadDouble, LeadingInt, LeadingDouble, with a named rule for the field); not by "
                       "QString::toInt, toDouble or toFloat:";
    const QString floats = QStringLiteral("an edit text read as a float: QString refuses a value beyond the float range");
    const QString below = QStringLiteral("below core/common in the layers");
    const QString variants = QStringLiteral("automation values are QVariants");
    const std::vector<Allowed> allowed = {
        {"src/platform/Dispatch.cpp", "", below + QStringLiteral(": an automation argument given as text")},
        {"src/core/elements/ElementText.h", "toDouble(&ok)", below + QStringLiteral(": the element texts' numbers, their own \"inf\" and \"nan\" included")},
        {"src/core/elements/ZuData.cpp", "].toInt(&ok", below + QStringLiteral(": the fields of the data's text")},
        {"src/core/elements/ZuFunc.cpp", ".toInt(&ok)", below + QStringLiteral(": the fields of the function's text")},
        {"src/core/elements/ZfxOle.cpp", "", below + QStringLiteral(": ") + variants},
        {"src/core/modeldb/ModelData.cpp", "attrs.value(", QStringLiteral("beside core/common in the layers: the model file's XML attributes")},
        {"src/core/office/DispatchClient.cpp", "", variants},
        {"src/core/office/DispatchWire.cpp", "", variants},
        {"src/core/office/XlsxReader.cpp", "", QStringLiteral("a workbook format of its own: its XML attributes")},
        {"src/core/project/AutomationServer.cpp", "in[0].toInt()", variants},
        {"src/gui/views/ResultTableModel.cpp", "align.toInt()", QStringLiteral("a QVariant of the model's alignment role")},
        {"src/gui/planning/DlgSensorProperty.cpp", "toFloat(&ok)", floats},
    };
    // A QVariant's value (an item's data, a property) is not a text.
    const QRegularExpression variant = Pattern(R"((data|itemData|property|attribute)\(([^()]|\([^()]*\))*\)\.to(Int|Double|Float)\()");
    std::vector<Finding> found;
    for (const Finding& f : Search(Files({QStringLiteral("src")}, kSources), Pattern(R"(\.(toInt|toDouble|toFloat)\()")))
        if (!variant.match(f.text).hasMatch() && !f.file.startsWith(QLatin1String("src/core/common/NumberText")))
            found.push_back(f);
    ExpectNone(rule, found, allowed);

    const char* cRule = "No atoi, atof, strtod, sscanf, from_chars or loop over digits of its own reads a number "
                        "outside core/common/NumberText, except the readers of formats of their own:";
    const std::vector<Allowed> formats = {
        {"src/core/planning/UFTextScan.cpp", "", "the scanf readers of universal files"},
        {"src/core/results/ResultText.cpp", "", "the result texts' own format"},
        {"src/core/office/Workbook.cpp", "", "the exact numbers and cell references of workbooks"},
        {"src/core/office/XlsxReader.cpp", "", "the exact numbers and cell references of workbooks"},
        {"src/core/planning/UFIndex.cpp", "value = value * 10", "the date fields of a universal-file header (TakeNumber)"},
        {"src/platform/Format.cpp", "", "the format specifications of Sprintf"},
    };
    std::vector<Finding> c;
    for (const Finding& f : Search(Files({QStringLiteral("src")}, kSources),
                                   Pattern(R"(std::(ato[fil]|strto[dfl])|\b(ato[fil]|sscanf)\(|from_chars|- u?'0')")))
        if (f.file != QLatin1String("src/core/common/NumberText.cpp"))
            c.push_back(f);
    ExpectNone(cRule, c, formats);
}

// ---------------------------------------------------------------- hooks

TEST(CodeLayout, HookSettersAreCalledOnlyByInstallations)
{
    const QString out = ScriptOutput(QStringLiteral("scripts/hook-calls")).trimmed();
    EXPECT_TRUE(out.isEmpty()) << "A hook setter is called only by an installation: InstallHook(SetX, value) or "
                                  "CHookInstallations::Install(SetX, value), never a restore by hand "
                                  "(scripts/hook-calls lists the calls):\n"
                               << out.toStdString();
}

TEST(CodeLayout, OnlyInstallHookMakesAnInstallation)
{
    ExpectNone("Only InstallHook and KeepInstalled make an installation; the constructor of CScopedHook that "
               "takes a restore is private:",
               Search(Files({QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("tools")}, kSources),
                      Pattern(R"(CScopedHook *[a-zA-Z_]* *[({] *(\[|std::move))")),
               {{"src/platform/ScopedHook.cpp", "", "the one maker, hook_detail::Access::Make"}});
}

TEST(CodeLayout, AHookThatNothingInstallsIsRemoved)
{
    const QString listed = ScriptOutput(QStringLiteral("scripts/hook-calls"), {QStringLiteral("-l")});
    const QStringList setters = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(setters.isEmpty()) << listed.toStdString();
    QString all;
    for (const QString& f : Files({QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("tools")}, kSources))
        all += code_layout::Text(f);
    QStringList unused;
    for (const QString& s : setters) {
        const QRegularExpression installed(QStringLiteral(R"(Install(Hook)?\(\s*&?(\w+::)*%1\b|return (\w+::)*%1\()").arg(s));
        if (!installed.match(all).hasMatch())
            unused << s;
    }
    EXPECT_TRUE(unused.isEmpty()) << "A hook that nothing installs is removed with its setter:\n  "
                                  << unused.join(QStringLiteral("\n  ")).toStdString();
}

TEST(CodeLayout, TheOpenModelWindowsHaveOneRecord)
{
    ExpectNone("The open 3-D model windows have one record, OpenModelViews (gui/ui/ModelViews.h); no global of "
               "frames, documents or views:",
               Search(Files({QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("tools")}, kSources),
                      Pattern(R"(g_frames|g_docs|g_views|g_modelWindows|m_modelViewFrame|SetOpenModelWindows|SetModelViewHighlighters|SetThisFrame\()")));
}

// ---------------------------------------------------------------- tests

TEST(CodeLayout, TestsOpenTheDemoThroughDemoProjectTest)
{
    const char* rule = "A test that needs the demo project open in the application derives its fixture from "
                       "DemoProjectTest (tests/gui/app/CommandTestSupport.h); no test opens the demo by hand:";
    const std::vector<Allowed> allowed = {
        {"tests/gui/app/CommandTestSupport.cpp", "", "DemoProjectTest itself"},
        {"tests/gui/app/ConnectionCommandTest.cpp", "", "the simulated units, with a test environment of their own, are made before the application"},
        {"tests/gui/app/MeasurementRoadsTest.cpp", "CVARNODoc* doc = app.OpenDocumentFile(DemoProjectFile());",
         "one application per row of a table of cases"},
        {"tests/gui/app/IdRegistryTest.cpp", "", "the duplicate-handler report is installed before the application starts"},
        {"tests/gui/app/DemoSessionTest.cpp", "", "one application per pass of the test"},
        {"tests/gui/app/ProjectCloseTest.cpp", "doc = app.OpenDocumentFile(DemoProjectFile());",
         "a DemoProjectTest that opens the demo again after closing it"},
    };
    ExpectNone(rule, Search(Files({QStringLiteral("tests")}, kSources), Pattern(R"(OpenDocumentFile\((app_testing::)?DemoProjectFile\(\)\))")),
               allowed);
}

TEST(CodeLayout, TestsReadStatusesThroughToldTexts)
{
    ExpectNone("What a status tells, in order, is testing_support::ToldTexts(status) or ToldIds(status) "
               "(tests/support/StatusTexts.h), not a loop of the test's own:",
               Search(Files({QStringLiteral("tests")}, kSources), Pattern(R"(for \(const CoreStatus& [a-z]* : [a-z]*\.FollowOn\(\)\))")),
               {{"tests/support/StatusTexts.h", "", "ToldTexts and ToldIds themselves"},
                {"tests/platform/CoreStatusTest.cpp", "", "the test of CoreStatus, which describes every field of each message"}});
}

TEST(CodeLayout, TestsAskTheRoutingWhichResultWindowOpens)
{
    ExpectNone("Which result window an element opens in is asked of RouteResultView or ResultViewAccepts, also in "
               "tests; no test decides it again by the element's class:",
               Search(Files({QStringLiteral("tests")}, kSources),
                      Pattern(R"re(emplace\(QStringLiteral\("(VrnDataView|RMVView|DataView|SwAxisView)")re")));
}

// ---------------------------------------------------------------- fuzz targets

TEST(CodeLayout, EveryFuzzTargetStartsTellsAndHasADictionary)
{
    const QString list = code_layout::Text(QStringLiteral("tools/fuzz/CMakeLists.txt"));
    const std::map<QString, QString> noStatus = {
        {"fuzz_archive", "an archive reader: a damaged archive ends in an archive exception"},
        {"fuzz_vrn", "an archive reader: a damaged archive ends in an archive exception"},
        {"fuzz_ext_daq_project", "an archive reader: a damaged archive ends in an archive exception"},
        {"fuzz_bmp", "pictures: one that cannot be read shows as none"},
        {"fuzz_workbook", "workbooks: the workbook layer's own errors"},
        {"fuzz_automation_server", "automation messages: every call is answered, with a reply or an error reply"},
        {"fuzz_dispatch_args", "automation arguments: refusals and call errors"},
        {"fuzz_table_paste", "the table paste keeps what it can read"},
        {"fuzz_model_sources", "the source-subsystem list keeps the names it finds"},
        {"fuzz_channel_db", "the channel database's file format writes its own error report"},
    };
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
    QStringList faults;
    for (const QString& file : Files({QStringLiteral("tools/fuzz")}, {QStringLiteral(".cpp")})) {
        const QString name = QFileInfo(file).completeBaseName();
        if (!name.startsWith(QLatin1String("fuzz_")) || name == QLatin1String("fuzz_write_seeds"))
            continue;
        const QString& text = code_layout::Text(file);
        if (!text.contains(QLatin1String("fuzz::Init()")))
            faults << name + QStringLiteral(": does not call fuzz::Init()");
        if (!text.contains(QLatin1String("fuzz::Tell(")) && !noStatus.count(name))
            faults << name + QStringLiteral(": does not format its reader's status with fuzz::Tell");
        const QRegularExpression dict(QStringLiteral(R"(varno_fuzz_target\(%1\s+DICT\s)").arg(name));
        if (!dict.match(list).hasMatch() && !noKeywords.count(name))
            faults << name + QStringLiteral(": has no DICT in tools/fuzz/CMakeLists.txt");
    }
    EXPECT_TRUE(faults.isEmpty()) << "Every fuzz target calls fuzz::Init(), formats its reader's status with "
                                     "fuzz::Tell and has a dictionary of its format's keywords, unless its "
                                     "reader gives no status or its format has no keywords:\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

// ---------------------------------------------------------------- batches

TEST(CodeLayout, SourcesOfOneFolderDefineEachFileScopeNameOnce)
{
    QStringList faults;
    for (const code_layout::BatchFolder& folder : code_layout::BatchFolders()) {
        std::map<QString, QStringList> where;
        for (const QString& source : folder.sources) {
            const QString name = source.section(QLatin1Char('/'), -1);
            if (folder.apart.count(name))
                continue;
            for (const QString& n : code_layout::FileScopeNames(code_layout::Text(source)))
                where[n] << name;
        }
        const QString used = QStringLiteral("using ");
        for (const auto& [n, files] : where) {
            if (n.startsWith(used)) {
                const auto defined = where.find(n.mid(used.size()));
                if (defined != where.end())
                    faults << QStringLiteral("%1: %2 defined in %3 and brought in by a using-declaration in %4")
                                  .arg(folder.folder, defined->first, defined->second.join(QStringLiteral(", ")),
                                       files.join(QStringLiteral(", ")));
            } else if (files.size() > 1) {
                faults << QStringLiteral("%1: %2 in %3").arg(folder.folder, n, files.join(QStringLiteral(", ")));
            }
        }
        for (const auto& [name, reason] : folder.apart)
            if (reason.isEmpty())
                faults << QStringLiteral("%1/CMakeLists.txt: APART %2 has no reason beside it").arg(folder.folder, name);
    }
    EXPECT_TRUE(faults.isEmpty())
        << "The sources of a folder are compiled eight to a batch: two of them may not define one file-scope name "
           "(in an anonymous namespace, static, a constant, a class, an alias, a macro; overloads included) "
           "unless one is named APART, with the reason beside it, in the folder's CMakeLists.txt:\n  "
        << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The name scan itself, on a small source.
TEST(CodeLayoutNames, FileScopeNamesAreThoseABatchCannotHoldTwice)
{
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
)");
    const std::set<QString> expected = {"LOCAL_MACRO", "kCount", "Helper", "Row", "Kind", "kFirst", "kSecond",
                                        "Rows", "Twice", "Label", "kTitle", "Scoped", "using Shared"};
    EXPECT_EQ(code_layout::FileScopeNames(source), expected);
}
