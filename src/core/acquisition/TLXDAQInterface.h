#pragma once
// One TLX acquisition unit over its driver: the present channels numbered
// 0..n-1, channel, sampling and trigger settings forwarded to the driver,
// a run on a worker thread that the interface owns, samples copied into
// its own buffers, start, data and stop announced by posted messages.
//
// A unit needs 30 s after it was opened (or a range changed) before its
// first start; the worker waits for that, reading the acquisition clock.
// The interface owns its worker and joins it: a new start, Close and
// destruction abort the running worker and wait for its end.
#include "core/acquisition/DAQInterface.h"
#include "core/acquisition/TlxDriver.h"
#include "core/channels/TlxConfig.h"
#include "platform/CoreStatus.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CTLXDAQInterface : public CBaseDAQInterface {
public:
    static constexpr std::int64_t kSettleMs = 30000;
    static constexpr int kReadyPollMs = 500;
    static constexpr int kAbortPollMs = 100;
    static constexpr int kCompletionPollMs = 10;
    static constexpr int kTransferAttempts = 10;

    // Makes the driver object (CreateTlxDriver); a unit without a driver fails to open.
    CTLXDAQInterface();
    explicit CTLXDAQInterface(std::unique_ptr<ITlxMainDevice> driver);
    ~CTLXDAQInterface() override;

    // Opens the unit and checks the configuration model against the
    // hardware: done, with what the check found (boards and units that do
    // not match) for the caller to show; failed without a message when the
    // unit cannot be opened (the caller says so in its own words).
    CoreStatus OpenUnit();
    // Whether the unit opened, for callers of the base interface (what the
    // check found is not told: callers that show it use OpenUnit).
    int Open() override { return OpenUnit().ok() ? 1 : 0; }
    int GetMaxFrequency() override;
    int SetChannelRange(int channel, double volts) override;
    int SetAllChannelRanges(double volts) override;
    float GetChannelRange(int channel) override;
    int EnableChannel(int channel) override;
    int DisableChannel(int channel) override;
    int IsChannelEnabled(int channel) override;
    int GetEnabledChannelCount() override;
    int GetChannelCount() override { return static_cast<int>(m_addresses.size()); }
    int SetChannelInfo(const CHANNELINFO& record) override;
    int GetChannelInfo(CHANNELINFO& record) override;
    int SetSamplingFrequency(float hz) override;
    float GetSamplingFrequency() override;
    int SetMeasureTime(float seconds) override;
    float GetMeasureTime() override;
    int Start() override;
    int Stop() override;
    int GetSampleCount() override { return m_nSampleCount; }
    // Only after a run that ended with valid data.
    int ReadChannelData(int channel, float* buffer, int count, int first) override;
    int Trigger() override;
    int SetHammerTriggerLevel(float level) override;
    int SetHammerChannel(int channel) override;
    int SetTriggerLevel(float level, int mode) override;

    // The driver's state when it can be read, else 0.
    int IsConnected();
    int IsOpenAndConnected() { return m_nUsable && IsConnected() ? 1 : 0; }
    // Aborts a running worker and disconnects a connected unit; 0 when the disconnect fails.
    int Close();
    // 30 s have passed since the unit was opened.
    bool WaitedSinceOpen();
    int CheckAllChannelsAvailable();
    int CheckChannelAvailable(int channel, int show);
    // Asks a running worker to end and waits for it.
    void AbortWorker();
    int SetCascadeRole(int role);
    int CommitCascade();
    int GetCascadeRole() const { return m_nCascadeRole; }
    void FinishRecordNow() { m_nFinishNow.store(1); }
    int GetAcquiredCount() const { return m_nAcquired.load(); }
    const QString& GetAddress() const { return m_strAddress; }
    void SetUsable(int flag) { m_nUsable = flag; }
    int IsUsable() const { return m_nUsable; }
    void SetMonitoring(int flag) { m_nMonitoring = flag; }
    int IsMonitoring() const { return m_nMonitoring.load(); }
    int GetMasterBoardIndex() const { return m_nMasterBoard; }
    // ((board | 0x8000) << 16) | hardware channel; 0 for no channel.
    int GetChannelAddress(int channel) const;
    CTlxOmraChMgr& GetChannelManager() { return m_model; }
    const CTlxOmraChMgr& GetChannelManager() const { return m_model; }
    ITlxMainDevice* GetDriver() const { return m_driver.get(); }
    ITlxChannelSettings* GetChannelSettingsDriver() const { return m_settings; }

    // The steps of a run, also taken by the multi-unit run worker.
    // Aborts a worker, resets the trigger roles, sets the master board and
    // channel modes, arms the driver, allocates the buffers and clears the flags.
    void PrepareRun();
    int IsRunning() const { return m_nRunning.load(); }
    void SetRunning(int flag) { m_nRunning.store(flag); }
    void SetFinished(int flag) { m_nFinished.store(flag); }
    void SetDataValid(int flag) { m_nDataValid.store(flag); }
    void SetStopped(int flag) { m_nStopped.store(flag); }
    int IsStopped() const { return m_nStopped.load(); }
    int IsAbortRequested() const { return m_nAbort.load(); }
    void RequestAbort() { m_nAbort.store(1); }
    int StartDriver();
    // 1 when the run completed with data; 0 without data (no enabled
    // channel: data-valid 1; aborted: data-valid 0).
    int WaitForCompletion();
    // Copies every enabled channel's samples; 0 when a channel could not be
    // read in ten attempts.
    int TransferData();

private:
    void RunWorker();
    void JoinWorker();
    bool WaitUntilReady();
    int Connect();
    // Numbers the channels and checks the configuration model against the
    // hardware; gives what the check found.
    CoreStatus InitialiseChannels();
    int BoardOf(int channel) const;
    int HardwareOf(int channel) const;
    bool HasChannel(int channel) const { return channel >= 0 && channel < GetChannelCountConst(); }
    int GetChannelCountConst() const { return static_cast<int>(m_addresses.size()); }

    CTlxOmraChMgr m_model;
    QString m_strAddress = QStringLiteral("0.0.0.0");
    std::vector<int> m_addresses;
    std::unique_ptr<ITlxMainDevice> m_driver;
    ITlxMasterBoard* m_master = nullptr;
    ITlxChannelSettings* m_settings = nullptr;
    ITlxCascade* m_cascade = nullptr;
    std::atomic<int> m_nRunning{0};
    std::atomic<int> m_nAbort{0};
    std::atomic<int> m_nStopped{0};
    std::mutex m_bufferMutex;  // the sample buffers: the worker fills them, readers copy them
    std::vector<std::vector<float>> m_buffers;
    std::atomic<int> m_nAcquired{0};
    int m_nSampleCount = 0;
    float m_fUnitMeasureTime = 0.0f;
    std::atomic<int> m_nFinishNow{0};
    std::atomic<std::int64_t> m_openTimeMs{0};
    int m_nMasterBoard = -1;
    int m_nCascadeRole = -1;
    int m_nUsable = 1;
    std::atomic<int> m_nMonitoring{0};
    std::thread m_worker;
};
