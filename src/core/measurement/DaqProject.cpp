#include "core/measurement/DaqProject.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CDaqProject, CBaseProject, 0)

CDaqProject::CDaqProject() = default;

CDaqProject::CDaqProject(const QString& name) : CBaseProject(name, nullptr, 0) {}

void CDaqProject::Serialize(CArchive& ar)
{
    CBaseProject::Serialize(ar);
}
