#pragma once
// The RPM points at which an analysis or an average is evaluated: a range
// (start, end, step) or an explicit list of RPM values.
#include "core/elements/ArrayEx.h"
#include "platform/Object.h"
#include "platform/Types.h"

#include <vector>

class CArchive;

class CRPMOptions : public CObject {
    DECLARE_SERIAL(CRPMOptions)
public:
    enum Mode : int { kRangeMode = 0, kListMode = 1 };
    // The most points a range gives.
    static constexpr int kMaxRangePoints = 100000;

    // A record holds one lock on the application for its life, as every
    // automation object does.
    CRPMOptions();
    CRPMOptions(const CRPMOptions& other);
    CRPMOptions& operator=(const CRPMOptions& other);
    ~CRPMOptions() override;

    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }
    void SetStartRpm(float v) { m_fStartRpm = v; }
    float GetStartRpm() const { return m_fStartRpm; }
    void SetEndRpm(float v) { m_fEndRpm = v; }
    float GetEndRpm() const { return m_fEndRpm; }
    void SetRpmStep(float v) { m_fRpmStep = v; }
    void SetListRpmStep(float v) { m_fListRpmStep = v; }
    // The range step in range mode, the list step in list mode, else 0.
    float GetRpmStep() const;
    CArrayEx<float, float>& GetRpmList() { return m_rpmList; }
    const CArrayEx<float, float>& GetRpmList() const { return m_rpmList; }

    // Empties the array and fills it with the RPM points; gives the count.
    // A range adds the step to a running value (single precision here,
    // double precision in GetRpmPoints) while it is not above the end; it
    // ends when the step no longer advances the value and after
    // kMaxRangePoints points.
    int GetRpmPointsFloat(CArrayEx<float, float>& points) const;
    int GetRpmPoints(CArrayEx<double, double>& points) const;
    int GetRpmPointsFloat(std::vector<float>& points) const;
    int GetRpmPoints(std::vector<double>& points) const;

    // Why a range from start by step to end would not be evaluated at the
    // points it names, in single or in double precision (the calculations
    // use both): no point (the end below the start), a step of 0 or less
    // over a range whose end lies above its start, or a step so small that
    // the range gives more than kMaxRangePoints points or points that no
    // longer advance. A range whose end is its start is its one point.
    enum class RangeFault : int { kNone = 0, kNoPoint, kStepNotPositive, kStepTooSmall };
    static RangeFault CheckRange(float start, float end, float step);
    // The smallest step over start to end without a fault, for a range
    // whose step is too small: with six significant digits (a whole number
    // when whole), so that its text reads back as the same step. The range
    // takes it, and refuses the step one unit of its last shown digit below
    // it (trailing zeros are not shown: 0.0501 has 0.0500 below it).
    static float SmallestStep(float start, float end, bool whole);
    // CheckRange, and a step below the smallest that SmallestStep states
    // (one of the few the walks' rounding would take below it) is too small
    // as well: a field that says "the smallest step is s" keeps to s.
    static RangeFault CheckRangeAsStated(float start, float end, float step);

    // Range mode compares the range, list mode the list step and the list;
    // any other mode is never equal.
    bool operator==(const CRPMOptions& other) const;
    bool operator!=(const CRPMOptions& other) const { return !(*this == other); }

    // Mode, start, end, step, list step, then the list (a count, then the
    // values). The schema is not checked when loading.
    void Serialize(CArchive& ar) override;

private:
    std::int32_t m_nMode = kRangeMode;
    float m_fStartRpm = 1000.0f;
    float m_fEndRpm = 6000.0f;
    float m_fRpmStep = 50.0f;
    CArrayEx<float, float> m_rpmList;
    float m_fListRpmStep = 50.0f;
};

// The messages of a range refused where it is typed (CRPMOptions::CheckRange).
namespace RpmRangeIds {
// The end below the start (%s: the start).
constexpr UINT EndBelowStart = 7800;
// A step of 0 or less over a range.
constexpr UINT StepNotPositive = 7801;
// A step that gives more points than are evaluated, or points that do not
// advance (%s: the smallest step, the range's start and end, the most points).
constexpr UINT StepTooSmall = 7802;
} // namespace RpmRangeIds
