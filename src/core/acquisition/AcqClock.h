#pragma once
// The clock of the acquisition code: every wait of a run (the settling time
// after a unit is opened, the readiness, abort and completion polls) reads
// it, so tests can run a 30-second wait in a few milliseconds. Monotonic,
// in milliseconds.
#include <atomic>
#include <cstdint>

class IAcqClock {
public:
    virtual ~IAcqClock() = default;
    virtual std::int64_t NowMs() = 0;
    // Sleeps about ms milliseconds of this clock.
    virtual void SleepMs(int ms) = 0;
};

// The system's steady clock.
class CSteadyAcqClock : public IAcqClock {
public:
    std::int64_t NowMs() override;
    void SleepMs(int ms) override;
};

// A clock that moves only when told (Advance) or, with auto-advance on,
// by the time a sleeper asks for; a sleep itself lasts a few microseconds
// of real time.
class CManualAcqClock : public IAcqClock {
public:
    explicit CManualAcqClock(bool autoAdvance = false) : m_autoAdvance(autoAdvance) {}
    std::int64_t NowMs() override { return m_now.load(); }
    void SleepMs(int ms) override;
    void Advance(std::int64_t ms) { m_now.fetch_add(ms); }
    void SetAutoAdvance(bool on) { m_autoAdvance.store(on); }

private:
    std::atomic<std::int64_t> m_now{0};
    std::atomic<bool> m_autoAdvance;
};

// The clock in use (the steady clock until another is installed).
IAcqClock& AcqClock();
// Installs a clock (not owned; null restores the steady clock); gives the one before.
IAcqClock* SetAcqClock(IAcqClock* clock);
