// The application opens the sensor window through its "SensorView"
// template: one window at a time, titled with the template's window title.
#include "AppTestSupport.h"

#include "core/channels/SensorProject.h"
#include "gui/app/MainFrame.h"
#include "gui/app/SensorViewOpening.h"
#include "platform/Resources.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// Opens the window, asks again while it is open, reopens it after a close, then asks with no
// database.
TEST(SensorViewOpening, TheTemplateGivesTheOneWindowItsTitle)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    const CDocTemplate* t = app.FindTemplateByDocName(QStringLiteral("SensorView"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetResourceId(), 113u);
    QString title;
    ASSERT_TRUE(t->GetDocString(title, CDocTemplate::windowTitle));

    // Declared after the application, so it is destroyed first; both windows opened on it are
    // closed before that.
    CSensorProject sensors;
    QMdiSubWindow* first = OpenSensorView(app, &sensors);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), title);
    EXPECT_EQ(OpenSensorView(app, &sensors), first);
    EXPECT_EQ(app.GetMainFrame()->MdiArea()->subWindowList().size(), 1);
    first->close();
    // No events are processed after the close, so a count of 1 means the closed window has already
    // left the list; otherwise it would be 2.
    QMdiSubWindow* second = OpenSensorView(app, &sensors);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(app.GetMainFrame()->MdiArea()->subWindowList().size(), 1);
    second->close();
    // Asked with no window open, so null cannot be confused with returning an existing one.
    EXPECT_EQ(OpenSensorView(app, nullptr), nullptr) << "no database, no window";
}

} // namespace
