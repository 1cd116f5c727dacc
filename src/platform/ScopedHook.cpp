/*
 * Carries out the moving, restoring and releasing of hook installations. A restore puts the
 * earlier hook back and then drops the object the installation owns; a release forgets the restore
 * and keeps that object. A set restores from its last installation to its first, since each one
 * saved what stood before it.
 */
#include "platform/ScopedHook.h"

#include "platform/HookProbe.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace {
// What released installations keep: for good, as their hooks stay.
std::mutex g_keptMutex;
std::vector<std::shared_ptr<void>>& KeptForGood()
{
    static std::vector<std::shared_ptr<void>> kept;
    return kept;
}
} // namespace

CScopedHook hook_detail::Access::Make(const std::type_info& hookType, std::function<void()> restore,
                                     std::function<bool()> installedInUse, std::function<bool()> beforeInUse)
{
    return CScopedHook(std::move(restore),
                       std::make_shared<CHookProbe>(hookType, std::move(installedInUse), std::move(beforeInUse)));
}

std::uint64_t hook_detail::NextInstallationNumber()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

CScopedHook& CScopedHook::operator=(CScopedHook&& other)
{
    if (this != &other) {
        if (IsActive() && other.IsActive())
            throw std::logic_error("a hook installation was assigned over one that still stands; Replace it");
        // At most one of the two is active here. Assigning an empty installation therefore
        // restores this one's earlier hook.
        Restore();
        m_restore = std::exchange(other.m_restore, nullptr);
        m_probe = std::move(other.m_probe);
        m_kept = std::move(other.m_kept);
    }
    return *this;
}

void CScopedHook::Restore()
{
    if (!m_restore)
        return;
    // Once: a restore that installs reaches no installation of its own.
    std::function<void()> restore = std::exchange(m_restore, nullptr);
    restore();
    m_kept.reset();
}

void CScopedHook::Release()
{
    m_restore = nullptr;
    if (m_kept) {
        const std::lock_guard<std::mutex> lock(g_keptMutex);
        KeptForGood().push_back(std::move(m_kept));
    }
}

CHookInstallations& CHookInstallations::operator=(CHookInstallations&& other) noexcept
{
    if (this != &other) {
        RestoreAll();
        m_hooks = std::exchange(other.m_hooks, {});
    }
    return *this;
}

void CHookInstallations::Add(CHookInstallations&& hooks)
{
    // Appended in their own order behind those already here, so they are restored before them.
    for (CScopedHook& h : hooks.m_hooks)
        m_hooks.push_back(std::move(h));
    // The moved-from entries are empty but would still count in IsEmpty and Count.
    hooks.m_hooks.clear();
}

void CHookInstallations::MoveTo(CHookInstallations* into)
{
    if (into) {
        into->Add(std::move(*this));
        return;
    }
    for (CScopedHook& h : m_hooks)
        h.Release();
    m_hooks.clear();
}

void CHookInstallations::RestoreAll()
{
    while (!m_hooks.empty()) {
        // Taken out of the list before its restore runs, so code called from there no longer finds
        // it in the set. The loop looks at the list anew each time, so an installation added
        // meanwhile is restored as well.
        CScopedHook last = std::move(m_hooks.back());
        m_hooks.pop_back();
        last.Restore();
    }
}

std::vector<std::shared_ptr<const CHookProbe>> CHookInstallations::Probes() const
{
    std::vector<std::shared_ptr<const CHookProbe>> probes;
    for (const CScopedHook& h : m_hooks)
        probes.push_back(h.Probe());
    return probes;
}
