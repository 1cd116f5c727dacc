#pragma once
// Shared helpers of the acquisition tests: a simulated system of a given
// setup with a manual acquisition clock, an event pump, a window that
// records the acquisition messages, and a run owner that records its
// callbacks.
#include "core/acquisition/AcqClock.h"
#include "core/acquisition/DAQInterface.h"
#include "core/acquisition/SimTlxUnit.h"
#include "platform/Messages.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace acq_test {

// A simulated system of units with those channel counts, a manual clock
// (advancing as sleepers ask when autoAdvance) and a test environment.
class SimFixture {
public:
    explicit SimFixture(std::vector<int> channels = {16}, bool autoAdvance = true) : m_clock(autoAdvance)
    {
        CSimTlxSetup setup;
        setup.units.clear();
        for (int n : channels) {
            CSimUnitSetup u;
            u.channels = n;
            setup.units.push_back(u);
        }
        Configure(setup);
    }
    void Configure(const CSimTlxSetup& setup) { CSimTlxSystem::Instance().Configure(setup); }
    CSimTlxSetup Setup() const { return CSimTlxSystem::Instance().Setup(); }
    CSimTlxSystem::Record Record(int unit) const { return CSimTlxSystem::Instance().GetRecord(unit); }
    CManualAcqClock& clock() { return m_clock; }
    testing_support::TestEnvironment& env() { return m_env; }

private:
    testing_support::TestEnvironment m_env;
    CManualAcqClock m_clock;
    CScopedHook m_scope = InstallHook(SetAcqClock, &m_clock);
};

// Processes events until the condition holds or a generous real-time
// limit passes (the limit only keeps a broken test from hanging). Between
// polls the thread sleeps a little: spinning here would take the CPU from
// the run's worker, whose every poll of the manual clock then waits for a
// whole time slice on a busy machine.
inline bool PumpUntil(const std::function<bool()>& condition, int limitMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!condition())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Processes the events already queued.
inline void PumpPending()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A window that records every acquisition message it receives, in order.
class MessageLog : public CMessageTarget {
public:
    MessageLog()
    {
        for (UINT id : {Msg::AcqStarted, Msg::AcqStopped, Msg::AcqDataReady, Msg::MultiUnitTransferBegin,
                        Msg::MultiUnitTransferEnd})
            OnMessage(id, [this, id](WPARAM w, LPARAM) {
                ids.push_back(id);
                wParams.push_back(w);
                if (onMessage)
                    onMessage(id);
                return 1;
            });
    }
    int Count(UINT id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
    void Attach(CBaseDAQInterface& daq) { daq.SetNotify(this, Msg::AcqStarted, Msg::AcqStopped, Msg::AcqDataReady); }

    std::vector<UINT> ids;
    std::vector<WPARAM> wParams;
    std::function<void(UINT)> onMessage;
};

// A run owner that records its callbacks by name.
class RecordingSupport : public IDAQExeSupport {
public:
    int OnPrepare() override { calls << QStringLiteral("OnPrepare"); return prepareResult; }
    void OnRpm(float rpm) override { calls << QStringLiteral("OnRpm"); rpms.push_back(rpm); }
    void OnProgress(int, int) override { calls << QStringLiteral("OnProgress"); }
    void OnRecordStart() override { calls << QStringLiteral("OnRecordStart"); }
    void OnRecordStop() override { calls << QStringLiteral("OnRecordStop"); }
    void OnRunStopped() override { calls << QStringLiteral("OnRunStopped"); }
    void OnRunFinished() override { calls << QStringLiteral("OnRunFinished"); }
    void OnDataReady() override { calls << QStringLiteral("OnDataReady"); }

    int prepareResult = 1;
    QStringList calls;
    std::vector<float> rpms;
};

} // namespace acq_test
