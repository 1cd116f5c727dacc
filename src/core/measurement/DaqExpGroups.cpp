/*
 * Creates, numbers, averages and stores the experiments of one subsystem pair. CreateGroup and
 * CreateExperiment return objects that have their owner set but are not yet among its children, so
 * the caller has to add them. Averages are computed by a CAveExpData and kept through
 * SetAveragedResult, which also records the experiments checked at that moment.
 * AverageMadeFromExperiment answers from that record, so changing a check later does not alter its
 * answer. The averaged result is not part of the archive.
 */
#include "core/measurement/DaqExpGroups.h"

#include "core/elements/ZuStringList.h"
#include "core/measurement/ExpInfo.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "core/measurement/AveExpData.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/projectbase/BaseProject.h"
#include "platform/Archive.h"
#include "platform/Resources.h"

#include <algorithm>

IMPLEMENT_SERIAL(CVARNOExp, CMElement, VERSIONABLE_SCHEMA | CVARNOExp::kSchema)

CVARNOExp::CVARNOExp() = default;

CVARNOExp::CVARNOExp(const QString& name, CMElement* owner, int kind) : CMElement(name, owner, kind) {}

CVARNOExp::~CVARNOExp()
{
    // The group owns the averaged result through a raw pointer, so it has to be deleted here.
    delete m_pAveraged;
}

int CVARNOExp::GroupKind(bool namesPresent, int firstIsStructure, int secondIsStructure)
{
    if (!namesPresent)
        return ElementKind::None;
    if (firstIsStructure == 1 && secondIsStructure == 1)
        return ElementKind::GroupStructureStructure;
    if (firstIsStructure == 1 && secondIsStructure == 0)
        return ElementKind::GroupStructureAcoustic;
    if (firstIsStructure == 0 && secondIsStructure == 1)
        return ElementKind::GroupAcousticStructure;
    if (firstIsStructure == 0 && secondIsStructure == 0)
        return ElementKind::GroupAcousticAcoustic;
    // Reached when both names are present but an answer is neither 0 nor 1, for example 1 and -1.
    return ElementKind::Project;
}

CVARNOExp* CVARNOExp::CreateGroup(CBaseProject* daqProject, const QString& first, const QString& second)
{
    // Both names are model subsystems: the first is as a rule a source, the
    // second the target, which is never among the sources.
    const IProjectRoot* root = daqProject ? daqProject->GetRoot() : nullptr;
    const CZuSubsystemTable* model = root ? root->GetModelSubsystemTable() : nullptr;
    if (!model || first.isEmpty() || second.isEmpty())
        return nullptr;
    const int firstIndex = model->GetIndex(first);
    const int secondIndex = model->GetIndex(second);
    if (firstIndex < 0 || secondIndex < 0)
        return nullptr;
    const int kind = GroupKind(true, daqProject->IsStructure(first), daqProject->IsStructure(second));
    // The label is built first because the group name starts with it: indices 2 and 5 give the
    // label "2 5", followed in the name by the two subsystem names.
    const QString label = FormatResString(MeasurementIds::PairLabel, {firstIndex, secondIndex});
    auto* group = new CVARNOExp(FormatResString(MeasurementIds::GroupName, {label, first, second}), daqProject, kind);
    group->m_strFirst = first;
    group->m_strSecond = second;
    group->m_strPairLabel = label;
    return group;
}

CDAQExperiment* CVARNOExp::CreateExperiment(const CExpInfo& record, const CCalcOptions* projectOptions)
{
    auto* e = new CDAQExperiment(QString(), this, ElementKind::Experiment);
    // The counter moves on here and not when the experiment is added, so a number is used up even
    // if the caller drops the experiment. With the counter at 4 the new one gets number 5, and
    // UpdateElementName, which formats that number, must come after SetNumber to name it "05".
    m_nCounter += 1;
    e->SetNumber(m_nCounter);
    e->UpdateElementName();
    const auto* daq = dynamic_cast<const CBaseProject*>(GetOwner());
    e->SetProjectNumber(daq ? daq->GetID() : -1);
    e->SetExpName(m_strPairLabel);
    // The record must be copied before SetLocalPointInfo, which builds its two entries from the
    // record's subsystem names and sensor groups.
    e->GetExpInfo()->Copy(record);
    e->SetLocalPointInfo(projectOptions);
    return e;
}

CDAQExperiment* CVARNOExp::CreateExperiment(const CExpInfo& record)
{
    auto* daq = dynamic_cast<CDaqProject*>(GetOwner());
    return CreateExperiment(record, daq ? daq->GetCalcOptions() : nullptr);
}

CMElement* CVARNOExp::AverageExperimentData(const QString& subsystem, BOOL interactive, CRPMOptions* options)
{
    // The old average is deleted before the new one is computed. If averaging gives null, the
    // group is left without a result, and pointers to the earlier one are invalid from here on.
    SetAveragedResult(nullptr);
    CAveExpData average;
    average.SetProject(dynamic_cast<CDaqProject*>(GetOwner()));
    SetAveragedResult(average.AverageRpmFunctions(subsystem, this, interactive, options));
    return m_pAveraged;
}

CMElement* CVARNOExp::AverageExperimentDataOT(const QString& subsystem, BOOL interactive)
{
    SetAveragedResult(nullptr);
    CAveExpData average;
    average.SetProject(dynamic_cast<CDaqProject*>(GetOwner()));
    SetAveragedResult(average.AverageOTFunctions(subsystem, this, interactive));
    return m_pAveraged;
}

void CVARNOExp::SetAveragedResult(CMElement* result)
{
    // Setting the held pointer again has to stop here, as going on would delete the very result to
    // be kept. The recorded experiments stay as they were, too.
    if (result == m_pAveraged)
        return;
    delete m_pAveraged;
    m_pAveraged = result;
    m_averagedFrom.clear();
    CMElementList checked;
    if (result)
        GetCheckedExperiments(checked);
    m_averagedFrom.assign(checked.begin(), checked.end());
}

bool CVARNOExp::AverageMadeFromExperiment(const CMElement* experiment) const
{
    return m_pAveraged && std::find(m_averagedFrom.begin(), m_averagedFrom.end(), experiment) != m_averagedFrom.end();
}

int CVARNOExp::GetCheckedExperiments(CMElementList& list) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* e = dynamic_cast<CDAQExperiment*>(GetChild(i)); e && e->GetCheck() == 1)
            list.Add(e);
    return list.GetSize();
}

CDAQExperiment* CVARNOExp::FindExperiment(int number) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* e = dynamic_cast<CDAQExperiment*>(GetChild(i)); e && e->GetNumber() == number)
            return e;
    return nullptr;
}

int CVARNOExp::GetMaxExperimentNumber() const
{
    int highest = 0;
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* e = dynamic_cast<CDAQExperiment*>(GetChild(i)))
            highest = std::max(highest, e->GetNumber());
    return highest;
}

void CVARNOExp::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CMElement::Serialize(ar);
        ar << static_cast<std::int32_t>(m_nCheck) << static_cast<std::int32_t>(m_nCounter) << m_strPairLabel
           << m_strSecond << m_strFirst;
        return;
    }
    UINT schema = ar.GetObjectSchema();
    // An all-ones schema is handled as the oldest form, so both fallbacks below apply to it.
    if (schema == 0xFFFFFFFFu)
        schema = 0;
    CMElement::Serialize(ar);
    if (schema < 1) {
        m_nCheck = 1;
        // Depends on the children, so the element part has to be read first. With experiments 1, 2
        // and 5 the counter becomes 5 and the next new one gets 6.
        m_nCounter = GetMaxExperimentNumber();
        m_strPairLabel.clear();
    } else {
        std::int32_t check = 0, counter = 0;
        ar >> check >> counter >> m_strPairLabel;
        m_nCheck = check;
        m_nCounter = counter;
    }
    // Below schema 2 the subsystem names are taken from the first child and stay empty if that is
    // not an experiment. From schema 2 they are read in the order written, second name before
    // first.
    if (schema < 2) {
        const auto* first = dynamic_cast<const CDAQExperiment*>(GetChild(0));
        m_strSecond = first ? first->GetSecondSubsystemName() : QString();
        m_strFirst = first ? first->GetFirstSubsystemName() : QString();
    } else {
        ar >> m_strSecond >> m_strFirst;
    }
}
