/*
 * Opens experiment documents in windows of the workspace, keeps track of those windows, and
 * settles what becomes of their recordings and unsaved changes when a project is saved or closed.
 * The template's work on open windows goes through Frames(), which first drops the windows already
 * destroyed. The free functions put the questions to the user, and the consent to write is made
 * only after the answers allow it. The shell passes the documents' requests on to the template or
 * to the links lent by the application, where a link not set means that nothing happens.
 */
#include "gui/experiment/ExpTemplate.h"

#include "core/project/DataFileReaders.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/projectbase/ProjectIds.h"
#include "gui/acquisition/FormProgress.h"
#include "gui/experiment/DlgExpDataComp.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/measurement/DataCheckDialogs.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>

#include <algorithm>

CExpDocTemplate::CExpDocTemplate(std::function<QMdiArea*()> area)
    : CViewTemplate(ExpDocIds::Template), m_area(std::move(area))
{
}

QMdiSubWindow* CExpDocTemplate::OpenView(const ViewRequest& request)
{
    QMdiArea* area = m_area ? m_area() : nullptr;
    if (!area)
        return nullptr;
    // Run state and title are set while the document is still held here: the move into the frame
    // leaves this pointer empty. The title is therefore kept apart for the window.
    auto doc = std::make_unique<CExpDoc>();
    doc->SetRunState(request.mode);
    QString title;
    GetDocString(title, windowTitle);
    doc->SetTitle(title);
    auto* frame = new CExpFrame(std::move(doc), area->width(), area->height());
    area->addSubWindow(frame);
    frame->setWindowTitle(title);
    frame->show();
    area->setActiveSubWindow(frame);
    // The workspace owns the window; the list holds a guarded pointer, which turns null when the
    // window is deleted.
    m_frames.emplace_back(frame);
    return frame;
}

std::vector<CExpFrame*> CExpDocTemplate::Frames() const
{
    // The list is mutable so that this const method can drop destroyed windows. What is returned
    // is a copy, so callers can close windows while they loop over it.
    std::vector<CExpFrame*> out;
    std::erase_if(m_frames, [](const QPointer<CExpFrame>& f) { return f.isNull(); });
    // A window that exists but is no longer in its workspace's list does not count as open; one
    // without any workspace does.
    for (const QPointer<CExpFrame>& f : m_frames)
        if (QMdiArea* area = f->mdiArea(); !area || area->subWindowList().contains(f.data()))
            out.push_back(f.data());
    return out;
}

std::vector<CViewTemplate::OpenDocument> CExpDocTemplate::OpenDocuments() const
{
    std::vector<OpenDocument> out;
    for (CExpFrame* f : Frames()) {
        CMElementList list;
        f->GetDocument()->GetElementList(list);
        // The first element of the document's list stands for the document, and FrameShowing
        // compares against it.
        out.push_back({list.At(0), f->GetDocument()->GetRunState(), f});
    }
    return out;
}

CExpFrame* CExpDocTemplate::FrameShowing(CMElement* experiment) const
{
    for (const OpenDocument& d : OpenDocuments())
        if (d.runState == 1 && d.element == experiment)
            return static_cast<CExpFrame*>(d.frame);
    return nullptr;
}

// Notes which trees are recording and how many runs each has stored, asks once for all of them,
// then compares with the state at the time of the answer. For example, a tree noted with 2 stored
// runs that is idle with 3 after Yes ended by itself and was stored, so the user is told; idle
// with 2 still, nothing is said.
bool AskToStopRecordings(const std::vector<CExpTreeView*>& trees, UINT question)
{
    struct Going {
        QPointer<CExpTreeView> tree;
        int stored;
    };
    std::vector<Going> going;
    for (CExpTreeView* tree : trees)
        if (tree && tree->IsRunGoing())
            going.push_back({tree, tree->StoredRunCount()});
    if (going.empty())
        return true;
    // The runs go on while the question is open: one may end by itself.
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    bool endedAndStored = false;
    for (const Going& g : going) {
        // The message box lets events run, so a tree may have been destroyed meanwhile; its
        // guarded pointer is then null.
        if (!g.tree)
            continue;
        if (g.tree->IsRunGoing())
            g.tree->StopRun();
        else if (g.tree->StoredRunCount() > g.stored)
            endedAndStored = true;
    }
    if (endedAndStored)
        AfxMessageBox(ExpTemplateIds::RecordingEndedAndStored, MB_OK | MB_ICONINFORMATION);
    return true;
}

// The one maker of the windows' write consent (a friend of it): only the
// question below hands one out.
class CSharedDataQuestion {
public:
    // The consent is a local object, so writes must do its work during the call and not keep the
    // reference.
    static void Grant(QStringList files, QStringList overwriteChanged, QStringList declined,
                      const SharedDataWrites& writes)
    {
        const CDataWriteConsent consent(std::move(files), std::move(overwriteChanged), std::move(declined));
        if (writes)
            writes(consent);
    }
};

// Asks up to two questions, first about other readers of the files, then about files changed on
// disk, and grants the consent only when neither ends the matter. With files a and b, of which b
// changed on disk, Yes and then No gives files a and b, nothing to overwrite and b declined; Yes
// twice gives b to overwrite and nothing declined.
SharedDataAnswer AskToWriteSharedData(const QString& projectFile, const QString& leftFile,
                                      const std::vector<DataWriteOfWindow>& windows, SharedDataDoor door,
                                      const SharedDataWrites& writes)
{
    // A file shown by two windows is listed once, while each window keeps its own title line.
    QStringList titles, files, changed;
    for (const DataWriteOfWindow& w : windows) {
        titles << w.title;
        for (const QString& f : w.files)
            if (!files.contains(f))
                files << f;
        for (const QString& f : w.changedOnDisk)
            if (!changed.contains(f))
                changed << f;
    }
    const QString dataFolder = QDir::toNativeSeparators(DataFolderBeside(projectFile));
    const bool closing = door != SharedDataDoor::Save;
    if (!windows.empty()) {
        // The file the project was read from matters as a reader only when it uses the same data
        // folder; otherwise an empty name is passed.
        const QString leftName = ShareDataFolder(leftFile, projectFile) ? QFileInfo(leftFile).fileName() : QString();
        QStringList unreadable;
        const QStringList readers = OtherProjectFilesReading(projectFile, files, leftName, &unreadable);
        const QString listed = ListReadersOfDataFiles(readers, unreadable);
        // A project file that could not be read counts as a possible reader, so it alone is enough
        // to raise the question.
        const bool shared = !readers.isEmpty() || !unreadable.isEmpty();
        // Yes is the starting value because a save through the other doors asks nothing here when
        // nobody shares the files.
        int answer = IDYES;
        if (door == SharedDataDoor::Window) {
            const QString title = titles.join(QLatin1Char('\n'));
            answer = AfxMessageBox(!shared ? FormatResString(ProjectIds::AskToSave, {title})
                                           : FormatResString(ExpTemplateIds::WindowSavesIntoSharedData,
                                                             {title, dataFolder, listed}),
                                   MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        } else if (shared) {
            const QString name = QFileInfo(projectFile).fileName();
            const UINT question =
                closing ? ExpTemplateIds::SaveSharesDataFolderAndCloses : ExpTemplateIds::SaveSharesDataFolder;
            // One of the two lists has an entry whenever shared is true, so first() always has
            // something to give.
            const QString first = readers.isEmpty() ? unreadable.first() : readers.first();
            answer = AfxMessageBox(FormatResString(question, {name, first, dataFolder, titles.join(QLatin1Char('\n')),
                                                              listed, name, name}),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
        }
        if (answer == IDCANCEL)
            return SharedDataAnswer::Cancel;
        // No leaves before the second question: when nothing of the windows is written, files
        // changed on disk do not matter.
        if (answer != IDYES)
            return SharedDataAnswer::Keep;
    }
    // What another program or window wrote into a file since it was read
    // here is not written over unasked.
    QStringList overwrite;
    if (!changed.isEmpty()) {
        const int answer = AfxMessageBox(
            FormatResString(closing ? ExpTemplateIds::DataChangedOnDiskAndCloses : ExpTemplateIds::DataChangedOnDisk,
                            {changed.join(QLatin1Char('\n')), dataFolder}),
            MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        // No is not a way out here: overwrite stays empty and the remaining files are still
        // written.
        if (answer == IDCANCEL)
            return SharedDataAnswer::Cancel;
        if (answer == IDYES)
            overwrite = changed;
    }
    QStringList declined = changed;
    for (const QString& f : overwrite)
        declined.removeAll(f);
    // The callback returns nothing, so the answer Write tells that the writes were allowed and
    // run, not that they succeeded. A caller that needs the outcome must carry it out of the
    // callback.
    CSharedDataQuestion::Grant(files, overwrite, declined, writes);
    return SharedDataAnswer::Write;
}

bool AskToRecordIntoSharedData(const QString& projectFile, const QStringList& dataFiles, const QString& unsavedTitle)
{
    if (dataFiles.isEmpty())
        return true;
    QStringList unreadable;
    const QStringList readers = OtherProjectFilesReading(projectFile, dataFiles, {}, &unreadable);
    if (readers.isEmpty() && unreadable.isEmpty())
        return true;
    const QString folder = QDir::toNativeSeparators(DataFolderBeside(projectFile));
    const QString files = dataFiles.join(QLatin1Char('\n'));
    const QString listed = ListReadersOfDataFiles(readers, unreadable);
    // The second text takes the window's title between the files and the readers, so the arguments
    // must stay in step with the resource strings.
    const QString text =
        unsavedTitle.isEmpty()
            ? FormatResString(ExpTemplateIds::RecordIntoSharedData, {folder, files, listed})
            : FormatResString(ExpTemplateIds::RecordWithChangesIntoSharedData, {folder, files, unsavedTitle, listed});
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CExpDocTemplate::StopRunningWork(bool programEnds)
{
    std::vector<CExpTreeView*> trees;
    for (CExpFrame* f : Frames())
        trees.push_back(f->TreeView());
    return AskToStopRecordings(trees, programEnds ? ExpTemplateIds::StopRecordingToExit
                                                  : ExpTemplateIds::StopRecordingQuestion);
}

bool CExpDocTemplate::SaveAllModified()
{
    // Stops at the first refusal. With three windows and Cancel in the second, the first has
    // already been through its save and the third is never asked.
    for (CExpFrame* f : Frames())
        if (!f->SaveModified())
            return false;
    return true;
}

// Unlike SaveAllModified this asks no question and goes on after a failure: each document's status
// is shown, and one failure makes the result false.
bool CExpDocTemplate::SaveWithProject(const CDataWriteConsent& consent)
{
    bool all = true;
    for (CExpFrame* f : Frames()) {
        CExpDoc* doc = f->GetDocument();
        if (!doc || !doc->IsModified())
            continue;
        const CoreStatus saved = doc->DoFileSave(consent);
        ShowStatus(saved);
        all = all && saved.ok();
    }
    return all;
}

void CExpDocTemplate::EndRunningWork()
{
    for (CExpFrame* f : Frames())
        if (CExpTreeView* tree = f->TreeView())
            tree->StopRun();
}

std::vector<DataWriteOfWindow> CExpDocTemplate::ModifiedWithProject() const
{
    std::vector<DataWriteOfWindow> windows;
    for (CExpFrame* f : Frames())
        if (const CExpDoc* doc = f->GetDocument(); doc && doc->IsModified())
            windows.push_back(doc->PendingWrite());
    return windows;
}

namespace {
// The widget is the window or lies within it, a dialog of it included.
bool IsInside(const QObject* widget, const QObject* window)
{
    // Starts at the widget itself, so the window counts as inside itself, and a null widget gives
    // false.
    for (const QObject* o = widget; o; o = o->parent())
        if (o == window)
            return true;
    return false;
}

bool ShowsAnyOf(const DataWriteOfWindow& shown, const QStringList& files)
{
    // The names are compared as exact strings, case included, so both sides must write a file's
    // name in the same form.
    return std::any_of(shown.files.begin(), shown.files.end(),
                       [&files](const QString& file) { return files.contains(file); });
}
} // namespace

std::vector<DataWriteOfWindow> CExpDocTemplate::ShowingAndCannotReadAgain(const QStringList& files) const
{
    std::vector<DataWriteOfWindow> windows;
    for (CExpFrame* f : Frames())
        if (const CExpDoc* doc = f->GetDocument(); doc && !doc->CanReadFilesAgain())
            if (DataWriteOfWindow shown = doc->PendingWrite(); ShowsAnyOf(shown, files))
                windows.push_back(std::move(shown));
    return windows;
}

// Goes through the windows one by one and passes over those that are modified or cannot read
// again; ShowingAndCannotReadAgain reports the latter. If A reads its files and C fails, A stays
// open and only C is closed and named in the result.
CoreStatus CExpDocTemplate::ReadAgainShowing(const QStringList& files)
{
    QStringList closed;
    QStringList checksClosed;
    CoreStatus why;
    for (CExpFrame* f : Frames()) {
        CExpDoc* doc = f->GetDocument();
        if (!doc || doc->IsModified() || !doc->CanReadFilesAgain())
            continue;
        // Taken before the reading, because the title is still needed if that fails and the window
        // goes.
        const DataWriteOfWindow shown = doc->PendingWrite();
        if (!ShowsAnyOf(shown, files))
            continue;
        // The window's data-check window shows the records read before: it
        // closes with them, and the user is told.
        CDlgDaqDataCheck* open = CDlgDaqDataCheck::GetInstance();
        // Only a check window lying within this frame is watched. The guarded pointer shows
        // afterwards whether the reading destroyed it.
        const QPointer<CDlgDaqDataCheck> check = open && IsInside(open, f) ? open : nullptr;
        const bool hadCheck = !check.isNull();
        const CoreStatus read = doc->ReadFilesAgain();
        if (read.ok() && hadCheck && (check.isNull() || CDlgDaqDataCheck::GetInstance() != check.data()))
            checksClosed << doc->PendingWrite().Named();
        if (read.ok())
            continue;
        // Its copy is no longer what its files hold, and it holds nothing
        // unsaved: it goes rather than write the old copy back later.
        closed << shown.title;
        why = std::move(why).Then(read);
        // Closing may already delete the frame, in which case the guarded pointer is null and the
        // delete does nothing. Otherwise the frame goes at once, and its document with it.
        QPointer<CExpFrame> frame(f);
        f->CloseForSessionEnd();
        delete frame.data();
    }
    CoreStatus told;
    if (!checksClosed.isEmpty())
        told = CoreStatus::Done(ExpTemplateIds::DataCheckClosedAfterFilesWritten, {checksClosed.join(QLatin1Char('\n'))});
    // Windows that read again successfully are not mentioned, so without closed check windows the
    // plain starting status is returned.
    if (closed.isEmpty())
        return told;
    // The messages follow in order: closed check windows, closed experiment windows, then the
    // reasons gathered in the loop.
    return std::move(told).Then(
        CoreStatus::Failed(ExpTemplateIds::ClosedAfterFilesWritten, {closed.join(QLatin1Char('\n'))})
            .WithBoxType(MB_OK | MB_ICONEXCLAMATION)
            .Then(why));
}

void CExpDocTemplate::CloseAllDocuments(bool endSession)
{
    for (CExpFrame* f : Frames()) {
        if (endSession)
            f->CloseForSessionEnd();
        else
            f->close();
    }
}

void CExpDocTemplate::CloseDocumentsShowing(const CMElement* going)
{
    for (CExpFrame* f : Frames()) {
        if (!f->GetDocument() || !f->GetDocument()->ShowsDataWithin(going))
            continue;
        // The deletion cannot be left to the event loop, since the caller removes the data
        // straight after this returns. The guarded pointer covers a frame that closing has already
        // deleted.
        QPointer<CExpFrame> frame(f);
        f->CloseForSessionEnd();
        // Its document points into the data that go next.
        delete frame.data();
    }
}

// ---------------------------------------------------------------- shell

namespace {
IDAQSystemDocument* DocumentOf(QMdiSubWindow* frame)
{
    // The cast gives null for a null pointer and for a window of another kind, so both end as no
    // document.
    auto* f = qobject_cast<CExpFrame*>(frame);
    return f ? f->GetDocument() : nullptr;
}
} // namespace

IDAQSystemDocument* CExpShell::NewDAQSystemDocument(BOOL force)
{
    return m_links.newDocument ? DocumentOf(m_links.newDocument(force)) : nullptr;
}

IDAQSystemDocument* CExpShell::OpenDAQSystemDocumentFor(CMElement* experiment)
{
    // Only a window in run state 1 counts as already open. Null is returned both after bringing
    // that window forward and when no document could be opened, so a caller must not take null for
    // a failure.
    if (CExpFrame* open = m_template.FrameShowing(experiment)) {
        if (open->isMinimized())
            open->showNormal();
        if (QMdiArea* area = open->mdiArea())
            area->setActiveSubWindow(open);
        return nullptr;
    }
    return m_links.openDocumentFor ? DocumentOf(m_links.openDocumentFor(experiment)) : nullptr;
}

void CExpShell::DestroyProgressForm() { CFormProgress::DestroyInstance(); }

void CExpShell::SendMainWindowCommand(UINT id)
{
    if (m_links.sendMainWindowCommand)
        m_links.sendMainWindowCommand(id);
}

// Without the link the program counts as not shutting down.
bool CExpShell::IsShuttingDown() const { return m_links.shuttingDown && m_links.shuttingDown(); }

void CExpShell::ShowExpDataComparison(CDaqProject* daq, const CMElementList& groups)
{
    CDlgExpDataComp::RunModal(daq, groups);
}

std::vector<DataWriteOfWindow> CExpShell::WindowsWithUnsavedChanges() const { return m_template.ModifiedWithProject(); }

std::vector<DataWriteOfWindow> CExpShell::WindowsThatCannotReadAgain(const QStringList& files) const
{
    return m_template.ShowingAndCannotReadAgain(files);
}

// The status is handed back without being shown; telling the user is left to the caller.
CoreStatus CExpShell::ReadAgainWindowsShowing(const QStringList& files) { return m_template.ReadAgainShowing(files); }
