// Hook installations: each puts back what was there before it, once, and a
// list of them goes in the reverse order of installation.
#include "platform/HookProbe.h"
#include "platform/ScopedHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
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

TEST_F(HookSlot, AReplacedInstallationLeavesTheNewHookAndThenTheFirstValue)
{
    {
        CScopedHook hook = InstallHook(SetHook, std::string("a"));
        hook.Replace(SetHook, std::string("b"));
        EXPECT_EQ(g_hook, "b");
        EXPECT_TRUE(hook.IsActive());
    }
    EXPECT_EQ(g_hook, "none");
    // a installed, put back (none), b installed, put back (none).
    EXPECT_EQ(g_given, (std::vector<std::string>{"a", "none", "b", "none"}));
}

// Assigning a new installation over one that still stands would put back
// what the old one replaced after the new hook went in, undoing it: the
// assignment refuses, the new installation goes (the old hook is back in
// use) and the standing one stays as it was.
TEST_F(HookSlot, AssigningOverAStandingInstallationIsRefusedAndLeavesItStanding)
{
    CScopedHook hook = InstallHook(SetHook, std::string("a"));
    EXPECT_THROW(hook = InstallHook(SetHook, std::string("b")), std::logic_error);
    EXPECT_EQ(g_hook, "a");
    EXPECT_TRUE(hook.IsActive());
    hook.Restore();
    EXPECT_EQ(g_hook, "none");
    EXPECT_EQ(g_given, (std::vector<std::string>{"a", "b", "a", "none"}));
    // Over one that has gone, an assignment takes the new installation.
    hook = InstallHook(SetHook, std::string("c"));
    EXPECT_EQ(g_hook, "c");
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

namespace {

using Call = std::function<int()>;
Call g_call;
Call SetCall(Call c) { return std::exchange(g_call, std::move(c)); }

// A set of functions: a hook without a comparison.
struct CallSet {
    Call first, second;
};
CallSet g_callSet;
CallSet SetCallSet(CallSet s) { return std::exchange(g_callSet, std::move(s)); }

struct Target {
    virtual ~Target() = default;
};
Target* g_target = nullptr;
Target* SetTarget(Target* t) { return std::exchange(g_target, t); }

// Counts the objects alive.
struct Counted : Target {
    explicit Counted(int& alive) : m_alive(alive) { ++m_alive; }
    ~Counted() override { --m_alive; }
    int& m_alive;
};

// Installs the same function twice (the same lambda in one place).
CScopedHook InstallReturning(int n)
{
    return InstallHook(SetCall, [n] { return n; });
}

} // namespace

// Each installation tells whether its own value is in use and whether the
// one before it is: two installations of the same function are told apart.
TEST(HookProbe, TellsItsOwnFunctionFromTheSameFunctionInstalledBefore)
{
    CScopedHook first = InstallReturning(1);
    CScopedHook second = InstallReturning(2);
    ASSERT_TRUE(first.Probe() && second.Probe());
    EXPECT_EQ(g_call(), 2);
    EXPECT_TRUE(second.Probe()->IsInstalledInUse());
    EXPECT_FALSE(second.Probe()->IsBeforeInUse());
    EXPECT_FALSE(first.Probe()->IsInstalledInUse());
    EXPECT_EQ(g_call(), 2) << "asking leaves the hook as it was";
    second.Restore();
    EXPECT_EQ(g_call(), 1);
    EXPECT_TRUE(second.Probe()->IsBeforeInUse());
    EXPECT_FALSE(second.Probe()->IsInstalledInUse());
    EXPECT_TRUE(first.Probe()->IsInstalledInUse());
    first.Restore();
    EXPECT_FALSE(g_call);
    EXPECT_TRUE(first.Probe()->IsBeforeInUse());
}

TEST(HookProbe, AnEmptyFunctionIsInstalledAsNone)
{
    CScopedHook some = InstallReturning(3);
    {
        CScopedHook none = InstallHook(SetCall, Call());
        EXPECT_FALSE(g_call);
        EXPECT_TRUE(none.Probe()->IsInstalledInUse());
    }
    EXPECT_EQ(g_call(), 3);
}

// A released installation stays in use, whatever the kind of hook; the
// check finds it.
TEST(HookProbe, AReleasedInstallationOfEveryKindIsFoundStillInUse)
{
    // Released objects stay to the end of the process.
    static int alive = 0;
    CScopedHook call = InstallReturning(4);
    CScopedHook set = InstallHook(SetCallSet, CallSet{[] { return 5; }, nullptr});
    CScopedHook owned = InstallHook(SetTarget, std::make_unique<Counted>(alive));
    CScopedHook listener = KeepInstalled(std::make_unique<Counted>(alive));
    EXPECT_EQ(alive, 2);
    std::vector<std::shared_ptr<const CHookProbe>> probes{call.Probe(), set.Probe(), owned.Probe(), listener.Probe()};
    for (const auto& p : probes) {
        EXPECT_TRUE(p->IsInstalledInUse());
        EXPECT_FALSE(p->IsBeforeInUse());
    }
    call.Release();
    set.Release();
    owned.Release();
    listener.Release();
    EXPECT_EQ(alive, 2) << "what a released installation keeps stays";
    ASSERT_NE(g_target, nullptr);
    for (const auto& p : probes) {
        EXPECT_TRUE(p->IsInstalledInUse());
        EXPECT_FALSE(p->IsBeforeInUse());
    }
    SetCall(nullptr);
    SetCallSet({});
    SetTarget(nullptr);
}

// What an installation owns goes after the hook before is back; a listener
// kept goes with its installation.
TEST(HookProbe, OwnedObjectsGoWithTheirInstallation)
{
    int alive = 0;
    Target before;
    SetTarget(&before);
    {
        CHookInstallations hooks;
        hooks.Install(SetTarget, std::make_unique<Counted>(alive));
        hooks.Keep(std::make_unique<Counted>(alive));
        hooks.Install(SetCallSet, CallSet{[] { return 6; }, [] { return 7; }});
        const auto probes = hooks.Probes();
        ASSERT_EQ(probes.size(), 3u);
        EXPECT_EQ(alive, 2);
        EXPECT_NE(g_target, &before);
        EXPECT_EQ(g_callSet.second(), 7);
        hooks.RestoreAll();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(g_target, &before);
        EXPECT_FALSE(g_callSet.first);
        for (const auto& p : probes) {
            EXPECT_FALSE(p->IsInstalledInUse());
            EXPECT_TRUE(p->IsBeforeInUse());
        }
    }
    SetTarget(nullptr);
}
