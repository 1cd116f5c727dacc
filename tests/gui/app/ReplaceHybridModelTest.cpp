// Replacing the hybrid model calculates the input powers of every analysis
// project again, which deletes their results: the command names those
// results and asks before anything changes.
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/CommandIds.h"
#include "gui/model/ModelDialogs.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

class ReplaceHybridModel : public DemoProjectTest {
protected:
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        model = root->GetModelProject();
        ASSERT_NE(model, nullptr);
        hybrid = model->GetHSEAModelData();
        ASSERT_NE(hybrid, nullptr);
        doc->SetModifiedFlag(FALSE);
        env.ui().Clear();
        SelectIn(app, model);
    }

    // Runs the command; the importer's choice of source takes the data file
    // of the demo, counted in dialogs.
    void Run()
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [this](QDialog& d) {
            ++dialogs;
            if (auto* source = dynamic_cast<CDlgNewModel*>(&d)) {
                source->SetChoice(1);
                source->accept();
                return source->result();
            }
            d.reject();
            return d.result();
        });
        env.ui().QueueFiles({QFileInfo(DemoProjectFile()).dir().filePath(QStringLiteral("Demo_model.txt"))});
        app.ExecuteCommand(Cmd::ReplaceHybridModel);
    }

    CModelProject* model = nullptr;
    CHSEAModelData* hybrid = nullptr;
    int dialogs = 0;
};

TEST_F(ReplaceHybridModel, NoAtTheQuestionChangesNothing)
{
    CMElementList before;
    ASSERT_GT(rpm->GetResults(before), 0);
    env.ui().QueueAnswer(IDNO);
    Run();
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    const QString question = env.ui().Messages()[0];
    // The question names each project's results and what was computed from them.
    auto* result = FirstOf<CZuRpmResultData>(rpm);
    ASSERT_NE(result, nullptr);
    ASSERT_GT(result->GetChildCount(), 0);
    EXPECT_TRUE(question.contains(rpm->GetName() + QStringLiteral(": ") + result->GetName())) << question.toStdString();
    for (int i = 0; i < result->GetChildCount(); ++i)
        EXPECT_TRUE(question.contains(result->GetChild(i)->GetName())) << question.toStdString();
    EXPECT_TRUE(question.contains(ot->GetName() + QStringLiteral(": "))) << question.toStdString();

    EXPECT_EQ(dialogs, 0) << "the importer did not start";
    EXPECT_EQ(model->GetHSEAModelData(), hybrid);
    CMElementList after;
    EXPECT_EQ(rpm->GetResults(after), before.GetSize());
    EXPECT_EQ(after[0], before[0]);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ReplaceHybridModel, YesReplacesTheModelAndRecalculatesTheInputPowers)
{
    env.ui().QueueAnswer(IDYES);
    Run();
    EXPECT_GT(dialogs, 0);
    EXPECT_NE(model->GetHSEAModelData(), nullptr);
    EXPECT_NE(model->GetHSEAModelData(), hybrid) << "replaced";
    CMElementList results;
    EXPECT_EQ(rpm->GetResults(results), 0);
    EXPECT_EQ(ot->GetResults(results), 0);
    EXPECT_NE(rpm->FindInputPowerFolder(), nullptr) << "calculated again";
    const std::vector<QString> messages = env.ui().Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], ResString(FrameIds::ReplacedHybrid));
    EXPECT_EQ(messages[2], ResString(FrameIds::Done));
    EXPECT_TRUE(doc->IsModified());
}

// A copy of an analysis has no input energies to identify its powers
// from: the model is still replaced, the others are identified again, and
// the last word says so and names the copy instead of calling it all failed.
TEST_F(ReplaceHybridModel, ACopyWithoutInputEnergiesIsNamedAfterTheReplacedModel)
{
    SelectIn(app, rpm);
    app.ExecuteCommand(Cmd::DuplicateAnalysis);
    CMElementList analyses;
    const int count = root->GetAnalysisProjects(analyses);
    ASSERT_GE(count, 3) << "the demo's analyses and the copy";
    auto* copy = static_cast<CAnalysisProject*>(analyses[count - 1]);
    ASSERT_EQ(copy->GetName(), QStringLiteral("Copy of ") + rpm->GetName());
    ASSERT_EQ(copy->FindInputEnergyFolder(), nullptr);
    SelectIn(app, model);
    doc->SetModifiedFlag(FALSE);
    env.ui().Clear();

    env.ui().QueueAnswer(IDYES);
    Run();
    EXPECT_NE(model->GetHSEAModelData(), hybrid) << "replaced";
    EXPECT_NE(rpm->FindInputPowerFolder(), nullptr) << "identified again";
    EXPECT_NE(ot->FindInputPowerFolder(), nullptr) << "identified again";
    EXPECT_EQ(copy->FindInputPowerFolder(), nullptr);
    EXPECT_TRUE(doc->IsModified());
    const std::vector<QString> messages = env.ui().Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1], ResString(FrameIds::ReplacedHybrid));
    EXPECT_EQ(messages[2], QStringLiteral("The input powers of Copy of %1 could not be identified.").arg(rpm->GetName()));
    EXPECT_EQ(messages[3], QStringLiteral("The hybrid SEA model was replaced, but the input powers of these analysis projects "
                                          "could not be identified; run their input identification again:\nCopy of %1")
                               .arg(rpm->GetName()));
    EXPECT_EQ(env.ui().Calls().back().type & 0xF0u, static_cast<UINT>(MB_ICONWARNING));
}

TEST_F(ReplaceHybridModel, AnalysesWithoutResultsAreNotAsked)
{
    CMElementList analyses;
    root->GetAnalysisProjects(analyses);
    for (CMElement* e : analyses)
        static_cast<CAnalysisProject*>(e)->ClearResults();
    Run();
    const std::vector<QString> messages = env.ui().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], ResString(FrameIds::ReplacedHybrid));
    EXPECT_EQ(messages[1], ResString(FrameIds::Done));
    EXPECT_NE(model->GetHSEAModelData(), hybrid);
}

} // namespace
