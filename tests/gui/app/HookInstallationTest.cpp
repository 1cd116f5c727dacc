// The hooks the application, its features and its main window install, as
// their installations tell: each is the hook in use while the application
// lives, and the one that was there before it is back when it goes.
#include "AppTestSupport.h"
#include "CommandTestSupport.h"

#include "gui/app/Features.h"
#include "platform/HookProbe.h"
#include "platform/ScopedHook.h"

#include <QStringList>

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace app_testing;

namespace {

using Probes = std::vector<std::shared_ptr<const CHookProbe>>;

std::string HookName(const CHookProbe& probe)
{
    int status = 0;
    char* name = abi::__cxa_demangle(probe.HookType().name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : probe.HookType().name();
    std::free(name);
    return text;
}

// The installations whose hook is not the one in use (while the
// application lives); one without a probe cannot tell and counts too.
std::vector<std::string> NotInUse(const Probes& probes)
{
    std::vector<std::string> found;
    for (const auto& p : probes)
        if (!p)
            found.push_back("an installation without a probe");
        else if (!p->IsInstalledInUse() || p->IsBeforeInUse())
            found.push_back(HookName(*p));
    return found;
}

// The installations that did not give way to the hook before them (once
// the application went).
std::vector<std::string> NotGivenBack(const Probes& probes)
{
    std::vector<std::string> found;
    for (const auto& p : probes)
        if (!p)
            found.push_back("an installation without a probe");
        else if (p->IsInstalledInUse() || !p->IsBeforeInUse())
            found.push_back(HookName(*p));
    return found;
}

std::string Join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += n + "; ";
    return text;
}

} // namespace

// A plain start and a start with the demo project, which holds options for
// the session.
TEST(HookInstallation, EveryHookOfTheApplicationIsInUseWhileItLivesAndGivesWayWhenItGoes)
{
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo start" : "plain start");
        testing_support::TestEnvironment env;
        const CScopedHook services = NoStartupServices();
        const QByteArray model = qgetenv("VARNO_DEMO_MODEL");
        qputenv("VARNO_DEMO_MODEL", testing_support::TestDataPath("/models/small_car.xml").toLocal8Bit());
        Probes probes;
        {
            CVARNOApp app;
            QStringList arguments;
            if (demo) {
                app.SetDemoFolder(env.tempPath() + QStringLiteral("/demo"));
                arguments << QStringLiteral("/Demo");
            }
            ASSERT_TRUE(app.InitInstance(arguments));
            if (demo) {
                ASSERT_NE(app.GetRootProject(), nullptr) << "the demo project is open";
            }
            probes = app.HookProbes();
            // The features', the main window's, the question sink's, the
            // language switch's and (with the demo) the held options.
            // At least, counted in the sources: the language switch and the
            // new-project handler (2); the features: project 3, office 3,
            // model 4, measurement 2 (the RPM prompt, MARLO), acquisition 3, planning 12 (9 of them
            // the wizard's steps), experiment 7, views 3; the main window's
            // project window and progress (2); with the demo, its four held
            // options. (The tests' own question sink keeps the
            // application's out.)
            EXPECT_GE(probes.size(), demo ? 45u : 41u);
            EXPECT_TRUE(NotInUse(probes).empty()) << Join(NotInUse(probes));
            if (demo)
                CloseWithoutSaving(app);
        }
        qputenv("VARNO_DEMO_MODEL", model);
        EXPECT_TRUE(NotGivenBack(probes).empty()) << Join(NotGivenBack(probes));
    }
}

// A feature's installations left installed for good while the application
// comes and goes: the check finds each of them, and none of the
// application's own.
TEST(HookInstallation, AFeatureInstallationLeftInstalledIsFound)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    auto app = std::make_unique<CVARNOApp>();
    // What was there before this test comes back at its end.
    CHookInstallations beforeTest = InstallAcquisitionFeature(*app);
    CHookInstallations left = InstallAcquisitionFeature(*app);
    const Probes leftProbes = left.Probes();
    ASSERT_GE(leftProbes.size(), 2u);
    left.MoveTo(nullptr);
    ASSERT_TRUE(app->InitInstance(QStringList()));
    const Probes appProbes = app->HookProbes();
    EXPECT_TRUE(NotInUse(appProbes).empty()) << Join(NotInUse(appProbes));
    app.reset();
    EXPECT_TRUE(NotGivenBack(appProbes).empty()) << Join(NotGivenBack(appProbes));
    EXPECT_EQ(NotGivenBack(leftProbes).size(), leftProbes.size()) << Join(NotGivenBack(leftProbes));
}
