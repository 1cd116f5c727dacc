#pragma once
// Runs one acquisition for an owner (the experiment document, a live
// dialog): the owner fills in the settings, calls Prepare and Start and
// hands the acquisition messages that reach its window to the message
// steps; the manager drives the process-wide acquisition interface and
// reports through IDAQExeSupport. For a sweep it starts and stops
// recording from the engine speed measured on pulse samples (the RPM
// window: start RPM - step to end RPM + step).
#include "platform/Types.h"

#include <vector>

class CBaseDAQInterface;
class CDAQConfig;
class CDaqProject;
class COctaveManager;
class IDAQExeSupport;

class CDAQExeManager {
public:
    // The samples the engine speed is measured on: sized once per run, not a ring.
    class CStreamBufferManager {
    public:
        int Resize(int n);
        // -1 when the samples do not fit; else the new fill count.
        int Append(const float* samples, int count);
        void Reset();
        const float* GetData() const { return m_data.data(); }
        int GetFill() const { return m_nFill; }
        int GetSize() const { return static_cast<int>(m_data.size()); }

    private:
        std::vector<float> m_data;
        int m_nFill = 0;
    };

    CDAQExeManager() = default;
    // A manager still running ends its run (without callbacks).
    ~CDAQExeManager();
    CDAQExeManager(const CDAQExeManager&) = delete;
    CDAQExeManager& operator=(const CDAQExeManager&) = delete;

    void SetRpmMode(int mode) { m_nRpmMode = mode; }
    void SetMeasureTime(float seconds) { m_fMeasureTime = seconds; }
    void SetOwner(CDaqProject* owner) { m_pOwner = owner; }
    void SetSupport(IDAQExeSupport* support) { m_pSupport = support; }
    void SetConfig(CDAQConfig* config) { m_pConfig = config; }
    // The interface to drive (the process-wide one unless set; null restores that).
    void SetInterface(CBaseDAQInterface* daq) { m_pInterface = daq; }

    CDaqProject* GetOwner() const { return m_pOwner; }
    int GetRpmMode() const { return m_nRpmMode; }
    CDAQConfig* GetConfig() const { return m_pConfig; }
    float GetMeasureTime() const { return m_fMeasureTime; }
    int IsRecording() const { return m_nRecording; }
    int IsRunning() const { return m_nRunning; }
    // From the owner's own acquisition settings.
    float GetSamplingFrequency() const;
    int GetPulseChannel() const;
    float GetPulseCount() const;
    float GetEngineCount() const;
    const COctaveManager* GetBandSet() const;
    int GetWindowLow() const;
    int GetWindowHigh() const;
    CBaseDAQInterface* GetInterface() const;
    const CStreamBufferManager& GetStream() const { return m_stream; }

    // Whether the owner's settings and the settings given with SetConfig
    // (each when there is one) can drive a run (CDAQConfig::IsUsableForRun).
    bool HasUsableSettings() const;
    // Prepare and Start return 0 and touch neither the stream buffer nor the
    // interface on settings that cannot drive a run; a data block on them
    // gives no speed (0).
    int Prepare();
    int Start();
    int HandleStarted(WPARAM, LPARAM) { return 0; }
    int HandleStopped(WPARAM, LPARAM) { return 0; }
    // The engine-speed step of a data block; samples (pulse-channel samples
    // of the block) are appended first when given.
    int HandleBlock(WPARAM, LPARAM, const float* samples = nullptr, int count = 0);
    int HandleRecordStart(WPARAM = 0, LPARAM = 0);
    int HandleRecordStop(WPARAM = 0, LPARAM = 0);
    int HandleStop(WPARAM = 0, LPARAM = 0);
    // Only while running: a data-ready message of a run already stopped or
    // aborted is ignored (0).
    int HandleDataReady(WPARAM = 0, LPARAM = 0);
    int HandleTrigger() { return HandleRecordStart(); }
    int HandleRecordFinish();
    int HandleAbort();

private:
    CDaqProject* m_pOwner = nullptr;
    IDAQExeSupport* m_pSupport = nullptr;
    int m_nRpmMode = 0;
    CDAQConfig* m_pConfig = nullptr;
    float m_fMeasureTime = 0.0f;
    int m_nRecording = 0;
    int m_nRunning = 0;
    CStreamBufferManager m_stream;
    CBaseDAQInterface* m_pInterface = nullptr;
};
