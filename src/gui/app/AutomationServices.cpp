#include "gui/app/AutomationServices.h"

#include "core/office/DispatchClient.h"
#include "core/project/AutomationServer.h"
#include "core/project/VARNODoc.h"
#include "gui/app/AppIds.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/ModuleInfo.h"
#include "platform/UiSink.h"
#include "gui/ui/AfterQuestions.h"
#include "gui/ui/WaitCursor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace {

QPointer<CAutomationServer>& Server()
{
    static QPointer<CAutomationServer> server;
    return server;
}

qint32& ClientWindow()
{
    static qint32 hwnd = 0;
    return hwnd;
}

CMainFrame* AppMainFrame()
{
    CVARNOApp* app = GetVARNOApp();
    return app ? app->GetMainFrame() : nullptr;
}

CAutomationServer* MakeServer()
{
    if (!Server()) {
        Server() = new CAutomationServer(MakeAppProxyHost());
        // An instance started for its client shows no window until the
        // client asks for it: no one could answer a box there.
        Server()->SetMessagesAsErrors([] {
            CVARNOApp* app = GetVARNOApp();
            return app && app->IsAutomationStart() && !(AppMainFrame() && AppMainFrame()->isVisible());
        });
    }
    return Server();
}

// Whether the two paths name the same file.
bool SameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Everything closes without a question: no one may be there to answer.
void CloseUnsaved()
{
    if (CVARNOApp* app = GetVARNOApp())
        app->CloseProjectUnasked();
}

// The client that created this instance has left the bus. A shown window
// whose project holds unsaved changes is the user's: the instance goes on
// as a program started by the user, and it ends through the user's own
// close with its save questions. Otherwise (a hidden instance, whose
// boxes no one could answer, or nothing unsaved) everything closes
// without a question and the instance ends.
void ClientLeft()
{
    // A close tells no client any more: it asks and ends as the user's own.
    ClientWindow() = 0;
    CVARNOApp* app = GetVARNOApp();
    CMainFrame* frame = AppMainFrame();
    if (app && frame && frame->isVisible() && app->HoldsUnsavedChanges())
        return;
    CloseUnsaved();
    QCoreApplication::quit();
}

} // namespace

CAutomationServer* GetAutomationServer()
{
    return Server();
}

AppProxyHost MakeAppProxyHost()
{
    AppProxyHost h;
    h.openDocument = [] {
        CVARNOApp* app = GetVARNOApp();
        return app ? app->GetProjectDocument() : nullptr;
    };
    h.isVisible = [] { return AppMainFrame() && AppMainFrame()->isVisible(); };
    h.setVisible = [](bool show, bool first) {
        CMainFrame* f = AppMainFrame();
        if (!f)
            return;
        if (!show) {
            f->hide();
            return;
        }
        if (first)
            f->showNormal();
        else
            f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
        f->show();
        f->raise();
        f->update();
    };
    h.getOpenFilename = [](const QString& dir, const QString& filter, const QString& title) {
        FilePrompt prompt;
        prompt.open = true;
        prompt.title = title;
        prompt.fileName = dir;
        prompt.filter = filter;
        const QStringList chosen = Ui().AskFileNames(prompt);
        return chosen.isEmpty() ? QString() : chosen.first();
    };
    h.openProjectFile = [](const QString& path) {
        CVARNOApp* app = GetVARNOApp();
        if (!app)
            return false;
        // The open project closes the way the user's own opening closes it:
        // a modified one asks first, and a cancel keeps it as it is.
        CVARNODoc* doc = app->OpenDocumentFile(path);
        return doc != nullptr && SameFile(doc->GetPathName(), path);
    };
    h.closeAll = [] { CloseUnsaved(); };
    h.waitingForAnswer = [] { return QuestionOrDialogWaits(); };
    h.hwnd = []() -> qint32 {
        CMainFrame* f = AppMainFrame();
        if (!f || QGuiApplication::platformName() == QLatin1String("offscreen"))
            return 0;
        return static_cast<qint32>(f->winId());
    };
    h.closeWindows = [] {
        // Posted: the window closes after this call has been answered.
        if (CMainFrame* f = AppMainFrame())
            PostMessage(f->Handle(), Msg::CloseApplication, 0, 0);
    };
    h.clientHwnd = []() -> qint32 { return AppMainFrame() ? ClientWindow() : 0; };
    h.setClientHwnd = [](qint32 hwnd) {
        if (AppMainFrame())
            ClientWindow() = hwnd;
    };
    h.version = [] { return CModuleInfo::Current().GetFileVersionText(); };
    return h;
}

StartupServices& GetStartupServices()
{
    static StartupServices services;
    return services;
}

void InstallAutomationServices()
{
    StartupServices& s = GetStartupServices();
    s.createAutomationObject = [] {
        // A second interactive instance leaves the running name to the first.
        MakeServer()->RegisterRunningObject();
        return true;
    };
    s.releaseAutomationObject = [] {
        if (CAutomationServer* server = Server()) {
            server->RevokeRunningObject();
            server->deleteLater();
            Server() = nullptr;
        }
    };
    s.registerClassFactories = [] {
        CAutomationServer* server = MakeServer();
        // The client that created this instance ends it by leaving the bus,
        // unless the user has unsaved changes in its shown window
        // (ClientLeft). Never under a question or dialog that waits for the
        // user's answer (the command that asked still runs under it):
        // nothing closes and nothing ends until it has been answered.
        QObject::connect(server, &CAutomationServer::ClientGone, server,
                         [] { RunWhenNothingWaits(QCoreApplication::instance(), [] { ClientLeft(); }); });
        return server->RegisterForClient();
    };
    s.marloVersionText = [] {
        CMARLOWrapper marlo;
        QString version;
        try {
            if (marlo.Create())
                version = marlo.GetVersion();
        } catch (const CException&) {
            version.clear();
        }
        marlo.Terminate();
        return version;
    };
    s.notifyAutomationClient = [](WPARAM wParam) {
        CAutomationServer* server = Server();
        if (!server || ClientWindow() == 0)
            return false;
        server->Notify(static_cast<int>(wParam));
        return true;
    };
}

// ---------------------------------------------------------------- MARLO

CMARLOWrapper* CVARNOApp::OpenFileInMARLO(const QString& path, BOOL visible, CoreStatus& status)
{
    status = CoreStatus();
    if (!m_marlo)
        m_marlo = std::make_unique<CMARLOWrapper>();
    CWaitCursor wait;
    if (m_marlo->Application().IsNull() && !m_marlo->Create()) {
        status = CoreStatus::Failed(AppIds::MarloNotRun);
        return nullptr;
    }
    // A MARLO that gives no answer in time, or whose wait the user
    // cancelled, is one that cannot be run, or that cannot open the file.
    const auto gotNoAnswer = [](const COleException& e) {
        return e.GetSCode() == RPC_E_TIMEOUT || e.GetSCode() == RPC_E_CALL_CANCELED;
    };
    try {
        m_marlo->SetVisible(visible);
    } catch (const COleException& e) {
        if (!gotNoAnswer(e))
            throw;
        status = CoreStatus::Failed(AppIds::MarloNotRun);
        return nullptr;
    }
    bool opened = true;
    try {
        opened = path.isEmpty() || m_marlo->OpenFile(path);
    } catch (const COleException& e) {
        if (!gotNoAnswer(e))
            throw;
        opened = false;
    }
    if (!opened) {
        status = CoreStatus::Failed(AppIds::MarloFileNotOpened, {path});
        return nullptr;
    }
    return m_marlo.get();
}

void CVARNOApp::CloseMARLO()
{
    if (m_marlo)
        m_marlo->Terminate();
}
