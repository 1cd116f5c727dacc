/*
 * Sets the element kind in both constructors, so each new object carries it, and leaves storage to
 * CDaqProject.
 */
#include "core/measurement/ExtUFDaqProject.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CExtUFDaqProject, CDaqProject, 0)

CExtUFDaqProject::CExtUFDaqProject() { SetKind(kKind); }

CExtUFDaqProject::CExtUFDaqProject(const QString& name) : CDaqProject(name) { SetKind(kKind); }

void CExtUFDaqProject::Serialize(CArchive& ar)
{
    CDaqProject::Serialize(ar);
}
