/*
 * Keeps the settings of an RPM result window as integers in a borrowed property list and derives
 * from them the moving average's half width in rows, the function's band pair and the enabled
 * state of the settings bar. The settings pass through Read and Write, so the list holds the
 * stored copy, while the half width is cached in m_halfWidth. The RPM step behind it comes from
 * the nearest project above the displayed function. Storing the moving-average flag leaves the
 * cache as it was, so RecomputeHalfWidth has to follow a change of the flag, the function or its
 * step.
 */
#include "core/views/TLXDataCore.h"

#include "core/analysis/AnalysisProject.h"
#include "core/channels/DAQConfig.h"
#include "platform/NumberText.h"
#include "core/elements/MElement.h"
#include "core/elements/ZuStdData.h"
#include "core/measurement/DaqProject.h"
#include "core/projectbase/BaseProject.h"
#include "core/results/RPMOptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A negative band count is held at 0, so the default highest band, count - 1, is never below -1.
CTLXDataCore::CTLXDataCore(CZuStdDataList* properties, int bandCount)
    : m_properties(properties), m_bandCount(std::max(bandCount, 0))
{
}

CBaseProject* CTLXDataCore::GetOwnerProject() const
{
    const CMElement* e = GetViewData();
    // The walk starts at the function's owner, so a function that is itself a project is not its
    // own answer.
    for (CMElement* o = e ? e->GetOwner() : nullptr; o; o = o->GetOwner())
        if (auto* project = dynamic_cast<CBaseProject*>(o))
            return project;
    return nullptr;
}

double CTLXDataCore::GetRpmResolution() const
{
    CBaseProject* project = GetOwnerProject();
    if (auto* daq = dynamic_cast<CDaqProject*>(project))
        return daq->GetDAQConfig()->GetRpmStep();
    if (auto* analysis = dynamic_cast<CAnalysisProject*>(project))
        return analysis->GetRPMOptions().GetRpmStep();
    // Also reached without a project, since dynamic_cast of null gives null; a step of 0 makes the
    // half width 0.
    return 0.0;
}

void CTLXDataCore::SetAverageRpm(int rpm)
{
    Write(kAverageRpm, rpm);
    m_halfWidth = AverageHalfWidth(GetMovingAverage(), rpm, GetRpmResolution());
}

void CTLXDataCore::RecomputeHalfWidth()
{
    m_halfWidth = AverageHalfWidth(GetMovingAverage(), GetAverageRpm(), GetRpmResolution());
}

int CTLXDataCore::GetHighestAverageRpm() const
{
    constexpr int kNoLimit = std::numeric_limits<int>::max();
    const int rows = GetAverageRowCount();
    const double resolution = GetRpmResolution();
    if (rows <= 0 || !(resolution > 0.0))
        return kNoLimit;
    // A window of 2 x half + 1 rows must fit: 10 rows give half 4, and at a step of 25 RPM the
    // estimate is ceil(5 x 25) - 1 = 124, as 124 / 25 truncates to 4 but 125 / 25 to 5.
    const int half = (rows - 1) / 2;
    // The widths whose half width trunc(rpm / resolution) is at most half
    // end just below (half + 1) x resolution; checked with the half width
    // the averaging computes.
    double rpm = std::ceil((half + 1.0) * resolution) - 1.0;
    rpm = std::clamp(rpm, 0.0, static_cast<double>(kNoLimit));
    // Floating-point rounding can put the estimate off, so it is stepped down while too wide, then
    // up while the next RPM still fits. The bound of the second loop keeps the + 1 inside int.
    while (rpm > 0.0 && AverageHalfWidth(1, static_cast<int>(rpm), resolution) > half)
        rpm -= 1.0;
    while (rpm < kNoLimit && AverageHalfWidth(1, static_cast<int>(rpm) + 1, resolution) <= half)
        rpm += 1.0;
    return static_cast<int>(rpm);
}

void CTLXDataCore::SetBandRange(int a, int b)
{
    Write(kBandLow, std::min(a, b));
    Write(kBandHigh, std::max(a, b));
}

void CTLXDataCore::GetBandPair(int& first, int& last) const
{
    if (GetAxisMode() == 1 && GetRangeMode() == 1) {
        first = GetBandLow();
        last = GetBandHigh();
    } else {
        first = last = -1;
    }
}

bool CTLXDataCore::HasSetting(int key) const
{
    return m_properties && m_properties->GetData(key) != nullptr;
}

int CTLXDataCore::Read(int key, int defaultValue) const
{
    const CZuStdData* d = m_properties ? m_properties->GetData(key) : nullptr;
    if (!d)
        return defaultValue;
    // The entry may be an int, a long or another kind, whose text is then read for a leading
    // number.
    if (const auto* i = dynamic_cast<const CZuStdIntData*>(d))
        return i->GetInt();
    if (const auto* l = dynamic_cast<const CZuStdLongData*>(d))
        return static_cast<int>(l->GetLong());
    return number_text::LeadingInt(d->GetText());
}

void CTLXDataCore::Write(int key, int value)
{
    if (!m_properties)
        return;
    CZuStdData* d = m_properties->GetData(key);
    if (!d) {
        m_properties->Add(new CZuStdIntData(key, value));
        return;
    }
    if (auto* i = dynamic_cast<CZuStdIntData*>(d))
        i->SetInt(value);
    else if (auto* l = dynamic_cast<CZuStdLongData*>(d))
        l->SetLong(value);
}

int AverageHalfWidth(int movingAverage, int rpm, double resolution)
{
    // Written as a negated comparison so that a NaN step is turned away along with zero and
    // negative ones.
    if (movingAverage == 0 || !(resolution > 0.0))
        return 0;
    // Held to the int range: a typed width over a step below 1 RPM may
    // come to more rows than an int counts.
    constexpr double kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max();
    // The clamp comes before the cast because converting a double outside the int range is
    // undefined. A width of 500 over a step of 30 gives 16.67, so 16 rows.
    return static_cast<int>(std::clamp(std::trunc(static_cast<double>(rpm) / resolution), kLowest, kHighest));
}

DataBarEnables ComputeDataBarEnables(int axisRadio, int rangeRadio, int averageCheck, int kind, bool acoustic,
                                     bool orders)
{
    DataBarEnables e;
    // The select pane shows exactly when the band lists are disabled.
    if (axisRadio == 1 && !orders) {
        e.rangeRadios = true;
        e.bandLists = rangeRadio == 1;
        e.showSelectPane = rangeRadio != 1;
    } else {
        e.rangeRadios = false;
        e.bandLists = false;
        e.showSelectPane = true;
    }
    e.averageEdit = averageCheck != 0;
    switch (kind) {
    case 54: case 92: case 96: case 105:
        e.weighting = true;
        break;
    case 64: case 87: case 103:
        e.weighting = acoustic;
        break;
    default:
        e.weighting = false;
    }
    return e;
}
