#pragma once
// The level of a band range as the result tables show it: the bands add
// energetically. A band whose value the table shows in dB adds as the power
// of its level (A-weighted at its frequency when asked); a band that is not
// shown in dB adds its value as it is. Gives the sum in dB, 0 when nothing
// adds up, and kNoAveragedValue (no level) when a band has none.
#include "core/common/DataFormat.h"
#include "core/results/AveragedValue.h"

#include <cmath>

class CMElement;

// value(band) and frequency(band) for band = first ... last.
template <class Value, class Frequency>
double EnergeticBandSum(const CMElement* table, int first, int last, BOOL structure, BOOL aWeighting, Value value,
                        Frequency frequency)
{
    double sum = 0.0;
    for (int g = first; g <= last; ++g) {
        const double v = value(g);
        if (v == kNoAveragedValue)
            return kNoAveragedValue;
        double level = 0.0;
        if (LinearToDecibel(level, table, v, structure, aWeighting ? frequency(g) : 0.0))
            sum += std::pow(10.0, level / 10.0);
        else
            sum += v;
    }
    return sum > 0.0 ? 10.0 * std::log10(sum) : 0.0;
}
