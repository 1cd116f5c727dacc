/*
 * Steers an acquisition run from start to end and picks the part to record by engine speed.
 * Prepare sizes the stream buffer and passes the settings on, Start launches the interface, and
 * the Handle methods then move the flags m_nRunning and m_nRecording as messages arrive.
 * HandleBlock gathers pulse samples until a speed can be read, then compares it with the RPM
 * window to start or stop recording. State changes are reported to the support object, which may
 * be absent.
 */
#include "core/acquisition/DAQExeManager.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "core/channels/DAQConfig.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/RpmDetection.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {
// Ends the interface's run workers and waits for them.
void AbortAll(CBaseDAQInterface* daq)
{
    if (auto* multi = dynamic_cast<CMultiTLXInterface*>(daq))
        multi->AbortWorkers();
    else if (auto* unit = dynamic_cast<CTLXDAQInterface*>(daq))
        unit->AbortWorker();
}
} // namespace

// ---------------------------------------------------------------- stream buffer

int CDAQExeManager::CStreamBufferManager::Resize(int n)
{
    m_data.assign(static_cast<std::size_t>(std::max(0, n)), 0.0f);
    m_nFill = 0;
    return GetSize();
}

int CDAQExeManager::CStreamBufferManager::Append(const float* samples, int count)
{
    // The sum is formed in long long so that a large count cannot overflow; a block that does not
    // fit is refused whole.
    if (count < 0 || m_nFill + static_cast<long long>(count) > GetSize())
        return -1;
    // Null samples still advance the fill, over zeros, because everything past the fill is kept at
    // zero.
    if (samples && count > 0)
        std::memcpy(m_data.data() + m_nFill, samples, static_cast<std::size_t>(count) * sizeof(float));
    m_nFill += count;
    return m_nFill;
}

void CDAQExeManager::CStreamBufferManager::Reset()
{
    std::fill(m_data.begin(), m_data.end(), 0.0f);
    m_nFill = 0;
}

// ---------------------------------------------------------------- manager

CDAQExeManager::~CDAQExeManager()
{
    // An interface given with SetInterface must still exist here, as only its pointer is held.
    if (m_nRunning) {
        if (CBaseDAQInterface* daq = GetInterface()) {
            daq->Stop();
            AbortAll(daq);
        }
    }
}

float CDAQExeManager::GetSamplingFrequency() const
{
    return m_pOwner ? m_pOwner->GetDAQConfig()->GetSamplingFrequency() : 0.0f;
}

int CDAQExeManager::GetPulseChannel() const { return m_pOwner ? m_pOwner->GetDAQConfig()->GetPulseChannel() : 0; }
float CDAQExeManager::GetPulseCount() const { return m_pOwner ? m_pOwner->GetDAQConfig()->GetPulseCount() : 0.0f; }
float CDAQExeManager::GetEngineCount() const { return m_pOwner ? m_pOwner->GetDAQConfig()->GetEngineCount() : 0.0f; }
const COctaveManager* CDAQExeManager::GetBandSet() const { return m_pOwner ? m_pOwner->GetOctaveManager() : nullptr; }

namespace {
// a + b, held to the int range (settings given with SetConfig are not checked).
int SaturatedSum(int a, long long b)
{
    return static_cast<int>(std::clamp(static_cast<long long>(a) + b, static_cast<long long>(INT_MIN),
                                       static_cast<long long>(INT_MAX)));
}
} // namespace

int CDAQExeManager::GetWindowLow() const
{
    // With start 1000, end 6000 and step 50 the window runs from 950 to 6050; the step is widened
    // before it is negated because -INT_MIN does not fit an int.
    return m_pConfig ? SaturatedSum(m_pConfig->GetStartRpm(), -static_cast<long long>(m_pConfig->GetRpmStep())) : 0;
}
int CDAQExeManager::GetWindowHigh() const
{
    return m_pConfig ? SaturatedSum(m_pConfig->GetEndRpm(), m_pConfig->GetRpmStep()) : 0;
}

bool CDAQExeManager::HasUsableSettings() const
{
    // Missing settings do not count as unusable: with neither an owner nor a config this gives
    // true.
    if (m_pOwner && !m_pOwner->GetDAQConfig()->IsUsableForRun())
        return false;
    return !m_pConfig || m_pConfig->IsUsableForRun();
}

CBaseDAQInterface* CDAQExeManager::GetInterface() const
{
    return m_pInterface ? m_pInterface : CDAQ::GetDAQInterface();
}

int CDAQExeManager::Prepare()
{
    if (!HasUsableSettings())
        return 0;
    // Room for ten seconds of samples, 441000 floats at 44100 Hz; without an owner the frequency
    // is 0 and so is the size.
    m_stream.Resize(static_cast<int>(GetSamplingFrequency() * 10.0f));
    m_nRecording = 0;
    m_nRunning = 0;
    if (CBaseDAQInterface* daq = GetInterface()) {
        daq->SetManualTrigger(1);
        daq->SetRunFlag(1);
        daq->SetSamplingFrequency(GetSamplingFrequency());
        // SetMeasureTime only stores the time, so it has to be called before Prepare to reach the
        // interface.
        daq->SetMeasureTime(m_fMeasureTime);
    }
    return 1;
}

int CDAQExeManager::Start()
{
    if (!HasUsableSettings())
        return 0;
    // The support can refuse the run before the flags or the interface are touched.
    if (m_pSupport && !m_pSupport->OnPrepare())
        return 0;
    CBaseDAQInterface* daq = GetInterface();
    if (!daq)
        return 0;
    m_nRecording = 0;
    m_nRunning = 1;
    daq->ResetCounters();
    const int started = daq->Start();
    // A start the interface refuses leaves no run behind.
    if (!started)
        m_nRunning = 0;
    return started;
}

int CDAQExeManager::HandleBlock(WPARAM, LPARAM, const float* samples, int count)
{
    if (!HasUsableSettings())
        return 0;
    if (samples && count > 0)
        m_stream.Append(samples, count);
    CRpmDetection detector;
    detector.SetOctaveManager(GetBandSet());
    detector.SetPulseCount(static_cast<int>(GetPulseCount()));
    detector.SetEngineCount(static_cast<int>(GetEngineCount()));
    detector.SetSamplingFrequency(GetSamplingFrequency());
    const double rpm = detector.GetFirstRpm(m_stream.GetData(), m_stream.GetFill());
    // Without a speed the samples stay in the buffer, so the next block extends the stretch the
    // detector sees; once a speed is found the buffer starts empty again.
    if (rpm == -1.0)
        return 0;
    m_stream.Reset();
    if (m_pSupport) {
        m_pSupport->OnRpm(static_cast<float>(rpm));
        m_pSupport->OnProgress(0, 0);
    }
    // In a mode other than 0 the speed is only reported, and recording is left to the other
    // handlers.
    if (m_nRpmMode != 0)
        return 1;
    // With a window of 950 to 6050, a reading of 960 starts recording and one of 6050 stops it.
    // The stop leaves m_nRunning set, as the run itself ends separately.
    if (m_nRecording) {
        if (rpm >= GetWindowHigh())
            HandleRecordStop();
    } else if (rpm >= GetWindowLow()) {
        HandleRecordStart();
    }
    return 1;
}

int CDAQExeManager::HandleRecordStart(WPARAM, LPARAM)
{
    if (CBaseDAQInterface* daq = GetInterface())
        daq->Trigger();
    m_nRecording = 1;
    if (m_pSupport)
        m_pSupport->OnRecordStart();
    return 1;
}

int CDAQExeManager::HandleRecordStop(WPARAM, LPARAM)
{
    m_nRecording = 0;
    if (m_pSupport)
        m_pSupport->OnRecordStop();
    return 1;
}

int CDAQExeManager::HandleStop(WPARAM, LPARAM)
{
    if (!m_nRunning)
        return 0;
    if (CBaseDAQInterface* daq = GetInterface())
        daq->Stop();
    if (m_pSupport)
        m_pSupport->OnRunStopped();
    m_nRecording = 0;
    m_nRunning = 0;
    return 0;
}

int CDAQExeManager::HandleDataReady(WPARAM, LPARAM)
{
    if (!m_nRunning)
        return 0;
    CBaseDAQInterface* daq = GetInterface();
    const bool valid = daq && daq->IsDataValid();
    // Both flags are cleared before the callbacks, so a callback that starts the next run does not
    // have its flags overwritten here.
    m_nRecording = 0;
    m_nRunning = 0;
    if (valid) {
        if (m_pSupport) {
            m_pSupport->OnDataReady();
            m_pSupport->OnRunFinished();
        }
        return 0;
    }
    // Invalid data is reported as a stopped run, without OnDataReady, and gives -1 instead of 0.
    if (m_pSupport)
        m_pSupport->OnRunStopped();
    return -1;
}

int CDAQExeManager::HandleRecordFinish()
{
    // Only a CMultiTLXInterface is told to finish the record; with another type just the flag
    // changes and the callback is made.
    if (auto* multi = dynamic_cast<CMultiTLXInterface*>(GetInterface()))
        multi->FinishRecordNow();
    m_nRecording = 0;
    if (m_pSupport)
        m_pSupport->OnRecordStop();
    return 1;
}

int CDAQExeManager::HandleAbort()
{
    // Unlike HandleStop, this acts even when no run is marked as running, and it ends the workers
    // before reporting.
    if (CBaseDAQInterface* daq = GetInterface()) {
        daq->Stop();
        AbortAll(daq);
    }
    if (m_pSupport)
        m_pSupport->OnRunStopped();
    m_nRecording = 0;
    m_nRunning = 0;
    return 1;
}
