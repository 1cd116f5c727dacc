#include "core/model/ModelProject.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CModelProject, CBaseProject, VERSIONABLE_SCHEMA | 0)

CModelProject::CModelProject() = default;

CModelProject::CModelProject(const QString& name) : CBaseProject(name, nullptr, 0) {}

QString CModelProject::GetSubsystemAlias(const QString& name) const
{
    const int i = m_modelSubsystems.GetIndex(name);
    return i >= 0 && i < m_aliases.GetCount() ? m_aliases[i] : name;
}

int CModelProject::GetSubsystemType(QString& /*name*/, BOOL /*append*/) const
{
    // The subsystem types come from the model file, which this project does
    // not hold yet: no subsystem is known.
    return -1;
}

BOOL CModelProject::IsStructure(const QString& subsystemName) const
{
    QString name = subsystemName;
    const int type = GetSubsystemType(name, FALSE);
    return type >= 0 && type <= 4 ? TRUE : FALSE;
}

BOOL CModelProject::IsAcoustic(const QString& subsystemName) const
{
    QString name = subsystemName;
    return GetSubsystemType(name, FALSE) >= 5 ? TRUE : FALSE;
}

void CModelProject::Serialize(CArchive& ar)
{
    ar.GetObjectSchema();
    CBaseProject::Serialize(ar);
}
