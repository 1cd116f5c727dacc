// The application's exchange and information commands: the update check
// against a local server, the home page, the about box, the history, the
// dumps and the analysis exchange commands.
#include "AppTestSupport.h"
#include "core/analysis/InputFixtures.h"

#include "core/elements/StdioFile.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/MTreeCtrl.h"
#include "core/project/AnalysisExchange.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/AppExchangeCommands.h"
#include "gui/app/MainFrame.h"
#include "gui/app/UpdateCheck.h"
#include "gui/project/DlgProjectHistory.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgInputBox.h"
#include "platform/ModuleInfo.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// A web server on 127.0.0.1 that answers every request the same way and
// records the requests.
class LocalServer : public QObject {
public:
    // status 0: never answers.
    LocalServer(int status, QByteArray body) : m_status(status), m_body(std::move(body))
    {
        // Port 0 lets the system choose a free port, which host() reads back, so a port already in
        // use cannot disturb the test.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Each connection has its own buffer, because a request may arrive in several
                // pieces over several readyRead signals. The disconnected handler frees it.
                auto* buffer = new QByteArray;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // The blank line ends the request head. Until it has arrived nothing is
                    // recorded or answered; a request body is not looked for, which is enough for
                    // GET.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    requests.append(QString::fromLatin1(*buffer));
                    buffer->clear();
                    // The request is already recorded, but the socket stays open without a reply,
                    // so the client has to run into its own timeout.
                    if (m_status == 0)
                        return;
                    // Content-Length tells the client where the body ends. The reason phrase is a
                    // mere filler, as clients go by the status number.
                    QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Length: " +
                                       QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
                    socket->write(reply);
                    // The socket closes only after the pending reply bytes have been written, so
                    // the answer is not cut off.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    // The socket is still emitting the signal at this point, so it must be deleted
                    // later and not at once.
                    socket->deleteLater();
                });
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

    QStringList requests;

private:
    QTcpServer m_server;
    int m_status;
    QByteArray m_body;
};

// Stores the host, with its port if it has one, where the update check and the home page command
// look for it; an empty string stands for no host. A failed ASSERT leaves only this helper: the
// test is marked failed, but the caller goes on.
void SetUpdateHost(const QString& host)
{
    CZuRegOptions reg(QStringLiteral("Software\\Orvanne"));
    ASSERT_TRUE(reg.Open());
    reg.WriteString("UpdateHost", host.toUtf8().constData());
}

// A tree element that writes a fixed dump with its parameter.
class DumpElement : public CMElement, public IDataWriter {
public:
    explicit DumpElement(CMElement* owner) : CMElement(QStringLiteral("Dump me"), owner, 9) {}
    int WriteData(CStdioFile* file, const QString& option) override
    {
        // Name and parameter are both written, so the file shows which element was dumped and
        // which option reached it.
        file->WriteString(QStringLiteral("dump of %1 [%2]\n").arg(GetName(), option));
        return 1;
    }
};

// Fixture that runs the real application with a fixed module version, a recorded browser and a
// local update server. A test sets whatever start-up reads before it calls InitInstance, and runs
// menu commands after it. SetUp does not start the application, because some tests need a host or
// a switch in place first.
class ExchangeCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        module.SetDescriptionTexts(QStringLiteral("VARNO Test"), QStringLiteral("(C) Orvanne test"));
        m_hooks.Install(&CModuleInfo::SetOverride, &module);
        // Addresses are collected instead of starting a browser. True reports that the browser
        // started.
        m_hooks.Install(SetBrowserOpener, [this](const QString& url) {
            opened << url;
            return true;
        });
        // Long enough that only a broken test waits it out: a server that
        // answers is never cut off on a slow machine.
        m_hooks.Install(SetUpdateCheckTimeout, 60000);
    }
    // The hooks point at module and capture this, so they have to go while the fixture's members
    // still exist.
    void TearDown() override { m_hooks.RestoreAll(); }
    // Runs the menu's check against a server with that answer.
    void CheckNow(int status, const QByteArray& body)
    {
        // The server lives only inside this call, so its requests are copied into the fixture
        // before it goes. That works because the command returns only when the check is over.
        LocalServer server(status, body);
        SetUpdateHost(server.host());
        // This drops the recorded messages but has to leave queued answers alone: callers queue
        // IDYES or IDNO before they call CheckNow.
        env.ui().Clear();
        ASSERT_TRUE(app.ExecuteCommand(ExchangeCmd::CheckUpdateNow));
        requests = server.requests;
    }
    QString LastMessage() { return env.ui().Messages().empty() ? QString() : env.ui().Messages().back(); }

    // Members are destroyed in reverse order of declaration, so the environment outlives the
    // application, and the hook that keeps start-up services out stays in place until the
    // application is gone.
    testing_support::TestEnvironment env;
    CScopedHook services = NoStartupServices();
    // The last version word, 40, is the build number that the server's replies are measured
    // against.
    CModuleInfo module{QStringLiteral("/opt/varno/VARNO"), VersionWords{1, 1, 1, 40}, VersionWords{1, 1, 1, 40}};
    CVARNOApp app;
    QStringList opened, requests;
    CHookInstallations m_hooks;
};

} // namespace

TEST_F(ExchangeCommands, ANewerBuildIsOfferedAndOpened)
{
    ASSERT_TRUE(app.InitInstance(QStringList()));
    env.ui().QueueAnswer(IDYES);
    // The first line of the reply names the build and the second the page to open. The running
    // build is 40 and the reply says 41, so the new one is offered.
    CheckNow(200, "111B41\r\nhttp://127.0.0.1/download.html\r\n");
    ASSERT_EQ(requests.size(), 1);
    // MENU marks a check asked for by the user, where the start-up check sends AUTO. The number
    // before it may be any of one or two digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^GET /software/varno2\\.txt\\?\\d{1,2}&MENU HTTP/1\\.1\r\n"))
                    .match(requests[0])
                    .hasMatch())
        << requests[0].toStdString();
    // Header names are case-insensitive in HTTP, and the network library may write them in its own
    // case.
    EXPECT_TRUE(requests[0].contains(QStringLiteral("User-Agent: GetZuLastVer\r\n"), Qt::CaseInsensitive));
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("http://127.0.0.1/download.html"))) << LastMessage().toStdString();
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://127.0.0.1/download.html")});

    // Answered No, nothing opens.
    opened.clear();
    // The address is offered again, but only the answer Yes may lead to the browser.
    env.ui().QueueAnswer(IDNO);
    CheckNow(200, "111B41\r\nhttp://127.0.0.1/download.html\r\n");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExchangeCommands, TheSameBuildOfAHigherVersionIsCurrent)
{
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // Only the number after the B decides: 911 is higher than 111, but build 40 equals the running
    // build 40, so nothing is offered.
    CheckNow(200, "911B40\r\nhttp://127.0.0.1/download.html\r\n");
    EXPECT_EQ(LastMessage(), ResString(6316));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExchangeCommands, FailedChecksSay6317)
{
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // Each row breaks one thing. The first has an address but no version, the second a good body
    // under status 404, the third no reply at all, and the last a newer build whose address is a
    // file and not a web page.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
    } cases[] = {
        {"empty first line", 200, "\r\nhttp://127.0.0.1/download.html\r\n"},
        {"not found", 404, "111B41\r\nhttp://127.0.0.1/download.html\r\n"},
        {"silent server", 0, QByteArray()},
        {"file address", 200, "111B41\r\nfile:///x\r\n"},
    };
    for (const Case& c : cases) {
        // A server that never answers is waited for only briefly: whatever the
        // machine's speed, no answer can come in time.
        CScopedHook timeout;
        // The hook stays empty for the servers that answer, which keep the 60 seconds of SetUp.
        // Restoring it after each case keeps the 300 milliseconds from reaching the next one.
        if (c.status == 0)
            timeout = InstallHook(SetUpdateCheckTimeout, 300);
        CheckNow(c.status, c.body);
        timeout.Restore();
        // Exactly one request means that a failed check is not repeated, and that even the silent
        // server was reached.
        EXPECT_EQ(requests.size(), 1) << c.name;
        EXPECT_EQ(LastMessage(), ResString(6317)) << c.name;
        EXPECT_EQ(env.ui().Messages().size(), 1u) << c.name;
    }
    EXPECT_TRUE(opened.isEmpty());

    // No host set: no request, a failed check.
    SetUpdateHost(QString());
    env.ui().Clear();
    app.ExecuteCommand(ExchangeCmd::CheckUpdateNow);
    EXPECT_EQ(LastMessage(), ResString(6317));
}

TEST_F(ExchangeCommands, StartUpAsksLaterAndOnlyWhenAllowed)
{
    // The server and its host must stand before InitInstance, because start-up itself sends this
    // check. CheckNow would come too late.
    LocalServer server(200, "111B41\r\nhttp://127.0.0.1/dl.html\r\n");
    SetUpdateHost(server.host());
    env.ui().QueueAnswer(IDYES);
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // Start-up does not wait for the answer.
    EXPECT_TRUE(env.ui().Messages().empty());
    // The wait runs the event loop and ends as soon as the address is opened, which needs the
    // reply and the queued Yes. The 60 seconds are only an upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 60000));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].contains(QStringLiteral("&AUTO HTTP/1.1")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://127.0.0.1/dl.html")});
}

TEST_F(ExchangeCommands, StartUpWithTheCheckSwitchedOffSendsNothing)
{
    LocalServer server(200, "111B41\r\nhttp://127.0.0.1/dl.html\r\n");
    SetUpdateHost(server.host());
    // Written before InitInstance, since start-up decides by this value whether to ask the server.
    WriteAutoCheckLastVer(0);
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // An absent request gives no signal to wait for, so the event loop runs for a while to let a
    // wrongly sent one arrive.
    QTest::qWait(300);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(env.ui().Messages().empty());
    // The menu's check still runs.
    env.ui().QueueAnswer(IDNO);
    app.ExecuteCommand(ExchangeCmd::CheckUpdateNow);
    // The count is over the whole test, so this one request is the menu's and start-up sent none.
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(ExchangeCommands, AnAutomationStartNeverChecks)
{
    LocalServer server(200, "111B41\r\nhttp://127.0.0.1/dl.html\r\n");
    SetUpdateHost(server.host());
    // The host is set and the switch is untouched, so only the command-line option can hold the
    // check back.
    ASSERT_TRUE(app.InitInstance({QStringLiteral("/Automation")}));
    QTest::qWait(300);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(ExchangeCommands, StartUpSwitchAndHomePage)
{
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // The check mark starts at 1, and each command flips both the mark and the stored value, from
    // 1 to 0 and back to 1.
    EXPECT_EQ(app.UpdateCommand(ExchangeCmd::AutoCheckUpdate).m_check, 1);
    app.ExecuteCommand(ExchangeCmd::AutoCheckUpdate);
    EXPECT_EQ(ReadAutoCheckLastVer(), 0);
    EXPECT_EQ(app.UpdateCommand(ExchangeCmd::AutoCheckUpdate).m_check, 0);
    app.ExecuteCommand(ExchangeCmd::AutoCheckUpdate);
    EXPECT_EQ(ReadAutoCheckLastVer(), 1);

    SetUpdateHost(QStringLiteral("updates.example.org"));
    app.ExecuteCommand(ExchangeCmd::HomePage);
    // The address is the host from the settings with a fixed path and anchor. The hook only
    // records it, so nothing is fetched.
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://updates.example.org/software/VARNO2.html#his")});
    for (UINT id : {ExchangeCmd::About, ExchangeCmd::CheckUpdateNow, ExchangeCmd::AutoCheckUpdate, ExchangeCmd::HomePage})
        EXPECT_TRUE(app.UpdateCommand(id).m_enabled) << id;
    // The project's commands need a project.
    for (UINT id : {ExchangeCmd::ProjectHistory, ExchangeCmd::ExportAnalysisProject, ExchangeCmd::ImportAnalysisProject,
                    ExchangeCmd::MergeAnalysisProjects, ExchangeCmd::ExportHSEAModel, ExchangeCmd::ExportInputPower})
        EXPECT_FALSE(app.UpdateCommand(id).m_enabled) << id;
}

TEST_F(ExchangeCommands, HomePageWithoutAnAddressOrABrowserSaysSo)
{
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // No update host in the settings: nothing to open, and the user is told.
    SetUpdateHost(QString());
    env.ui().Clear();
    app.ExecuteCommand(ExchangeCmd::HomePage);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(LastMessage(), QStringLiteral("No home page address is set: the settings hold no update host (\"UpdateHost\")."));

    // A browser that cannot be started: the address is said.
    SetUpdateHost(QStringLiteral("updates.example.org"));
    // This opener covers the fixture's for one command. False says that the browser did not start,
    // and the message must then give the whole address so that the user can still reach the page.
    CScopedHook browser = InstallHook(SetBrowserOpener, [](const QString&) { return false; });
    env.ui().Clear();
    app.ExecuteCommand(ExchangeCmd::HomePage);
    browser.Restore();
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(LastMessage(),
              QStringLiteral("The home page could not be opened:\nhttp://updates.example.org/software/VARNO2.html#his"));
}

TEST_F(ExchangeCommands, AboutBoxShowsTheVersionTexts)
{
    ASSERT_TRUE(app.InitInstance(QStringList()));
    QString title, version, notice;
    // The runner takes the place of the modal loop. The cast to a reference throws if another
    // dialog comes up, and the texts are copied out because the dialog need not outlive the
    // command.
    CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto& about = dynamic_cast<CAboutDlg&>(d);
        title = about.windowTitle();
        version = about.VersionLabel()->text();
        notice = about.NoticeLabel()->text();
        return int(QDialog::Accepted);
    });
    app.ExecuteCommand(ExchangeCmd::About);
    runner.Restore();
    EXPECT_EQ(title, QStringLiteral("About VARNO Test"));
    // The version words 1, 1, 1 and 40 appear as 1.1.1 and build(40).
    EXPECT_EQ(version, QStringLiteral("VARNO Test\r\nVersion. 1.1.1 build(40)"));
    EXPECT_EQ(notice, QStringLiteral("(C) Orvanne test"));
}

TEST_F(ExchangeCommands, DumpsWriteTheSelectedElement)
{
    const QString file = WriteProjectFile(env.tempPath(), QStringLiteral("P"));
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // Without a project the dumps do nothing.
    app.ExecuteCommand(ExchangeCmd::DumpData);
    // Calls covers file dialogs as well as messages, so not even a file name was asked for.
    EXPECT_TRUE(env.ui().Calls().empty());

    CVARNODoc* doc = app.OpenDocumentFile(file);
    ASSERT_NE(doc, nullptr);
    CBaseProject* project = doc->GetProject()->GetProjectAt(0);
    auto* element = new DumpElement(project);
    project->AddElement(project, element);
    CMTreeCtrlEx* tree = app.GetMainFrame()->ProjectWindow()->GetActiveTree();
    // The dump commands take their element from the tree's selection, so the new element has to be
    // selected there first.
    tree->SelectionModel()->select(tree->IndexOf(element), QItemSelectionModel::Select);

    const QString path = env.tempPath() + QStringLiteral("/dump.txt");
    env.ui().Clear();
    env.ui().QueueFiles({path});
    app.ExecuteCommand(ExchangeCmd::DumpData);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so the bytes are seen as stored: the element
    // wrote a bare line feed, and the file holds a carriage return before it. The empty brackets
    // show that no parameter was passed.
    EXPECT_EQ(f.readAll(), QByteArray("dump of Dump me []\r\n"));
    f.close();
    // The single call is the file dialog; a successful dump reports nothing.
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"));

    // With a parameter: the input box asks for it.
    QString prompt, caption;
    CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto& box = dynamic_cast<CDlgInputBox&>(d);
        prompt = box.PromptLabel()->text();
        caption = box.windowTitle();
        // The text is typed before the dialog is accepted, so the command reads p1 as its
        // parameter.
        box.ValueEdit()->setText(QStringLiteral("p1"));
        return int(QDialog::Accepted);
    });
    env.ui().QueueFiles({path});
    app.ExecuteCommand(ExchangeCmd::DumpDataWithParameter);
    runner.Restore();
    EXPECT_EQ(prompt, QStringLiteral("Please, input the parameter."));
    EXPECT_EQ(caption, QStringLiteral("Parameter"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The path is the one used before, and the content is the new line alone: a dump replaces the
    // file and does not append to it.
    EXPECT_EQ(f.readAll(), QByteArray("dump of Dump me [p1]\r\n"));
    f.close();

    // Cancelled, nothing is written and nothing asked.
    QFile::remove(path);
    env.ui().Clear();
    // The accepting runner was restored above and no file name is queued, so nothing here lets the
    // dump go through.
    app.ExecuteCommand(ExchangeCmd::DumpDataWithParameter);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ExchangeCommands, HistoryShowsTheDocumentsHistory)
{
    const QString file = WriteProjectFile(env.tempPath(), QStringLiteral("P"));
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CVARNODoc* doc = app.OpenDocumentFile(file);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(app.UpdateCommand(ExchangeCmd::ProjectHistory).m_enabled);
    int columns = 0;
    QString firstName, path;
    CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto& dlg = dynamic_cast<CDlgProjectHistory&>(d);
        columns = dlg.Tree()->columnCount();
        // Without a top-level item the strings stay empty, and the comparisons below fail instead
        // of a null pointer being followed.
        if (QTreeWidgetItem* root = dlg.Tree()->topLevelItem(0)) {
            firstName = root->text(0);
            path = root->text(4);
        }
        return int(QDialog::Accepted);
    });
    app.ExecuteCommand(ExchangeCmd::ProjectHistory);
    runner.Restore();
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(firstName, QStringLiteral("P.vrn"));
    // Text column 4 is the last of the five and shows the path held in the document's own history.
    EXPECT_EQ(path, doc->GetProjectHistory()->GetStringProperty(CProjectHistory::kPathName));
}

// The analysis exchange through the commands: import adds a tab and marks
// the project modified, export writes the active analysis, and a damaged
// file is refused with its name.
TEST_F(ExchangeCommands, AnalysisFilesThroughTheCommands)
{
    const QString file = WriteProjectFile(env.tempPath(), QStringLiteral("P"));
    const QString vap = env.tempPath() + QStringLiteral("/a.vap");
    {
        // The source project lives only in this block. It is gone before the application starts,
        // and just the file it wrote is carried over.
        input_test::InputProject source(env.tempPath(), 500.0, 500.0, {{"Panel", false, 10.0}});
        ASSERT_TRUE(source.analytical);
        CMElementList list;
        list.Add(source.Function("Panel", 3, {{0.25}}).release());
        source.analysis->CreateInputPowerFolder()->AddResults(list);
        ASSERT_TRUE(exchange::WriteAnalysisProjectFile(*source.analysis, vap).ok());
    }
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CVARNODoc* doc = app.OpenDocumentFile(file);
    ASSERT_NE(doc, nullptr);
    // This has to hold before the import, or the later IsModified check would prove nothing.
    ASSERT_FALSE(doc->IsModified());
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    EXPECT_TRUE(app.UpdateCommand(ExchangeCmd::ImportAnalysisProject).m_enabled);
    // Import needs only an open project, but export needs an analysis in the active tab.
    // Activating tab 1 below switches it on.
    EXPECT_FALSE(app.UpdateCommand(ExchangeCmd::ExportAnalysisProject).m_enabled);

    env.ui().Clear();
    env.ui().QueueFiles({vap});
    app.ExecuteCommand(ExchangeCmd::ImportAnalysisProject);
    ASSERT_EQ(window->GetTabCount(), 2);
    EXPECT_TRUE(doc->IsModified());
    // The one recorded call is the file dialog, so an import under a free name adds no message.
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, QStringLiteral("Import Analysis Project"));
    EXPECT_EQ(env.ui().Calls()[0].filter, QStringLiteral("VARNO Analysis Project (*.vap)|*.vap||"));

    window->ActivateTab(1);
    EXPECT_TRUE(app.UpdateCommand(ExchangeCmd::ExportAnalysisProject).m_enabled);
    EXPECT_TRUE(app.UpdateCommand(ExchangeCmd::MergeAnalysisProjects).m_enabled);
    EXPECT_TRUE(app.UpdateCommand(ExchangeCmd::ExportInputPower).m_enabled);
    EXPECT_FALSE(app.UpdateCommand(ExchangeCmd::ExportHSEAModel).m_enabled);
    const QString again = env.tempPath() + QStringLiteral("/b.vap");
    env.ui().QueueFiles({again});
    app.ExecuteCommand(ExchangeCmd::ExportAnalysisProject);
    EXPECT_TRUE(QFile::exists(again));

    // The input-power export opens the dialog of an RPM analysis.
    QString opened;
    // The string opened declared just above hides the fixture's list of the same name. Rejected
    // closes the dialog, so only the choice of dialog is tested and no export follows.
    CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        opened = d.objectName();
        return int(QDialog::Rejected);
    });
    app.ExecuteCommand(ExchangeCmd::ExportInputPower);
    runner.Restore();
    EXPECT_EQ(opened, QStringLiteral("CDlgExportInputPower"));

    // A damaged file adds nothing and names the file.
    const QString cut = env.tempPath() + QStringLiteral("/cut.vap");
    QFile in(vap), out(cut);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Only the first 40 bytes are kept, so the file begins like a real one and then breaks off.
    out.write(in.readAll().left(40));
    // Closing flushes the bytes to disk, where the import will read them.
    out.close();
    env.ui().Clear();
    env.ui().QueueFiles({cut});
    app.ExecuteCommand(ExchangeCmd::ImportAnalysisProject);
    // Still the two tabs from before: the failed import leaves no half-read analysis behind.
    EXPECT_EQ(window->GetTabCount(), 2);
    ASSERT_FALSE(env.ui().Messages().empty());
    EXPECT_TRUE(env.ui().Messages().back().contains(cut));
}

// An analysis whose name is in use comes in under the name a duplicate of
// it would have, and the user is told; no two tabs share a name.
TEST_F(ExchangeCommands, AnImportedAnalysisNeverSharesItsNameWithAnother)
{
    const QString file = WriteProjectFile(env.tempPath(), QStringLiteral("P"));
    const QString vap = env.tempPath() + QStringLiteral("/a.vap");
    QString name;
    {
        input_test::InputProject source(env.tempPath(), 500.0, 500.0, {{"Panel", false, 10.0}});
        ASSERT_TRUE(source.analytical);
        // The name is read from the source itself, so the expected texts do not rest on how the
        // fixture names its analysis.
        name = source.analysis->GetName();
        ASSERT_TRUE(exchange::WriteAnalysisProjectFile(*source.analysis, vap).ok());
    }
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CVARNODoc* doc = app.OpenDocumentFile(file);
    ASSERT_NE(doc, nullptr);
    CVARNOProject* root = doc->GetProject();
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    // New projects are added at the end, so the import of round i is found at index before + i.
    const int before = root->GetProjectCount();

    // The same file is imported three times. The first finds its name free, the second finds it
    // taken and gets one prefix, and the third finds that taken too and gets a second.
    const QStringList expected = {name, QStringLiteral("Copy of ") + name, QStringLiteral("Copy of Copy of ") + name};
    for (int i = 0; i < expected.size(); ++i) {
        env.ui().Clear();
        env.ui().QueueFiles({vap});
        app.ExecuteCommand(ExchangeCmd::ImportAnalysisProject);
        ASSERT_EQ(root->GetProjectCount(), before + i + 1);
        EXPECT_EQ(root->GetProjectAt(before + i)->GetName(), expected[i]);
        // Tabs and projects share one order, so the same index must show the same name in the
        // window.
        EXPECT_EQ(window->GetTabText(before + i), expected[i]);
        const std::vector<QString> messages = env.ui().Messages();
        if (i == 0) {
            EXPECT_TRUE(messages.empty()) << "a free name needs no word";
        } else {
            ASSERT_EQ(messages.size(), 1u) << i;
            // The message gives the name stored in the file first and the name given second. In
            // the last round the first is still the plain name, not the single copy.
            EXPECT_EQ(messages[0], QStringLiteral("The analysis project \"%1\" was imported as \"%2\": an analysis "
                                                  "project of that name is already in the project.")
                                       .arg(name, expected[i]));
        }
    }
    QStringList names;
    for (int i = 0; i < root->GetProjectCount(); ++i)
        names << root->GetProjectAt(i)->GetName();
    // removeDuplicates returns how many entries it took out, so 0 means that all the names differ,
    // those of the project's earlier tabs included.
    EXPECT_EQ(names.removeDuplicates(), 0) << names.join(QLatin1Char(',')).toStdString();
}
