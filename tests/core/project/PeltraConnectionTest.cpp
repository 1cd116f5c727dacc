// The conversation with PELTRA against a stand-in on the session bus: the
// members in their order with their arguments, the history it reports, and
// the counts, items and histories of a PELTRA that are refused.
#include "core/project/PeltraConnection.h"
#include "core/project/ProjectHistory.h"
#include "platform/ScopedHook.h"
#include "support/FakePeltra.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Drives CPeltraConnection through whole conversations with a fake PELTRA on the session bus, and
// judges it by what it returns and by the calls the fake logs. The fixture makes an empty project
// file and a state object; Start() puts the fake on the bus, and the test and the fake then share
// that state, the test setting replies and reading back calls. A connection is closed by
// destroying it, so tests hold it in an inner block wherever they check what closing did. Without
// a session bus the macro below returns from SetUp, and googletest then runs no test body.
#define REQUIRE_BUS()                                                                  \
    if (!HasSessionBus())                                                              \
    GTEST_SKIP() << "no D-Bus session bus: the automation calls cannot be tried here"

class PeltraConversation : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_BUS();
        projectFile = QDir(env.tempPath()).filePath(QStringLiteral("engine.ppj"));
        QFile f(projectFile);
        // The file stays empty, but it has to exist: Open gives no connection for a path where no
        // file stands.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        state->modelSource = TestDataPath("/models/small_car.xml");
        state->hybridSource = TestDataPath("/models/small_car.dat");
    }
    // Kept apart from SetUp so that a test can first change the state, or try Open while no fake
    // is running.
    void Start()
    {
        fake = StartFakePeltra(state);
        ASSERT_TRUE(fake->ok());
    }

    TestEnvironment env;
    // Shared with the fake and declared before it, so the call log and the counters can still be
    // read after fake.reset().
    std::shared_ptr<FakePeltraState> state = std::make_shared<FakePeltraState>();
    std::unique_ptr<FakeBusService> fake;
    QString projectFile;
};

TEST_F(PeltraConversation, OpensReadsExportsAndClosesMemberByMember)
{
    Start();
    const QString out = env.tempPath();
    {
        std::unique_ptr<CPeltraConnection> peltra = CPeltraConnection::Open(projectFile);
        ASSERT_NE(peltra, nullptr);
        EXPECT_EQ(peltra->HybridModelNames(), (QStringList{QStringLiteral("Hybrid A"), QStringLiteral("Hybrid B")}));
        ASSERT_TRUE(peltra->SelectAnalyticalModel());
        EXPECT_EQ(peltra->ModelFileType(), 1);
        ASSERT_TRUE(peltra->ExportAnalyticalModel(out + QStringLiteral("/m.dat")));
        // Hybrid indexes count from 0, so 1 is "Hybrid B". The export asks for item 1 a second
        // time, which is why that entry stands twice in the expected log.
        ASSERT_TRUE(peltra->ExportHybridModel(1, out + QStringLiteral("/h.txt")));
        // Two names were read, so 0 and 1 are the valid indexes; 2 is the first one past the end.
        EXPECT_FALSE(peltra->ExportHybridModel(2, out + QStringLiteral("/x.txt"))) << "beyond the models read";
        EXPECT_FALSE(peltra->ExportHybridModel(-1, out + QStringLiteral("/x.txt")));

        // The history: PELTRA's head with the older TRA entry below it.
        std::unique_ptr<CProjectHistory> history = peltra->TakeHistory();
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->GetName(), QStringLiteral("PELTRA"));
        EXPECT_EQ(history->GetKind(), CProjectHistory::kOriginPELTRA);
        EXPECT_EQ(history->GetStringProperty(CProjectHistory::kPathName), QStringLiteral("/peltra/engine.ppj"));
        // This QDateTime constructor takes local time, so the expected seconds depend on the time
        // zone of the machine.
        EXPECT_EQ(history->GetLongProperty(CProjectHistory::kCreationDate),
                  QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)).toSecsSinceEpoch());
        ASSERT_EQ(history->GetChildCount(), 1);
        auto* older = dynamic_cast<CProjectHistory*>(history->GetChild(0));
        ASSERT_NE(older, nullptr);
        EXPECT_EQ(older->GetOwner(), history.get());
        EXPECT_EQ(older->GetStringProperty(CProjectHistory::kTRAModelName), QStringLiteral("Body in white"));
        // TakeHistory hands its object over to the caller, so a second call has nothing left to
        // give.
        EXPECT_TRUE(peltra->TakeHistory() == nullptr) << "taken once";
        EXPECT_EQ(state->closeCalls.load(), 0);
    }
    // The item index of the refused exports never reached PELTRA; the
    // project file is closed when the connection goes.
    EXPECT_EQ(state->Calls(), (QStringList{QStringLiteral("OpenProjectFile engine.ppj"), QStringLiteral("HSEAModelData.Item 0"),
                                           QStringLiteral("HSEAModelData.Item 1"), QStringLiteral("ASEAModelData"),
                                           QStringLiteral("ModelFileType"), QStringLiteral("ExportData m.dat analytical 0"),
                                           QStringLiteral("HSEAModelData.Item 1"), QStringLiteral("ExportData h.txt hybrid 1 0"),
                                           QStringLiteral("Close")}));
    // PELTRA wrote what it was asked to.
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/m.xml")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/m.dat")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/h.txt")));
}

TEST_F(PeltraConversation, NoServiceNoFileAndNoProjectGiveNoConnection)
{
    // The process id in the name keeps it apart from the names used by other test processes
    // running at the same time.
    const CScopedHook nobody = InstallHook(CPeltraConnection::SetProgId,
                                           QStringLiteral("PELTRA.Application.nobody%1").arg(QCoreApplication::applicationPid()));
    EXPECT_TRUE(CPeltraConnection::Open(projectFile) == nullptr) << "no PELTRA on the bus";
    Start();
    EXPECT_TRUE(CPeltraConnection::Open(QString()) == nullptr);
    EXPECT_TRUE(CPeltraConnection::Open(projectFile + QStringLiteral(".missing")) == nullptr);
    EXPECT_EQ(state->closeCalls.load(), 0) << "nothing was opened";
}

// Counts a PELTRA reports that cannot be right, or are beyond what a project
// holds, give no models; no item is asked for them.
TEST_F(PeltraConversation, HybridCountsBeyondTheBoundsGiveNoModels)
{
    // names is both the number of models expected and the number of item calls expected. The
    // maximum plus 1 is the first count refused for its size; the last case, one model, shows that
    // a good count still gets through.
    const struct {
        int count;
        int names;
    } cases[] = {{-1, 0}, {CPeltraConnection::kMaxHybridModels + 1, 0}, {INT_MAX, 0}, {0, 0}, {1, 1}};
    Start();
    for (const auto& c : cases) {
        state->hybridCount = c.count;
        std::unique_ptr<CPeltraConnection> peltra = CPeltraConnection::Open(projectFile);
        ASSERT_NE(peltra, nullptr);
        // The log grows over all the rounds, so only the difference counts. It is taken after
        // Open, leaving the opening call out: a count of 1 must add one entry, a count of -1 none.
        const QStringList before = state->Calls();
        EXPECT_EQ(peltra->HybridModelNames().size(), c.names) << c.count;
        EXPECT_EQ(state->Calls().size() - before.size(), c.names) << c.count << ": the items asked for";
        EXPECT_EQ(peltra->ExportHybridModel(0, env.tempPath() + QStringLiteral("/h.txt")), c.names > 0) << c.count;
    }
}

TEST_F(PeltraConversation, AnAnalyticalCountOfZeroOrLessHasNoModel)
{
    Start();
    for (const int count : {0, -4}) {
        state->analyticalCount = count;
        std::unique_ptr<CPeltraConnection> peltra = CPeltraConnection::Open(projectFile);
        ASSERT_NE(peltra, nullptr);
        EXPECT_FALSE(peltra->SelectAnalyticalModel()) << count;
        EXPECT_FALSE(peltra->ExportAnalyticalModel(env.tempPath() + QStringLiteral("/m.dat"))) << count;
    }
    // Logged exports carry their arguments, as in "ExportData m.dat analytical 0".
    // QStringList::contains compares whole entries, so the log is joined to search for a part of
    // one.
    EXPECT_FALSE(state->Calls().join(QLatin1Char('\n')).contains(QStringLiteral("ExportData")));
}

// A history deeper or wider than a history may be refuses the connection;
// the project file that was opened is closed again.
TEST_F(PeltraConversation, HistoriesBeyondTheBoundsRefuseTheConnection)
{
    // The two limits differ at their edge: a depth of exactly kMaxDispatchDepth still connects,
    // while a width of exactly kMaxDispatchEntries is already refused.
    const struct {
        int depth;
        int width;
        bool connects;
    } cases[] = {{CProjectHistory::kMaxDispatchDepth + 1, -1, false},
                 {0, CProjectHistory::kMaxDispatchEntries, false},
                 {CProjectHistory::kMaxDispatchDepth, -1, true},
                 {0, 3, true}};
    for (const auto& c : cases) {
        state->historyDepth = c.depth;
        state->historyWidth = c.width;
        // The state outlives each round's fake, so the counter is set back to make every round
        // expect exactly 1.
        state->closeCalls = 0;
        Start();
        {
            std::unique_ptr<CPeltraConnection> peltra = CPeltraConnection::Open(projectFile);
            EXPECT_EQ(peltra != nullptr, c.connects) << c.depth << " " << c.width;
        }
        // One close either way: a refused connection has closed the file by the time Open returns
        // null, an accepted one closes it as the block ends.
        EXPECT_EQ(state->closeCalls.load(), 1) << c.depth << " " << c.width;
        fake.reset();
    }
}

TEST_F(PeltraConversation, AProjectWithoutHistoryConnectsWithoutOne)
{
    state->withHistory = false;
    Start();
    std::unique_ptr<CPeltraConnection> peltra = CPeltraConnection::Open(projectFile);
    ASSERT_NE(peltra, nullptr);
    EXPECT_TRUE(peltra->TakeHistory() == nullptr);
}

// A PELTRA that stops answering is given up at the call's limit, and is
// asked nothing more afterwards, not even to close the file.
TEST_F(PeltraConversation, APeltraThatStopsAnsweringIsAskedNothingMore)
{
    Start();
    CScopedHook waitView = InstallHook(&CDispatch::SetWaitView, nullptr);
    CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, 1500);
    {
        std::unique_ptr<CPeltraConnection> peltra = CPeltraConnection::Open(projectFile);
        ASSERT_NE(peltra, nullptr);
        ASSERT_TRUE(peltra->SelectAnalyticalModel());
        // Set only after the model was selected, so the export is the first call left unanswered.
        state->hangOnExport = true;
        EXPECT_FALSE(peltra->ExportAnalyticalModel(env.tempPath() + QStringLiteral("/m.dat")));
        EXPECT_FALSE(peltra->IsAnswering());
        // The fake reports type 1 when asked, as the first test shows; -1 is the answer given
        // without a call.
        EXPECT_EQ(peltra->ModelFileType(), -1) << "not asked";
    }
    timeout.Restore();
    waitView.Restore();
    state->hangOnExport = false;
    fake.reset();
    EXPECT_EQ(state->closeCalls.load(), 0);
    EXPECT_FALSE(state->Calls().contains(QStringLiteral("ModelFileType")));
}

} // namespace
