// The energy response of sources that already have a result takes its
// place, and what was computed from the old result goes with it: the frame
// names the result and its derived functions and asks first; No changes
// nothing.
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// Fixture on the demo project. Each test begins with an unmodified document and an empty record of
// messages, so a later IsModified or Messages check speaks for the solve command and not for the
// opening of the demo.
class EnergyResponseAgain : public DemoProjectTest {
protected:
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        doc->SetModifiedFlag(FALSE);
        env.ui().Clear();
    }

    // The result data set of the project, its sources and derived functions.
    struct Existing {
        CZuData* result = nullptr;
        CZuSubsystemTable sources;
        std::vector<CMElement*> derived;
    };
    // Picks the result class by the project type, then casts back to the concrete class to ask it
    // for its sources. The pointers in the returned value are not owned, so after a replacement
    // they serve for comparison only. A null result leaves sources and derived empty, which is why
    // the tests assert on the result first.
    static Existing ExistingOf(CAnalysisProject* project)
    {
        Existing e;
        e.result = project->GetProjectType() == CAnalysisProject::kRpmAnalysis
                       ? static_cast<CZuData*>(FirstOf<CZuRpmResultData>(project))
                       : static_cast<CZuData*>(FirstOf<CZuOTResultData>(project));
        if (auto* rpm = dynamic_cast<CZuRpmResultData*>(e.result))
            rpm->GetInputSubsystems(e.sources, TRUE);
        else if (auto* ot = dynamic_cast<CZuOTResultData*>(e.result))
            ot->GetInputSubsystems(e.sources, TRUE);
        // The test for a null result stands in the loop condition so that a project without one
        // gives an empty list.
        for (int i = 0; e.result && i < e.result->GetChildCount(); ++i)
            e.derived.push_back(e.result->GetChild(i));
        return e;
    }

    // Both parameters carry bare addresses, so the table must outlive the call. SendMessage
    // returns only after the frame has handled the message, and the tests can check the outcome on
    // the next line.
    void Send(CAnalysisProject* project, CZuSubsystemTable& sources)
    {
        SendMessage(app.GetMainFrame()->Handle(), Msg::RunHseaSolve, reinterpret_cast<WPARAM>(&sources),
                    reinterpret_cast<LPARAM>(project));
    }
};

TEST_F(EnergyResponseAgain, NoKeepsTheResultItsDerivedFunctionsAndTheirWindows)
{
    for (CAnalysisProject* project : {rpm, ot}) {
        SCOPED_TRACE(project->GetName().toStdString());
        Existing before = ExistingOf(project);
        ASSERT_NE(before.result, nullptr);
        ASSERT_GT(before.sources.GetCount(), 0);
        ASSERT_FALSE(before.derived.empty()) << "the demo computes levels from its results";
        // A QPointer turns null when its window is destroyed, so the later isNull check tells
        // whether the command closed the window.
        QPointer<QMdiSubWindow> window = app.OpenDataView(before.derived[0], app.GetMainFrame()->Handle());
        ASSERT_FALSE(window.isNull());
        const int children = project->GetChildCount();

        env.ui().Clear();
        env.ui().QueueAnswer(IDNO);
        Send(project, before.sources);

        ASSERT_EQ(env.ui().Messages().size(), 1u) << "the question only";
        const QString question = env.ui().Messages()[0];
        // The mask removes the icon and default-button bits, leaving only the set of buttons to
        // compare.
        EXPECT_EQ(env.ui().Calls()[0].type & MB_TYPEMASK, UINT(MB_YESNO));
        EXPECT_TRUE(question.contains(before.result->GetName() + QStringLiteral(" ("))) << question.toStdString();
        for (CMElement* d : before.derived)
            EXPECT_TRUE(question.contains(d->GetName())) << question.toStdString();

        EXPECT_EQ(ExistingOf(project).result, before.result) << "the old result stays";
        // This compares element addresses, so derived functions computed anew under the same names
        // would not pass.
        EXPECT_EQ(ExistingOf(project).derived, before.derived);
        EXPECT_EQ(project->GetChildCount(), children);
        EXPECT_FALSE(window.isNull()) << "its window stays open";
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_F(EnergyResponseAgain, YesReplacesTheResult)
{
    for (CAnalysisProject* project : {rpm, ot}) {
        SCOPED_TRACE(project->GetName().toStdString());
        Existing before = ExistingOf(project);
        ASSERT_NE(before.result, nullptr);
        const int children = project->GetChildCount();
        env.ui().Clear();
        env.ui().QueueAnswer(IDYES);
        Send(project, before.sources);
        const std::vector<QString> messages = env.ui().Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1], ResString(FrameIds::CalcDone));
        // The new result is looked up by its sources, because the object behind before.result may
        // be gone by now. It has no children, as nothing has been derived from it yet.
        EXPECT_EQ(project->FindEnergyResponse(before.sources)->GetChildCount(), 0) << "a fresh result";
        // One result goes and one comes, so the count is unchanged; a result added beside the old
        // one would raise it by one.
        EXPECT_EQ(project->GetChildCount(), children) << "in the old one's place";
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(EnergyResponseAgain, SourcesWithoutAResultAreNotAsked)
{
    Existing before = ExistingOf(rpm);
    // With a single source, the table built below would equal the existing result's own sources
    // and the command would have something to replace.
    ASSERT_GE(before.sources.GetCount(), 2);
    CZuSubsystemTable one;
    one.Add(before.sources.At(0));
    // The lookup wants the exact set of sources: a result of two or more does not count as the
    // result of one of them.
    ASSERT_EQ(rpm->FindEnergyResponse(one), nullptr);
    Send(rpm, one);
    const std::vector<QString> messages = env.ui().Messages();
    // No answer is queued here, and the one message is the closing one, so no question came before
    // it.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ResString(FrameIds::CalcDone));
    EXPECT_NE(rpm->FindEnergyResponse(one), nullptr);
    EXPECT_EQ(ExistingOf(rpm).result, before.result) << "the result of both sources stays";
}

} // namespace
