/*
 * Answers questions about subsystems by casting the given element at run time: the interface is
 * tried first, then the model project or a search below the owner. Each function has a fixed
 * answer for a null or unsuitable element.
 */
#include "core/model/ModelOwner.h"

#include "core/elements/ZuData.h"
#include "core/model/ModelProject.h"
#include "core/projectbase/BaseProject.h"

namespace ModelOwner {

int GetSubsystemType(const CMElement* owner, QString& name, BOOL append)
{
    if (const auto* info = dynamic_cast<const IModelSubsystemInfo*>(owner))
        return info->GetSubsystemType(name, append);
    if (const auto* project = dynamic_cast<const CModelProject*>(owner))
        return project->GetSubsystemType(name, append);
    return -1;
}

BYTE IsConnected(CMElement* owner, const QString& a, const QString& b)
{
    if (owner == nullptr)
        return 0;
    if (auto* info = dynamic_cast<IModelSubsystemInfo*>(owner))
        return info->IsConnected(a, b);
    CMElementList list;
    owner->Find(ElementKind::AnalyticalModel, list, TRUE);
    for (CMElement* e : list) {
        if (auto* data = dynamic_cast<CZuData*>(e))
            return data->IsConnected(a, b, 0);
    }
    return 0;
}

BOOL IsMeasured(const CMElement* element, const QString& name)
{
    // The walk starts at the element itself, and the nearest CBaseProject decides alone: projects
    // further up are not asked, even when that one has no root.
    for (const CMElement* e = element; e != nullptr; e = e->GetOwner()) {
        if (const auto* project = dynamic_cast<const CBaseProject*>(e)) {
            const IProjectRoot* root = project->GetRoot();
            return root != nullptr && root->HasSubsystem(name) ? TRUE : FALSE;
        }
    }
    return FALSE;
}

} // namespace ModelOwner
