#include "core/measurement/DAQCalculator.h"

#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/measurement/ExpProject.h"
#include "core/results/CalcOptions.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/projectbase/BaseProject.h"
#include "core/projectbase/DataWriteConsent.h"
#include "platform/ScopedHook.h"
#include "platform/Format.h"
#include "platform/Progress.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"
#include "platform/Resources.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {
// The texts this file shows.
constexpr UINT kCalculating = 7460; // "Calculating %s..."
// The reason of an experiment whose file was read but whose calculation
// gave no results.
constexpr UINT kCalculationFailedReason = 6077;
} // namespace

namespace {
// The owner's kind decides the run: a DAQ project that records its
// measurements recalculates them, a DAQ project over external files only
// averages again.
constexpr int kRecalculationOwner = ElementKind::Project;
constexpr int kReaveragingOwner = ElementKind::ExternalDaqProject;

QString ParentName(const CMElement* e)
{
    return e && e->GetOwner() ? e->GetOwner()->GetName() : QString();
}

const CSubsystemLPInfo* LPEntry(const CDAQExperiment* e, int i)
{
    const CSubsystemLPInfoList* list = e->GetCalcOptions()->GetSubsystemLPInfoList();
    return i < list->GetSize() ? &list->GetAt(i) : nullptr;
}

int Flag(const CSubsystemLPInfo* entry, int p)
{
    return entry && p >= 0 && p < entry->GetLPCount() ? entry->GetLPFlag(p) : 0;
}

// F rebuilt from the local-point function M with the entry's flags.
void RebuildRpmFunc(CZuRpmFunc* f, CZuRpmMultiVecFunc* m, const CSubsystemLPInfo* entry)
{
    if (!f || !m)
        return;
    f->SetAxisMode(0);
    m->SetAxisMode(0);
    const int freqs = m->GetFreqCount();
    for (int i = 0; i < freqs && i < f->GetFreqCount(); ++i)
        f->IndexValue(i) = m->GetFreq(i);
    f->RemoveAllData();
    for (int b = 0; b < m->GetRpmCount(); ++b) {
        const double rpm = m->GetRpm(b);
        auto* row = new CZuFunc(Sprintf(QStringLiteral("%g"), {rpm}), freqs, nullptr, ElementKind::None);
        const CZuVecFunc* v = m->GetVecFunc(b);
        for (int i = 0; i < freqs; ++i) {
            row->DataIndex(i) = m->GetFreq(i);
            double sum = 0.0;
            int n = 0;
            for (int p = 0; v && i < v->GetDataCount() && p < v->GetSubsystemCount(); ++p) {
                const double x = v->DataValue(i, p);
                if (Flag(entry, p) != 0 && x > 0.0) {
                    sum += x;
                    ++n;
                }
            }
            row->DataValue(i) = n > 0 ? sum / n : 0.0;
        }
        f->AddRpmData(rpm, row);
    }
}

// O rebuilt from the local-point order function M (one entry per order).
void RebuildOrderFunc(CMultiVectorFunction* o, CZuRpmMultiVecFunc* m, const CSubsystemLPInfo* entry)
{
    if (!o || !m)
        return;
    m->SetAxisMode(0);
    for (int j = 0; j < o->GetDataCount(); ++j)
        for (int i = 0; i < o->GetSubsystemCount(); ++i)
            o->DataValue(j, i) = 0.0;
    for (int i = 0; i < o->GetSubsystemCount() && i < m->GetRpmCount(); ++i) {
        const CZuVecFunc* v = m->GetVecFunc(i);
        for (int j = 0; v && j < o->GetDataCount() && j < v->GetDataCount(); ++j) {
            double sum = 0.0;
            int n = 0;
            for (int p = 0; p < v->GetSubsystemCount(); ++p) {
                const double x = v->DataValue(j, p);
                if (Flag(entry, p) != 0 && x > 0.0) {
                    sum += x;
                    ++n;
                }
            }
            o->DataValue(j, i) = n > 0 ? sum / n : 0.0;
        }
    }
}

// What is told of a file as it is met: what the look at a save of it cut
// short did (its old bytes put back), and that it is no acquisition data
// file. The other errors of the reader go into the calculator's error
// list. The reader of one experiment gives one error message at most.
CoreStatus ReaderMessage(const CDAQIO& reader, const CoreStatus& read)
{
    return read.ok() || CDAQIO::ErrorCode(read) == CDAQIO::kInvalidFile ? read : reader.CutShortSavesTold();
}

// What the recalculation of one experiment hands back to the calling thread.
struct Outcome {
    bool read = false;       // the .daq file was read
    int readError = 0;       // else the reader's first error code
    QString readDetail;      // and what the system said of the file
    bool calculated = false; // the calculation gave its results
    CMElementList results;   // new result functions, owned here until stored
    CRecordingUiSink messages;
    CoreStatus told;         // what the reader has to tell of the file
    std::exception_ptr failure;

    Outcome() = default;
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    ~Outcome() { results.Clear(TRUE); }
};

// Reads an experiment's .daq file and calculates its result functions. It
// runs on any thread: it changes nothing but the project it reads, which it
// frees before it returns, and what it would say goes into the outcome.
void CalculateExperiment(CDAQExperiment* experiment, Outcome& outcome)
{
    const CScopedHook messages = InstallHook(SetThreadUiSink, static_cast<IUiSink*>(&outcome.messages));
    CRecordingProgressSink progress;
    const CScopedHook quiet = InstallHook(SetThreadProgressSink, static_cast<IProgressSink*>(&progress));
    // The channels are read block by block as the calculation needs them.
    const CDeferredSampleReading deferred;
    try {
        CDAQIO reader(experiment);
        CoreStatus read;
        std::unique_ptr<CExpProject> project = reader.Load(read);
        outcome.told = ReaderMessage(reader, read);
        if (!project) {
            outcome.readError = CDAQIO::ErrorCode(read);
            // The reader says that the file did not open; the system says why.
            if (outcome.readError == CDAQIO::kCannotOpen) {
                QFile file(CDAQIO::GetDAQFilePath(experiment));
                if (!file.open(QIODevice::ReadOnly))
                    outcome.readDetail = file.errorString();
            }
            return;
        }
        outcome.read = true;
        if (project->CalculateBands(outcome.results) == 1)
            outcome.calculated = true;
        else
            outcome.results.Clear(TRUE);
        // The project read lists the caller's experiments: they are not its own.
        project->GetChildList().Clear(FALSE);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
}

// Calculates the experiments of a list on worker threads, each taking the
// next experiment nobody has taken; Take gives the outcomes in the list's
// order. Only the workers in flight hold the samples of an experiment: an
// outcome holds its results alone. Without workers (one thread) Take
// calculates the experiment on the calling thread.
class ExperimentWorkers {
public:
    ExperimentWorkers(const std::vector<CDAQExperiment*>& experiments, int threads)
        : m_experiments(experiments), m_outcomes(experiments.size())
    {
        try {
            for (int t = 0; threads > 1 && t < threads; ++t)
                m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the calling thread does it all.
            Stop();
        }
        if (m_threads.empty())
            m_reuse.emplace();
    }

    ~ExperimentWorkers() { Stop(); }

    ExperimentWorkers(const ExperimentWorkers&) = delete;
    ExperimentWorkers& operator=(const ExperimentWorkers&) = delete;

    // The outcome of experiment i once it is there; while waiting goOn is
    // asked now and then (the progress display is kept painted that way),
    // and null comes back when it says to stop.
    std::unique_ptr<Outcome> Take(std::size_t i, const std::function<bool()>& goOn)
    {
        if (m_threads.empty()) {
            if (!goOn())
                return nullptr;
            auto outcome = std::make_unique<Outcome>();
            CalculateExperiment(m_experiments[i], *outcome);
            return outcome;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_done.wait_for(lock, std::chrono::milliseconds(100), [&] { return m_outcomes[i] != nullptr; })) {
            lock.unlock();
            const bool go = goOn();
            lock.lock();
            if (!go)
                return nullptr;
        }
        return std::move(m_outcomes[i]);
    }

private:
    void Stop()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }

    void Work()
    {
        const CSampleMemoryReuse reuse;
        for (std::size_t i = m_next++; i < m_experiments.size() && !m_stop; i = m_next++) {
            auto outcome = std::make_unique<Outcome>();
            CalculateExperiment(m_experiments[i], *outcome);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_outcomes[i] = std::move(outcome);
            }
            m_done.notify_all();
        }
    }

    const std::vector<CDAQExperiment*>& m_experiments;
    std::vector<std::unique_ptr<Outcome>> m_outcomes;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    std::optional<CSampleMemoryReuse> m_reuse; // of the calling thread, when it calculates
};

// Shows on the calling thread what a worker would have shown.
void ShowMessages(const CRecordingUiSink& messages)
{
    for (const CRecordingUiSink::Call& call : messages.Calls()) {
        if (call.kind != CRecordingUiSink::Call::Message)
            continue;
        if (call.detail.isEmpty())
            Ui().MessageBox(call.text, call.caption, call.type);
        else
            Ui().MessageBoxWithDetail(call.text, call.detail, call.caption, call.type);
    }
}
} // namespace

CDAQCalculator::CDAQCalculator(CBaseProject* owner) : m_pOwner(owner) {}

CDAQCalculator::~CDAQCalculator() = default;

void CDAQCalculator::AddExperiments(const CMElementList& experiments)
{
    m_experiments.Append(experiments);
}

BOOL CDAQCalculator::Run()
{
    m_errors.clear();
    m_bCancelled = false;
    m_nRecalculated = 0;
    if (m_pOwner && m_pOwner->GetKind() == kReaveragingOwner)
        return Reaverage();
    return Recalculate();
}

int CDAQCalculator::GetThreadCountFor(int experiments) const
{
    int threads = m_nThreads;
    if (threads <= 0) {
        threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
        if (const int limit = GetThreadLimit(); limit > 0)
            threads = std::min(threads, limit);
    }
    return std::clamp(threads, 1, std::max(1, experiments));
}

int CDAQCalculator::GetThreadLimit()
{
    CHSEARegOptions reg;
    if (!reg.Open())
        return 0;
    return std::max(0, reg.GetDWord(kThreadLimitValue));
}

BOOL CDAQCalculator::SaveThreadLimit(int limit)
{
    CHSEARegOptions reg;
    if (!reg.Open())
        return FALSE;
    return reg.SetDWord(kThreadLimitValue, std::max(0, limit)) ? TRUE : FALSE;
}

BOOL CDAQCalculator::Recalculate()
{
    if (m_experiments.IsEmpty())
        return TRUE;
    IProgressSink& progress = Progress();
    // The progress display ends however the run ends.
    struct HideAtEnd {
        IProgressSink& progress;
        ~HideAtEnd() { progress.Hide(); }
    } hide{progress};
    progress.Show();
    progress.SetRange(0, m_experiments.GetSize(), 1);
    std::vector<CDAQExperiment*> experiments;
    for (CMElement* element : m_experiments)
        if (auto* experiment = dynamic_cast<CDAQExperiment*>(element)) {
            experiments.push_back(experiment);
            // The DAQ project's bands are made on first use: made here, the
            // workers only read them.
            if (auto* daq = dynamic_cast<CDaqProject*>(experiment->GetDaqBaseProject()))
                daq->GetOctaveManagerEx();
        }
    // The results are stored once every experiment is done: a cancel
    // leaves every experiment as it was.
    std::vector<std::pair<CDAQExperiment*, std::unique_ptr<Outcome>>> finished;
    ExperimentWorkers workers(experiments, GetThreadCountFor(static_cast<int>(experiments.size())));
    for (std::size_t i = 0; i < experiments.size(); ++i) {
        CDAQExperiment* experiment = experiments[i];
        progress.SetText(FormatResString(kCalculating, {ParentName(experiment)}));
        std::unique_ptr<Outcome> outcome = workers.Take(i, [&progress] { return !progress.IsCancelled(); });
        if (!outcome || progress.IsCancelled()) {
            m_bCancelled = true;
            m_errors.clear();
            return FALSE;
        }
        ShowStatus(outcome->told);
        ShowMessages(outcome->messages);
        // An experiment whose reading or calculation was broken off by an
        // exception is filed like one that could not be read or calculated;
        // its stored results stay and the others go on.
        if (outcome->failure && !outcome->read)
            AddError(CDAQIO::kArchiveError, CDAQIO::GetDAQFileName(experiment));
        else if (!outcome->read)
            AddError(outcome->readError, CDAQIO::GetDAQFileName(experiment), outcome->readDetail);
        else if (outcome->calculated && !outcome->failure)
            finished.emplace_back(experiment, std::move(outcome));
        else
            AddError(kCalcFailed, CDAQIO::GetDAQFileName(experiment));
        progress.Step();
    }
    for (auto& [experiment, outcome] : finished)
        experiment->ReplaceResults(outcome->results);
    m_nRecalculated = static_cast<int>(finished.size());
    return m_errors.empty() ? TRUE : FALSE;
}

BOOL CDAQCalculator::Reaverage()
{
    IProgressSink& progress = Progress();
    progress.Show();
    progress.SetRange(0, m_experiments.GetSize(), 1);
    for (CMElement* element : m_experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(element);
        if (!experiment)
            continue;
        progress.SetText(FormatResString(kCalculating, {ParentName(experiment)}));
        progress.Step();
        AverageRpmFuncs(experiment);
        AverageOrderFuncs(experiment);
    }
    progress.Hide();
    return TRUE;
}

void CDAQCalculator::AverageRpmFuncs(CDAQExperiment* experiment) const
{
    if (!experiment)
        return;
    const CSubsystemLPInfo* first = LPEntry(experiment, 0);
    const CSubsystemLPInfo* second = LPEntry(experiment, 1);
    constexpr int kBands = ElementKind::LocalPointBandResponse;
    RebuildRpmFunc(experiment->GetFirstSubsystemRpmFunc(),
                   dynamic_cast<CZuRpmMultiVecFunc*>(experiment->FindFirstSubsystemResult(kBands)), first);
    RebuildRpmFunc(experiment->GetSecondSubsystemRpmFunc(),
                   dynamic_cast<CZuRpmMultiVecFunc*>(experiment->FindSecondSubsystemResult(kBands)), second);
}

void CDAQCalculator::AverageOrderFuncs(CDAQExperiment* experiment) const
{
    if (!experiment)
        return;
    const CSubsystemLPInfo* first = LPEntry(experiment, 0);
    const CSubsystemLPInfo* second = LPEntry(experiment, 1);
    constexpr int kOrders = ElementKind::LocalPointOrderResponse;
    RebuildOrderFunc(experiment->FindFirstSubsystemMultiVector(),
                     dynamic_cast<CZuRpmMultiVecFunc*>(experiment->FindFirstSubsystemResult(kOrders)), first);
    RebuildOrderFunc(experiment->FindSecondSubsystemMultiVector(),
                     dynamic_cast<CZuRpmMultiVecFunc*>(experiment->FindSecondSubsystemResult(kOrders)), second);
}

// ---------------------------------------------------------------- error file

QString CDAQCalculator::GetErrorHeader(int code)
{
    if (code == kCalcFailed)
        return QStringLiteral("\n##### FAILED TO CALC #####\n");
    return CDAQIO::GetErrorHeader(code);
}

int CDAQCalculator::HeaderIndexOf(int code)
{
    switch (code) {
    case CDAQIO::kFileNotFound:
        return 0;
    case CDAQIO::kCannotOpen:
        return 1;
    case CDAQIO::kEmptyFile:
        return 2;
    case CDAQIO::kArchiveError:
        return 3;
    case CDAQIO::kInvalidFile:
        return 4;
    case kCalcFailed:
        return 7;
    default:
        return 6; // "UNEXPECTED ERROR"
    }
}

QString CDAQCalculator::GetErrorReason(const tagERRORINFO& error)
{
    UINT id = CDAQIO::kMsgUnexpected;
    switch (error.nCode) {
    case CDAQIO::kFileNotFound: id = CDAQIO::kMsgNotFound; break;
    case CDAQIO::kCannotOpen: id = CDAQIO::kMsgCannotOpen; break;
    case CDAQIO::kEmptyFile: id = CDAQIO::kMsgEmpty; break;
    case CDAQIO::kArchiveError: id = CDAQIO::kMsgCannotRead; break;
    case CDAQIO::kInvalidFile: id = CDAQIO::kMsgInvalid; break;
    case kCalcFailed: id = kCalculationFailedReason; break;
    default: break;
    }
    // The messages name the file on a line of their own: the first line is
    // the reason.
    QString reason = ResString(id).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!error.strDetail.isEmpty())
        reason += QStringLiteral(" (") + error.strDetail + QLatin1Char(')');
    return reason;
}

namespace {
// The headers of the error file, each once and in this order: the reader's
// header 5 names the failed calculation, whose experiments stand under 7.
constexpr int kFiledHeaders[] = {0, 1, 2, 3, 4, 6, 7};
constexpr int kHeaderCount = 8;
constexpr int kUnexpectedHeader = 6;

QString FileLines(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The experiments an error file of this program lists under each header;
// false when there is none at path or it is of another making (it does
// not begin with the first header). Names under a header this program
// does not write are taken as unexpected errors.
bool ReadFiled(const QString& path, std::vector<QStringList>& filed)
{
    filed.assign(kHeaderCount, QStringList());
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    if (!text.startsWith(FileLines(CDAQCalculator::GetErrorHeader(0))))
        return false;
    int header = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#####"))) {
            header = kUnexpectedHeader;
            for (int c : kFiledHeaders)
                if (CDAQCalculator::GetErrorHeader(c).trimmed() == line)
                    header = c;
            continue;
        }
        if (!filed[static_cast<std::size_t>(header)].contains(line))
            filed[static_cast<std::size_t>(header)] << line;
    }
    return true;
}

bool ListsNone(const std::vector<QStringList>& filed)
{
    return std::all_of(filed.begin(), filed.end(), [](const QStringList& names) { return names.isEmpty(); });
}

// Writes the lists under their headers, each header once.
bool WriteFiled(const QString& path, const std::vector<QStringList>& filed)
{
    if (path.isEmpty())
        return false;
    QString text;
    for (int c : kFiledHeaders) {
        text += CDAQCalculator::GetErrorHeader(c);
        for (const QString& name : filed[static_cast<std::size_t>(c)])
            text += name + QLatin1Char('\n');
    }
    return WriteWholeFile(path, FileLines(text).toUtf8()).ok();
}

// Takes the names off the lists; true when one was listed.
bool TakeOff(std::vector<QStringList>& filed, const QStringList& names)
{
    bool taken = false;
    for (QStringList& listed : filed)
        for (const QString& name : names)
            taken = listed.removeAll(name) > 0 || taken;
    return taken;
}
} // namespace

bool CDAQCalculator::WriteErrorFile(const QString& path) const
{
    std::vector<QStringList> filed(kHeaderCount);
    for (const tagERRORINFO& error : m_errors)
        if (!error.strText.isEmpty())
            filed[static_cast<std::size_t>(HeaderIndexOf(error.nCode))] << error.strText;
    return WriteFiled(path, filed);
}

bool CDAQCalculator::UpdateErrorFile(const QString& path) const
{
    if (path.isEmpty())
        return false;
    std::vector<QStringList> filed;
    const bool ours = ReadFiled(path, filed);
    // A file of another making is left as it is while there is nothing to file.
    if (!ours && m_errors.empty())
        return true;
    QStringList read;
    for (CMElement* element : m_experiments)
        if (const auto* experiment = dynamic_cast<const CDAQExperiment*>(element))
            read << CDAQIO::GetDAQFileName(experiment);
    bool changed = TakeOff(filed, read);
    for (const tagERRORINFO& error : m_errors) {
        QStringList& listed = filed[static_cast<std::size_t>(HeaderIndexOf(error.nCode))];
        if (!error.strText.isEmpty() && !listed.contains(error.strText)) {
            listed << error.strText;
            changed = true;
        }
    }
    if (ListsNone(filed))
        return QFile::remove(path);
    return changed || !ours ? WriteFiled(path, filed) : true;
}

bool CDAQCalculator::ForgetInErrorFile(const QString& path, const QStringList& names)
{
    std::vector<QStringList> filed;
    if (!ReadFiled(path, filed))
        return true;
    const bool taken = TakeOff(filed, names);
    if (ListsNone(filed))
        return QFile::remove(path);
    return taken ? WriteFiled(path, filed) : true;
}

// ---------------------------------------------------------------- sensor update

SENSORINFO CDAQCalculator::MeasuredSensorRecord(const SENSORINFO& measured, const SENSORINFO& sensor)
{
    SENSORINFO updated = measured;
    updated.strID = sensor.strID;
    updated.strManufacturer = sensor.strManufacturer;
    updated.strModel = sensor.strModel;
    updated.strSerialNumber = sensor.strSerialNumber;
    updated.channel.nUnitCode = sensor.channel.nUnitCode;
    updated.channel.fSensitivity = sensor.channel.fSensitivity;
    updated.channel.nGFlag = sensor.channel.nGFlag;
    updated.channel.fLimit = sensor.channel.fLimit;
    return updated;
}

QStringList CDAQCalculator::SensorUpdateFiles(bool* cancelled, IProgressSink* sink)
{
    if (cancelled)
        *cancelled = false;
    QStringList files;
    if (!m_pOwner || m_pOwner->GetKind() != kRecalculationOwner)
        return files;
    IProgressSink& progress = sink ? *sink : Progress();
    progress.SetRange(0, m_experiments.GetSize(), 1);
    for (CMElement* element : m_experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(element);
        progress.SetText(Sprintf(QStringLiteral("%s-%s"),
                                 {ParentName(element), element ? element->GetName() : QString()}));
        progress.Step();
        if (progress.IsCancelled()) {
            if (cancelled)
                *cancelled = true;
            return {};
        }
        if (experiment && UpdateExperiment(experiment, nullptr)) {
            const QString name = CDAQIO::GetDAQFileName(experiment);
            if (!files.contains(name))
                files << name;
        }
    }
    return files;
}

BOOL CDAQCalculator::UpdateSensors(const CDataWriteConsent& consent, SensorUpdateOutcome& outcome,
                                   IProgressSink* sink)
{
    m_errors.clear();
    outcome = SensorUpdateOutcome();
    if (!m_pOwner || m_pOwner->GetKind() != kRecalculationOwner)
        return TRUE;
    IProgressSink& progress = sink ? *sink : Progress();
    progress.SetRange(0, m_experiments.GetSize(), 1);
    for (CMElement* element : m_experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(element);
        progress.SetText(Sprintf(QStringLiteral("%s-%s"),
                                 {ParentName(element), element ? element->GetName() : QString()}));
        progress.Step();
        if (progress.IsCancelled())
            return FALSE;
        if (experiment)
            UpdateExperiment(experiment, &consent, &outcome);
    }
    return TRUE;
}

bool CDAQCalculator::UpdateExperiment(CDAQExperiment* experiment, const CDataWriteConsent* consent,
                                      SensorUpdateOutcome* outcome)
{
    auto* daq = dynamic_cast<CDaqProject*>(m_pOwner);
    const CSensorProject* sensors = daq ? daq->GetSensorProject() : nullptr;
    CDAQIO reader(experiment);
    CoreStatus read;
    std::unique_ptr<CExpProject> project = reader.Load(read);
    if (!project) {
        // A file that cannot be read is reported when it is written, not
        // passed over.
        if (consent) {
            if (outcome) {
                // The reader's messages name the file and the system's reason;
                // a failure it did not tell is told by its code.
                CoreStatus message = read;
                if (message.id() == 0 && message.FollowOn().empty())
                    message = CDAQIO::ErrorStatus(CDAQIO::ErrorCode(read), experiment);
                outcome->told = std::move(outcome->told).Then(message);
                outcome->notWritten << CDAQIO::GetDAQFileName(experiment);
            }
            AddError(CDAQIO::ErrorCode(read), CDAQIO::GetDAQFileName(experiment));
        }
        return false;
    }
    // A file put right as it was read (its old bytes back after a save of it
    // cut short) is told so.
    if (outcome && read.id() != 0)
        outcome->told = std::move(outcome->told).Then(read);
    bool changed = false;
    CMElementList data;
    project->Find(RUNTIME_CLASS(CExpData), data, TRUE);
    for (CMElement* e : data) {
        auto* d = dynamic_cast<CExpData*>(e);
        if (!d || d->GetKind() == ElementKind::PulseData || !sensors)
            continue;
        SENSORINFO stored;
        if (!d->GetSensorInfo(stored))
            continue;
        const CSensor* sensor = sensors->FindSensor(stored.strID);
        if (!sensor) {
            if (outcome && !outcome->notInDatabase.contains(stored.strID))
                outcome->notInDatabase << stored.strID;
            continue;
        }
        const SENSORINFO& base = sensor->GetSensorInfo();
        if (base.channel.fSensitivity == stored.channel.fSensitivity)
            continue;
        // The channel takes the sensor's identity and calibration; what
        // the recording set (channel index, point name, comment, second
        // scale, flag, mode, input range) stays its own.
        d->SetSensorInfo(MeasuredSensorRecord(stored, base));
        changed = true;
    }
    // Written only with the user's answer, and only into a file it names.
    if (changed && consent && consent->Files().contains(CDAQIO::GetDAQFileName(experiment))) {
        CDAQIO writer(project->GetExperiment(0));
        QStringList kept;
        const CoreStatus saved = writer.SaveAll(project.get(), *consent, &kept);
        if (!saved.ok())
            AddError(CDAQIO::ErrorCode(saved), CDAQIO::GetDAQFileName(experiment));
        if (outcome) {
            for (const QString& name : writer.FileNames()) {
                if (kept.contains(name))
                    continue;
                QStringList& list = saved.ok() ? outcome->written : outcome->notWritten;
                if (!list.contains(name))
                    list << name;
            }
            if (!saved.ok())
                outcome->told = std::move(outcome->told).Then(saved);
        }
    }
    project->GetChildList().Clear(FALSE);
    return changed;
}
