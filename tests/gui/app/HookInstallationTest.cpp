// The hooks the application and its features install while it runs: when
// the application goes, each hook is the one that was there before it.
#include "AppTestSupport.h"

#include "core/acquisition/NoiseGenerator.h"
#include "core/measurement/ChannelRangeReader.h"
#include "core/measurement/RpmSettingPrompt.h"
#include "core/model/ModelInfoPrompt.h"
#include "core/office/DIBitmap.h"
#include "core/office/PictureWindows.h"
#include "core/project/ExperimentDocumentHooks.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/model/DlgInputPowerData.h"
#include "gui/model/ModelDialogs.h"
#include "gui/planning/PlanningLinks.h"
#include "gui/planning/PreprocessingSteps.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/ResultWindow.h"
#include "platform/Progress.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

using namespace app_testing;

namespace {

// One hook: a marker installed before the application, whether the marker
// is the hook in use, and the hook the test found (put back at the end).
struct HookProbe {
    const char* name;
    std::function<bool()> markerInstalled;
    std::function<void()> putBack;
};

// Installs marker through set and gives the probe of it. A function hook
// is the marker when it holds the marker's own type; a pointer hook when it
// is the marker.
template <class Setter, class Marker>
HookProbe Probe(const char* name, Setter set, Marker marker)
{
    using Hook = decltype(set(marker));
    auto found = std::make_shared<Hook>(set(marker));
    HookProbe p;
    p.name = name;
    p.markerInstalled = [set, marker] {
        Hook current = set(Hook{});
        bool is = false;
        if constexpr (std::is_pointer_v<Hook>)
            is = current == Hook(marker);
        else
            is = current.template target<Marker>() != nullptr;
        set(std::move(current));
        return is;
    };
    p.putBack = [set, found] { set(std::move(*found)); };
    return p;
}

bool MarkerDecoder(const QString&, DibStream&) { return false; }

struct MarkerPictureWindows : IPictureWindows {
    void ShowForElement(CPictureElement*) override {}
};

} // namespace

TEST(HookInstallation, EveryHookOfTheApplicationGivesWayToTheOneBeforeWhenItGoes)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CRecordingProgressSink progress;
    MarkerPictureWindows pictures;
    const int planList = PreprocessingStep::PlanList;
    std::vector<HookProbe> probes;
    probes.push_back(Probe("acquisition readiness", SetAcqReadyCheck, [](int, int) { return BOOL(TRUE); }));
    probes.push_back(Probe("channel ranges", SetChannelRangeReader, [](int) { return 1.0f; }));
    probes.push_back(Probe("sound output", SetSoundOutputFactory, [] { return std::unique_ptr<ISoundOutput>(); }));
    probes.push_back(Probe("picture decoder", SetPictureDecoder, &MarkerDecoder));
    probes.push_back(Probe("picture windows", SetPictureWindows, static_cast<IPictureWindows*>(&pictures)));
    probes.push_back(Probe("progress", SetProgressSink, static_cast<IProgressSink*>(&progress)));
    probes.push_back(Probe("model information", SetModelInfoPrompt, [](CModelProject&) { return QString(); }));
    probes.push_back(Probe("PELTRA connection", &CDlgImportHSEAModel::SetConnector,
                           [](const QString&) -> std::unique_ptr<IPeltraProject> { return nullptr; }));
    probes.push_back(Probe("RPM range", SetRpmSettingPrompt, [](CRPMOptions&) { return false; }));
    probes.push_back(Probe("stored acquisition data", SetOpenDAQRawDataHook,
                           [](CMElement*, CMElement*) -> CMElement* { return nullptr; }));
    probes.push_back(Probe("plan add-subsystem", SetPlanAddSubsystemRunner, [](CExpPlan&, QWidget*) { return false; }));
    probes.push_back(Probe(
        "plan list step",
        [planList](PreprocessingStepOpener o) { return SetPreprocessingStepOpener(planList, std::move(o)); },
        [](CExtUFDaqProject*, QWidget*) {}));
    probes.push_back(Probe("result view context", SetResultViewContextProvider, [] { return ResultViewContext(); }));
    probes.push_back(Probe("options sheet", &CResultWindow::SetOptionsSheetRunner, [](QWidget*) { return false; }));
    probes.push_back(Probe("input-power editor", &CDockTreeWnd::SetInputPowerEditorFactory,
                           [](CMElement*, CDockTreeWnd*) -> IInputPowerEditor* { return nullptr; }));
    probes.push_back(Probe("experiment document", &CDlgExpProperty2::SetDocumentCreator,
                           [](CDaqProject&, const CExpInfoList&) { return 0; }));
    probes.push_back(Probe("experiment panes", &CExpFrame::SetPaneFactory,
                           [](CExpFrame::Pane, CExpDoc*, CExpFrame*) -> QWidget* { return nullptr; }));

    {
        CVARNOApp app;
        ASSERT_TRUE(app.InitInstance(QStringList()));
        for (const HookProbe& p : probes)
            EXPECT_FALSE(p.markerInstalled()) << p.name << " is not the application's";
    }
    for (const HookProbe& p : probes)
        EXPECT_TRUE(p.markerInstalled()) << p.name << " is not the one before the application";
    for (auto it = probes.rbegin(); it != probes.rend(); ++it)
        it->putBack();
}
