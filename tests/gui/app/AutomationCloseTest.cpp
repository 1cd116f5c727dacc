// An automation client's CloseProjectFile, and the client that created the
// instance leaving the bus, close every document without a question,
// whether the program's window is shown or not: the experiment windows'
// unsaved changes are dropped and nothing is written.
#include "CommandTestSupport.h"

#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpProject.h"
#include "core/office/DispatchWire.h"
#include "core/project/AutomationServer.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/AutomationServices.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "platform/Dispatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>

using namespace app_testing;

namespace {

class AutomationClose : public DemoProjectTest {
protected:
    void BeforeOpening() override { app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView); }

    // With the program's window shown and hidden (a hidden instance's boxes
    // are answered for the client): a copy of the demo opened, its
    // experiment's data deleted in the experiment window (unsaved, the
    // project marked modified), then close: no question, the project and
    // the window closed, every file as it was.
    void ExpectEverythingClosesUnasked(const std::function<void()>& close)
    {
        for (const bool windowShown : {true, false}) {
            SCOPED_TRACE(windowShown ? "window shown" : "window hidden");
            CloseWithoutSaving(app);
            const QString vrn = CopyOfDemo(env.tempPath() + (windowShown ? QStringLiteral("/shown") : QStringLiteral("/hidden")));
            ASSERT_FALSE(vrn.isEmpty());
            CVARNODoc* project = app.OpenDocumentFile(vrn);
            ASSERT_NE(project, nullptr);
            const std::vector<CDAQExperiment*> experiments = ExperimentsOf(project->GetProject()->GetDaqProject(0));
            ASSERT_FALSE(experiments.empty());
            const QString daqFile = CDAQIO::GetDAQFilePath(experiments.front());
            const FileSum vrnBefore = SumOf(vrn);
            const FileSum daqBefore = SumOf(daqFile);
            ASSERT_GT(daqBefore.size, 0);

            QPointer<CExpFrame> frame = OpenStoredExperiment(app, experiments.front());
            ASSERT_FALSE(frame.isNull());
            frame->TreeView()->SetCurrentElement(frame->GetDocument()->GetProject());
            env.ui().QueueAnswer(IDYES);
            ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
            ASSERT_TRUE(frame->GetDocument()->IsModified());
            ASSERT_TRUE(project->IsModified());

            app.GetMainFrame()->setVisible(windowShown);
            env.ui().Clear();
            close();
            app.GetMainFrame()->setVisible(true);

            EXPECT_TRUE(env.ui().Messages().empty()) << env.ui().Messages().front().toStdString();
            EXPECT_EQ(app.GetProjectDocument(), nullptr) << "the project closed";
            EXPECT_TRUE(frame.isNull() || !app.GetMainFrame()->MdiArea()->subWindowList().contains(frame.data()))
                << "the experiment window closed";
            EXPECT_EQ(SumOf(vrn), vrnBefore);
            EXPECT_EQ(SumOf(daqFile), daqBefore);
        }
    }
};

TEST_F(AutomationClose, CloseProjectFileClosesEverythingWithoutAQuestion)
{
    ExpectEverythingClosesUnasked([this] {
        CAutomationServer server(MakeAppProxyHost());
        server.SetMessagesAsErrors([this] { return !app.GetMainFrame()->isVisible(); });
        AppProxy* proxy = server.Application();
        QDBusMessage call = QDBusMessage::createMethodCall(QString(), server.PathOf(proxy),
                                                           QLatin1String(dispwire::kInterface), QStringLiteral("Invoke"));
        call << qint32(proxy->GetIDsOfNames(QStringLiteral("CloseProjectFile"))) << qint32(DISPATCH_METHOD)
             << QVariantList{};
        const QDBusMessage reply = server.Answer(call);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    });
}

TEST_F(AutomationClose, AClientLeavingTheBusClosesEverythingWithoutAQuestion)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus: the instance of a client cannot be served here";
    ExpectEverythingClosesUnasked([] {
        InstallAutomationServices();
        GetStartupServices().registerClassFactories();
        CAutomationServer* server = GetAutomationServer();
        ASSERT_NE(server, nullptr);
        // What the server sends when the client that created the instance
        // has left the bus.
        emit server->ClientGone();
        GetStartupServices().releaseAutomationObject();
    });
}

} // namespace
