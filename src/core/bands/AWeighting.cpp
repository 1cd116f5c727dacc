#include "core/bands/AWeighting.h"

#include <cmath>

double AWeightingRatio(double f)
{
    const double a = f * f;
    const double c = a * a * 2.242881e16 / ((a + 424.31867740600904) * (a + 424.31867740600904)) /
                     ((a + 148699001.40839997) * (a + 148699001.40839997));
    return c * 1.562399 * a * a / ((a + 11589.0930520225) * (a + 544440.6704605728));
}

double ApplyAWeighting(double f, double level)
{
    return level + 10.0 * std::log10(AWeightingRatio(f));
}
