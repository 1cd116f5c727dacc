// The application's automation services with a stand-in MARLO on the
// session bus: the start-up version check and the shared client's
// open-file operation with its messages.
#include "core/office/DispatchClient.h"
#include "gui/app/AppTestSupport.h"
#include "gui/app/AutomationServices.h"
#include "gui/app/VARNOApp.h"
#include "support/FakeMarlo.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace app_testing;
using namespace testing_support;

namespace {

TEST(AutomationServices, StartUpWarnsForAnOldMarloOnly)
{
    if (!HasSessionBus())
        GTEST_SKIP() << "no D-Bus session bus: the stand-in MARLO cannot run here";
    const struct {
        const char* version;
        bool warns;
    } cases[] = {{"1.1.1 build(0039)", true}, {"1.1.1 build(0041)", false}};
    for (const auto& c : cases) {
        TestEnvironment env;
        ScopedServices services;
        InstallAutomationServices();
        auto state = std::make_shared<FakeMarloState>();
        state->version = QString::fromLatin1(c.version);
        auto fake = StartFakeMarlo(state);
        ASSERT_TRUE(fake->ok());
        CVARNOApp app;
        EXPECT_TRUE(app.CheckMARLOVersion());
        EXPECT_EQ(env.ui().Messages().size(), c.warns ? 1u : 0u) << c.version;
        EXPECT_EQ(state->quitCalls.load(), 1) << "the version-check MARLO is ended at once";
    }
    CMARLOWrapper::SetProgId(QString());
}

TEST(AutomationServices, OpenFileInMarloSaysWhatFailed)
{
    if (!HasSessionBus())
        GTEST_SKIP() << "no D-Bus session bus: the stand-in MARLO cannot run here";
    TestEnvironment env;
    ScopedServices services;
    CVARNOApp app;
    CMARLOWrapper::SetProgId(QString());
    EXPECT_THROW(app.OpenFileInMARLO(QString(), FALSE), CUserException);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], QStringLiteral("Failed to run MARLO."));

    auto state = std::make_shared<FakeMarloState>();
    auto fake = StartFakeMarlo(state);
    ASSERT_TRUE(fake->ok());
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("none.db"));
    EXPECT_THROW(app.OpenFileInMARLO(missing, FALSE), CUserException);
    ASSERT_EQ(env.ui().Messages().size(), 2u);
    EXPECT_EQ(env.ui().Messages()[1], QStringLiteral("Failed to open the file of MARLO!\n%1").arg(missing));

    const QString db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
    QFile(db).open(QIODevice::WriteOnly);
    CMARLOWrapper* marlo = app.OpenFileInMARLO(db, FALSE);
    ASSERT_NE(marlo, nullptr);
    EXPECT_EQ(state->opened.load(), 1);
    app.CloseMARLO();
    EXPECT_EQ(state->quitCalls.load(), 1);
    CMARLOWrapper::SetProgId(QString());
}

} // namespace
