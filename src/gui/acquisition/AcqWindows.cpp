/*
 * Keeps one replaceable readiness check for the acquisition system and runs it on request, falling
 * back to ConnectTLXSystem while none is installed.
 */
#include "gui/acquisition/AcqWindows.h"

#include "gui/acquisition/TLXConnectionDialogs.h"

#include <utility>

namespace {
AcqReadyCheck& Installed()
{
    static AcqReadyCheck check;
    return check;
}
} // namespace

AcqReadyCheck SetAcqReadyCheck(AcqReadyCheck check)
{
    return std::exchange(Installed(), std::move(check));
}

BOOL MakeAcqSystemReady(int force, int ask)
{
    if (Installed())
        return Installed()(force, ask);
    return ConnectTLXSystem(force, ask, nullptr);
}
