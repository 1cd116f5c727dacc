#pragma once
// The project document: the root project, the property list that records
// the program that last wrote the file, and the history chain. It opens,
// saves and closes the project file (.vrn). Questions and file prompts go
// through the UI sink, window updates through the project window, progress
// through the progress sink.
#include "core/elements/ZuStdData.h"
#include "core/project/NewProjectHandler.h"
#include "core/project/ProjectHistory.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "platform/Object.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CArchive;
class CoreStatus;
class QIODevice;
class CAnalysisProject;
class CBaseProject;
class COctaveManagerEx;
class CRPMOptions;
class CDaqProject;
class CException;
class CModelProject;
class CVARNODoc;

class CVARNODoc : public CObject, public IProjectDocument {
    DECLARE_DYNCREATE(CVARNODoc)
public:
    // What the document tells of a file it cannot read: the sentence, with
    // the file and what exactly failed below it.
    static CoreStatus LoadFailure(const QString& path, const QString& what);

    CVARNODoc();
    ~CVARNODoc() override;
    CVARNODoc(const CVARNODoc&) = delete;
    CVARNODoc& operator=(const CVARNODoc&) = delete;

    // The document's file; empty before the first save or open.
    const QString& GetPathName() const override { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }
    // The file name of the path (empty without one).
    QString GetTitle() const;
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) override
    {
        m_bModified = modified ? TRUE : FALSE;
        if (modified)
            ++m_marks;
    }
    // How often the document was marked modified since it was made: a
    // window that undoes its own changes sees whether anything else marked
    // it meanwhile.
    std::uint64_t ModifiedMarks() const { return m_marks; }

    // The root project, the property list, then the history as one object,
    // between showing and hiding the progress pane.
    void Serialize(CArchive& ar) override;

    // New project: the question, the new-project steps of the installed
    // handler, the model project's tab, then the first save into
    // "<folder>/<name>/<name>.vrn". FALSE when nothing was made.
    BOOL OnNewDocument();
    // Reads a project file. On success the document takes the path, gets
    // one tab per child project, becomes the open project document, shows
    // its first tab and makes its data folder. On failure the error is
    // shown and the document holds no project.
    BOOL OnOpenDocument(const QString& path);
    // Makes the data folder, then writes the file: into a temporary file
    // beside it, which replaces the old file only when it was written
    // completely. Clears the modified flag and notes what the file now
    // holds on success; shows the error and leaves the history as it was
    // on failure. A node table that waited for the project's folder is
    // written beside the file (CVARNOProject::WriteWaitingNodeTables); one
    // that cannot be written is shown, the save done all the same.
    BOOL OnSaveDocument(const QString& path);
    // The same, giving the error (the file and the system's reason) rather
    // than showing it; a node table that could not be written is told by a
    // done status.
    CoreStatus SaveDocumentFile(const QString& path);
    // Closes the experiment documents, removes every tab, deletes the child
    // projects and gives up the open-project-document slot.
    void OnCloseDocument();
    // Saves under a path (asked for when empty); with replace the document
    // takes the path afterwards. Before writing over the file this document
    // last read or wrote, when another program or window has rewritten it
    // since, asks whether to overwrite it: Cancel writes nothing and gives
    // FALSE, the document staying modified.
    BOOL DoSave(const QString& path, BOOL replace = TRUE);
    // The Save As prompt for a project file name; empty when cancelled. A
    // name chosen without the project files' extension is given it, as the
    // desktop's save prompts do (a dot inside the name is part of the name:
    // "B v1.2" is saved as "B v1.2.vrn"); when a file of that name stands
    // there, the user is asked whether to replace it, and No asks for a
    // name again.
    QString AskSavePath() const;
    // Saves under the document's path, asking for one when it has none.
    BOOL DoFileSave();
    // Asks whether to save a modified document; FALSE when the user
    // cancelled or the save failed.
    BOOL SaveModified();
    // The question of SaveModified alone: IDYES, IDNO or IDCANCEL (IDNO,
    // asking nothing, when the document is not modified).
    int AskToSaveChanges() const;

    CVARNOProject* GetProject() { return &m_project; }
    const CVARNOProject* GetProject() const { return &m_project; }
    CHSEAOptions* GetHSEAOptions() { return m_project.GetHSEAOptions(); }
    CProjectHistory* GetProjectHistory() const { return m_pHistory.get(); }
    CZuStdDataList* GetProperties() { return &m_properties; }
    const CZuStdDataList* GetProperties() const { return &m_properties; }
    int IndexOfProject(const CBaseProject* project) const { return m_project.IndexOfProject(project); }

    // One tab per child project, in child order; gives the child count.
    int AddProjectTabs();
    // A new DAQ project with its tab; the document is marked modified.
    CDaqProject* AddDaqProject();
    // A new RPM analysis project (CVARNOProject::AddAnalysisProject) with
    // its tab: project type 0, the DAQ project's ID when one is given, the
    // band index map built. The document is marked modified.
    CAnalysisProject* CreateRpmAnalysisProject(CDaqProject* daq, const CRPMOptions* options,
                                               const COctaveManagerEx* bands);
    // A new order-tracking analysis project of a DAQ project (null without
    // one) with its tab: project type 1, the DAQ project's ID, the orders,
    // the band index map and the order band width. The document is marked
    // modified.
    CAnalysisProject* CreateOrderAnalysisProject(CDaqProject* daq, const CRPMOptions* options,
                                                 const std::vector<double>& orders, float orderBandWidth);
    // Another model project (CVARNOProject::AddModelProject) with its tab;
    // the document is marked modified and the new project's model is shown.
    // 0 when no project was made, after the message that tells why.
    int AddModelProject();
    // Asks for a model data text file and reads it into the model project:
    // input power data are announced on the model project's tab and mark
    // the document modified; other data are removed again (message 6133).
    // A file that does not read gives message 7052.
    void ImportModelDataFile();
    // Deletes the child at that index after the question 6008; the model
    // project (index 0) is refused with message 6021. The tab goes before
    // the project is deleted. TRUE when the project was deleted.
    BOOL DeleteProject(int index);
    // Removes and deletes that child project, its tab first.
    void RemoveProject(CBaseProject* project);

    // Storing sets keys 40 to 44 to the running program's values, then
    // writes the list; loading reads it, and a list that cannot be read is
    // left empty.
    void SerializeProperties(CArchive& ar);
    // After a load: the data creation counter as the model project stored
    // it (and above every serial number held), not as the reading of the
    // later projects advanced it.
    void KeepLoadedCreationCount();
    // Storing chains or updates the history, then writes its head; loading
    // reads the head when the property list has key 43, otherwise starts a
    // fresh history from the file's own times.
    void SerializeHistory(CArchive& ar);
    // Before a save to targetPath: a new head entry when the file name
    // changes, otherwise the head is updated.
    void ChainHistory(const QString& targetPath);
    // Resets the head to the running program; with a readable file its
    // path and times, otherwise the current time.
    void ResetHistory(const QString& path = QString());

    // Whether path is the file this document last read or wrote and that
    // file now holds something else (another size or other bytes). A file
    // that is gone or cannot be read counts as unchanged: writing it loses
    // nothing of anyone else's.
    bool ChangedOnDisk(const QString& path) const;

    // The application's new-project steps (not owned; null removes them).
    static INewProjectHandler* SetNewProjectHandler(INewProjectHandler* handler)
    {
        return ::SetNewProjectHandler(handler);
    }

private:
    // What a project file held when this document read or wrote it.
    struct DiskStamp {
        QString path;
        qint64 size = -1;
        QByteArray hash;
    };
    static DiskStamp StampOf(const QString& path, QIODevice& file);

    void ClearContents();
    void ReportSaveLoadException(const QString& path, const CException& e, bool saving) const;
    static CoreStatus SaveLoadStatus(const QString& path, const CException& e, bool saving);

    CVARNOProject m_project;
    CZuStdDataList m_properties;
    std::unique_ptr<CProjectHistory> m_pHistory;
    QString m_strPathName;
    BOOL m_bModified = FALSE;
    std::uint64_t m_marks = 0;
    DiskStamp m_disk;
};

// The application's open project document, or null.
CVARNODoc* GetOpenProjectDocument();
CVARNODoc* SetOpenProjectDocument(CVARNODoc* doc);

// The application name written into the history and the property list.
QString ProjectAppName();
