/*
 * Carries out the application-wide work over the ordered list of document templates and, on top of
 * it, the life of the single open project. Questions such as saving or stopping work go through
 * the templates in list order, and the project template must stand at the front because
 * ProjectTemplate looks only there. Opening a project starts by closing the present one, which
 * stops running work, asks about saving and only then closes. A language switch arrives through a
 * hook and ends in OnLanguageChanged, which refreshes templates before windows.
 */
#include "gui/app/ZuWinApp.h"

#include "core/project/VARNODoc.h"
#include "gui/app/AppIds.h"
#include "platform/HookProbe.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/ExpTemplate.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTranslator>
#include <cstdio>
#include <iterator>

namespace {
// Null before the application object is constructed and again after it is destroyed, so AfxGetApp
// can return null at both ends of the program.
CZuWinApp* g_app = nullptr;
// The template whose window title a document window carries.
constexpr const char* kTitleTemplate = "varnoTitleTemplate";
}

CZuWinApp* AfxGetApp() { return g_app; }

CZuWinApp::CZuWinApp()
{
    g_app = this;
    // The callback captures this object, which is why the destructor has to restore the hook
    // before the members go.
    m_languageReload = InstallHook(SetLanguageReloadHook, std::function<void()>([this] { OnLanguageChanged(); }));
}

std::vector<std::shared_ptr<const CHookProbe>> CZuWinApp::HookProbes() const
{
    std::vector<std::shared_ptr<const CHookProbe>> probes;
    if (m_languageReload.Probe())
        probes.push_back(m_languageReload.Probe());
    if (m_pMainWnd)
        for (const auto& p : m_pMainWnd->Installations().Probes())
            probes.push_back(p);
    return probes;
}

CZuWinApp::~CZuWinApp()
{
    // Comes first so that no language change can call into an object that is partly destroyed.
    m_languageReload.Restore();
    // Qt keeps only a plain pointer to an installed translator, so it is taken out before the
    // unique_ptr frees it. Without an application instance there is nothing to remove it from.
    if (m_toolkitTranslator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_toolkitTranslator.get());
    if (g_app == this)
        g_app = nullptr;
}

BOOL CZuWinApp::InitInstance()
{
    // The bundle has to be loaded before the title can be read from it. A missing bundle ends the
    // start; a missing title only leaves the name unset.
    if (!LoadResourceLibrary())
        return FALSE;
    QString title;
    if (LoadResString(Ids::AppTitle, title)) {
        m_appName = title;
        SetAppName(title);
    }
    return TRUE;
}

int CZuWinApp::ExitInstance()
{
    UnloadCurrentBundle();
    return 0;
}

BOOL CZuWinApp::LoadResourceLibrary()
{
    return SetLanguage(ReadLanguage());
}

BOOL CZuWinApp::SetLanguage(int language)
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::SetLanguage(language) ? TRUE : FALSE;
}

int CZuWinApp::GetLanguage() const { return CurrentLanguage(); }

void CZuWinApp::LoadToolkitTranslations(int language)
{
    // The old translator goes first, whatever the new language is, so switching away from Japanese
    // brings back Qt's built-in texts.
    if (m_toolkitTranslator) {
        QCoreApplication::removeTranslator(m_toolkitTranslator.get());
        m_toolkitTranslator.reset();
    }
    if (language != 17)
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ja"), folder)) {
        // The program still runs; the standard buttons stay in English.
        std::fprintf(stderr, "VARNO: the toolkit's Japanese translations (qtbase_ja.qm) are not in %s\n",
                     qPrintable(folder));
        return;
    }
    // Installing does not pass ownership to Qt, so the member keeps the translator alive until the
    // next switch or the destructor.
    QCoreApplication::installTranslator(translator.get());
    m_toolkitTranslator = std::move(translator);
}

// Order matters here: templates reload their strings first, because the window titles below are
// read from them, and the main window is told last.
void CZuWinApp::OnLanguageChanged()
{
    LoadToolkitTranslations(CurrentLanguage());
    for (auto& t : m_templates) {
        if (t->IsZuMultiDocTemplate()) {
            t->EmptyDocStrings();
            t->LoadTemplate();
        }
    }
    // The open document windows: titles taken from a template follow it,
    // then each window reloads its own texts.
    if (m_pMainWnd) {
        for (QMdiSubWindow* frame : m_pMainWnd->MdiArea()->subWindowList()) {
            // A window given its own title by CreateViewFrame lacks this property and reads as 0,
            // so its title is left alone. It still gets the message to reload its texts.
            const UINT id = frame->property(kTitleTemplate).toUInt();
            for (const auto& t : m_templates) {
                QString title;
                if (id != 0 && t->GetResourceId() == id && t->GetDocString(title, CDocTemplate::windowTitle))
                    frame->setWindowTitle(title);
            }
            SendMessage(frame, Msg::ReloadTexts, 0, 0);
        }
    }
    if (QObject* main = GetMainWndHandle())
        SendMessage(main, Msg::ReloadTexts, 0, 0);
}

// Stops at the first cancel, so later templates are not asked at all.
BOOL CZuWinApp::SaveAllModified()
{
    for (const auto& t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

BOOL CZuWinApp::SaveWithProject(const CDataWriteConsent& consent)
{
    BOOL all = TRUE;
    // Goes on after a failure, so one document that cannot be written does not keep the others
    // from being saved.
    for (const auto& t : m_templates)
        if (!t->SaveWithProject(consent))
            all = FALSE;
    return all;
}

BOOL CZuWinApp::StopRunningWork(bool programEnds)
{
    // The first refusal ends the loop; work that earlier templates have already stopped is not
    // started again.
    for (const auto& t : m_templates)
        if (!t->StopRunningWork(programEnds))
            return FALSE;
    return TRUE;
}

std::vector<DataWriteOfWindow> CZuWinApp::ModifiedWithProject() const
{
    std::vector<DataWriteOfWindow> windows;
    for (const auto& t : m_templates)
        for (DataWriteOfWindow& w : t->ModifiedWithProject())
            windows.push_back(std::move(w));
    return windows;
}

CDocTemplate* CZuWinApp::FindTemplateByDocName(const QString& name) const
{
    // The first match in template order wins.
    for (const auto& t : m_templates) {
        QString docName;
        t->GetDocString(docName, CDocTemplate::docName);
        if (docName == name)
            return t.get();
    }
    return nullptr;
}

CDocTemplate* CZuWinApp::FindTemplateByStringId(UINT id) const
{
    QString text;
    if (!LoadResString(id, text))
        return nullptr;
    // The document name is the second line of the resource string: the text "A\nB\nC" searches for
    // "B". A text with one line searches for an empty name.
    const QStringList fields = text.split(QLatin1Char('\n'));
    return FindTemplateByDocName(fields.size() > 1 ? fields[1] : QString());
}

QObject* CZuWinApp::GetMainWndHandle() const
{
    return m_pMainWnd ? m_pMainWnd->Handle() : nullptr;
}

bool CZuWinApp::ExecuteCommand(UINT id)
{
    // The command chain is rebuilt first, so that the state check and the execution both work on
    // the present targets.
    UpdateRouting();
    // A command runs only while its state allows it (a menu item that was
    // enabled when shown may be stale by the time it is chosen).
    if (!m_router.Update(id).m_enabled)
        return false;
    return m_router.Execute(id);
}

CCmdUI CZuWinApp::UpdateCommand(UINT id)
{
    UpdateRouting();
    return m_router.Update(id);
}

// The rank is the position in the table: 108 gives 0 and 104 gives 5. An id that is not listed
// gives 10, behind all the listed ones.
int CZuWinApp::TemplateRank(UINT resourceId)
{
    static const UINT order[] = {108, 106, 10001, 10003, 113, 104, 107, 114, 112, 118};
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i)
        if (order[i] == resourceId)
            return i;
    return static_cast<int>(std::size(order));
}

// Inserts before the first template of higher rank. With 108 and 113 registered, 10001 has rank 2,
// passes 108 (rank 0) and lands before 113 (rank 4). Unlisted ids share rank 10 and keep their
// order of registration. This counts on a list already in rank order, while AddDocTemplate appends
// without looking at ranks.
void CZuWinApp::RegisterTemplate(std::unique_ptr<CDocTemplate> t)
{
    if (!t)
        return;
    const int rank = TemplateRank(t->GetResourceId());
    for (auto it = m_templates.begin(); it != m_templates.end(); ++it) {
        // Replacing destroys the earlier template at once, so pointers to it must not be kept
        // across a registration.
        if ((*it)->GetResourceId() == t->GetResourceId()) {
            *it = std::move(t);
            return;
        }
        if (TemplateRank((*it)->GetResourceId()) > rank) {
            m_templates.insert(it, std::move(t));
            return;
        }
    }
    m_templates.push_back(std::move(t));
}

// ---------------------------------------------------------------- one project

CZuMSDIWinApp::CZuMSDIWinApp(BOOL projectFrameVisible) : m_bProjectFrameVisible(projectFrameVisible)
{
    OnCommand(Cmd::FileNew, [this] { OnFileNew(); });
    OnCommand(Cmd::FileOpen, [this] { OnFileOpen(); });
    OnCommandRange(Cmd::RecentFileFirst, Cmd::RecentFileLast, [this](UINT id) { OnOpenRecentFile(id); });
    OnUpdate(Cmd::RecentFileFirst, [this](CCmdUI& ui) { ui.Enable(!m_recent.Entries().isEmpty()); });
}

// Only the front entry is looked at; rank 0 for id 108 puts the project template there. Null when
// the list is empty or another kind stands first.
CProjectDocTemplate* CZuMSDIWinApp::ProjectTemplate() const
{
    return m_templates.empty() ? nullptr : dynamic_cast<CProjectDocTemplate*>(m_templates.front().get());
}

QMdiSubWindow* CZuMSDIWinApp::CreateViewFrame(QWidget* view, const CDocTemplate* t, const QString& title)
{
    if (!view || !m_pMainWnd)
        return nullptr;
    QMdiSubWindow* frame = m_pMainWnd->MdiArea()->addSubWindow(view);
    // Closing destroys the window, so anyone who keeps the returned pointer needs a QPointer or
    // must notice the deletion.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    QString text = title;
    // Only a title taken from the template is marked with its resource id; OnLanguageChanged uses
    // that mark to translate it later.
    if (text.isEmpty() && t && t->GetDocString(text, CDocTemplate::windowTitle))
        frame->setProperty(kTitleTemplate, t->GetResourceId());
    frame->setWindowTitle(text);
    frame->show();
    ActivateFrame(frame);
    return frame;
}

bool CZuMSDIWinApp::ActivateFrame(QMdiSubWindow* frame)
{
    // A window that was closed (its deletion still pending) is gone.
    QMdiArea* workspace = frame ? frame->mdiArea() : nullptr;
    // A window without a workspace passes this test; it is then restored if minimized and raised,
    // but activated nowhere.
    if (!frame || (workspace && !workspace->subWindowList().contains(frame)))
        return false;
    if (frame->isMinimized())
        frame->showNormal();
    if (QMdiArea* area = frame->mdiArea())
        area->setActiveSubWindow(frame);
    frame->raise();
    return true;
}

CVARNODoc* CZuMSDIWinApp::GetProjectDocument() const
{
    CProjectDocTemplate* t = ProjectTemplate();
    return t ? t->GetFirstDoc() : nullptr;
}

// The project template is at the front, so its question comes before those of the other documents.
// After Yes, documents with changes belonging to the project are skipped; after No, they still ask
// for themselves.
BOOL CZuMSDIWinApp::SaveAllModified()
{
    CProjectDocTemplate* projectTemplate = ProjectTemplate();
    bool windowsAnswered = false;
    for (const auto& t : m_templates) {
        // Null also for the project template itself when no project is open; it is then handled
        // like the other templates.
        CVARNODoc* project = t.get() == projectTemplate ? GetProjectDocument() : nullptr;
        if (!project) {
            // The documents whose changes the project's save has asked
            // about already ask nothing more.
            if (windowsAnswered && !t->ModifiedWithProject().empty())
                continue;
            if (!t->SaveAllModified())
                return FALSE;
            continue;
        }
        const int answer = project->AskToSaveChanges();
        if (answer == IDCANCEL)
            return FALSE;
        if (answer != IDYES)
            continue;
        // Yes: the project is written, and its experiments' files follow
        // unless the user keeps them out of a data folder that other
        // project files read; either way the other documents then have
        // nothing left to ask.
        if (!SaveProject(*project, project->GetPathName(), true).ok())
            return FALSE;
        windowsAnswered = true;
    }
    return TRUE;
}

CoreStatus CZuMSDIWinApp::SaveProject(CVARNODoc& doc, const QString& target, bool closing)
{
    const QString path = target.isEmpty() ? doc.AskSavePath() : target;
    if (path.isEmpty())
        return CoreStatus::Failed();
    // The project file is written first, then the windows' files with the
    // consent, while the answer stands.
    bool saved = false;
    // Starts as true so that an answer under which no window files are written does not count as a
    // failed write.
    bool written = true;
    const SharedDataAnswer answer =
        AskToWriteSharedData(path, doc.GetPathName(), ModifiedWithProject(),
                             closing ? SharedDataDoor::SaveAndClose : SharedDataDoor::Save,
                             [&](const CDataWriteConsent& consent) {
                                 // The windows' files are written only once the project file
                                 // itself is saved.
                                 saved = doc.DoSave(path, TRUE) != FALSE;
                                 if (saved)
                                     written = SaveWithProject(consent);
                             });
    if (answer == SharedDataAnswer::Cancel)
        return CoreStatus::Failed();
    // Keep saves the project file alone and leaves out SaveWithProject.
    if (answer == SharedDataAnswer::Keep)
        saved = doc.DoSave(path, TRUE) != FALSE;
    if (!saved)
        return CoreStatus::Failed();
    m_recent.Add(doc.GetPathName());
    // A window whose deleted data were written made its experiments'
    // results again from what is left: the project file holds those.
    if (answer == SharedDataAnswer::Write && doc.IsModified() && !doc.DoSave(doc.GetPathName(), TRUE))
        return CoreStatus::Failed();
    // Failure here can mean that the project file was saved and listed as recent, but a window's
    // files were not written.
    return written ? CoreStatus() : CoreStatus::Failed();
}

// FALSE means that the project stays open: running work was kept or a save was cancelled or
// failed. It is also the answer without a project template.
BOOL CZuMSDIWinApp::CloseProjectDocument()
{
    CProjectDocTemplate* t = ProjectTemplate();
    if (!t)
        return FALSE;
    // A recording is told of (and stopped) before the save question: the
    // project's going ends it.
    if (!StopRunningWork() || !SaveAllModified())
        return FALSE;
    t->CloseDocument();
    t->ResetUntitledCount();
    // The title stops naming the project as soon as it is gone, not when
    // whatever follows (a new project's questions) has ended.
    if (m_pMainWnd)
        m_pMainWnd->UpdateFrameTitle();
    return TRUE;
}

void CZuMSDIWinApp::CloseProjectUnasked()
{
    CProjectDocTemplate* t = ProjectTemplate();
    if (!t)
        return;
    // EndRunningWork gives no answer that is looked at, unlike StopRunningWork, so nothing here
    // can hold up the close.
    for (const auto& each : m_templates)
        each->EndRunningWork();
    // The project's going closes every window that shows its data, and
    // those windows ask nothing then.
    if (CVARNODoc* doc = GetProjectDocument())
        doc->SetModifiedFlag(FALSE);
    t->CloseDocument();
    t->ResetUntitledCount();
    if (m_pMainWnd)
        m_pMainWnd->UpdateFrameTitle();
}

bool CZuMSDIWinApp::HoldsUnsavedChanges() const
{
    const CVARNODoc* doc = GetProjectDocument();
    // The project's own flag can be clear while a window still holds changes that are saved with
    // it, so both are checked.
    return (doc && doc->IsModified()) || !ModifiedWithProject().empty();
}

CVARNODoc* CZuMSDIWinApp::OpenDocumentFile(const QString& path)
{
    CProjectDocTemplate* t = ProjectTemplate();
    if (!t)
        return nullptr;
    // If the close is refused, the open is skipped and the old project is returned. Once it has
    // succeeded, a failed open does not bring the old project back.
    if (CloseProjectDocument()) {
        if (t->OpenDocumentFile(path))
            m_recent.Add(t->GetFirstDoc()->GetPathName());
        else if (!path.isEmpty())
            m_recent.Remove(static_cast<int>(m_recent.Entries().indexOf(path)));
    }
    if (m_pMainWnd)
        m_pMainWnd->UpdateFrameTitle();
    return t->GetFirstDoc();
}

void CZuMSDIWinApp::OnFileNew()
{
    OpenDocumentFile(QString());
}

void CZuMSDIWinApp::OnFileOpen()
{
    FilePrompt prompt;
    prompt.open = true;
    prompt.title = ResString(AppIds::OpenFileTitle);
    // Each template adds its own filter text, in template order, and the entry for all files
    // closes the list.
    for (const auto& t : m_templates)
        prompt.filter += t->GetFilter();
    prompt.filter += QStringLiteral("All Files (*.*)|*|");
    const QStringList files = Ui().AskFileNames(prompt);
    if (!files.isEmpty())
        OpenDocumentFile(files.first());
}

void CZuMSDIWinApp::OnOpenRecentFile(UINT id)
{
    // The offset from the first recent command is the list index: first + 2 gives 2, which is
    // refused when only two entries exist.
    const int index = static_cast<int>(id - Cmd::RecentFileFirst);
    if (index < 0 || index >= m_recent.Entries().size())
        return;
    // Copied before closing, because saving the open project adds it to the recent list and can
    // move the entries, so the same index might then name another file.
    const QString path = m_recent.Entries()[index];
    if (!CloseProjectDocument())
        return;
    OpenDocumentFile(path);
}
