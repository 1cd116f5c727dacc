// The universal-file import of the stored fixtures gives what a stored
// reference holds, byte for byte: the messages shown (text, detail, box),
// the elements added to the project window, and every element of the
// external DAQ project with the hash of its archive form (every function's
// values in the bits they are stored with).
//
// The fixtures are the import's fuzz seeds (a byte of settings, then one
// file or two) and the universal files of the reader's tests, imported into
// the project of the fuzz target. The folder of the files is written
// "<dir>" in the dump and in the experiments' texts before they are hashed.
//
// The reference was made by the import before its lookups were indexed.
// To write it again (only for a change meant to change what the import
// gives): VARNO_WRITE_UF_REFERENCE=<file> test_core_project
// --gtest_filter='UFImportReference.*', then look at the difference.
#include "UFImportProject.h"
#include "core/analysis/AnalysisFixtures.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/ExpInfo.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/planning/UFDaqData.h"
#include "core/planning/UfGen.h"
#include "platform/Archive.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ctime>

namespace {

const QString kReferenceModel = testing_support::TestDataPath("/models/small_car.xml");

// The dates of the files are local times: the reference is made in UTC.
class UtcForTheReference {
public:
    UtcForTheReference() : m_before(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "UTC");
        tzset();
    }
    ~UtcForTheReference()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    UtcForTheReference(const UtcForTheReference&) = delete;
    UtcForTheReference& operator=(const UtcForTheReference&) = delete;

private:
    QByteArray m_before;
    bool m_had;
};

ufgen::Point ReferencePoint(const QString& subsystem, const char* shortName, int lp, int node, bool cavity)
{
    ufgen::Point p;
    p.subsystem = subsystem;
    p.shortName = QString::fromLatin1(shortName);
    p.localPoint = lp;
    p.node = node;
    p.cavity = cavity;
    return p;
}

QByteArray ArchiveOf(CObject& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    ar.Close();
    return bytes;
}

QString HashOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// One line per element, children indented below their owner.
void DumpElements(CMElement& element, int depth, QStringList& out)
{
    const QByteArray bytes = ArchiveOf(element);
    out << QStringLiteral("%1%2 \"%3\" kind %4, %5 children, %6 bytes, %7")
               .arg(QString(depth * 2, QLatin1Char(' ')), QString::fromLatin1(element.GetRuntimeClass()->m_lpszClassName),
                    element.GetName())
               .arg(element.GetKind())
               .arg(element.GetChildCount())
               .arg(bytes.size())
               .arg(HashOf(bytes));
    for (int i = 0; i < element.GetChildCount(); ++i)
        DumpElements(*element.GetChild(i), depth + 1, out);
}

// Puts "<dir>" for the folder in the experiments' texts, so that their
// archive form does not hang on where the test runs.
void HideFolder(CMElement& element, const QString& folder)
{
    if (auto* e = dynamic_cast<CDAQExperiment*>(&element); e && e->GetExpInfo()) {
        CExpInfo* info = e->GetExpInfo();
        info->SetInfo1(info->GetInfo1().replace(folder, QStringLiteral("<dir>")));
    }
    for (int i = 0; i < element.GetChildCount(); ++i)
        HideFolder(*element.GetChild(i), folder);
}

struct ReferenceCase {
    QString name;
    std::uint8_t settings = 0;
    std::vector<QByteArray> files;
};

std::vector<ReferenceCase> ReferenceCases()
{
    std::vector<ReferenceCase> cases;
    const auto read = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        return f.readAll();
    };
    // The seeds of the import's fuzz target, cut as it cuts them.
    // Two of them hold datasets of the same RPM and local point at one
    // time: in one file ("duplicate-points"), and in two files of the same
    // time read onto the first one's RPM list ("two-files-same-time").
    for (const char* seed : {"by-name", "duplicate-points", "frf", "regression-rpm-2e23", "runup", "runup-constant",
                             "runup-ends-early", "runup-form0-g", "timedata", "two-files-first-list",
                             "two-files-same-time", "undated"}) {
        const QByteArray data = read(testing_support::TestDataPath("/fuzz/fuzz_ext_daq_import/") +
                                     QString::fromLatin1(seed));
        ReferenceCase c;
        c.name = QStringLiteral("seed ") + QString::fromLatin1(seed);
        if (data.isEmpty()) {
            cases.push_back(c);
            continue;
        }
        c.settings = static_cast<std::uint8_t>(data[0]);
        const QByteArray rest = data.mid(1);
        const qsizetype zero = rest.indexOf('\0');
        c.files.push_back(zero < 0 ? rest : rest.left(zero));
        if (zero >= 0)
            c.files.push_back(rest.mid(zero + 1));
        cases.push_back(c);
    }
    // The reader's universal files, one at a time, with the default settings.
    for (const char* file : {"badheader.unv", "endsearly.unv", "frf.unv", "notuniversal.unv", "psd.unv", "rpm.unv",
                             "spectra.unv", "timedata.unv", "truncated.unv", "undated.unv", "unsupported.unv"}) {
        ReferenceCase c;
        c.name = QStringLiteral("file ") + QString::fromLatin1(file);
        c.files.push_back(read(testing_support::TestDataPath("/uff/") + QString::fromLatin1(file)));
        cases.push_back(c);
    }
    return cases;
}

// The dump of one import into a project of its own.
QStringList ImportAndDump(const ReferenceCase& c)
{
    testing_support::TestEnvironment env;
    analysis_test::RecordingWindow window;
    CHookInstallations hooks;
    hooks.Install(SetProjectWindow, static_cast<IProjectWindow*>(&window));
    hooks.Install(SetOpenProjectDocument, GetOpenProjectDocument());
    const QDir folder(env.tempPath());
    QStringList out;
    out << QStringLiteral("case %1, settings %2").arg(c.name).arg(c.settings);
    CVARNODoc doc;
    CVARNOProject* root = uf_import_project::MakeProject(doc, folder.path(), kReferenceModel);
    CoreStatus nodeTable;
    CExtUFDaqProject* ext = root ? root->AddExtDaqProject(nodeTable) : nullptr;
    EXPECT_NE(ext, nullptr);
    EXPECT_TRUE(nodeTable.ok()) << nodeTable.Text().toStdString();
    if (!ext)
        return out;
    ufgen::RunUp run;
    run.points = {ReferencePoint(uf_import_project::kDash, "DP", 0, 1, false),
                  ReferencePoint(uf_import_project::kDash, "DP", 1, 2, false),
                  ReferencePoint(uf_import_project::kSide, "SFL", 0, 3, false),
                  ReferencePoint(uf_import_project::kCabin, "C", 0, 4, true)};
    const QString table = folder.filePath(QStringLiteral("UFNodeTable.txt"));
    EXPECT_TRUE(ufgen::WriteNodeTable(table, run).ok());
    QString header;
    EXPECT_TRUE(ext->GetNodeTable().ReadFile(table, header).ok());

    QStringList files;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        const QString path = folder.filePath(QStringLiteral("run%1.unv").arg(i + 1));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.files[i]);
        files << path;
    }
    UFImportPrompts prompts;
    prompts.importSettings = [&](UFImportSettings& s) {
        s.files->Clear();
        for (const QString& f : files)
            s.files->Add(f);
        s.rpmMode = c.settings & 1 ? 0 : 1;
        s.fixedRpm = 3000;
        s.spectrumForm = c.settings >> 1 & 1;
        s.gSetting = c.settings >> 2 & 1;
        s.identifyByName = c.settings >> 3 & 1;
        s.useFirstRpmList = c.settings >> 4 & 1;
        return true;
    };
    prompts.dataCheck = [](std::vector<CUFDaqData*>&, const CZuSubsystemTable&, int& clearAll) {
        clearAll = 1;
        return true;
    };
    hooks.Install(SetUFImportPrompts, prompts);
    window.calls.clear();

    CMkExtDaqProject maker(ext);
    const CoreStatus status = maker.Import();
    ShowStatus(status);
    const auto hidden = [&](QString text) { return text.replace(folder.path(), QStringLiteral("<dir>")); };
    out << QStringLiteral("ok %1").arg(status.ok() ? 1 : 0);
    for (const auto& call : env.ui().Calls())
        out << QStringLiteral("message \"%1\" detail \"%2\" box %3")
                   .arg(hidden(call.text), hidden(call.detail))
                   .arg(call.type);
    for (const QString& call : window.calls)
        out << QStringLiteral("window %1").arg(hidden(call));
    for (const QString& name : ext->GetFileList().Names())
        out << QStringLiteral("file %1").arg(hidden(name));
    HideFolder(*ext, folder.path());
    for (int i = 0; i < ext->GetChildCount(); ++i)
        DumpElements(*ext->GetChild(i), 1, out);
    return out;
}

TEST(UFImportReference, TheFixturesImportAsTheReferenceHolds)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    UtcForTheReference utc;
    QStringList dump;
    for (const ReferenceCase& c : ReferenceCases())
        dump << ImportAndDump(c);
    const QString text = dump.join(QLatin1Char('\n')) + QLatin1Char('\n');

    if (const QString target = qEnvironmentVariable("VARNO_WRITE_UF_REFERENCE"); !target.isEmpty()) {
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return;
    }
    QFile f(testing_support::TestDataPath("/uff/import-reference.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList got = text.split(QLatin1Char('\n'));
    // The first line that differs, with its case, tells where to look.
    QString currentCase;
    for (qsizetype i = 0; i < std::max(expected.size(), got.size()); ++i) {
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("(end)");
        const QString g = i < got.size() ? got[i] : QStringLiteral("(end)");
        if (e.startsWith(QLatin1String("case ")))
            currentCase = e;
        ASSERT_EQ(g.toStdString(), e.toStdString()) << "line " << i + 1 << " of " << qPrintable(currentCase);
    }
}

} // namespace
