#pragma once
// A hook's installation that puts back what was installed before when it
// goes. The layers below reach upward through setters that give the
// previous hook (`Set...`); the layer that installs keeps the installations
// and lets them go when what the hooks reach goes (the application, a test).
//
// Every installation is made by InstallHook (or CHookInstallations::Install
// and Keep, which use it) and keeps a probe: whether the value it installed
// is the hook in use, and whether the hook it found is. The probe answers
// also after the installation went, so that the program's installations can
// be checked to give way to what was there before them.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// What an installation tells of itself.
class CHookProbe
{
public:
    CHookProbe(const std::type_info& hookType, std::function<bool()> installedInUse, std::function<bool()> beforeInUse)
        : m_hookType(&hookType), m_installedInUse(std::move(installedInUse)), m_beforeInUse(std::move(beforeInUse))
    {
    }
    // The type of the hook (what its setter takes and gives).
    const std::type_info& HookType() const { return *m_hookType; }
    // Whether the value the installation installed is the hook in use.
    bool IsInstalledInUse() const { return m_installedInUse(); }
    // Whether the hook the installation found is the one in use.
    bool IsBeforeInUse() const { return m_beforeInUse(); }

private:
    const std::type_info* m_hookType;
    std::function<bool()> m_installedInUse;
    std::function<bool()> m_beforeInUse;
};

class CScopedHook
{
public:
    CScopedHook() = default;
    // restore runs once, when the installation goes or is restored; the
    // probe tells about it. Made by InstallHook and KeepInstalled: install
    // through those, so that every installation has its probe.
    CScopedHook(std::function<void()> restore, std::shared_ptr<const CHookProbe> probe)
        : m_restore(std::move(restore)), m_probe(std::move(probe))
    {
    }
    CScopedHook(CScopedHook&& other) noexcept
        : m_restore(std::exchange(other.m_restore, nullptr)), m_probe(std::move(other.m_probe)),
          m_kept(std::move(other.m_kept))
    {
    }
    CScopedHook& operator=(CScopedHook&& other) noexcept;
    CScopedHook(const CScopedHook&) = delete;
    CScopedHook& operator=(const CScopedHook&) = delete;
    ~CScopedHook() { Restore(); }

    // Puts back the previous hook now (once).
    void Restore();
    // Leaves the hook installed for good.
    void Release();
    // Keeps the object while the installation stands; it goes after the
    // hook before is back (with a released installation, never).
    void Keep(std::shared_ptr<void> object) { m_kept = std::move(object); }
    bool IsActive() const { return static_cast<bool>(m_restore); }
    // The installation's probe (none for an empty installation).
    const std::shared_ptr<const CHookProbe>& Probe() const { return m_probe; }

private:
    std::function<void()> m_restore;
    std::shared_ptr<const CHookProbe> m_probe;
    std::shared_ptr<void> m_kept;
};

namespace hook_detail {

template <class T>
struct IsFunction : std::false_type {
};
template <class R, class... A>
struct IsFunction<std::function<R(A...)>> : std::true_type {
};

template <class T, class = void>
struct IsComparable : std::false_type {
};
template <class T>
struct IsComparable<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>> : std::true_type {
};

// A function hook as an installation installs it: the function and the
// number of that installation, which tells it apart from every other.
template <class Function>
struct Installed {
    Function function;
    std::uint64_t number;
    template <class... A>
    decltype(auto) operator()(A&&... a) const
    {
        return function(std::forward<A>(a)...);
    }
};

// A new installation's number (never 0).
std::uint64_t NextInstallationNumber();

// What tells a function hook apart: the installation's number, or the type
// of a function installed otherwise (number 0).
struct FunctionMark {
    const std::type_info* type;
    std::uint64_t number;
    bool operator==(const FunctionMark& o) const { return *type == *o.type && number == o.number; }
};

template <class Function>
FunctionMark MarkOf(const Function& f)
{
    if (const auto* installed = f.template target<Installed<Function>>())
        return {&typeid(Installed<Function>), installed->number};
    return {&f.target_type(), 0};
}

// Whether the hook in use has the mark (the setter takes it out and puts it
// back).
template <class Hook, class Setter, class Mark>
bool InUse(Setter& set, const Mark& mark)
{
    Hook current = set(Hook{});
    bool same = false;
    if constexpr (IsFunction<Hook>::value)
        same = MarkOf(current) == mark;
    else
        same = current == mark;
    set(std::move(current));
    return same;
}

} // namespace hook_detail

// Installs value through set, which gives the previous hook; the
// installation puts that one back. A function hook is installed so that it
// can be told apart from every other installation's; a hook of another
// kind is told by its value (a pointer), or, when it has no comparison (a
// set of functions), by whether its installation still stands.
template <class Setter, class Value>
[[nodiscard]] CScopedHook InstallHook(Setter set, Value value)
{
    using Hook = std::decay_t<decltype(set(std::move(value)))>;
    std::shared_ptr<const CHookProbe> probe;
    std::function<void()> restore;
    if constexpr (hook_detail::IsFunction<Hook>::value) {
        Hook function(std::move(value));
        if (function)
            function = hook_detail::Installed<Hook>{std::move(function), hook_detail::NextInstallationNumber()};
        const hook_detail::FunctionMark installed = hook_detail::MarkOf(function);
        Hook previous = set(std::move(function));
        const hook_detail::FunctionMark before = hook_detail::MarkOf(previous);
        probe = std::make_shared<CHookProbe>(
            typeid(Hook), [set, installed]() mutable { return hook_detail::InUse<Hook>(set, installed); },
            [set, before]() mutable { return hook_detail::InUse<Hook>(set, before); });
        restore = [set, previous = std::move(previous)]() mutable { set(std::move(previous)); };
    } else if constexpr (hook_detail::IsComparable<Hook>::value) {
        const Hook installed(value);
        Hook previous = set(std::move(value));
        probe = std::make_shared<CHookProbe>(
            typeid(Hook), [set, installed]() mutable { return hook_detail::InUse<Hook>(set, installed); },
            [set, before = previous]() mutable { return hook_detail::InUse<Hook>(set, before); });
        restore = [set, previous = std::move(previous)]() mutable { set(std::move(previous)); };
    } else {
        auto standing = std::make_shared<bool>(true);
        Hook previous = set(std::move(value));
        // The installation's own value goes unchecked: whether it stands.
        probe = std::make_shared<CHookProbe>(typeid(Hook), [standing] { return *standing; }, [standing] { return !*standing; });
        restore = [set, previous = std::move(previous), standing]() mutable {
            set(std::move(previous));
            *standing = false;
        };
    }
    return CScopedHook(std::move(restore), std::move(probe));
}

// Installs an object the installation owns through set, which takes it by
// pointer: the object goes after the hook before it is back.
template <class Setter, class T>
[[nodiscard]] CScopedHook InstallHook(Setter set, std::unique_ptr<T> owned)
{
    std::shared_ptr<T> object(std::move(owned));
    CScopedHook hook = InstallHook(std::move(set), object.get());
    hook.Keep(std::move(object));
    return hook;
}

// Keeps an object that does its work while it lives (a listener) for as
// long as the installation stands; its probe tells whether it lives.
template <class T>
[[nodiscard]] CScopedHook KeepInstalled(std::unique_ptr<T> owned)
{
    std::shared_ptr<T> object(std::move(owned));
    std::weak_ptr<T> watch = object;
    CScopedHook hook([] {}, std::make_shared<CHookProbe>(typeid(T), [watch] { return !watch.expired(); },
                                                         [watch] { return watch.expired(); }));
    hook.Keep(std::move(object));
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
