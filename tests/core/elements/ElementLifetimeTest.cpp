// The announcement that an element is about to go: every listener hears it,
// an element is announced before its children go, listeners may stop (also
// from inside an announcement), and a window's element is within whatever
// goes above it.
#include "core/elements/ElementLifetime.h"
#include "core/elements/MElement.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Follows the announcements that CMElement objects send out when they are deleted, or that
// AnnounceElementGoing and AnnounceProjectGoing send directly. A CElementGoingListener is told
// from its construction or Listen call until Stop or its own end. The announcement comes while the
// children are still attached, so a listener can look at the subtree. IsWithin then answers
// whether an element it holds goes along with the announced one.
TEST(ElementLifetime, EveryListenerHearsAnElementBeforeItsChildrenGo)
{
    std::vector<const CMElement*> first, second;
    int childrenWhenRootWasAnnounced = -1;
    auto* root = new CMElement(QStringLiteral("Root"), nullptr, 0);
    auto* child = new CMElement(QStringLiteral("Child"), root, 0);
    root->AddChild(child);
    CElementGoingListener a([&](CMElement* e) {
        first.push_back(e);
        if (e == root)
            childrenWhenRootWasAnnounced = root->GetChildCount();
    });
    CElementGoingListener b([&](CMElement* e) { second.push_back(e); });
    // The addresses are copied before the delete and afterwards only compared, never followed.
    const CMElement* rootSeen = root;
    const CMElement* childSeen = child;
    delete root;
    const std::vector<const CMElement*> expected = {rootSeen, childSeen};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    EXPECT_EQ(childrenWhenRootWasAnnounced, 1);
}

TEST(ElementLifetime, AListenerThatStopsIsNotToldAgainAlsoWhenItStopsWhileBeingTold)
{
    CMElement a(QStringLiteral("A"), nullptr, 0);
    CMElement b(QStringLiteral("B"), nullptr, 0);
    int heardByStopper = 0, heardByOther = 0;
    CElementGoingListener stopper;
    // The listener is constructed empty and started here, so that its function can refer to the
    // finished object and stop it from inside.
    stopper.Listen([&](CMElement*) {
        ++heardByStopper;
        stopper.Stop();
    });
    CElementGoingListener other([&](CMElement*) { ++heardByOther; });
    // These calls only announce; a and b stay alive, so the counts come from the announcements
    // alone.
    AnnounceElementGoing(&a);
    AnnounceElementGoing(&b);
    EXPECT_EQ(heardByStopper, 1);
    EXPECT_EQ(heardByOther, 2) << "the listener after the one that stopped is still told";
    {
        CElementGoingListener gone([&](CMElement*) { ++heardByStopper; });
    }
    AnnounceElementGoing(&a);
    EXPECT_EQ(heardByStopper, 1) << "a listener that went is not told";
}

TEST(ElementLifetime, TheProjectGoingIsANullElementThatHoldsEveryElement)
{
    CMElement root(QStringLiteral("Root"), nullptr, 0);
    auto* mid = new CMElement(QStringLiteral("Mid"), &root, 0);
    root.AddChild(mid);
    auto* leaf = new CMElement(QStringLiteral("Leaf"), mid, 0);
    mid->AddChild(leaf);
    CMElement other(QStringLiteral("Other"), nullptr, 0);

    EXPECT_TRUE(IsWithin(leaf, leaf));
    EXPECT_TRUE(IsWithin(leaf, mid));
    EXPECT_TRUE(IsWithin(leaf, &root));
    EXPECT_FALSE(IsWithin(mid, leaf)) << "an element below going leaves its owner shown";
    EXPECT_FALSE(IsWithin(leaf, &other));
    EXPECT_TRUE(IsWithin(leaf, nullptr)) << "the whole project goes";
    // With no element to lose the answer is false, even when the whole project goes.
    EXPECT_FALSE(IsWithin(nullptr, nullptr));

    // The vector is declared before the listener that writes to it, and so outlives it.
    std::vector<const CMElement*> heard;
    CElementGoingListener listener([&](CMElement* e) { heard.push_back(e); });
    AnnounceProjectGoing();
    AnnounceElementGoing(nullptr);
    EXPECT_EQ(heard, (std::vector<const CMElement*>{nullptr})) << "a null element is announced only as the project";
}

} // namespace
