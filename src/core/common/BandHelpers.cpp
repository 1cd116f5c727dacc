/*
 * Turns RPM, order and gear into a frequency, finds the band of a set that holds it, and builds
 * bands centred on an order. Both band searches take the caller's band set or fall back to the
 * open project's, and answer -1 when neither exists. The order lookups reduce to FindBandIndex
 * once the frequency is known. The list builders all end in the pointer form of BuildOrderBands,
 * which takes its widths from the fixed edge tables or from the caller.
 */
#include "core/common/BandHelpers.h"

#include "core/bands/FreqInfo.h"
#include "core/bands/OctaveManager.h"
#include "core/common/OpenProjectProviders.h"

#include <climits>
#include <cmath>

namespace {

const COctaveManager* BandsOrProject(const COctaveManager* bands)
{
    if (bands)
        return bands;
    const IProjectProvider* project = GetProjectProvider();
    return project ? project->GetOctaveManager() : nullptr;
}

} // namespace

double OrderFrequency(double a, double b, double c)
{
    // Dividing by 60 turns revolutions per minute into hertz: 1500 RPM, order 2, gear 1 gives 50
    // Hz.
    return a * b * c / 60.0;
}

double FindBandCentreFreq(double f, const COctaveManager* bands)
{
    bands = BandsOrProject(bands);
    if (!bands)
        return -1.0;
    // Intervals are half-open, so a frequency on an edge shared by two bands belongs to the upper
    // one. Unlike FindBandIndex, nothing is clamped at the ends.
    for (int i = 0; i < bands->GetFreqCount(); ++i) {
        if (bands->GetLowerFreq(i) <= f && f < bands->GetUpperFreq(i))
            return bands->GetFreq(i);
    }
    return -1.0;
}

int FindBandIndex(double f, const COctaveManager* bands)
{
    bands = BandsOrProject(bands);
    if (!bands || bands->GetFreqCount() == 0)
        return -1;
    const int last = bands->GetFreqCount() - 1;
    // The end checks compare with centres, not edges, so frequencies beyond the set still get the
    // first or last index. The loop then settles what lies between; a gap between bands, or a NaN,
    // ends at -1.
    if (f <= bands->GetFreq(0))
        return 0;
    if (f >= bands->GetFreq(last))
        return last;
    for (int i = 0; i <= last; ++i) {
        if (bands->GetLowerFreq(i) <= f && f < bands->GetUpperFreq(i))
            return i;
    }
    return -1;
}

int FindOrderBandIndex(double rpm, double order, double gear, const COctaveManager* bands)
{
    return FindBandIndex(OrderFrequency(rpm, order, gear), bands);
}

int FindOrderBandIndexInt(double rpm, double order, double gear, const COctaveManager* bands)
{
    const double f = OrderFrequency(rpm, order, gear);
    // Converting a double to int is undefined for NaN, infinity or values outside the int range,
    // so those skip the truncation. Otherwise 25.9 is looked up as 25.
    if (!std::isfinite(f) || std::fabs(f) >= static_cast<double>(INT_MAX))
        return FindBandIndex(f, bands);
    return FindBandIndex(static_cast<double>(static_cast<int>(f)), bands);
}

const std::vector<double>& OrderBandEdges(int bandType)
{
    static const std::vector<double> thirdOctave = {
        1.12, 1.4, 1.8, 2.24, 2.8, 3.55, 4.5, 5.6, 7.1, 9.0, 11.2, 14.1, 17.8, 22.4, 28.2,
        35.5, 44.7, 56.2, 70.8, 89.1, 112, 141, 178, 224, 282, 355, 447, 562, 708, 891,
        1122, 1413, 1778, 2239, 2818, 3548, 4467, 5623, 7079, 8913, 11220, 14130, 17780, 22390};
    static const std::vector<double> twelfthOctave = {
        90.98, 96.39, 102.1, 108.2, 114.6, 121.4, 128.7, 136.3, 144.4, 153.0, 162.1, 171.7,
        182.0, 192.8, 204.2, 216.4, 229.3, 242.9, 257.3, 272.6, 288.8, 306.0, 324.2, 343.5,
        363.9, 385.6, 408.5, 432.8, 458.5, 485.8, 514.7, 545.3, 577.7, 612.0, 648.4, 687.0,
        727.8, 771.1, 817.0, 865.5, 917.0, 971.5, 1029, 1091, 1155, 1224, 1297, 1374,
        1456, 1542, 1634, 1731, 1834, 1943, 2059, 2181, 2311, 2448, 2594, 2748,
        2911, 3084, 3268, 3462, 3668, 3886, 4117, 4362, 4621, 4896, 5187, 5496,
        5823, 6169, 6536, 6924, 7336, 7772, 8234, 8724, 9243, 9792, 10370, 10990,
        11650};
    static const std::vector<double> none;
    switch (bandType) {
    case BandType::kThirdOctave:
        return thirdOctave;
    case BandType::kUserDefined:
        return twelfthOctave;
    default:
        return none;
    }
}

void BuildOrderBands(CFreqInfoList& list, int bandType, double width, double order, const double* rpmPoints,
                     int rpmCount, double gear)
{
    list.RemoveAll();
    const bool fromTable = bandType == BandType::kThirdOctave || bandType == BandType::kUserDefined;
    const std::vector<double>& edges = OrderBandEdges(bandType);
    // A null rpmPoints leaves the list empty, but Update still runs on it.
    for (int r = 0; rpmPoints && r < rpmCount; ++r) {
        const double f = OrderFrequency(rpmPoints[r], order, gear);
        double lower = f - width / 2.0;
        double upper = f + width / 2.0;
        if (fromTable) {
            // Zero width is the result when no table interval holds f; the width argument is
            // ignored for table types.
            lower = upper = f;
            for (size_t k = 0; k + 1 < edges.size(); ++k) {
                if (edges[k] <= f && f < edges[k + 1]) {
                    // Only the interval's width is used, not its position. For f = 50 in [44.7,
                    // 56.2) half is 5.75, so the band is 44.25 to 55.75.
                    const double half = (edges[k + 1] - edges[k]) / 2.0;
                    lower = f - half;
                    upper = f + half;
                    break;
                }
            }
        }
        list.Add(CFreqInfo(f, lower, upper, bandType));
    }
    list.Update();
}

void BuildOrderBands(CFreqInfoList& list, int bandType, double width, double order,
                     const std::vector<double>& rpmPoints, double gear)
{
    BuildOrderBands(list, bandType, width, order, rpmPoints.data(), static_cast<int>(rpmPoints.size()), gear);
}

void BuildOrderBandList(CFreqInfoList& list, int mode, double bandValue, double order, double gear,
                        const std::vector<double>& rpmPoints)
{
    BuildOrderBands(list, mode, bandValue, order, rpmPoints, gear);
}
