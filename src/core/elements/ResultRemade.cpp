#include "core/elements/ResultRemade.h"

#include <utility>
#include <vector>

namespace {

struct RemadeListeners {
    std::vector<std::pair<int, ResultRemadeListener>> entries;
    int lastId = 0;
};

RemadeListeners& RemadeAll()
{
    static RemadeListeners listeners;
    return listeners;
}

ResultGoneReason g_reason = ResultGoneReason::DataNoLongerHeld;

} // namespace

int ListenResultRemade(ResultRemadeListener listener)
{
    RemadeListeners& all = RemadeAll();
    all.entries.emplace_back(++all.lastId, std::move(listener));
    return all.lastId;
}

void StopListeningResultRemade(int id)
{
    std::vector<std::pair<int, ResultRemadeListener>>& entries = RemadeAll().entries;
    for (auto& entry : entries)
        if (entry.first == id)
            entry.second = nullptr;
    std::erase_if(entries, [](const auto& entry) { return !entry.second; });
}

ResultGoneReason GoneReason()
{
    return g_reason;
}

void AnnounceResultRemade(CMElement* old, CMElement* replacement, ResultGoneReason why)
{
    if (!old)
        return;
    // Told for the announcement only; an announcement within a listener
    // tells its own.
    struct Reason {
        ResultGoneReason before = g_reason;
        ~Reason() { g_reason = before; }
    } reason;
    g_reason = why;
    // A listener may start or stop listening while it is told: a copy is told.
    const std::vector<std::pair<int, ResultRemadeListener>> entries = RemadeAll().entries;
    for (const auto& entry : entries)
        if (entry.second)
            entry.second(old, replacement);
}
