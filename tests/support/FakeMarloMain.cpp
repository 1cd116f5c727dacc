// A stand-in MARLO on the session bus for walking the database check in the
// running program by hand:
//
//     fake_marlo [slow milliseconds] [common name ...]
//
// serves "MARLO.Application" until it is ended. Any existing file opens as a
// database with the common names given (default "Roof" and "Floor"); each
// limit asked for answers after the slow milliseconds (default 2000), so
// that the program's wait window comes up. Whenever the calls it has
// answered change, it prints how many databases were opened, how many
// limits were asked for and how often every database was closed.
#include "support/FakeMarlo.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto state = std::make_shared<testing_support::FakeMarloState>();
    bool ok = true;
    const int slow = args.size() > 1 ? args[1].toInt(&ok) : 2000;
    if (!ok || slow < 0) {
        std::fprintf(stderr, "usage: fake_marlo [slow milliseconds] [common name ...]\n");
        return 2;
    }
    state->slowLimitMs = slow;
    state->commonNames = args.size() > 2 ? args.mid(2) : QStringList{QStringLiteral("Roof"), QStringLiteral("Floor")};
    auto service = testing_support::StartFakeMarlo(state, QString::fromLatin1(CMARLOWrapper::kProgId));
    if (!service->ok()) {
        std::fprintf(stderr, "fake_marlo: %s cannot be served on the session bus\n", CMARLOWrapper::kProgId);
        return 1;
    }
    std::printf("fake_marlo: serving %s\n", CMARLOWrapper::kProgId);
    std::fflush(stdout);
    QTimer calls;
    QObject::connect(&calls, &QTimer::timeout, [state, last = QString()]() mutable {
        const QString now = QStringLiteral("opened %1, limits %2, closed all %3")
                                .arg(state->opened.load())
                                .arg(state->limitCalls.load())
                                .arg(state->closeAllCalls.load());
        if (now == last)
            return;
        last = now;
        std::printf("fake_marlo: %s\n", qPrintable(now));
        std::fflush(stdout);
    });
    calls.start(250);
    return app.exec();
}
