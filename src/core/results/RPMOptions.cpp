#include "core/results/RPMOptions.h"

#include "core/elements/ZfxOle.h"
#include "platform/Archive.h"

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
} // namespace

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
