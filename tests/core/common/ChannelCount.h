#pragma once
#include "core/common/OpenProjectProviders.h"
#include "platform/ScopedHook.h"
// The open project's channel count as the sensor records see it, set by
// the tests through a project provider.

class CTestChannelCount : public IProjectProvider {
public:
    const COctaveManager* GetOctaveManager() const override { return nullptr; }
    int GetChannelCount() const override { return m_count; }
    void SetChannelCount(int count) override { m_count = count; }
    QString GetSubsystemAlias(const QString& name) const override { return name; }

private:
    int m_count = 16;
};

// Installs the test provider (for the rest of the program, when it is not
// the one in use) and sets its channel count.
inline void SetTestChannelCount(int count)
{
    static CTestChannelCount provider;
    if (GetProjectProvider() != &provider)
        InstallHook(SetProjectProvider, &provider).Release();
    provider.SetChannelCount(count);
}
