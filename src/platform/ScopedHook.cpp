#include "platform/ScopedHook.h"

CScopedHook& CScopedHook::operator=(CScopedHook&& other) noexcept
{
    if (this != &other) {
        Restore();
        m_restore = std::exchange(other.m_restore, nullptr);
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
    for (CScopedHook& h : hooks.m_hooks)
        m_hooks.push_back(std::move(h));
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
        CScopedHook last = std::move(m_hooks.back());
        m_hooks.pop_back();
        last.Restore();
    }
}
