// The calculations of an analysis project on its identified input powers:
// the energy response, the functions derived from it per RPM or per order,
// the SPL by single input and the comparisons.
#include "core/analysis/AnalysisProject.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisValues.h"
#include "core/analysis/CompExpData.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/Solver.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "core/common/BandHelpers.h"
#include "platform/NumberText.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ResultRemade.h"
#include "core/elements/ZuStringList.h"
#include "core/model/EnergyRatioFunction.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Format.h"
#include "core/analysis/ProgressDisplay.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {
// The texts this file shows.
constexpr UINT kCalculatingVibration = 7462; // "Calculating Vibration Level..."
constexpr UINT kCalculatingSpl = 7463; // "Calculating SPL..."
constexpr UINT kSearchingDominantPath = 7464; // "Searching Dominant Path..."
constexpr UINT kCalculatingContribution = 7465; // "Calculating Power Contribution..."
} // namespace

namespace {

using analysis_values::kMissing;
constexpr UINT kSplBySingleInputName = 7039; // target

// Runs fill(i) for i = 0 .. count - 1 under the progress pane, one step
// each; false as soon as one fails.
template <class Fill>
bool ForEachEntry(int count, const QString& text, Fill&& fill)
{
    CProgressDisplay progress(count, text);
    for (int i = 0; i < count; ++i) {
        if (!fill(i))
            return false;
        progress.Step();
    }
    return true;
}

// An empty name stands for the root's target subsystem.
QString ResolveSubsystem(const CAnalysisProject& project, const QString& name)
{
    if (!name.isEmpty())
        return name;
    const IProjectRoot* root = project.GetRoot();
    return root ? root->GetTargetSubsystem() : QString();
}

// The name the model's tables use for a subsystem given with or without its
// wave suffix (empty: the target subsystem): the model subsystem's name
// with its suffix ("-F" for structures, "-" for cavities); the name as
// given when the model has no such subsystem.
QString ModelName(const CAnalysisProject& project, const QString& given)
{
    const QString name = ResolveSubsystem(project, given);
    const CModelProject* model = project.GetModelProject();
    if (!model || name.isEmpty())
        return name;
    QString full = name;
    if (!model->GetModelSubsystem(full, FALSE, FALSE))
        CGfxUtil::RemoveWaveSign(full);
    if (!model->GetModelSubsystem(full, FALSE, FALSE))
        return name;
    return model->GetSubsystemType(full, TRUE) >= 0 ? full : name;
}

// The name a per-wave quantity (vibration level, paths, contributions) is
// calculated for (given empty: the target subsystem): a name with its wave
// as given, so that an in-plane wave stays itself; a bare model subsystem
// name with the model's wave ("-F" for structures, "-" for cavities).
QString WaveName(const CAnalysisProject& project, const QString& given)
{
    const QString name = ResolveSubsystem(project, given);
    const CModelProject* model = project.GetModelProject();
    if (!model || name.isEmpty() || !model->GetModelSubsystem(name, FALSE, FALSE))
        return name;
    QString full = name;
    return model->GetSubsystemType(full, TRUE) >= 0 ? full : name;
}

// Deletes a function through the project when it was added to its tree,
// else on its own.
void Discard(CAnalysisProject& project, CMElement* function, bool added)
{
    if (added)
        project.DeleteElement(function);
    else
        delete function;
}

// The skeleton of a function calculated entry by entry (per RPM or per
// order): the holder (null: nothing to calculate) enters the tree under its
// parent when add says so, fill(i) calculates entry i of count under the
// progress pane, and the holder is discarded when an entry fails. An added
// holder takes the place of the parent's child of the same name once every
// entry is calculated: a calculation that fails leaves that child as it was.
template <class Holder, class Fill>
Holder* FillEntries(CAnalysisProject& project, CMElement* parent, Holder* holder, int add, int count,
                    const QString& text, Fill&& fill)
{
    if (!holder)
        return nullptr;
    CMElement* namesake = add ? parent->FindOneChild(holder->GetName()) : nullptr;
    if (add)
        project.AddElement(parent, holder);
    if (ForEachEntry(count, text, fill)) {
        project.DeleteElement(namesake);
        return holder;
    }
    Discard(project, holder, add != 0);
    return nullptr;
}

// Hangs a new comparison under its data set in place of the earlier one
// (null: none), which leaves the project window and is deleted, and enters
// the new one in the project window.
CZuRpmMultiVecFunc* EnterComparison(CAnalysisProject& project, CMElement* data, CMElement* old,
                                    CZuRpmMultiVecFunc* made)
{
    // A comparison made again keeps the name of the one it replaces: only
    // one made for the first time takes its name in the language shown.
    if (old)
        made->SetName(old->GetName());
    project.AddElement(data, made);
    if (old) {
        // What shows the earlier comparison shows the new one.
        AnnounceResultRemade(old, made);
        project.DeleteElement(old);
    }
    return made;
}

// Whether the two tables hold the same names (as sets).
bool SameNames(const CZuSubsystemTable& a, const CZuSubsystemTable& b)
{
    for (const QString& name : a.Names())
        if (b.GetIndex(name) < 0)
            return false;
    for (const QString& name : b.Names())
        if (a.GetIndex(name) < 0)
            return false;
    return true;
}

// A new column table of the names (owned by the function it is given to).
CZuSubsystemTable* NewColumns(const QStringList& names)
{
    auto* table = new CZuSubsystemTable;
    for (const QString& name : names)
        table->Add(name);
    return table;
}

} // namespace

// ---------------------------------------------------------------- energy response

CZuData* CAnalysisProject::FindEnergyResponse(const CZuSubsystemTable& sources) const
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CZuSubsystemTable inputs;
        CZuData* data = nullptr;
        if (m_nProjectType == kRpmAnalysis) {
            auto* rpm = dynamic_cast<CZuRpmResultData*>(GetChild(i));
            if (rpm)
                rpm->GetInputSubsystems(inputs, TRUE);
            data = rpm;
        } else if (m_nProjectType == kOrderTracking) {
            auto* ot = dynamic_cast<CZuOTResultData*>(GetChild(i));
            if (ot)
                ot->GetInputSubsystems(inputs, TRUE);
            data = ot;
        }
        if (data && SameNames(inputs, sources))
            return data;
    }
    return nullptr;
}

CZuData* CAnalysisProject::CalcEnergyResponse(const CZuSubsystemTable& sources, int add, int recompute)
{
    CZuData* found = FindEnergyResponse(sources);
    if (found && recompute != 1)
        return found;
    CHSEAModelData* model = GetModelData();
    const CInputPowerFolder* folder = FindInputPowerFolder();
    if (!model || !folder)
        return nullptr;
    CMElementList powers;
    folder->GetFunctions(sources, powers);
    CSolver solver;
    solver.SetAnalysisProject(this);
    solver.SetModelData(model);
    solver.SetInputPowers(powers);
    solver.SetOrderTracking(m_nProjectType);
    if (!solver.Calculate())
        return nullptr;
    CZuData* result = solver.TakeResult().release();
    DeleteElement(found);
    if (add == 1)
        AddElement(this, result);
    return result;
}

// ---------------------------------------------------------------- per-RPM functions

namespace {

// Runs calc(result, i) on the solved result of every RPM entry of the data
// set and hands what it gives to the holder under the entry's RPM; an entry
// without a result, or one calc gives nothing for, fails.
template <class Holder, class Calc>
Holder* FillRpms(CAnalysisProject& project, CZuRpmResultData& data, Holder* holder, int add, const QString& text,
                 Calc&& calc)
{
    return FillEntries(project, &data, holder, add, data.GetRpmCount(), text, [&](int i) {
        CHSEAResultData* result = data.GetResultData(i);
        auto* made = result ? calc(*result, i) : nullptr;
        if (!made)
            return false;
        holder->AddRpmData(data.GetRpm(i), made);
        return true;
    });
}

// The level of one entry, owned by the function that collects the entries.
CZuFunc* OwnedBy(CMElement* holder, CZuFunc* level)
{
    if (level)
        level->SetOwner(holder);
    return level;
}

// The band of the project's band set that holds the order frequency at
// the RPM; with no order (order <= 0) -1, every band. An order frequency
// that no band holds gives a band beyond the data set, so that no band is
// calculated at that RPM.
int OrderBand(const CAnalysisProject& project, double rpm, double order, int bandCount)
{
    if (!(order > 0.0))
        return -1;
    const int band = FindOrderBandIndexInt(rpm, order, project.GetGearFactor(), project.GetOctaveManager());
    return band >= 0 ? band : bandCount;
}

} // namespace

CZuRpmFunc* CAnalysisProject::CalcVibrationLevel(CZuRpmResultData* data, const QString& subsystem, int add)
{
    if (!data)
        return nullptr;
    const QString name = WaveName(*this, subsystem);
    CZuRpmFunc* holder = data->CreateVibrationLevelFunc(name);
    return FillRpms(*this, *data, holder, add, ResString(kCalculatingVibration),
                    [&](CHSEAResultData& r, int) { return OwnedBy(holder, r.CalcVibrationLevel(name, FALSE)); });
}

CZuRpmFunc* CAnalysisProject::CalcSPL(CZuRpmResultData* data, const QString& subsystem, int add, int recompute)
{
    if (!data)
        return nullptr;
    const QString name = ModelName(*this, subsystem);
    if (name.isEmpty())
        return nullptr;
    const QString title = FormatResString(RpmResultIds::SplName, {name});
    CMElement* existing = data->FindOneChild(title);
    if (auto* kept = dynamic_cast<CZuRpmFunc*>(existing); kept && recompute != 1)
        return kept;
    CZuRpmFunc* holder = data->CreateRpmFunc(name, title, ElementKind::Spl);
    if (!holder)
        return nullptr;
    CZuRpmFunc* made = FillRpms(*this, *data, holder, add, ResString(kCalculatingSpl),
                                [&](CHSEAResultData& r, int) { return OwnedBy(holder, r.CalcSPL(name, FALSE)); });
    // The earlier one goes once the new one is calculated; an added holder
    // has taken its place already.
    if (made && existing && recompute == 1 && !add)
        DeleteElement(existing);
    return made;
}

CZuRpmDpFunc* CAnalysisProject::CalcDominantPath(CZuRpmResultData* data, const QString& subsystem, double order,
                                                 int add)
{
    if (!data)
        return nullptr;
    const QString name = WaveName(*this, subsystem);
    CZuRpmDpFunc* holder = data->CreateDominantPathFunc(name);
    return FillRpms(*this, *data, holder, add, ResString(kSearchingDominantPath),
                    [&](CHSEAResultData& result, int i) {
                        const int band = OrderBand(*this, data->GetRpm(i), order, data->GetFreqCount());
                        return result.CalcDominantPath(name, band, FALSE);
                    });
}

CZuRpmPcFunc* CAnalysisProject::CalcPowerContribution(CZuRpmResultData* data, const QString& subsystem, double order,
                                                      int add)
{
    if (!data)
        return nullptr;
    const QString name = WaveName(*this, subsystem);
    CZuRpmPcFunc* holder = data->CreatePowerContributionFunc(name);
    return FillRpms(*this, *data, holder, add, ResString(kCalculatingContribution),
                    [&](CHSEAResultData& result, int i) {
                        const int band = OrderBand(*this, data->GetRpm(i), order, data->GetFreqCount());
                        CHSEAPowerContribution* pc = result.CalcPowerContribution(name, band, FALSE);
                        if (pc)
                            pc->SetSubsystemTable(data->GetSubsystemTable());
                        return pc;
                    });
}

// ---------------------------------------------------------------- per-order functions

namespace {

// The order under which the result of order entry j is kept: the project's
// order at j, or the data set's order when the list is shorter.
double ListOrder(const CAnalysisProject& project, const CZuOTResultData& data, int j)
{
    const COrderList& orders = project.GetOrders();
    return j < orders.GetSize() ? orders[j] : data.GetOrder(j);
}

// Runs the RPM form on every order of the data set and hands each result
// to take(j, result); the holder is discarded when an order fails.
template <class Holder, class Run, class Take>
Holder* FillOrders(CAnalysisProject& project, CZuOTResultData& data, Holder* holder, int add, const QString& text,
                   Run&& run, Take&& take)
{
    return FillEntries(project, &data, holder, add, data.GetOrderCount(), text, [&](int j) {
        CZuRpmResultData* perOrder = data.GetResultData(j);
        auto* result = perOrder ? run(perOrder, j) : nullptr;
        if (!result)
            return false;
        // A function kept by the per-order data set changes hands.
        if (perOrder->GetChildIndex(result) >= 0)
            perOrder->DeleteChild(result, FALSE);
        result->SetOwner(holder);
        take(j, result);
        return true;
    });
}

} // namespace

CZuOTFunc* CAnalysisProject::CalcVibrationLevelOT(CZuOTResultData* data, const QString& subsystem, int add)
{
    if (!data)
        return nullptr;
    const QString name = WaveName(*this, subsystem);
    CZuOTFunc* holder = data->CreateVibrationLevelFunc(name);
    return FillOrders(
        *this, *data, holder, add, ResString(kCalculatingVibration),
        [&](CZuRpmResultData* r, int) { return CalcVibrationLevel(r, name, 0); },
        [&](int j, CZuRpmFunc* f) { holder->AddOrder(ListOrder(*this, *data, j), f); });
}

CZuOTFunc* CAnalysisProject::CalcSPLOT(CZuOTResultData* data, const QString& subsystem, int add, int recompute)
{
    if (!data)
        return nullptr;
    const QString name = ModelName(*this, subsystem);
    CZuOTFunc* holder = data->CreateSplFunc(name);
    return FillOrders(
        *this, *data, holder, add, ResString(kCalculatingSpl),
        [&](CZuRpmResultData* r, int) { return CalcSPL(r, name, 0, recompute); },
        [&](int j, CZuRpmFunc* f) { holder->AddOrder(ListOrder(*this, *data, j), f); });
}

CZuOTDpFunc* CAnalysisProject::CalcDominantPathOT(CZuOTResultData* data, const QString& subsystem, int add)
{
    if (!data)
        return nullptr;
    const QString name = WaveName(*this, subsystem);
    CZuOTDpFunc* holder = data->CreateDominantPathFunc(name);
    return FillOrders(
        *this, *data, holder, add, ResString(kSearchingDominantPath),
        [&](CZuRpmResultData* r, int j) { return CalcDominantPath(r, name, data->GetOrder(j), 0); },
        [&](int j, CZuRpmDpFunc* f) { holder->AddOrder(data->GetOrder(j), f); });
}

CZuOTPcFunc* CAnalysisProject::CalcPowerContributionOT(CZuOTResultData* data, const QString& subsystem, int add)
{
    if (!data)
        return nullptr;
    const QString name = WaveName(*this, subsystem);
    CZuOTPcFunc* holder = data->CreatePowerContributionFunc(name);
    return FillOrders(
        *this, *data, holder, add, ResString(kCalculatingContribution),
        [&](CZuRpmResultData* r, int j) { return CalcPowerContribution(r, name, data->GetOrder(j), 0); },
        [&](int j, CZuRpmPcFunc* f) { holder->AddOrder(ListOrder(*this, *data, j), f); });
}

// ---------------------------------------------------------------- comparisons with measurement

CZuRpmMultiVecFunc* CAnalysisProject::CreateExpComparison(CZuRpmFunc* function)
{
    auto* data = function ? dynamic_cast<CZuRpmResultData*>(function->GetOwner()) : nullptr;
    if (!data)
        return nullptr;
    CCompExpData comparison;
    comparison.SetCalcFunc(function);
    comparison.SetProject(this);
    CZuRpmMultiVecFunc* made = comparison.MakeRpmComparison();
    if (!made)
        return nullptr;
    return EnterComparison(*this, data, CZuRpmResultData::FindComparisonFunc(data, made->GetSubsystemName()), made);
}

CZuRpmMultiVecFunc* CAnalysisProject::CreateExpComparisonOT(CZuOTFunc* function)
{
    auto* data = function ? dynamic_cast<CZuOTResultData*>(function->GetOwner()) : nullptr;
    if (!data)
        return nullptr;
    CCompExpData comparison;
    comparison.SetCalcFunc(function);
    comparison.SetProject(this);
    CZuRpmMultiVecFunc* made = comparison.MakeOTComparison();
    if (!made)
        return nullptr;
    return EnterComparison(*this, data, data->FindComparisonFunc(made->GetSubsystemName()), made);
}

// ---------------------------------------------------------------- SPL by single input

CMElement* CSPLsFolder::FindResult(const QString& target, const CZuSubsystemTable& sources, int projectType) const
{
    auto hasSources = [&](const CZuVecFunc* vector) {
        if (!vector)
            return false;
        for (const QString& name : sources.Names())
            if (vector->GetIndex(name) < 0)
                return false;
        return true;
    };
    for (int i = 0; i < GetChildCount(); ++i) {
        CMElement* child = GetChild(i);
        if (projectType == CAnalysisProject::kRpmAnalysis) {
            auto* f = dynamic_cast<CZuRpmMultiVecFunc*>(child);
            if (f && f->GetRpmCount() > 0 && f->GetSubsystemName() == target && hasSources(f->GetVecFunc(0)))
                return f;
        } else if (projectType == CAnalysisProject::kOrderTracking) {
            auto* f = dynamic_cast<CZuOTMultiVecFunc*>(child);
            auto* first = f && f->GetOrderCount() > 0 ? dynamic_cast<CZuRpmMultiVecFunc*>(f->GetRpmSelFunc(0)) : nullptr;
            if (first && f->GetSubsystemName() == target && first->GetRpmCount() > 0
                && first->GetSubsystemName() == target && hasSources(first->GetVecFunc(0)))
                return f;
        }
    }
    return nullptr;
}

namespace {

// The band x source vector of one RPM: index values the band centres, a
// column per source.
CMultiVectorFunction* NewSourceVector(double rpm, const QStringList& sources, const std::vector<double>& freqs,
                                      CMElement* parent, const QString& target)
{
    auto* vector = new CMultiVectorFunction(number_text::GridText(rpm), NewColumns(sources),
                                            static_cast<int>(freqs.size()), parent, ElementKind::Spl);
    vector->SetSubsystemName(target);
    for (std::size_t f = 0; f < freqs.size(); ++f)
        vector->DataIndex(static_cast<int>(f)) = freqs[f];
    return vector;
}

// The first input subsystem of a result data set (without wave suffix);
// empty when it has none.
template <class Data>
QString FirstSource(const Data& data)
{
    CZuSubsystemTable inputs;
    data.GetInputSubsystems(inputs, TRUE);
    return inputs.GetCount() > 0 ? inputs[0] : QString();
}

// The level calc(data) of each source's own response, and the source's
// name; a response without input subsystem is left out. False when a level
// cannot be calculated or none is left.
template <class Data, class Level, class Calc>
bool LevelsBySource(const std::vector<CZuData*>& responses, Calc&& calc, std::vector<std::unique_ptr<Level>>& levels,
                    QStringList& names)
{
    for (CZuData* response : responses) {
        auto* data = dynamic_cast<Data*>(response);
        std::unique_ptr<Level> level(data ? calc(data) : nullptr);
        if (!level)
            return false;
        const QString source = FirstSource(*data);
        if (source.isEmpty())
            continue;
        names << source;
        levels.push_back(std::move(level));
    }
    return !levels.empty();
}

} // namespace

CMElement* CAnalysisProject::CalcSPLBySingleInput(const QString& targetName, const CZuSubsystemTable& sources,
                                                  int recompute)
{
    const QString target = ResolveSubsystem(*this, targetName);
    if (target.isEmpty() || sources.GetCount() == 0)
        return nullptr;
    CSPLsFolder* folder = FindSPLsFolder();
    if (!folder)
        folder = CreateSPLsFolder();
    if (CMElement* found = folder->FindResult(target, sources, m_nProjectType))
        return found;

    std::vector<CZuData*> responses;
    for (const QString& source : sources.Names()) {
        CZuSubsystemTable one;
        one.Add(source);
        CZuData* response = FindEnergyResponse(one);
        if (!response || recompute == 1)
            response = CalcEnergyResponse(one, 1, recompute);
        if (!response) {
            AfxMessageBox(FormatResString(kSingleResponseFailed, {source}), MB_OK);
            return nullptr;
        }
        responses.push_back(response);
    }

    const QString title = FormatResString(kSplBySingleInputName, {target});
    std::unique_ptr<CMElement> result;
    if (m_nProjectType == kRpmAnalysis) {
        std::vector<std::unique_ptr<CZuRpmFunc>> levels;
        QStringList names;
        if (!LevelsBySource<CZuRpmResultData>(
                responses, [&](CZuRpmResultData* data) { return CalcSPL(data, target, 0, 1); }, levels, names))
            return nullptr;
        auto made = std::make_unique<CZuRpmMultiVecFunc>(title, nullptr, ElementKind::SplBySingleInput);
        made->SetSubsystemName(target);
        // The rows of the first source; the other sources' rows are found
        // by their RPM (missing where a source lacks it).
        const CZuRpmFunc& first = *levels.front();
        for (int r = 0; r < first.GetRpmCount(); ++r) {
            const double rpm = first.GetRpm(r);
            CMultiVectorFunction* vector = NewSourceVector(rpm, names, first.GetFreqArray(), made.get(), target);
            for (std::size_t c = 0; c < levels.size(); ++c) {
                const CZuRpmFunc& level = *levels[c];
                const int row = level.GetRpmIndex(rpm);
                for (int f = 0; f < vector->GetDataCount(); ++f)
                    vector->DataValue(f, static_cast<int>(c))
                        = row >= 0 && f < level.GetFreqCount() ? level.GetValue(row, f) : kMissing;
            }
            made->AddRpmData(rpm, vector);
        }
        result = std::move(made);
    } else if (m_nProjectType == kOrderTracking) {
        std::vector<std::unique_ptr<CZuOTFunc>> levels;
        QStringList names;
        if (!LevelsBySource<CZuOTResultData>(
                responses, [&](CZuOTResultData* data) { return CalcSPLOT(data, target, 0, 1); }, levels, names))
            return nullptr;
        const float gear = GetGearFactor();
        const COctaveManagerEx* bands = GetOctaveManager();
        auto made = std::make_unique<CZuOTMultiVecFunc>(title, nullptr, ElementKind::SplBySingleInput);
        made->SetSubsystemName(target);
        made->SetGearFactor(gear);
        const CZuOTFunc& first = *levels.front();
        const CZuRpmFunc* rows = first.GetRpmFunc(0);
        for (int j = 0; j < first.GetOrderCount(); ++j) {
            const double order = first.GetOrder(j);
            auto* perOrder = new CZuRpmMultiVecFunc(number_text::DoubleText(order), made.get(),
                                                    ElementKind::SplBySingleInput);
            perOrder->SetSubsystemName(target);
            for (int r = 0; rows && r < rows->GetRpmCount(); ++r) {
                const double rpm = rows->GetRpm(r);
                CMultiVectorFunction* vector = NewSourceVector(rpm, names, rows->GetFreqArray(), perOrder, target);
                const int band = FindOrderBandIndexInt(rpm, order, gear, bands);
                for (std::size_t c = 0; c < levels.size(); ++c) {
                    const CZuRpmFunc* level = levels[c]->GetRpmFunc(j);
                    const int row = level ? level->GetRpmIndex(rpm) : -1;
                    for (int f = 0; f < vector->GetDataCount(); ++f)
                        vector->DataValue(f, static_cast<int>(c))
                            = f == band && row >= 0 && f < level->GetFreqCount() ? level->GetValue(row, f) : kMissing;
                }
                perOrder->AddRpmData(rpm, vector);
            }
            made->AddOrder(order, perOrder);
        }
        result = std::move(made);
    } else {
        return nullptr;
    }
    CMElement* added = result.release();
    AddElement(folder, added);
    return added;
}

// ---------------------------------------------------------------- comparisons of two analyses

namespace {

// The two columns: the other result, then this one, each "data(project)".
QStringList ComparisonColumns(const CZuData& other, const CAnalysisProject& otherProject, const CZuData& own,
                              const CAnalysisProject& ownProject)
{
    return {Sprintf(QStringLiteral("%s(%s)"), {other.GetName(), otherProject.GetName()}),
            Sprintf(QStringLiteral("%s(%s)"), {own.GetName(), ownProject.GetName()})};
}

bool IsLevelKind(int kind)
{
    return kind == ElementKind::Spl || kind == ElementKind::VibrationLevel;
}

} // namespace

CZuRpmMultiVecFunc* CAnalysisProject::CompareResult(CZuRpmFunc* function, CZuRpmResultData* other)
{
    auto* own = function ? dynamic_cast<CZuRpmResultData*>(function->GetOwner()) : nullptr;
    CAnalysisProject* otherProject = CAnalysisProject::FindOwningProject(other);
    if (!own || other == own || !otherProject || !IsLevelKind(function->GetKind()))
        return nullptr;
    const bool spl = function->GetKind() == ElementKind::Spl;
    const QString subsystem = function->GetSubsystemName();
    const CZuRpmFunc* theirs = spl ? otherProject->CalcSPL(other, subsystem, 1, 1)
                                   : otherProject->CalcVibrationLevel(other, subsystem, 1);
    if (!theirs)
        return nullptr;
    CZuRpmMultiVecFunc* made = own->CreateMultiVecFunc(
        subsystem, FormatResString(spl ? kSplComparisonName : kVibrationComparisonName, {subsystem}),
        spl ? ElementKind::ResultSplComparison : ElementKind::ResultVibrationLevelComparison);
    const QStringList columns = ComparisonColumns(*other, *otherProject, *own, *this);
    for (int r = 0; r < function->GetRpmCount(); ++r) {
        const double rpm = function->GetRpm(r);
        auto* vector = new CMultiVectorFunction(number_text::GridText(rpm), NewColumns(columns),
                                                function->GetFreqCount(), made, function->GetKind());
        vector->SetSubsystemName(subsystem);
        const int row = theirs->GetRpmIndex(rpm);
        for (int f = 0; f < function->GetFreqCount(); ++f) {
            vector->DataIndex(f) = function->GetFreq(f);
            vector->DataValue(f, 1) = function->GetValue(r, f);
            vector->DataValue(f, 0) = row >= 0 && f < theirs->GetFreqCount() ? theirs->GetValue(row, f) : kMissing;
        }
        made->AddRpmData(rpm, vector);
    }
    return EnterComparison(*this, own, CZuRpmResultData::FindLevelComparisonFunc(own, subsystem), made);
}

CZuRpmMultiVecFunc* CAnalysisProject::CompareResultOT(CZuOTFunc* function, CZuOTResultData* other)
{
    auto* own = function ? dynamic_cast<CZuOTResultData*>(function->GetOwner()) : nullptr;
    CAnalysisProject* otherProject = CAnalysisProject::FindOwningProject(other);
    if (!own || other == own || !otherProject || !IsLevelKind(function->GetKind()))
        return nullptr;
    const bool spl = function->GetKind() == ElementKind::Spl;
    const QString subsystem = function->GetSubsystemName();
    const CZuOTFunc* theirs = spl ? otherProject->CalcSPLOT(other, subsystem, 1, 1)
                                  : otherProject->CalcVibrationLevelOT(other, subsystem, 1);
    if (!theirs)
        return nullptr;
    auto* made = new CZuRpmMultiVecFunc(
        FormatResString(spl ? kSplComparisonName : kVibrationComparisonName, {subsystem}), own,
        spl ? ElementKind::ResultSplComparison : ElementKind::ResultVibrationLevelComparison);
    made->SetSubsystemName(subsystem);
    const QStringList columns = ComparisonColumns(*other, *otherProject, *own, *this);
    const float gear = GetGearFactor();
    const COctaveManagerEx* bands = GetOctaveManager();
    const CZuRpmFunc* firstOrder = function->GetRpmFunc(0);
    const std::vector<double> rpms = firstOrder ? firstOrder->GetRpmArray() : std::vector<double>();
    const int common = std::min(function->GetOrderCount(), theirs->GetOrderCount());
    for (int j = 0; j < function->GetOrderCount(); ++j) {
        const double order = function->GetOrder(j);
        const CZuRpmFunc* mine = function->GetRpmFunc(j);
        const CZuRpmFunc* their = j < common ? theirs->GetRpmFunc(j) : nullptr;
        auto* vector = new CMultiVectorFunction(number_text::DoubleText(order), NewColumns(columns),
                                                static_cast<int>(rpms.size()), made, function->GetKind());
        vector->SetSubsystemName(subsystem);
        for (int i = 0; i < static_cast<int>(rpms.size()); ++i) {
            const double rpm = rpms[static_cast<std::size_t>(i)];
            const int band = FindOrderBandIndexInt(rpm, order, gear, bands);
            vector->DataIndex(i) = rpm;
            vector->DataValue(i, 1) = mine && band >= 0 && i < mine->GetRpmCount() && band < mine->GetFreqCount()
                                          ? mine->GetValue(i, band)
                                          : kMissing;
            const int row = their ? their->GetRpmIndex(rpm) : -1;
            vector->DataValue(i, 0)
                = row >= 0 && band >= 0 && band < their->GetFreqCount() ? their->GetValue(row, band) : kMissing;
        }
        made->AddRpmData(order, vector);
    }
    return EnterComparison(*this, own, own->FindLevelComparisonFunc(subsystem), made);
}
