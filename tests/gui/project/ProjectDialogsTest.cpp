// The DAQ project choice, the analysis type and the imported-file list.
#include "core/elements/ZuStdData.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNOProject.h"
#include "gui/project/ProjectDialogs.h"
#include "support/TestSupport.h"

#include "platform/Resources.h"

#include <QComboBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// An element with a property list, as imported data carry one.
class Tagged : public CMElement, public IZuStdDataAccessor {
public:
    // The element starts without an owner; the test places it in a tree later with AddChild.
    Tagged(const char* name, int kind) : CMElement(QString::fromLatin1(name), nullptr, kind) {}
    // Both overloads hand out the address of the member list, so the pointer is valid just as long
    // as the element is and must not be deleted.
    CZuStdDataList* GetZuStdDataList() override { return &list; }
    const CZuStdDataList* GetZuStdDataList() const override { return &list; }
    // Adds one string entry under id 39, the id whose texts the file list shows as versions. It
    // returns the element so that calls can be chained: two calls in a row give two rows.
    Tagged* Version(const char* text)
    {
        list.Add(new CZuStdStringData(39, QString::fromLatin1(text)));
        return this;
    }
    CZuStdDataList list;
};

// The combo lists the candidates in the order they were added and then the text for none, so with
// two candidates none sits at index 2.
TEST(SelectDaqProject, OffersTheCandidatesThenNone)
{
    testing_support::TestEnvironment env;
    CMElement a(QStringLiteral("DAQ1"), nullptr, ElementKind::Project), b(QStringLiteral("DAQ2"), nullptr, ElementKind::Project);
    CDlgSelectDaqProject dlg;
    dlg.Candidates().Add(&a);
    dlg.Candidates().Add(&b);
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.Combo()->count(), 3);
    EXPECT_EQ(dlg.Combo()->itemText(0), QStringLiteral("DAQ1"));
    EXPECT_EQ(dlg.Combo()->itemText(2), ResString(6233));
    EXPECT_EQ(dlg.Combo()->currentIndex(), 0);

    dlg.Combo()->setCurrentIndex(1);
    dlg.accept();
    EXPECT_EQ(dlg.GetSelectedProject(), &b);
    dlg.Combo()->setCurrentIndex(2);
    dlg.accept();
    EXPECT_EQ(dlg.GetSelectedProject(), nullptr);
    // The accept before this already left nullptr. Index 0 is chosen so that the check shows
    // reject does not take the combo's current choice, which would be DAQ1.
    dlg.Combo()->setCurrentIndex(0);
    dlg.reject();
    EXPECT_EQ(dlg.GetSelectedProject(), nullptr) << "Cancel gives none";
}

TEST(SelectDaqProject, WithoutCandidatesOnlyNoneIsOffered)
{
    testing_support::TestEnvironment env;
    CDlgSelectDaqProject dlg;
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.Combo()->count(), 1);
    dlg.accept();
    EXPECT_EQ(dlg.GetSelectedProject(), nullptr);
}

TEST(SelectAnalysisProjectType, StartsWithRpmAndTakesTheChoice)
{
    testing_support::TestEnvironment env;
    CDlgSelectAnalysisProjectType dlg;
    EXPECT_EQ(dlg.GetType(), 0);
    dlg.SetType(1);
    dlg.accept();
    EXPECT_EQ(dlg.GetType(), 1);
}

TEST(ImportedFileList, RootRowsFirstThenTwoLevelsBelowEachProjectDepthFirst)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    root.GetZuStdDataList()->Add(new CZuStdStringData(39, QStringLiteral("root v1")));
    // An entry under another id gives no row, so the root contributes one row and not two.
    root.GetZuStdDataList()->Add(new CZuStdStringData(40, QStringLiteral("not a version")));
    CDaqProject* daq = root.AddDaqProject();
    Tagged* first = (new Tagged("First", ElementKind::InputPowerData))->Version("f1")->Version("f2");
    daq->AddChild(first);
    Tagged* inner = (new Tagged("Inner", ElementKind::ClfData))->Version("i1");
    first->AddChild(inner);
    // Counted below the DAQ project, First is level 1, Inner level 2 and this element level 3, so
    // its version must not show up.
    inner->AddChild((new Tagged("TooDeep", ElementKind::TotalDlfData))->Version("x"));
    daq->AddChild(new Tagged("NoVersion", ElementKind::GlobalClfData));
    // A plain element has no property list and gives no row itself, but the walk still goes
    // through it to UnderPlain on level 2.
    auto* plain = new CMElement(QStringLiteral("Plain"), nullptr, ElementKind::Folder);
    daq->AddChild(plain);
    plain->AddChild((new Tagged("UnderPlain", ElementKind::IntrinsicDlfData))->Version("p1"));

    const auto rows = CDlgImportedFileList::CollectRows(&root);
    // One row for the root, two for First, one for Inner and one for UnderPlain.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[0].name.isEmpty());
    EXPECT_EQ(rows[0].image, ElementKind::None);
    EXPECT_EQ(rows[0].version, QStringLiteral("root v1"));
    EXPECT_EQ(rows[1].name, QStringLiteral("First"));
    EXPECT_EQ(rows[1].image, ElementKind::InputPowerData);
    EXPECT_EQ(rows[2].version, QStringLiteral("f2"));
    EXPECT_EQ(rows[3].name, QStringLiteral("Inner"));
    EXPECT_EQ(rows[4].name, QStringLiteral("UnderPlain"));

    // The constructor fills the list itself: the rows are there without a call of OnInitDialog.
    CDlgImportedFileList dlg(&root);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 5);
}

} // namespace
