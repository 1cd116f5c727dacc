#pragma once
// The A weighting of IEC 61672-1 in its published form, worked out here
// apart from the program's own: the tests check weighted levels against it.
//   R_A(f) = 12194^2 f^4 / ((f^2 + 20.6^2) sqrt((f^2 + 107.7^2)(f^2 + 737.9^2)) (f^2 + 12194^2))
//   A(f)   = 20 log10 R_A(f) + 2.00 dB
// The rounded constants of the standard make it differ from the exact
// weighting by well under 0.02 dB.
#include <cmath>

namespace testing_support {

inline double ReferenceAWeighting(double f)
{
    const double f2 = f * f;
    const double ra = 12194.0 * 12194.0 * f2 * f2 /
                      ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                       (f2 + 12194.0 * 12194.0));
    return 20.0 * std::log10(ra) + 2.00;
}

// How far a weighted level may lie from one worked out with it.
constexpr double kAWeightingTolerance = 0.02;

} // namespace testing_support
