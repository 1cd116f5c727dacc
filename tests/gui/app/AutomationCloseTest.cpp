// An automation client's CloseProjectFile closes every document without a
// question, whether the program's window is shown or not: the experiment
// windows' unsaved changes are dropped and nothing is written. The client
// that created the instance leaving the bus does so too, except in a shown
// window that holds unsaved changes: they are the user's, and the instance
// goes on as the user's program.
#include "CommandTestSupport.h"

#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/office/DispatchWire.h"
#include "core/project/AutomationServer.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectIds.h"
#include "gui/app/AutomationServices.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/ui/AfterQuestions.h"
#include "platform/Dispatch.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QDBusConnection>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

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
    void ExpectEverythingClosesUnasked(const std::function<void()>& close, const std::vector<bool>& shown = {true, false})
    {
        for (const bool windowShown : shown) {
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

// A hidden instance's boxes are answered for its client, so no user has
// work in it: its client leaving closes everything unasked.
TEST_F(AutomationClose, AClientLeavingAHiddenInstanceClosesEverythingWithoutAQuestion)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus: the instance of a client cannot be served here";
    ExpectEverythingClosesUnasked(
        [] {
            InstallAutomationServices();
            GetStartupServices().registerClassFactories();
            CAutomationServer* server = GetAutomationServer();
            ASSERT_NE(server, nullptr);
            // What the server sends when the client that created the instance
            // has left the bus.
            emit server->ClientGone();
            GetStartupServices().releaseAutomationObject();
        },
        {false});
}

// The client leaves an instance whose window is shown. With unsaved
// changes (the experiment window's delete, or only the project's own) the
// instance is the user's now: nothing closes, nothing is asked or written,
// and the user's own close of the window asks to save, where Cancel keeps
// everything (it no longer hides the window for a client that is gone).
// With nothing unsaved everything closes unasked, as before.
TEST_F(AutomationClose, AClientLeavingAShownWindowWithUnsavedChangesLeavesThemToTheUser)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus: the instance of a client cannot be served here";
    enum class Change { InWindow, ProjectOnly, None };
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"the experiment window's delete, unsaved", Change::InWindow},
        {"the project changed, no window changed", Change::ProjectOnly},
        {"nothing unsaved", Change::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWithoutSaving(app);
        const QString vrn = CopyOfDemo(env.tempPath() + QStringLiteral("/left%1").arg(static_cast<int>(&c - cases)));
        ASSERT_FALSE(vrn.isEmpty());
        CVARNODoc* project = app.OpenDocumentFile(vrn);
        ASSERT_NE(project, nullptr);
        const std::vector<CDAQExperiment*> experiments = ExperimentsOf(project->GetProject()->GetDaqProject(0));
        ASSERT_FALSE(experiments.empty());
        const QString daqFile = CDAQIO::GetDAQFilePath(experiments.front());
        const FileSum vrnBefore = SumOf(vrn);
        const FileSum daqBefore = SumOf(daqFile);
        QPointer<CExpFrame> frame = OpenStoredExperiment(app, experiments.front());
        ASSERT_FALSE(frame.isNull());
        if (c.change == Change::InWindow) {
            frame->TreeView()->SetCurrentElement(frame->GetDocument()->GetProject());
            env.ui().QueueAnswer(IDYES);
            ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
            ASSERT_TRUE(frame->GetDocument()->IsModified());
        } else if (c.change == Change::ProjectOnly) {
            project->SetModifiedFlag(TRUE);
        }
        const bool unsaved = c.change != Change::None;
        ASSERT_EQ(project->IsModified() != FALSE, unsaved);
        ASSERT_TRUE(app.GetMainFrame()->isVisible());

        InstallAutomationServices();
        GetStartupServices().registerClassFactories();
        CAutomationServer* server = GetAutomationServer();
        ASSERT_NE(server, nullptr);
        const AppProxyHost host = MakeAppProxyHost();
        // The client had given its window to be told of the close.
        host.setClientHwnd(4711);
        env.ui().Clear();
        emit server->ClientGone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_TRUE(env.ui().Messages().empty()) << env.ui().Messages().front().toStdString();
        EXPECT_EQ(SumOf(vrn), vrnBefore);
        EXPECT_EQ(SumOf(daqFile), daqBefore);
        if (!unsaved) {
            EXPECT_EQ(app.GetProjectDocument(), nullptr) << "nothing unsaved: everything closed";
            EXPECT_TRUE(frame.isNull() || !app.GetMainFrame()->MdiArea()->subWindowList().contains(frame.data()));
            GetStartupServices().releaseAutomationObject();
            continue;
        }
        EXPECT_EQ(app.GetProjectDocument(), project) << "the project stayed open";
        ASSERT_FALSE(frame.isNull()) << "the experiment window stayed open";
        EXPECT_TRUE(app.GetMainFrame()->MdiArea()->subWindowList().contains(frame.data()));
        EXPECT_TRUE(project->IsModified()) << "its changes are still there to be saved";
        EXPECT_EQ(frame->GetDocument()->IsModified(), c.change == Change::InWindow);
        EXPECT_EQ(host.clientHwnd(), 0) << "no client is told of a close any more";

        // The user's own close asks; Cancel keeps the program as it is.
        env.ui().QueueAnswer(IDCANCEL);
        EXPECT_FALSE(app.GetMainFrame()->close());
        const QString question = FormatResString(ProjectIds::AskToSave, {project->GetTitle()});
        ASSERT_FALSE(env.ui().Messages().empty()) << "the close asked";
        EXPECT_EQ(env.ui().Messages().front(), question);
        EXPECT_TRUE(app.GetMainFrame()->isVisible());
        EXPECT_EQ(app.GetProjectDocument(), project);
        EXPECT_FALSE(frame.isNull());
        EXPECT_EQ(SumOf(vrn), vrnBefore);
        EXPECT_EQ(SumOf(daqFile), daqBefore);
        GetStartupServices().releaseAutomationObject();
    }
}

// A question or dialog of the experiment window is open while a client
// calls: a message box that waits for its answer (its code still runs
// under it), or a dialog shown modal. The call is made while it is open.
class WaitingSink : public CRecordingUiSink {
public:
    int MessageBox(const QString& text, const QString& caption, UINT type) override
    {
        if (whileOpen && text == question)
            std::exchange(whileOpen, {})();
        return CRecordingUiSink::MessageBox(text, caption, type);
    }
    QString question;
    std::function<void()> whileOpen;
};

// What the client is told of each call, and whether it was refused.
struct ClientReply {
    bool refused = false;
    QString text;
};

ClientReply Call(CAutomationServer& server, const QString& member, const QVariantList& args = {})
{
    AppProxy* proxy = server.Application();
    QDBusMessage call = QDBusMessage::createMethodCall(QString(), server.PathOf(proxy),
                                                       QLatin1String(dispwire::kInterface), QStringLiteral("Invoke"));
    call << qint32(proxy->GetIDsOfNames(member)) << qint32(DISPATCH_METHOD) << args;
    const QDBusMessage reply = server.Answer(call);
    return {reply.type() == QDBusMessage::ErrorMessage, reply.errorMessage()};
}

// Delete in the experiment window asks "Delete the selected items?" (a
// data set) or "Delete all measured data of ...?" (the project), a
// sensor's Properties runs its dialog; while that waits for the user, a
// client's CloseProjectFile, CloseWindows and OpenProjectFile would close
// the window under the command still running in it. Each is refused with
// an automation error that says why, with the program's window shown and
// hidden: nothing closes and nothing is written. The question answered
// (Yes) then does its delete in the window, and the instance answers the
// next call: CloseProjectFile closes everything unasked, writing nothing.
TEST_F(AutomationClose, ACallThatWouldCloseAWindowWhoseQuestionIsOpenIsRefusedAndClosesNothing)
{
    enum class Open { DeleteSelected, DeleteAll, SensorDialog };
    const struct {
        const char* name;
        Open open;
        bool windowShown;
    } cases[] = {
        {"Delete the selected items?, window shown", Open::DeleteSelected, true},
        {"Delete the selected items?, window hidden", Open::DeleteSelected, false},
        {"Delete all measured data?, window shown", Open::DeleteAll, true},
        {"Delete all measured data?, window hidden", Open::DeleteAll, false},
        {"the sensor's properties dialog, window shown", Open::SensorDialog, true},
        {"the sensor's properties dialog, window hidden", Open::SensorDialog, false},
    };
    const QString refusal = ResString(AutomationIds::WaitingForAnswer);
    ASSERT_FALSE(refusal.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWithoutSaving(app);
        const QString folder = env.tempPath() + QStringLiteral("/waiting%1").arg(static_cast<int>(&c - cases));
        const QString vrn = CopyOfDemo(folder);
        ASSERT_FALSE(vrn.isEmpty());
        const QString another = CopyOfDemo(folder + QStringLiteral("/another"));
        ASSERT_FALSE(another.isEmpty());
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
        CExpProject* shown = frame->GetDocument()->GetProject();
        const int measured = shown->FindRpmSignalData()->GetChildCount();
        ASSERT_GE(measured, 1);

        CAutomationServer server(MakeAppProxyHost());
        server.SetMessagesAsErrors([this] { return !app.GetMainFrame()->isVisible(); });
        std::vector<ClientReply> whileOpen;
        bool windowsStood = false;
        auto callWhileOpen = [&] {
            app.GetMainFrame()->setVisible(c.windowShown);
            whileOpen.push_back(Call(server, QStringLiteral("CloseProjectFile")));
            whileOpen.push_back(Call(server, QStringLiteral("CloseWindows")));
            whileOpen.push_back(Call(server, QStringLiteral("OpenProjectFile"), {another}));
            // A posted close would come at the next turn of the event loop.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            windowsStood = !frame.isNull() && app.GetProjectDocument() == project;
            app.GetMainFrame()->setVisible(true);
        };

        WaitingSink sink;
        const CScopedHook sinkHook = InstallHook(SetUiSink, static_cast<IUiSink*>(&sink));
        CScopedHook runner;
        if (c.open == Open::SensorDialog) {
            CExcitation* source = shown->FindExcitation(shown->GetExperimentLabel(0));
            CExpData* datum = FirstOf<CExpData>(source);
            ASSERT_NE(datum, nullptr);
            frame->TreeView()->SetCurrentElement(datum);
            runner = InstallHook(SetDialogRunner, [&](QDialog& dialog) {
                // Shown as exec() shows it, while the call comes.
                dialog.setWindowModality(Qt::ApplicationModal);
                dialog.show();
                callWhileOpen();
                dialog.hide();
                return static_cast<int>(QDialog::Rejected);
            });
            ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Properties));
        } else {
            if (c.open == Open::DeleteSelected) {
                frame->TreeView()->SetCurrentElement(shown->FindRpmSignalData()->GetChild(0));
                sink.question = ResString(ExpTreeIds::DeleteQuestion);
            } else {
                frame->TreeView()->SetCurrentElement(shown);
                sink.question = FormatResString(ExpTreeIds::DeleteAllQuestion, {shown->GetName()});
            }
            sink.whileOpen = callWhileOpen;
            sink.QueueAnswer(IDYES);
            ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
        }

        ASSERT_EQ(whileOpen.size(), 3u) << "the question or dialog came";
        for (const ClientReply& reply : whileOpen) {
            EXPECT_TRUE(reply.refused);
            EXPECT_TRUE(reply.text.contains(refusal)) << reply.text.toStdString();
        }
        EXPECT_TRUE(windowsStood) << "the project and the window stayed open while the question was open";
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(app.GetProjectDocument(), project);
        if (c.open == Open::DeleteSelected) {
            EXPECT_EQ(shown->FindRpmSignalData()->GetChildCount(), measured - 1) << "Yes deleted in the window";
        } else if (c.open == Open::DeleteAll) {
            EXPECT_EQ(shown->FindRpmSignalData()->GetChildCount(), 0) << "Yes deleted in the window";
        }
        EXPECT_EQ(SumOf(vrn), vrnBefore);
        EXPECT_EQ(SumOf(daqFile), daqBefore);

        // The next call is answered: everything closes, nothing is written.
        app.GetMainFrame()->setVisible(c.windowShown);
        const ClientReply closed = Call(server, QStringLiteral("CloseProjectFile"));
        app.GetMainFrame()->setVisible(true);
        EXPECT_FALSE(closed.refused) << closed.text.toStdString();
        EXPECT_EQ(app.GetProjectDocument(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(frame.isNull() || !app.GetMainFrame()->MdiArea()->subWindowList().contains(frame.data()));
        EXPECT_EQ(SumOf(vrn), vrnBefore);
        EXPECT_EQ(SumOf(daqFile), daqBefore);
    }
}

// What the client is told of a call on an object of the model.
ClientReply CallOn(CAutomationServer& server, CDispatchObject* object, const QString& member,
                   const QVariantList& args = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString(), server.PathOf(object),
                                                       QLatin1String(dispwire::kInterface), QStringLiteral("Invoke"));
    call << qint32(object->GetIDsOfNames(member)) << qint32(DISPATCH_METHOD) << args;
    const QDBusMessage reply = server.Answer(call);
    return {reply.type() == QDBusMessage::ErrorMessage, reply.errorMessage()};
}

// A copy of the demo opened, its experiment window open on the first
// experiment with a data set selected; the project marked modified.
struct WaitingDemo {
    QString vrn;
    CVARNODoc* project = nullptr;
    QString daqFile;
    QPointer<CExpFrame> frame;
    CExpProject* shown = nullptr;
};

class AutomationWhileWaiting : public AutomationClose {
protected:
    void OpenWaitingDemo(const QString& folder, WaitingDemo& d)
    {
        CloseWithoutSaving(app);
        d.vrn = CopyOfDemo(folder);
        ASSERT_FALSE(d.vrn.isEmpty());
        d.project = app.OpenDocumentFile(d.vrn);
        ASSERT_NE(d.project, nullptr);
        const std::vector<CDAQExperiment*> experiments = ExperimentsOf(d.project->GetProject()->GetDaqProject(0));
        ASSERT_FALSE(experiments.empty());
        d.daqFile = CDAQIO::GetDAQFilePath(experiments.front());
        d.frame = OpenStoredExperiment(app, experiments.front());
        ASSERT_FALSE(d.frame.isNull());
        d.shown = d.frame->GetDocument()->GetProject();
        ASSERT_GE(d.shown->FindRpmSignalData()->GetChildCount(), 1);
        d.frame->TreeView()->SetCurrentElement(d.shown->FindRpmSignalData()->GetChild(0));
        d.project->SetModifiedFlag(TRUE);
    }
};

// While the experiment window's "Delete the selected items?" waits for its
// answer, a client's Save and Save As of the document are refused with
// the reason and write nothing; answered, the next Save is done.
TEST_F(AutomationWhileWaiting, TheDocumentsSaveAndSaveAsAreRefusedWhileAQuestionIsOpen)
{
    WaitingDemo d;
    OpenWaitingDemo(env.tempPath() + QStringLiteral("/saving"), d);
    ASSERT_FALSE(HasFatalFailure());
    const QString elsewhere = env.tempPath() + QStringLiteral("/saving/Elsewhere.vrn");
    const FileSum vrnBefore = SumOf(d.vrn);
    const FileSum daqBefore = SumOf(d.daqFile);
    const QString refusal = ResString(AutomationIds::WaitingForAnswer);
    ASSERT_FALSE(refusal.isEmpty());

    CAutomationServer server(MakeAppProxyHost());
    CDispatchObject* document = server.Objects().OfDocument(d.project);
    ASSERT_NE(document, nullptr);
    std::vector<ClientReply> whileOpen;
    WaitingSink sink;
    const CScopedHook sinkHook = InstallHook(SetUiSink, static_cast<IUiSink*>(&sink));
    sink.question = ResString(ExpTreeIds::DeleteQuestion);
    sink.whileOpen = [&] {
        whileOpen.push_back(CallOn(server, document, QStringLiteral("Save")));
        whileOpen.push_back(CallOn(server, document, QStringLiteral("SaveAs"), {elsewhere}));
    };
    sink.QueueAnswer(IDNO);
    ASSERT_TRUE(d.frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
    ASSERT_EQ(whileOpen.size(), 2u) << "the question came";
    for (const ClientReply& reply : whileOpen) {
        EXPECT_TRUE(reply.refused);
        EXPECT_TRUE(reply.text.contains(refusal)) << reply.text.toStdString();
    }
    EXPECT_EQ(SumOf(d.vrn), vrnBefore);
    EXPECT_EQ(SumOf(d.daqFile), daqBefore);
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(app.GetProjectDocument(), d.project);
    EXPECT_EQ(d.project->GetPathName(), d.vrn);

    // Answered: the next Save is done.
    const ClientReply saved = CallOn(server, document, QStringLiteral("Save"));
    EXPECT_FALSE(saved.refused) << saved.text.toStdString();
    EXPECT_FALSE(d.project->IsModified());
}

// The client that created the instance leaves the bus while a question
// waits for its answer in the shown window: the experiment window's
// "Delete the selected items?", or the save question of the user's close
// of the program's window. Nothing closes under the question; answered,
// Cancel included, the unsaved changes stay open as the user's (the
// instance goes on as the user's program) and nothing is written.
TEST_F(AutomationWhileWaiting, AClientLeavingUnderAnOpenQuestionLeavesTheUnsavedWorkOpenWhateverTheAnswer)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus: the instance of a client cannot be served here";
    enum class Open { DeleteSelected, CloseQuestion };
    const struct {
        const char* name;
        Open open;
        int answer;
    } cases[] = {
        {"Delete the selected items?, No", Open::DeleteSelected, IDNO},
        {"Delete the selected items?, Yes", Open::DeleteSelected, IDYES},
        {"the close's save question, Cancel", Open::CloseQuestion, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaitingDemo d;
        OpenWaitingDemo(env.tempPath() + QStringLiteral("/leaving%1").arg(static_cast<int>(&c - cases)), d);
        ASSERT_FALSE(HasFatalFailure());
        const FileSum vrnBefore = SumOf(d.vrn);
        const FileSum daqBefore = SumOf(d.daqFile);
        const int measured = d.shown->FindRpmSignalData()->GetChildCount();

        InstallAutomationServices();
        GetStartupServices().registerClassFactories();
        CAutomationServer* server = GetAutomationServer();
        ASSERT_NE(server, nullptr);
        // A client that gave its window is told of the user's close, which
        // then only hides the window; the close's question comes without one.
        const AppProxyHost host = MakeAppProxyHost();
        host.setClientHwnd(c.open == Open::CloseQuestion ? 0 : 4711);
        bool stood = false;
        WaitingSink sink;
        const CScopedHook sinkHook = InstallHook(SetUiSink, static_cast<IUiSink*>(&sink));
        sink.whileOpen = [&] {
            emit server->ClientGone();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            stood = !d.frame.isNull() && app.GetProjectDocument() == d.project;
        };
        sink.QueueAnswer(c.answer);
        if (c.open == Open::DeleteSelected) {
            sink.question = ResString(ExpTreeIds::DeleteQuestion);
            ASSERT_TRUE(d.frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
            EXPECT_EQ(d.shown->FindRpmSignalData()->GetChildCount(), c.answer == IDYES ? measured - 1 : measured);
        } else {
            sink.question = FormatResString(ProjectIds::AskToSave, {d.project->GetTitle()});
            EXPECT_FALSE(app.GetMainFrame()->close()) << "Cancel keeps the program";
        }
        EXPECT_TRUE(stood) << "the project and the window stayed open under the question";

        // The question answered and its command done, the leave is carried
        // out (work handed over after it runs after it): the client is
        // forgotten, and the user's work stays open.
        bool leaveDone = false;
        RunWhenNothingWaits(app.GetMainFrame(), [&leaveDone] { leaveDone = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return leaveDone; }, 60000));
        EXPECT_EQ(host.clientHwnd(), 0);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(app.GetProjectDocument(), d.project);
        ASSERT_FALSE(d.frame.isNull());
        EXPECT_TRUE(app.GetMainFrame()->MdiArea()->subWindowList().contains(d.frame.data()));
        EXPECT_TRUE(app.GetMainFrame()->isVisible());
        EXPECT_TRUE(d.project->IsModified());
        EXPECT_EQ(SumOf(d.vrn), vrnBefore);
        EXPECT_EQ(SumOf(d.daqFile), daqBefore);
        GetStartupServices().releaseAutomationObject();
    }
}

// A client's Save As gives the document its new file, and the main window's
// title names it, as after the user's own Save As.
TEST_F(AutomationClose, AClientsSaveAsGivesTheMainWindowTheNewFilesName)
{
    CloseWithoutSaving(app);
    const QString vrn = CopyOfDemo(env.tempPath() + QStringLiteral("/title"));
    ASSERT_FALSE(vrn.isEmpty());
    CVARNODoc* project = app.OpenDocumentFile(vrn);
    ASSERT_NE(project, nullptr);
    const QString oldName = QFileInfo(vrn).fileName();
    ASSERT_TRUE(app.GetMainFrame()->windowTitle().startsWith(oldName)) << app.GetMainFrame()->windowTitle().toStdString();
    const QString renamed = QFileInfo(vrn).absolutePath() + QStringLiteral("/Renamed copy.vrn");

    CAutomationServer server(MakeAppProxyHost());
    const ClientReply saved = CallOn(server, server.Objects().OfDocument(project), QStringLiteral("SaveAs"), {renamed});
    EXPECT_FALSE(saved.refused) << saved.text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_EQ(project->GetPathName(), renamed);
    const QString title = app.GetMainFrame()->windowTitle();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Renamed copy.vrn - "))) << title.toStdString();
    EXPECT_FALSE(title.contains(oldName)) << title.toStdString();
}

} // namespace
