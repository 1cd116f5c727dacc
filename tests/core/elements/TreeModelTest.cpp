// The item model over element trees.
#include "core/elements/MTreeCtrl.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<CMElement> Tree()
{
    auto root = std::make_unique<CMElement>("project", nullptr, 0);
    auto* a = new CMElement("a", nullptr, 1);
    root->AddChild(a);
    a->AddChild(new CMElement("a1", nullptr, 2));
    root->AddChild(new CMElement("b", nullptr, 3));
    return root;
}

} // namespace

TEST(TreeModel, ShowsTheTreeAndFollowsChanges)
{
    auto root = Tree();
    CMTreeCtrl model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex top = model.AddRootElement(root.get());
    ASSERT_TRUE(top.isValid());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(top), 2);
    const QModelIndex a1 = model.index(0, 0, model.index(0, 0, top));
    EXPECT_EQ(a1.data().toString(), "a1");
    EXPECT_EQ(a1.data(CMTreeCtrl::KindRole).toInt(), 2);
    EXPECT_EQ(model.parent(a1).data().toString(), "a");
    EXPECT_EQ(CMTreeCtrl::ElementOf(a1), root->GetChild(0)->GetChild(0));
    EXPECT_EQ(model.IndexOf(root->GetChild(1)).row(), 1);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Owner given at construction, not yet in the owner's list.
    auto* c = new CMElement("c", root->GetChild(1), 4);
    const QModelIndex ci = model.AddElement(c);
    ASSERT_TRUE(ci.isValid());
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(ci.parent().data().toString(), "b");
    EXPECT_EQ(root->GetChild(1)->GetChild(0), c);
    // Already appended by the caller.
    auto* d = new CMElement("d", nullptr, 4);
    root->GetChild(1)->AddChild(d);
    EXPECT_EQ(model.AddElement(d).row(), 1);
    EXPECT_EQ(root->GetChild(1)->GetChildCount(), 2);
    EXPECT_EQ(inserted.count(), 2);
    // Announced again after a rename: the views already show it.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    d->SetName("d2");
    EXPECT_EQ(model.AddElement(d).row(), 1);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.rowCount(model.IndexOf(root->GetChild(1))), 2);
    EXPECT_EQ(model.IndexOf(d).data().toString(), "d2");
    CMElement orphan("orphan", nullptr, 0);
    EXPECT_FALSE(model.AddElement(&orphan).isValid());

    EXPECT_TRUE(model.RemoveElement(root->GetChild(0), TRUE));
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(model.rowCount(top), 1);
    EXPECT_FALSE(model.RemoveElement(nullptr));
}

TEST(TreeModel, SelectionComesBackInTreeOrder)
{
    auto root = Tree();
    CMTreeCtrl model;
    const QModelIndex top = model.AddRootElement(root.get());
    const QModelIndex b = model.index(1, 0, top);
    const QModelIndex a1 = model.index(0, 0, model.index(0, 0, top));
    model.SelectionModel()->select(b, QItemSelectionModel::Select);
    model.SelectionModel()->select(a1, QItemSelectionModel::Select);
    CMElementList list;
    list.Add(root.get());
    EXPECT_EQ(model.GetSelection(list), 2);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[1]->GetName(), "a1");
    EXPECT_EQ(list[2]->GetName(), "b");
}
