#include "core/results/RPMOptions.h"

#include "core/elements/ZfxOle.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <limits>

IMPLEMENT_SERIAL(CRPMOptions, CObject, VERSIONABLE_SCHEMA | 1)

namespace {
// The points of a range: the running value T starts at start and grows by
// step while it is not above end. A step that does not advance the value
// (0, negative, not a number, or too small for the value's precision) ends
// the range after the value it stands at.
template <class T>
void RangePoints(T start, T end, T step, std::vector<T>& out)
{
    T v = start;
    while (v <= end && static_cast<int>(out.size()) < CRPMOptions::kMaxRangePoints) {
        out.push_back(v);
        const T next = v + step;
        if (!(next > v))
            break;
        v = next;
    }
}

// How a walk over the points of a range ends: at its end, cut after the
// most points evaluated while more would follow, or stalled at a point
// below the end that the step does not advance.
enum class WalkEnd { kEnd, kCut, kStalled };

template <class T>
WalkEnd WalkRange(T start, T end, T step, int& count)
{
    count = 0;
    T v = start;
    while (v <= end) {
        if (count == CRPMOptions::kMaxRangePoints)
            return WalkEnd::kCut;
        ++count;
        const T next = v + step;
        if (!(next > v))
            return v < end ? WalkEnd::kStalled : WalkEnd::kEnd;
        v = next;
    }
    return WalkEnd::kEnd;
}

// The unit of the sixth significant digit of v (1 for a whole number).
double StepUnit(double v, bool whole)
{
    if (whole || !(v > 0.0))
        return 1.0;
    return std::pow(10.0, std::floor(std::log10(v)) - 5.0);
}

// v rounded up to six significant digits (up to a whole number when whole).
double RoundUpStep(double v, bool whole)
{
    const double unit = StepUnit(v, whole);
    // A quotient a rounding puts just above a whole number stays on it:
    // the walks decide whether that step is enough.
    return v > 0.0 ? std::ceil(v / unit - 1e-9) * unit : unit;
}
} // namespace

CRPMOptions::RangeFault CRPMOptions::CheckRange(float start, float end, float step)
{
    int single = 0, twice = 0;
    const WalkEnd a = WalkRange<float>(start, end, step, single);
    const WalkEnd b = WalkRange<double>(start, end, step, twice);
    if (single == 0 || twice == 0)
        return RangeFault::kNoPoint;
    if (a == WalkEnd::kEnd && b == WalkEnd::kEnd)
        return RangeFault::kNone;
    return step > 0.0f ? RangeFault::kStepTooSmall : RangeFault::kStepNotPositive;
}

float CRPMOptions::SmallestStep(float start, float end, bool whole)
{
    // At least the width over the most points, and half the spacing of
    // floats at the RPM farthest from 0 (a smaller step leaves it as it is).
    const float far = std::max(std::fabs(start), std::fabs(end));
    const float above = std::nextafter(far, std::numeric_limits<float>::infinity());
    const double spacing = std::isfinite(above) ? static_cast<double>(above) - far : 0.0;
    double at = std::max((static_cast<double>(end) - start) / kMaxRangePoints, spacing / 2.0);
    float step = static_cast<float>(RoundUpStep(at, whole));
    // Each try takes the next step of six digits (or the next whole one),
    // after a few a step twice as large: the walks decide.
    for (int i = 0; i < 200 && CheckRange(start, end, step) != RangeFault::kNone; ++i) {
        const double unit = StepUnit(step, whole);
        at = i < 50 ? std::round(static_cast<double>(step) / unit) * unit + unit : static_cast<double>(step) * 2.0;
        step = static_cast<float>(RoundUpStep(at, whole));
    }
    return step;
}

CRPMOptions::CRPMOptions() { ZfxOleLockApp(); }

CRPMOptions::CRPMOptions(const CRPMOptions& other) : CObject(other)
{
    ZfxOleLockApp();
    *this = other;
}

CRPMOptions::~CRPMOptions() { ZfxOleUnlockApp(); }

CRPMOptions& CRPMOptions::operator=(const CRPMOptions& other)
{
    m_nMode = other.m_nMode;
    m_fStartRpm = other.m_fStartRpm;
    m_fEndRpm = other.m_fEndRpm;
    m_fRpmStep = other.m_fRpmStep;
    m_rpmList = other.m_rpmList;
    m_fListRpmStep = other.m_fListRpmStep;
    return *this;
}

float CRPMOptions::GetRpmStep() const
{
    switch (m_nMode) {
    case kRangeMode:
        return m_fRpmStep;
    case kListMode:
        return m_fListRpmStep;
    default:
        return 0.0f;
    }
}

int CRPMOptions::GetRpmPointsFloat(std::vector<float>& points) const
{
    points.clear();
    if (m_nMode == kRangeMode)
        RangePoints<float>(m_fStartRpm, m_fEndRpm, m_fRpmStep, points);
    else if (m_nMode == kListMode)
        points = m_rpmList.Vector();
    return static_cast<int>(points.size());
}

int CRPMOptions::GetRpmPoints(std::vector<double>& points) const
{
    points.clear();
    if (m_nMode == kRangeMode)
        RangePoints<double>(m_fStartRpm, m_fEndRpm, m_fRpmStep, points);
    else if (m_nMode == kListMode)
        points.assign(m_rpmList.begin(), m_rpmList.end());
    return static_cast<int>(points.size());
}

int CRPMOptions::GetRpmPointsFloat(CArrayEx<float, float>& points) const
{
    return GetRpmPointsFloat(points.Vector());
}

int CRPMOptions::GetRpmPoints(CArrayEx<double, double>& points) const
{
    return GetRpmPoints(points.Vector());
}

bool CRPMOptions::operator==(const CRPMOptions& other) const
{
    if (m_nMode != other.m_nMode)
        return false;
    if (m_nMode == kRangeMode)
        return m_fStartRpm == other.m_fStartRpm && m_fEndRpm == other.m_fEndRpm && m_fRpmStep == other.m_fRpmStep;
    if (m_nMode == kListMode)
        return m_fListRpmStep == other.m_fListRpmStep && m_rpmList.Vector() == other.m_rpmList.Vector();
    return false;
}

void CRPMOptions::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nMode << m_fStartRpm << m_fEndRpm << m_fRpmStep << m_fListRpmStep;
    } else {
        ar.GetObjectSchema();
        ar >> m_nMode >> m_fStartRpm >> m_fEndRpm >> m_fRpmStep >> m_fListRpmStep;
    }
    m_rpmList.Serialize(ar);
}
