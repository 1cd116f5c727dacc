#include "core/results/WeightedCells.h"

#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"

bool WeightsValueCells(const CMElement* table)
{
    return dynamic_cast<const CZuRpmFunc*>(table) || dynamic_cast<const CZuRpmMultiVecFunc*>(table) ||
           dynamic_cast<const CZuOTFunc*>(table);
}
