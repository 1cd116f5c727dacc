// The item model over element trees.
#include "core/elements/MTreeCtrl.h"
#include "platform/Archive.h"
#include "platform/LoggedAsserts.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// ---------------------------------------------------------------- changes made past the model

namespace {

// A view's own picture of the model: a proxy that keeps the rows it was
// told of. It holds what the elements hold only when every change of a
// shown list reached it.
void ExpectProxyShows(const QAbstractProxyModel& proxy, const QModelIndex& proxyParent, const CMElement* element,
                      const std::string& where)
{
    ASSERT_EQ(proxy.rowCount(proxyParent), element->GetChildCount()) << where << ": rows under " << element->GetName().toStdString();
    for (int r = 0; r < element->GetChildCount(); ++r) {
        const QModelIndex child = proxy.index(r, 0, proxyParent);
        EXPECT_EQ(child.data().toString(), element->GetChild(r)->GetName()) << where;
        ExpectProxyShows(proxy, child, element->GetChild(r), where);
    }
}

struct DirectChange {
    const char* name;
    // Changes the tree under "project" ("a" with a1, a2, a3; "b") the way
    // code that never heard of the model would.
    std::function<void(CMElement& project)> change;
};

std::unique_ptr<CMElement> WiderTree()
{
    auto root = Tree();
    CMElement* a = root->GetChild(0);
    a->AddChild(new CMElement("a2", nullptr, 2));
    a->AddChild(new CMElement("a3", nullptr, 2));
    return root;
}

QByteArray SerializedTree(const QString& name, int children)
{
    CMElement source(name, nullptr, 1);
    for (int i = 0; i < children; ++i)
        source.AddChild(new CMElement(QStringLiteral("read %1").arg(i), nullptr, 2));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    CArchive ar(&out, CArchive::store);
    source.Serialize(ar);
    ar.Close();
    return bytes;
}

} // namespace

TEST(TreeModel, AChildListChangedWithoutTheModelStillReachesEveryView)
{
    const std::vector<DirectChange> changes = {
        {"appended", [](CMElement& p) { p.GetChild(0)->AddChild(new CMElement("a4", nullptr, 2)); }},
        {"inserted first", [](CMElement& p) { p.GetChild(0)->InsertChild(0, new CMElement("a0", nullptr, 2)); }},
        {"inserted past the end", [](CMElement& p) { p.GetChild(0)->InsertChild(99, new CMElement("a9", nullptr, 2)); }},
        {"a middle child deleted", [](CMElement& p) { p.GetChild(0)->DeleteChild(1, TRUE); }},
        {"a child deleted by pointer", [](CMElement& p) { p.GetChild(0)->DeleteChild(p.GetChild(0)->GetChild(0), TRUE); }},
        {"a child moved to another owner",
         [](CMElement& p) {
             CMElement* a2 = p.GetChild(0)->GetChild(1);
             p.GetChild(0)->DeleteChild(a2, FALSE);
             p.GetChild(1)->AddChild(a2);
         }},
        {"a whole list emptied", [](CMElement& p) { p.GetChild(0)->RemoveAll(TRUE); }},
        {"a subtree deleted with its children", [](CMElement& p) { p.DeleteChild(0, TRUE); }},
        {"a list read anew",
         [](CMElement& p) {
             QByteArray bytes = SerializedTree(QStringLiteral("a read"), 2);
             QBuffer in(&bytes);
             in.open(QIODevice::ReadOnly);
             CArchive ar(&in, CArchive::load);
             p.GetChild(0)->Serialize(ar);
         }},
    };
    for (const DirectChange& c : changes) {
        auto root = WiderTree();
        CMTreeCtrl model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        const QModelIndex top = model.AddRootElement(root.get());
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        // The view has read every row.
        ExpectProxyShows(proxy, proxy.mapFromSource(top), root.get(), "before");
        // The last child of "a" and "b", held as a view holds its current item.
        CMElement* b = root->GetChild(1);
        const QPersistentModelIndex heldB = model.IndexOf(b);

        c.change(*root);

        ExpectProxyShows(proxy, proxy.mapFromSource(model.IndexOf(root.get())), root.get(), c.name);
        if (root->GetChildIndex(b) >= 0) {
            EXPECT_EQ(CMTreeCtrl::ElementOf(heldB), b) << c.name;
            EXPECT_EQ(heldB.row(), root->GetChildIndex(b)) << c.name;
        }
    }
}

TEST(TreeModel, AChangeToATreeNotShownTellsTheViewsNothing)
{
    auto shown = Tree();
    auto aside = Tree();
    CMTreeCtrl model;
    model.AddRootElement(shown.get());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    aside->GetChild(0)->AddChild(new CMElement("x", nullptr, 2));
    aside->DeleteChild(0, TRUE);
    // An element taken out of a shown list is shown no more.
    CMElement* b = shown->GetChild(1);
    shown->DeleteChild(b, FALSE);
    EXPECT_EQ(removed.count(), 1);
    b->AddChild(new CMElement("under b", nullptr, 2));
    delete b;
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(model.IndexOf(shown.get())), 1);
}

// A shown list changed on a worker thread cannot be told to the views: the
// change is logged as a broken rule (which fails the test that makes it);
// the lists of elements shown nowhere change on any thread unlogged.
TEST(TreeModel, AShownListChangedOffTheEventLoopsThreadIsLoggedAsABrokenRule)
{
    struct Case {
        const char* name;
        // Runs on the worker; true when it changed a shown list.
        std::function<bool(CMElement& shown, CMElement& aside)> change;
    };
    const std::vector<Case> cases = {
        {"appended under a shown element",
         [](CMElement& shown, CMElement&) {
             shown.GetChild(0)->AddChild(new CMElement("late", nullptr, 2));
             return true;
         }},
        {"a shown child deleted", [](CMElement& shown, CMElement&) { return shown.DeleteChild(1, TRUE) != FALSE; }},
        {"a shown list emptied",
         [](CMElement& shown, CMElement&) {
             shown.GetChild(0)->RemoveAll(TRUE);
             return true;
         }},
        {"a tree shown nowhere",
         [](CMElement&, CMElement& aside) {
             aside.GetChild(0)->AddChild(new CMElement("scratch", nullptr, 2));
             aside.DeleteChild(1, TRUE);
             return false;
         }},
        {"scratch data made with a shown owner",
         [](CMElement& shown, CMElement&) {
             // Not in its owner's list: its own children are shown nowhere.
             CMElement scratch("scratch", &shown, 5);
             scratch.AddChild(new CMElement("row", nullptr, 6));
             return false;
         }},
    };
    for (const Case& c : cases) {
        auto shown = Tree();
        auto aside = Tree();
        CMTreeCtrl model;
        model.AddRootElement(shown.get());
        (void)TakeBrokenRules();
        bool changedShown = false;
        std::unique_ptr<QThread> worker(QThread::create([&] { changedShown = c.change(*shown, *aside); }));
        worker->start();
        ASSERT_TRUE(worker->wait()) << c.name;
        const BrokenRules broken = TakeBrokenRules();
        EXPECT_EQ(broken.count, changedShown ? 1 : 0) << c.name;
    }
}

// An element its owner lists keeps that owner: another owner would leave
// it listed where no view finds it. The try is logged as a broken rule; an
// element no list holds takes any owner.
TEST(TreeModel, AListedElementKeepsItsOwner)
{
    auto root = Tree();
    CMTreeCtrl model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.AddRootElement(root.get());
    CMElement* a = root->GetChild(0);
    CMElement* a1 = a->GetChild(0);
    (void)TakeBrokenRules();
    a1->SetOwner(root->GetChild(1));
    EXPECT_EQ(TakeBrokenRules().count, 1);
    EXPECT_EQ(a1->GetOwner(), a);
    EXPECT_EQ(model.parent(model.IndexOf(a1)), model.IndexOf(a));
    a1->SetParent(nullptr);
    EXPECT_EQ(TakeBrokenRules().count, 1);
    EXPECT_EQ(a1->GetOwner(), a);

    CMElement loose("loose", nullptr, 7);
    loose.SetOwner(a);
    loose.SetOwner(nullptr);
    a->DeleteChild(a1, FALSE);
    std::unique_ptr<CMElement> taken(a1);
    taken->SetOwner(root->GetChild(1));
    EXPECT_EQ(taken->GetOwner(), root->GetChild(1));
    EXPECT_EQ(TakeBrokenRules().count, 0);
}
