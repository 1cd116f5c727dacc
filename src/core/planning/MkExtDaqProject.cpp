#include "core/planning/MkExtDaqProject.h"

#include "core/bands/OctaveManager.h"
#include "platform/NumberText.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/StdioFile.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqExperiment.h"
#include "core/modeldb/ModelData.h"
#include "core/model/ModelProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFDaqData.h"
#include "core/planning/UFData.h"
#include "core/planning/UFScanner.h"
#include "core/planning/UFSplit.h"
#include "core/planning/UFSubsystemManager.h"
#include "core/planning/UFTextFile.h"
#include "core/planning/UFTextScan.h"
#include "core/planning/UFWorkers.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/results/CalcOptions.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/ScopedHook.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {
// The texts this file shows.
constexpr UINT kImportingExpData = 7445; // "Importing Exp Data..."
constexpr UINT kImportingFiles = 7446; // "Importing Universal Files"
constexpr UINT kSplittingFiles = 7447; // "Splitting huge universal files..."
constexpr UINT kScanningFile = 7448; // "Scanning in [%s]..."
constexpr UINT kImportingTargetData = 7449; // "Importing target data..."
} // namespace

using namespace PlanningIds;
using namespace MeasurementIds;

namespace {

UFImportPrompts& Prompts()
{
    static UFImportPrompts prompts;
    return prompts;
}

constexpr const char* kNodeTableName = "UFNodeTable.txt";
constexpr int kSpectrumType = 12;
constexpr int kAutoSpectrumType = 2;
constexpr int kFrequencyAxis = 18;

// An RPM beyond this, or none at all (infinite, not a number), is taken for
// damaged data: it is far beyond any engine's, and small enough that every
// sum of the RPM grid fits an int.
constexpr double kMaxRpm = 1.0e6;

bool UsableRpm(double rpm)
{
    return std::isfinite(rpm) && std::abs(rpm) <= kMaxRpm;
}

// Rounds by adding 0.5 and truncating toward zero.
int RoundHalfUp(double v)
{
    return static_cast<int>(v + 0.5);
}

CZuSubsystemTable* ColumnTable(int n)
{
    auto* table = new CZuSubsystemTable;
    for (int p = 1; p <= n; ++p)
        table->Add(Sprintf(QStringLiteral("LP#%d"), {p}));
    return table;
}

CZuSubsystemTable* OrderTable(const COrderList& orders)
{
    auto* table = new CZuSubsystemTable;
    for (int j = 0; j < orders.GetSize(); ++j)
        table->Add(Sprintf(QStringLiteral("Order#%g"), {orders.GetAt(j)}));
    return table;
}

// How many numbers (at most six) uf::ScanDoubles reads from a value line,
// and whether it stops at a field that is not a number. Counted without
// conversions when every field is a plain decimal number ("-1.5E+00",
// numbers touching at their signs); any other line is read by ScanDoubles
// itself.
int CountNumbers(std::string_view line, bool& notNumber)
{
    const char* p = line.data();
    const char* const end = p + line.size();
    int n = 0;
    for (; n < 6; ++n) {
        p = uf::SkipSpace(p, end);
        if (p == end)
            break;
        const char* q = p + (*p == '+' || *p == '-');
        const char* const digits = q;
        while (q != end && uf::IsDigit(*q))
            ++q;
        bool any = q != digits;
        if (q != end && *q == '.') {
            const char* const fraction = ++q;
            while (q != end && uf::IsDigit(*q))
                ++q;
            any = any || q != fraction;
        }
        if (any && q != end && (*q == 'E' || *q == 'e' || *q == 'D' || *q == 'd')) {
            ++q;
            q += q != end && (*q == '+' || *q == '-');
            const char* const exponent = q;
            while (q != end && uf::IsDigit(*q))
                ++q;
            any = q != exponent;
        }
        if (!any || (q != end && !uf::IsSpace(*q) && *q != '+' && *q != '-')) {
            double v[6];
            const char* rest = nullptr;
            const int got = uf::ScanDoubles(line, v, 6, &rest);
            notNumber = got < 6 && uf::SkipSpace(rest, end) != end;
            return got;
        }
        p = q;
    }
    notNumber = false;
    return n;
}

bool WithinTolerance(qint64 a, qint64 b, int tolerance)
{
    return std::llabs(a - b) <= tolerance;
}

CModelProject* ModelProjectOf(const IProjectRoot* root)
{
    if (!root)
        return nullptr;
    for (int i = 0;; ++i) {
        CBaseProject* p = root->GetProjectAt(i);
        if (!p)
            return nullptr;
        if (auto* m = dynamic_cast<CModelProject*>(p))
            return m;
    }
}

} // namespace

// The scanner of the import: every dataset 58 goes to the import object.
// The values of a spectrum the import reads are counted as the reader of
// its values reads them: a file that ends (or a dataset that closes) before
// the values its header gives is refused, instead of being imported with
// that spectrum silently missing.
// Each dataset goes to the sink: the import object itself, or a list the
// calling thread hands to the import object when the file is read on a
// worker thread.
class CUFImportScanner : public CUFScanner {
public:
    // Places a dataset; a status that failed fails the dataset and the file.
    using Sink = std::function<CoreStatus(std::unique_ptr<CHALVUFIndex>)>;

    explicit CUFImportScanner(Sink sink) : m_sink(std::move(sink)) {}

protected:
    bool ReadDataset(CUFTextFile& file) override
    {
        m_nValues = 0;
        if (CUFScanner::ReadDataset(file))
            return true;
        if (DatasetFailed() || m_nValues <= 0)
            return false;
        const long long held = CountValues(file);
        if (held < m_nValues)
            FailDataset(CoreStatus::Failed(ShortDataset, {file.GetFilePath(), m_strIdLine1, held, m_nValues})
                            .WithBoxType(MB_OK | MB_ICONEXCLAMATION));
        return false;
    }

    void AddDataset(std::unique_ptr<CHALVUFIndex> index) override
    {
        if (index && CMkExtDaqProject::IsImportedSpectrum(*index)) {
            m_nValues = index->GetValueCount();
            m_bComplex = index->GetOrdinateType() == 5 || index->GetOrdinateType() == 6;
            m_strIdLine1 = index->GetIdLine(0);
        }
        const CoreStatus placed = m_sink(std::move(index));
        if (!placed.ok())
            FailDataset(placed);
    }

private:
    // The values on the lines from the file's position, as the spectrum
    // reader takes them (up to six numbers a line, a real or a pair of
    // numbers each), until the header's count, the dataset's end, a field
    // that is not a number or the end of the file. The lines up to the
    // last value are read; a closing delimiter met is read as well.
    long long CountValues(CUFTextFile& file) const
    {
        const int perValue = m_bComplex ? 2 : 1;
        long long numbers = 0;
        const long long needed = static_cast<long long>(m_nValues) * perValue;
        std::string_view line;
        while (numbers < needed && file.ReadLine(line)) {
            if (UFIsDatasetEnd(line) || file.LastLineCut())
                break;
            bool notNumber = false;
            const int got = CountNumbers(line, notNumber);
            numbers += got;
            if (notNumber)
                break;
            if (got % perValue)
                break; // half a pair
        }
        return std::min(numbers, needed) / perValue;
    }

    Sink m_sink;
    int m_nValues = 0;
    bool m_bComplex = false;
    QString m_strIdLine1;
};

bool UFImportSettings::ParseScale(const QString& text, double& value)
{
    const std::optional<double> v = number_text::ReadDouble(text, number_text::kWholeField);
    if (!v || !(*v > 0.0) || !std::isfinite(*v))
        return false;
    value = *v;
    return true;
}

UFImportPrompts SetUFImportPrompts(const UFImportPrompts& prompts)
{
    UFImportPrompts before = Prompts();
    Prompts() = prompts;
    return before;
}

const UFImportPrompts& GetUFImportPrompts()
{
    return Prompts();
}

// ---------------------------------------------------------------- set-up

CMkExtDaqProject::CMkExtDaqProject(CExtUFDaqProject* project)
    : m_pRoot(project ? project->GetRoot() : nullptr), m_pProject(project)
{
    if (m_pRoot)
        m_strTarget = m_pRoot->GetTargetSubsystem();
    if (project) {
        m_nConstantRpmFlag = project->GetDAQConfig()->GetRpmMode() == 1 ? 1 : 0;
        m_nConstantRpm = project->GetDAQConfig()->GetFixedRpm();
        m_dSpectrumScale = project->GetSpectrumScale();
        m_nGSetting = project->GetGSetting();
    }
    int tolerance = 0;
    if (ReadOptionInt(TimeToleranceValue, &tolerance))
        m_nTolerance = tolerance;
    MakeSubsystemTable();
}

CMkExtDaqProject::CMkExtDaqProject(IProjectRoot* root) : CMkExtDaqProject(static_cast<CExtUFDaqProject*>(nullptr))
{
    m_pRoot = root;
    if (root)
        m_strTarget = root->GetTargetSubsystem();
    MakeSubsystemTable();
}

CMkExtDaqProject::~CMkExtDaqProject() = default;

void CMkExtDaqProject::MakeSubsystemTable()
{
    m_subsystems.Clear();
    if (m_pRoot) {
        if (const CZuSubsystemTable* global = m_pRoot->GetSubsystemTable())
            for (int i = 0; i < global->GetCount(); ++i)
                m_subsystems.Add((*global)[i]);
    }
    m_subsystems.Add(m_strTarget);
}

void CMkExtDaqProject::ClearRun()
{
    m_entries.clear();
    m_groups.clear();
    m_spareStores.clear();
    m_nDatasets58 = 0;
    m_nSpectra = 0;
    m_otherFunctionTypes.clear();
}

int CMkExtDaqProject::SelectDAQSystem(CoreStatus& nodeTable)
{
    const UFImportPrompts& prompts = GetUFImportPrompts();
    const int choice = prompts.selectDAQSystem ? prompts.selectDAQSystem() : -1;
    if (choice == 1 && m_pRoot) {
        auto* project = dynamic_cast<CExtUFDaqProject*>(m_pRoot->AddExtDaqProjectWithTab(nodeTable));
        if (project)
            m_pProject = project;
    }
    return choice;
}

void CMkExtDaqProject::CopySettingsFrom(const CExtUFDaqProject& source)
{
    if (!m_pProject || &source == m_pProject)
        return;
    auto& src = const_cast<CExtUFDaqProject&>(source);
    if (COctaveManagerEx* bands = src.GetOctaveManagerEx())
        *m_pProject->GetOctaveManagerEx() = *bands;
    *m_pProject->GetDAQConfig() = *source.GetDAQConfig();
    *m_pProject->GetCalcOptions() = *source.GetCalcOptions();
    m_pProject->SetReservedInt(source.GetReservedInt());
    m_pProject->SetReservedDouble(source.GetReservedDouble());
    m_pProject->SetSpectrumScale(source.GetSpectrumScale());
    m_pProject->SetGSetting(source.GetGSetting());
    m_pProject->SetMaxChannelCount(source.GetMaxChannelCount());
    for (const auto& [number, node] : source.GetNodeTable().GetNodes())
        m_pProject->GetNodeTable().SetAt(number, node);
    CHALVExpPlanList& plans = m_pProject->GetPlanList();
    const CHALVExpPlanList& from = source.GetPlanList();
    for (int i = 0; i < from.GetCount(); ++i) {
        const CHALVExpPlan* plan = from.GetPlan(i);
        const QString name = plan->GetName();
        CHALVExpPlan* copy = plans.AddPlan(plan->GetRowCount(), &name);
        copy->CopyFrom(*plan);
    }
    plans.Columns() = from.Columns();
}

CoreStatus CMkExtDaqProject::LoadNodeTable()
{
    if (!m_pProject)
        return CoreStatus();
    // A table that cannot be read leaves the project's own: the user assigns
    // the nodes in the import wizard, which reads a table when asked.
    QString header;
    return m_pProject->GetNodeTable().ReadFile(QDir(GetProjectFolder()).filePath(QString::fromLatin1(kNodeTableName)),
                                               header);
}

CoreStatus CMkExtDaqProject::SaveNodeTable()
{
    if (!m_pProject)
        return CoreStatus();
    // No folder is no folder of the program's own (the current one): the
    // table goes with the project once that has a path.
    const QString folder = GetProjectFolder();
    if (folder.isEmpty()) {
        m_pProject->SetNodeTableWaits(true);
        return CoreStatus();
    }
    return SaveNodeTableIn(folder);
}

CoreStatus CMkExtDaqProject::SaveNodeTableIn(const QString& folder)
{
    if (!m_pProject)
        return CoreStatus();
    m_pProject->SetNodeTableWaits(false);
    const QString path = NodeTableFile(folder);
    return WriteWholeFile(path, m_pProject->GetNodeTable().FileText(path, AppName()));
}

QString CMkExtDaqProject::NodeTableFile(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kNodeTableName));
}

int CMkExtDaqProject::GetLocalPointCount(const QString& subsystem) const
{
    const CSensorAssignment* assignment = m_pRoot ? m_pRoot->GetSensorAssignment() : nullptr;
    const int index = assignment ? assignment->FindSubsystem(subsystem) : -1;
    return index < 0 ? 0 : std::max(0, assignment->GetLocalPointCount(index));
}

// ---------------------------------------------------------------- import

CoreStatus CMkExtDaqProject::Import()
{
    if (!m_pProject)
        return CoreStatus::Failed();
    MakeSubsystemTable();
    m_bCancelled = false;
    m_refusals.clear();
    m_nSpectraTried = 0;
    m_nSpectraRead = 0;
    // A cancelled import leaves the project as it was: its file list (the
    // split replaces huge files by their parts) and its experiments.
    const QStringList filesBefore = m_pProject->GetFileList().Names();
    const auto restoreFiles = [&] {
        m_pProject->GetFileList().Clear();
        for (const QString& path : filesBefore)
            m_pProject->GetFileList().Add(path);
    };
    if (const CoreStatus read = RunImportDialog(); !read.ok()) {
        if (m_bCancelled)
            restoreFiles();
        return read;
    }
    const CDAQConfig configBefore = *m_pProject->GetDAQConfig();
    const int gSettingBefore = m_pProject->GetGSetting();
    const double scaleBefore = m_pProject->GetSpectrumScale();
    std::vector<std::unique_ptr<CMElement>> experimentsBefore;
    for (int i = 0; i < m_pProject->GetChildCount(); ++i)
        experimentsBefore.emplace_back(m_pProject->GetChild(i)->Duplicate());
    if (m_nClearAll)
        m_pProject->ClearExperiments();
    else
        m_pProject->RemoveExperimentsNotIn(&m_pProject->GetFileList());

    IProgressSink& progress = Progress();
    progress.Show();
    progress.SetText(ResString(kImportingExpData));
    progress.SetRange(0, static_cast<int>(m_groups.size()), 1);
    for (auto& group : m_groups) {
        if (progress.IsCancelled()) {
            m_bCancelled = true;
            break;
        }
        if (const CoreStatus setUp = SetupGroup(*group); !setUp.ok()) {
            // The progress window closes before the failure is told.
            progress.Hide();
            return Refusals().Then(setUp);
        }
        ImportTargetData(*group);
        progress.Step();
        if (m_bCancelled)
            break;
    }
    // Experiments without a single spectrum read are not kept: the project
    // stays as it was, as after a cancel.
    const bool nothingRead = !m_bCancelled && m_nSpectraTried > 0 && m_nSpectraRead == 0;
    if (m_bCancelled || nothingRead) {
        m_pProject->ClearExperiments();
        for (auto& before : experimentsBefore)
            m_pProject->AddElement(m_pProject, before.release());
        restoreFiles();
        *m_pProject->GetDAQConfig() = configBefore;
        m_pProject->SetGSetting(gSettingBefore);
        m_pProject->SetSpectrumScale(scaleBefore);
        m_spareStores.clear();
        progress.Hide();
        if (nothingRead)
            return Refusals().Then(CoreStatus::Failed(NoSpectrumRead).WithBoxType(MB_OK | MB_ICONEXCLAMATION));
        return Refusals().Then(CoreStatus::Failed());
    }
    progress.Hide();
    m_spareStores.clear();
    // "Finished" only when every spectrum was read; otherwise the last word
    // counts what was imported, below the refusals that say why the rest was not.
    if (!m_refusals.empty()) {
        std::size_t unread = 0;
        for (const Refusal& r : m_refusals)
            unread += r.spectra.size();
        return Refusals().Then(CoreStatus::Done(ImportPartlyDone, {m_nSpectraRead, static_cast<int>(unread)})
                                   .WithBoxType(MB_OK | MB_ICONINFORMATION));
    }
    return Refusals().Then(CoreStatus::Done(ImportDone).WithBoxType(MB_OK | MB_ICONINFORMATION));
}

void CMkExtDaqProject::NoteRefusal(const CHALVFreqData* dataset, const CoreStatus& why)
{
    const QString file = dataset && dataset->GetIndex() ? dataset->GetIndex()->GetFilePath() : QString();
    auto it = std::find_if(m_refusals.begin(), m_refusals.end(),
                           [&](const Refusal& r) { return r.file == file && r.why.id() == why.id(); });
    if (it == m_refusals.end()) {
        m_refusals.push_back({file, why, {}});
        it = m_refusals.end() - 1;
    }
    it->spectra.insert(dataset);
}

CoreStatus CMkExtDaqProject::Refusals() const
{
    CoreStatus told;
    for (const Refusal& r : m_refusals) {
        // The reader's own reason is the message; the line below it counts
        // the spectra and explains the data form only where that was why.
        const UINT detail = r.why.id() == UFDataIds::UnsupportedDataForm ? UnreadSpectra : UnreadSpectraOfFile;
        told = std::move(told).Then(
            r.why.WithDetail(FormatResString(detail, {r.file, static_cast<int>(r.spectra.size())})).AsDone());
    }
    return told;
}

CoreStatus CMkExtDaqProject::RunImportDialog()
{
    for (;;) {
        ClearRun();
        UFImportSettings settings;
        settings.files = &m_pProject->GetFileList();
        settings.nodes = &m_pProject->GetNodeTable();
        settings.bands = m_pProject->GetOctaveManagerEx();
        settings.options = m_pProject->GetCalcOptions();
        settings.readOnly = 0;
        settings.spectrumForm = m_nSpectrumForm;
        const bool fixed = m_pProject->GetDAQConfig()->GetRpmMode() == 1;
        settings.rpmMode = fixed ? 0 : 1;
        settings.fixedRpm = fixed ? m_pProject->GetDAQConfig()->GetFixedRpm() : 3000;
        settings.gSetting = m_pProject->GetGSetting();
        settings.scaleText = Sprintf(QStringLiteral("%f"), {m_pProject->GetSpectrumScale()});
        const UFImportPrompts& prompts = GetUFImportPrompts();
        if (!prompts.importSettings || !prompts.importSettings(settings))
            return CoreStatus::Failed();
        m_nIdentifyByName = settings.identifyByName;
        m_nSpectrumForm = settings.spectrumForm;
        double scale = 0.0;
        if (UFImportSettings::ParseScale(settings.scaleText, scale))
            m_dSpectrumScale = scale;
        m_nGSetting = settings.gSetting;
        m_nConstantRpmFlag = settings.rpmMode == 0 ? 1 : 0;
        if (m_nConstantRpmFlag)
            m_nConstantRpm = settings.fixedRpm;
        m_nUseFirstRpmList = settings.useFirstRpmList;

        IProgressSink& progress = Progress();
        progress.Show();
        progress.SetText(ResString(kImportingFiles));
        bool again = false;
        const CoreStatus read = ReadFiles(again);
        // The messages of a failure are told by the caller, once the
        // progress window has closed.
        progress.Hide();
        // A cancelled data check brings the import dialog back.
        if (!again)
            return read;
    }
}

CoreStatus CMkExtDaqProject::Split()
{
    CZuStringList& files = m_pProject->GetFileList();
    const QStringList paths = files.Names();
    files.Clear();
    for (const QString& path : paths) {
        CSplitUf split(path);
        if (const CoreStatus status = split.Split(); !status.ok())
            return status;
        if (split.GetParts().isEmpty())
            files.Add(path);
        else
            for (const QString& part : split.GetParts())
                files.Add(part);
    }
    return CoreStatus();
}

CoreStatus CMkExtDaqProject::ImportFiles()
{
    bool again = false;
    return ReadFiles(again);
}

CoreStatus CMkExtDaqProject::ReadFiles(bool& again)
{
    again = false;
    IProgressSink& progress = Progress();
    // Files that cannot be read fail the import; a cancel meanwhile adds
    // nothing to what they tell.
    const auto failed = [&](const CoreStatus& status) {
        m_bCancelled = progress.IsCancelled();
        return m_bCancelled ? status : status.Then(CoreStatus::Failed(ImportFailed));
    };
    progress.SetText(ResString(kSplittingFiles));
    if (const CoreStatus split = Split(); !split.ok())
        return split.Then(CoreStatus::Failed(ImportFailed));
    const CZuStringList& files = m_pProject->GetFileList();
    progress.SetRange(0, files.GetCount(), 1);
    const int threads = std::min(UFReadThreads(), files.GetCount());
    if (threads > 1) {
        if (const CoreStatus scanned = ScanFiles(files, threads); !scanned.ok())
            return failed(scanned);
    } else {
        for (int i = 0; i < files.GetCount(); ++i) {
            progress.SetText(FormatResString(kScanningFile, {QFileInfo(files[i]).fileName()}));
            progress.Step();
            if (progress.IsCancelled()) {
                m_bCancelled = true;
                return CoreStatus::Failed();
            }
            if (const CoreStatus scanned = ScanFile(files[i], i); !scanned.ok())
                return failed(scanned);
        }
    }
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto& a, const auto& b) { return a->m_nTime < b->m_nTime; });
    // Experiments pair a measured subsystem with the target: without any
    // there is nothing to check and nothing to import.
    const bool anySource = std::any_of(m_entries.begin(), m_entries.end(), [this](const auto& e) {
        return e->m_strName != m_strTarget && e->GetDatasetCount() > 0;
    });
    if (!anySource) {
        if (m_nDatasets58 == 0)
            return CoreStatus::Failed(NoDataset58).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
        if (m_nSpectra == 0) {
            QStringList types;
            for (int type : m_otherFunctionTypes)
                types << QString::number(type);
            return CoreStatus::Failed(NoSpectrum, {m_nDatasets58, types.join(QStringLiteral(", "))})
                .WithBoxType(MB_OK | MB_ICONEXCLAMATION);
        }
        const bool noNodes = !m_nIdentifyByName && m_pProject->GetNodeTable().GetCount() == 0;
        return CoreStatus::Failed(noNodes ? NoNodeAssignment : NoMatchingData).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
    }
    std::vector<CUFDaqData*> entries;
    for (auto& e : m_entries)
        entries.push_back(e.get());
    const UFImportPrompts& prompts = GetUFImportPrompts();
    int clearAll = m_nClearAll;
    if (!prompts.dataCheck || !prompts.dataCheck(entries, m_subsystems, clearAll)) {
        again = true;
        return CoreStatus::Failed();
    }
    m_nClearAll = clearAll;
    // Measurements the user did not tick are left out of the import.
    for (auto& e : m_entries)
        e->DropUnused();
    return CoreStatus();
}

CoreStatus CMkExtDaqProject::ScanFile(const QString& path, int fileIndex)
{
    CUFImportScanner scanner(
        [this, fileIndex](std::unique_ptr<CHALVUFIndex> index) { return AddDataset(std::move(index), fileIndex); });
    return scanner.ScanFile(path);
}

namespace {
// What the scan of one file on a worker thread hands back: its datasets in
// file order and how the scan ended.
struct FileScan {
    std::vector<std::unique_ptr<CHALVUFIndex>> indexes;
    CoreStatus status;
};
} // namespace

CoreStatus CMkExtDaqProject::ScanFiles(const CZuStringList& files, int threads)
{
    IProgressSink& progress = Progress();
    const std::size_t count = static_cast<std::size_t>(files.GetCount());
    std::vector<QString> paths;
    for (int i = 0; i < files.GetCount(); ++i)
        paths.push_back(files[i]);
    // The workers scan the files; the datasets are placed here, file after
    // file in list order, as one thread would place them.
    std::atomic<bool> stop{false};
    COrderedWork<std::unique_ptr<FileScan>> work(count, threads, [&](std::size_t i) {
        auto scan = std::make_unique<FileScan>();
        CRecordingProgressSink quiet;
        const CScopedHook noProgress = InstallHook(SetThreadProgressSink, static_cast<IProgressSink*>(&quiet));
        CUFImportScanner scanner([&scan](std::unique_ptr<CHALVUFIndex> index) {
            scan->indexes.push_back(std::move(index));
            return CoreStatus();
        });
        scanner.SetPositionCallback([&stop](int) { return !stop.load(); });
        scan->status = scanner.ScanFile(paths[i]);
        return scan;
    });
    work.SetPoll([&] {
        if (progress.IsCancelled())
            stop = true;
        return !stop.load();
    });
    for (std::size_t i = 0; i < count; ++i) {
        progress.SetText(FormatResString(kScanningFile, {QFileInfo(paths[i]).fileName()}));
        progress.Step();
        // A cancel stops at each file's step, as the one-thread road does.
        if (progress.IsCancelled()) {
            stop = true;
            return CoreStatus::Failed();
        }
        const std::unique_ptr<FileScan> scan = work.Take(i);
        for (auto& index : scan->indexes) {
            const CoreStatus placed = AddDataset(std::move(index), static_cast<int>(i));
            if (!placed.ok()) {
                stop = true;
                return placed.Then(CUFScanner::FileFailed(paths[i]));
            }
        }
        if (scan->status.ok())
            continue;
        stop = true;
        return scan->status;
    }
    return CoreStatus();
}

bool CMkExtDaqProject::ResolvePoint(CHALVUFIndex& index) const
{
    if (m_nIdentifyByName) {
        CModelProject* model = ModelProjectOf(m_pRoot);
        const CZuSubsystemTable* names = m_pRoot ? m_pRoot->GetModelSubsystemTable() : nullptr;
        if (!model || !names)
            return false;
        CSubsystemManager manager(names->Names(), model->GetShortNames());
        const QString full = manager.FindByShortName(index.GetFirstName());
        if (full.isEmpty() || index.GetFirstNumber() < 0)
            return false;
        index.SetFirstName(full);
        return true;
    }
    CUFNode node;
    if (!m_pProject->GetNodeTable().Lookup(index.GetResponseNode(), node))
        return false;
    index.SetFirstName(node.m_strName);
    index.SetFirstNumber(node.m_nIndex);
    return true;
}

bool CMkExtDaqProject::IsImportedSpectrum(const CHALVUFIndex& index)
{
    const int type = index.GetFunctionType();
    return (type == kAutoSpectrumType || type == kSpectrumType) &&
           index.GetAxis(CUF58Index::AxisAbscissa).specificType == kFrequencyAxis;
}

CoreStatus CMkExtDaqProject::AddDataset(std::unique_ptr<CHALVUFIndex> index, int fileIndex)
{
    if (!index || !m_pProject)
        return CoreStatus();
    ++m_nDatasets58;
    if (!IsImportedSpectrum(*index)) {
        const int type = index->GetFunctionType();
        const auto at = std::lower_bound(m_otherFunctionTypes.begin(), m_otherFunctionTypes.end(), type);
        if (at == m_otherFunctionTypes.end() || *at != type)
            m_otherFunctionTypes.insert(at, type);
        return CoreStatus();
    }
    ++m_nSpectra;
    if (m_nConstantRpmFlag == 1)
        index->SetZAxisValue(m_nConstantRpm);
    // A data set whose RPM cannot be used fails the file, as one whose
    // header cannot be read.
    if (!UsableRpm(index->GetZAxisValue()))
        return CoreStatus::Failed(UFScanIds::IndexFailed, {index->GetIdLine(0), index->GetIdLine(1),
                                                           index->GetIdLine(2), index->GetIdLine(3),
                                                           index->GetIdLine(4)});
    if (!ResolvePoint(*index) || m_subsystems.GetIndex(index->GetFirstName()) < 0)
        return CoreStatus();

    auto data = std::make_unique<CHALVFreqData>();
    data->SetIndex(*index);
    const qint64 t = index->GetTime().GetTime();
    const QString name = index->GetFirstName();
    CUFDaqData* entry = FindEntry(name, t);
    if (!entry)
        entry = NewEntry(name, t);
    entry->m_strFilePath = index->GetFilePath();

    TAG_UFRPMINFO* group = nullptr;
    for (auto& g : m_groups)
        if (WithinTolerance(g->nTime, t, m_nTolerance)) {
            group = g.get();
            break;
        }
    if (!group) {
        auto made = std::make_unique<TAG_UFRPMINFO>();
        made->nTime = t;
        if (m_nUseFirstRpmList && fileIndex > 0 && !m_groups.empty()) {
            made->rpms = m_groups.front()->rpms;
            made->grid = m_groups.front()->grid;
        }
        m_groups.push_back(std::move(made));
        group = m_groups.back().get();
    }
    const double rpm = index->GetZAxisValue();
    const int at = m_nUseFirstRpmList && fileIndex > 0 ? NearestRpm(rpm, group->rpms) : InsertRpm(rpm, group->rpms);
    data->SetRpm(group->rpms[static_cast<std::size_t>(at)]);
    static const COctaveManager kNoBands;
    const COctaveManagerEx* bands = m_pProject->GetOctaveManagerEx();
    entry->AddDataset(std::move(data), bands ? static_cast<const COctaveManager&>(*bands) : kNoBands, m_nTolerance);
    return CoreStatus();
}

CUFDaqData* CMkExtDaqProject::FindEntry(const QString& name, qint64 time) const
{
    for (const auto& e : m_entries)
        if (e->m_strName == name && WithinTolerance(e->m_nTime, time, m_nTolerance))
            return e.get();
    return nullptr;
}

CUFDaqData* CMkExtDaqProject::NewEntry(const QString& name, qint64 time)
{
    auto entry = std::make_unique<CUFDaqData>();
    entry->m_strName = name;
    entry->m_nTime = 0;
    // The type and the mass (structures) or volume (acoustic spaces) of the
    // model data of the project's own root.
    const CModelData* model = m_pRoot ? m_pRoot->GetModelData() : nullptr;
    const CModelSubsystem* subsystem = model ? model->GetSubsystem(name, FALSE, TRUE) : nullptr;
    if (subsystem) {
        entry->m_nType = subsystem->GetType();
        if (const auto* shell = dynamic_cast<const CModelShell*>(subsystem))
            entry->m_dMassOrVolume = shell->m_dMass;
        else if (const auto* cavity = dynamic_cast<const CModelCavity*>(subsystem))
            entry->m_dMassOrVolume = cavity->m_dVolume;
    } else if (m_pRoot && m_pRoot->IsAcoustic(name)) {
        entry->m_nType = 5;
    }
    entry->m_dScale = m_dSpectrumScale;
    entry->SetSpareStores(&m_spareStores);
    (void)time;
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

int CMkExtDaqProject::InsertRpm(double value, std::vector<double>& list)
{
    // A group's list is made here alone (or copied from another group's),
    // so it rises without a value twice: the first value not below the
    // RPM is the one equal to it or the place to insert it.
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    const int i = static_cast<int>(at - list.begin());
    if (at == list.end() || *at != value)
        list.insert(at, value);
    return i;
}

int CMkExtDaqProject::NearestRpm(double value, std::vector<double>& list)
{
    if (list.empty())
        return InsertRpm(value, list);
    int best = 0;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (std::abs(list[i] - value) < std::abs(list[static_cast<std::size_t>(best)] - value))
            best = static_cast<int>(i);
    return best;
}

int CMkExtDaqProject::NearestIndex(double value, const std::vector<double>& list)
{
    std::size_t i = 0;
    while (i + 1 < list.size() && std::abs(list[i + 1] - value) < std::abs(list[i] - value))
        ++i;
    return static_cast<int>(i);
}

// ---------------------------------------------------------------- groups

CoreStatus CMkExtDaqProject::DetectRpmGrid(TAG_UFRPMINFO& group)
{
    group.grid.clear();
    if (m_nConstantRpmFlag == 1) {
        group.grid.push_back(0);
        m_nRpmStep = 0;
        return CoreStatus();
    }
    const std::vector<double>& r = group.rpms;
    const int n = static_cast<int>(r.size());
    // The step spreads the span over the n - 1 gaps between n values, so an
    // evenly spaced list maps one to one onto the grid.
    const bool usable = std::all_of(r.begin(), r.end(), UsableRpm);
    const int step = n >= 2 && usable ? RoundHalfUp((r.back() - r.front()) / (n - 1)) : 0;
    if (n < 2 || step <= 0)
        return CoreStatus::Failed(NoRpmGrid);
    m_nRpmStep = step;
    const int start = RoundHalfUp(r.front());
    const int count = RoundHalfUp((r.back() - start) / step) + 1;
    for (int k = 0; k < count; ++k)
        group.grid.push_back(NearestIndex(start + static_cast<double>(k) * step, r));
    return CoreStatus();
}

CoreStatus CMkExtDaqProject::SetupGroup(TAG_UFRPMINFO& group)
{
    if (const CoreStatus grid = DetectRpmGrid(group); !grid.ok())
        return grid;
    CDAQConfig* config = m_pProject->GetDAQConfig();
    if (m_pRoot && m_pRoot->GetDAQConfig())
        *config = *m_pRoot->GetDAQConfig();
    const COctaveManagerEx* bands = m_pProject->GetOctaveManagerEx();
    if (bands && bands->GetFreqCount() > 0)
        config->SetMaxFrequency(static_cast<float>(bands->GetFreq(bands->GetFreqCount() - 1)));
    if (m_nConstantRpmFlag == 1) {
        config->SetRpmMode(1);
        config->SetFixedRpm(m_nConstantRpm);
    } else {
        const int start = group.grid.empty() ? 0 : static_cast<int>(std::lround(group.rpms.front()));
        config->SetRpmMode(0);
        config->SetStartRpm(start);
        config->SetEndRpm(start + (static_cast<int>(group.grid.size()) - 1) * m_nRpmStep);
        config->SetRpmStep(m_nRpmStep);
    }
    m_pProject->SetGSetting(m_nGSetting);
    m_pProject->SetSpectrumScale(m_dSpectrumScale);
    return CoreStatus();
}

double CMkExtDaqProject::GroupScale() const
{
    const double factor = m_nSpectrumForm == 1 ? m_dSpectrumScale : 0.5;
    return factor > 0.0 ? std::sqrt(factor) : factor;
}

void CMkExtDaqProject::FillBandVectors(CUFDaqData& entry, const TAG_UFRPMINFO& group, CMElement* element)
{
    auto* vectors = static_cast<CZuRpmMultiVecFunc*>(element);
    const COctaveManagerEx* bands = m_pProject->GetOctaveManagerEx();
    const int bandCount = bands ? bands->GetFreqCount() : 0;
    const int n = GetLocalPointCount(entry.m_strName);
    const double scale = GroupScale();
    const BOOL squareRoot = m_nSpectrumForm == 0;
    // The datasets below are read in this order; with worker threads their
    // values are read ahead (a few per thread at a time), and each one is
    // taken before it is computed.
    std::vector<CHALVFreqData*> ahead;
    const int threads = UFReadThreads();
    if (threads > 1 && bands) {
        std::unordered_set<const CHALVFreqData*> listed;
        for (int gridIndex : group.grid) {
            const double rpm = group.rpms[static_cast<std::size_t>(gridIndex)];
            for (int lp : entry.GetLocalPointKeys())
                if (lp >= 0 && lp < n)
                    if (CHALVFreqData* d = entry.DatasetToLoad(rpm, lp); d && listed.insert(d).second)
                        ahead.push_back(d);
        }
    }
    // A task reads a block of datasets that mostly lie one after the other
    // in their file, through a file of its own; a dataset that cannot be
    // read is read (and its reason told) again when it is computed.
    constexpr std::size_t kBlock = 8;
    const int gSetting = m_nGSetting;
    COrderedWork<bool> reads(
        (ahead.size() + kBlock - 1) / kBlock, threads,
        [&](std::size_t b) {
            CUFTextFile file;
            for (std::size_t i = b * kBlock; i < ahead.size() && i < (b + 1) * kBlock; ++i)
                entry.ReadAhead(*ahead[i], gSetting, squareRoot, file);
            return true;
        },
        static_cast<std::size_t>(2 * threads));
    std::size_t taken = 0;
    for (int gridIndex : group.grid) {
        const double rpm = group.rpms[static_cast<std::size_t>(gridIndex)];
        auto* v = new CMultiVectorFunction(Sprintf(QStringLiteral("%.2f"), {rpm}), ColumnTable(n), bandCount, vectors,
                                           -1);
        for (int i = 0; i < bandCount; ++i)
            v->DataIndex(i) = bands->GetFreq(i);
        vectors->AddRpmData(rpm, v);
        for (int lp : entry.GetLocalPointKeys()) {
            // Local points the sensor assignment does not hold have no column.
            if (lp < 0 || lp >= n)
                continue;
            if (taken < ahead.size() && entry.DatasetToLoad(rpm, lp) == ahead[taken])
                if (taken++ % kBlock == 0)
                    reads.Take((taken - 1) / kBlock);

            CoreStatus read;
            ++m_nSpectraTried;
            if (!entry.LoadAndCompute(rpm, lp, m_nGSetting, *bands, squareRoot, read)) {
                // The import goes on without the dataset; why is told at its
                // end, once for each file.
                if (read.id() != 0)
                    NoteRefusal(entry.DatasetToLoad(rpm, lp), read);
                continue;
            }
            ++m_nSpectraRead;
            const CZuFunc* row = entry.FindBandFunction(rpm, lp);
            for (int i = 0; row && i < bandCount && i < row->GetDataCount(); ++i)
                v->DataValue(i, lp) = row->DataValue(i) * scale;
        }
    }
}

void CMkExtDaqProject::MakeOrderVectors(CUFDaqData& entry, const TAG_UFRPMINFO& group, CMElement* element)
{
    auto* vectors = static_cast<CZuRpmMultiVecFunc*>(element);
    const COrderList& orders = *m_pProject->GetCalcOptions()->GetOrderList();
    const double bandwidth = m_pProject->GetCalcOptions()->GetOTBandWidth();
    const int n = GetLocalPointCount(entry.m_strName);
    const int points = static_cast<int>(group.grid.size());
    const double scale = GroupScale();
    for (int j = 0; j < orders.GetSize(); ++j) {
        const double order = orders.GetAt(j);
        auto* v = new CMultiVectorFunction(Sprintf(QStringLiteral("%g"), {order}), ColumnTable(n), points, vectors,
                                           ElementKind::LocalPointOrderResponse);
        v->SetSubsystemName(entry.m_strName);
        for (int k = 0; k < points; ++k) {
            const double rpm = group.rpms[static_cast<std::size_t>(group.grid[static_cast<std::size_t>(k)])];
            v->DataIndex(k) = rpm;
            for (int l = 0; l < n; ++l)
                v->DataValue(k, l) = entry.OrderBandValue(rpm, l, order, bandwidth) * scale;
        }
        vectors->AddRpmData(order, v);
    }
}

void CMkExtDaqProject::MakeFunctions(CUFDaqData& entry, const TAG_UFRPMINFO& group, CMElementList& out)
{
    const QString& name = entry.m_strName;
    auto* bands = new CZuRpmMultiVecFunc(FormatResString(LocalPointDataName, {name}), nullptr,
                                         ElementKind::LocalPointBandResponse);
    bands->SetSubsystemName(name);
    FillBandVectors(entry, group, bands);
    out.Add(bands);
    const COctaveManagerEx* set = m_pProject->GetOctaveManagerEx();
    const int bandCount = set ? set->GetFreqCount() : 0;
    auto* rpmFunc = new CZuRpmFunc(FormatResString(RpmFuncName, {name}), bandCount, nullptr, ElementKind::BandResponse);
    rpmFunc->SetSubsystemName(name);
    out.Add(rpmFunc);
    if (m_nConstantRpmFlag == 1)
        return;
    auto* orders = new CZuRpmMultiVecFunc(FormatResString(LocalPointOrderName, {name}), nullptr,
                                          ElementKind::LocalPointOrderResponse);
    orders->SetSubsystemName(name);
    MakeOrderVectors(entry, group, orders);
    out.Add(orders);
    const COrderList& list = *m_pProject->GetCalcOptions()->GetOrderList();
    const int points = static_cast<int>(group.grid.size());
    auto* axis = new COTMultiVecFunc(FormatResString(OrderDataName, {name}), OrderTable(list), points, nullptr,
                                     ElementKind::OrderResponse);
    for (int k = 0; k < points; ++k)
        axis->DataIndex(k) = group.rpms[static_cast<std::size_t>(group.grid[static_cast<std::size_t>(k)])];
    axis->SetOrderList(list);
    axis->SetSubsystemName(name);
    out.Add(axis);
}

void CMkExtDaqProject::ImportTargetData(const TAG_UFRPMINFO& group)
{
    IProgressSink& progress = Progress();
    progress.SetText(ResString(kImportingTargetData));
    CUFDaqData* target = FindEntry(m_strTarget, group.nTime);
    if (!target)
        target = NewEntry(m_strTarget, group.nTime);
    const double targetValue = target->m_dMassOrVolume;
    CMElementList targetFunctions;
    MakeFunctions(*target, group, targetFunctions);

    for (auto& owned : m_entries) {
        CUFDaqData* entry = owned.get();
        if (entry == target || entry->m_strName == m_strTarget)
            continue;
        if (!WithinTolerance(entry->m_nTime, group.nTime, m_nTolerance) || entry->GetDatasetCount() == 0)
            continue;
        if (progress.IsCancelled()) {
            m_bCancelled = true;
            break;
        }
        CUFExpInfo info;
        info.SetSubsystemName(0, entry->m_strName);
        info.SetModelValue(0, entry->m_dMassOrVolume);
        info.SetSubsystemName(1, m_strTarget);
        info.SetModelValue(1, targetValue);
        info.SetDate(CTime(entry->m_nTime));
        info.SetInfo1(Sprintf(QStringLiteral("%s\r\n%s"),
                              {QString::fromLatin1(CExtUFDaqProject::kExternalDataText), entry->m_strFilePath}));
        CDAQExperiment* experiment = m_pProject->AddExperiment(&info);
        if (!experiment)
            continue;
        experiment->SetCheck(1);
        progress.SetText(Sprintf(QStringLiteral("%s -> %s - #%01d"),
                                 {experiment->GetFirstSubsystemName(), experiment->GetSecondSubsystemName(),
                                  experiment->GetNumber()}));
        CMElementList functions;
        MakeFunctions(*entry, group, functions);
        for (CMElement* f : targetFunctions)
            functions.Add(f);
        experiment->StoreResults(functions);
        for (int i = 0; i < functions.GetSize() - targetFunctions.GetSize(); ++i)
            delete functions[i];

        CSubsystemLPInfoList* lpList = experiment->GetCalcOptions()->GetSubsystemLPInfoList();
        lpList->RemoveAll();
        for (const QString& name : {entry->m_strName, m_strTarget}) {
            CSubsystemLPInfo lp;
            lp.SetName(name);
            lp.SetLPCount(GetLocalPointCount(name));
            lp.SetAllLPFlags();
            lpList->Add(lp);
        }
        CDAQCalculator calculator(m_pProject);
        calculator.AverageRpmFuncs(experiment);
        if (m_nConstantRpmFlag != 1)
            calculator.AverageOrderFuncs(experiment);
        entry->FreeData();
        progress.Step();
    }
    for (CMElement* f : targetFunctions)
        delete f;
    target->FreeFunctions();
}
