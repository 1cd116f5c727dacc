#include "core/analysis/AnalysisProject.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CAnalysisProject, CBaseProject, VERSIONABLE_SCHEMA | 8)

CAnalysisProject::CAnalysisProject() = default;

CAnalysisProject::CAnalysisProject(const QString& name) : CBaseProject(name, nullptr, ElementKind::Project) {}

void CAnalysisProject::Serialize(CArchive& ar)
{
    ar.GetObjectSchema();
    CBaseProject::Serialize(ar);
}
