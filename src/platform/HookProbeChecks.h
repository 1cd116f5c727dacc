#pragma once
// How a hook installation's probe (platform/HookProbe.h) tells whether the
// hook it installed, or the one it found, is the hook in use: a function
// hook is wrapped with the number of its installation, which tells it from
// every other; the check takes the hook out through its setter, compares
// and puts it back. Used by InstallHook (platform/ScopedHook.h).
#include <cstdint>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace hook_detail {

template <class T>
struct IsFunction : std::false_type {
};
template <class R, class... A>
struct IsFunction<std::function<R(A...)>> : std::true_type {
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
