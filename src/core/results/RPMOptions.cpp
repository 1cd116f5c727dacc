#include "core/results/RPMOptions.h"

#include "core/elements/ZfxOle.h"
#include "platform/Archive.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

// The steps a refusal may state: positive numbers of six significant
// digits (whole numbers when whole), which the fields show back as typed.
// Each is an index, in their order: with six digits, the index counts the
// decades from 10^-400 and the mantissa 100000 .. 999999 within one;
// a whole step is its own index.
constexpr long long kMantissas = 900000;
constexpr int kLowestExponent = -400;

// 10^e for e >= 0: exact up to 10^22, so a quotient by one is the double
// nearest to the decimal.
double TenTo(int e)
{
    double power = 1.0;
    for (int i = 0; i < e; ++i)
        power *= 10.0;
    return power;
}

double StepOfIndex(long long index, bool whole)
{
    if (whole)
        return static_cast<double>(index);
    const long long mantissa = 100000 + index % kMantissas;
    const int exponent = static_cast<int>(index / kMantissas) + kLowestExponent;
    return exponent < 0 ? static_cast<double>(mantissa) / TenTo(-exponent)
                        : static_cast<double>(mantissa) * TenTo(exponent);
}

// The index of the smallest step at or above v (0 for none above 0; steps
// beyond any float stop at 10^300, whole ones at 9e18).
long long IndexAtOrAbove(double v, bool whole)
{
    if (!(v > 0.0))
        return 0;
    if (whole)
        return std::max(1LL, static_cast<long long>(std::ceil(std::min(v, 9e18))));
    v = std::min(v, 1e300);
    int exponent = std::max(kLowestExponent, static_cast<int>(std::floor(std::log10(v))) - 5);
    // log10 may land a decade off next to a power of ten.
    while (StepOfIndex((static_cast<long long>(exponent + 1 - kLowestExponent)) * kMantissas, false) <= v)
        ++exponent;
    while (exponent > kLowestExponent && StepOfIndex((exponent - kLowestExponent) * static_cast<long long>(kMantissas), false) > v)
        --exponent;
    const long long first = static_cast<long long>(exponent - kLowestExponent) * kMantissas;
    long long lo = first, hi = first + kMantissas - 1;
    if (StepOfIndex(hi, false) < v)
        return hi + 1;
    while (lo < hi) {
        const long long mid = lo + (hi - lo) / 2;
        if (StepOfIndex(mid, false) >= v)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Whether the range takes the step of that index (none below the first).
bool StepTaken(float start, float end, long long index, bool whole)
{
    return index > 0 && CRPMOptions::CheckRange(start, end, static_cast<float>(StepOfIndex(index, whole))) ==
           CRPMOptions::RangeFault::kNone;
}

// The index of the step that the last digit shown of a step stands one unit
// below (a six-digit step shows without its trailing zeros: 0.0501000 as
// 0.0501, whose digit below is 0.0500); the step below for a whole one.
long long IndexOneShownDigitBelow(long long index, bool whole)
{
    if (whole)
        return index - 1;
    long long mantissa = 100000 + index % kMantissas;
    long long unit = 1;
    while (mantissa % (unit * 10) == 0 && unit < 100000)
        unit *= 10;
    // Only a leading 1 with zeros after it ("0.1") has 0 one unit below.
    return mantissa - unit >= 100000 ? index - unit : 0;
}

// Half the spacing of floats at the RPM farthest from 0 (a smaller step
// leaves it as it is) or the width over the most points, the larger.
double LeastWidthOverTheMostPoints(float start, float end)
{
    const float far = std::max(std::fabs(start), std::fabs(end));
    const float above = std::nextafter(far, std::numeric_limits<float>::infinity());
    const double spacing = std::isfinite(above) ? static_cast<double>(above) - far : 0.0;
    const double width = static_cast<double>(end) - start;
    return std::max(width / CRPMOptions::kMaxRangePoints, spacing / 2.0);
}

// The smallest step stated over the range (see SmallestStep), worked out
// by walking it with the steps in question.
float SmallestStepOverTheRange(float start, float end, bool whole)
{
    const double at = LeastWidthOverTheMostPoints(start, end);
    if (!(at > 0.0) || !std::isfinite(at))
        return static_cast<float>(StepOfIndex(IndexAtOrAbove(1.0, whole), whole));
    // A step that is taken, doubling from there.
    long long hi = IndexAtOrAbove(at, whole);
    for (int i = 0; i < 200 && !StepTaken(start, end, hi, whole); ++i)
        hi = IndexAtOrAbove(StepOfIndex(hi, whole) * 2.0, whole);
    if (!StepTaken(start, end, hi, whole))
        return static_cast<float>(StepOfIndex(hi, whole));
    // The rounding of the walks makes the steps taken no unbroken run: the
    // step stated is one that is taken while the step its last shown digit
    // puts one unit below is refused. Each round halves down to a step that
    // is refused, then closes in between the two.
    for (int round = 0; round < 20; ++round) {
        long long lo = hi;
        for (int i = 0; i < 200 && StepTaken(start, end, lo, whole); ++i) {
            hi = lo;
            lo = std::max(0LL, IndexAtOrAbove(StepOfIndex(lo, whole) / 2.0, whole) - 1);
        }
        if (StepTaken(start, end, lo, whole))
            break;
        while (hi - lo > 1) {
            const long long mid = lo + (hi - lo) / 2;
            if (StepTaken(start, end, mid, whole))
                hi = mid;
            else
                lo = mid;
        }
        const long long shownBelow = IndexOneShownDigitBelow(hi, whole);
        if (!StepTaken(start, end, shownBelow, whole))
            break;
        hi = shownBelow;
    }
    return static_cast<float>(StepOfIndex(hi, whole));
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

CRPMOptions::RangeFault CRPMOptions::CheckRangeAsStated(float start, float end, float step)
{
    // Only near the least width over the most points are steps taken
    // below the smallest stated; far above it none is, and the search is
    // left out.
    const bool nearTheLeast = end > start && static_cast<double>(step) < 4.0 * LeastWidthOverTheMostPoints(start, end);
    // Over a range whose end lies above its start the walks take a
    // positive step or find it too small, so one below the smallest stated
    // is too small either way, and the walks are left out.
    if (nearTheLeast && step > 0.0f && step < SmallestStep(start, end, false))
        return RangeFault::kStepTooSmall;
    return CheckRange(start, end, step);
}

float CRPMOptions::SmallestStep(float start, float end, bool whole)
{
    // The answer is a matter of the arguments alone and takes tens of walks
    // over the range; a field asks it again for each step typed over one
    // range. The last one of the thread is kept, its arguments compared
    // bit for bit (0 and -0 and each not-a-number stand apart).
    struct Kept {
        bool valid = false;
        std::uint32_t start = 0, end = 0;
        bool whole = false;
        float step = 0.0f;
    };
    thread_local Kept kept;
    const auto startBits = std::bit_cast<std::uint32_t>(start);
    const auto endBits = std::bit_cast<std::uint32_t>(end);
    if (kept.valid && kept.start == startBits && kept.end == endBits && kept.whole == whole)
        return kept.step;
    const float step = SmallestStepOverTheRange(start, end, whole);
    kept = Kept{true, startBits, endBits, whole, step};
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
