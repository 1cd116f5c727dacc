/*
 * Finds records by a linear scan; the non-const overload reuses the const one and casts its result
 * back.
 */
#include "core/measurement/RpmInfo.h"

const tagIRPMINFO* CRPMInfoListInt::FindRpm(int rpm) const
{
    for (const tagIRPMINFO& record : *this) {
        if (record.rpm == rpm)
            return &record;
    }
    return nullptr;
}

tagIRPMINFO* CRPMInfoListInt::FindRpm(int rpm)
{
    return const_cast<tagIRPMINFO*>(static_cast<const CRPMInfoListInt*>(this)->FindRpm(rpm));
}
