/*
 * Puts measured levels beside calculated ones in a new comparison function. Both makers follow one
 * path: cast the calculated function, average the project's measurements of its subsystem, convert
 * them to dB and fill one entry per RPM or per order. The calculated function and the project have
 * to be set first; if either is absent or of the wrong class the result is null. The averaged
 * measurement lives only for the call, while the comparison passes to the caller.
 */
#include "core/analysis/CompExpData.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/AnalysisValues.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "core/common/BandHelpers.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/AveExpData.h"
#include "core/measurement/DaqProject.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Resources.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using analysis_values::kMissing;

// The level in dB of a measured value on the reference; missing when there
// is no positive value.
double Level(double value, double reference)
{
    // The factor 20 fits amplitudes such as pressure and velocity: 0.02 Pa on 2e-5 Pa is a ratio
    // of 1000, so 60 dB. Zero, negative values and NaN all fail the test, which keeps them away
    // from the logarithm.
    return value > 0.0 ? 20.0 * std::log10(value / reference) : kMissing;
}

// The comparison of a calculated level function: title, kind and subsystem.
CZuRpmMultiVecFunc* NewComparison(int calcKind, const QString& subsystem)
{
    // Any kind other than SPL is titled and typed as a vibration level.
    const bool spl = calcKind == ElementKind::Spl;
    auto* comparison = new CZuRpmMultiVecFunc(
        FormatResString(spl ? CAnalysisProject::kSplComparisonName : CAnalysisProject::kVibrationComparisonName,
                        {subsystem}),
        nullptr, spl ? ElementKind::SplComparison : ElementKind::VibrationLevelComparison);
    comparison->SetSubsystemName(subsystem);
    return comparison;
}

// One entry: the columns "Exp" and "Calc" over the points.
CMultiVectorFunction* NewEntry(CZuRpmMultiVecFunc* comparison, const QString& subsystem, int calcKind,
                               const std::vector<double>& points)
{
    // The order matters: the makers write the measured value to column 0 and the calculated one to
    // column 1.
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("Exp"));
    columns->Add(QStringLiteral("Calc"));
    auto* entry = new CMultiVectorFunction(subsystem, columns, static_cast<int>(points.size()), comparison, calcKind);
    entry->SetSubsystemName(subsystem);
    // Only the row positions are set here; the makers fill the cells.
    for (std::size_t i = 0; i < points.size(); ++i)
        entry->DataIndex(static_cast<int>(i)) = points[i];
    return entry;
}

// The band of the order frequency in whole hertz (the band the calculation
// and the averaged measurement keep their order values in), or -1 when the
// function has no such band.
int BandOf(double rpm, double order, float gear, const COctaveManager* bands, const CZuRpmFunc* function)
{
    const int band = FindOrderBandIndexInt(rpm, order, gear, bands);
    // A null function gives -1 as well, so a caller that tests the band first never dereferences a
    // missing function.
    return function && band >= 0 && band < function->GetFreqCount() ? band : -1;
}

} // namespace

CZuRpmMultiVecFunc* CCompExpData::MakeRpmComparison()
{
    auto* calc = dynamic_cast<CZuRpmFunc*>(m_pCalcFunc);
    CDaqProject* daq = m_pProject ? m_pProject->GetDAQProject() : nullptr;
    if (!calc || !daq)
        return nullptr;
    // The name without its wave sign is used to find the measurements and to choose the reference;
    // the comparison keeps the calculated function's own name.
    QString name = calc->GetSubsystemName();
    CGfxUtil::RemoveWaveSign(name);
    CAveExpData average;
    average.SetProject(daq);
    // Owned here and freed on every return, since only its values go into the comparison.
    std::unique_ptr<CZuRpmFunc> measured(average.AverageRpmFunctions(name, nullptr, m_bInteractive ? TRUE : FALSE, nullptr));
    if (!measured)
        return nullptr;
    const float width = m_pProject->GetIEOptions().GetMovingAverageWidth();
    const int step = daq->GetDAQConfig()->GetRpmStep();
    // The width in RPM becomes a number of rows, with the fraction dropped: width 50 at a DAQ step
    // of 20 gives 2. The step test prevents a division by zero.
    if (width > 0.0f && step > 0)
        measured->SetAverageWidth(static_cast<int>(width / static_cast<float>(step)));
    measured->SetAxisMode(0);
    const double reference = m_pProject->IsAcoustic(name) ? kPressureReference : kVelocityReference;

    CZuRpmMultiVecFunc* comparison = NewComparison(calc->GetKind(), calc->GetSubsystemName());
    for (int i = 0; i < calc->GetRpmCount(); ++i) {
        const double rpm = calc->GetRpm(i);
        CMultiVectorFunction* entry = NewEntry(comparison, calc->GetSubsystemName(), calc->GetKind(), calc->GetFreqArray());
        const int row = measured->GetRpmIndex(rpm);
        for (int j = 0; j < calc->GetFreqCount(); ++j) {
            // An RPM that was not measured, or a band beyond the measured ones, gives 0.0, which
            // Level turns into the missing mark.
            const double m = row >= 0 && j < measured->GetFreqCount() ? measured->GetAveragedValue(row, j) : 0.0;
            entry->DataValue(j, 0) = Level(m, reference);
            // The calculated value is a level already and is copied unchanged.
            entry->DataValue(j, 1) = calc->GetValue(i, j);
        }
        comparison->AddRpmData(rpm, entry);
    }
    return comparison;
}

CZuRpmMultiVecFunc* CCompExpData::MakeOTComparison()
{
    auto* calc = dynamic_cast<CZuOTFunc*>(m_pCalcFunc);
    CDaqProject* daq = m_pProject ? m_pProject->GetDAQProject() : nullptr;
    if (!calc || !daq)
        return nullptr;
    QString name = calc->GetSubsystemName();
    CGfxUtil::RemoveWaveSign(name);
    CAveExpData average;
    average.SetProject(daq);
    std::unique_ptr<CZuOTFunc> measured(average.AverageOTFunctions(name, nullptr, m_bInteractive ? TRUE : FALSE));
    if (!measured)
        return nullptr;
    const double reference = m_pProject->IsAcoustic(name) ? kPressureReference : kVelocityReference;
    const float gear = m_pProject->GetGearFactor();
    const COctaveManager* bands = m_pProject->GetOctaveManager();

    // The measured values in dB, in the band of each order frequency.
    for (int k = 0; k < measured->GetOrderCount(); ++k) {
        // The conversion overwrites the averaged functions in place, and only in the one band per
        // row that holds the order. The other bands keep their raw values, so later reads have to
        // choose the band by the measured order as well.
        CZuRpmFunc* f = measured->GetRpmFunc(k);
        for (int row = 0; f && row < f->GetRpmCount(); ++row) {
            const int band = BandOf(f->GetRpm(row), measured->GetOrder(k), gear, bands, f);
            if (band >= 0)
                f->DataValue(row, band) = Level(f->DataValue(row, band), reference);
        }
    }

    const COrderList& orders = m_pProject->GetOrders();
    const CZuRpmFunc* first = calc->GetRpmFunc(0);
    // The RPM values of the first calculated order serve as rows for all orders; without that
    // function the entries have no rows.
    const std::vector<double> rpms = first ? first->GetRpmArray() : std::vector<double>();
    CZuRpmMultiVecFunc* comparison = NewComparison(calc->GetKind(), calc->GetSubsystemName());
    for (int i = 0; i < orders.GetSize(); ++i) {
        // Calculated and measured orders are paired by their position in the project's list. Where
        // the calculation has fewer orders, the list supplies the order value, so each listed
        // order still gets an entry.
        const double order = i < calc->GetOrderCount() ? calc->GetOrder(i) : orders[i];
        const CZuRpmFunc* mine = calc->GetRpmFunc(i);
        const CZuRpmFunc* exp = measured->GetRpmFunc(i);
        CMultiVectorFunction* entry = NewEntry(comparison, calc->GetSubsystemName(), calc->GetKind(), rpms);
        for (int j = 0; j < static_cast<int>(rpms.size()); ++j) {
            const double rpm = rpms[static_cast<std::size_t>(j)];
            const int band = BandOf(rpm, order, gear, bands, mine);
            // The calculated cell is read by row number, as the rows are those of the calculation;
            // an order with fewer rows gives missing cells at its end.
            entry->DataValue(j, 1) = band >= 0 && j < mine->GetRpmCount() ? mine->GetValue(j, band) : kMissing;
            const int expBand = BandOf(rpm, measured->GetOrder(i), gear, bands, exp);
            // The measured row is looked up by RPM value instead, because the measurement may have
            // other rows than the calculation.
            const int row = exp ? exp->GetRpmIndex(rpm) : -1;
            entry->DataValue(j, 0) = expBand >= 0 && row >= 0 ? exp->GetValue(row, expBand) : kMissing;
        }
        // The order takes the place of the RPM as the key of the entry.
        comparison->AddRpmData(order, entry);
    }
    return comparison;
}
