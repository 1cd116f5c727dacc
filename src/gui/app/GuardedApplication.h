#pragma once
// The program's QApplication: every event is delivered under the last-resort
// net, so an exception that leaves a handler (a widget's own event handling,
// a menu's enable rule, a slot) is reported and the program goes on with
// the open project as it is, instead of unwinding through the event loop.
#include <QApplication>

#include <functional>

// Runs one delivery; an exception that leaves it is reported
// (ReportEscapedException) and the delivery counts as handled.
bool DeliverGuarded(const std::function<bool()>& deliver) noexcept;

class CGuardedApplication : public QApplication {
public:
    CGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
