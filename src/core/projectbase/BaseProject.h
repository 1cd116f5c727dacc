#pragma once
// The base of every child project of a root project (model, DAQ, external
// DAQ and analysis projects): the link to the root, the project number and
// the announcements of elements to the project window.
#include "core/elements/MElement.h"
#include "platform/CoreStatus.h"

#include <QString>
#include <functional>

class CBaseProject;
class CDAQConfig;
class COctaveManagerEx;
class CRPMOptions;
class CSensorAssignment;
class CHSEAOptions;
class CModelData;
class COctaveManager;
class CSensorProject;
class CZuSubsystemTable;
class IProjectDocument;

// What a child project asks of the root project that holds it. The root
// project (at the top of the core) implements it.
class IProjectRoot {
public:
    virtual ~IProjectRoot() = default;
    // The position of a child project in the root's list; -1 when it is not
    // a child.
    virtual int IndexOfProject(const CBaseProject* project) const = 0;
    // The child project at an index (null outside the list), and the one
    // of a project ID (null for a negative ID or none).
    virtual CBaseProject* GetProjectAt(int index) const = 0;
    virtual CBaseProject* FindProjectByID(int id) const = 0;
    // The document that holds the root, or null.
    virtual IProjectDocument* GetProjectDocument() const = 0;
    // How the model project classes a subsystem; FALSE without one.
    virtual BOOL IsStructure(const QString& name) const = 0;
    virtual BOOL IsAcoustic(const QString& name) const = 0;
    virtual CHSEAOptions* GetHSEAOptions() = 0;
    // The model project's model file object and band set; null without.
    virtual CModelData* GetModelData() const = 0;
    virtual COctaveManager* GetOctaveManager() const = 0;
    // The source subsystems, and the model project's subsystem table (null
    // without a model project).
    virtual const CZuSubsystemTable* GetSubsystemTable() const = 0;
    virtual const CZuSubsystemTable* GetModelSubsystemTable() const = 0;
    virtual QString GetTargetSubsystem() const = 0;
    // TRUE when the name is one of the source subsystems.
    virtual BOOL HasSubsystem(const QString& name) const = 0;
    virtual CSensorProject* GetSensorProject() const = 0;
    virtual int GetChannelCount() const = 0;

    // Used by the universal-file import and the analysis of external data;
    // a root without them answers null and makes nothing.
    // The root's acquisition settings and sensor assignment.
    virtual CDAQConfig* GetDAQConfig() const { return nullptr; }
    virtual CSensorAssignment* GetSensorAssignment() const { return nullptr; }
    // A new external DAQ project, set up as the root makes it, with its tab;
    // nodeTable gets what reading (or writing) its node table told.
    virtual CBaseProject* AddExtDaqProjectWithTab(CoreStatus& /*nodeTable*/) { return nullptr; }
    // A new RPM analysis project without a DAQ project, with its tab.
    virtual CBaseProject* CreateRpmAnalysisProject(const CRPMOptions*, const COctaveManagerEx*) { return nullptr; }
    // Removes a child project with its tab.
    virtual void RemoveProjectWithTab(CBaseProject*) {}
};

class CBaseProject : public CMElement {
    DECLARE_SERIAL(CBaseProject)
public:
    // No name, no owner, kind 0 (a project read from an archive). A project
    // holds a lock on the application for automation while it lives.
    CBaseProject();
    CBaseProject(const QString& name, CMElement* owner, int kind);
    ~CBaseProject() override;

    virtual void SetRoot(IProjectRoot* root) { m_pRoot = root; }
    virtual void SetID(int id) { m_nID = id; }
    // The root project that holds this project (not the element root).
    virtual IProjectRoot* GetRoot() const { return m_pRoot; }
    virtual int GetID() const { return m_nID; }

    // Whether the model project classes the subsystem as a structure, or
    // as an acoustic space; FALSE without a root or model project.
    virtual BOOL IsStructure(const QString& subsystemName) const;
    virtual BOOL IsAcoustic(const QString& subsystemName) const;

    // The one way to add an element to this project's tree: puts it into
    // the owner's child list at the index (appended for -1 or past the end;
    // the owner lies within this project), tells the project window (on the
    // tab of this project, the active tab when this project is not a child
    // of its root) and marks the open project document modified. An element
    // the owner lists already stays where it is and is told again (its name
    // may have changed), nothing marked. An element another owner lists is
    // refused (-1), logged as a broken rule (platform/LoggedAsserts.h), as
    // CMElement::SetOwner refuses it: MoveElement moves it. Gives its index
    // in the owner's list (-1 for a null element or owner).
    int AddElement(CMElement* owner, CMElement* element, int index = -1);
    // The one way to move an element of a tree to another owner: its old
    // owner's list lets it go (not deleted), then AddElement puts it into
    // the owner's. For an element no other owner lists it is AddElement.
    int MoveElement(CMElement* owner, CMElement* element, int index = -1);
    // The one way to delete an element of this project's tree: whatever
    // shows it or anything below it lets go while it is whole, the project
    // window takes its item out, its owner's list lets it go, it is deleted
    // and the open project document is marked modified. An element no list
    // holds is deleted too. Nothing for a null element.
    void DeleteElement(CMElement* element);
    // AddElement for an element that a computation puts into a list of this
    // project's tree itself (a result that reuses the element of its name
    // and fills it again): runs make, then tells the project window of the
    // element it gives and marks the document modified. Nothing is told for
    // a null element. Gives what make gave.
    CMElement* AddElementMadeBy(const std::function<CMElement*()>& make);
    // The nearest project above the element (its owner, or its owner's
    // owner and so on), whose AddElement and DeleteElement change its
    // tree; null when no project holds it.
    static CBaseProject* Holding(const CMElement* element);

    // A version byte (1), the element part, then the project ID.
    void Serialize(CArchive& ar) override;

private:
    void MarkDocumentModified() const;
    int IndexInRoot() const;

    IProjectRoot* m_pRoot = nullptr;
    int m_nID = -1;
};
