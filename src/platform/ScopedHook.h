#pragma once
// A hook's installation that puts back what was installed before when it
// goes. The layers below reach upward through setters that give the
// previous hook (`Set...`); the layer that installs keeps the installations
// and lets them go when what the hooks reach goes (the application, a test).
#include <functional>
#include <utility>
#include <vector>

class CScopedHook
{
public:
    CScopedHook() = default;
    // restore runs once, when the installation goes or is restored.
    explicit CScopedHook(std::function<void()> restore) : m_restore(std::move(restore)) {}
    CScopedHook(CScopedHook&& other) noexcept : m_restore(std::exchange(other.m_restore, nullptr)) {}
    CScopedHook& operator=(CScopedHook&& other) noexcept;
    CScopedHook(const CScopedHook&) = delete;
    CScopedHook& operator=(const CScopedHook&) = delete;
    ~CScopedHook() { Restore(); }

    // Puts back the previous hook now (once).
    void Restore();
    // Leaves the hook installed for good.
    void Release() { m_restore = nullptr; }
    bool IsActive() const { return static_cast<bool>(m_restore); }

private:
    std::function<void()> m_restore;
};

// Installs value through set, which gives the previous hook; the
// installation puts that one back.
template <class Setter, class Value>
[[nodiscard]] CScopedHook InstallHook(Setter set, Value value)
{
    auto previous = set(std::move(value));
    return CScopedHook([set, previous = std::move(previous)]() mutable { set(std::move(previous)); });
}

// Installations kept together; they go in the reverse order of their
// installation, so that each puts back what was there before it.
class CHookInstallations
{
public:
    CHookInstallations() = default;
    CHookInstallations(CHookInstallations&&) noexcept = default;
    CHookInstallations& operator=(CHookInstallations&& other) noexcept;
    CHookInstallations(const CHookInstallations&) = delete;
    CHookInstallations& operator=(const CHookInstallations&) = delete;
    ~CHookInstallations() { RestoreAll(); }

    void Add(CScopedHook hook) { m_hooks.push_back(std::move(hook)); }
    void Add(CHookInstallations&& hooks);
    template <class Setter, class Value>
    void Install(Setter set, Value value)
    {
        Add(InstallHook(std::move(set), std::move(value)));
    }
    // Adds these to into; without one they stay installed for good (the
    // callers that install for the whole process).
    void MoveTo(CHookInstallations* into);
    // Puts every hook back, the last installed first.
    void RestoreAll();
    bool IsEmpty() const { return m_hooks.empty(); }
    std::size_t Count() const { return m_hooks.size(); }

private:
    std::vector<CScopedHook> m_hooks;
};
