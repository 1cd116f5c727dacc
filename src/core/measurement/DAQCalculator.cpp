#include "core/measurement/DAQCalculator.h"

#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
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
#include "platform/Format.h"
#include "platform/Progress.h"
#include "platform/UiSink.h"

#include <QSaveFile>

#include <memory>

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
    if (m_pOwner && m_pOwner->GetKind() == kReaveragingOwner)
        return Reaverage();
    return Recalculate();
}

BOOL CDAQCalculator::Recalculate()
{
    if (m_experiments.IsEmpty())
        return TRUE;
    IProgressSink& progress = Progress();
    progress.Show();
    progress.SetRange(0, m_experiments.GetSize(), 1);
    for (CMElement* element : m_experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(element);
        if (!experiment)
            continue;
        progress.SetText(Sprintf(QStringLiteral("Calculating %s..."), {ParentName(experiment)}));
        CDAQIO reader(experiment);
        std::unique_ptr<CExpProject> project(reader.Load());
        if (!project) {
            const CDAQIO::tagERRORINFO error = reader.GetFirstError();
            AddError(error.nCode, CDAQIO::GetDAQFileName(experiment));
        } else {
            CMElementList results;
            if (project->CalculateBands(results) == 1)
                experiment->StoreResults(results);
            else
                AddError(kCalcFailed, CDAQIO::GetDAQFileName(experiment));
            results.Clear(TRUE);
            // The project read lists the caller's experiments: they are not its own.
            project->GetChildList().Clear(FALSE);
        }
        progress.Step();
    }
    progress.Hide();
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
        progress.SetText(Sprintf(QStringLiteral("Calculating %s..."), {ParentName(experiment)}));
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

void CDAQCalculator::WriteErrorFile(const QString& path) const
{
    if (path.isEmpty())
        return;
    QString text;
    for (int c = 0; c <= 7; ++c) {
        text += GetErrorHeader(c);
        for (const tagERRORINFO& error : m_errors)
            if (HeaderIndexOf(error.nCode) == c && !error.strText.isEmpty())
                text += error.strText + QLatin1Char('\n');
    }
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.toUtf8());
    file.commit();
}

// ---------------------------------------------------------------- sensor update

BOOL CDAQCalculator::UpdateSensors()
{
    m_errors.clear();
    if (!m_pOwner || m_pOwner->GetKind() != kRecalculationOwner)
        return TRUE;
    IProgressSink& progress = Progress();
    progress.SetRange(0, m_experiments.GetSize(), 1);
    for (CMElement* element : m_experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(element);
        progress.SetText(Sprintf(QStringLiteral("%s-%s"),
                                 {ParentName(element), element ? element->GetName() : QString()}));
        progress.Step();
        if (progress.IsCancelled())
            return FALSE;
        if (experiment)
            UpdateExperiment(experiment);
    }
    if (!m_errors.empty()) {
        QString text = QStringLiteral("#### FAILED TO SAVE DAQ FILE ###\n");
        for (const tagERRORINFO& error : m_errors)
            text += Sprintf(QStringLiteral("[%d]%s\n"), {error.nCode, error.strText});
        AfxMessageBox(text, MB_OK);
    }
    return TRUE;
}

void CDAQCalculator::UpdateExperiment(CDAQExperiment* experiment)
{
    auto* daq = dynamic_cast<CDaqProject*>(m_pOwner);
    const CSensorProject* sensors = daq ? daq->GetSensorProject() : nullptr;
    CDAQIO reader(experiment);
    std::unique_ptr<CExpProject> project(reader.Load());
    if (!project) {
        // A file that cannot be read is reported, not passed over.
        AddError(reader.GetFirstError().nCode, CDAQIO::GetDAQFileName(experiment));
        return;
    }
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
        if (!sensor)
            continue;
        const SENSORINFO& base = sensor->GetSensorInfo();
        SENSORINFO updated;
        updated.strID = base.strID;
        updated.strManufacturer = base.strManufacturer;
        updated.strModel = base.strModel;
        updated.strSerialNumber = base.strSerialNumber;
        updated.channel = base.channel;
        if (updated.channel.fSensitivity != stored.channel.fSensitivity) {
            d->SetSensorInfo(updated);
            changed = true;
        }
    }
    if (changed) {
        CDAQIO writer(project->GetExperiment(0));
        if (!writer.SaveAll(project.get()))
            AddError(writer.GetFirstError().nCode, CDAQIO::GetDAQFileName(experiment));
    }
    project->GetChildList().Clear(FALSE);
}
