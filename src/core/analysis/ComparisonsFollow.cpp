// The comparisons with measurement follow the measured data they compare
// with: made again when a calculation made the measured results again.
#include "core/analysis/AnalysisProject.h"

#include "core/analysis/CompExpData.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/GfxUtil.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ResultRemade.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Archive.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace {


// The calculated level a comparison of the data set compares with: the
// function of the level's kind and the comparison's subsystem.
CMElement* CalculatedLevelOf(const CMElement& data, const CZuRpmMultiVecFunc& comparison)
{
    const int kind =
        comparison.GetKind() == ElementKind::SplComparison ? ElementKind::Spl : ElementKind::VibrationLevel;
    for (int i = 0; i < data.GetChildCount(); ++i) {
        CMElement* child = data.GetChild(i);
        if (!child || child->GetKind() != kind)
            continue;
        if (auto* rpm = dynamic_cast<CZuRpmFunc*>(child); rpm && rpm->GetSubsystemName() == comparison.GetSubsystemName())
            return child;
        if (auto* ot = dynamic_cast<CZuOTFunc*>(child); ot && ot->GetSubsystemName() == comparison.GetSubsystemName())
            return child;
    }
    return nullptr;
}

// The comparison made again from the measured data as they are now, as the
// old one is shown; null when it cannot be made without a question.
CZuRpmMultiVecFunc* MakeAgain(CAnalysisProject& project, const CMElement& data, const CZuRpmMultiVecFunc& old)
{
    CMElement* calculated = CalculatedLevelOf(data, old);
    if (!calculated)
        return nullptr;
    CCompExpData comparison;
    comparison.SetCalcFunc(calculated);
    comparison.SetProject(&project);
    comparison.SetInteractive(false);
    CZuRpmMultiVecFunc* made = nullptr;
    if (dynamic_cast<const CZuOTResultData*>(&data) && dynamic_cast<CZuOTFunc*>(calculated))
        made = comparison.MakeOTComparison();
    else if (dynamic_cast<const CZuRpmResultData*>(&data) && dynamic_cast<CZuRpmFunc*>(calculated))
        made = comparison.MakeRpmComparison();
    if (made) {
        // Made again, it keeps the old one's name (the language shown when
        // that was made, or the user's own).
        made->SetName(old.GetName());
        made->SetAxisMode(old.GetAxisMode());
        made->SetAverageWidth(old.GetAverageWidth());
    }
    return made;
}

} // namespace

int CAnalysisProject::FollowMeasuredData(const QStringList& subsystems)
{
    if (subsystems.isEmpty())
        return 0;
    // The comparisons are gathered first: the data sets change below.
    std::vector<CZuRpmMultiVecFunc*> stale;
    for (const int kind : {ElementKind::SplComparison, ElementKind::VibrationLevelComparison}) {
        CMElementList found;
        Find(kind, found, TRUE);
        for (CMElement* element : found) {
            auto* comparison = dynamic_cast<CZuRpmMultiVecFunc*>(element);
            const CMElement* data = comparison ? comparison->GetOwner() : nullptr;
            if (!data || (!dynamic_cast<const CZuRpmResultData*>(data) && !dynamic_cast<const CZuOTResultData*>(data)))
                continue;
            QString measured = comparison->GetSubsystemName();
            CGfxUtil::RemoveWaveSign(measured);
            if (subsystems.contains(measured))
                stale.push_back(comparison);
        }
    }
    int changed = 0;
    for (CZuRpmMultiVecFunc* old : stale) {
        CMElement* data = old->GetOwner();
        CZuRpmMultiVecFunc* made = MakeAgain(*this, *data, *old);
        if (made) {
            const QByteArray now = made->StoredBytes();
            if (!now.isEmpty() && now == old->StoredBytes()) {
                delete made;
                continue;
            }
            AddElement(data, made);
        }
        // What shows the old comparison shows the new one, or says why it closed.
        AnnounceResultRemade(old, made);
        DeleteElement(old);
        ++changed;
    }
    return changed;
}
