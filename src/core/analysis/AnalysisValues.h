#pragma once
// Values the analysis sources share: the kinds of the power and energy
// functions they make, and the mark of a result that cannot be given.
#include <limits>

namespace analysis_values {

inline constexpr int kKindPower = 3;
inline constexpr int kKindEnergy = 5;
// A result that cannot be given (no measured value, no share).
inline constexpr double kMissing = std::numeric_limits<double>::infinity();

} // namespace analysis_values
