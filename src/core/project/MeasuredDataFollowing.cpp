/*
 * Collects which measured subsystems of which DAQ projects had a result remade or removed, then
 * passes them on in one go. The listener calls Note for each such result; the first entry in an
 * empty list triggers the wake callback, and Follow later empties the list and hands each analysis
 * project the subsystems of its own DAQ project.
 */
#include "core/project/MeasuredDataFollowing.h"

#include "core/analysis/AnalysisProject.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNOProject.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"

#include <QStringList>

#include <algorithm>

CMeasuredDataFollowing::CMeasuredDataFollowing(std::function<void(CMeasuredDataFollowing&)> wake)
    : m_wake(std::move(wake)), m_listener([this](CMElement* old, CMElement*) { Note(old); })
{
}

CMeasuredDataFollowing::~CMeasuredDataFollowing() = default;

void CMeasuredDataFollowing::Note(CMElement* old)
{
    // Only results owned directly by an experiment count; a null or otherwise owned one leaves daq
    // null and is dropped below.
    const auto* experiment = old ? dynamic_cast<const CDAQExperiment*>(old->GetOwner()) : nullptr;
    // The DAQ project that holds the experiment (in a group of its or not).
    const CMElement* daq = experiment ? experiment->GetOwner() : nullptr;
    while (daq && !dynamic_cast<const CDaqProject*>(daq))
        daq = daq->GetOwner();
    const QString subsystem = old ? MeasuredSubsystemOf(*old).value_or(QString()) : QString();
    if (!daq || subsystem.isEmpty())
        return;
    const std::pair<const CMElement*, QString> change(daq, subsystem);
    if (std::find(m_changed.begin(), m_changed.end(), change) != m_changed.end())
        return;
    // Read before the push, so three changes in a row wake once, and the callback already finds
    // the change noted.
    const bool first = m_changed.empty();
    m_changed.push_back(change);
    if (first && m_wake)
        m_wake(*this);
}

int CMeasuredDataFollowing::Follow(CVARNOProject& root)
{
    // The list is taken over before any project is called, so a change noted meanwhile starts a
    // new list and wakes again.
    const std::vector<std::pair<const CMElement*, QString>> changed = std::move(m_changed);
    m_changed.clear();
    int followed = 0;
    for (int i = 0; i < root.GetProjectCount(); ++i) {
        auto* analysis = dynamic_cast<CAnalysisProject*>(root.GetProjectAt(i));
        const CMElement* daq = analysis && analysis->GetDAQProjectID() >= 0 ? analysis->GetDAQProject() : nullptr;
        if (!daq)
            continue;
        QStringList subsystems;
        for (const auto& change : changed)
            if (change.first == daq)
                subsystems << change.second;
        followed += analysis->FollowMeasuredData(subsystems);
    }
    return followed;
}
