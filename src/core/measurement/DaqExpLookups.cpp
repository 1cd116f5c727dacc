/*
 * Answers questions about a DAQ project by walking its element tree, and passes calculation
 * options down to its experiments. The group look-ups go through the direct children only, while
 * AllExperiments collects experiments at any depth. GetCheckedExperimentsFor and
 * GetMeasuredSubsystems rest on FindExperimentGroupFor, which pairs a first subsystem with the
 * root project's target. Some functions empty the list or table they fill and others add to it,
 * which matters to a caller that reuses one.
 */
#include "core/measurement/DaqExpLookups.h"

#include "core/elements/ZuStringList.h"
#include "core/results/CalcOptions.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/projectbase/BaseProject.h"

namespace DaqLookups {

namespace {
// Every experiment below the element, at any depth, in tree order.
CMElementList AllExperiments(const CMElement* daq)
{
    CMElementList list;
    if (daq)
        daq->Find(ElementKind::Experiment, list, TRUE);
    return list;
}
} // namespace

CVARNOExp* FindExperimentGroup(const CMElement* daq, const QString& first, const QString& second)
{
    if (!daq || first.isEmpty() || second.isEmpty())
        return nullptr;
    for (int i = 0; i < daq->GetChildCount(); ++i) {
        auto* g = dynamic_cast<CVARNOExp*>(daq->GetChild(i));
        if (g && g->GetFirstSubsystemName() == first && g->GetSecondSubsystemName() == second)
            return g;
    }
    return nullptr;
}

CVARNOExp* FindExperimentGroupFor(const CBaseProject* daq, const QString& first)
{
    const IProjectRoot* root = daq ? daq->GetRoot() : nullptr;
    // An empty target name ends in null as well, since FindExperimentGroup refuses empty names.
    return root ? FindExperimentGroup(daq, first, root->GetTargetSubsystem()) : nullptr;
}

int GetCheckedExperiments(const CMElement* daq, CMElementList& list)
{
    if (daq)
        for (int i = 0; i < daq->GetChildCount(); ++i)
            if (auto* g = dynamic_cast<CVARNOExp*>(daq->GetChild(i)))
                g->GetCheckedExperiments(list);
    return list.GetSize();
}

int GetCheckedExperimentsFor(const CBaseProject* daq, const QString& first, CMElementList& list)
{
    // Emptied before the search, so a subsystem without a group gives 0 and not the size left by
    // an earlier call.
    list.Clear(FALSE);
    if (CVARNOExp* g = FindExperimentGroupFor(daq, first))
        g->GetCheckedExperiments(list);
    return list.GetSize();
}

int GetCheckedExperimentsWithSubsystem(const CMElement* daq, const QString& name, CMElementList& list)
{
    list.Clear(FALSE);
    for (CMElement* e : AllExperiments(daq)) {
        auto* x = dynamic_cast<CDAQExperiment*>(e);
        if (x && x->GetCheck() == 1 && (x->GetFirstSubsystemName() == name || x->GetSecondSubsystemName() == name))
            list.Add(x);
    }
    return list.GetSize();
}

int GetMeasuredSubsystems(const CBaseProject* daq, CZuSubsystemTable& table)
{
    table.Clear();
    const IProjectRoot* root = daq ? daq->GetRoot() : nullptr;
    if (!root)
        return 0;
    const CZuSubsystemTable* all = root->GetSubsystemTable();
    for (int i = 0; i < all->GetCount(); ++i) {
        CMElementList found;
        // A subsystem whose group has no checked experiment gives 0 here and is left out, even
        // though the group exists.
        if (GetCheckedExperimentsFor(daq, (*all)[i], found) > 0)
            table.Add((*all)[i]);
    }
    return table.GetCount();
}

int GetSubsystemsWithResults(const CMElement* daq, CZuSubsystemTable& table)
{
    // Unchecked experiments count here too. Names already in the table stay, and the index test
    // keeps a subsystem with results in several experiments from being added twice.
    for (CMElement* e : AllExperiments(daq)) {
        auto* x = dynamic_cast<CDAQExperiment*>(e);
        if (!x)
            continue;
        if (x->GetSecondSubsystemRpmFunc() && table.GetIndex(x->GetSecondSubsystemName()) < 0)
            table.Add(x->GetSecondSubsystemName());
        if (x->GetFirstSubsystemRpmFunc() && table.GetIndex(x->GetFirstSubsystemName()) < 0)
            table.Add(x->GetFirstSubsystemName());
    }
    return table.GetCount();
}

int ApplyCalcOptionsToExperiments(const CMElement* daq, CCalcOptions& projectOptions, CMElementList& out,
                                  const CCalcOptions* options, const CSubsystemLPInfo* entry, BOOL force)
{
    // The project's options are replaced before any experiment is visited, so p below already
    // gives the new values. The address test skips copying the object onto itself.
    if (options && options != &projectOptions)
        projectOptions = *options;
    out.Clear(FALSE);
    const CCalcOptions& p = projectOptions;
    for (CMElement* e : AllExperiments(daq)) {
        auto* x = dynamic_cast<CDAQExperiment*>(e);
        if (!x || x->GetCheck() != 1)
            continue;
        CCalcOptions& o = *x->GetCalcOptions();
        bool changed = false;
        // Each setting is compared by itself, so without force an experiment that already agrees
        // is left untouched. With force every setting is written and each checked experiment
        // counts as changed.
        if (force || o.GetHighPassFrequency() != p.GetHighPassFrequency()) {
            o.SetHighPassFrequency(p.GetHighPassFrequency());
            changed = true;
        }
        if (force || o.GetWindowType() != p.GetWindowType()) {
            o.SetWindowType(p.GetWindowType());
            changed = true;
        }
        if (force || *o.GetOrderList() != *p.GetOrderList()) {
            o.SetOrderList(*p.GetOrderList());
            changed = true;
        }
        if (force || o.GetOTBandWidth() != p.GetOTBandWidth()) {
            o.SetOTBandWidth(p.GetOTBandWidth());
            changed = true;
        }
        if (force || o.GetLineCount() != p.GetLineCount()) {
            o.SetLineCount(p.GetLineCount());
            changed = true;
        }
        if (entry) {
            CSubsystemLPInfoList* list = o.GetSubsystemLPInfoList();
            for (int i = 0; i < list->GetSize(); ++i) {
                CSubsystemLPInfo& own = list->ElementAt(i);
                if (own.GetName() != entry->GetName())
                    continue;
                // The point counts must agree even under force: an entry for 4 points leaves an
                // experiment's entry for 3 points as it was, and that mismatch alone does not mark
                // the experiment as changed.
                if (own.GetLPCount() == entry->GetLPCount() && (force || own != *entry)) {
                    own = *entry;
                    changed = true;
                }
                break;
            }
        }
        // An experiment whose options already agreed is still listed when either of its two RPM
        // functions is absent.
        if (changed || !x->GetFirstSubsystemRpmFunc() || !x->GetSecondSubsystemRpmFunc())
            out.Add(x);
    }
    return out.GetSize();
}

} // namespace DaqLookups
