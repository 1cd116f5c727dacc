#pragma once
// The band levels of an experiment's two subsystems, row by row: what a
// recalculation must leave as it was.
#include "core/measurement/DaqExperiment.h"
#include "core/results/ZuRpmFunc.h"

#include <vector>

namespace testing_support {

inline std::vector<double> BandLevels(const CDAQExperiment* e)
{
    std::vector<double> levels;
    for (const CZuRpmFunc* f : {e->GetFirstSubsystemRpmFunc(), e->GetSecondSubsystemRpmFunc()})
        for (int row = 0; f && row < f->GetRpmCount(); ++row)
            for (int band = 0; band < f->GetFreqCount(); ++band)
                levels.push_back(f->DataValue(row, band));
    return levels;
}

} // namespace testing_support
