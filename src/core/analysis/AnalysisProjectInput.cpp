// The input calculations of an analysis project: measured energies into the
// input-energy folder, identified powers into the input-power folder.
#include "core/analysis/AnalysisProject.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/InputEnergyCalculator.h"
#include "core/analysis/InputPowerCalculator.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqProject.h"
#include "core/model/HSEAOptions.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"

#include <cmath>
#include <vector>

namespace {

// Removes, last first, the subsystems the folder already holds a function of.
template <class Folder>
void RemoveHeld(CZuSubsystemTable& table, const Folder& folder)
{
    // Counting down keeps the indices still to visit valid, because a removal shifts only the
    // entries behind i.
    for (int i = table.GetCount() - 1; i >= 0; --i) {
        if (folder.FindBySubsystem(table[i]))
            table.RemoveAt(i);
    }
}

// A value an input power can be identified from.
bool HoldsValue(double v)
{
    // Infinity is how a result that cannot be given is marked, so the finite test rejects it along
    // with NaN; zero counts as no value too.
    return std::isfinite(v) && v != 0.0;
}

} // namespace

// One RPM point is enough to pass. The two failures differ only in their message, chosen by
// whether the points come from a list or from a range.
CoreStatus CAnalysisProject::CheckRpmPoints() const
{
    std::vector<double> points;
    if (m_pRPMOptions->GetRpmPoints(points) > 0)
        return {};
    if (m_pRPMOptions->GetMode() == CRPMOptions::kListMode)
        return CoreStatus::Failed(AnalysisIds::NoRpmInList, {GetName()}).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
    return CoreStatus::Failed(AnalysisIds::NoRpmInRange,
                              {GetName(), m_pRPMOptions->GetEndRpm(), m_pRPMOptions->GetStartRpm()})
        .WithBoxType(MB_OK | MB_ICONEXCLAMATION);
}

// Passes at the first usable cell in the folder. No folder, an empty one, or one holding only
// other classes of function ends in the same failure as a folder full of zeros.
CoreStatus CAnalysisProject::CheckInputEnergyValues() const
{
    if (const CInputEnergyFolder* folder = FindInputEnergyFolder()) {
        for (int i = 0; i < folder->GetChildCount(); ++i) {
            const CMElement* e = folder->GetChild(i);
            if (const auto* f = dynamic_cast<const CZuRpmFunc*>(e)) {
                for (int r = 0; r < f->GetRpmCount(); ++r)
                    for (int b = 0; b < f->GetFreqCount(); ++b)
                        if (HoldsValue(f->GetValue(r, b)))
                            return {};
            } else if (const auto* m = dynamic_cast<const CMultiVectorFunction*>(e)) {
                for (int r = 0; r < m->GetDataCount(); ++r)
                    for (int c = 0; c < m->GetSubsystemCount(); ++c)
                        if (HoldsValue(m->DataValue(r, c)))
                            return {};
            }
        }
    }
    return CoreStatus::Failed(AnalysisIds::NoInputEnergyValue, {GetName()}).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
}

// The energies come first because the power step reads them from the energy folder. Without a DAQ
// project the energy step is skipped and the powers are made from the energies already there.
int CAnalysisProject::CalcInputIdentification(const CZuSubsystemTable& subsystems, int redoAll, int revise)
{
    if (GetDAQProject() && !CalcInputEnergy(subsystems, redoAll))
        return 0;
    return CalcInputPower(&subsystems, redoAll, revise) ? 1 : 0;
}

int CAnalysisProject::CalcInputEnergy(const CZuSubsystemTable& subsystems, int redoAll)
{
    CInputEnergyFolder* folder = FindInputEnergyFolder();
    if (!folder)
        folder = CreateInputEnergyFolder();
    // A copy, because the held subsystems are taken out of it while the caller's table has to stay
    // complete for the power step.
    CZuSubsystemTable table = subsystems;
    // Only redoAll equal to 1 recalculates what exists. With A, B and C asked for and B already
    // held, only A and C go on.
    if (redoAll != 1)
        RemoveHeld(table, *folder);
    // Nothing left to do counts as success. Returning here also leaves the RPM range below as it
    // is.
    if (table.GetCount() == 0)
        return 1;

    CDaqProject* daq = GetDAQProject();
    CHSEAOptions* options = GetRoot() ? GetRoot()->GetHSEAOptions() : nullptr;
    CInputEnergyCalculator calculator;
    calculator.SetReportProblems(1);
    calculator.SetDaqProject(daq);
    calculator.SetModelData(GetRoot() ? GetRoot()->GetModelData() : nullptr);
    calculator.SetRPMOptions(m_pRPMOptions.get());
    calculator.SetSubsystems(&table);
    calculator.SetAveragingMethod(options ? options->GetAveragingMode() : CHSEAOptions::kDefaultAveragingMode);
    calculator.SetUseSymmetricSubsystem(m_pIEOptions->GetUseSymmetricSubsystem());
    calculator.SetMovingAverageWidth(m_pIEOptions->GetMovingAverageWidth());
    calculator.SetAnalysisKind(m_nProjectType);
    calculator.SetOrders(m_orders);
    calculator.SetBandSet(GetOctaveManager());
    // A failed calculation returns before any result is added and before the RPM range moves.
    if (!calculator.Calculate())
        return 0;
    CMElementList results = calculator.TakeResults();
    folder->AddResults(results);

    // The RPM points that survive the moving average of the energies: the
    // range moves under the same condition that trimmed them (2k below the
    // point count), so that range and energies keep the same rows.
    const float width = m_pIEOptions->GetMovingAverageWidth();
    const float step = m_pRPMOptions->GetRpmStep();
    // The step test also guards the division below.
    if (daq && daq->GetDAQConfig()->GetRpmMode() == 0 && width > 0.0f && step > 0.0f
        && m_nProjectType == kRpmAnalysis) {
        std::vector<float> points;
        const int n = m_pRPMOptions->GetRpmPointsFloat(points);
        // Number of points lost at each end, rounded down: width 50 at step 20 gives 2.5, so k is
        // 2. It stays a double until the test has passed, so a huge ratio is never cast to int.
        const double k = std::trunc(static_cast<double>(width) / step);
        // With 10 points and k = 2, 4 < 10 holds and the range becomes points[2] to points[7], six
        // points. The test keeps both indices inside the array and the start no later than the
        // end; with no points it fails even for k = 0.
        if (2.0 * k < n) {
            const int kk = static_cast<int>(k);
            // The points were copied out beforehand, so changing the start does not affect the
            // value read for the end.
            m_pRPMOptions->SetStartRpm(points[static_cast<std::size_t>(kk)]);
            m_pRPMOptions->SetEndRpm(points[static_cast<std::size_t>(n - 1 - kk)]);
        }
    }
    return 1;
}

// Needs the energy folder and gives 0 without it. A null table stands for the subsystems the
// energy folder lists; a given table is copied, so the caller's stays untouched.
int CAnalysisProject::CalcInputPower(const CZuSubsystemTable* subsystems, int redoAll, int revise)
{
    CInputEnergyFolder* energies = FindInputEnergyFolder();
    if (!energies)
        return 0;
    CInputPowerFolder* folder = FindInputPowerFolder();
    if (!folder)
        folder = CreateInputPowerFolder();
    CZuSubsystemTable table;
    if (subsystems)
        table = *subsystems;
    else
        energies->GetSubsystems(table);
    if (redoAll != 1)
        RemoveHeld(table, *folder);
    if (table.GetCount() == 0)
        return 1;

    CMElementList functions;
    energies->GetFunctions(table, functions);
    // Every subsystem needs its measured energy.
    for (int i = 0; i < table.GetCount(); ++i) {
        // One subsystem without energy rejects the whole request before the calculator runs, so no
        // partial set of powers is made.
        if (!energies->FindBySubsystem(table[i]))
            return 0;
    }
    // The first function decides the kind for the whole run, so the functions passed together have
    // to be of one class.
    int kind = CInputPowerCalculator::kOtherFunctions;
    if (dynamic_cast<CZuRpmFunc*>(functions[0]))
        kind = CInputPowerCalculator::kRpmFunctions;
    else if (dynamic_cast<CMultiVectorFunction*>(functions[0]))
        kind = CInputPowerCalculator::kOrderFunctions;
    CInputPowerCalculator calculator(this);
    calculator.SetInputEnergies(functions);
    calculator.SetModelData(GetModelData());
    calculator.SetFunctionKind(kind);
    calculator.SetGearFactor(GetGearFactor());
    calculator.SetBandSet(GetOctaveManager());
    calculator.SetRevise(revise);
    return calculator.Calculate();
}

// Makes result functions without measured content for the given subsystems. That is why the
// calculator gets no DAQ project, averaging method or model data here, only what shapes the
// functions: RPM options, analysis kind, orders and bands.
void CAnalysisProject::CalcInputEnergyFromExternalData(const CZuSubsystemTable& subsystems)
{
    CInputEnergyFolder* folder = FindInputEnergyFolder();
    if (!folder)
        folder = CreateInputEnergyFolder();
    if (subsystems.GetCount() == 0)
        return;
    CInputEnergyCalculator calculator;
    calculator.SetReportProblems(1);
    calculator.SetRPMOptions(m_pRPMOptions.get());
    calculator.SetSubsystems(&subsystems);
    calculator.SetAnalysisKind(m_nProjectType);
    calculator.SetOrders(m_orders);
    calculator.SetBandSet(GetOctaveManager());
    CMElementList results;
    calculator.CreateEmptyResults(results);
    folder->AddResults(results);
}
