#pragma once
// The acquisition hardware as the program sees it: the abstract interface
// with its channel table, enabled flags, sampling settings, trigger
// settings, run notification and test-noise generator; the callback
// interface through which a run reports to its owner; and the small channel
// set-up helper.
//
// A run reports to the window given to SetNotify with the program's
// message events (platform/Messages.h): started, stopped and data ready
// (wParam: the interface), posted from the worker thread.
#include "core/channels/ChannelInfo.h"
#include "platform/Types.h"

#include <atomic>
#include <memory>
#include <vector>

class CNoiseGenerator;
class QObject;

// What a run tells its owner.
class IDAQExeSupport {
public:
    virtual ~IDAQExeSupport() = default;
    // 0 refuses the start.
    virtual int OnPrepare() = 0;
    virtual void OnRpm(float rpm) = 0;
    virtual void OnProgress(int, int) = 0;
    virtual void OnRecordStart() = 0;
    virtual void OnRecordStop() = 0;
    virtual void OnRunStopped() = 0;
    virtual void OnRunFinished() = 0;
    virtual void OnDataReady() = 0;
};

class CBaseDAQInterface {
public:
    static constexpr int kBaseChannelCount = 16;
    static constexpr float kInvalidRange = -3.4028235e38f;
    enum NoiseType { NoiseNone = 0, NoiseWhite = 1, NoisePink = 2 };

    CBaseDAQInterface();
    virtual ~CBaseDAQInterface();
    CBaseDAQInterface(const CBaseDAQInterface&) = delete;
    CBaseDAQInterface& operator=(const CBaseDAQInterface&) = delete;

    virtual int Open() { return 1; }
    virtual int Configure(int) { return 1; }
    virtual int GetMaxFrequency() { return 0; }
    virtual int SetChannelRange(int channel, double volts);
    virtual int SetChannelRanges(const CHANNELINFO* records, int count);
    virtual int SetAllChannelRanges(double volts);
    // The range of an enabled channel, else kInvalidRange.
    virtual float GetChannelRange(int channel);
    virtual int IsAnyChannelFlagged();
    virtual int SetNotify(QObject* window, UINT startedId, UINT stoppedId, UINT dataReadyId);
    virtual int EnableChannel(int channel);
    virtual int DisableChannel(int channel);
    virtual int IsChannelEnabled(int channel);
    virtual int GetEnabledChannelCount();
    virtual int GetChannelCount() { return kBaseChannelCount; }
    virtual int SetChannelInfo(const CHANNELINFO& record);
    // record.nIndex names the channel.
    virtual int GetChannelInfo(CHANNELINFO& record);
    virtual int SetSamplingFrequency(float hz);
    virtual float GetSamplingFrequency() { return m_fSamplingFrequency; }
    virtual int SetMeasureTime(float seconds);
    virtual float GetMeasureTime() { return m_fMeasureTime; }
    virtual int Start() { return 0; }
    virtual int Stop() { return 0; }
    virtual int IsFinished() { return m_nFinished.load(); }
    virtual int IsDataValid() { return m_nDataValid.load(); }
    // Sampling frequency x measure time, rounded half up.
    virtual int GetSampleCount();
    virtual int ReadChannelData(int channel, float* buffer, int count, int first);
    virtual int SetRunFlag(int flag);
    virtual int GetRunFlag() { return m_nRunFlag; }
    virtual int ResetCounters();
    virtual int GetCounterA() { return m_nCounterA; }
    virtual int GetCounterB() { return m_nCounterB; }
    virtual int SetManualTrigger(int on);
    virtual int IsManualTrigger() { return m_nManualTrigger; }
    virtual int Trigger();
    virtual int SetAuxValue1(int v);
    virtual int GetAuxValue1() { return m_nAux1; }
    virtual int SetHammerTriggerLevel(float level);
    virtual float GetHammerTriggerLevel() { return m_fHammerTriggerLevel; }
    virtual int SetHammerChannel(int channel);
    virtual int GetHammerChannel() { return m_nHammerChannel; }
    virtual int SetTriggerLevel(float level, int mode);
    virtual int SetPreTriggerCount(int count);
    virtual int GetPreTriggerCount() { return m_nPreTriggerCount; }
    virtual float GetUpperTriggerLevel() { return m_fUpperTriggerLevel; }
    virtual float GetLowerTriggerLevel() { return m_fLowerTriggerLevel; }
    virtual int SetAuxValue2(int v);
    virtual int GetAuxValue2() { return m_nAux2; }
    virtual int SetAuxValue3(int v);
    virtual int GetAuxValue3() { return m_nAux3; }
    // 0 none, 1 white, 2 pink. Another type deletes the generator, sets the
    // type to 0 and gives 0.
    virtual int SetNoiseGenerator(int type);
    virtual int StartNoise();
    virtual void PauseNoise();

    int GetTriggerMode() const { return m_nTriggerMode; }
    int GetNoiseType() const { return m_nNoiseType; }
    CNoiseGenerator* GetNoiseGenerator() const { return m_pNoise.get(); }
    int IsTriggered() const { return m_nTriggered.load(); }
    QObject* GetNotifyWindow() const { return m_pNotifyWindow.load(); }
    // Announces nothing more (the window is going away); the ids stay.
    void DetachNotifyWindow() { m_pNotifyWindow.store(nullptr); }
    UINT GetStartedId() const { return m_nStartedId; }
    UINT GetStoppedId() const { return m_nStoppedId; }
    UINT GetDataReadyId() const { return m_nDataReadyId; }

protected:
    // Posts one of the notification messages with this interface as wParam.
    void PostNotify(UINT id);
    bool IsUsableChannel(int channel);

    int m_nTriggerMode = 1;
    int m_nPreTriggerCount = 0;
    float m_fUpperTriggerLevel = 0.0f;
    float m_fLowerTriggerLevel = 0.0f;
    UINT m_nStartedId = 0;
    UINT m_nStoppedId = 0;
    UINT m_nDataReadyId = 0;
    std::atomic<QObject*> m_pNotifyWindow{nullptr};
    int m_nManualTrigger = 0;
    int m_nCounterA = 0;
    int m_nRunFlag = 0;
    int m_nCounterB = 0;
    int m_nHammerChannel = 0;
    float m_fMeasureTime = 1.0f;
    float m_fSamplingFrequency = 16384.0f;
    int m_nAux1 = 0;
    float m_fHammerTriggerLevel = 0.0f;
    int m_nAux2 = 0;
    int m_nAux3 = 0;
    std::atomic<int> m_nDataValid{1};
    std::atomic<int> m_nFinished{1};
    std::atomic<int> m_nTriggered{0};
    std::vector<int> m_enabled;
    std::vector<CHANNELINFO> m_channels;
    std::unique_ptr<CNoiseGenerator> m_pNoise;
    int m_nNoiseType = NoiseNone;
};

// Sets up channels of an interface it borrows.
class CDaqChannelManager {
public:
    void SetChannelCount(int n) { m_nChannelCount = n; }
    int GetChannelCount() const { return m_nChannelCount; }
    void SetInterface(CBaseDAQInterface* p) { m_pInterface = p; }
    CBaseDAQInterface* GetInterface() const { return m_pInterface; }

    int DisableAllChannels();
    int DisableChannelAt(int channel);
    // Enables the channel when needed and writes a record with that index,
    // sensitivity 1.0, mode 2 and the range.
    int SetupChannel(int channel, float range);
    int SetupChannelInfo(int channel, CHANNELINFO* record);

private:
    int EnsureEnabled(int channel);

    int m_nChannelCount = 0;
    CBaseDAQInterface* m_pInterface = nullptr;
};
