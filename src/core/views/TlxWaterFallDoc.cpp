#include "core/views/TlxWaterFallDoc.h"

#include "platform/NumberText.h"
#include "platform/TypedNumber.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuValueStore.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/UFData.h"
#include "core/planning/UFScanner.h"
#include "core/planning/UFTextFile.h"
#include "core/planning/UFWorkers.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/ScopedHook.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <complex>
#include <limits>
#include <optional>

namespace {
// The texts this file shows.
constexpr UINT kImportingFile = 7466; // "Importing Universal File[%s]..."
} // namespace

// Reads the spectra of one universal file: every dataset 58 of function
// type 2 or 12 over a frequency abscissa becomes a row of the set of its
// response node and UID. On several threads each worker reads a block of
// the file into records that the calling thread adds in file order.
class CTlxWaterFallDoc::Scanner : public CUFScanner {
public:
    // A dataset read on a worker, to be added in file order.
    struct Parsed {
        std::unique_ptr<CHALVUFIndex> index;
        int kind = kVelocity;
        bool acceleration = false;
        bool gToSI = false;
        // Where the values start in the file.
        qint64 valuesAt = 0;
        // The levels of all values for the dataset's own kind, in the
        // precision of its values, in the memory of the block.
        const void* levels = nullptr;
        std::size_t count = 0;
        bool single = false;
    };
    // What a worker read from a block: its datasets, and where and in which
    // state the delimiter loop stood when it reached the next block.
    struct Block {
        // Holds the levels of the datasets; goes back with the block.
        std::shared_ptr<CZuValueStore> store;
        std::vector<Parsed> datasets;
        qint64 stop = -1;
        bool inside = false;
        bool ok = false;
    };

    Scanner(CTlxWaterFallDoc& doc, int fileIndex) : m_doc(doc), m_nFileIndex(fileIndex) {}

    // Whether a dataset of the block read failed.
    using CUFScanner::DatasetFailed;

    // Datasets are kept in *into, their levels in store, rather than added
    // to the sets.
    void SetRecording(std::vector<Parsed>* into, std::shared_ptr<CZuValueStore> store)
    {
        m_record = into;
        m_rowStore = std::move(store);
    }

    // The delimiter loop of ScanFile from the file's position with the
    // given state, up to the first line that starts at or after end; false
    // when goOn answers false.
    bool ScanLines(CUFTextFile& file, qint64 end, bool& inside, const PositionCallback& goOn)
    {
        const qint64 length = file.GetLength();
        std::string_view line;
        while (file.GetPosition() < end && file.ReadLine(line)) {
            if (!UFIsDelimiter(line))
                continue;
            const int percent = length > 0 ? static_cast<int>(file.GetPosition() * 100 / length) : 100;
            if (goOn && !goOn(percent))
                return false;
            inside = !inside;
            if (inside && ReadDataset(file))
                inside = false;
            if (DatasetFailed())
                return false;
        }
        return true;
    }

    // ScanFile from a position and state of its delimiter loop to the end.
    CoreStatus ScanFrom(const QString& path, qint64 position, bool inside, const PositionCallback& goOn)
    {
        try {
            CUFTextFile file;
            file.Open(path);
            if (position > 0)
                file.Seek(position);
            if (ScanLines(file, std::numeric_limits<qint64>::max(), inside, goOn))
                return CoreStatus();
            // A dataset that cannot be read gives up the file, as ScanFile does.
            return DatasetFailed() ? DatasetFailure(path) : CoreStatus::Failed();
        } catch (const CFileException& e) {
            return CoreStatus::Failed(UFScanIds::FileError, {static_cast<int>(e.GetCause()), path});
        }
    }

    // Adds a dataset read on a worker, as AddDataset does; failed when the
    // values must be read again (for a set of another kind or length) and
    // cannot be, with the reader's reason.
    CoreStatus Add(const QString& path, Parsed&& d)
    {
        const CHALVUFIndex& index = *d.index;
        CTlxRpmData* set = m_doc.FindOrCreateUfData(index.GetValueCount(), index.GetResponseNode(), index.GetUID(),
                                                    d.kind, index.GetAbscissaMinimum(),
                                                    index.GetAbscissaIncrement(), d.acceleration, d.single);
        set->SetFileIndex(m_nFileIndex);
        const double rpm = index.GetZAxisValue();
        const std::size_t points = static_cast<std::size_t>(set->GetPointCount());
        if (set->GetKind() == d.kind && points == d.count) {
            const int row = set->AppendRow(rpm);
            if (d.single)
                CopyLevels(*set, row, static_cast<const float*>(d.levels));
            else
                CopyLevels(*set, row, static_cast<const double*>(d.levels));
            return CoreStatus();
        }
        CUFTextFile file;
        file.Open(path);
        file.Seek(d.valuesAt);
        TAG_UFREADOPTIONS options;
        options.gToSI = d.gToSI ? 1 : 0;
        m_values.SetIndex(index);
        CoreStatus read;
        if (!m_values.ReadValues(file, &options, &read))
            return read.ok() ? CoreStatus::Failed() : read;
        FillRow(*set, set->AppendRow(rpm), m_values.GetValues());
        return CoreStatus();
    }

    // The first byte of each block of a file for threads workers: 0, then
    // lines that close a dataset and are followed by a dataset 58, about
    // evenly spaced. Only 0 for a small file or one that cannot be read.
    static std::vector<qint64> BlockStarts(const QString& path, int threads)
    {
        constexpr qint64 kMinBlock = qint64(16) << 10;
        std::vector<qint64> starts{0};
        try {
            CUFTextFile file;
            file.Open(path, qint64(64) << 10);
            const qint64 length = file.GetLength();
            const qint64 blocks = std::min<qint64>(qint64(threads) * 8, length / kMinBlock);
            std::string_view line;
            for (qint64 k = 1; k < blocks; ++k) {
                const qint64 target = length * k / blocks;
                if (target <= starts.back() || target >= length)
                    continue;
                file.Seek(target);
                if (!file.ReadLine(line)) // the rest of a line
                    break;
                qint64 closing = -1;
                for (;;) {
                    const qint64 at = file.GetPosition();
                    if (at >= length * (k + 1) / blocks || !file.ReadLine(line))
                        break;
                    if (closing >= 0 && UFHasMarker(line, "    58")) {
                        starts.push_back(closing);
                        break;
                    }
                    closing = UFIsDatasetEnd(line) ? at : -1;
                }
            }
        } catch (const CFileException&) {
            return {0};
        }
        return starts;
    }

protected:
    bool ReadDataset(CUFTextFile& file) override
    {
        m_pFile = &file;
        return CUFScanner::ReadDataset(file);
    }

    void AddDataset(std::unique_ptr<CHALVUFIndex> index) override
    {
        const int type = index->GetFunctionType();
        if ((type != 2 && type != 12) || index->GetAxis(CUF58Index::AxisAbscissa).specificType != 18)
            return;
        const CUF58Index::AxisInfo& ordinate = index->GetAxis(CUF58Index::AxisOrdinateNumerator);
        const QString units = ordinate.units.trimmed().toLower();
        TAG_UFREADOPTIONS options;
        options.gToSI = units == QStringLiteral("g") ? 1 : 0;
        // A point of an acoustic subsystem is a microphone, whatever its
        // units label says.
        const int node = index->GetResponseNode();
        const int kind =
            units == QStringLiteral("pa") || m_doc.m_acousticNodes.count(node) ? kPressure : kVelocity;
        const bool acceleration = kind != kPressure && (ordinate.specificType == kAccelerationType || options.gToSI);
        // Values written in single precision are kept in single precision.
        const bool single = index->GetOrdinateType() == 2 || index->GetOrdinateType() == 5;
        if (m_record) {
            Parsed d;
            d.kind = kind;
            d.acceleration = acceleration;
            d.gToSI = options.gToSI != 0;
            d.single = single;
            d.valuesAt = m_pFile->GetPosition();
            m_values.SetIndex(*index);
            // Values that cannot be read give up the file, after the
            // reader's reason.
            if (CoreStatus read; !m_values.ReadValues(*m_pFile, &options, &read)) {
                FailDataset(read.ok() ? CoreStatus::Failed() : read);
                return;
            }
            const auto& v = m_values.GetValues();
            if (!m_rowStore)
                m_rowStore = CZuValueStore::Create();
            d.count = v.size();
            void* levels = m_rowStore->allocate(std::max<std::size_t>(1, v.size()) * (single ? sizeof(float) : sizeof(double)),
                                                alignof(double));
            if (single)
                FillLevels(kind, v.size(), v, static_cast<float*>(levels));
            else
                FillLevels(kind, v.size(), v, static_cast<double*>(levels));
            d.levels = levels;
            d.index = std::move(index);
            m_record->push_back(std::move(d));
            return;
        }
        CTlxRpmData* set = m_doc.FindOrCreateUfData(index->GetValueCount(), node, index->GetUID(), kind,
                                                    index->GetAbscissaMinimum(), index->GetAbscissaIncrement(),
                                                    acceleration, single);
        set->SetFileIndex(m_nFileIndex);

        const double rpm = index->GetZAxisValue();
        // One block of values for every dataset: its memory is reused.
        m_values.SetIndex(*index);
        // Values that cannot be read give up the file, after the reader's
        // reason.
        if (CoreStatus read; !m_values.ReadValues(*m_pFile, &options, &read)) {
            FailDataset(read.ok() ? CoreStatus::Failed() : read);
            return;
        }
        FillRow(*set, set->AppendRow(rpm), m_values.GetValues());
    }

private:
    // The ordinate's specific data type of acceleration.
    static constexpr int kAccelerationType = 12;

    // The levels of a set's row from a dataset's values, in the set's precision.
    static void FillRow(CTlxRpmData& set, int row, const std::vector<std::complex<double>>& v)
    {
        const auto points = static_cast<std::size_t>(set.GetPointCount());
        if (set.IsSingle())
            FillLevels(set.GetKind(), points, v, set.SingleRow(row));
        else
            FillLevels(set.GetKind(), points, v, set.DoubleRow(row));
    }

    // A row of levels read on a worker into a set's row of as many points.
    template <class T>
    static void CopyLevels(CTlxRpmData& set, int row, const T* levels)
    {
        const auto points = static_cast<std::size_t>(set.GetPointCount());
        if (float* to = set.SingleRow(row))
            std::transform(levels, levels + points, to, [](T x) { return static_cast<float>(x); });
        else
            std::transform(levels, levels + points, set.DoubleRow(row), [](T x) { return static_cast<double>(x); });
    }

    // The levels of a row of points from a dataset's values.
    template <class T>
    static void FillLevels(int setKind, std::size_t points, const std::vector<std::complex<double>>& v, T* levels)
    {
        for (std::size_t j = 0; j < points; ++j) {
            // A dataset shorter than the set fills only what it holds.
            if (j >= v.size()) {
                levels[j] = kMissingLevel;
                continue;
            }
            // The magnitude of a real value is its absolute value, exactly
            // what the general form gives, without its cost.
            const std::complex<double> x = v[j];
            levels[j] = static_cast<T>(NarrowBandLevel(setKind, x.imag() == 0.0 ? std::fabs(x.real()) : std::abs(x)));
        }
    }

    CTlxWaterFallDoc& m_doc;
    int m_nFileIndex;
    CUFTextFile* m_pFile = nullptr;
    CHALVFreqData m_values;
    std::vector<Parsed>* m_record = nullptr;
    std::shared_ptr<CZuValueStore> m_rowStore;
};

CTlxWaterFallDoc::CTlxWaterFallDoc() = default;

CTlxWaterFallDoc::~CTlxWaterFallDoc() = default;

IProjectRoot* CTlxWaterFallDoc::Root() const
{
    return m_pProject ? m_pProject->GetRoot() : nullptr;
}

void CTlxWaterFallDoc::DeleteAllData()
{
    m_dataSets.clear();
    m_nCurrentDataIndex = -1;
}

CTlxRpmData* CTlxWaterFallDoc::GetData(int index) const
{
    return index >= 0 && index < GetDataCount() ? m_dataSets[static_cast<std::size_t>(index)].get() : nullptr;
}

// ---------------------------------------------------------------- binding

CoreStatus CTlxWaterFallDoc::SetProject(CDaqProject* project)
{
    m_pProject = project;
    IProjectRoot* root = Root();
    m_strTargetSubsystem = root ? root->GetTargetSubsystem() : QString();
    m_strProjectName = project ? project->GetName() : QString();
    if (!project)
        return CoreStatus();
    if (m_bOctaveBand) {
        const CDAQConfig* config = project->GetDAQConfig();
        m_nRpmMin = m_nRpmMax = config->GetFixedRpm();
        m_nRpmStep = 0;
        if (config->GetRpmMode() == 0) {
            m_nRpmMin = config->GetStartRpm();
            m_nRpmMax = config->GetEndRpm();
            m_nRpmStep = config->GetRpmStep();
        }
        LoadRpmData();
        return CoreStatus();
    }
    m_subsystems = CZuSubsystemTable();
    if (root && root->GetSubsystemTable())
        m_subsystems = *root->GetSubsystemTable();
    if (!m_strTargetSubsystem.isEmpty() && m_subsystems.GetIndex(m_strTargetSubsystem) < 0)
        m_subsystems.Add(m_strTargetSubsystem);
    m_subsystems.Sort();
    // Every row of the run-up is drawn until the user thins them.
    m_nRpmSkip = 0;
    m_acousticNodes.clear();
    if (const auto* external = dynamic_cast<const CExtUFDaqProject*>(project); external && root) {
        for (int s = 0; s < m_subsystems.GetCount(); ++s) {
            if (!root->IsAcoustic(m_subsystems[s]))
                continue;
            std::vector<int> nodes;
            external->GetSubsystemNodes(m_subsystems[s], nodes);
            m_acousticNodes.insert(nodes.begin(), nodes.end());
        }
    }
    return ImportUniversalFiles();
}

int CTlxWaterFallDoc::GetCurrentDataIndex() const
{
    for (int i = 0; i < GetDataCount(); ++i)
        if (m_dataSets[static_cast<std::size_t>(i)]->GetName() == m_strTargetSubsystem)
            return i;
    return -1;
}

QString CTlxWaterFallDoc::GetTitleText(const QString& documentTitle) const
{
    return Sprintf(QStringLiteral("%s - [%s] %s"),
                   {documentTitle, m_strProjectName,
                    m_bOctaveBand ? QStringLiteral("Octave Band") : QStringLiteral("Narrow Band")});
}

int CTlxWaterFallDoc::GetKind() const
{
    const CTlxRpmData* set = GetCurrentData();
    if (!set)
        return kNone;
    const int kind = set->GetKind();
    return kind == kPressure ? kPressure : kind == kVelocity ? kVelocity : kNone;
}

// ---------------------------------------------------------------- levels

double CTlxWaterFallDoc::LevelOf(int kind, double value)
{
    return kind == kPressure ? 20.0 * std::log10(value / kPressureRef) : 20.0 * std::log10(value);
}

double CTlxWaterFallDoc::ValueOf(int kind, double level)
{
    const double v = std::pow(10.0, level * 0.05);
    return kind == kPressure ? v * kPressureRef : v;
}

double CTlxWaterFallDoc::NarrowBandLevel(int kind, double magnitude)
{
    return magnitude > 0.0 ? LevelOf(kind, magnitude) : kMissingLevel;
}

double CTlxWaterFallDoc::OctaveBandLevel(int kind, double value)
{
    if (std::fabs(value) >= kInvalidMagnitude)
        return value;
    return value > 0.0 ? LevelOf(kind, value) : kMissingLevel;
}

void CTlxWaterFallDoc::SetLevelRange(double a, double b)
{
    const int k = GetKind();
    if (m_bLinearDisplay && k != kNone) {
        a = LevelOf(k, a);
        b = LevelOf(k, b);
    }
    // Stored within the levels the bar's fields take in either display, so
    // that what the bar shows of it reads back (a value of 0 or less has no
    // level and is taken as the lowest).
    const auto held = [](double level) {
        return std::isnan(level) ? kLowestLevel : std::clamp(level, kLowestLevel, kHighestLevel);
    };
    m_dLevelMax[k] = held(std::max(a, b));
    m_dLevelMin[k] = held(std::min(a, b));
}

std::pair<double, double> CTlxWaterFallDoc::LevelFieldRange(int kind, bool linear)
{
    if (!linear || kind == kNone)
        return {kLowestLevel, kHighestLevel};
    // The linear values of the lowest and highest level, written as the
    // numbers they are (10^-300 and 10^300 m/s; 2E-5 times those in Pa).
    if (kind == kPressure)
        return {2e-305, 2e295};
    return {1e-300, 1e300};
}

double CTlxWaterFallDoc::GetLevelMax() const
{
    const int k = GetKind();
    return m_bLinearDisplay && k != kNone ? ValueOf(k, m_dLevelMax[k]) : m_dLevelMax[k];
}

double CTlxWaterFallDoc::GetLevelMin() const
{
    const int k = GetKind();
    return m_bLinearDisplay && k != kNone ? ValueOf(k, m_dLevelMin[k]) : m_dLevelMin[k];
}

void CTlxWaterFallDoc::SetLevelHold(int hold)
{
    m_nLevelHold[GetKind()] = hold;
}

int CTlxWaterFallDoc::GetLevelHold() const
{
    return m_nLevelHold[GetKind()];
}

bool CTlxWaterFallDoc::GetFreqDataRange(double& minimum, double& maximum) const
{
    const CTlxRpmData* set = GetCurrentData();
    if (!set || set->GetPointCount() == 0)
        return false;
    minimum = set->GetAbscissa(0);
    maximum = set->GetAbscissa(set->GetPointCount() - 1);
    return true;
}

bool CTlxWaterFallDoc::GetRpmDataRange(double& minimum, double& maximum) const
{
    const CTlxRpmData* set = GetCurrentData();
    if (!set || set->GetRowCount() == 0)
        return false;
    const auto [lo, hi] = std::minmax_element(set->GetRpmArray().begin(), set->GetRpmArray().end());
    minimum = *lo;
    maximum = *hi;
    return true;
}

// ---------------------------------------------------------------- octave band

void CTlxWaterFallDoc::LoadRpmData()
{
    CRPMOptions options;
    options.SetMode(CRPMOptions::kRangeMode);
    options.SetStartRpm(static_cast<float>(m_nRpmMin));
    options.SetEndRpm(static_cast<float>(m_nRpmMax));
    options.SetRpmStep(static_cast<float>(m_nRpmStep));
    m_bCancelled = false;
    m_dMeasuredInRangeMin = 0.0;
    m_dMeasuredInRangeMax = -1.0;
    // A cancelled load keeps the sets loaded before.
    std::vector<std::unique_ptr<CTlxRpmData>> before = std::move(m_dataSets);
    const int currentBefore = m_nCurrentDataIndex;
    DeleteAllData();
    IProjectRoot* root = Root();
    const CZuSubsystemTable* table = root ? root->GetModelSubsystemTable() : nullptr;
    if (!table)
        return;
    IProgressSink& progress = Progress();
    QString caption;
    if (!LoadResString(WaterfallIds::LoadingCaption, caption))
        caption = QStringLiteral("Loading RPM Data... ");
    progress.SetRange(0, table->GetCount(), 1);
    progress.SetText(caption);
    progress.Show();
    for (int i = 0; i < table->GetCount(); ++i) {
        const QString name = (*table)[i];
        const int kind = root->IsAcoustic(name) ? kPressure : kVelocity;
        progress.SetText(name);
        if (progress.IsCancelled()) {
            m_dataSets = std::move(before);
            m_nCurrentDataIndex = currentBefore;
            m_bCancelled = true;
            progress.Hide();
            return;
        }
        LoadSubsystemRpmData(name, kind, options);
        progress.Step();
    }
    RemoveInvalidRows();
    progress.Hide();
}

bool CTlxWaterFallDoc::ApplyRpmRange(int a, int b, int step)
{
    if (CheckRpmRange(std::min(a, b), std::max(a, b), step) != CRPMOptions::RangeFault::kNone)
        return false;
    const int minBefore = m_nRpmMin, maxBefore = m_nRpmMax, stepBefore = m_nRpmStep;
    m_nRpmMin = std::min(a, b);
    m_nRpmMax = std::max(a, b);
    m_nRpmStep = step;
    LoadRpmData();
    if (m_bCancelled) {
        m_nRpmMin = minBefore;
        m_nRpmMax = maxBefore;
        m_nRpmStep = stepBefore;
    }
    return true;
}

CRPMOptions::RangeFault CTlxWaterFallDoc::CheckRpmRange(int minimum, int maximum, int step)
{
    // As LoadRpmData hands them to the averaging.
    return CRPMOptions::CheckRange(static_cast<float>(minimum), static_cast<float>(maximum), static_cast<float>(step));
}

bool CTlxWaterFallDoc::ApplyAxisRanges(int freqAuto, const QString& freqMin, const QString& freqMax, int rpmAuto,
                                       const QString& rpmMin, const QString& rpmMax)
{
    double fdMin = 0.0, fdMax = 0.0, rdMin = 0.0, rdMax = 0.0;
    if (!GetFreqDataRange(fdMin, fdMax) || !GetRpmDataRange(rdMin, rdMax))
        return false;
    // An automatic axis takes its data range itself, whatever its fields
    // show; a typed axis takes each text whole as typed ("12abc" is no
    // number), both bounds within the data range, the minimum below the
    // maximum.
    const auto axis = [](int automatic, const QString& lo, const QString& hi, double dataMin, double dataMax,
                         double& minimum, double& maximum) {
        if (automatic) {
            minimum = dataMin;
            maximum = dataMax;
        } else {
            const typed_number::Reading a = typed_number::Read(lo, typed_number::AnyDouble());
            const typed_number::Reading b = typed_number::Read(hi, typed_number::AnyDouble());
            if (!a.value || !b.value)
                return false;
            minimum = *a.value;
            maximum = *b.value;
        }
        return dataMin <= minimum && minimum < maximum && maximum <= dataMax;
    };
    double fMin = 0.0, fMax = 0.0, rMin = 0.0, rMax = 0.0;
    if (!axis(freqAuto, freqMin, freqMax, fdMin, fdMax, fMin, fMax) ||
        !axis(rpmAuto, rpmMin, rpmMax, rdMin, rdMax, rMin, rMax))
        return false;
    m_bFreqAuto = freqAuto;
    m_dFreqAxisMin = fMin;
    m_dFreqAxisMax = fMax;
    m_bRpmAuto = rpmAuto;
    m_dRpmAxisMin = rMin;
    m_dRpmAxisMax = rMax;
    return true;
}

namespace {

// The RPM spans over which the experiments measured the subsystem: the
// smallest and largest RPM of each one's function of it.
std::vector<std::pair<double, double>> MeasuredRpmSpans(const CMElementList& experiments, const QString& name)
{
    std::vector<std::pair<double, double>> spans;
    for (CMElement* e : experiments) {
        const auto* experiment = dynamic_cast<const CDAQExperiment*>(e);
        const CZuRpmFunc* f = experiment ? experiment->FindRpmFunc(name) : nullptr;
        if (!f || f->GetRpmCount() == 0)
            continue;
        const auto [lo, hi] = std::minmax_element(f->GetRpmArray().begin(), f->GetRpmArray().end());
        spans.emplace_back(*lo, *hi);
    }
    return spans;
}

bool WithinSpans(double rpm, const std::vector<std::pair<double, double>>& spans)
{
    return std::any_of(spans.begin(), spans.end(),
                       [rpm](const std::pair<double, double>& s) { return s.first <= rpm && rpm <= s.second; });
}

} // namespace

bool CTlxWaterFallDoc::LoadSubsystemRpmData(const QString& name, int kind, CRPMOptions& options)
{
    CMElement* averaged = nullptr;
    // The experiments the average is taken over, as the averaging picks them.
    CMElementList experiments;
    if (name == m_strTargetSubsystem) {
        averaged = m_pProject->AverageExperimentData(name, FALSE, &options);
        m_pProject->GetCheckedExperimentsWithSubsystem(name, experiments);
    } else {
        CVARNOExp* group = m_pProject->FindExperimentGroupFor(name);
        if (!group)
            return false;
        averaged = group->AverageExperimentData(name, FALSE, &options);
        group->GetCheckedExperiments(experiments);
    }
    auto* table = dynamic_cast<CZuRpmFunc*>(averaged);
    if (!table)
        return false;
    const std::vector<std::pair<double, double>> spans = MeasuredRpmSpans(experiments, name);
    // What of the runs lies within the range, for the message of a range
    // that makes no set.
    for (const auto& [lo, hi] : spans) {
        const double from = std::max(lo, static_cast<double>(m_nRpmMin));
        const double to = std::min(hi, static_cast<double>(m_nRpmMax));
        if (from > to)
            continue;
        const bool first = m_dMeasuredInRangeMin > m_dMeasuredInRangeMax;
        m_dMeasuredInRangeMin = first ? from : std::min(m_dMeasuredInRangeMin, from);
        m_dMeasuredInRangeMax = first ? to : std::max(m_dMeasuredInRangeMax, to);
    }
    std::vector<int> measured;
    for (int e = 0; e < table->GetRpmCount(); ++e)
        if (WithinSpans(table->GetRpm(e), spans))
            measured.push_back(e);
    if (measured.empty())
        return false;
    auto set = std::make_unique<CTlxRpmData>(name, table->GetFreqCount(), nullptr, kind);
    for (int j = 0; j < table->GetFreqCount(); ++j)
        set->SetAbscissa(j, table->GetFreq(j));
    for (int e : measured) {
        const int row = set->AppendRow(table->GetRpm(e));
        for (int j = 0; j < table->GetFreqCount(); ++j)
            set->SetValue(row, j, OctaveBandLevel(kind, table->GetValue(e, j)));
    }
    m_dataSets.push_back(std::move(set));
    return true;
}

CoreStatus CTlxWaterFallDoc::NoDataStatus() const
{
    if (m_dMeasuredInRangeMin > m_dMeasuredInRangeMax)
        return CoreStatus::Failed(WaterfallIds::NoDataInRange);
    return CoreStatus::Failed(WaterfallIds::PointsMissData,
                              {Sprintf(QStringLiteral("%g"), {m_dMeasuredInRangeMin}),
                               Sprintf(QStringLiteral("%g"), {m_dMeasuredInRangeMax}), m_nRpmStep});
}

void CTlxWaterFallDoc::RemoveInvalidRows()
{
    for (auto& set : m_dataSets)
        for (int r = set->GetRowCount() - 1; r >= 0; --r)
            for (int j = 0; j < set->GetPointCount(); ++j)
                if (std::fabs(set->GetValue(r, j)) >= kInvalidMagnitude) {
                    set->RemoveRows(r, 1);
                    break;
                }
}

// ---------------------------------------------------------------- narrow band

CoreStatus CTlxWaterFallDoc::ImportUniversalFiles()
{
    DeleteAllData();
    m_bCancelled = false;
    auto* project = dynamic_cast<CExtUFDaqProject*>(m_pProject);
    IProgressSink& progress = Progress();
    progress.Show();
    const CoreStatus read = project ? ImportFileList(project->GetFileList().Names()) : CoreStatus::Failed();
    // A cancelled import keeps nothing of what it had read.
    if (!read.ok() && progress.IsCancelled()) {
        m_bCancelled = true;
        DeleteAllData();
    }
    progress.Hide();
    if (!read.ok() && !m_bCancelled)
        return read.Then(CoreStatus::Failed(WaterfallIds::ImportFailed));
    return read;
}

CoreStatus CTlxWaterFallDoc::ImportFileList(const QStringList& files)
{
    IProgressSink& progress = Progress();
    // The bar runs over all files, a step for each hundredth of a file read.
    const int count = static_cast<int>(std::min<qsizetype>(files.size(), std::numeric_limits<int>::max() / 100));
    progress.SetRange(0, count * 100, 1);
    int steps = 0;
    const auto stepTo = [&](int to) {
        for (; steps < to; ++steps)
            progress.Step();
    };
    struct Caption {
        QString& text;
        ~Caption() { text.clear(); }
    } caption{m_strImportCaption};
    for (int i = 0; i < count; ++i) {
        const QString& path = files[i];
        m_strImportCaption = FormatResString(kImportingFile, {QFileInfo(path).fileName()});
        progress.SetText(m_strImportCaption);
        if (progress.IsCancelled())
            return CoreStatus::Failed();
        if (!QFileInfo::exists(path))
            return CoreStatus::Failed(WaterfallIds::FileMissing, {path});
        const auto atPercent = [&](int percent) {
            stepTo(i * 100 + std::clamp(percent, 0, 100));
            return !progress.IsCancelled();
        };
        if (const CoreStatus scanned = ScanUniversalFile(path, i, atPercent); !scanned.ok())
            return scanned;
        stepTo((i + 1) * 100);
    }
    BuildUfSubsystems();
    return CoreStatus();
}

CoreStatus CTlxWaterFallDoc::ScanUniversalFile(const QString& path, int fileIndex, const ProgressCallback& atPercent)
{
    Scanner scanner(*this, fileIndex);
    const ProgressCallback goOn = atPercent ? atPercent : [](int) { return !Progress().IsCancelled(); };
    scanner.SetPositionCallback(goOn);
    const int threads = UFReadThreads();
    const std::vector<qint64> starts =
        threads > 1 ? Scanner::BlockStarts(path, threads) : std::vector<qint64>{0};
    if (starts.size() < 2)
        return scanner.ScanFile(path);

    // Each worker reads a block as if the delimiter loop stood outside a
    // dataset at its start; the calling thread takes a block's datasets
    // only when the loop, as the blocks before left it, stands exactly
    // there, and otherwise reads on itself: the sets are those of one
    // thread whatever the blocks.
    std::atomic<bool> stop{false};
    COrderedWork<Scanner::Block> work(
        starts.size(), threads,
        [&](std::size_t i) {
            Scanner::Block block;
            CRecordingUiSink quiet;
            const CScopedHook messages = InstallHook(SetThreadUiSink, static_cast<IUiSink*>(&quiet));
            Scanner reader(*this, fileIndex);
            block.store = CZuValueStore::Create();
            reader.SetRecording(&block.datasets, block.store);
            try {
                CUFTextFile file;
                file.Open(path);
                file.Seek(starts[i]);
                bool inside = false;
                const qint64 end = i + 1 < starts.size() ? starts[i + 1] : std::numeric_limits<qint64>::max();
                block.ok = reader.ScanLines(file, end, inside, [&](int) { return !stop; });
                block.stop = file.GetPosition();
                block.inside = inside;
            } catch (...) {
                // Whatever failed is met again, with its message, when the
                // calling thread reads the block itself.
                block.ok = false;
            }
            block.ok = block.ok && quiet.Calls().empty() && !reader.DatasetFailed();
            return block;
        },
        static_cast<std::size_t>(threads) * 2);
    work.SetPoll([&] {
        if (Progress().IsCancelled())
            stop = true;
        return !stop;
    });
    qint64 position = 0;
    bool inside = false;
    const qint64 length = QFileInfo(path).size();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (stop || Progress().IsCancelled()) {
            stop = true;
            return CoreStatus::Failed();
        }
        Scanner::Block block = work.Take(i);
        if (!block.ok || inside || position != starts[i]) {
            stop = true;
            return scanner.ScanFrom(path, position, inside, goOn);
        }
        try {
            for (Scanner::Parsed& d : block.datasets) {
                if (const CoreStatus added = scanner.Add(path, std::move(d)); !added.ok()) {
                    stop = true;
                    return added.Then(CUFScanner::FileFailed(path));
                }
            }
        } catch (const CFileException& e) {
            stop = true;
            return CoreStatus::Failed(UFScanIds::FileError, {static_cast<int>(e.GetCause()), path});
        }
        position = block.stop;
        inside = block.inside;
        if (length > 0 && !goOn(static_cast<int>(std::min<qint64>(position, length) * 100 / length))) {
            stop = true;
            return CoreStatus::Failed();
        }
    }
    return CoreStatus();
}

CTlxRpmData* CTlxWaterFallDoc::FindOrCreateUfData(int points, int node, const QString& uid, int kind,
                                                  double minimum, double increment, bool acceleration, bool single)
{
    const QString name = Sprintf(QStringLiteral("%05d-%s"), {node, uid});
    for (auto& set : m_dataSets)
        if (set->GetName() == name)
            return set.get();
    // The file being read stays in view above the set being made.
    Progress().SetText(m_strImportCaption.isEmpty() ? name : m_strImportCaption + QStringLiteral("\n") + name);
    auto set = std::make_unique<CTlxRpmData>(name, points, nullptr, kind, single);
    set->SetAcceleration(acceleration);
    double x = minimum;
    for (int j = 0; j < points; ++j) {
        set->SetAbscissa(j, x);
        x += increment;
    }
    m_dataSets.push_back(std::move(set));
    return m_dataSets.back().get();
}

void CTlxWaterFallDoc::BuildUfSubsystems()
{
    const auto* project = dynamic_cast<const CExtUFDaqProject*>(m_pProject);
    BuildUfSubsystems([project](const QString& subsystem, std::vector<int>& nodes) {
        nodes.clear();
        if (project)
            project->GetSubsystemNodes(subsystem, nodes);
    });
}

void CTlxWaterFallDoc::BuildUfSubsystems(const NodeLookup& nodesOf)
{
    m_ufSubsystems.clear();
    // The node of each set: its name read as an integer up to the first '-'.
    std::vector<int> setNodes;
    for (const auto& set : m_dataSets)
        setNodes.push_back(number_text::LeadingInt(set->GetName().section(u'-', 0, 0)));
    for (int s = 0; s < m_subsystems.GetCount(); ++s) {
        TAG_UFSUBSYSTEM record;
        record.name = m_subsystems[s];
        std::vector<int> nodes;
        nodesOf(record.name, nodes);
        struct Entry {
            int file, node, set;
        };
        std::vector<Entry> entries;
        for (int node : nodes) {
            const auto it = std::find(setNodes.begin(), setNodes.end(), node);
            if (it == setNodes.end())
                continue;
            const int set = static_cast<int>(it - setNodes.begin());
            entries.push_back({m_dataSets[static_cast<std::size_t>(set)]->GetFileIndex(), node, set});
        }
        if (entries.empty())
            continue;
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.file < b.file; });
        for (const Entry& e : entries) {
            record.fileIndex.push_back(e.file);
            record.node.push_back(e.node);
            record.dataIndex.push_back(e.set);
        }
        m_ufSubsystems.push_back(std::move(record));
    }
}

QString CTlxWaterFallDoc::GetUfDataName(int index) const
{
    for (const TAG_UFSUBSYSTEM& record : m_ufSubsystems) {
        const auto it = std::find(record.dataIndex.begin(), record.dataIndex.end(), index);
        if (it == record.dataIndex.end())
            continue;
        const std::size_t i = static_cast<std::size_t>(it - record.dataIndex.begin());
        int n = 0;
        for (std::size_t k = 0; k <= i; ++k)
            if (record.fileIndex[k] == record.fileIndex[i])
                ++n;
        return Sprintf(QStringLiteral("%s-%02d-LP#%d"), {record.name, record.fileIndex[i] + 1, n});
    }
    return QString();
}

QString CTlxWaterFallDoc::GetDisplayName(int index) const
{
    const CTlxRpmData* set = GetData(index);
    if (!set)
        return QString();
    return m_bOctaveBand ? set->GetName() : GetUfDataName(index);
}

// ---------------------------------------------------------------- copy

QString CTlxWaterFallDoc::GetCopyText() const
{
    const CTlxRpmData* set = GetCurrentData();
    if (!set)
        return QString();
    const int kind = set->GetKind();
    QString text = GetDisplayName(m_nCurrentDataIndex);
    for (double rpm : set->GetRpmArray())
        text += QLatin1Char('\t') + number_text::GridText(rpm);
    text += QStringLiteral("\n");
    for (int j = 0; j < set->GetPointCount(); ++j) {
        text += Sprintf(QStringLiteral("%g"), {set->GetAbscissa(j)});
        for (int r = 0; r < set->GetRowCount(); ++r) {
            const double level = set->GetValue(r, j);
            // A missing cell is drawn as a gap and copied as an empty cell.
            if (level == kMissingLevel || std::isnan(level)) {
                text += QLatin1Char('\t');
                continue;
            }
            text += Sprintf(QStringLiteral("\t%g"), {m_bLinearDisplay ? ValueOf(kind, level) : level});
        }
        text += QStringLiteral("\n");
    }
    return text;
}
