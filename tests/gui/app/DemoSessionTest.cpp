// What a session on the demo keeps: an experiment recalculated in its
// window with the options as they stand gives the levels the demo stores,
// a recalculation with other options makes every result it holds again,
// and the switches the demo turns on hold for its session only, the user's
// stored options staying as they were.
#include "CommandTestSupport.h"
#include "support/ExperimentLevels.h"

#include "core/elements/ElementKinds.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/CalcOptions.h"
#include "core/results/ZuRpmFunc.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/PropertySheet.h"
#include "platform/Settings.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

using namespace app_testing;

namespace {

using testing_support::BandLevels;

// Every value of the settings file but the recent-file list, which opening
// any project rewrites.
std::map<QString, QVariant> StoredSettings()
{
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kRegistryKey), QStringLiteral("VARNO"));
    std::map<QString, QVariant> values;
    for (const QString& key : file.allKeys())
        if (!key.contains(QLatin1String("Recent File List")))
            values[key] = file.value(key);
    return values;
}

// DAQ1 > S1/P0 > 01 opened in its window and recalculated with the
// calculation options as the sheet shows them (each page looked at first,
// or only the first): every experiment's levels stay as stored.
TEST(DemoSession, AnExperimentRecalculatedWithItsOptionsUnchangedKeepsItsLevels)
{
    for (const bool lookAtEveryPage : {false, true}) {
        testing_support::TestEnvironment env;
        const CScopedHook services = NoStartupServices();
        CVARNOApp app;
        ASSERT_TRUE(app.InitInstance(QStringList()));
        ASSERT_NE(app.OpenDocumentFile(DemoProjectFile()), nullptr);
        CDaqProject* daq = app.GetRootProject()->GetDaqProject(0);
        ASSERT_NE(daq, nullptr);
        CMElementList experiments;
        ASSERT_EQ(daq->GetCheckedExperiments(experiments), 2);
        std::vector<std::vector<double>> stored;
        for (CMElement* e : experiments)
            stored.push_back(BandLevels(static_cast<CDAQExperiment*>(e)));

        auto* first = static_cast<CDAQExperiment*>(experiments[0]);
        ASSERT_EQ(first->GetOwner()->GetName(), QStringLiteral("S1/P0"));
        ASSERT_NE(app.OpenDataView(first, nullptr), nullptr);
        auto* frame = qobject_cast<CExpFrame*>(app.GetMainFrame()->MdiArea()->activeSubWindow());
        ASSERT_NE(frame, nullptr);
        int sheets = 0;
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            auto* sheet = dynamic_cast<CPropertySheet*>(&d);
            if (!sheet)
                return int(QDialog::Rejected);
            ++sheets;
            for (int i = 0; lookAtEveryPage && i < sheet->GetPageCount(); ++i)
                sheet->SetActivePage(i);
            sheet->OkButton()->click();
            return sheet->result();
        });
        ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Recalculate));
        ASSERT_EQ(sheets, 1);
        EXPECT_TRUE(env.ui().Messages().empty());

        for (int i = 0; i < experiments.GetSize(); ++i) {
            const std::vector<double> again = BandLevels(static_cast<CDAQExperiment*>(experiments[i]));
            const std::vector<double>& was = stored[static_cast<std::size_t>(i)];
            ASSERT_EQ(again.size(), was.size()) << "pages looked at: " << lookAtEveryPage;
            for (std::size_t k = 0; k < again.size(); ++k)
                ASSERT_NEAR(again[k], was[k], 1e-6 * std::abs(was[k]) + 1e-30)
                    << "experiment " << i << ", value " << k << ", pages looked at: " << lookAtEveryPage;
        }
        CloseWithoutSaving(app);
    }
}

// A /Demo start, the demo made on it: the demo's four switches are on
// while it runs; afterwards they read as before and nothing of the
// settings file but the recent-file list has changed.
TEST(DemoSession, TheDemosSwitchesHoldForItsSessionOnly)
{
    const UINT switches[] = {FrameIds::OptLocalPointComparison, FrameIds::OptSplBySingleInput,
                             FrameIds::OptStAcSplBySingleInput, FrameIds::OptSecondDaqProject};
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    // A store the program has run on (its language is stored) and the user
    // has set an option of their own in.
    WriteLanguage(ReadLanguage());
    ASSERT_TRUE(WriteOptionInt(FrameIds::OptOrderTracking, 0));
    const std::map<QString, QVariant> before = StoredSettings();
    ASSERT_FALSE(before.empty());
    const QByteArray model = qgetenv("VARNO_DEMO_MODEL");
    qputenv("VARNO_DEMO_MODEL", testing_support::TestDataPath("/models/small_car.xml").toLocal8Bit());
    {
        CVARNOApp app;
        app.SetDemoFolder(env.tempPath() + QStringLiteral("/demo"));
        ASSERT_TRUE(app.InitInstance({QStringLiteral("/Demo")}));
        ASSERT_NE(app.GetProjectDocument(), nullptr);
        for (const UINT option : switches)
            EXPECT_EQ(GetOptionInt(option), 1) << option;
        EXPECT_TRUE(app.UpdateCommand(Cmd::NewDaqProject).m_enabled) << "a DAQ project beside the demo's";
        CloseWithoutSaving(app);
    }
    qputenv("VARNO_DEMO_MODEL", model);
    for (const UINT option : switches) {
        int value = 0;
        EXPECT_FALSE(ReadOptionInt(option, &value)) << option;
    }
    EXPECT_EQ(StoredSettings(), before);
}

} // namespace

namespace {

// The order results an experiment holds (orders, local-point orders, the
// count per RPM step), by kind and name, with the bytes a save writes of each.
std::map<std::pair<int, QString>, QByteArray> OrderResultsOf(const CDAQExperiment& x)
{
    std::map<std::pair<int, QString>, QByteArray> held;
    for (int i = 0; i < x.GetChildCount(); ++i) {
        const CMElement* c = x.GetChild(i);
        if (x.TakesResult(*c) && (c->GetKind() == ElementKind::OrderResponse ||
                                  c->GetKind() == ElementKind::LocalPointOrderResponse ||
                                  c->GetKind() == ElementKind::CountPerRpmStep))
            held[{c->GetKind(), c->GetName()}] = c->StoredBytes();
    }
    return held;
}

} // namespace

// A /Demo start: the demo's own settings make again every result it holds.
// Recalculated with another cut-off, each experiment's order results are
// made again (the same kinds and names, other values), since order
// tracking is on for the demo's session; a user who has set order tracking
// off keeps that setting, and the order results of the old cut-off go.
TEST(DemoSession, ARecalculationWithAnotherCutOffMakesTheDemosOrderResultsAgain)
{
    const struct {
        const char* name;
        bool userSetOff;
    } cases[] = {{"order tracking as the demo holds it", false}, {"order tracking set off by the user", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestEnvironment env;
        const CScopedHook services = NoStartupServices();
        if (c.userSetOff) {
            ASSERT_TRUE(WriteOptionInt(FrameIds::OptOrderTracking, 0));
        }
        const QByteArray model = qgetenv("VARNO_DEMO_MODEL");
        qputenv("VARNO_DEMO_MODEL", testing_support::TestDataPath("/models/small_car.xml").toLocal8Bit());
        CVARNOApp app;
        app.SetDemoFolder(env.tempPath() + QStringLiteral("/demo"));
        const bool started = app.InitInstance({QStringLiteral("/Demo")});
        qputenv("VARNO_DEMO_MODEL", model);
        ASSERT_TRUE(started);
        ASSERT_NE(app.GetRootProject(), nullptr);
        CDaqProject* daq = app.GetRootProject()->GetDaqProject(0);
        ASSERT_NE(daq, nullptr);
        CMElementList experiments;
        ASSERT_EQ(daq->GetCheckedExperiments(experiments), 2);
        std::vector<std::map<std::pair<int, QString>, QByteArray>> before;
        for (CMElement* e : experiments) {
            before.push_back(OrderResultsOf(*static_cast<CDAQExperiment*>(e)));
            ASSERT_FALSE(before.back().empty()) << "the demo's experiments hold order results";
        }

        daq->GetCalcOptions()->SetHighPassFrequency(daq->GetCalcOptions()->GetHighPassFrequency() + 20.0f);
        SelectIn(app, daq);
        const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
            d.accept();
            return d.result();
        });
        app.ExecuteCommand(Cmd::RecalculateDaqProject);
        for (int i = 0; i < experiments.GetSize(); ++i) {
            SCOPED_TRACE(experiments[i]->GetOwner()->GetName().toStdString());
            const auto after = OrderResultsOf(*static_cast<CDAQExperiment*>(experiments[i]));
            const auto& was = before[static_cast<std::size_t>(i)];
            if (c.userSetOff) {
                EXPECT_TRUE(after.empty());
                continue;
            }
            ASSERT_EQ(after.size(), was.size());
            for (const auto& [key, bytes] : was) {
                const auto found = after.find(key);
                ASSERT_NE(found, after.end()) << key.second.toStdString();
                if (key.first != ElementKind::CountPerRpmStep) {
                    EXPECT_NE(found->second, bytes) << key.second.toStdString() << " is made with the new cut-off";
                }
            }
        }
        CloseWithoutSaving(app);
    }
}
