// The late-bound client against stand-in services on the session bus: the
// argument block, calls by name with their conversions and errors, the
// MARLO client, a PELTRA history copied into history entries, the running
// name of an interactive instance and the database check of a DAQ project.
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/DatabaseLimitCheck.h"
#include "core/office/DispatchClient.h"
#include "core/office/DispatchWire.h"
#include "core/project/AutomationServer.h"
#include "core/project/ProjectHistory.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Progress.h"
#include "platform/ScopedHook.h"
#include "support/FakeMarlo.h"
#include "support/SharedDemo.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A macro and not a function, because GTEST_SKIP returns from the function it stands in. Used in
// SetUp it makes Google Test leave out the test body as well.
#define REQUIRE_BUS()                                                                  \
    if (!HasSessionBus())                                                              \
    GTEST_SKIP() << "no D-Bus session bus: the automation calls cannot be tried here"

// With n arguments, argument i lies in slot n - 1 - i: of three, argument 0 is in slot 2 and
// argument 2 in slot 0. Arguments() turns this round and gives the order of the call.
TEST(DispParams, ArgumentsFillTheSlotsInReverseOrder)
{
    CDispParams p(3);
    p.SetLong(0, 10);
    p.SetString(1, QStringLiteral("b"));
    p.SetDouble(2, 2.5);
    EXPECT_EQ(p.Slot(2).vt, VT_I4);
    EXPECT_EQ(p.Slot(2).value.toInt(), 10);
    EXPECT_EQ(p.Slot(1).vt, VT_BSTR);
    EXPECT_EQ(p.Slot(0).vt, VT_R8);
    EXPECT_EQ(p.Arguments(), (QVariantList{10, QStringLiteral("b"), 2.5}));

    // Automation knows only -1 for true, so every nonzero input has to be stored as -1: 5 and -7
    // both become -1, and 0 stays 0.
    const struct {
        BOOL in;
        int stored;
    } bools[] = {{5, -1}, {1, -1}, {0, 0}, {-7, -1}};
    CDispParams b(1);
    for (const auto& c : bools) {
        b.SetBool(0, c.in);
        EXPECT_EQ(b.Slot(0).vt, VT_BOOL);
        EXPECT_EQ(b.Slot(0).value.toInt(), c.stored) << c.in;
    }
    // Growing keeps what was there at the front.
    CDispParams g(1);
    g.SetLong(0, 4);
    // The slots keep their place, which shifts the meaning of what was set: 4 was argument 0 of
    // one and is now argument 1 of two, because slot 1 belongs to argument 0. Set the count before
    // filling the block.
    g.SetCount(2);
    EXPECT_EQ(g.Slot(0).value.toInt(), 4);
    EXPECT_EQ(g.Slot(1).vt, VT_EMPTY);
}

// Each test runs in its own process and all share one session bus: the
// stand-in service takes a name of this process only.
QString SampleServiceName()
{
    return QStringLiteral("com.orvanne.test.Sample.p%1").arg(QCoreApplication::applicationPid());
}

// Puts one object named Sample on the session bus and connects a client to it by service name. Its
// members cover a number, a flag, an argument count, a reference to itself and a method that
// throws.
class LateBound : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_BUS();
        service = std::make_unique<FakeBusService>(SampleServiceName(), [](auto& owned) {
            // The handlers for Self and IsSelf capture the raw address of the object. It stays
            // valid when the pointer is moved into owned, since the move passes on ownership and
            // leaves the object in place.
            auto o = std::make_unique<FakeObject>("Sample");
            o->Property("Count", [](const QVariantList&) { return QVariant(42); })
                .Property("Flag", [](const QVariantList&) { return QVariant(true); })
                .Property("Width", [](const QVariantList& a) { return QVariant(a.size()); })
                .Property("Self", [self = o.get()](const QVariantList&) { return DispObjectValue(self); })
                .Method("IsSelf", [self = o.get()](const QVariantList& a) { return QVariant(DispObjectOf(a.value(0)) == self); })
                .Method("Refuse", [](const QVariantList&) -> QVariant {
                    throw COleDispatchException(7, 0, 0, 2, QStringLiteral("refused here"));
                });
            // Taken before the move, after which o is null. The returned pointer names the object
            // a client gets first, while owned keeps it alive.
            CDispatchObject* root = o.get();
            owned.push_back(std::move(o));
            return root;
        });
        ASSERT_TRUE(service->ok());
        // Comes after the service is known to be up, as the client finds the object by the name
        // the service has taken.
        ASSERT_TRUE(client.CreateDispatch(SampleServiceName()));
    }
    // Declared ahead of the client, so the client is destroyed first, while the service still
    // exists.
    std::unique_ptr<FakeBusService> service;
    CDispatch client;
};

TEST_F(LateBound, UnknownMembersReadAsNothingAndNumbersConvert)
{
    // Written in lower case on purpose: the lookup of a member name ignores case, as the next line
    // finds the same member as "Count".
    EXPECT_EQ(client.GetPropertyLong("count"), 42);
    EXPECT_EQ(client.GetPropertyString("Count"), QStringLiteral("42"));
    EXPECT_EQ(client.GetPropertyDouble("Count"), 42.0);
    EXPECT_EQ(client.GetPropertyBool("Flag"), TRUE);
    // A true flag read as a number is -1, the automation value, and not 1.
    EXPECT_EQ(client.GetPropertyLong("Flag"), -1);
    // An unknown name is no error for the typed reads: each gives the empty value of its type,
    // that is 0, FALSE, an empty string or a null object.
    EXPECT_EQ(client.GetDispID("Missing"), DISPID_UNKNOWN);
    EXPECT_EQ(client.GetPropertyLong("Missing"), 0);
    EXPECT_EQ(client.GetPropertyBool("Missing"), FALSE);
    EXPECT_TRUE(client.GetPropertyString("Missing").isEmpty());
    EXPECT_TRUE(client.GetPropertyDispatch("Missing").IsNull());
    CDispatch none;
    EXPECT_EQ(none.GetPropertyLong("Count"), 0) << "no object: nothing is called";
}

TEST_F(LateBound, AnObjectArgumentReachesTheCalleeAsThatObject)
{
    // The reference makes the full round: the service hands out the object, the client passes its
    // path back as an argument, and the service compares the address it resolves with its own.
    CDispatch self = client.GetPropertyDispatch("Self");
    ASSERT_FALSE(self.IsNull());
    CDispParams p(1);
    p.SetDispatch(0, self.GetPath());
    EXPECT_TRUE(client.CallMethodBool("IsSelf", &p));
    // An empty path stands for no object, so the callee does not see itself and answers false.
    p.SetDispatch(0, QString());
    EXPECT_FALSE(client.CallMethodBool("IsSelf", &p)) << "a null reference";
}

TEST_F(LateBound, OnlyAPropertyWriteNamesItsArgument)
{
    // One block serves all three calls. The write comes last because it leaves the property-put
    // mark in the block, which the two checks for an empty list must not find.
    CDispParams p(1);
    p.SetLong(0, 3);
    client.GetPropertyLong("Width", &p);
    EXPECT_TRUE(p.NamedArgs().empty());
    client.CallMethod("Width", &p);
    EXPECT_TRUE(p.NamedArgs().empty());
    // The mark is checked after the catch, so the test holds even though the write itself is
    // refused.
    try {
        client.SetProperty("Width", &p);
    } catch (const CException&) {
        // The stand-in's property is read-only; the block was made all the same.
    }
    EXPECT_EQ(p.NamedArgs(), (std::vector<long>{DISPID_PROPERTYPUT}));
}

TEST_F(LateBound, TheCalleesRefusalComesBackAsTheSameException)
{
    try {
        client.CallMethod("Refuse");
        FAIL() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetCode(), 7);
        EXPECT_EQ(e.GetArgPosition(), 2);
        EXPECT_EQ(e.Message(), QStringLiteral("refused here"));
    }
    // A read-only property refuses the write with the read-only exception.
    CDispParams p(1);
    p.SetLong(0, 1);
    try {
        client.SetProperty("Count", &p);
        FAIL() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetCode(), kDispReadOnlyCode);
    }
}

// A peer that takes calls and never answers them.
class HungPeer : public LateBound {
protected:
    void SetUp() override
    {
        LateBound::SetUp();
        // The base SetUp returns on a skip or a fatal failure, but only from itself; without this
        // check the call below would go to a client that was never connected.
        if (IsSkipped() || HasFatalFailure())
            return;
        // One answered call before the hang shows that the later failures come from the silence of
        // the peer and not from a bad connection.
        ASSERT_EQ(client.GetPropertyLong("Count"), 42) << "the peer answers until it hangs";
    }
    void TearDown() override
    {
        m_waitView.Restore();
        // The service ends before the calls it left open: they are dropped.
        service.reset();
    }
    // Without a wait view nobody can cancel, which leaves the time limit as the only way out of a
    // call. The cancel test installs its own view on top of this.
    CScopedHook m_waitView = InstallHook(&CDispatch::SetWaitView, nullptr);
};

// A wait window that is cancelled as soon as it is open.
struct CancellingWait : IDispatchWait {
    void Begin(const QString& service) override { begun.push_back(service); }
    // Reports a cancel from the first Begin on and never goes back, so one object also cancels all
    // waits that follow.
    bool IsCancelled() override { return !begun.empty(); }
    void End() override { ++ended; }
    std::vector<QString> begun;
    // Counted so that a test can see whether each opened window was closed again, also when the
    // call ended with an exception.
    int ended = 0;
};

TEST_F(HungPeer, ACallWithoutAnswerFailsAtItsLimitWhileTimersGoOn)
{
    // Short, since both passes of the loop wait for the whole 1.5 seconds.
    const CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, 1500);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // Fires every 10 ms, which leaves room for many ticks within the limit; the test asks for one
    // only, so a slow machine does not fail it.
    timer.start(10);
    // First only the call hangs, then the name lookup before it as well.
    for (const bool namesToo : {false, true}) {
        service->StopAnswering(namesToo);
        // Reset for each pass, or the ticks of the first would hide an event loop that stood still
        // in the second.
        ticks = 0;
        try {
            client.GetPropertyLong("Count");
            FAIL() << namesToo << ": no exception";
        } catch (const COleException& e) {
            // Both ways of hanging must look alike to the caller: the same code and the same text
            // with the name of the service.
            EXPECT_EQ(e.GetSCode(), RPC_E_TIMEOUT) << namesToo;
            EXPECT_EQ(e.Message().toStdString(), QStringLiteral("No answer from %1.").arg(SampleServiceName()).toStdString());
        }
        EXPECT_GT(ticks, 0) << namesToo << ": the event loop ran while the call waited";
    }
}

TEST_F(HungPeer, CancellingTheWaitWindowEndsTheCall)
{
    // The limit only stops a broken test; the cancel ends the wait.
    const CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, 120000);
    // Only the call hangs; the name lookup before it is still answered.
    service->StopAnswering(false);
    CancellingWait wait;
    const CScopedHook waitView = InstallHook(&CDispatch::SetWaitView, &wait);
    QElapsedTimer clock;
    clock.start();
    try {
        client.GetPropertyString("Count");
        FAIL() << "no exception";
    } catch (const COleException& e) {
        EXPECT_EQ(e.GetSCode(), RPC_E_CALL_CANCELED);
        EXPECT_EQ(e.Message().toStdString(), QStringLiteral("The call to %1 was cancelled.").arg(SampleServiceName()).toStdString());
    }
    // The bound of 60 seconds lies well below the limit of 120, so a wait that ran into the limit
    // cannot pass for a cancelled one.
    EXPECT_LT(clock.elapsed(), 60000) << "the cancel, not the limit, ended the wait";
    // Exactly one window for the whole call, opened with the service name and closed once.
    EXPECT_EQ(wait.begun, (std::vector<QString>{SampleServiceName()}));
    EXPECT_EQ(wait.ended, 1);
}

TEST(MarloClient, WithoutMarloNothingIsAvailable)
{
    REQUIRE_BUS();
    const CScopedHook realMarlo = InstallHook(CMARLOWrapper::SetProgId, QString());
    CMARLOWrapper marlo;
    EXPECT_FALSE(marlo.Create()) << "MARLO is not part of this system";
    // Without the application two errors are possible. Calls to the application itself report code
    // 1, while calls that need an open project report code 2, although the application is missing
    // for them as well.
    const struct {
        std::function<void()> call;
        int code;
        const char* text;
    } cases[] = {
        {[&] { marlo.SetVisible(TRUE); }, 1, "ZU_COM:Application not available"},
        {[&] { marlo.GetVersion(); }, 1, "ZU_COM:Application not available"},
        {[&] { marlo.GetCommonName(0); }, 2, "ZU_COM:Project not available"},
        {[&] { marlo.GetMinPvValue(0, 100.0, FALSE); }, 2, "ZU_COM:Project not available"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // ADD_FAILURE instead of FAIL, so that the remaining cases are still tried.
            ADD_FAILURE() << "no exception: " << c.text;
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.text));
        }
    }
    // Must return without an exception although nothing was ever created.
    marlo.Terminate();
}

TEST(MarloClient, OpensAFileAsksForLimitsAndQuitsWithoutEndingAProcess)
{
    REQUIRE_BUS();
    auto state = std::make_shared<FakeMarloState>();
    state->commonNames = {QStringLiteral("Roof"), QStringLiteral("Door")};
    auto fake = StartFakeMarlo(state);
    ASSERT_TRUE(fake->ok());
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(QStringLiteral("limits.db"));
    QFile(db).open(QIODevice::WriteOnly);

    CMARLOWrapper marlo;
    ASSERT_TRUE(marlo.Create());
    EXPECT_TRUE(marlo.Create()) << "a second create keeps the object";
    EXPECT_EQ(marlo.GetVersion(), QStringLiteral("1.1.1 build(0041)"));
    EXPECT_FALSE(marlo.IsVisible()) << "the member name MARLO does not have reads FALSE";
    marlo.SetVisible(FALSE);
    EXPECT_FALSE(marlo.OpenFile(db + QStringLiteral(".missing")));
    ASSERT_TRUE(marlo.OpenFile(db));
    EXPECT_EQ(marlo.GetCommonNameCount(), 2);
    EXPECT_EQ(marlo.GetCommonName(1), QStringLiteral("Door"));
    // The reverse of GetCommonName: index 1 gives "Door" and "Door" gives index 1.
    EXPECT_EQ(marlo.SearchCommonNameIndex(QStringLiteral("Door")), 1);
    EXPECT_EQ(marlo.GetMinPvValue(1, 250.0, FALSE), 1250.0);
    EXPECT_EQ(marlo.GetMaxPvValue(1, 250.0, FALSE), 1500.0);
    marlo.Terminate();
    // Terminate closes the files and quits, each exactly once, and leaves the client without an
    // application object.
    EXPECT_EQ(state->closeAllCalls.load(), 1);
    EXPECT_EQ(state->quitCalls.load(), 1);
    EXPECT_TRUE(marlo.Application().IsNull());
    // The stand-in reports process 1 as its own: nothing acted on it (this
    // test would not go on otherwise), and the objects are released.
    EXPECT_THROW(marlo.GetCommonName(0), COleDispatchException);
}

TEST(ProjectHistoryFromPeltra, ThreeLevelsGiveThreeLevels)
{
    REQUIRE_BUS();
    FakeBusService peltra(QStringLiteral("com.orvanne.test.Peltra"), [](auto& owned) {
        // Head, child, grandchild.
        CDispatchObject* below = nullptr;
        // Built from the bottom up, because each object's Child handler captures the pointer to
        // the level below at the moment it is registered. The lowest level captures null and so
        // reports no children.
        for (int level = 2; level >= 0; --level) {
            auto o = std::make_unique<FakeObject>("History");
            const QString app = level == 0 ? QStringLiteral("PELTRA") : QStringLiteral("TRA %1").arg(level);
            // The ID becomes the kind of the history entry: the head at level 0 has kind 1, the
            // grandchild at level 2 has kind 3.
            o->Property("ID", [level](const QVariantList&) { return QVariant(level + 1); })
                .Property("AppName", [app](const QVariantList&) { return QVariant(app); })
                .Property("AppVersion", [](const QVariantList&) { return QVariant(QStringLiteral("2.0")); })
                .Property("PathName", [level](const QVariantList&) { return QVariant(QStringLiteral("/m/level%1.mdl").arg(level)); })
                // 2000-01-01 12:00 local time.
                .Property("CreationDate", [](const QVariantList&) { return QVariant(36526.5); })
                .Property("ModifiedDate", [](const QVariantList&) { return QVariant(36527.0); })
                .Property("TRAModelName", [](const QVariantList&) { return QVariant(QStringLiteral("Body")); })
                .Property("Note", [](const QVariantList&) { return QVariant(QString()); })
                .Property("ChildCount", [below](const QVariantList&) { return QVariant(below ? 1 : 0); })
                .Property("Child", [below](const QVariantList&) { return DispObjectValue(below); });
            // Set only after the handlers were registered, so an object refers to the one below
            // and not to itself. After the last pass this is the head, which the service then
            // offers.
            below = o.get();
            owned.push_back(std::move(o));
        }
        return below;
    });
    ASSERT_TRUE(peltra.ok());
    CDispatch head;
    ASSERT_TRUE(head.CreateDispatch(QStringLiteral("com.orvanne.test.Peltra")));
    CProjectHistory entry;
    entry.LoadFromDispatch(head);
    EXPECT_EQ(entry.GetName(), QStringLiteral("PELTRA"));
    EXPECT_EQ(entry.GetKind(), 1);
    EXPECT_EQ(entry.GetStringProperty(CProjectHistory::kPathName), QStringLiteral("/m/level0.mdl"));
    // Automation dates count days from 30 December 1899, with the time of day as the fraction:
    // 36526 is 1 January 2000 and .5 is noon. The value is local time, so the expected seconds are
    // made from a local date as well.
    EXPECT_EQ(entry.GetLongProperty(CProjectHistory::kCreationDate), QDateTime(QDate(2000, 1, 1), QTime(12, 0)).toSecsSinceEpoch());
    // 36527.0 has no fraction and therefore means midnight at the start of the next day.
    EXPECT_EQ(entry.GetLongProperty(CProjectHistory::kModifiedDate), QDateTime(QDate(2000, 1, 2), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(entry.GetStringProperty(CProjectHistory::kTRAModelName), QStringLiteral("Body"));
    ASSERT_EQ(entry.GetChildCount(), 1);
    auto* child = dynamic_cast<CProjectHistory*>(entry.GetChild(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetName(), QStringLiteral("TRA 1"));
    ASSERT_EQ(child->GetChildCount(), 1);
    auto* grandchild = dynamic_cast<CProjectHistory*>(child->GetChild(0));
    ASSERT_NE(grandchild, nullptr);
    EXPECT_EQ(grandchild->GetKind(), 3);
    EXPECT_EQ(grandchild->GetChildCount(), 0);
}

// A history of PELTRA that claims more entries than a history may hold, or
// nests deeper than it may, is refused and leaves the entry as it was; a
// claimed child count beyond the bound is refused before any child is asked
// for. One object stands for every entry: "Child" gives the object itself.
TEST(ProjectHistoryFromPeltra, ChildCountsAndDepthsBeyondTheBoundsAreRefused)
{
    REQUIRE_BUS();
    // The handlers below read and count here while the test sets new numbers between the loads, so
    // one running service plays all the histories.
    struct Shared {
        std::atomic<int> childCount{0};
        std::atomic<int> levels{0};     // "ChildCount" answers 1 this many times, then 0
        std::atomic<int> childCalls{0};
    };
    auto shared = std::make_shared<Shared>();
    FakeBusService peltra(QStringLiteral("com.orvanne.test.PeltraBounds"), [shared](auto& owned) {
        auto o = std::make_unique<FakeObject>("History");
        CDispatchObject* self = o.get();
        o->Property("ID", [](const QVariantList&) { return QVariant(3); })
            .Property("AppName", [](const QVariantList&) { return QVariant(QStringLiteral("PELTRA")); })
            .Property("AppVersion", [](const QVariantList&) { return QVariant(QStringLiteral("2.0")); })
            .Property("PathName", [](const QVariantList&) { return QVariant(QStringLiteral("/m/a.mdl")); })
            .Property("CreationDate", [](const QVariantList&) { return QVariant(36526.5); })
            .Property("ModifiedDate", [](const QVariantList&) { return QVariant(36527.0); })
            .Property("TRAModelName", [](const QVariantList&) { return QVariant(QString()); })
            .Property("Note", [](const QVariantList&) { return QVariant(QString()); })
            .Property("ChildCount", [shared](const QVariantList&) {
                // Uses up levels first and falls back to childCount when they are spent. With
                // levels at 2 and childCount at 0 the answers are 1, 1, 0, which makes a chain of
                // three entries.
                if (shared->levels > 0)
                    return QVariant(shared->levels-- > 0 ? 1 : 0);
                return QVariant(shared->childCount.load());
            })
            .Property("Child", [shared, self](const QVariantList&) {
                // Counts the requests, which is how the test sees that a refusal came before the
                // first child was fetched.
                ++shared->childCalls;
                return DispObjectValue(self);
            });
        owned.push_back(std::move(o));
        return self;
    });
    ASSERT_TRUE(peltra.ok());
    CDispatch head;
    ASSERT_TRUE(head.CreateDispatch(QStringLiteral("com.orvanne.test.PeltraBounds")));
    // Checks all that a load would replace: name, kind, children and path. A load that filled in
    // the entry before knowing that the whole history is acceptable would fail here.
    auto expectUnchanged = [](const CProjectHistory& entry) {
        EXPECT_EQ(entry.GetName(), QStringLiteral("kept"));
        EXPECT_EQ(entry.GetKind(), CProjectHistory::kOriginThisProgram);
        EXPECT_EQ(entry.GetChildCount(), 0);
        EXPECT_TRUE(entry.GetStringProperty(CProjectHistory::kPathName).isEmpty());
    };

    // More children than the whole history may hold.
    shared->childCount = CProjectHistory::kMaxDispatchEntries + 1;
    CProjectHistory wide(QStringLiteral("kept"), CProjectHistory::kOriginThisProgram, nullptr);
    ASSERT_FALSE(wide.LoadFromDispatch(head));
    expectUnchanged(wide);
    EXPECT_EQ(shared->childCalls.load(), 0);
    // The largest 32-bit integer. Adding the entries read so far to such a count would overflow,
    // so the bound has to hold without relying on that sum.
    shared->childCount = 2147483647;
    ASSERT_FALSE(wide.LoadFromDispatch(head));
    expectUnchanged(wide);
    EXPECT_EQ(shared->childCalls.load(), 0);

    // Deeper than a history may nest (an object that is its own child).
    shared->childCount = 0;
    shared->levels = CProjectHistory::kMaxDispatchDepth + 10;
    CProjectHistory deep(QStringLiteral("kept"), CProjectHistory::kOriginThisProgram, nullptr);
    EXPECT_FALSE(deep.LoadFromDispatch(head));
    expectUnchanged(deep);

    // Nesting to the bound is read, level by level.
    shared->levels = CProjectHistory::kMaxDispatchDepth - 1;
    CProjectHistory fits(QStringLiteral("kept"), CProjectHistory::kOriginThisProgram, nullptr);
    ASSERT_TRUE(fits.LoadFromDispatch(head));
    // Starts at 1 for the entry itself and adds one for each single child on the way down, so the
    // result is the number of levels.
    int depth = 1;
    for (const CMElement* e = &fits; e->GetChildCount() == 1; e = e->GetChild(0))
        ++depth;
    EXPECT_EQ(depth, CProjectHistory::kMaxDispatchDepth);
    EXPECT_EQ(fits.GetName(), QStringLiteral("PELTRA"));
}

// Dates outside the automation range (years 100 to 9999), NaN and infinity
// among them, give time 0.
TEST(ProjectHistoryFromPeltra, DatesOutsideTheAutomationRangeGiveTimeZero)
{
    REQUIRE_BUS();
    // The two dates fail in different ways. NaN compares false with everything, so a test for too
    // small or too large alone would let it through; 1e300 is a proper number far beyond the year
    // 9999 and beyond any integer type.
    FakeBusService peltra(QStringLiteral("com.orvanne.test.PeltraDates"), [](auto& owned) {
        auto o = std::make_unique<FakeObject>("History");
        o->Property("ID", [](const QVariantList&) { return QVariant(3); })
            .Property("AppName", [](const QVariantList&) { return QVariant(QStringLiteral("PELTRA")); })
            .Property("AppVersion", [](const QVariantList&) { return QVariant(QString()); })
            .Property("PathName", [](const QVariantList&) { return QVariant(QString()); })
            .Property("TRAModelName", [](const QVariantList&) { return QVariant(QString()); })
            .Property("Note", [](const QVariantList&) { return QVariant(QString()); })
            .Property("CreationDate", [](const QVariantList&) { return QVariant(std::numeric_limits<double>::quiet_NaN()); })
            .Property("ModifiedDate", [](const QVariantList&) { return QVariant(1e300); })
            .Property("ChildCount", [](const QVariantList&) { return QVariant(0); });
        CDispatchObject* self = o.get();
        owned.push_back(std::move(o));
        return self;
    });
    ASSERT_TRUE(peltra.ok());
    CDispatch head;
    ASSERT_TRUE(head.CreateDispatch(QStringLiteral("com.orvanne.test.PeltraDates")));
    CProjectHistory entry;
    // A bad date does not spoil the history: the load succeeds and only the date is set to 0.
    ASSERT_TRUE(entry.LoadFromDispatch(head));
    EXPECT_EQ(entry.GetLongProperty(CProjectHistory::kCreationDate), 0);
    EXPECT_EQ(entry.GetLongProperty(CProjectHistory::kModifiedDate), 0);
}

TEST(RunningObject, ASecondInteractiveInstanceLeavesTheNameToTheFirst)
{
    REQUIRE_BUS();
    // Two separate connections of this process play two running instances, because the bus assigns
    // the ownership of a name to a connection.
    QDBusConnection a = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running-a"));
    QDBusConnection b = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running-b"));
    {
        // The servers live in an inner block, so they are destroyed before their connections are
        // closed.
        CAutomationServer first(AppProxyHost{}, a);
        CAutomationServer second(AppProxyHost{}, b);
        ASSERT_TRUE(first.RegisterRunningObject());
        // The second server must neither take the name from the first nor be queued for it; it is
        // told at once that it failed and can try again later.
        EXPECT_FALSE(second.RegisterRunningObject());
        EXPECT_TRUE(first.RevokeRunningObject());
        EXPECT_TRUE(second.RegisterRunningObject()) << "free again once the first gave it back";
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("running-a"));
    QDBusConnection::disconnectFromBus(QStringLiteral("running-b"));
}

// A revocation that the bus refuses (the name is no longer this server's)
// says so.
TEST(RunningObject, AFailedRevocationIsReported)
{
    REQUIRE_BUS();
    // Collects the messages shown to the user, which are counted below.
    TestEnvironment env;
    QDBusConnection c = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running-c"));
    {
        CAutomationServer server(AppProxyHost{}, c);
        ASSERT_TRUE(server.RegisterRunningObject());
        // Takes the name away without the server's knowledge. It has to go through the server's
        // own connection, as only the owner of a name can release it.
        ASSERT_TRUE(c.interface()->unregisterService(QString::fromLatin1(CAutomationServer::kRunningName)).value());
        EXPECT_FALSE(server.RevokeRunningObject());
        ASSERT_EQ(env.ui().Messages().size(), 1u);
        EXPECT_EQ(env.ui().Messages()[0], QStringLiteral("Failed to RevokeActiveObejct()"));
        // The failed attempt also ended the server's claim to the name. A second call therefore
        // has nothing to do, succeeds and shows no further message.
        EXPECT_TRUE(server.RevokeRunningObject()) << "nothing left to give back";
        EXPECT_EQ(env.ui().Messages().size(), 1u);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("running-c"));
}

// ---------------------------------------------------------------- database check

class DatabaseCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_BUS();
        state = std::make_shared<FakeMarloState>();
        fake = StartFakeMarlo(state);
        ASSERT_TRUE(fake->ok());
        // The demo shared by the tests: the check changes the document in
        // memory only, which TearDown checks.
        const QString path = testing_support::SharedDemo().path;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        daq = doc.GetProject()->GetDaqProject(0);
        ASSERT_NE(daq, nullptr);
        db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
        QFile(db).open(QIODevice::WriteOnly);
        daq->SetDBCheckFile(db);
        // Every model subsystem maps onto common name 1 ("Floor").
        state->commonNames = {QStringLiteral("Roof"), QStringLiteral("Floor")};
        const CZuSubsystemTable* table = doc.GetProject()->GetModelSubsystemTable();
        ASSERT_NE(table, nullptr);
        // One entry per subsystem of the model, all with index 1, so the table's count fixes the
        // length of the list.
        daq->SetDBCheckItems(std::vector<std::int32_t>(static_cast<size_t>(table->GetCount()), 1));
        // Together with the check RPM of 3000 this sets the window in which a row is looked for:
        // from 2950 up to but not including 3050.
        daq->GetDAQConfig()->SetRpmStep(50);
        daq->SetDBCheckRpm(3000.0);
        // Replaces the way the check gets at MARLO. The first function returns the fixture's
        // client with the file open, or null and a failed status; the second ends it. Both capture
        // this, so the hook has to be taken back before the fixture goes.
        hooks.Install(CDatabaseLimitCheck::SetMarloAccess, CDatabaseLimitCheck::MarloAccess{[this](const QString& p, BOOL visible, CoreStatus& status) -> CMARLOWrapper* {
                                                 if (!marlo.Create()) {
                                                     status = CoreStatus::Failed();
                                                     return nullptr;
                                                 }
                                                 marlo.SetVisible(visible);
                                                 if (!marlo.OpenFile(p)) {
                                                     status = CoreStatus::Failed();
                                                     return nullptr;
                                                 }
                                                 return &marlo;
                                             },
                                             [this] { marlo.Terminate(); }});
        CDAQExperiment* e = FirstExperiment();
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->GetFirstSubsystemRpmFunc(), nullptr);
    }
    // Google Test also calls this after a skipped or failed SetUp, when the document may never
    // have been opened. The hooks go first; the shared file is compared last, after the document
    // has been closed without saving.
    void TearDown() override
    {
        hooks.RestoreAll();
        doc.OnCloseDocument();
        testing_support::ExpectSharedDemoAsMade();
    }
    // Passes over children that are no experiment groups and over empty groups, then returns the
    // first child of the first group left. The result is null if there is no such group or if that
    // child is of another class.
    CDAQExperiment* FirstExperiment() const
    {
        for (int i = 0; i < daq->GetChildCount(); ++i) {
            if (auto* g = dynamic_cast<CVARNOExp*>(daq->GetChild(i)); g && g->GetChildCount() > 0)
                return dynamic_cast<CDAQExperiment*>(g->GetChild(0));
        }
        return nullptr;
    }
    // Looks for the check's function under the name derived from the experiment's first subsystem.
    // It returns the first match, or null, and stores the number of matches in count so that a
    // test can notice a second function.
    CMultiVectorFunction* ResultOf(CDAQExperiment* e, int* count = nullptr) const
    {
        CMElementList found;
        e->Find(CDatabaseLimitCheck::CheckFunctionName(e->GetFirstSubsystemName()), found, TRUE);
        if (count)
            *count = found.GetSize();
        return found.GetSize() > 0 ? dynamic_cast<CMultiVectorFunction*>(found[0]) : nullptr;
    }
    // The first row whose RPM lies in [rpm - step, rpm + step).
    static int MatchingRow(const CZuRpmFunc& f, double rpm, int step)
    {
        // With 3000 and a step of 50, rows at 2950 and at 3000 both qualify and the one at 2950 is
        // taken; a row at exactly 3050 does not qualify. The result is -1 when no row fits, which
        // the caller has to check.
        for (int r = 0; r < f.GetRpmCount(); ++r) {
            if (f.GetRpm(r) >= rpm - step && f.GetRpm(r) < rpm + step)
                return r;
        }
        return -1;
    }

    TestEnvironment env;
    std::shared_ptr<FakeMarloState> state;
    std::unique_ptr<FakeBusService> fake;
    // Declared after fake, so the client is destroyed before the service it talks to.
    CMARLOWrapper marlo;
    CVARNODoc doc;
    // Borrowed from doc, and no longer to be used once the document is closed in TearDown.
    CDaqProject* daq = nullptr;
    QString db;
    CHookInstallations hooks;
};

TEST_F(DatabaseCheck, StoresCurrentValuesAndTheDatabaseLimitsOnceAndRewritesThem)
{
    CDAQExperiment* e = FirstExperiment();
    CZuRpmFunc* measured = e->GetFirstSubsystemRpmFunc();
    // A range of 0 means no averaging, so the column "Current" must equal the matching row
    // exactly.
    daq->SetDBCheckValue(0.0);
    CDatabaseLimitCheck check;
    EXPECT_TRUE(check.Run(*daq).ok());
    check.Close();
    EXPECT_EQ(state->quitCalls.load(), 1) << "MARLO is ended after the run";

    int count = 0;
    CMultiVectorFunction* result = ResultOf(e, &count);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(result->GetKind(), CDatabaseLimitCheck::kKind);
    // The result is turned round against the measured function: each frequency becomes a row, and
    // the three columns hold the current value, the minimum and the maximum.
    ASSERT_EQ(result->GetDataCount(), measured->GetFreqCount());
    EXPECT_EQ(result->GetSubsystem(0), QStringLiteral("Current"));
    EXPECT_EQ(result->GetSubsystem(2), QStringLiteral("Max(Database)"));
    const int row = MatchingRow(*measured, 3000.0, 50);
    ASSERT_GE(row, 0);
    EXPECT_GE(measured->GetRpm(row), 2950.0);
    EXPECT_LT(measured->GetRpm(row), 3050.0);
    for (int k = 0; k < result->GetDataCount(); ++k) {
        const double f = measured->GetFreq(k);
        EXPECT_EQ(result->DataIndex(k), f);
        EXPECT_EQ(result->DataValue(k, 0), measured->DataValue(row, k));
        EXPECT_EQ(result->DataValue(k, 1), 1000.0 + f);
        EXPECT_EQ(result->DataValue(k, 2), 1000.0 + 2.0 * f);
    }

    // Range 100 with step 50 averages five rows; a second run rewrites.
    daq->SetDBCheckValue(100.0);
    CDatabaseLimitCheck again;
    EXPECT_TRUE(again.Run(*daq).ok());
    again.Close();
    // The same object as after the first run: the second run writes new values into the existing
    // function.
    ASSERT_EQ(ResultOf(e, &count), result);
    EXPECT_EQ(count, 1) << "no second function";
    EXPECT_EQ(measured->GetAverageWidth(), 2);
    // Functions of these four kinds are averaged as root mean square, all others as a plain mean.
    const bool rms = measured->GetKind() == 64 || measured->GetKind() == 66 || measured->GetKind() == 87 || measured->GetKind() == 103;
    for (int k = 0; k < result->GetDataCount(); ++k) {
        double expected = 0.0;
        // If the five rows do not all exist, nothing is averaged and 0 is expected. For row = 1
        // the range would start at -1, so the value is 0 even though four rows are there.
        if (row - 2 >= 0 && row + 2 < measured->GetRpmCount()) {
            double acc = 0;
            int n = 0;
            for (int r = row - 2; r <= row + 2; ++r) {
                const double v = measured->DataValue(r, k);
                // Values of zero or below count neither in the sum nor in the number of rows. From
                // 3, 0 and 4 the mean is 7 / 2 = 3.5 and the root mean square is sqrt(25 / 2),
                // about 3.54.
                if (v > 0) {
                    acc += rms ? v * v : v;
                    ++n;
                }
            }
            expected = n == 0 ? 0.0 : (rms ? std::sqrt(acc / n) : acc / n);
        }
        // The tolerance is relative for values above 1 and a fixed 1e-9 below, so an expected 0
        // does not demand an exact match.
        EXPECT_NEAR(result->DataValue(k, 0), expected, 1e-9 * std::max(1.0, std::abs(expected))) << k;
    }
}

// A cancel at the start, in the middle or before the last group puts every
// value back: the stored project is byte for byte as before, with no check
// function added; a first check's functions keep their values. The last
// step's cancel comes after the last safe point: the check completes.
TEST_F(DatabaseCheck, ACancelledRunChangesNoStoredValue)
{
    // Serializes the whole DAQ project into memory, so that one comparison covers every stored
    // value and any function added or left behind.
    const auto stored = [this] { return Store([this](CArchive& ar) { daq->Serialize(ar); }); };
    // A run sets the average width of the measured functions, as the test above shows. Axis mode
    // and width are therefore collected for each experiment and compared on their own.
    const auto axisState = [this] {
        std::vector<int> modes;
        for (int i = 0; i < daq->GetChildCount(); ++i)
            if (auto* g = dynamic_cast<CVARNOExp*>(daq->GetChild(i)))
                for (int j = 0; j < g->GetChildCount(); ++j)
                    if (auto* e = dynamic_cast<CDAQExperiment*>(g->GetChild(j)); e && e->GetFirstSubsystemRpmFunc()) {
                        modes.push_back(e->GetFirstSubsystemRpmFunc()->GetAxisMode());
                        modes.push_back(e->GetFirstSubsystemRpmFunc()->GetAverageWidth());
                    }
        return modes;
    };
    // The run makes one progress step per child of the DAQ project, whether it is a group or not;
    // the cancel positions below rely on this.
    const int steps = daq->GetChildCount();
    int groups = 0;
    for (int i = 0; i < steps; ++i)
        groups += dynamic_cast<CVARNOExp*>(daq->GetChild(i)) ? 1 : 0;
    ASSERT_GE(groups, 2) << "the middle needs a group before and after it";
    // The first pass starts without check functions and has to end a cancelled run without them.
    // The second pass starts with functions from a complete check, whose values must come back.
    for (const bool checkedBefore : {false, true}) {
        if (checkedBefore) {
            daq->SetDBCheckValue(0.0);
            CDatabaseLimitCheck first;
            ASSERT_TRUE(first.Run(*daq).ok());
            first.Close();
        }
        // The cancelled run averages over a range: its values differ from the first check's.
        daq->SetDBCheckValue(100.0);
        // Taken after the range was set, so a change of that setting cannot be mistaken for
        // something the run left behind.
        const QByteArray before = stored();
        const std::vector<int> axesBefore = axisState();
        // The three runs use the same project one after the other, so each has to restore it
        // completely for the next to start from the same bytes.
        for (const int cancelAfter : {0, 1, steps - 1}) {
            SCOPED_TRACE(testing::Message() << "checked before " << checkedBefore << ", cancel after " << cancelAfter);
            CRecordingProgressSink sink;
            sink.CancelAfter(cancelAfter);
            const CScopedHook scoped = InstallHook(SetProgressSink, &sink);
            CDatabaseLimitCheck check;
            EXPECT_FALSE(check.Run(*daq).ok());
            check.Close();
            EXPECT_TRUE(check.WasCancelled());
            // The run stops at the cancel and makes no further steps while it puts the values
            // back.
            EXPECT_EQ(sink.Steps(), cancelAfter);
            // Compared as a plain condition, so a failure does not print two whole projects.
            EXPECT_TRUE(stored() == before);
            EXPECT_EQ(axisState(), axesBefore);
            if (!checkedBefore) {
                EXPECT_EQ(ResultOf(FirstExperiment()), nullptr);
            }
        }
        CRecordingProgressSink late;
        // The cancel arrives with the last step, when no group is left to skip, so the run has to
        // report success and keep its results.
        late.CancelAfter(steps);
        const CScopedHook scoped = InstallHook(SetProgressSink, &late);
        CDatabaseLimitCheck check;
        EXPECT_TRUE(check.Run(*daq).ok());
        check.Close();
        EXPECT_FALSE(check.WasCancelled());
        EXPECT_NE(ResultOf(FirstExperiment()), nullptr);
        // The bytes differ in both passes: in the first because functions were added, in the
        // second because averaged values replaced those of the first check.
        EXPECT_FALSE(stored() == before);
    }
}

TEST_F(DatabaseCheck, CancellingTheWaitForMarloEndsTheWholeCheck)
{
    CancellingWait wait;
    const CScopedHook waitView = InstallHook(&CDispatch::SetWaitView, &wait);
    // The limit only stops a broken test; the cancel ends the wait.
    const CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, 120000);
    // MARLO starts and opens the file as usual and falls silent only when asked for a limit, so
    // the wait begins in the middle of the run.
    state->hangOnLimits = true;
    CDatabaseLimitCheck check;
    EXPECT_FALSE(check.Run(*daq).ok());
    // A single call that hung shows that the cancel ended the run and not just the question for
    // one experiment.
    EXPECT_EQ(state->hungLimitCalls.load(), 1) << "no further experiment waits for MARLO again";
    EXPECT_EQ(wait.ended, 1);
    // Lifted before Close, which still has to reach MARLO to make it quit.
    state->hangOnLimits = false;
    check.Close();
    EXPECT_EQ(state->quitCalls.load(), 1) << "MARLO is ended after the run";
    EXPECT_TRUE(check.WasCancelled());
    EXPECT_EQ(ResultOf(FirstExperiment()), nullptr) << "what was made so far is put back";
}

TEST_F(DatabaseCheck, WithoutADatabaseFileTheRunFailsAndChangesNothing)
{
    // MARLO itself starts, but its OpenFile refuses the path. The access function then returns
    // null with a failed status, and the run has to stop before it touches an experiment.
    daq->SetDBCheckFile(db + QStringLiteral(".missing"));
    CDatabaseLimitCheck check;
    EXPECT_FALSE(check.Run(*daq).ok());
    check.Close();
    EXPECT_EQ(ResultOf(FirstExperiment()), nullptr);
}

} // namespace

// ---------------------------------------------------------------- server

// Calls reach the server over a private peer-to-peer connection (no bus
// needed), unmarshalled as from the bus. An Invoke whose argument list is
// not an array of variants is answered with a type mismatch; the server
// keeps answering after it.
TEST(AutomationServer, AnArgumentListOfAnotherTypeIsRefused)
{
    QTemporaryDir dir;
    QDBusServer bus(QStringLiteral("unix:tmpdir=") + dir.path());
    ASSERT_TRUE(bus.isConnected());
    std::optional<QDBusConnection> serverSide;
    // Filled in by a signal of the bus server that the event loop delivers, so it is still empty
    // when connectToPeer returns.
    QObject::connect(&bus, &QDBusServer::newConnection, [&](const QDBusConnection& c) { serverSide.emplace(c); });
    QDBusConnection client = QDBusConnection::connectToPeer(bus.address(), QStringLiteral("server-test"));
    QElapsedTimer clock;
    clock.start();
    // Runs the event loop until the server side is there. The limit of 10 seconds turns a lost
    // connection into a failed assertion instead of an endless loop.
    while (!serverSide && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    ASSERT_TRUE(serverSide.has_value());
    CAutomationServer server(AppProxyHost{}, *serverSide);
    ASSERT_TRUE(server.Register());

    auto call = [&](const QString& member, const QVariantList& args) {
        // The service name stays empty, as a direct connection has no bus that could assign names.
        QDBusMessage m = QDBusMessage::createMethodCall(QString(), QStringLiteral("/"), QLatin1String(dispwire::kInterface), member);
        m.setArguments(args);
        // Client and server live in the same thread. BlockWithGui keeps the event loop running
        // during the wait, so the server can answer; a plain block would hold up the very reply it
        // waits for.
        return client.call(m, QDBus::BlockWithGui, 10000);
    };
    // The number of the member is asked for by name, as a client on the bus would do, and not
    // written into the test.
    const QDBusMessage id = call(QStringLiteral("GetIDsOfNames"), {QStringLiteral("GetProcessID")});
    ASSERT_EQ(id.type(), QDBusMessage::ReplyMessage) << id.errorMessage().toStdString();
    const qint32 dispid = id.arguments().value(0).toInt();
    // A reply without arguments would convert to 0 and is caught here too.
    ASSERT_GT(dispid, 0);

    QVariantMap map;
    map.insert(QStringLiteral("a"), QVariant::fromValue(QDBusVariant(1)));
    // An array of doubles and a map. Both are arrays to D-Bus, but their elements are not
    // variants, so the server has to look at the element type and not just for an array.
    const QVariant lists[] = {QVariant::fromValue(QList<double>{1.0, 2.0}), QVariant(map)};
    for (const QVariant& list : lists) {
        const QDBusMessage reply = call(QStringLiteral("Invoke"), {dispid, qint32(1), list});
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << list.typeName();
        EXPECT_EQ(reply.errorName(), QLatin1String(dispwire::kOleError)) << list.typeName();
        // The error text starts with the numeric result code and a semicolon, from which a client
        // can restore the code.
        EXPECT_TRUE(reply.errorMessage().startsWith(QString::number(DISP_E_TYPEMISMATCH) + QLatin1Char(';')))
            << reply.errorMessage().toStdString();
    }
    // The same member, called with an empty list of variants, now succeeds. So it was the type of
    // the list that was refused, and the refusals did not disturb the server.
    const QDBusMessage pid = call(QStringLiteral("Invoke"), {dispid, qint32(1), QVariant(QVariantList())});
    ASSERT_EQ(pid.type(), QDBusMessage::ReplyMessage) << pid.errorMessage().toStdString();
    // The value comes wrapped in a D-Bus variant and has to be unpacked first. The server runs
    // inside the test, so the process ID is the test's own.
    EXPECT_EQ(pid.arguments().value(0).value<QDBusVariant>().variant().toInt(), QCoreApplication::applicationPid());
    QDBusConnection::disconnectFromPeer(QStringLiteral("server-test"));
}
