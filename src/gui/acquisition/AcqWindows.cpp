#include "gui/acquisition/AcqWindows.h"

#include "core/acquisition/MultiTLXInterface.h"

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
    CMultiTLXInterface* multi = CDAQ::GetMultiInterface();
    if (!multi || multi->GetUnitCount() == 0)
        return FALSE;
    if (force && !multi->Open())
        return FALSE;
    multi->BuildChannelManager();
    return TRUE;
}
