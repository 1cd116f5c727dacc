// The template registry: the fixed order with the project template first,
// look-up by document name, and bringing an open document window forward.
#include "AppTestSupport.h"

#include "gui/app/MainFrame.h"
#include "gui/views/WaterfallWindow.h"
#include "platform/Resources.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// Checks the application's template list at two levels. The first test fills a bare application by
// hand from a small string bundle, so order, replacement and look-up depend only on the strings
// given there. The other two run InitInstance with the startup services replaced, then work on
// what that start has set up: the main frame's window area in one, the registered view templates
// in the other.
TEST(Templates, KeepTheFixedOrderWhateverOrderTheyArrive)
{
    testing_support::TestEnvironment env;
    // Document strings of three view families, in a bundle of their own.
    const CScopedHook bundle = InstallHook(SetCurrentBundle, CResourceBundle::FromStrings({
        {108, QStringLiteral("\nProject\nVARNO Project\nVARNO Project Files (*.vrn)\n.vrn")},
        {106, QStringLiteral("Data\nDataView\nData")},
        {113, QStringLiteral("Sensors\nSensorView\nSensors")},
        {118, QStringLiteral("Waterfall\nTlxWaterFallView\nWaterfall")},
        {5000, QStringLiteral("x\nSensorView")},
    }));
    {
        CVARNOApp app;
        // The arrival order is 118, 113, 108, 106 and 113 again, so neither keeping that order nor
        // appending the repeat would give the expected 108, 106, 113, 118.
        app.RegisterTemplate(std::make_unique<CMSDITemplate>(118));
        app.RegisterTemplate(std::make_unique<CZuMultiDocTemplate>(113));
        app.RegisterTemplate(std::make_unique<CProjectDocTemplate>());
        app.RegisterTemplate(std::make_unique<CZuMultiDocTemplate>(106));
        app.RegisterTemplate(std::make_unique<CZuMultiDocTemplate>(113)); // replaces, no second entry
        std::vector<UINT> ids;
        for (const auto& t : app.Templates())
            ids.push_back(t->GetResourceId());
        EXPECT_EQ(ids, (std::vector<UINT>{108, 106, 113, 118}));
        ASSERT_NE(app.ProjectTemplate(), nullptr);

        // Index 2 is the entry with id 113, whose string has SensorView as its second field.
        EXPECT_EQ(app.FindTemplateByDocName(QStringLiteral("SensorView")), app.Templates()[2].get());
        EXPECT_EQ(app.FindTemplateByDocName(QStringLiteral("TlxWaterFallView")), app.Templates()[3].get());
        EXPECT_EQ(app.FindTemplateByDocName(QStringLiteral("ModelView")), nullptr);
        // No template has the id 5000. Its string only supplies the name SensorView, which leads
        // to the template registered under 113.
        EXPECT_EQ(app.FindTemplateByStringId(5000), app.Templates()[2].get()) << "second field of the string";
        EXPECT_EQ(app.FindTemplateByStringId(5001), nullptr) << "a missing string finds nothing";
        // The filter joins the fourth and fifth fields of string 108, with a star put before the
        // extension and a bar after each part.
        EXPECT_EQ(app.ProjectTemplate()->GetFilter(), QStringLiteral("VARNO Project Files (*.vrn)|*.vrn|"));
    }
}

TEST(Templates, AnOpenFrameIsBroughtForwardRestored)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // Qt's tabbed mode shows the windows maximized behind a tab bar, so minimizing and restoring
    // one needs separate sub-windows.
    app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
    QMdiSubWindow* first = app.CreateViewFrame(new QLabel(QStringLiteral("one")), nullptr, QStringLiteral("One"));
    QMdiSubWindow* second = app.CreateViewFrame(new QLabel(QStringLiteral("two")), nullptr, QStringLiteral("Two"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(app.GetMainFrame()->MdiArea()->subWindowList().size(), 2);
    first->showMinimized();
    EXPECT_TRUE(CZuMSDIWinApp::ActivateFrame(first));
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(app.GetMainFrame()->MdiArea()->activeSubWindow(), first);
    EXPECT_EQ(app.GetMainFrame()->MdiArea()->subWindowList().size(), 2) << "nothing new opens";
    EXPECT_FALSE(CZuMSDIWinApp::ActivateFrame(nullptr));
}

TEST(Templates, TheWaterfallsTemplateIsRegisteredAtItsPlace)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // The cast gives null both for a missing template and for one of another type, so this one
    // check covers both.
    EXPECT_NE(dynamic_cast<CTlxWaterFallTemplate*>(app.FindViewTemplate(QStringLiteral("TlxWaterFallView"))), nullptr);
    EXPECT_EQ(app.Templates().back()->GetResourceId(), WaterfallIds::TemplateId) << "last of the fixed order";
}

} // namespace
