// Work handed over to run once no question or dialog waits for its answer.
#include "gui/ui/AfterQuestions.h"

#include "platform/ScopedHook.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A message box whose event loop runs while it waits, as the program's
// does: what it is given to do while open is done then.
class OpenWhileAsked : public CRecordingUiSink {
public:
    int MessageBox(const QString& text, const QString& caption, UINT type) override
    {
        if (whileOpen)
            std::exchange(whileOpen, {})();
        QCoreApplication::processEvents();
        return CRecordingUiSink::MessageBox(text, caption, type);
    }
    std::function<void()> whileOpen;
};

} // namespace

TEST(AfterQuestions, WorkRunsAtOnceWhenNothingWaits)
{
    QObject context;
    bool ran = false;
    EXPECT_FALSE(QuestionOrDialogWaits());
    RunWhenNothingWaits(&context, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

// Handed over under an open question, the work waits until it has been
// answered, and runs in the order it was handed over; work whose context
// went meanwhile does not run.
TEST(AfterQuestions, WorkHandedOverUnderAQuestionRunsAfterItInOrder)
{
    OpenWhileAsked sink;
    const CScopedHook hook = InstallHook(SetUiSink, static_cast<IUiSink*>(&sink));
    QObject context;
    auto gone = std::make_unique<QObject>();
    std::vector<QString> done;
    bool waitedDuring = false;
    sink.whileOpen = [&] {
        waitedDuring = QuestionOrDialogWaits();
        RunWhenNothingWaits(&context, [&] { done.push_back(QStringLiteral("first")); });
        RunWhenNothingWaits(gone.get(), [&] { done.push_back(QStringLiteral("of a context that went")); });
        RunWhenNothingWaits(&context, [&] { done.push_back(QStringLiteral("second")); });
        QCoreApplication::processEvents();
        done.push_back(QStringLiteral("question still open"));
    };
    AfxMessageBox(QStringLiteral("Go on?"), MB_YESNO | MB_ICONQUESTION);
    gone.reset();
    // Nothing waits any more, but the work handed over before runs first:
    // this one goes after it.
    RunWhenNothingWaits(&context, [&] { done.push_back(QStringLiteral("third")); });
    EXPECT_TRUE(waitedDuring);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.size() >= 4; }, 60000));
    EXPECT_EQ(done, (std::vector<QString>{QStringLiteral("question still open"), QStringLiteral("first"),
                                          QStringLiteral("second"), QStringLiteral("third")}));
}

// Work handed over under a question whose context went before the answer
// never runs, and holds nothing back: once the question is answered, work
// handed over runs at once, before the event loop looks at the waiting
// work again.
TEST(AfterQuestions, WorkOfAContextThatWentHoldsNothingBack)
{
    OpenWhileAsked sink;
    const CScopedHook hook = InstallHook(SetUiSink, static_cast<IUiSink*>(&sink));
    auto gone = std::make_unique<QObject>();
    bool goneRan = false;
    sink.whileOpen = [&] { RunWhenNothingWaits(gone.get(), [&] { goneRan = true; }); };
    AfxMessageBox(QStringLiteral("Go on?"), MB_YESNO | MB_ICONQUESTION);
    gone.reset();
    ASSERT_FALSE(QuestionOrDialogWaits());
    QObject context;
    bool ran = false;
    RunWhenNothingWaits(&context, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(goneRan);
}

// A modal dialog that is shown waits for its answer too.
TEST(AfterQuestions, AModalDialogShownIsWaitedFor)
{
    QObject context;
    bool ran = false;
    {
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        EXPECT_TRUE(QuestionOrDialogWaits());
        RunWhenNothingWaits(&context, [&] { ran = true; });
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran);
        dialog.hide();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 60000));
}
