#pragma once
// The "DAQSystem" template (resource 104): it makes experiment documents in
// their windows in the workspace and lists the open ones; and the shell
// through which the experiment documents reach the application.
#include "core/measurement/ExperimentShell.h"
#include "core/projectbase/DataWriteConsent.h"
#include "gui/views/DocTemplateBase.h"

#include <QPointer>
#include <functional>
#include <vector>

class CExpFrame;
class QMdiArea;

class CExpTreeView;

namespace ExpTemplateIds {
// Whether to stop a recording that is going so that the project can close.
constexpr UINT StopRecordingQuestion = 7351;
// The same when the program ends.
constexpr UINT StopRecordingToExit = 7360;
// The same when the experiment window closes.
constexpr UINT StopRecordingToCloseWindow = 7361;
// A recording ended by itself and was stored while the question was open.
constexpr UINT RecordingEndedAndStored = 7362;
// A save of the project would write the experiment windows' changes into
// data files other project files read: the windows stay open after it
// (Save, Save As).
constexpr UINT SaveSharesDataFolder = 7720;
// The same when the project closes after the save (Close Project, Exit,
// opening another project).
constexpr UINT SaveSharesDataFolderAndCloses = 7760;
// An experiment window's own save question when other project files read
// the data files its changes are written into.
constexpr UINT WindowSavesIntoSharedData = 7761;
// A run would record into data files that other project files read.
constexpr UINT RecordIntoSharedData = 7830;
// The same when the window holds changes not saved yet, which are written
// into the same files with the recording.
constexpr UINT RecordWithChangesIntoSharedData = 7937;
// A data file to be written changed on disk since its window read or wrote
// it: the windows stay open after the save.
constexpr UINT DataChangedOnDisk = 7820;
// The same when the windows close after the save.
constexpr UINT DataChangedOnDiskAndCloses = 7821;
// "%s": the windows (titles, one a line) that could not read their data
// files again after another part of the program wrote them, and were
// closed; they held no changes not saved yet.
constexpr UINT ClosedAfterFilesWritten = 7942;
// "%s": the windows (names, one a line) whose data-check window closed when
// they read their data files again.
constexpr UINT DataCheckClosedAfterFilesWritten = 8314;
} // namespace ExpTemplateIds

// What may be written of the experiment windows' changes into the data
// folder beside a project file.
enum class SharedDataAnswer {
    Write,  // no other project file reads them, or the user agreed
    Keep,   // the project file only: the windows' changes are not written
    Cancel, // nothing at all
};
// The door the question comes from, which says what follows the answer.
enum class SharedDataDoor {
    Save,         // Save, Save As: the windows stay open (SaveSharesDataFolder)
    SaveAndClose, // Close Project, Exit, opening another project: the project
                  // closes after the save (SaveSharesDataFolderAndCloses)
    Window,       // an experiment window's own save question, asked also when
                  // nobody else reads its files (WindowSavesIntoSharedData)
};
// The writes of the answer Write: handed the consent they take (the data
// files changed on disk that the user agreed to write over), which lives
// for the call alone.
using SharedDataWrites = std::function<void(const CDataWriteConsent& consent)>;
// The one rule for the experiment windows' changes and the data files
// beside a project file, and the only maker of the consent the windows'
// writes take. Before projectFile is saved with the changes of the windows
// written beside it:
// - when other project files of its folder read any of the windows' data
//   files, the user is asked, naming them (SaveSharesDataFolder, or
//   SaveSharesDataFolderAndCloses; an experiment window's own question is
//   WindowSavesIntoSharedData, or the plain save question when nobody else
//   reads them); No: Keep;
// - then, when a data file changed on disk since its window read or wrote
//   it (another program or window wrote it), the user is asked whether to
//   write over it, naming it (DataChangedOnDisk, or
//   DataChangedOnDiskAndCloses when the windows close after): No writes
//   the other files only, and the windows keep their changes.
// Cancel to either: nothing at all. leftFile is the file the project was
// read from (named first when it is among the readers). Without changed
// windows, other readers or changed files nothing is asked: Write. A
// project file of the folder that cannot be read is named as one that could
// not be read and may read the files (ListReadersOfDataFiles).
// With Write, writes is called once with the consent before the answer is
// given back; with Keep or Cancel it is not called.
SharedDataAnswer AskToWriteSharedData(const QString& projectFile, const QString& leftFile,
                                      const std::vector<DataWriteOfWindow>& windows, SharedDataDoor door,
                                      const SharedDataWrites& writes);
// Before a run records into the data files (names in the data folder beside
// projectFile) that other project files of the folder read, the user is
// asked (RecordIntoSharedData), named the files and those that read them;
// when the window holds changes not saved yet (unsavedTitle not empty),
// which go into the same files with the recording, the question names them
// too (RecordWithChangesIntoSharedData). True when none reads them or the
// user answered Yes. No (or the box closed) records nothing: the run is not
// started.
bool AskToRecordIntoSharedData(const QString& projectFile, const QStringList& dataFiles,
                               const QString& unsavedTitle = {});

// Asks question (Yes/No) when a run is going in any of the trees; true when
// none is going or the user answered Yes. Yes stops every run still going
// (nothing of it is stored). What follows is what is true when the user
// answers: a run that ended by itself while the question was open and
// stored its record was not thrown away, and after Yes the user is told so
// (RecordingEndedAndStored) before whatever comes next.
bool AskToStopRecordings(const std::vector<CExpTreeView*>& trees, UINT question);

class CExpDocTemplate : public CViewTemplate {
public:
    // area gives the workspace the windows open in (null: none opens).
    explicit CExpDocTemplate(std::function<QMdiArea*()> area);

    // A new document in run state request.mode in a new window, shown and
    // active; null without a workspace.
    QMdiSubWindow* OpenView(const ViewRequest& request) override;
    std::vector<OpenDocument> OpenDocuments() const override;
    // The open windows.
    std::vector<CExpFrame*> Frames() const;
    // The open window that shows the experiment in run state 1; null when none.
    CExpFrame* FrameShowing(CMElement* experiment) const;
    // Closes every window; with endSession the documents ask nothing.
    void CloseAllDocuments(bool endSession);
    // Closes, asking nothing, every window whose document shows data of
    // the element about to go (its DAQ project or one of its experiments);
    // the windows are gone on return.
    void CloseDocumentsShowing(const CMElement* going);
    // A recording going in a window would end unannounced with the
    // project (or the program): the user is asked first (7351, or 7360
    // when the program ends) and Yes stops every such run, storing nothing
    // of it; No keeps them and the project open.
    bool StopRunningWork(bool programEnds) override;
    // Each window's save question (ExpFrame::SaveModified); false when one
    // was cancelled or could not write its files.
    bool SaveAllModified() override;
    // Writes the files of every modified document, as the user agreed.
    bool SaveWithProject(const CDataWriteConsent& consent) override;
    // Every run going stops, as the recording question's Yes stops it.
    void EndRunningWork() override;
    // The modified documents: their titles and data files.
    std::vector<DataWriteOfWindow> ModifiedWithProject() const override;
    // The documents that show any of the files and cannot read them again
    // (CExpDoc::CanReadFilesAgain): their titles and data files.
    std::vector<DataWriteOfWindow> ShowingAndCannotReadAgain(const QStringList& files) const;
    // Every document not modified that shows any of the files reads its
    // files again; a window whose document could not is closed (asking
    // nothing). A window's data-check window, which showed the records
    // read before, closes when the window reads them again: told with
    // DataCheckClosedAfterFilesWritten. Done, or failed with
    // ClosedAfterFilesWritten naming those
    // windows, then the reader's messages.
    CoreStatus ReadAgainShowing(const QStringList& files);

private:
    std::function<QMdiArea*()> m_area;
    mutable std::vector<QPointer<CExpFrame>> m_frames;
};

// What the application lends the experiment documents.
struct ExpShellLinks {
    std::function<QMdiSubWindow*(BOOL force)> newDocument;
    std::function<QMdiSubWindow*(CMElement* experiment)> openDocumentFor;
    std::function<void(UINT id)> sendMainWindowCommand;
    std::function<bool()> shuttingDown;
};

class CExpShell : public IExperimentShell {
public:
    CExpShell(CExpDocTemplate& docTemplate, ExpShellLinks links) : m_template(docTemplate), m_links(std::move(links)) {}

    IDAQSystemDocument* NewDAQSystemDocument(BOOL force) override;
    // The window already showing the experiment is brought forward (and
    // null given).
    IDAQSystemDocument* OpenDAQSystemDocumentFor(CMElement* experiment) override;
    void DestroyProgressForm() override;
    void SendMainWindowCommand(UINT id) override;
    bool IsShuttingDown() const override;
    // The experimental data comparison of the groups, modal.
    void ShowExpDataComparison(CDaqProject* daq, const CMElementList& groups) override;
    // The template's modified documents (ModifiedWithProject).
    std::vector<DataWriteOfWindow> WindowsWithUnsavedChanges() const override;
    // The template's ShowingAndCannotReadAgain and ReadAgainShowing.
    std::vector<DataWriteOfWindow> WindowsThatCannotReadAgain(const QStringList& files) const override;
    CoreStatus ReadAgainWindowsShowing(const QStringList& files) override;

private:
    CExpDocTemplate& m_template;
    ExpShellLinks m_links;
};
