#pragma once
// Several acquisition units shown as one interface with one continuous
// channel numbering: units are added, removed and swapped (their order is
// also their order in the hardware cascade), global channels map to a unit
// and a local channel, the interface operations are forwarded, one worker
// thread runs a synchronised acquisition on all units, and the units'
// configuration models are merged into one.
//
// With the manual trigger on, the worker starts the units once they have
// settled and the first unit has been triggered (a monitoring run needs no
// trigger), so the record begins at the user's start.
// Around the copy of the units' data the worker sends 0xA304 and 0xA305 to
// the notification window and waits until each was handled, unless the run
// is aborted meanwhile. The interface owns its worker: a new start,
// RemoveUnit, AbortWorkers and destruction end it and wait for it.
#include "core/acquisition/DAQInterface.h"
#include "core/channels/TlxConfig.h"
#include "platform/CoreStatus.h"

#include <memory>
#include <thread>
#include <vector>

class CHookInstallations;

class CTLXDAQInterface;

class CMultiTLXInterface : public CBaseDAQInterface {
public:
    CMultiTLXInterface();
    ~CMultiTLXInterface() override;

    // Unit management. Adding a unit opens it; what the check of its
    // configuration found goes into told (CTLXDAQInterface::OpenUnit).
    int AddUnit(CoreStatus* told = nullptr);
    // Adds an already made unit (opened here) the same way.
    int AddUnit(std::unique_ptr<CTLXDAQInterface> unit, CoreStatus* told = nullptr);
    int RemoveUnit(int index);
    int SwapUnits(int i, int j);
    int GetUnitCount() const { return static_cast<int>(m_units.size()); }
    CTLXDAQInterface* GetUnit(int index) const;
    int BuildChannelManager();
    CTlxOmraChMgr& GetChannelManager() { return m_model; }
    const std::vector<int>& GetSampleOffsets() const { return m_offsets; }
    // The unit and local channel of a global channel; 0 when it has none.
    int MapChannel(int channel, int& unit, int& local) const;

    // Queries and settings over all units.
    int AreAllUnitsOpen();
    int AreAllUnitsConnected();
    int HaveAllUnitsWaited();
    int CheckAllChannelsAvailable();
    int CheckChannelAvailable(int channel, int show);
    int IsMonitoring();
    int GetAcquiredCount();
    void SetUsable(int flag);
    void SetMonitoring(int flag);
    void FinishRecordNow();
    // Ends the run: every unit's worker wait, then this interface's worker.
    void AbortWorkers();

    // Opens every unit again: done, with what the units' opens had to tell,
    // unit by unit (CTLXDAQInterface::OpenUnit).
    CoreStatus OpenUnits();
    int Open() override { return OpenUnits().ok() ? 1 : 0; }
    int Configure(int x) override;
    int GetMaxFrequency() override;
    int SetChannelRange(int channel, double volts) override;
    int SetChannelRanges(const CHANNELINFO* records, int count) override;
    int SetAllChannelRanges(double volts) override;
    float GetChannelRange(int channel) override;
    int IsAnyChannelFlagged() override;
    int SetNotify(QObject* window, UINT startedId, UINT stoppedId, UINT dataReadyId) override;
    int EnableChannel(int channel) override;
    int DisableChannel(int channel) override;
    int IsChannelEnabled(int channel) override;
    int GetEnabledChannelCount() override;
    int GetChannelCount() override;
    int SetChannelInfo(const CHANNELINFO& record) override;
    int GetChannelInfo(CHANNELINFO& record) override;
    int SetSamplingFrequency(float hz) override;
    float GetSamplingFrequency() override;
    int SetMeasureTime(float seconds) override;
    float GetMeasureTime() override;
    int Start() override;
    // Marks every unit stopped, not running and finished, asks a running
    // worker to end, posts the stopped message. No driver call.
    int Stop() override;
    int IsFinished() override;
    int IsDataValid() override;
    int GetSampleCount() override;
    int ReadChannelData(int channel, float* buffer, int count, int first) override;
    int SetManualTrigger(int on) override;
    int IsManualTrigger() override;
    int Trigger() override;
    int SetAuxValue1(int v) override;
    int GetAuxValue1() override;
    int SetHammerTriggerLevel(float level) override;
    float GetHammerTriggerLevel() override;
    int SetHammerChannel(int channel) override;
    int GetHammerChannel() override;
    int SetTriggerLevel(float level, int mode) override;
    int SetPreTriggerCount(int count) override;
    int GetPreTriggerCount() override;
    float GetUpperTriggerLevel() override;
    float GetLowerTriggerLevel() override;
    int SetAuxValue2(int v) override;
    int GetAuxValue2() override;
    int SetAuxValue3(int v) override;
    int GetAuxValue3() override;

private:
    void SetCascadeRoles();
    void RunWorker();
    void EndWorker();
    bool AnyAbort() const;
    CTLXDAQInterface* First() const { return m_units.empty() ? nullptr : m_units.front().get(); }

    std::vector<std::unique_ptr<CTLXDAQInterface>> m_units;
    std::vector<int> m_offsets;
    CTlxOmraChMgr m_model;
    std::thread m_worker;
};

// The process-wide acquisition interface.
class CDAQ {
public:
    CDAQ() = default;
    ~CDAQ();
    // Created on first use (a multi-unit interface without units).
    static CBaseDAQInterface* GetDAQInterface();
    static CMultiTLXInterface* GetMultiInterface();
    static int HasDAQInterface();
    // Deletes the interface (it is made again on the next use).
    static void Release();
};

// Lets the core read the input ranges of the process-wide interface
// (the experiment project's initialisation); with installed, the reader
// before comes back when that goes.
void InstallAcquisitionRangeReader(CHookInstallations* installed = nullptr);
