#pragma once
// What a hook installation tells of itself (CScopedHook::Probe): whether
// the value it installed is the hook in use, and whether the hook it found
// is. The probe answers also after the installation went, so that the
// program's installations can be checked to give way to what was there
// before them.
#include <functional>
#include <typeinfo>
#include <utility>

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
