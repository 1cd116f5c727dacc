// The merge dialog (candidates, RPM points, OK only after a choice, the
// copy and the modified document) and the history dialog's tree.
#include "gui/project/DlgMergeAnaProjects.h"
#include "gui/project/DlgProjectHistory.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/bands/OctaveManager.h"
#include "core/project/ProjectHistory.h"
#include "core/project/VARNODoc.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuRpmFunc.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateTime>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// An RPM analysis over the 500 Hz band at 1000 and 2000 RPM whose input
// power folder holds one function of the subsystem with the values.
CAnalysisProject* AddAnalysis(CVARNOProject& root, const QString& name, double first, double second,
                              double lastBand = 500.0)
{
    auto* a = new CAnalysisProject(name);
    root.AddProject(a);
    // With the default lastBand the range is the single 500 Hz band; 630 widens it, which makes
    // the project's bands differ from the others'.
    a->SetOctaveManager(new COctaveManagerEx(0, 500.0, lastBand));
    CRPMOptions rpm;
    // Start 1000, end 2000 and step 1000 give two points, matching the two RPM values the function
    // is created with below.
    rpm.SetStartRpm(1000.0f);
    rpm.SetEndRpm(2000.0f);
    rpm.SetRpmStep(1000.0f);
    a->SetRPMOptions(rpm);
    CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(QStringLiteral("Panel"), 3, nullptr, QStringLiteral("Panel"), {500.0},
                                              {1000.0, 2000.0});
    // The first index is the RPM point and the second the band: row 0 is 1000 RPM, row 1 is 2000
    // RPM, and column 0 is 500 Hz.
    f->DataValue(0, 0) = first;
    f->DataValue(1, 0) = second;
    CMElementList list;
    list.Add(f);
    a->CreateInputPowerFolder()->AddResults(list);
    return a;
}

double PanelAt(CAnalysisProject* a, int row)
{
    // Neither the folder, the search nor the cast is checked for null, so this works only on a
    // project that holds a "Panel" function, as those from AddAnalysis do.
    return dynamic_cast<CZuRpmFunc*>(a->FindInputPowerFolder()->FindBySubsystem(QStringLiteral("Panel")))->DataValue(row, 0);
}

} // namespace

TEST(MergeDialog, CopiesTheCheckedPointsFromTheChosenProjectAndMarksTheDocument)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CAnalysisProject* target = AddAnalysis(*doc.GetProject(), QStringLiteral("Target"), 1.0, 2.0);
    AddAnalysis(*doc.GetProject(), QStringLiteral("Other bands"), 7.0, 7.0, 630.0);
    CAnalysisProject* source = AddAnalysis(*doc.GetProject(), QStringLiteral("Source"), 10.0, 20.0);
    // Cleared after the setup, so that a set flag at the end can only come from the merge.
    doc.SetModifiedFlag(FALSE);

    CDlgMergeAnaProjects dlg(&doc, target);
    // Three analyses exist, but one candidate remains: the target itself is left out, and so is
    // the project whose bands reach 630 Hz.
    ASSERT_EQ(dlg.SourceBox()->count(), 1);
    EXPECT_EQ(dlg.SourceBox()->itemText(0), QStringLiteral("Source"));
    ASSERT_EQ(dlg.PointList()->count(), 2);
    EXPECT_EQ(dlg.PointList()->item(0)->text(), QStringLiteral("1000"));
    EXPECT_EQ(dlg.PointList()->item(1)->text(), QStringLiteral("2000"));
    EXPECT_EQ(dlg.PointList()->item(1)->checkState(), Qt::Unchecked);
    // A candidate is listed already, yet OK stays disabled until the user picks it.
    EXPECT_FALSE(dlg.OkButton()->isEnabled());

    // OK without a choice does nothing.
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(doc.IsModified());

    dlg.SourceBox()->setCurrentIndex(0);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it to stand in for the click that enables OK.
    emit dlg.SourceBox()->activated(0);
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    // Only the 2000 RPM point is checked; 1000 RPM stays unchecked and must keep the target's
    // value.
    dlg.PointList()->item(1)->setCheckState(Qt::Checked);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The target starts with 1 and 2, the source with 10 and 20. Merging row 1 alone leaves the
    // target with 1 and 20, and the source keeps its 20.
    EXPECT_EQ(PanelAt(target, 0), 1.0);
    EXPECT_EQ(PanelAt(target, 1), 20.0);
    EXPECT_EQ(PanelAt(source, 1), 20.0);
    EXPECT_TRUE(doc.IsModified());
}

TEST(HistoryDialog, ShowsEveryLevelWithItsColumns)
{
    testing_support::TestEnvironment env;
    CProjectHistory head(QStringLiteral("VARNO"), 6, nullptr);
    head.SetStringProperty(CProjectHistory::kPathName, QStringLiteral("/p/New.vrn"));
    head.SetStringProperty(CProjectHistory::kAppVersion, QStringLiteral("1.1.1 build(40)"));
    // Seconds since the epoch. The dialog shows them in local time, so the expected text below is
    // built with QDateTime rather than written out, and the test holds in any time zone.
    head.SetLongProperty(CProjectHistory::kCreationDate, 1704164645);
    auto* child = new CProjectHistory(QStringLiteral("TRA tool"), CProjectHistory::kOriginTRA, &head);
    // A Windows path: the file name must be found after the last backslash on every platform.
    child->SetStringProperty(CProjectHistory::kPathName, QStringLiteral("C:\\m\\old.vrn"));
    child->SetStringProperty(CProjectHistory::kTRAModelName, QStringLiteral("Body"));
    head.AddChild(child);
    auto* grandchild = new CProjectHistory(QStringLiteral("QEV"), CProjectHistory::kOriginQEV, child);
    child->AddChild(grandchild);

    CDlgProjectHistory dlg(&head);
    QTreeWidget* tree = dlg.Tree();
    ASSERT_EQ(tree->columnCount(), 5);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // The first column shows the file name taken from the stored path, not the name "VARNO" given
    // to the entry; the full path stands in the last column.
    EXPECT_EQ(root->text(0), QStringLiteral("New.vrn"));
    EXPECT_EQ(root->text(1), QStringLiteral("1.1.1 build(40)"));
    EXPECT_EQ(root->text(2), QDateTime::fromSecsSinceEpoch(1704164645).toString(QStringLiteral("yyyy/MM/dd [HH:mm:ss]")));
    EXPECT_EQ(root->text(4), QStringLiteral("/p/New.vrn"));
    ASSERT_EQ(root->childCount(), 1);
    // A model name, where one is set, follows the file name in brackets.
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("old.vrn [Body]"));
    ASSERT_EQ(root->child(0)->childCount(), 1);
    // An entry without properties shows empty texts and time 0.
    QTreeWidgetItem* last = root->child(0)->child(0);
    // The entry is named "QEV", but without a path property its first column stays empty.
    EXPECT_EQ(last->text(0), QString());
    // A missing date reads as 0 and is shown as the epoch in local time, not as a blank.
    EXPECT_EQ(last->text(3), QDateTime::fromSecsSinceEpoch(0).toString(QStringLiteral("yyyy/MM/dd [HH:mm:ss]")));
}

// Each row shows the image of its entry's origin: the program's own, the
// sibling programs' (as PELTRA reports them) and the old tools', one image
// each, transparent around the picture; an origin not recognised shows none.
TEST(HistoryDialog, EachRowShowsTheImageOfItsOrigin)
{
    testing_support::TestEnvironment env;
    // The unrecognised origin must stay last: the loop below expects an image for the first four
    // children, and index 4 is checked for having none.
    const int origins[] = {CProjectHistory::kOriginQEV, CProjectHistory::kOriginZIRAD, CProjectHistory::kOriginTRA,
                           CProjectHistory::kOriginPELTRA, CProjectHistory::kOriginUnknown};
    CProjectHistory head(QStringLiteral("VARNO"), CProjectHistory::kOriginThisProgram, nullptr);
    for (int origin : origins)
        head.AddChild(new CProjectHistory(QStringLiteral("tool"), origin, &head));

    CDlgProjectHistory dlg(&head);
    QTreeWidgetItem* root = dlg.Tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 5);
    std::vector<std::pair<int, QImage>> shown;
    // Draws the icon at 16 by 16 so that rows can be compared by their pixels; two icon objects
    // could differ and still show the same picture.
    const auto image = [](const QTreeWidgetItem* item) { return item->icon(0).pixmap(16, 16).toImage(); };
    ASSERT_FALSE(root->icon(0).isNull()) << "the program's own entry";
    shown.emplace_back(CProjectHistory::kOriginThisProgram, image(root));
    for (int i = 0; i < 4; ++i) {
        // Children appear in the order they were added, so child i belongs to origins[i]. The null
        // check comes first because a null icon would give an empty image.
        ASSERT_FALSE(root->child(i)->icon(0).isNull()) << "origin " << origins[i];
        shown.emplace_back(origins[i], image(root->child(i)));
    }
    EXPECT_TRUE(root->child(4)->icon(0).isNull()) << "an origin not recognised";
    // Five images are held, the head's and four children's. Starting b at a + 1 compares each of
    // the 10 pairs once and no image with itself.
    for (std::size_t a = 0; a < shown.size(); ++a) {
        EXPECT_EQ(shown[a].second.size(), QSize(16, 16)) << "origin " << shown[a].first;
        // Alpha 0 in the corner pixel shows that the background was made transparent and not left
        // as a filled square.
        EXPECT_EQ(qAlpha(shown[a].second.pixel(0, 0)), 0) << "transparent corner, origin " << shown[a].first;
        for (std::size_t b = a + 1; b < shown.size(); ++b)
            EXPECT_NE(shown[a].second, shown[b].second) << "origins " << shown[a].first << " and " << shown[b].first;
    }
}
