// The status a core operation gives its caller, and how the caller shows it.
#include "platform/CoreStatus.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <variant>

namespace {

TEST(CoreStatusTest, DoneAndFailedWithoutMessageShowNothing)
{
    testing_support::TestEnvironment env;
    const CoreStatus done;
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(done.id(), 0u);
    EXPECT_TRUE(done.Text().isEmpty());
    // Cancelled, or told already.
    const CoreStatus cancelled = CoreStatus::Failed();
    EXPECT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.id(), 0u);
    EXPECT_TRUE(cancelled.Text().isEmpty());

    EXPECT_EQ(ShowStatus(done, MB_YESNO), IDOK);
    EXPECT_EQ(ShowStatus(cancelled, MB_YESNO), IDOK);
    EXPECT_TRUE(env.ui().Calls().empty());
}

TEST(CoreStatusTest, FailureShowsItsMessageWithItsArguments)
{
    testing_support::TestEnvironment env;
    struct Case {
        CoreStatus status;
        QString text;
    } cases[] = {
        {CoreStatus::Failed(7100, {12}), QStringLiteral("There is no model data with the number 12.")},
        {CoreStatus::Failed(7052, {QStringLiteral("/data/car.txt")}),
         QStringLiteral("The model data file could not be read:\n/data/car.txt")},
        {CoreStatus::Failed(6050), QStringLiteral("The band set of the model data does not match the analytical SEA model.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_FALSE(c.status.ok());
        EXPECT_EQ(c.status.Text(), c.text);
        env.ui().Clear();
        EXPECT_EQ(ShowStatus(c.status), IDOK);
        ASSERT_EQ(env.ui().Calls().size(), 1u);
        EXPECT_EQ(env.ui().Calls()[0].text, c.text);
        EXPECT_EQ(env.ui().Calls()[0].caption, ResString(Ids::AppTitle));
        EXPECT_EQ(env.ui().Calls()[0].type, UINT(MB_OK));
    }
    EXPECT_EQ(CoreStatus::Failed(7100, {12}).args(), std::vector<FmtArg>{12});
}

TEST(CoreStatusTest, MessageIsShownAsTheStringIdWouldBe)
{
    testing_support::TestEnvironment env;
    // Without arguments the string stands as it is (a conversion in it is
    // not filled in), and an unknown id names itself.
    const CoreStatus raw = CoreStatus::Failed(7052);
    EXPECT_EQ(raw.Text(), QStringLiteral("The model data file could not be read:\n%s"));
    env.ui().QueueAnswer(IDNO);
    EXPECT_EQ(ShowStatus(raw, MB_YESNO | MB_ICONQUESTION), IDNO);
    ShowStatus(CoreStatus::Failed(59999));
    ASSERT_EQ(env.ui().Messages().size(), 2u);
    EXPECT_EQ(env.ui().Messages()[0], raw.Text());
    EXPECT_EQ(env.ui().Calls()[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(env.ui().Messages()[1], QStringLiteral("Message 59999"));
}

// A failure told in several boxes: the messages come in order, each in the
// box type it carries, else in the one ShowStatus is given; the answer is
// that to the status's own message.
TEST(CoreStatusTest, FollowOnMessagesAreShownInOrderEachInItsBox)
{
    testing_support::TestEnvironment env;
    const UINT exclamation = MB_OK | MB_ICONEXCLAMATION;
    const CoreStatus first = CoreStatus::Failed(7100, {12}).WithBoxType(exclamation);
    const CoreStatus told = first.Then(CoreStatus::Failed(6050)).Then(CoreStatus::Failed(7052, {QStringLiteral("/a")}));
    EXPECT_FALSE(told.ok());
    EXPECT_EQ(told.id(), 7100u);
    EXPECT_EQ(told.Text(), QStringLiteral("There is no model data with the number 12."));
    EXPECT_EQ(told.BoxType(), exclamation);
    ASSERT_EQ(told.FollowOn().size(), 2u);
    EXPECT_EQ(told.FollowOn()[0].id(), 6050u);
    EXPECT_EQ(told.FollowOn()[1].id(), 7052u);

    env.ui().QueueAnswer(IDCANCEL);
    env.ui().QueueAnswer(IDNO);
    env.ui().QueueAnswer(IDNO);
    EXPECT_EQ(ShowStatus(told, MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(env.ui().Calls().size(), 3u);
    EXPECT_EQ(env.ui().Calls()[0].text, QStringLiteral("There is no model data with the number 12."));
    EXPECT_EQ(env.ui().Calls()[0].type, exclamation);
    EXPECT_EQ(env.ui().Calls()[1].text,
              QStringLiteral("The band set of the model data does not match the analytical SEA model."));
    EXPECT_EQ(env.ui().Calls()[1].type, UINT(MB_OKCANCEL));
    EXPECT_EQ(env.ui().Calls()[2].text, QStringLiteral("The model data file could not be read:\n/a"));
    EXPECT_EQ(env.ui().Calls()[2].type, UINT(MB_OKCANCEL));
}

// Follow-ons of a follow-on come after it, in order; a status without a
// message of its own still tells those that follow it, and a failure
// anywhere fails the whole.
TEST(CoreStatusTest, FollowOnsJoinInOrderAndAnyFailureFails)
{
    testing_support::TestEnvironment env;
    const CoreStatus tail = CoreStatus::Failed(6050).Then(CoreStatus::Failed(7100, {3}).WithBoxType(MB_ICONSTOP));
    const CoreStatus told = CoreStatus::Failed().Then(tail);
    EXPECT_FALSE(told.ok());
    EXPECT_EQ(told.id(), 0u);
    ASSERT_EQ(told.FollowOn().size(), 2u);
    EXPECT_TRUE(told.FollowOn()[0].FollowOn().empty());
    EXPECT_EQ(ShowStatus(told), IDOK);
    ASSERT_EQ(env.ui().Calls().size(), 2u);
    EXPECT_EQ(env.ui().Calls()[0].text,
              QStringLiteral("The band set of the model data does not match the analytical SEA model."));
    EXPECT_EQ(env.ui().Calls()[0].type, UINT(MB_OK));
    EXPECT_EQ(env.ui().Calls()[1].text, QStringLiteral("There is no model data with the number 3."));
    EXPECT_EQ(env.ui().Calls()[1].type, UINT(MB_ICONSTOP));

    EXPECT_FALSE(CoreStatus().Then(CoreStatus::Failed()).ok());
    EXPECT_FALSE(CoreStatus::Failed().Then(CoreStatus()).ok());
    EXPECT_TRUE(CoreStatus().Then(CoreStatus()).ok());
}

// A flow that ends well may still have something to tell.
TEST(CoreStatusTest, DoneWithAMessageTellsIt)
{
    testing_support::TestEnvironment env;
    const CoreStatus done = CoreStatus::Done(6050).WithBoxType(MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(done.id(), 6050u);
    EXPECT_EQ(ShowStatus(done), IDOK);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text,
              QStringLiteral("The band set of the model data does not match the analytical SEA model."));
    EXPECT_EQ(env.ui().Calls()[0].type, UINT(MB_OK | MB_ICONINFORMATION));
}

// Messages gathered one by one from a done status: the first becomes the
// status's own, the rest follow in order. A flow that went on after them
// ends done with the same messages, and a detail stands below its message.
TEST(CoreStatusTest, MessagesGatheredFromDoneComeInOrderWithTheirDetail)
{
    testing_support::TestEnvironment env;
    CoreStatus gathered;
    gathered = gathered.Then(CoreStatus::Failed(6050).WithDetail(QStringLiteral("/p/file.vrn")));
    gathered = gathered.Then(CoreStatus::Failed(7100, {3}));
    EXPECT_FALSE(gathered.ok());
    EXPECT_EQ(gathered.id(), 6050u);
    ASSERT_EQ(gathered.FollowOn().size(), 1u);
    const CoreStatus done = gathered.AsDone().Then(CoreStatus::Done(7100, {4}));
    EXPECT_TRUE(done.ok());
    ASSERT_EQ(done.FollowOn().size(), 2u);
    EXPECT_TRUE(done.FollowOn()[0].ok());

    ShowStatus(done);
    ASSERT_EQ(env.ui().Calls().size(), 3u);
    EXPECT_EQ(env.ui().Calls()[0].text,
              QStringLiteral("The band set of the model data does not match the analytical SEA model."));
    EXPECT_EQ(env.ui().Calls()[0].detail, QStringLiteral("/p/file.vrn"));
    EXPECT_EQ(env.ui().Calls()[1].text, QStringLiteral("There is no model data with the number 3."));
    EXPECT_TRUE(env.ui().Calls()[1].detail.isEmpty());
    EXPECT_EQ(env.ui().Calls()[2].text, QStringLiteral("There is no model data with the number 4."));
}

// A status given up while messages are gathered (std::move(told).Then)
// gathers what the copying form gathers: the same messages in the same
// order with their boxes, arguments and details, failed when any failed;
// the status a follow-on is gathered from keeps its own messages.
TEST(CoreStatusTest, GatheringFromAStatusGivenUpTellsWhatCopyingTells)
{
    const CoreStatus withTail =
        CoreStatus::Done(7100, {5}).WithDetail(QStringLiteral("tail")).Then(CoreStatus::Failed(6050).WithBoxType(MB_ICONSTOP));
    const std::vector<CoreStatus> steps = {CoreStatus(), CoreStatus::Done(7100, {1}).WithBoxType(MB_OK),
                                           CoreStatus::Failed(7100, {2}), withTail, CoreStatus::Done(6050)};
    CoreStatus copied;
    CoreStatus moved;
    for (const CoreStatus& step : steps) {
        copied = copied.Then(step);
        moved = std::move(moved).Then(step);
    }
    // Texts without a bundle: the ids, arguments, boxes and details decide.
    const auto describe = [](const CoreStatus& s) {
        std::vector<QString> out;
        const auto one = [&out](const CoreStatus& m) {
            QString args;
            for (const FmtArg& a : m.args())
                args += QLatin1Char(' ') + std::visit([](const auto& v) { return QVariant::fromValue(v).toString(); },
                                                      a.Value());
            out.push_back(QStringLiteral("%1%2 box %3 ok %4 [%5]")
                              .arg(m.id())
                              .arg(args)
                              .arg(m.BoxType(99))
                              .arg(int(m.ok()))
                              .arg(m.Detail()));
        };
        one(s);
        for (const CoreStatus& next : s.FollowOn())
            one(next);
        return out;
    };
    const std::vector<QString> expected = {
        QStringLiteral("7100 1 box 0 ok 0 []"),     QStringLiteral("7100 2 box 99 ok 0 []"),
        QStringLiteral("7100 5 box 99 ok 0 [tail]"), QStringLiteral("6050 box 16 ok 0 []"),
        QStringLiteral("6050 box 99 ok 1 []"),
    };
    EXPECT_EQ(describe(copied), expected);
    EXPECT_EQ(describe(moved), expected);
    EXPECT_FALSE(moved.ok());
    // The follow-on gathered keeps its own tail.
    ASSERT_EQ(withTail.FollowOn().size(), 1u);
    // A status gathered onto itself tells its messages twice.
    CoreStatus twice = CoreStatus::Done(7100, {7}).Then(CoreStatus::Done(6050));
    twice = std::move(twice).Then(twice);
    ASSERT_EQ(twice.FollowOn().size(), 3u);
    EXPECT_EQ(twice.FollowOn()[1].id(), 7100u);
    EXPECT_EQ(twice.FollowOn()[2].id(), 6050u);
}

} // namespace
