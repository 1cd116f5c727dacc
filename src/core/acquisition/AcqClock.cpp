/*
 * Gives acquisition code one replaceable source of time. Calls go to the clock in g_clock, or to a
 * steady clock built on first use while that pointer is null.
 */
#include "core/acquisition/AcqClock.h"

#include <chrono>
#include <thread>

namespace {
// Never destroyed: workers and the process-wide interface may read it
// while static objects are destroyed at exit.
CSteadyAcqClock& Steady()
{
    static auto* steady = new CSteadyAcqClock;
    return *steady;
}
std::atomic<IAcqClock*> g_clock{nullptr};
} // namespace

std::int64_t CSteadyAcqClock::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CSteadyAcqClock::SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms > 0 ? ms : 0));
}

void CManualAcqClock::SleepMs(int ms)
{
    // The sleep itself moves the time, so a polling loop reaches its deadline without waiting;
    // otherwise the time moves only through Advance.
    if (m_autoAdvance.load()) {
        if (ms > 0)
            m_now.fetch_add(ms);
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

IAcqClock& AcqClock()
{
    IAcqClock* c = g_clock.load();
    return c ? *c : Steady();
}

IAcqClock* SetAcqClock(IAcqClock* clock)
{
    // The steady clock stands in for null, so the result can be passed back later to restore it.
    IAcqClock* before = g_clock.exchange(clock);
    return before ? before : &Steady();
}
