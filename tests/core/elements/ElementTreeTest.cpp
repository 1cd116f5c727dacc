// The element tree: ownership, search order, deep copies and archives.
#include "core/elements/MElement.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

// An element with fields of its own: a value and a reference (not owned)
// to another element of the tree.
class CElemTestLeaf : public CMElement {
    // Needed for the archive to create a CElemTestLeaf and not a plain CMElement; copies and round
    // trips check for this with dynamic_cast.
    DECLARE_SERIAL(CElemTestLeaf)
public:
    // An archive creates the object with this constructor first and fills it through Serialize
    // afterwards.
    CElemTestLeaf() = default;
    CElemTestLeaf(const QString& name, CMElement* owner, int kind, double v) : CMElement(name, owner, kind), value(v) {}
    double value = 0.0;
    CMElement* ref = nullptr;
    // The base part comes first and brings the children with it, then value and ref in the same
    // order for both directions. An element met for the first time is written in full at that
    // place; later it is only a reference by number. A ref to an element of the tree therefore
    // comes back as that same element and not as a second copy.
    void Serialize(CArchive& ar) override
    {
        CMElement::Serialize(ar);
        if (ar.IsStoring()) {
            ar << value;
            ar.WriteObject(ref);
        } else {
            ar >> value;
            // The class given to ReadObject limits what may be read here to CMElement and classes
            // derived from it.
            ref = static_cast<CMElement*>(ar.ReadObject(RUNTIME_CLASS(CMElement)));
        }
    }
};
IMPLEMENT_SERIAL(CElemTestLeaf, CMElement, 1)

QStringList Names(const CMElementList& list)
{
    QStringList names;
    for (CMElement* e : list)
        names << e->GetName();
    return names;
}

// root -> A(5) -> [A1(5), A2(6)], B(5) -> [B1(5) -> [deep(7)]], c(8)
std::unique_ptr<CMElement> SearchTree()
{
    // The children are created with a null owner; AddChild gives them their owner, and the root
    // then frees them all. Eight elements result, seven of them below the root.
    auto root = std::make_unique<CMElement>("root", nullptr, 0);
    auto* a = new CMElement("A", nullptr, 5);
    root->AddChild(a);
    a->AddChild(new CMElement("A1", nullptr, 5));
    a->AddChild(new CElemTestLeaf("A2", nullptr, 6, 1.0));
    auto* b = new CMElement("B", nullptr, 5);
    root->AddChild(b);
    auto* b1 = new CMElement("B1", nullptr, 5);
    b->AddChild(b1);
    b1->AddChild(new CMElement("deep", nullptr, 7));
    root->AddChild(new CElemTestLeaf("c", nullptr, 8, 2.0));
    return root;
}

} // namespace

TEST(ElementTree, ChildrenKeepInsertionOrderAndOwner)
{
    auto root = SearchTree();
    ASSERT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetChild(0)->GetName(), "A");
    EXPECT_EQ(root->GetChild(2)->GetName(), "c");
    // An index outside the children gives null at both ends and needs no check by the caller.
    EXPECT_EQ(root->GetChild(3), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);
    EXPECT_EQ(root->GetChild(1)->GetOwner(), root.get());
    // Counts every level below the root: A, B and c, then A1, A2 and B1, then deep, which makes 7.
    EXPECT_EQ(root->GetAllChildCount(), 7);
    EXPECT_EQ(root->GetChild(1)->GetChild(0)->GetChild(0)->GetRoot(), root.get());
}

TEST(ElementTree, FindKeepsTreeOrder)
{
    auto root = SearchTree();
    struct Case {
        int kind;
        BOOL recursive;
        QStringList expected;
    };
    // The order is depth first: an element comes before its children and these before its next
    // sibling, so A1 stands ahead of B. Without recursion only direct children count, and deep,
    // three levels down, is not found.
    const Case cases[] = {
        {5, TRUE, {"A", "A1", "B", "B1"}},
        {5, FALSE, {"A", "B"}},
        {7, TRUE, {"deep"}},
        {7, FALSE, {}},
        {99, TRUE, {}},
    };
    for (const Case& c : cases) {
        CMElementList list;
        EXPECT_EQ(root->Find(c.kind, list, c.recursive), c.expected.size());
        EXPECT_EQ(Names(list), c.expected) << "kind " << c.kind << " recursive " << c.recursive;
        // FindOne must agree with the first entry of the Find list, and give null where that list
        // is empty.
        CMElement* one = root->FindOne(c.kind, c.recursive);
        EXPECT_EQ(one ? one->GetName() : QString(), c.expected.value(0, QString()));
    }

    CMElementList byClass;
    // The search goes by class and not by kind: A2 and c have kinds 6 and 8 but the same class.
    root->Find(RUNTIME_CLASS(CElemTestLeaf), byClass);
    EXPECT_EQ(Names(byClass), (QStringList{"A2", "c"}));
    // Every element is a CMElement: the whole tree in order, root excluded.
    CMElementList all;
    root->Find(RUNTIME_CLASS(CMElement), all);
    EXPECT_EQ(Names(all), (QStringList{"A", "A1", "A2", "B", "B1", "deep", "c"}));

    EXPECT_EQ(root->FindOne(QString("deep"))->GetKind(), 7);
    EXPECT_EQ(root->FindOne(QString("deep"), FALSE), nullptr);
    EXPECT_EQ(root->FindOne(QString("DEEP")), nullptr);
    // The third argument turns off the comparison of upper and lower case, which is on by default
    // as the line before shows.
    EXPECT_NE(root->FindOne(QString("DEEP"), TRUE, FALSE), nullptr);
    EXPECT_EQ(root->FindOneChild("c"), root->GetChild(2));

    // Find appends to what the list holds.
    CMElementList list;
    list.Add(root.get());
    root->Find(QString("B1"), list);
    EXPECT_EQ(Names(list), (QStringList{"root", "B1"}));
}

TEST(ElementTree, DeleteChildAndRemoveAll)
{
    auto root = SearchTree();
    CMElement* b = root->GetChild(1);
    // A1 is a grandchild of the root. DeleteChild accepts only direct children, so this call and
    // the one with index 5 must change nothing.
    CMElement* notChild = root->GetChild(0)->GetChild(0);
    EXPECT_FALSE(root->DeleteChild(notChild, TRUE));
    EXPECT_FALSE(root->DeleteChild(5, TRUE));
    // FALSE takes the element out of the tree without deleting it. From here on the caller owns
    // it, which is why it goes into a unique_ptr.
    EXPECT_TRUE(root->DeleteChild(b, FALSE));
    std::unique_ptr<CMElement> kept(b);
    EXPECT_EQ(b->GetOwner(), nullptr);
    EXPECT_EQ(root->GetChildCount(), 2);
    // B left with B1 and deep, so 7 - 3 = 4 remain: A, A1, A2 and c.
    EXPECT_EQ(root->GetAllChildCount(), 4);
    // Deletes A with its two children; the indices move up and c becomes child 0.
    EXPECT_TRUE(root->DeleteChild(0, TRUE));
    EXPECT_EQ(root->GetChild(0)->GetName(), "c");

    CMElement* b1 = b->GetChild(0);
    // The children are detached and not deleted, so b1 needs an owner of its own right after. It
    // keeps its child deep.
    b->RemoveAll(FALSE);
    std::unique_ptr<CMElement> keptB1(b1);
    EXPECT_EQ(b->GetChildCount(), 0);
    EXPECT_EQ(b1->GetOwner(), nullptr);
    EXPECT_EQ(b1->GetChildCount(), 1);
}

TEST(ElementList, IndexRemoveAndClearWithNestedElements)
{
    auto root = std::make_unique<CMElement>("root", nullptr, 0);
    auto* a = new CMElement("a", nullptr, 1);
    root->AddChild(a);
    auto* a1 = new CMElement("a1", nullptr, 1);
    a->AddChild(a1);
    auto* b = new CMElement("b", nullptr, 1);
    root->AddChild(b);

    CMElementList list;
    EXPECT_EQ(list.Add(a1), 0);
    EXPECT_EQ(list.Add(a), 1);
    // The list accepts the same element twice. Add returns the index of the new entry, here 2,
    // while Append below returns the new size, 3 + 1 = 4.
    EXPECT_EQ(list.Add(a1), 2);
    EXPECT_EQ(list.Index(a), 1);
    EXPECT_EQ(list.Index(b), -1);
    EXPECT_EQ(list.At(3), nullptr);
    CMElementList other;
    other.Add(b);
    EXPECT_EQ(list.Append(other), 4);
    // Remove takes b out of the list only; it stays alive as a child of the root, as the end of
    // the test shows.
    EXPECT_TRUE(list.Remove(b));
    EXPECT_FALSE(list.Remove(b));
    // a1 sits below a and is listed twice: deleting must free each element
    // once and leave the root without a dangling child.
    list.Clear(TRUE);
    EXPECT_EQ(list.GetSize(), 0);
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChild(0), b);
}

TEST(ElementTree, DuplicateIsDeep)
{
    auto root = SearchTree();
    // The cast holds because SearchTree makes the second child of A, A2, a CElemTestLeaf.
    auto* leaf = static_cast<CElemTestLeaf*>(root->GetChild(0)->GetChild(1));
    leaf->ref = root->GetChild(0)->GetChild(0); // A2 refers to its sibling A1
    CMElement* a = root->GetChild(0);
    CMElement newOwner("new", nullptr, 3);

    // The copy gets newOwner as its owner but is held by the caller. newOwner is declared before
    // it and so is still there when the copy is freed.
    std::unique_ptr<CMElement> copy(a->Duplicate(&newOwner));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), a);
    EXPECT_EQ(copy->GetOwner(), &newOwner);
    EXPECT_EQ(copy->GetName(), "A");
    EXPECT_EQ(copy->GetKind(), 5);
    ASSERT_EQ(copy->GetChildCount(), 2);
    EXPECT_NE(copy->GetChild(0), a->GetChild(0));
    EXPECT_EQ(copy->GetChild(0)->GetOwner(), copy.get());
    auto* leafCopy = dynamic_cast<CElemTestLeaf*>(copy->GetChild(1));
    ASSERT_NE(leafCopy, nullptr);
    EXPECT_EQ(leafCopy->value, 1.0);
    // The reference inside the subtree now points into the copy.
    EXPECT_EQ(leafCopy->ref, copy->GetChild(0));

    // Changes in the copy must not reach the original, so one name and one value are changed and
    // the old ones checked.
    copy->GetChild(0)->SetName("changed");
    leafCopy->value = 9.0;
    EXPECT_EQ(a->GetChild(0)->GetName(), "A1");
    EXPECT_EQ(leaf->value, 1.0);
    // The source tree has neither lost nor gained an element through the copy.
    EXPECT_EQ(root->GetAllChildCount(), 7);

    // A whole tree with three levels.
    std::unique_ptr<CMElement> full(root->Duplicate());
    EXPECT_EQ(full->GetAllChildCount(), 7);
    EXPECT_EQ(full->GetOwner(), nullptr);
    EXPECT_EQ(full->GetChild(1)->GetChild(0)->GetChild(0)->GetName(), "deep");
}

TEST(ElementArchive, SmallTreeHasTheExpectedBytes)
{
    CMElement root("R", nullptr, 1);
    root.AddChild(new CMElement("a", nullptr, 2));
    root.AddChild(new CMElement("b", nullptr, -1));
    // An element is its name, its kind as a signed 32-bit number and its child count in 16 bits,
    // followed by the children. The class name is written once; later elements refer to it by
    // number 1. Classes and objects share the numbering: the class is 1, R is 2 and a is 3.
    const QByteArray expected = Bytes()
                                    .newClass(1, "CMElement")
                                    .str("R").i32(1).u16(2)
                                    .classRef(1).str("a").i32(2).u16(0)
                                    .classRef(1).str("b").i32(-1).u16(0);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&root); }), expected);

    // Reads the bytes built by hand and not those just written, so reading is checked on its own.
    Load(expected, [](CArchive& ar) {
        auto read = ar.ReadOwned<CMElement>();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetName(), "R");
        EXPECT_EQ(read->GetKind(), 1);
        ASSERT_EQ(read->GetChildCount(), 2);
        EXPECT_EQ(read->GetChild(1)->GetName(), "b");
        EXPECT_EQ(read->GetChild(1)->GetKind(), -1);
        EXPECT_EQ(read->GetChild(1)->GetOwner(), read.get());
    });
}

TEST(ElementArchive, MixedClassesAndRepeatedReferenceRoundTrip)
{
    // root -> [x (leaf, refers to y), y -> [z (leaf, refers to x)]]
    CMElement root("root", nullptr, 0);
    auto* x = new CElemTestLeaf("x", nullptr, 11, 0.25);
    root.AddChild(x);
    auto* y = new CMElement("y", nullptr, 12);
    root.AddChild(y);
    auto* z = new CElemTestLeaf("z", nullptr, 13, -3.5);
    y->AddChild(z);
    x->ref = y; // y is first written inside x, then referenced as root's child
    // x is still being written when z refers to it: the root writes x, x writes y through ref, y
    // writes its child z. The reference works only because an object gets its number before its
    // fields are written.
    z->ref = x;

    const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(&root); });
    Load(bytes, [](CArchive& ar) {
        auto read = ar.ReadOwned<CMElement>();
        ASSERT_EQ(read->GetChildCount(), 2);
        auto* rx = dynamic_cast<CElemTestLeaf*>(read->GetChild(0));
        ASSERT_NE(rx, nullptr);
        CMElement* ry = read->GetChild(1);
        // Checks the exact class: y must not come back as the leaf class in which it was first
        // met.
        EXPECT_EQ(typeid(*ry), typeid(CMElement));
        EXPECT_EQ(ry->GetName(), "y");
        // y is read inside x, yet its owner must be the root, because ref does not own and only
        // the child list sets the owner.
        EXPECT_EQ(ry->GetOwner(), read.get());
        auto* rz = dynamic_cast<CElemTestLeaf*>(ry->GetChild(0));
        ASSERT_NE(rz, nullptr);
        EXPECT_EQ(rx->value, 0.25);
        EXPECT_EQ(rz->value, -3.5);
        EXPECT_EQ(rz->GetKind(), 13);
        EXPECT_EQ(rx->ref, ry);
        EXPECT_EQ(rz->ref, rx);
        // Three elements below the root, x, y and z: repeated references added no copies.
        EXPECT_EQ(read->GetAllChildCount(), 3);
    });
}

TEST(ElementArchive, RefusesAnElementTwiceInTheTree)
{
    // The root's second child refers back to its first child (object 3), or
    // the root's child refers back to the root itself (object 2).
    const QByteArray twice = Bytes()
                                 .newClass(1, "CMElement")
                                 .str("R").i32(1).u16(2)
                                 .classRef(1).str("a").i32(2).u16(0)
                                 .u16(3);
    // The single child is the number 2, the root itself. Accepting it would make the root its own
    // child.
    const QByteArray cycle = Bytes().newClass(1, "CMElement").str("R").i32(1).u16(1).u16(2);
    // The number 0 stands for a null object, which is refused as a child.
    const QByteArray nullChild = Bytes().newClass(1, "CMElement").str("R").i32(1).u16(1).u16(0);
    for (const QByteArray& bytes : {twice, cycle, nullChild}) {
        Load(bytes, [](CArchive& ar) { EXPECT_THROW(ar.ReadOwned<CMElement>(), CArchiveException); }, false);
    }
    // A child count larger than the bytes that follow.
    const QByteArray tooMany = Bytes().newClass(1, "CMElement").str("R").i32(1).u16(500);
    // 500 children are announced but no byte follows, so reading must end with an exception and
    // not with a partly filled tree.
    Load(tooMany, [](CArchive& ar) { EXPECT_THROW(ar.ReadOwned<CMElement>(), CArchiveException); }, false);
}

TEST(ElementArchive, MessageIdStepsProgressOncePerStoredElement)
{
    testing_support::TestEnvironment env;
    auto root = SearchTree();
    // The message number is static and applies to every element stored, so it is set only around
    // this one call and put back to 0 directly after.
    CMElement::sm_messageID = Msg::ProgressStep;
    Store([&](CArchive& ar) { ar.WriteObject(root.get()); });
    CMElement::sm_messageID = 0;
    // One step for the root and one for each of the 7 elements below it.
    EXPECT_EQ(env.progress().Steps(), 8);
    const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(root.get()); });
    Load(bytes, [](CArchive& ar) { ar.ReadOwned<CMElement>(); });
    // Neither storing nor loading with message number 0 adds a step, so the count stays at 8.
    EXPECT_EQ(env.progress().Steps(), 8);
}
