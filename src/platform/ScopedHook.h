#pragma once
// A hook's installation, which puts back what was installed before when it
// goes. The layers below reach upward through setters that give the
// previous hook (`Set...`); the layer that installs keeps the installations
// (the application, a test) and lets them go, the last installed first.
//
// Every installation is made by InstallHook (or CHookInstallations::Install
// and Keep, which use it) and has a probe (platform/HookProbe.h); how a
// probe tells its installation's hook in use is in
// platform/HookProbeChecks.h.
#include "platform/HookProbeChecks.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

class CHookProbe;
class CScopedHook;

namespace hook_detail {
struct Access;
}

class CScopedHook
{
public:
    CScopedHook() = default;
    CScopedHook(CScopedHook&& other) noexcept
        : m_restore(std::exchange(other.m_restore, nullptr)), m_probe(std::move(other.m_probe)),
          m_kept(std::move(other.m_kept))
    {
    }
    // Takes over the other's installation. Over an installation that still
    // stands it throws std::logic_error and changes nothing (the other,
    // made after this one, goes first and puts this one's hook back): to
    // install anew over a standing installation, Replace it.
    CScopedHook& operator=(CScopedHook&& other);
    CScopedHook(const CScopedHook&) = delete;
    CScopedHook& operator=(const CScopedHook&) = delete;
    ~CScopedHook() { Restore(); }

    // Puts back the previous hook now (once).
    void Restore();
    // Puts back the previous hook, then installs value through set in its
    // place (InstallHook).
    template <class Setter, class Value>
    void Replace(Setter set, Value value);
    // Leaves the hook installed for good.
    void Release();
    bool IsActive() const { return static_cast<bool>(m_restore); }
    // The installation's probe (none for an empty installation).
    const std::shared_ptr<const CHookProbe>& Probe() const { return m_probe; }

private:
    friend struct hook_detail::Access;
    CScopedHook(std::function<void()> restore, std::shared_ptr<const CHookProbe> probe)
        : m_restore(std::move(restore)), m_probe(std::move(probe))
    {
    }

    std::function<void()> m_restore;
    std::shared_ptr<const CHookProbe> m_probe;
    // What the installation owns; it goes after the hook before is back.
    std::shared_ptr<void> m_kept;
};

namespace hook_detail {

// Makes the installations (ScopedHook.cpp): restore runs once; the two
// checks answer the probe.
struct Access {
    static CScopedHook Make(const std::type_info& hookType, std::function<void()> restore,
                            std::function<bool()> installedInUse, std::function<bool()> beforeInUse);
    static void Keep(CScopedHook& hook, std::shared_ptr<void> object) { hook.m_kept = std::move(object); }
};

} // namespace hook_detail

// Installs value through set, which gives the previous hook; the
// installation puts that one back. A function hook is installed so that it
// can be told apart from every other installation's; a hook of another
// kind is told by its value (a pointer), or, when it has no comparison (a
// set of functions) or cannot be copied (an owned object), by whether its
// installation still stands.
template <class Setter, class Value>
[[nodiscard]] CScopedHook InstallHook(Setter set, Value value)
{
    using Hook = std::decay_t<decltype(set(std::move(value)))>;
    using hook_detail::Access;
    using hook_detail::InUse;
    if constexpr (hook_detail::IsFunction<Hook>::value) {
        Hook function(std::move(value));
        if (function)
            function = hook_detail::Installed<Hook>{std::move(function), hook_detail::NextInstallationNumber()};
        const hook_detail::FunctionMark installed = hook_detail::MarkOf(function);
        Hook previous = set(std::move(function));
        const hook_detail::FunctionMark before = hook_detail::MarkOf(previous);
        return Access::Make(
            typeid(Hook), [set, previous = std::move(previous)]() mutable { set(std::move(previous)); },
            [set, installed]() mutable { return InUse<Hook>(set, installed); },
            [set, before]() mutable { return InUse<Hook>(set, before); });
    } else if constexpr (std::is_copy_constructible_v<Hook> &&
                         requires(const Hook& a) { static_cast<bool>(a == a); }) {
        const Hook installed(value);
        Hook previous = set(std::move(value));
        const Hook before(previous);
        return Access::Make(
            typeid(Hook), [set, previous = std::move(previous)]() mutable { set(std::move(previous)); },
            [set, installed]() mutable { return InUse<Hook>(set, installed); },
            [set, before]() mutable { return InUse<Hook>(set, before); });
    } else {
        auto previous = std::make_shared<Hook>(set(std::move(value)));
        auto standing = std::make_shared<bool>(true);
        return Access::Make(
            typeid(Hook),
            [set, previous, standing]() mutable {
                set(std::move(*previous));
                *standing = false;
            },
            [standing] { return *standing; }, [standing] { return !*standing; });
    }
}

template <class Setter, class Value>
void CScopedHook::Replace(Setter set, Value value)
{
    Restore();
    *this = InstallHook(std::move(set), std::move(value));
}

// Installs an object the installation owns through set, which takes it by
// pointer: the object goes after the hook before it is back.
template <class Setter, class T>
    requires std::is_invocable_v<Setter&, T*>
[[nodiscard]] CScopedHook InstallHook(Setter set, std::unique_ptr<T> owned)
{
    std::shared_ptr<T> object(std::move(owned));
    CScopedHook hook = InstallHook(std::move(set), object.get());
    hook_detail::Access::Keep(hook, std::move(object));
    return hook;
}

// Keeps an object that does its work while it lives (a listener) for as
// long as the installation stands; its probe tells whether it lives.
template <class T>
[[nodiscard]] CScopedHook KeepInstalled(std::unique_ptr<T> owned)
{
    std::shared_ptr<T> object(std::move(owned));
    std::weak_ptr<T> watch = object;
    CScopedHook hook = hook_detail::Access::Make(
        typeid(T), [] {}, [watch] { return !watch.expired(); }, [watch] { return watch.expired(); });
    hook_detail::Access::Keep(hook, std::move(object));
    return hook;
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
    // Keeps an object that works while it lives (KeepInstalled).
    template <class T>
    void Keep(std::unique_ptr<T> object)
    {
        Add(KeepInstalled(std::move(object)));
    }
    // Adds these to into; without one they stay installed for good (the
    // callers that install for the whole process).
    void MoveTo(CHookInstallations* into);
    // Puts every hook back, the last installed first.
    void RestoreAll();
    bool IsEmpty() const { return m_hooks.empty(); }
    std::size_t Count() const { return m_hooks.size(); }
    // The probes of the installations, in the order of their installation
    // (null for an installation that has none).
    std::vector<std::shared_ptr<const CHookProbe>> Probes() const;

private:
    std::vector<CScopedHook> m_hooks;
};
