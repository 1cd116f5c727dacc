// The new-project dialog: the name and folder checks and the project path.
#include "gui/project/DlgNewProject.h"
#include "gui/ui/SXButton.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks how the new-project dialog judges a folder and a name, first through its static functions
// and then through dialog objects. CheckEntries returns 0 for a usable pair or the number of the
// refusal, and ProjectPath joins the pair to folder/name/name.vrn. The dialog tests fill the
// entries through setters, call accept() or reject() directly, and read the outcome from result()
// and from what the TestEnvironment recorded.
struct NameCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores, or GoogleTest rejects the suite.
    const char* label;
    const char* folder;
    const char* name;
    // Message number that CheckEntries must return; 0 means the pair is accepted.
    UINT refusal;
};

class NameChecks : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameChecks, RefusesWithTheRightMessage)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(CDlgNewProject::CheckEntries(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)), c.refusal);
}

// The both_empty row fixes the order of the checks: the name is judged before the folder, so 6275
// wins over 6276. Of the names made of dots, "." and ".." are refused, while "..." passes.
INSTANTIATE_TEST_SUITE_P(
    Names, NameChecks,
    ::testing::Values(NameCase{"empty_name", "/tmp/none", "", 6275}, NameCase{"empty_folder", "", "Engine", 6276},
                      NameCase{"both_empty", "", "", 6275}, NameCase{"colon", "/tmp/none", "a:b", 6042},
                      NameCase{"backslash", "/tmp/none", "a\\b", 6042}, NameCase{"slash", "/tmp/none", "a/b", 6042},
                      NameCase{"star", "/tmp/none", "a*", 6042}, NameCase{"question", "/tmp/none", "a?", 6042},
                      NameCase{"quote", "/tmp/none", "a\"b", 6042}, NameCase{"less", "/tmp/none", "<a", 6042},
                      NameCase{"greater", "/tmp/none", "a>", 6042}, NameCase{"bar", "/tmp/none", "a|b", 6042},
                      NameCase{"dot", "/tmp/none", ".", 6042}, NameCase{"dotdot", "/tmp/none", "..", 6042},
                      NameCase{"blank_and_dot", "/tmp/none", "V6 engine.2", 0},
                      NameCase{"three_dots", "/tmp/none", "...", 0}, NameCase{"plain", "/tmp/none", "Engine", 0}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

TEST(DlgNewProject, TrailingSeparatorsGiveTheSamePath)
{
    const QString expected = QStringLiteral("/data/projects/Engine/Engine.vrn");
    // Slashes and backslashes both count as separators, in runs and mixed, so the last folder ends
    // in three characters that must all go.
    for (const char* folder : {"/data/projects", "/data/projects/", "/data/projects//", "/data/projects\\", "/data/projects\\/\\"})
        EXPECT_EQ(CDlgNewProject::ProjectPath(QString::fromLatin1(folder), QStringLiteral("Engine")), expected) << folder;
}

TEST(DlgNewProject, ExistingProjectFileIsRefusedWithTheFolder)
{
    testing_support::TestEnvironment env;
    ASSERT_TRUE(QDir(env.tempPath()).mkpath(QStringLiteral("Engine")));
    QFile file(env.tempPath() + QStringLiteral("/Engine/Engine.vrn"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file stays empty: its existence alone causes the refusal.
    file.close();
    EXPECT_EQ(CDlgNewProject::CheckEntries(env.tempPath(), QStringLiteral("Engine")), 7096u);
    EXPECT_EQ(CDlgNewProject::CheckEntries(env.tempPath() + QStringLiteral("/"), QStringLiteral("Engine")), 7096u);
    // Same folder, but no Other/Other.vrn in it, so the existing parent is no obstacle.
    EXPECT_EQ(CDlgNewProject::CheckEntries(env.tempPath(), QStringLiteral("Other")), 0u);

    CDlgNewProject dlg;
    dlg.SetParentFolder(env.tempPath());
    dlg.SetProjectName(QStringLiteral("Engine"));
    dlg.accept();
    // A fresh QDialog has result 0; an accepting close would make it 1.
    EXPECT_EQ(dlg.result(), 0) << "the dialog stays open";
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_TRUE(env.ui().Messages()[0].contains(env.tempPath()));
}

TEST(DlgNewProject, OkClosesOnlyWithValidEntriesAndCancelEmptiesThem)
{
    testing_support::TestEnvironment env;
    CDlgNewProject dlg;
    dlg.SetParentFolder(env.tempPath());
    dlg.SetProjectName(QStringLiteral("a:b"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(env.ui().Messages().size(), 1u);

    // The refused dialog is used again, so a refusal must not block a later valid OK.
    dlg.SetProjectName(QStringLiteral("Engine"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetProjectPath(), env.tempPath() + QStringLiteral("/Engine/Engine.vrn"));

    // The path is read before this call because reject() clears both entries, even after an
    // accepted OK.
    dlg.reject();
    EXPECT_TRUE(dlg.ParentFolder().isEmpty());
    EXPECT_TRUE(dlg.ProjectName().isEmpty());
}

TEST(DlgNewProject, BrowseButtonShowsTheFolderIconAndAsksForAFolder)
{
    testing_support::TestEnvironment env;
    CDlgNewProject dlg;
    auto* browse = dlg.findChild<CSXButton*>(QStringLiteral("browse"));
    ASSERT_NE(browse, nullptr);
    EXPECT_TRUE(browse->HasImage());
    EXPECT_EQ(browse->GetDlgCtrlID(), CDlgNewProject::IDC_BROWSE);

    dlg.SetParentFolder(env.tempPath());
    // One answer is queued for two clicks; the second finds none left and counts as cancelled.
    env.ui().QueueFolder(env.tempPath() + QStringLiteral("/Chosen"));
    browse->click();
    EXPECT_EQ(dlg.ParentFolder(), env.tempPath() + QStringLiteral("/Chosen"));
    // A cancelled choice keeps the folder.
    browse->click();
    EXPECT_EQ(dlg.ParentFolder(), env.tempPath() + QStringLiteral("/Chosen"));
    // The cancelled request is recorded too.
    ASSERT_EQ(env.ui().Calls().size(), 2u);
    EXPECT_EQ(env.ui().Calls()[0].kind, CRecordingUiSink::Call::Folder);
    EXPECT_EQ(env.ui().Calls()[0].caption, env.tempPath());
}

} // namespace
