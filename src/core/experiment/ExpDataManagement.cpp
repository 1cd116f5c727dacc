/*
 * Decides, on the elements alone, what the data management dialog and the view-data tree show and
 * change. CDaqCheckSnapshot works by address: Record fills it from a group, and Restore and
 * Differs walk the children the group has at that moment and look them up.
 * DeleteExperimentsWithoutFile keeps the snapshot in step while it deletes.
 * ApplyUseFlagsByTimeStamp does not use the snapshot and writes checks straight to the
 * experiments.
 */
#include "core/experiment/ExpDataManagement.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/ElementKinds.h"
#include "core/projectbase/BaseProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/ExpInfo.h"
#include "platform/Format.h"

#include <set>

QStringList DataManagementRowTexts(const CDAQExperiment& experiment)
{
    const CExpInfo* info = experiment.GetExpInfo();
    return {Sprintf(QStringLiteral("#%02d"), {experiment.GetNumber()}),
            info ? info->GetDate().Format("%m/%d/%Y") : QString(), info ? info->GetComment() : QString()};
}

bool DaqDataFileExists(const CDAQExperiment& experiment)
{
    return CGfxUtil::FileExist(CDAQIO::GetDAQFilePath(&experiment)) != FALSE;
}

bool IsChildOf(const CMElement* group, const CMElement* element)
{
    return group && element && group->GetChildIndex(element) >= 0;
}

void CDaqCheckSnapshot::Record(CVARNOExp& group)
{
    m_checks.clear();
    m_checks[&group] = group.GetCheck();
    for (int i = 0; i < group.GetChildCount(); ++i)
        if (auto* x = dynamic_cast<CDAQExperiment*>(group.GetChild(i)))
            m_checks[x] = x->GetCheck();
}

void CDaqCheckSnapshot::Restore(CVARNOExp& group) const
{
    if (auto it = m_checks.find(&group); it != m_checks.end())
        group.SetCheck(it->second);
    // Only experiments found among the group's children are written: one
    // deleted meanwhile is never reached through its old address.
    for (int i = 0; i < group.GetChildCount(); ++i) {
        auto* x = dynamic_cast<CDAQExperiment*>(group.GetChild(i));
        // A child that is no experiment makes x null; Record stores no null key, and x is tested
        // before it is used.
        if (auto it = m_checks.find(x); x && it != m_checks.end())
            x->SetCheck(it->second);
    }
}

bool CDaqCheckSnapshot::Differs(const CVARNOExp& group) const
{
    if (auto it = m_checks.find(&group); it != m_checks.end() && group.GetCheck() != it->second)
        return true;
    for (int i = 0; i < group.GetChildCount(); ++i) {
        auto* x = dynamic_cast<const CDAQExperiment*>(group.GetChild(i));
        // An experiment added to the group after Record has no entry and so does not count as a
        // difference.
        if (auto it = m_checks.find(x); x && it != m_checks.end() && x->GetCheck() != it->second)
            return true;
    }
    return false;
}

int DeleteExperimentsWithoutFile(CVARNOExp& group, CDaqCheckSnapshot& snapshot, CBaseProject* project)
{
    // Collected first, because deleting inside the walk would shorten the child list and shift the
    // indexes still to be visited.
    std::vector<CDAQExperiment*> missing;
    for (int i = 0; i < group.GetChildCount(); ++i)
        if (auto* x = dynamic_cast<CDAQExperiment*>(group.GetChild(i)); x && !DaqDataFileExists(*x))
            missing.push_back(x);
    for (CDAQExperiment* x : missing) {
        // Dropped before the deletion, so that the snapshot keeps no address of a deleted
        // experiment.
        snapshot.Drop(x);
        if (project)
            project->DeleteElement(x);
        else
            group.DeleteChild(x, TRUE);
    }
    return static_cast<int>(missing.size());
}

int ViewDataImageIndex(const CMElement* element)
{
    if (!element)
        return ElementKind::None;
    const int kind = element->GetKind();
    // The images of unchecked groups follow in the same order, 26 above the kind: kind 73 gives
    // 99.
    if (auto* g = dynamic_cast<const CVARNOExp*>(element);
        g && kind >= ElementKind::GroupStructureStructure && kind <= ElementKind::GroupAcousticAcoustic)
        return g->GetCheck() ? kind : kind + 26;
    if (auto* x = dynamic_cast<const CDAQExperiment*>(element); x && kind == ElementKind::Experiment)
        return x->GetCheck() ? kind : 102;
    return kind;
}

bool IsOnLocalDay(const CTime& time, const QDate& day)
{
    return time.ToLocal().date() == day;
}

void ApplyUseFlagsByTimeStamp(const std::vector<std::pair<CDAQExperiment*, bool>>& items)
{
    std::set<std::size_t> handled;
    // Example: items with stamps 100 (set), 200 (not set) and 100 (not set). The first item gives
    // 1 to itself and to the third, the second gives itself 0, and the third is skipped because
    // its index is already handled.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (handled.count(i) || !items[i].first)
            continue;
        const CExpInfo* info = items[i].first->GetExpInfo();
        const std::int64_t stamp = info ? info->GetDate().GetTime() : 0;
        for (std::size_t j = i; j < items.size(); ++j) {
            const CExpInfo* other = items[j].first ? items[j].first->GetExpInfo() : nullptr;
            if (handled.count(j) || !other || other->GetDate().GetTime() != stamp)
                continue;
            items[j].first->SetCheck(items[i].second ? 1 : 0);
            handled.insert(j);
        }
        // An experiment without record gives its own check only.
        if (!info) {
            items[i].first->SetCheck(items[i].second ? 1 : 0);
            handled.insert(i);
        }
    }
}
