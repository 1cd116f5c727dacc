// Hook installations: each puts back what was there before it, once, and a
// list of them goes in the reverse order of installation.
#include "platform/ScopedHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A hook slot with the setter shape of the libraries' hooks; it records
// every value it is given.
std::string g_hook;
std::vector<std::string> g_given;

std::string SetHook(std::string value)
{
    g_given.push_back(value);
    return std::exchange(g_hook, std::move(value));
}

struct HookSlot : ::testing::Test {
    void SetUp() override
    {
        g_hook = "none";
        g_given.clear();
    }
};

} // namespace

TEST_F(HookSlot, InstallationsOfOneHookGoingInReverseOrderLeaveTheFirstValue)
{
    {
        CHookInstallations hooks;
        hooks.Install(SetHook, std::string("a"));
        hooks.Install(SetHook, std::string("b"));
        hooks.Install(SetHook, std::string("c"));
        EXPECT_EQ(g_hook, "c");
    }
    EXPECT_EQ(g_hook, "none");
    // Installed a, b, c; put back b, a, none.
    EXPECT_EQ(g_given, (std::vector<std::string>{"a", "b", "c", "b", "a", "none"}));
}

TEST_F(HookSlot, AMovedInstallationRestoresOnceWhereItEndsUp)
{
    CScopedHook outer;
    {
        CScopedHook inner = InstallHook(SetHook, std::string("x"));
        outer = std::move(inner);
        EXPECT_FALSE(inner.IsActive());
    }
    EXPECT_EQ(g_hook, "x");
    outer.Restore();
    outer.Restore();
    EXPECT_EQ(g_hook, "none");
    EXPECT_EQ(g_given, (std::vector<std::string>{"x", "none"}));
}

TEST_F(HookSlot, ListsJoinInOrderAndAListWithoutAKeeperStaysInstalled)
{
    {
        CHookInstallations all;
        all.Install(SetHook, std::string("first"));
        CHookInstallations feature;
        feature.Install(SetHook, std::string("second"));
        feature.MoveTo(&all);
        EXPECT_TRUE(feature.IsEmpty());
        EXPECT_EQ(all.Count(), 2u);
    }
    EXPECT_EQ(g_hook, "none");
    EXPECT_EQ(g_given, (std::vector<std::string>{"first", "second", "first", "none"}));

    {
        CHookInstallations forGood;
        forGood.Install(SetHook, std::string("kept"));
        forGood.MoveTo(nullptr);
    }
    EXPECT_EQ(g_hook, "kept");
}
