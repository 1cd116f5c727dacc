/*
 * Combines the measured results of checked experiments into one RPM table, order-tracking function
 * or energy spectrum for a subsystem. The non-static averages first collect the experiments, then
 * gather the values of one cell across them and hand these to Average, with the method read from
 * the project root. The RPM average goes through ChooseRpmOptions, which may prompt and write to
 * the DAQ configuration; the order-tracking average refuses differing grids instead. SetProject
 * has to come first, since without a project these averages return null or FALSE.
 */
#include "core/measurement/AveExpData.h"

#include "core/measurement/RpmSettingPrompt.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/RpmManager.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/bands/OctaveManager.h"
#include "core/common/BandHelpers.h"
#include "core/common/Statistics.h"
#include "core/elements/ZuFunc.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/results/RPMOptions.h"
#include "core/model/HSEAOptions.h"
#include "core/modeldb/ModelData.h"
#include "platform/Format.h"
#include "platform/UiSink.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <utility>

namespace {
// An empty result cell holds 0, so a function that is itself an average can be averaged again
// without its gaps pulling the level down. Infinity passes this test; Average turns a non-finite
// outcome into 0.
bool Counts(double v)
{
    return v != 0.0 && !std::isnan(v);
}

// Gives an empty list for a null manager, which leads to a result without columns rather than a
// failure.
std::vector<double> BandCentres(const COctaveManagerEx* bands)
{
    std::vector<double> centres;
    for (int i = 0; bands && i < bands->GetFreqCount(); ++i)
        centres.push_back(bands->GetFreq(i));
    return centres;
}
} // namespace

// Example: a cavity of volume 50 gives 50 / 142355.29, about 0.000351, while a shell of mass 50
// gives 50. The type code picks the branch and the cast confirms it, so a subsystem whose class
// does not fit its code gets 0 and contributes no energy.
double CAveExpData::EnergyFactor(const CModelSubsystem* subsystem)
{
    if (!subsystem)
        return 0.0;
    if (subsystem->GetType() > 4) {
        const auto* cavity = dynamic_cast<const CModelCavity*>(subsystem);
        return cavity ? cavity->m_dVolume / kAirImpedanceFactor : 0.0;
    }
    const auto* shell = dynamic_cast<const CModelShell*>(subsystem);
    return shell ? shell->m_dMass : 0.0;
}

CAveExpData::CAveExpData() = default;

CAveExpData::~CAveExpData() = default;

int CAveExpData::GetAveragingMethod() const
{
    IProjectRoot* root = m_pProject ? m_pProject->GetRoot() : nullptr;
    return root ? root->GetHSEAOptions()->GetAveragingMode() : CHSEAOptions::kDefaultAveragingMode;
}

// Takes the values by value, so callers can move their scratch list in. No values and a non-finite
// average both give 0, which Counts later reads as "no value".
double CAveExpData::Average(std::vector<double> values, int method)
{
    if (values.empty())
        return 0.0;
    const double v = RmsOrDecibelRobustValue(values.data(), static_cast<int>(values.size()), method);
    return std::isfinite(v) ? v : 0.0;
}

// A given group decides alone, and the project is then not consulted. A nonzero count therefore
// does not prove that a project is set, which is why the callers test m_pProject as well.
int CAveExpData::CollectExperiments(const QString& subsystem, CVARNOExp* group, CMElementList& list) const
{
    list.Clear(FALSE);
    if (group)
        return group->GetCheckedExperiments(list);
    return m_pProject ? m_pProject->GetCheckedExperimentsWithSubsystem(subsystem, list) : 0;
}

bool CAveExpData::HasCommonGrid(const CMElementList& experiments, const QString& subsystem,
                                const CZuRpmFunc** first) const
{
    const CZuRpmFunc* reference = nullptr;
    for (CMElement* e : experiments) {
        const auto* experiment = dynamic_cast<const CDAQExperiment*>(e);
        const CZuRpmFunc* f = experiment ? experiment->FindRpmFunc(subsystem) : nullptr;
        if (!f)
            continue;
        if (!reference) {
            reference = f;
            continue;
        }
        if (f->GetRpmArray() != reference->GetRpmArray() || f->GetFreqArray() != reference->GetFreqArray())
            return false;
    }
    if (first)
        *first = reference;
    return reference != nullptr;
}

const CRPMOptions* CAveExpData::ChooseRpmOptions(const CMElementList& experiments, const QString& subsystem,
                                                BOOL interactive, const CRPMOptions* options)
{
    // Options from the caller win outright: they are not copied into m_pRpmOptions, and neither
    // the grid nor the configuration is looked at.
    if (options)
        return options;
    CDAQConfig* config = m_pProject->GetDAQConfig();
    const CZuRpmFunc* first = nullptr;
    auto made = std::make_unique<CRPMOptions>();
    if (HasCommonGrid(experiments, subsystem, &first)) {
        // Mode 0 takes the measured rows as the points, so rows at 1000, 1500 and 2000 give a list
        // of those three. Mode 1 gives the single fixed RPM of the configuration.
        if (config->GetRpmMode() == 0) {
            made->SetMode(CRPMOptions::kListMode);
            for (double rpm : first->GetRpmArray())
                made->GetRpmList().Add(static_cast<float>(rpm));
        } else if (config->GetRpmMode() == 1) {
            made->SetMode(CRPMOptions::kListMode);
            made->GetRpmList().Add(static_cast<float>(config->GetFixedRpm()));
        }
    } else {
        // HasCommonGrid leaves first null both when no function exists and when the grids differ,
        // so the experiments are scanned again to tell the cases apart. Only differing grids are
        // worth a question to the user.
        if (!first) {
            // No experiment has a function of the subsystem, or they differ.
            bool any = false;
            for (CMElement* e : experiments)
                if (auto* x = dynamic_cast<CDAQExperiment*>(e); x && x->FindRpmFunc(subsystem))
                    any = true;
            if (!any)
                return nullptr;
        }
        if (!interactive)
            return nullptr;
        // The prompt starts from the configuration's present settings: the fixed RPM as a list of
        // one in mode 1, otherwise start, end and step as a range.
        if (config->GetRpmMode() == 1) {
            made->SetMode(CRPMOptions::kListMode);
            made->GetRpmList().Add(static_cast<float>(config->GetFixedRpm()));
        } else {
            made->SetMode(CRPMOptions::kRangeMode);
            made->SetStartRpm(static_cast<float>(config->GetStartRpm()));
            made->SetEndRpm(static_cast<float>(config->GetEndRpm()));
            made->SetRpmStep(static_cast<float>(config->GetRpmStep()));
        }
        // The prompt edits the options in place. Without an installed prompt, or when it is
        // declined, the configuration is still untouched at this point, so returning null leaves
        // no trace.
        if (!GetRpmSettingPrompt() || !GetRpmSettingPrompt()(*made))
            return nullptr;
        // The old values are kept because the setters below run even when nothing was edited. The
        // configuration stores whole numbers, so an entered 1000.5 is written back as 1000 and
        // compares equal to an earlier 1000.
        const int before[4] = {config->GetStartRpm(), config->GetEndRpm(), config->GetRpmStep(), config->GetFixedRpm()};
        if (config->GetRpmMode() == 0) {
            config->SetStartRpm(static_cast<int>(made->GetStartRpm()));
            config->SetEndRpm(static_cast<int>(made->GetEndRpm()));
            config->SetRpmStep(static_cast<int>(made->GetRpmStep()));
        } else if (config->GetRpmMode() == 1 && made->GetRpmList().GetSize() > 0) {
            config->SetFixedRpm(static_cast<int>(made->GetRpmList().GetAt(0)));
        }
        // An OK that kept the settings leaves the project unmodified.
        const int after[4] = {config->GetStartRpm(), config->GetEndRpm(), config->GetRpmStep(), config->GetFixedRpm()};
        if (!std::equal(std::begin(before), std::end(before), std::begin(after)))
            if (IProjectDocument* doc = OpenProjectDocument())
                doc->SetModifiedFlag(TRUE);
    }
    // The member owns the options and the caller only borrows them. The next call that makes
    // options destroys these, so the returned pointer must not be kept beyond the current average.
    m_pRpmOptions = std::move(made);
    return m_pRpmOptions.get();
}

CZuRpmFunc* CAveExpData::AverageOnRpmPoints(const std::vector<const CZuRpmFunc*>& functions,
                                            const CRPMOptions& options, const std::vector<double>& bandCentres,
                                            int method, const QString& subsystem, CMElement* parent)
{
    // The functions to average: resampled onto a range, else as they are.
    std::vector<std::unique_ptr<CZuRpmFunc>> resampled;
    // Runs parallel to measured: both get one entry per non-null function, so index k names the
    // same function in each. The resampled list owns the temporary copies and has to outlive the
    // reads through this one.
    std::vector<const CZuRpmFunc*> sources;
    // The RPMs each source measured: a point of a range outside them has no
    // level of that source (the resampling would give it an end row's).
    std::vector<std::pair<double, double>> measured;
    for (const CZuRpmFunc* f : functions) {
        if (!f)
            continue;
        const std::vector<double>& rpms = f->GetRpmArray();
        // A function without rows gets the interval 0 to -1, which contains no RPM, so in range
        // mode it is left out at every point.
        measured.emplace_back(rpms.empty() ? 0.0 : *std::min_element(rpms.begin(), rpms.end()),
                              rpms.empty() ? -1.0 : *std::max_element(rpms.begin(), rpms.end()));
        if (options.GetMode() == CRPMOptions::kRangeMode) {
            resampled.emplace_back(CRpmManager(options).ResampleRpmFunc(*f));
            sources.push_back(resampled.back().get());
        } else {
            sources.push_back(f);
        }
    }
    if (sources.empty())
        return nullptr;
    // The first source sets the extent for all. In range mode the sources were resampled with the
    // same options; otherwise the caller must pass functions on one grid, because cells are
    // matched by index and not by RPM or frequency.
    const int rows = sources.front()->GetRpmCount();
    const int freqs = sources.front()->GetFreqCount();

    const int bandCount = static_cast<int>(bandCentres.size());
    auto* result = new CZuRpmFunc(subsystem, bandCount, parent, ElementKind::BandResponse);
    result->SetSubsystemName(subsystem);
    result->SetAxisMode(0);
    for (int i = 0; i < bandCount; ++i)
        result->IndexValue(i) = bandCentres[static_cast<std::size_t>(i)];
    // The rows are created before any value is written, since DataValue below addresses existing
    // rows. Each row carries its own copy of the band centres and is named after its RPM, for
    // example "1500.00".
    std::vector<double> points;
    options.GetRpmPoints(points);
    for (double rpm : points) {
        auto* row = new CZuFunc(Sprintf(QStringLiteral("%.2f"), {rpm}), bandCount, nullptr, -1);
        for (int i = 0; i < bandCount; ++i)
            row->DataIndex(i) = bandCentres[static_cast<std::size_t>(i)];
        result->AddRpmData(rpm, row);
    }
    for (int i = 0; i < rows && i < result->GetRpmCount(); ++i) {
        for (int j = 0; j < freqs && j < bandCount; ++j) {
            std::vector<double> values;
            for (std::size_t k = 0; k < sources.size(); ++k) {
                const CZuRpmFunc* f = sources[k];
                const double rpm = result->GetRpm(i);
                // Example: with points from 1000 to 3000 in steps of 500 and a source measured
                // from 1500 to 2500, that source is left out at 1000 and 3000. The other sources
                // alone then form the average there, and if none covers the point the cell is 0.
                if (options.GetMode() == CRPMOptions::kRangeMode &&
                    (rpm < measured[k].first || rpm > measured[k].second))
                    continue;
                if (i < f->GetRpmCount() && j < f->GetFreqCount()) {
                    const double v = f->GetValue(i, j);
                    if (Counts(v))
                        values.push_back(v);
                }
            }
            result->DataValue(i, j) = Average(std::move(values), method);
        }
    }
    return result;
}

CZuRpmFunc* CAveExpData::AverageRpmFunctions(const QString& subsystem, CVARNOExp* group, BOOL interactive,
                                             const CRPMOptions* options)
{
    CMElementList experiments;
    // The message appears only for an interactive caller; the later refusals in this method return
    // null silently.
    if (CollectExperiments(subsystem, group, experiments) == 0 || !m_pProject) {
        if (interactive)
            AfxMessageBox(MeasurementIds::NoCheckedMeasurement);
        return nullptr;
    }
    // The count check above makes entry 0 valid. Only the first experiment has to list the
    // subsystem; later ones without a function of it are simply passed over.
    const auto* firstExperiment = dynamic_cast<const CDAQExperiment*>(experiments[0]);
    if (!firstExperiment || firstExperiment->FindSubsystemIndex(subsystem) < 0)
        return nullptr;
    options = ChooseRpmOptions(experiments, subsystem, interactive, options);
    if (!options)
        return nullptr;
    std::vector<const CZuRpmFunc*> functions;
    for (CMElement* e : experiments) {
        const auto* experiment = dynamic_cast<const CDAQExperiment*>(e);
        if (const CZuRpmFunc* f = experiment ? experiment->FindRpmFunc(subsystem) : nullptr)
            functions.push_back(f);
    }
    return AverageOnRpmPoints(functions, *options, BandCentres(m_pProject->GetOctaveManagerEx()), GetAveragingMethod(),
                              subsystem, m_pProject);
}

// Averages order by order: the value of row i and order k is averaged over the experiments and
// placed in the band where that order falls at that RPM. The RPM functions serve only to check
// that the experiments share their rows.
CZuOTFunc* CAveExpData::AverageOTFunctions(const QString& subsystem, CVARNOExp* group, BOOL interactive)
{
    CMElementList experiments;
    if (CollectExperiments(subsystem, group, experiments) == 0 || !m_pProject) {
        if (interactive)
            AfxMessageBox(MeasurementIds::NoCheckedMeasurement);
        return nullptr;
    }
    const auto* firstExperiment = dynamic_cast<const CDAQExperiment*>(experiments[0]);
    if (!firstExperiment || firstExperiment->FindSubsystemIndex(subsystem) < 0)
        return nullptr;
    if (!HasCommonGrid(experiments, subsystem, nullptr)) {
        // Rows can only differ when some experiment has a function.
        bool any = false;
        for (CMElement* e : experiments)
            if (const auto* x = dynamic_cast<const CDAQExperiment*>(e); x && x->FindRpmFunc(subsystem))
                any = true;
        if (interactive && any)
            AfxMessageBox(MeasurementIds::RpmRowsDiffer);
        return nullptr;
    }
    std::vector<const CMultiVectorFunction*> functions;
    for (CMElement* e : experiments)
        if (const auto* x = dynamic_cast<const CDAQExperiment*>(e))
            if (const CMultiVectorFunction* f = x->FindMultiVectorFunction(subsystem))
                functions.push_back(f);
    if (functions.empty())
        return nullptr;
    // The orders are read from the first function and applied to all by index. If it is not an
    // order-tracking function the list is empty, and the fill loop below writes nothing.
    const auto* first = dynamic_cast<const COTMultiVecFunc*>(functions.front());
    const COrderList orders = first ? first->GetOrderList() : COrderList();
    const int points = functions.front()->GetDataCount();

    // The row spacing is taken from the first two rows. Example: rows 1000, 1050 and 1100 give
    // step 50 and the points 1000, 1050 and 1100, the end included. A single row, or a step that
    // is not positive, gives just the start, which also keeps the loop below from running forever.
    const int step = points >= 2 ? static_cast<int>(functions.front()->DataIndex(1) - functions.front()->DataIndex(0)) : 0;
    std::vector<double> rpms;
    if (points > 0) {
        const double start = functions.front()->DataIndex(0);
        const double end = functions.front()->DataIndex(points - 1);
        if (step <= 0) {
            rpms.push_back(start);
        } else {
            for (double rpm = start; rpm <= end; rpm += step)
                rpms.push_back(rpm);
        }
    }
    COctaveManagerEx* bands = m_pProject->GetOctaveManagerEx();
    const std::vector<double> centres = BandCentres(bands);
    const float gear = m_pProject->GetDAQConfig()->GetGearCount();
    CZuOTFunc* result = CZuOTFunc::CreateOTFunc(subsystem, ElementKind::BandResponse, m_pProject, subsystem,
                                                centres.data(), static_cast<int>(centres.size()), rpms.data(),
                                                static_cast<int>(rpms.size()), orders, gear);
    if (!result)
        return nullptr;
    const int method = GetAveragingMethod();
    for (int k = 0; k < orders.GetSize() && k < result->GetOrderCount(); ++k) {
        CZuRpmFunc* table = result->GetRpmFunc(k);
        if (!table)
            continue;
        // Only the rows the result has are filled.
        for (int i = 0; i < points && i < table->GetRpmCount(); ++i) {
            // RPM, order and gear count together select one band, so each row of an order's table
            // gets at most one value here. A row whose order lies outside the bands is skipped.
            const int b = FindOrderBandIndexInt(table->GetRpm(i), orders.GetAt(k), gear, bands);
            if (b < 0 || b >= table->GetFreqCount())
                continue;
            std::vector<double> values;
            for (const CMultiVectorFunction* f : functions) {
                if (i < f->GetDataCount() && k < f->GetSubsystemCount()) {
                    const double v = f->DataValue(i, k);
                    if (Counts(v))
                        values.push_back(v);
                }
            }
            table->DataValue(i, b) = Average(std::move(values), method);
        }
    }
    return result;
}

// On FALSE the output is left as the caller passed it; it is assigned only once at least one
// experiment has delivered an array.
BOOL CAveExpData::AverageEnergyAtRpm(const QString& subsystem, int rpm, std::vector<double>& out)
{
    CMElementList experiments;
    if (!m_pProject || m_pProject->GetCheckedExperimentsWithSubsystem(subsystem, experiments) == 0)
        return FALSE;
    const IProjectRoot* root = m_pProject->GetRoot();
    const CModelData* model = root ? root->GetModelData() : nullptr;
    std::vector<std::vector<double>> arrays;
    for (CMElement* e : experiments) {
        const auto* experiment = dynamic_cast<const CDAQExperiment*>(e);
        const CZuRpmFunc* f = experiment ? experiment->FindRpmFunc(subsystem) : nullptr;
        if (!f)
            continue;
        // An experiment that lacks the requested RPM still delivers its array of zeros, so it
        // takes part in the average as zero energy. A subsystem the model does not know has factor
        // 0 and has the same effect.
        std::vector<double> energy(static_cast<std::size_t>(f->GetFreqCount()), 0.0);
        const int row = f->GetRpmIndex(rpm);
        if (row >= 0) {
            const double factor =
                EnergyFactor(model ? model->GetSubsystem(f->GetSubsystemName(), FALSE, TRUE) : nullptr);
            for (std::size_t j = 0; j < energy.size(); ++j) {
                const double v = f->GetValue(row, static_cast<int>(j));
                energy[j] = v * v * factor;
            }
        }
        arrays.push_back(std::move(energy));
    }
    if (arrays.empty())
        return FALSE;
    const int method = GetAveragingMethod();
    // The first array sets the number of bands; a shorter one drops out of the bands beyond its
    // end.
    out.assign(arrays.front().size(), 0.0);
    for (std::size_t j = 0; j < out.size(); ++j) {
        std::vector<double> values;
        bool allZero = true;
        for (const std::vector<double>& a : arrays) {
            if (j < a.size()) {
                values.push_back(a[j]);
                allZero = allZero && a[j] == 0.0;
            }
        }
        // Zeros are kept here, unlike in the other averages: energies 0 and 4 are both passed on.
        // A band where all energies are 0 bypasses Average and stays 0.
        out[j] = allZero ? 0.0 : Average(std::move(values), method);
    }
    return TRUE;
}
