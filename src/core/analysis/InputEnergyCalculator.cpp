/*
 * Turns the measured functions of checked experiments into energies, one function per subsystem,
 * over RPM and band or, for kind 1, over RPM and order. Calculate checks the subsystem table
 * against the model, then that each subsystem has an experiment, then has RpmEnergy or OrderEnergy
 * do the work. Both square the measured values, scale them by the subsystem's factor, gather them
 * per cell over the experiments and average each cell. The subsystem table, RPM options and
 * measurement project must be set beforehand. Finished functions stay in m_results, which deletes
 * them unless TakeResults hands them over.
 */
#include "core/analysis/InputEnergyCalculator.h"

#include "core/analysis/AnalysisValues.h"
#include "core/analysis/ProgressDisplay.h"
#include "core/bands/GfxCalc.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "core/common/Statistics.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/AveExpData.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/modeldb/ModelData.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/RPMOptions.h"
#include "core/results/RpmManager.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {
// The texts this file shows.
constexpr UINT kCalculatingEnergyFor = 7459; // "Calculating Energy for [%s]..."
} // namespace

namespace {

using analysis_values::kKindEnergy;

// The first point equal to the RPM rounded to single precision, or -1.
int FindPoint(const std::vector<float>& points, double rpm)
{
    // The points are floats, so the RPM is narrowed to the same precision before the exact
    // compare. There is no tolerance: a row lying between two points gives -1 and its caller skips
    // it.
    const float r = static_cast<float>(rpm);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i] == r)
            return static_cast<int>(i);
    }
    return -1;
}

// Widening is exact, so the result's axis carries the very values FindPoint matched: a point of
// 1000.1 stays 1000.0999755859375 and does not return to 1000.1.
std::vector<double> Widen(const std::vector<float>& points)
{
    return std::vector<double>(points.begin(), points.end());
}

} // namespace

CInputEnergyCalculator::CInputEnergyCalculator() = default;

CInputEnergyCalculator::~CInputEnergyCalculator()
{
    m_results.Clear(TRUE);
}

// The list is copied and then emptied without deletion, so neither the destructor nor the next
// Calculate, which both clear with TRUE, can reach the elements. The caller owns them from here
// on.
CMElementList CInputEnergyCalculator::TakeResults()
{
    CMElementList out = m_results;
    m_results.Clear(FALSE);
    return out;
}

// A model set directly wins over the one of the measurement project's root; null when neither
// exists.
CModelData* CInputEnergyCalculator::Model() const
{
    if (m_pModel)
        return m_pModel;
    const IProjectRoot* root = m_pDaq ? m_pDaq->GetRoot() : nullptr;
    return root ? root->GetModelData() : nullptr;
}

// The subsystem's own checked experiments come first. Its mirror subsystem is asked only when
// there are none and m_nUseSymmetric is 1, so own and mirrored measurements are never mixed. The
// list is emptied on entry, which lets callers reuse one list for many names, and borrowed becomes
// true only when the mirror did supply experiments.
int CInputEnergyCalculator::Experiments(const QString& name, CMElementList& list, bool* borrowed) const
{
    list.Clear(FALSE);
    if (borrowed)
        *borrowed = false;
    if (!m_pDaq)
        return 0;
    if (m_pDaq->GetCheckedExperimentsFor(name, list) > 0 || m_nUseSymmetric != 1)
        return list.GetSize();
    QString mirror = name;
    if (!CGfxUtil::GetSymmetricSubsystem(mirror))
        return 0;
    m_pDaq->GetCheckedExperimentsFor(mirror, list);
    if (borrowed)
        *borrowed = list.GetSize() > 0;
    return list.GetSize();
}

// Multiplied by a squared measured value this gives an energy. Without a model it is 0, and then
// no value passes the positive test in the cell loops.
double CInputEnergyCalculator::EnergyFactor(const QString& name) const
{
    const CModelData* model = Model();
    return model ? CAveExpData::EnergyFactor(model->GetSubsystem(name, FALSE, TRUE)) : 0.0;
}

// Empty without a band set, in line with the band count of 0 that RpmEnergy uses then.
std::vector<double> CInputEnergyCalculator::BandCentres() const
{
    std::vector<double> centres;
    for (int b = 0; m_pBands && b < m_pBands->GetFreqCount(); ++b)
        centres.push_back(m_pBands->GetFreq(b));
    return centres;
}

// Method 2 averages levels instead of energies and overwrites the given values with their
// decibels, so a cell can be averaged only once.
double CInputEnergyCalculator::Average(std::vector<double>& values) const
{
    const int count = static_cast<int>(values.size());
    if (m_nMethod != 2)
        return AverageOrRobustValue(values.data(), count, m_nMethod);
    for (double& v : values)
        v = CGfxCalc::GetEnergyDecibel(v);
    // Back from level to energy: an averaged level of 20 dB gives 10^2 = 100.
    return std::pow(10.0, 0.1 * AverageOrRobustValue(values.data(), count, 2));
}

// ---------------------------------------------------------------- checks

int CInputEnergyCalculator::CheckMeasurements()
{
    if (!m_pSubsystems)
        return 0;
    bool ok = true;
    int listed = 0;
    QString names;
    CMElementList experiments;
    for (int i = 0; i < m_pSubsystems->GetCount(); ++i) {
        const QString& name = (*m_pSubsystems)[i];
        if (Experiments(name, experiments) > 0)
            continue;
        ok = false;
        // Without a report the first unmeasured subsystem settles the answer; the loop goes on
        // only to gather names for the message.
        if (m_nReport != 1)
            break;
        // Tested before a name is added, so the dots appear only when at least one more unmeasured
        // subsystem exists than the list may show.
        if (listed == kMaxListedNames) {
            names += QStringLiteral("...");
            break;
        }
        names += name + QLatin1Char('\n');
        ++listed;
    }
    if (!ok && m_nReport == 1)
        AfxMessageBox(FormatResString(InputEnergyIds::Unmeasured, {names}), MB_OK);
    return ok ? 1 : 0;
}

int CInputEnergyCalculator::Calculate()
{
    // Done ahead of the checks, so a refused run leaves no results of an earlier one behind.
    m_results.Clear(TRUE);
    if (!m_pSubsystems || !m_pRPMOptions)
        return 0;
    // Every subsystem needs its mass or volume: a table naming one the model
    // does not hold is refused before anything is calculated.
    const CModelData* model = Model();
    for (int i = 0; i < m_pSubsystems->GetCount(); ++i) {
        const QString& name = (*m_pSubsystems)[i];
        if (!model) {
            AfxMessageBox(FormatResString(ModelDbIds::SubsystemNotInModel, {name}), MB_OK | MB_ICONWARNING);
            return 0;
        }
        if (!model->GetSubsystem(name, TRUE, TRUE))
            return 0;
    }
    if (!CheckMeasurements())
        return 0;
    return CalculateEnergies(m_results) > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- energies

int CInputEnergyCalculator::CalculateEnergies(CMElementList& out)
{
    // All or nothing: the functions gather in a local list and reach the caller's only when every
    // subsystem succeeded. An empty table also returns 0, which Calculate passes on as failure.
    if (!m_pSubsystems || !m_pRPMOptions)
        return 0;
    const int count = m_pSubsystems->GetCount();
    CProgressDisplay progress(count);
    CMElementList made;
    CMElementList experiments;
    for (int i = 0; i < count; ++i) {
        const QString& name = (*m_pSubsystems)[i];
        progress.SetText(FormatResString(kCalculatingEnergyFor, {name}));
        // The count also guards the project pointer: without a project it is 0, so RpmEnergy and
        // OrderEnergy can use m_pDaq untested.
        Experiments(name, experiments);
        CMElement* result = nullptr;
        if (experiments.GetSize() > 0)
            result = m_nKind == 1 ? static_cast<CMElement*>(OrderEnergy(name, experiments))
                                  : static_cast<CMElement*>(RpmEnergy(name, experiments));
        if (!result) {
            made.Clear(TRUE);
            return 0;
        }
        made.Add(result);
        progress.Step();
    }
    out.Append(made);
    return made.GetSize();
}

CZuRpmFunc* CInputEnergyCalculator::RpmEnergy(const QString& name, const CMElementList& experiments)
{
    std::vector<float> points;
    m_pRPMOptions->GetRpmPointsFloat(points);
    const int bands = m_pBands ? m_pBands->GetFreqCount() : 0;
    const std::size_t pointCount = points.size();
    // One list of energies per point and band, stored point by point: with 10 bands, point 2 and
    // band 3 share cell 2 * 10 + 3 = 23.
    std::vector<std::vector<double>> cells(pointCount * static_cast<std::size_t>(bands));
    const double k = EnergyFactor(name);
    // Rows count only where their RPM equals a point exactly, so external data is first brought
    // onto the points of the range.
    const bool resample = m_pDaq->GetKind() == ElementKind::ExternalDaqProject
                          && m_pRPMOptions->GetMode() == CRPMOptions::kRangeMode;

    for (CMElement* e : experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(e);
        const CZuRpmFunc* measured = experiment ? experiment->GetFirstSubsystemRpmFunc() : nullptr;
        if (!measured) {
            AfxMessageBox(InputEnergyIds::NoAverage, MB_OK);
            return nullptr;
        }
        // Owns the resampled copy for this pass of the loop; measured points into it until the row
        // loop is done.
        std::unique_ptr<CZuRpmFunc> resampled;
        if (resample) {
            resampled.reset(CRpmManager(*m_pRPMOptions).ResampleRpmFunc(*measured));
            measured = resampled.get();
        }
        // Bands are paired by index, not by centre frequency, and surplus bands on either side are
        // ignored.
        const int used = std::min(measured->GetFreqCount(), bands);
        for (int row = 0; row < measured->GetRpmCount(); ++row) {
            const int p = FindPoint(points, measured->GetRpm(row));
            if (p < 0)
                continue;
            for (int b = 0; b < used; ++b) {
                const double x = measured->GetValue(row, b);
                const double energy = x * x * k;
                // Zeros are left out of the average, not counted as silence: energies 4, 0 and 2
                // are averaged as two values. A NaN fails the test as well.
                if (energy > 0.0)
                    cells[static_cast<std::size_t>(p) * static_cast<std::size_t>(bands) + static_cast<std::size_t>(b)]
                        .push_back(energy);
            }
        }
    }

    // Created only after all experiments were read, so the early return above has nothing to free.
    CZuRpmFunc* result = CZuRpmFunc::CreateRpmFunc(name, kKindEnergy, nullptr, name, BandCentres(), Widen(points));
    if (!result)
        return nullptr;
    for (std::size_t p = 0; p < pointCount; ++p) {
        for (int b = 0; b < bands; ++b) {
            std::vector<double>& values = cells[p * static_cast<std::size_t>(bands) + static_cast<std::size_t>(b)];
            if (!values.empty())
                result->DataValue(static_cast<int>(p), b) = Average(values);
        }
    }
    ApplyMovingAverage(*result);
    return result;
}

// Applies only in RPM mode 0 with a positive width and step; the negated compares turn away NaN
// too. The window half-width in rows is the width over the step, cut to a whole number: 100 RPM at
// a step of 30 gives 3.
void CInputEnergyCalculator::ApplyMovingAverage(CZuRpmFunc& result) const
{
    if (!m_pDaq || m_pDaq->GetDAQConfig()->GetRpmMode() != 0 || !(m_fAverageWidth > 0.0f))
        return;
    const double step = m_pRPMOptions->GetRpmStep();
    if (!(step > 0.0))
        return;
    const int rows = result.GetRpmCount();
    const double half = std::trunc(static_cast<double>(m_fAverageWidth) / step);
    // 2n rows are trimmed: at 2n = rows nothing would be left.
    if (!(2.0 * half < rows))
        return;
    // Converted only after the compare with the row count, which keeps a huge ratio from
    // overflowing the int.
    const int n = static_cast<int>(half);
    const int bands = result.GetFreqCount();
    result.SetAxisMode(1);
    result.SetAverageWidth(n);
    // Smoothed values wait in a buffer, since writing them back at once would feed them into the
    // averages of the following rows. Note that GetAveragedValue takes the band first, DataValue
    // the row.
    std::vector<double> smoothed(static_cast<std::size_t>(rows) * static_cast<std::size_t>(bands));
    for (int r = 0; r < rows; ++r)
        for (int b = 0; b < bands; ++b)
            smoothed[static_cast<std::size_t>(r) * static_cast<std::size_t>(bands) + static_cast<std::size_t>(b)] =
                result.GetAveragedValue(b, r);
    for (int r = 0; r < rows; ++r)
        for (int b = 0; b < bands; ++b)
            result.DataValue(r, b) =
                smoothed[static_cast<std::size_t>(r) * static_cast<std::size_t>(bands) + static_cast<std::size_t>(b)];
    // The end rows, whose window is incomplete, are dropped, the tail first because removing the
    // head would shift its index. With 10 rows and n = 3, rows 7 to 9 go, then 0 to 2, leaving 4.
    result.RemoveRpmData(rows - n, n);
    result.RemoveRpmData(0, n);
}

// The counterpart of RpmEnergy with orders in place of bands; no moving average follows here.
COTMultiVecFunc* CInputEnergyCalculator::OrderEnergy(const QString& name, const CMElementList& experiments)
{
    std::vector<float> points;
    m_pRPMOptions->GetRpmPointsFloat(points);
    const int orders = m_orders.GetSize();
    const std::size_t pointCount = points.size();
    std::vector<std::vector<double>> cells(pointCount * static_cast<std::size_t>(orders));
    const double k = EnergyFactor(name);
    const bool resample = m_pDaq->GetKind() == ElementKind::ExternalDaqProject
                          && m_pRPMOptions->GetMode() == CRPMOptions::kRangeMode;

    for (CMElement* e : experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(e);
        const CMultiVectorFunction* measured = experiment ? experiment->FindFirstSubsystemMultiVector() : nullptr;
        if (!measured) {
            AfxMessageBox(InputEnergyIds::NoAverage, MB_OK);
            return nullptr;
        }
        std::unique_ptr<CMultiVectorFunction> resampled;
        if (resample) {
            resampled.reset(CRpmManager(*m_pRPMOptions).ResampleMultiVecFunc(*measured));
            measured = resampled.get();
        }
        // Column j of the measurement is taken as entry j of the order list: the pairing is by
        // position alone.
        const int used = std::min(measured->GetSubsystemCount(), orders);
        for (int row = 0; row < measured->GetDataCount(); ++row) {
            const int p = FindPoint(points, measured->DataIndex(row));
            if (p < 0)
                continue;
            for (int j = 0; j < used; ++j) {
                const double x = measured->DataValue(row, j);
                const double energy = x * x * k;
                if (energy > 0.0)
                    cells[static_cast<std::size_t>(p) * static_cast<std::size_t>(orders) + static_cast<std::size_t>(j)]
                        .push_back(energy);
            }
        }
    }

    // The axis takes the double-precision points, while the cells were filled by the float ones;
    // the index test below keeps the cell access in range should the two lists differ in length.
    std::vector<double> rpms;
    m_pRPMOptions->GetRpmPoints(rpms);
    auto* columns = new CZuSubsystemTable;
    for (int j = 0; j < orders; ++j)
        columns->Add(FormatResString(InputEnergyIds::OrderName, {m_orders[j]}));
    auto* result = new COTMultiVecFunc(name, columns, static_cast<int>(rpms.size()), nullptr, kKindEnergy);
    result->SetSubsystemName(name);
    result->SetOrderList(m_orders);
    for (std::size_t p = 0; p < rpms.size(); ++p) {
        result->DataIndex(static_cast<int>(p)) = rpms[p];
        for (int j = 0; j < orders; ++j) {
            // A cell without a positive energy is written as 0.
            double value = 0.0;
            if (p < pointCount) {
                std::vector<double>& values = cells[p * static_cast<std::size_t>(orders) + static_cast<std::size_t>(j)];
                if (!values.empty())
                    value = Average(values);
            }
            result->DataValue(static_cast<int>(p), j) = value;
        }
    }
    return result;
}

// Makes functions of the same form as the calculated ones without consulting model or experiments.
// They go straight into the caller's list, and the number made is returned.
int CInputEnergyCalculator::CreateEmptyResults(CMElementList& out)
{
    if (!m_pSubsystems || !m_pRPMOptions)
        return 0;
    std::vector<double> rpms;
    m_pRPMOptions->GetRpmPoints(rpms);
    int made = 0;
    for (int i = 0; i < m_pSubsystems->GetCount(); ++i) {
        const QString& name = (*m_pSubsystems)[i];
        if (m_nKind == 1) {
            auto* columns = new CZuSubsystemTable;
            for (int j = 0; j < m_orders.GetSize(); ++j)
                columns->Add(FormatResString(InputEnergyIds::OrderName, {m_orders[j]}));
            auto* f = new COTMultiVecFunc(name, columns, static_cast<int>(rpms.size()), nullptr, kKindEnergy);
            f->SetSubsystemName(name);
            f->SetOrderList(m_orders);
            for (std::size_t p = 0; p < rpms.size(); ++p) {
                f->DataIndex(static_cast<int>(p)) = rpms[p];
                for (int j = 0; j < m_orders.GetSize(); ++j)
                    f->DataValue(static_cast<int>(p), j) = 0.0;
            }
            out.Add(f);
        } else {
            std::vector<float> points;
            m_pRPMOptions->GetRpmPointsFloat(points);
            out.Add(CZuRpmFunc::CreateRpmFunc(name, kKindEnergy, nullptr, name, BandCentres(), Widen(points)));
        }
        ++made;
    }
    return made;
}
