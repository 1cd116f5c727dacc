/*
 * Tabulates the energy of one target over RPM and band, with a column for each single input.
 * BuildSingleInputEnergyTable gets a result for each input, and BuildEnergyMultiVecFunc derives
 * the target's energy from each and copies the values side by side. Inputs and results are matched
 * by position throughout, so the two lists must keep the same order. Any null ends the build, but
 * energy functions already finished stay in the project.
 */
#include "core/analysis/SingleInputEnergyTable.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/AnalysisValues.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/GfxUtil.h"
#include "platform/NumberText.h"
#include "core/elements/ZuStringList.h"
#include "core/model/ModelProject.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <memory>

namespace {
using analysis_values::kKindEnergy;
} // namespace

CZuRpmFunc* BuildTargetEnergyRpmFunc(CAnalysisProject& project, CZuRpmResultData& result, const QString& target)
{
    // A bare model subsystem name gets its wave suffix; a name that carries
    // one already (the picker's choice, "Cabin-") is used as it stands.
    QString name = target;
    if (CModelProject* model = project.GetModelProject(); model && model->GetModelSubsystem(name, FALSE, FALSE))
        model->GetSubsystemType(name, TRUE);
    const QString title = FormatResString(HSEAResultIds::EnergyName, {name});
    // An older function with the same title is replaced, not doubled. The loop runs backwards
    // because a deletion moves the children behind it, and a forward loop would skip one.
    for (int i = result.GetChildCount() - 1; i >= 0; --i) {
        CMElement* old = result.GetChild(i);
        if (old->GetName() == title)
            project.DeleteElement(old);
    }
    CZuRpmFunc* f = result.CreateRpmFunc(name, title, kKindEnergy);
    if (!f)
        return nullptr;
    // The function joins the project before it has rows, so a failure further down has to take it
    // out again through DeleteElement.
    project.AddElement(&result, f);
    for (int i = 0; i < result.GetRpmCount(); ++i) {
        CHSEAResultData* data = result.GetResultData(i);
        CZuFunc* energy = data ? data->CalcEnergy(name, FALSE) : nullptr;
        if (!energy) {
            AfxMessageBox(FormatResString(SingleInputIds::EnergyFailed, {name, result.GetRpm(i)}), MB_OK);
            project.DeleteElement(f);
            return nullptr;
        }
        // Detaches the energy from its former owner before it is handed to the new function as a
        // row.
        energy->SetOwner(nullptr);
        f->AddRpmData(result.GetRpm(i), energy);
    }
    return f;
}

CZuRpmMultiVecFunc* BuildEnergyMultiVecFunc(CAnalysisProject& project, const QString& target,
                                            const std::vector<CZuRpmResultData*>& results,
                                            const CZuSubsystemTable& inputs)
{
    std::vector<const CZuRpmFunc*> energies;
    CZuSubsystemTable table;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const CZuRpmFunc* f = results[i] ? BuildTargetEnergyRpmFunc(project, *results[i], target) : nullptr;
        if (!f)
            return nullptr;
        const QString input = inputs.At(static_cast<int>(i));
        table.Add(input);
        energies.push_back(f);
        QString bare = input;
        CGfxUtil::RemoveWaveSign(bare);
        CZuSubsystemTable powered;
        results[i]->GetInputSubsystems(powered, TRUE);
        // The input is looked up without its wave sign. If it is not among the powered subsystems,
        // the user is only warned: OK goes on with the column, Cancel ends the build.
        if (powered.GetIndex(bare) < 0
            && AfxMessageBox(FormatResString(SingleInputIds::NoPositiveInput, {input}), MB_OKCANCEL | MB_ICONWARNING)
                   == IDCANCEL)
            return nullptr;
    }
    if (energies.empty())
        return nullptr;
    // The first input's rows and bands are the table's: every input must
    // have the same.
    const CZuRpmFunc* first = energies[0];
    for (std::size_t i = 1; i < energies.size(); ++i) {
        // The RPM values must match exactly, because rows are later joined by index and not by
        // RPM.
        if (energies[i]->GetRpmArray() != first->GetRpmArray() || energies[i]->GetFreqCount() != first->GetFreqCount()) {
            AfxMessageBox(FormatResString(SingleInputIds::RowsDiffer, {table[static_cast<int>(i)], table[0]}), MB_OK);
            return nullptr;
        }
    }
    const int bands = first->GetFreqCount();
    auto out = std::make_unique<CZuRpmMultiVecFunc>(QString(), nullptr, kKindEnergy);
    out->SetSubsystemName(target);
    for (int r = 0; r < first->GetRpmCount(); ++r) {
        const double rpm = first->GetRpm(r);
        // Each row gets its own copy of the input table, whose column j matches energies[j].
        auto* v = new CMultiVectorFunction(number_text::GridText(rpm), new CZuSubsystemTable(table), bands,
                                           out.get(), kKindEnergy);
        for (int k = 0; k < bands; ++k) {
            v->DataIndex(k) = first->GetFreq(k);
            for (int j = 0; j < table.GetCount(); ++j)
                v->DataValue(k, j) = energies[static_cast<std::size_t>(j)]->GetValue(r, k);
        }
        out->AddRpmData(rpm, v);
    }
    // The table is handed to the caller without being added to the project, unlike the energy
    // functions it was copied from.
    return out.release();
}

CZuRpmResultData* FindOrSolveSingleInputResult(CAnalysisProject& project, const QString& input)
{
    CZuSubsystemTable sources;
    sources.Add(input);
    // A stored response to this one input is reused; the project solves only when there is none or
    // it is of another class.
    if (auto* found = dynamic_cast<CZuRpmResultData*>(project.FindEnergyResponse(sources)))
        return found;
    return dynamic_cast<CZuRpmResultData*>(project.CalcEnergyResponse(sources, 1, 0));
}

CZuRpmMultiVecFunc* BuildSingleInputEnergyTable(CAnalysisProject& project, const QString& target,
                                                const CZuSubsystemTable& inputs, const SingleInputResult& resultOf)
{
    std::vector<CZuRpmResultData*> results;
    for (int i = 0; i < inputs.GetCount(); ++i) {
        // An empty resultOf selects the default search. The first input without a result stops the
        // build, before any energy is calculated.
        CZuRpmResultData* result =
            resultOf ? resultOf(project, inputs[i]) : FindOrSolveSingleInputResult(project, inputs[i]);
        if (!result) {
            AfxMessageBox(FormatResString(SingleInputIds::NoResult, {inputs[i]}), MB_OK);
            return nullptr;
        }
        results.push_back(result);
    }
    return BuildEnergyMultiVecFunc(project, target, results, inputs);
}
