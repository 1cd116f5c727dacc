#pragma once
// Resamples a measured function over RPM onto the analysis RPM points:
// values at a point below the first measured RPM are those of the first
// row, at or above the last measured RPM those of the last row, and
// between two measured RPMs linearly interpolated.
#include <vector>

class CMultiVectorFunction;
class CRPMOptions;
class CZuRpmFunc;

class CRpmManager {
public:
    // The RPM points of the options.
    explicit CRpmManager(const CRPMOptions& options);
    explicit CRpmManager(std::vector<double> rpmPoints);
    virtual ~CRpmManager() = default;

    const std::vector<double>& GetRpmPoints() const { return m_rpmPoints; }

    // A new RPM function (the caller owns it): the source's name, frequency
    // count and frequencies and subsystem name, data kind -1, axis mode 0,
    // one row per RPM point named by the point with "%g". A source without
    // rows gives rows of 0.0.
    CZuRpmFunc* ResampleRpmFunc(const CZuRpmFunc& source) const;
    // A new multi-vector function (the caller owns it): the source's name,
    // column names, data kind and subsystem name, one point per RPM point
    // (index value the RPM), values taken along the source's index values.
    CMultiVectorFunction* ResampleMultiVecFunc(const CMultiVectorFunction& source) const;

    // Where a point lies among ascending source RPMs: the value is
    // v(lower) + weight x (v(upper) - v(lower)). hint is the upper row of the
    // interval used for the previous point (0 for the first) and is updated.
    struct Span {
        int lower = 0;
        int upper = 0;
        double weight = 0.0;
    };
    static Span Locate(const std::vector<double>& sourceRpms, double rpm, int& hint);

private:
    std::vector<double> m_rpmPoints;
};
