// The progress window, the file and folder dialogs behind the UI sink,
// the wizard base and the data tip.
#include "gui/ui/BrowseDir.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgProgress.h"
#include "gui/ui/MultiFileDialog.h"
#include "gui/ui/WidgetUiSink.h"
#include "gui/ui/ZuDataTipCtrl.h"
#include "gui/ui/ZuDlgWizard.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"
#include "platform/EventHold.h"
#include "platform/UiSink.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// ---------------------------------------------------------------- dialog titles

TEST(DialogRunner, ADialogIsWideEnoughForItsTitle)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Pre-processing Wizard of the measurement plan"));
    int width = 0;
    // The runner takes the place of the dialog's own event loop: RunDialog hands it the dialog,
    // and it reads the width while the window is on screen. If it were never called, width would
    // stay 0 and the check below would fail.
    CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        d.show();
        QApplication::processEvents();
        width = d.width();
        return 0;
    });
    RunDialog(dialog);
    runner.Restore();
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The title in bold beside an icon and three title-bar buttons.
    const QFontMetrics metrics(bold);
    // The bound is worked out from the font's own metrics, not from fixed pixels, so it holds
    // whatever application font the test machine has.
    EXPECT_GE(width, metrics.horizontalAdvance(dialog.windowTitle()) + 3 * metrics.height());
    // A dialog with a short title keeps the size its contents give it.
    QDialog small;
    small.setWindowTitle(QStringLiteral("A"));
    small.setMinimumWidth(10);
    // Called directly, without a runner, because only the minimum width it sets matters here. With
    // a bold font 16 pixels high the limit below is 4 * (16 + 12) + 40 = 152, so a one-letter
    // title must not force a wide window.
    FitDialogToTitle(small);
    EXPECT_LT(small.minimumWidth(), 4 * (metrics.height() + 12) + 40);
}

// ---------------------------------------------------------------- progress window

TEST(DlgProgress, OneModelessWindow)
{
    // The progress window is one for the whole process. This check shows that no earlier test left
    // it open, and it is why the tests of this group end by closing it.
    EXPECT_EQ(GetProgressDialog(), nullptr);
    CDlgProgress* dlg = OpenProgressDialog(nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    EXPECT_EQ(dlg->MainBar()->minimum(), 0);
    EXPECT_EQ(dlg->MainBar()->maximum(), 100);
    EXPECT_EQ(dlg->SubBar()->maximum(), 100);
    dlg->showMinimized();
    // Opening again while the window is minimized gives the same pointer and also brings the
    // window back to its normal state.
    EXPECT_EQ(OpenProgressDialog(nullptr), dlg);
    EXPECT_FALSE(dlg->isMinimized());
    EXPECT_EQ(GetProgressDialog(), dlg);
    CloseProgressDialog();
    EXPECT_EQ(GetProgressDialog(), nullptr);
    CloseProgressDialog(); // nothing open: nothing happens
}

TEST(DlgProgress, RangesTakeTheUpperBoundFirst)
{
    CDlgProgress* dlg = OpenProgressDialog(nullptr);
    // The bar starts at the lower bound and StepIt adds one a call, so two steps from 0 give 2.
    dlg->SetRange(250, 0);
    EXPECT_EQ(dlg->MainBar()->minimum(), 0);
    EXPECT_EQ(dlg->MainBar()->maximum(), 250);
    EXPECT_EQ(dlg->MainBar()->value(), 0);
    dlg->StepIt();
    dlg->StepIt();
    EXPECT_EQ(dlg->MainBar()->value(), 2);
    // 32-bit bounds.
    dlg->SetSubRange(3000000, 1000000);
    // Both bounds lie above 65535, so a range cut to 16 bits anywhere on the way would show up in
    // these values.
    EXPECT_EQ(dlg->SubBar()->minimum(), 1000000);
    EXPECT_EQ(dlg->SubBar()->maximum(), 3000000);
    EXPECT_EQ(dlg->SubBar()->value(), 1000000);
    dlg->SubStepIt();
    EXPECT_EQ(dlg->SubBar()->value(), 1000001);
    dlg->SetMessage(QStringLiteral("Reading the data files"));
    EXPECT_EQ(dlg->GetMessage(), QStringLiteral("Reading the data files"));
    CloseProgressDialog();
}

TEST(DlgProgress, CancelOnlyRaisesTheFlagThatPumpingReportsOnce)
{
    CDlgProgress* dlg = OpenProgressDialog(nullptr);
    EXPECT_FALSE(dlg->PumpMessages());
    // Two clicks before the next pumping count as one cancel: they raise the same flag, the first
    // PumpMessages returns true and clears it, and the second returns false.
    dlg->CancelButton()->click();
    dlg->CancelButton()->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->PumpMessages());
    EXPECT_FALSE(dlg->PumpMessages());
    // Escape and the window's close button cancel the same way; the window stays.
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->PumpMessages());
    // The window turns the close request into a cancel and stays visible, so code that holds the
    // pointer can go on using it until CloseProgressDialog.
    dlg->close();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->PumpMessages());
    CloseProgressDialog();
}

TEST(DlgProgress, PumpingRunsWaitingEvents)
{
    CDlgProgress* dlg = OpenProgressDialog(nullptr);
    bool ran = false;
    // A timer of zero milliseconds fires when events are processed, not when it is set, so ran can
    // turn true only through PumpMessages.
    QTimer::singleShot(0, [&ran] { ran = true; });
    dlg->PumpMessages();
    EXPECT_TRUE(ran);
    CloseProgressDialog();
}

TEST(ProgressWindowSink, ShowsTheCoreProgressInTheWindowFromTheOutermostShowToItsHide)
{
    // The recording sink catches the messages the progress sink would show to the user, so the
    // test can count them instead of meeting a real message box.
    CRecordingUiSink ui;
    const CScopedHook scoped = InstallHook(SetUiSink, &ui);
    CProgressWindowSink sink;
    // Range and text given before Show are kept and handed to the window once it opens. The lower
    // bound comes first here, unlike in CDlgProgress::SetRange, and the third number is the step:
    // two calls of Step at 2 each put the bar at 4.
    sink.SetRange(0, 40, 2);
    sink.SetText(QStringLiteral("Scanning"));
    EXPECT_EQ(GetProgressDialog(), nullptr); // nothing shown before Show
    sink.Show();
    CDlgProgress* dlg = GetProgressDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    // The window takes the input alone while the work runs.
    EXPECT_EQ(dlg->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dlg->MainBar()->maximum(), 40);
    EXPECT_EQ(dlg->GetMessage(), QStringLiteral("Scanning"));
    sink.Step();
    sink.Step();
    EXPECT_EQ(dlg->MainBar()->value(), 4);
    // A nested Show and Hide keep the window of the outer run.
    sink.Show();
    sink.SetText(QStringLiteral("Importing"));
    sink.Hide();
    EXPECT_EQ(GetProgressDialog(), dlg);
    EXPECT_EQ(dlg->GetMessage(), QStringLiteral("Importing"));
    EXPECT_FALSE(sink.IsCancelled());
    sink.Hide();
    EXPECT_EQ(GetProgressDialog(), nullptr);
    EXPECT_TRUE(ui.Calls().empty()); // a finished run says nothing
    sink.Hide();                      // an extra Hide does nothing
}

TEST(ProgressWindowSink, CancelIsReportedUntilTheRunEndsAndTheUserIsToldItWasCancelled)
{
    // The message is compared by its wording further down, so the English texts must be loaded
    // first.
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    CRecordingUiSink ui;
    const CScopedHook scoped = InstallHook(SetUiSink, &ui);
    CProgressWindowSink sink;
    sink.Show();
    GetProgressDialog()->CancelButton()->click();
    // PumpMessages reports a cancel once, but the sink must keep it: work that asks at several
    // places has to get the same answer at each of them until the run ends.
    EXPECT_TRUE(sink.IsCancelled());
    sink.Step();
    EXPECT_TRUE(sink.IsCancelled()); // asked again at the next safe point
    // Ending the run gives the one message. The later uncancelled run adds none, which is why the
    // count is still 1 at the end.
    sink.Hide();
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].text, QStringLiteral("The operation was cancelled."));
    // The next run starts uncancelled.
    sink.Show();
    EXPECT_FALSE(sink.IsCancelled());
    sink.Hide();
    EXPECT_EQ(ui.Calls().size(), 1u);
}

TEST(ProgressWindowSink, HidingAllClosesTheWindowOfNestedRunsWithoutTheCancelMessage)
{
    CRecordingUiSink ui;
    const CScopedHook scoped = InstallHook(SetUiSink, &ui);
    CProgressWindowSink sink;
    sink.Show();
    sink.Show();
    GetProgressDialog()->CancelButton()->click();
    EXPECT_TRUE(sink.IsCancelled());
    // Two Shows are open here and one call drops both. The single Show and Hide that follow open
    // and close the window again, which proves that the count went back to 0 and did not stay at
    // 1.
    sink.HideAll();
    EXPECT_EQ(GetProgressDialog(), nullptr);
    EXPECT_TRUE(ui.Calls().empty());
    sink.Show();
    EXPECT_NE(GetProgressDialog(), nullptr);
    EXPECT_FALSE(sink.IsCancelled());
    sink.Hide();
    EXPECT_EQ(GetProgressDialog(), nullptr);
}

TEST(ProgressWindowSink, ACancelTheWorkNeverAskedAboutIsNotReported)
{
    CRecordingUiSink ui;
    const CScopedHook scoped = InstallHook(SetUiSink, &ui);
    CProgressWindowSink sink;
    sink.Show();
    GetProgressDialog()->CancelButton()->click();
    sink.Step(); // the click is taken in, but the work finishes anyway
    sink.Hide();
    // The message depends on IsCancelled having answered true to the work, not on the click.
    // Telling the user of a cancelled operation would be wrong when the work ran to its end.
    EXPECT_TRUE(ui.Calls().empty());
}

// The read or write of a project cannot stop halfway: while a hold is on,
// the window's steps paint it but its Cancel, Escape and close button
// cancel nothing; after the hold they cancel again.
TEST(ProgressWindowSink, DuringAnEventHoldNothingCancels)
{
    CRecordingUiSink ui;
    const CScopedHook scoped = InstallHook(SetUiSink, &ui);
    CProgressWindowSink sink;
    sink.SetRange(0, 10, 1);
    {
        // The hold starts before Show, so the window must already open with its button disabled.
        // The closing brace ends the hold while the run goes on.
        CEventHold hold;
        sink.Show();
        CDlgProgress* dlg = GetProgressDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->CancelButton()->isEnabled());
        // Qt ignores click() on a disabled button, but the key and the close request still reach
        // the window, so it has to turn those two down itself.
        dlg->CancelButton()->click();
        QTest::keyClick(dlg, Qt::Key_Escape);
        dlg->close();
        sink.Step();
        EXPECT_EQ(dlg->MainBar()->value(), 1);
        // Both levels are checked: the window's own flag, which would otherwise be reported after
        // the hold, and the sink's answer to the work.
        EXPECT_FALSE(dlg->IsCancelPending());
        EXPECT_FALSE(sink.IsCancelled());
    }
    // One step without the hold comes before the button is looked at. Escape then cancels as
    // usual, so nothing of the hold is left behind.
    sink.Step();
    CDlgProgress* dlg = GetProgressDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->CancelButton()->isEnabled());
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_TRUE(sink.IsCancelled());
    // HideAll ends the run without the cancel message, which is not the subject of this test.
    sink.HideAll();
}

// ---------------------------------------------------------------- file and folder dialogs

namespace {
// Runs fn on the next file dialog that opens.
void OnNextFileDialog(std::function<void(QFileDialog*)> fn)
{
    // The zero timer fires inside the event loop of the dialog that opens next, so this must be
    // called before the blocking call that opens it. The function is captured by copy because the
    // parameter is gone by the time the timer fires.
    QTimer::singleShot(0, [fn] {
        // The list of top-level widgets includes hidden ones, so a dialog counts only when
        // visible. The first match gets fn and the search ends, which also means that fn may close
        // the dialog.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                fn(d);
                return;
            }
        ADD_FAILURE() << "no file dialog open";
    });
}

QString MakeFile(const QString& folder, const QString& name)
{
    // The open is checked with EXPECT because the ASSERT macros of googletest return without a
    // value and so cannot stand in a function that returns one. The QFile closes the file when it
    // goes out of scope.
    QFile f(folder + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    return f.fileName();
}
} // namespace

TEST(MultiFileDialog, ChosenPathsComeBackCleanInTheDialogsOrder)
{
    QTemporaryDir dir;
    // Long names: together far more than 2048 characters.
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        // For i = 0 the name is 200 times "a" and then "_0.txt", 206 characters. The twelve names
        // alone come to 2474. The letter changes with i, so the names sort in the order they are
        // made.
        names << QStringLiteral("%1_%2.txt").arg(QString(200, QLatin1Char('a' + i))).arg(i);
        MakeFile(dir.path(), names.last());
    }
    // The order is shuffled on purpose: a dialog that gave the paths back sorted by name would
    // fail the comparison below.
    QStringList chosen = {names[5], names[0], names[11], names[3], names[7], names[1], names[9], names[2], names[10], names[4], names[8], names[6]};
    // The start folder ends in two slashes, so a path that is merely joined and not cleaned would
    // carry them into the result.
    CMultiFileDialog dialog(true, QString(), dir.path() + QStringLiteral("//"), CMultiFileDialog::AllowMultiSelect,
                            QStringLiteral("Text files (*.txt)|*.txt|"), nullptr);
    // Qt's own dialog is needed because the test types into its child widget "fileNameEdit", which
    // a dialog of the operating system does not have.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    OnNextFileDialog([&chosen](QFileDialog* d) {
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        QStringList quoted;
        // Qt's file dialog takes several names from one line when each stands in quotes with
        // spaces between them.
        for (const QString& n : chosen)
            quoted << QLatin1Char('"') + n + QLatin1Char('"');
        edit->setText(quoted.join(QLatin1Char(' ')));
        // QFileDialog declares accept() as protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own checks still run.
        static_cast<QDialog*>(d)->accept();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const QStringList paths = dialog.GetPaths();
    ASSERT_EQ(paths.size(), chosen.size());
    int total = 0;
    for (int i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i], QDir::cleanPath(dir.path() + QLatin1Char('/') + chosen[i]));
        EXPECT_FALSE(paths[i].contains(QStringLiteral("//")));
        EXPECT_TRUE(QFileInfo(paths[i]).isAbsolute());
        // The summed length proves that the paths passed the 2048 characters without one being cut
        // or dropped.
        total += static_cast<int>(paths[i].size());
    }
    EXPECT_GT(total, 2048);
}

TEST(MultiFileDialog, CancelKeepsNoPaths)
{
    // The three strings are empty, so the dialog also has to open with neither a start folder nor
    // a filter given.
    CMultiFileDialog dialog(true, QString(), QString(), CMultiFileDialog::AllowMultiSelect, QString(), nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    OnNextFileDialog([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.GetPaths().isEmpty());
}

TEST(BrowseDir, CancelGivesZeroAndAnEmptyResult)
{
    // The result starts with text in it, so the last check proves that a cancel empties it and
    // does not just leave it alone.
    QString result = QStringLiteral("/left/over");
    OnNextFileDialog([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(CBrowseDir::BrowseForFolder(result, QStringLiteral("Folder"), nullptr), 0);
    EXPECT_TRUE(result.isEmpty());
}

TEST(BrowseDir, AChoiceOutsideTheRootIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("root/inner")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("outside")));
    const QString root = dir.path() + QStringLiteral("/root");
    bool stayedOpen = false;
    OnNextFileDialog([&](QFileDialog* d) {
        // The first accept must be turned down. Whether the dialog is still visible is read at
        // once, since after the second accept it is closed in any case.
        d->selectFile(dir.path() + QStringLiteral("/outside"));
        static_cast<QDialog*>(d)->accept();
        stayedOpen = d->isVisible();
        d->selectFile(root + QStringLiteral("/inner"));
        static_cast<QDialog*>(d)->accept();
    });
    QString result;
    // The start folder has a doubled slash, and the result must still come back clean. The return
    // value is 1 for a choice, against 0 for a cancel.
    EXPECT_EQ(CBrowseDir::BrowseForFolder(result, QStringLiteral("Folder"), nullptr, root, root + QStringLiteral("//inner")), 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, QDir::cleanPath(root + QStringLiteral("/inner")));
}

TEST(WidgetUiSink, PromptsRunTheProgramsDialogs)
{
    QTemporaryDir dir;
    const QString a = MakeFile(dir.path(), QStringLiteral("a.txt"));
    const QString b = MakeFile(dir.path(), QStringLiteral("b.txt"));
    CWidgetUiSink sink;
    FilePrompt prompt;
    prompt.multiple = true;
    // The file name holds a folder alone, so the dialog starts there and the bare names typed
    // below are found in it.
    prompt.fileName = dir.path();
    prompt.filter = QStringLiteral("Text files (*.txt)|*.txt|");
    OnNextFileDialog([](QFileDialog* d) {
        EXPECT_NE(qobject_cast<CMultiFileDialog*>(d), nullptr);
        // The names are typed against the alphabet, b before a, and the answer must keep that
        // order.
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"b.txt\" \"a.txt\""));
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(sink.AskFileNames(prompt), (QStringList{b, a}));

    // A folder prompt with a root refuses a choice outside it; cancelled, it answers empty.
    OnNextFileDialog([](QFileDialog* d) {
        // The root of the file system lies outside the temporary folder, so the accept is refused.
        // The reject is then needed, as AskFolder would otherwise go on waiting for an answer.
        d->selectFile(QDir::rootPath());
        static_cast<QDialog*>(d)->accept();
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    EXPECT_TRUE(sink.AskFolder(QStringLiteral("Folder"), dir.path(), dir.path()).isEmpty());
}

TEST(RecordingUiSink, FolderAnswersOutsideTheRootAreRefused)
{
    CRecordingUiSink ui;
    // Answers are taken in the order they were queued, one a call. The first call uses up
    // "/work/other" although it is refused, so the second gets the engine folder. The third names
    // no root and takes a folder from anywhere. The refused call is recorded like the others.
    ui.QueueFolder(QStringLiteral("/work/other"));
    ui.QueueFolder(QStringLiteral("/work/projects/engine"));
    ui.QueueFolder(QStringLiteral("/anywhere"));
    EXPECT_TRUE(ui.AskFolder(QStringLiteral("t"), QString(), QStringLiteral("/work/projects")).isEmpty());
    EXPECT_EQ(ui.AskFolder(QStringLiteral("t"), QString(), QStringLiteral("/work/projects")), QStringLiteral("/work/projects/engine"));
    EXPECT_EQ(ui.AskFolder(QStringLiteral("t"), QString()), QStringLiteral("/anywhere"));
    ASSERT_EQ(ui.Calls().size(), 3u);
    EXPECT_EQ(ui.Calls()[0].root, QStringLiteral("/work/projects"));
}

// ---------------------------------------------------------------- wizard

namespace {
// Steps 1 to 3 on the buttons of commands 5000 to 5002, and one button of
// command 5003 for steps 2 to 3.
class CTestWizard : public CZuDlgWizard {
public:
    explicit CTestWizard(QWidget* parent, UINT id = 4200) : CZuDlgWizard(id, parent)
    {
        // This is the command of button 0, so StepButton(3) is the one of command 5003. The steps
        // count from 1, hence i + 1 for the button with index i.
        m_firstStepId = 5000;
        for (int i = 0; i < 3; ++i)
            OnUpdate(5000 + i, [this, i](CCmdUI& ui) { OnUpdateStep(i + 1, ui); });
        OnUpdate(5003, [this](CCmdUI& ui) { OnUpdateStepRange(2, 3, ui); });
        resize(160, 120);
    }
    // The step is a plain member that the tests set, and UpdateWizard counts its calls, so neither
    // needs real wizard pages.
    int GetCurrentStep() const override { return step; }
    void UpdateWizard() override { ++updates; }
    int step = 2;
    int updates = 0;
};
} // namespace

TEST(ZuDlgWizard, StepButtonsTakeTheirColoursAndStates)
{
    QWidget frame;
    auto* wizard = new CTestWizard(&frame);
    wizard->UpdateDialogControls();
    struct Case {
        int button;
        bool enabled;
        COLORREF face;
    };
    // Current step 2: step 1 done, step 2 current, step 3 later, steps 2 to 3 current.
    const Case at2[] = {{0, true, 0xEEA09E}, {1, true, 0xFF99CC}, {2, false, 0xC8C8C8}, {3, true, 0xFF99CC}};
    for (const Case& c : at2) {
        EXPECT_EQ(wizard->StepButton(c.button)->isEnabled(), c.enabled) << c.button;
        EXPECT_EQ(wizard->StepButton(c.button)->FaceColor(), c.face) << c.button;
        EXPECT_EQ(wizard->StepButton(c.button)->TextColor(), 0u);
    }
    // Step 4 is past the range 2 to 3, so its button turns from current to done, and the button of
    // step 3 becomes enabled. UpdateDialogControls has to run again after the change for the
    // handlers to see the new step.
    wizard->step = 4;
    wizard->UpdateDialogControls();
    EXPECT_EQ(wizard->StepButton(3)->FaceColor(), 0xEEA09Eu);
    EXPECT_TRUE(wizard->StepButton(2)->isEnabled());

    CColorButton loose;
    // Step 1 lies before the range 2 to 3, so the button is disabled and grey like that of a later
    // step. The null button further down must simply be accepted.
    CZuDlgWizard::SetStepButtonState(1, 2, 3, &loose);
    EXPECT_FALSE(loose.isEnabled());
    EXPECT_EQ(loose.FaceColor(), 0xC8C8C8u);
    CZuDlgWizard::SetStepButtonState(1, 2, 3, nullptr);
    delete wizard;
}

TEST(ZuDlgWizard, RegistryByTemplateId)
{
    QWidget frame;
    // A QPointer turns null when its object is deleted, so the test can see each deletion without
    // touching freed memory.
    QPointer<CTestWizard> first = new CTestWizard(&frame, 4201);
    QPointer<CTestWizard> second = new CTestWizard(&frame, 4202);
    QPointer<CTestWizard> third = new CTestWizard(&frame, 4203);
    CZuDlgWizard::RegisterWizard(4201, first);
    CZuDlgWizard::RegisterWizard(4202, second);
    CZuDlgWizard::RegisterWizard(4203, third);
    EXPECT_EQ(CZuDlgWizard::FindWizard(4202), second.data());
    CZuDlgWizard::UpdateAllWizards();
    EXPECT_EQ(first->updates, 1);
    // The wizard is deleted at once and not at the next turn of the event loop, as the pointer is
    // null right after the call. A second call finds no entry and returns FALSE.
    EXPECT_EQ(CZuDlgWizard::DeleteWizard(4201), TRUE);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(CZuDlgWizard::DeleteWizard(4201), FALSE);
    // The id names the wizard to keep: 4202 goes and 4203 stays registered.
    CZuDlgWizard::DeleteOtherWizards(4203);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(CZuDlgWizard::FindWizard(4203), third.data());
    CZuDlgWizard::DeleteAllWizards();
    EXPECT_TRUE(third.isNull());
    EXPECT_EQ(CZuDlgWizard::FindWizard(4203), nullptr);
}

TEST(ZuDlgWizard, OpensBesideItsAnchorIgnoresEscapeAndGoesWhenClosed)
{
    QWidget frame;
    frame.setGeometry(100, 80, 400, 300);
    frame.show();
    QPointer<CTestWizard> wizard = new CTestWizard(&frame, 4210);
    CZuDlgWizard::RegisterWizard(4210, wizard);
    wizard->SetAnchorWindow(&frame, 2);
    wizard->SetPlacement(0);
    wizard->show();
    QApplication::processEvents();
    const QRect anchor = frame.frameGeometry();
    // The wizard's frame starts at the lower left corner of the anchor's frame. Top plus height is
    // used because QRect::bottom() is one pixel less for historical reasons.
    EXPECT_EQ(wizard->frameGeometry().topLeft(), QPoint(anchor.left(), anchor.top() + anchor.height()));

    // A plain QDialog closes on Escape; the wizard must not.
    QTest::keyClick(wizard, Qt::Key_Escape);
    EXPECT_TRUE(wizard->isVisible());
    wizard->close();
    // The wizard deletes itself later, and Qt carries out such deletions from the event loop. No
    // loop runs here, so the test sends those events itself before it looks at the pointer and the
    // registry.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wizard.isNull());
    EXPECT_EQ(CZuDlgWizard::FindWizard(4210), nullptr);
}

// ---------------------------------------------------------------- data tip

TEST(ZuDataTipCtrl, PointsOutsideTheOwnerAreRefused)
{
    QWidget owner;
    owner.resize(200, 100);
    CZuDataTipCtrl tip;
    EXPECT_FALSE(tip.SetTipPoint(10, 10)); // no owner yet
    ASSERT_TRUE(tip.CreateTip(&owner));
    // The owner is 200 by 100, so x = 250 is past its right edge, and y = -1 in the next check is
    // above its top.
    EXPECT_FALSE(tip.SetTipPoint(250, 10));
    EXPECT_FALSE(tip.SetTipText(10, -1, QStringLiteral("x")));
    EXPECT_TRUE(tip.SetTipText(20, 30, QStringLiteral("81.2 dB")));
    // The point is given in the owner's coordinates but kept in those of the screen.
    EXPECT_EQ(tip.TipPoint(), owner.mapToGlobal(QPoint(20, 30)));
    // A QRect made from two corners includes both, so the square is 5 by 5 pixels with the point
    // in its middle.
    EXPECT_EQ(tip.HotSquare(), QRect(tip.TipPoint() - QPoint(2, 2), tip.TipPoint() + QPoint(2, 2)));
}

TEST(ZuDataTipCtrl, ShowsBesideThePointAndHidesOnAKeyOrAMoveAway)
{
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    owner.activateWindow();
    // The owner must really be active first, or the later check that the tip left the activation
    // alone would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    CZuDataTipCtrl tip;
    ASSERT_TRUE(tip.CreateTip(&owner));
    ASSERT_TRUE(tip.SetTipText(20, 30, QStringLiteral("81.2 dB")));
    tip.ShowTip(TRUE);
    EXPECT_TRUE(tip.isVisible());
    // The text's extent, widened by twice the margin across and the margin
    // up and down, moved by the offset (10, 5).
    const QSize extent = QFontMetrics(tip.GetTipFont()).size(Qt::TextSingleLine, QStringLiteral("81.2 dB"));
    const QPoint p = tip.TipPoint();
    // A text 50 wide and 14 high gives a tip of 58 by 18. Its corner lies at the point plus (6,
    // 3), from -4 + 10 and -2 + 5.
    EXPECT_EQ(tip.geometry(), QRect(p.x() - 4 + 10, p.y() - 2 + 5, extent.width() + 8, extent.height() + 4));
    // Shown without taking the activation.
    EXPECT_EQ(QApplication::activeWindow(), &owner);

    // The key goes to the owner, not to the tip, so the tip has to follow the owner's events to
    // hide itself.
    QTest::keyClick(&owner, Qt::Key_A);
    EXPECT_FALSE(tip.isVisible());

    // The event is sent by hand with matching local and screen positions, so the result does not
    // depend on where the real mouse pointer is.
    auto move = [&owner](QPoint global) {
        QMouseEvent e(QEvent::MouseMove, owner.mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&owner, &e);
    };
    tip.ShowTip(TRUE);
    // (2, -2) is a corner of the hot square and still counts as inside, while (3, 0) is one pixel
    // past its right edge.
    move(p + QPoint(2, -2)); // within the margin
    EXPECT_TRUE(tip.isVisible());
    move(p + QPoint(3, 0));
    EXPECT_FALSE(tip.isVisible());

    tip.ShowTip(TRUE);
    // The click is on the tip's own point, so it is the button that hides the tip and not a move
    // away.
    QTest::mouseClick(&owner, Qt::RightButton, {}, QPoint(20, 30));
    EXPECT_FALSE(tip.isVisible());

    // Without automatic hiding it stays.
    tip.SetAutoHide(false);
    tip.ShowTip(TRUE);
    QTest::keyClick(&owner, Qt::Key_A);
    EXPECT_TRUE(tip.isVisible());
    // Turning automatic hiding off leaves the direct call working.
    tip.ShowTip(FALSE);
    EXPECT_FALSE(tip.isVisible());
}
