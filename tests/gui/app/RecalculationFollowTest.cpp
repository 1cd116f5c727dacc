// What follows a recalculation of the demo's measured data: the error file
// after the experiment window's own recalculation, the order of the boxes
// it leaves, and a window on a comparison with measurement.
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/CompExpData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/channels/DAQConfig.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ElementLifetime.h"
#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/acquisition/AcqSettingsDialogs.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/ui/DialogRunner.h"
#include "gui/views/ResultViewRouting.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace app_testing;

namespace {

class RecalculationFollow : public DemoProjectTest {
protected:
    void BeforeOpening() override { app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView); }

    // The DAQ settings given twice the pulses a revolution, and the DAQ
    // project recalculated (Yes to the question that follows).
    void DoublePulsesAndRecalculate()
    {
        const float pulses = daq->GetDAQConfig()->GetPulseCount();
        SelectIn(app, daq);
        const CScopedHook runner = InstallHook(SetDialogRunner, [pulses](QDialog& d) {
            if (auto* dlg = dynamic_cast<CDlgDAQConfig*>(&d))
                dlg->PulseCountEdit()->setText(QString::number(2.0 * pulses));
            d.accept();
            return d.result();
        });
        app.ExecuteCommand(Cmd::DaqSettings);
        ASSERT_EQ(daq->GetDAQConfig()->GetPulseCount(), 2.0f * pulses);
    }
};

QString ErrorFileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The experiment window reads its experiment's file and calculates it: a
// failure a recalculation filed for it before no longer holds and comes
// off the error file, which goes once it lists nothing.
TEST_F(RecalculationFollow, TheExperimentWindowsRecalculationTakesItsExperimentOffTheErrorFile)
{
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_GE(experiments.size(), 2u);
    const QString path = CDaqProject::GetErrorFilePath();
    ASSERT_FALSE(path.isEmpty());
    const QString first = CDAQIO::GetDAQFileName(experiments[0]);
    const QString second = CDAQIO::GetDAQFileName(experiments[1]);
    {
        // As an earlier recalculation filed both as not read.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("\r\n##### FILE NOT FOUND #####\r\n"
                               "\r\n##### FAILED TO OPEN #####\r\n"
                               "\r\n##### FILE LENGTH ZERO #####\r\n"
                               "\r\n##### FAILED TO READ #####\r\n%1\r\n%2\r\n"
                               "\r\n##### INVALID DAQ FILE #####\r\n"
                               "\r\n##### UNEXPECTED ERROR #####\r\n"
                               "\r\n##### FAILED TO CALC #####\r\n")
                    .arg(first, second)
                    .toUtf8());
    }
    const auto listed = [&](const QString& name) { return ErrorFileText(path).split(QStringLiteral("\r\n")).contains(name); };
    const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        d.accept();
        return d.result();
    });
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CExpFrame* frame = OpenStoredExperiment(app, experiments[i]);
        ASSERT_NE(frame, nullptr);
        env.ui().Clear();
        ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Recalculate));
        EXPECT_TRUE(env.ui().Messages().empty());
        frame->GetDocument()->SetModifiedFlag(FALSE);
        frame->close();
    }
    EXPECT_FALSE(QFileInfo::exists(path)) << ErrorFileText(path).toStdString();
    EXPECT_FALSE(listed(first));
    EXPECT_FALSE(listed(second));
}

// A message box shown as the program shows it: its own event loop runs
// while it waits (what was posted before comes then), and it is told when
// it opens and when it closes.
class EventLoopBoxes : public CRecordingUiSink {
public:
    int MessageBox(const QString& text, const QString& caption, UINT type) override
    {
        shown.push_back(QStringLiteral("open: ") + text);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const int answer = CRecordingUiSink::MessageBox(text, caption, type);
        shown.push_back(QStringLiteral("closed: ") + text);
        return answer;
    }
    std::vector<QString> shown;
};

// A window whose result went without a new one says why it closed after
// the recalculation's own box has been answered, never on top of it.
TEST_F(RecalculationFollow, TheClosedWindowsMessageComesAfterTheFinishedBox)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(daq);
    ASSERT_FALSE(experiments.empty());
    CDAQExperiment* x = experiments[0];
    CMElement* orders = nullptr;
    for (int i = 0; i < x->GetChildCount() && !orders; ++i)
        if (CMElement* c = x->GetChild(i); x->TakesResult(*c) && c->GetKind() == ElementKind::OrderResponse)
            orders = c;
    ASSERT_NE(orders, nullptr);
    QPointer<QMdiSubWindow> orderWindow = OpenResultWindow(orders, app.GetMainFrame());
    ASSERT_FALSE(orderWindow.isNull());
    const QString closed = FormatResString(FrameIds::ResultWindowClosed, {orderWindow->windowTitle()});
    const QString question = ResString(FrameIds::RecalculateQuestion);
    const QString finished = ResString(MeasurementIds::RecalcDone);

    EventLoopBoxes boxes;
    const CScopedHook sink = InstallHook(SetUiSink, static_cast<IUiSink*>(&boxes));
    DoublePulsesAndRecalculate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() >= 6; }, 120000));
    EXPECT_TRUE(orderWindow.isNull());
    EXPECT_EQ(boxes.shown, (std::vector<QString>{QStringLiteral("open: ") + question, QStringLiteral("closed: ") + question,
                                                 QStringLiteral("open: ") + finished, QStringLiteral("closed: ") + finished,
                                                 QStringLiteral("open: ") + closed, QStringLiteral("closed: ") + closed}));
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
}

// The "Exp" column of a comparison, entry by entry.
std::vector<std::vector<double>> ExpColumnOf(const CZuRpmMultiVecFunc* comparison)
{
    std::vector<std::vector<double>> column;
    for (int i = 0; comparison && i < comparison->GetIndexCount(); ++i) {
        std::vector<double> entry;
        if (const CZuVecFunc* v = comparison->GetVecFunc(i))
            for (int p = 0; p < v->GetDataCount(); ++p)
                entry.push_back(v->DataValue(p, 0));
        column.push_back(entry);
    }
    return column;
}

CMElement* FirstLevelOf(CMElement* data, int kind)
{
    for (int i = 0; data && i < data->GetChildCount(); ++i)
        if (data->GetChild(i)->GetKind() == kind)
            return data->GetChild(i);
    return nullptr;
}

// A window on the comparison of the cabin's SPL with measurement, open
// through a recalculation that changed the measured data (twice the pulses
// a revolution): it shows the comparison with the data as they are now,
// as one made now holds them, and says nothing; the old comparison went.
// A new Compare with Measurement shows its comparison in the window too.
TEST_F(RecalculationFollow, AWindowOnAComparisonWithMeasurementShowsTheRecalculatedData)
{
    WriteOptionInt(FrameIds::OptAskApplyToAll, 0);
    ASSERT_EQ(rpm->GetDAQProject(), daq);
    auto* result = FirstOf<CZuRpmResultData>(rpm);
    ASSERT_NE(result, nullptr);
    auto* spl = dynamic_cast<CZuRpmFunc*>(FirstLevelOf(result, ElementKind::Spl));
    ASSERT_NE(spl, nullptr);
    SelectIn(app, rpm, {spl});
    app.ExecuteCommand(Cmd::CompareWithMeasurement);
    CZuRpmMultiVecFunc* before = CZuRpmResultData::FindComparisonFunc(result, spl->GetSubsystemName());
    ASSERT_NE(before, nullptr);
    const std::vector<std::vector<double>> measuredBefore = ExpColumnOf(before);
    bool beforeWent = false;
    const CElementGoingListener going([&](CMElement* e) {
        if (e == before)
            beforeWent = true;
    });
    QPointer<QMdiSubWindow> window = OpenResultWindow(before, app.GetMainFrame());
    ASSERT_FALSE(window.isNull());
    doc->SetModifiedFlag(FALSE);
    env.ui().Clear();
    env.ui().QueueAnswer(IDYES); // recalculate the DAQ project

    DoublePulsesAndRecalculate();
    CZuRpmMultiVecFunc* after = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            after = beforeWent ? CZuRpmResultData::FindComparisonFunc(result, spl->GetSubsystemName()) : nullptr;
            return after && RecordedWindow(after);
        },
        120000));
    ASSERT_TRUE(beforeWent) << "the comparison of the data as read before went";
    ASSERT_NE(after, nullptr);
    EXPECT_NE(RecordedWindow(after), nullptr) << "the window shows the new comparison";
    CCompExpData now;
    now.SetCalcFunc(spl);
    now.SetProject(rpm);
    const std::unique_ptr<CZuRpmMultiVecFunc> fresh(now.MakeRpmComparison());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(ExpColumnOf(after), ExpColumnOf(fresh.get()));
    EXPECT_NE(ExpColumnOf(after), measuredBefore) << "twice the pulses: other measured levels";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(env.ui().Messages(),
              (std::vector<QString>{ResString(FrameIds::RecalculateQuestion), ResString(MeasurementIds::RecalcDone)}));

    // Compared again: the window shows the comparison made now.
    bool afterWent = false;
    const CElementGoingListener goingAgain([&](CMElement* e) {
        if (e == after)
            afterWent = true;
    });
    SelectIn(app, rpm, {spl});
    app.ExecuteCommand(Cmd::CompareWithMeasurement);
    CZuRpmMultiVecFunc* again = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            again = afterWent ? CZuRpmResultData::FindComparisonFunc(result, spl->GetSubsystemName()) : nullptr;
            return again && RecordedWindow(again);
        },
        120000));
    EXPECT_NE(again ? RecordedWindow(again) : nullptr, nullptr);
    EXPECT_EQ(env.ui().Messages().size(), 2u);
}

} // namespace
