/*
 * Keeps a child project's element tree, its project window and the document's modified flag in
 * step while elements are added, moved or deleted. Adding is the common path: moving takes the
 * element out of its old list first and then adds it, and AddElementMadeBy passes what its
 * callback made through the same step. Questions about subsystems and the project's own index go
 * to the root, with neutral answers when there is none.
 */
#include "core/projectbase/BaseProject.h"

#include "core/elements/ElementLifetime.h"
#include "core/elements/ZfxOle.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectWindow.h"
#include "platform/Archive.h"
#include "platform/LoggedAsserts.h"

IMPLEMENT_SERIAL(CBaseProject, CMElement, VERSIONABLE_SCHEMA | 0)

namespace {
// Stored ahead of the element record; a field added to the record needs a higher number and its
// own test in Serialize.
constexpr BYTE kVersion = 1;
}

CBaseProject::CBaseProject() : CMElement(QString(), nullptr, ElementKind::Project)
{
    ZfxOleLockApp();
}

CBaseProject::CBaseProject(const QString& name, CMElement* owner, int kind) : CMElement(name, owner, kind)
{
    ZfxOleLockApp();
}

// Gives back the one lock that either constructor took, so the calls stay balanced for each
// project.
CBaseProject::~CBaseProject()
{
    ZfxOleUnlockApp();
}

BOOL CBaseProject::IsStructure(const QString& subsystemName) const
{
    return m_pRoot ? m_pRoot->IsStructure(subsystemName) : FALSE;
}

BOOL CBaseProject::IsAcoustic(const QString& subsystemName) const
{
    return m_pRoot ? m_pRoot->IsAcoustic(subsystemName) : FALSE;
}

int CBaseProject::IndexInRoot() const
{
    return m_pRoot ? m_pRoot->IndexOfProject(this) : -1;
}

void CBaseProject::MarkDocumentModified() const
{
    IProjectDocument* doc = m_pRoot ? m_pRoot->GetProjectDocument() : nullptr;
    // Reached without a root as well as with a root that has no document yet.
    if (!doc)
        doc = OpenProjectDocument();
    if (doc)
        doc->SetModifiedFlag(TRUE);
}

int CBaseProject::AddElement(CMElement* owner, CMElement* element, int index)
{
    if (!owner || !element)
        return -1;
    // An owner that is set but does not list the element yet is no obstacle.
    if (const CMElement* was = element->GetOwner(); was && was != owner && was->GetChildIndex(element) >= 0) {
        // In two lists it would be deleted twice.
        LogBrokenRule("an element another owner lists was added to a second list (refused: MoveElement moves it)");
        return -1;
    }
    const CShownTreeChange change;
    if (const int listed = owner->GetChildIndex(element); listed >= 0) {
        // Nothing changes: the windows show its text again (it may have been renamed).
        if (IProjectWindow* window = ProjectWindow())
            window->AddElement(IndexInRoot(), element);
        // Leaves the document unmarked and ignores the index asked for: an element at 2 added
        // again at 0 stays at 2.
        return listed;
    }
    const int at = owner->InsertChild(index, element);
    if (IProjectWindow* window = ProjectWindow())
        window->AddElement(IndexInRoot(), element);
    MarkDocumentModified();
    return at;
}

int CBaseProject::MoveElement(CMElement* owner, CMElement* element, int index)
{
    if (!owner || !element)
        return -1;
    CMElement* was = element->GetOwner();
    if (!was || was == owner || was->GetChildIndex(element) < 0)
        return AddElement(owner, element, index);
    {
        const CShownTreeChange change;
        // The old list tells the views that show it.
        was->DeleteChild(element, FALSE);
    }
    // AddElement would refuse the element while the old owner still listed it.
    return AddElement(owner, element, index);
}

void CBaseProject::DeleteElement(CMElement* element)
{
    if (!element)
        return;
    const CShownTreeChange change;
    // Whatever shows the element lets go while it is whole, then the
    // project window takes its item out.
    AnnounceElementGoing(element);
    if (IProjectWindow* window = ProjectWindow())
        window->RemoveElement(IndexInRoot(), element);
    // The owner deletes an element it lists; one without an owner, or not in its owner's list, is
    // deleted here.
    if (CMElement* owner = element->GetOwner(); !owner || !owner->DeleteChild(element, TRUE))
        delete element;
    MarkDocumentModified();
}

CMElement* CBaseProject::AddElementMadeBy(const std::function<CMElement*()>& make)
{
    CMElement* made = nullptr;
    {
        const CShownTreeChange change;
        made = make ? make() : nullptr;
    }
    if (made && made->GetOwner()) {
        // What make put into its list is new or filled again: told and
        // marked even when the list held it before.
        AddElement(made->GetOwner(), made);
        // AddElement does not mark the document for an element already listed, which is the usual
        // case after make.
        MarkDocumentModified();
    }
    return made;
}

// The search starts at the owner, so a project passed in is never its own answer.
CBaseProject* CBaseProject::Holding(const CMElement* element)
{
    for (CMElement* e = element ? element->GetOwner() : nullptr; e; e = e->GetOwner())
        if (auto* project = dynamic_cast<CBaseProject*>(e))
            return project;
    return nullptr;
}

void CBaseProject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        CMElement::Serialize(ar);
        ar << static_cast<DWORD>(m_nID);
        return;
    }
    BYTE version = 0;
    ar >> version;
    CMElement::Serialize(ar);
    if (version >= 1) {
        DWORD id = 0;
        ar >> id;
        // The cast restores negative IDs: -1 is stored as 4294967295 and comes back as -1.
        m_nID = static_cast<std::int32_t>(id);
    }
}
