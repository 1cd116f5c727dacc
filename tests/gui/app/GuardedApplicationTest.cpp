// The program's event delivery: an exception that leaves a widget's own
// event handling, or a slot run from an event, is reported and the
// delivery goes on; the window that threw is still there.
#include "gui/app/GuardedApplication.h"

#include "platform/Exceptions.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QEvent::Type kThrowEvent = static_cast<QEvent::Type>(QEvent::User + 77);

// A widget whose own event handling throws for one event type.
class ThrowingWidget : public QWidget {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == kThrowEvent)
            throw std::runtime_error("widget broke");
        return QWidget::event(e);
    }
};

} // namespace

TEST(GuardedDelivery, AnExceptionFromAnEventOrASlotIsReportedAndTheWindowStays)
{
    testing_support::TestEnvironment env;
    ThrowingWidget widget;
    QEvent event(kThrowEvent);
    bool handled = false;
    EXPECT_NO_THROW(handled = DeliverGuarded([&] { return QApplication::instance()->notify(&widget, &event); }));
    EXPECT_TRUE(handled);

    // A slot run by a timer's event.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [] { throw CException(QStringLiteral("the slot broke")); });
    timer.start(60000);
    QTimerEvent own(timer.timerId());
    EXPECT_NO_THROW(DeliverGuarded([&] { return QApplication::instance()->notify(&timer, &own); }));

    ASSERT_EQ(env.ui().Calls().size(), 2u);
    EXPECT_EQ(env.ui().Calls()[0].text, QStringLiteral("An unexpected error occurred."));
    EXPECT_EQ(env.ui().Calls()[0].detail, QStringLiteral("widget broke"));
    EXPECT_EQ(env.ui().Calls()[1].text, QStringLiteral("the slot broke"));
    EXPECT_TRUE(widget.isWindow());
}
