#pragma once
// The axis rules of the result graphs: frequency axes and logarithmic value
// axes run over whole decades of the data; values of 0 or below stay out of
// a logarithmic value range; a linear value axis runs over the data with a
// small margin, so that its highest and lowest points are drawn whole.
#include <limits>

// The smallest and largest x of a graph's points, the smallest and
// largest of its y values above 0, and the lowest and highest of all its
// finite y values.
struct CAxisExtent {
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    double lowY = std::numeric_limits<double>::infinity();
    double highY = -std::numeric_limits<double>::infinity();
    void Add(double x, double y);
};

// The decade range around lo .. hi: 10^floor(log10 lo) to 10^ceil(log10 hi).
// False (no manual range) unless 0 < lo < hi.
bool DecadeRange(double lo, double hi, double& from, double& to);

// The range of a linear value axis over lo .. hi: a twentieth of the span
// added on each side; a single value gets a twentieth of its size on each
// side (1 for 0). False (no manual range) without finite lo <= hi.
bool MarginRange(double lo, double hi, double& from, double& to);

// Whether a value axis of an element kind is drawn linear: with the dB
// display on, or for the level kinds (53 vibration level, 54 SPL; the
// general table window adds 94, counts per RPM step).
bool IsLinearValueAxis(int kind, bool showInDB, bool countsAreLinear = false);
