// A stand-in PELTRA on the session bus for walking the model import in the
// running program by hand:
//
//     fake_peltra [model file [model data text [hybrid model names]]]
//
// serves "PELTRA.Application" until it is ended. Any existing file opens as
// a PELTRA project with a history, one analytical model (the model file and
// the ".dat" beside it; default the small car model of tests/data) and the
// hybrid models (names separated by commas, an empty text for none;
// default two), which export the model data text (default: one written
// from the model file, as the demo project writes its own; "-" for it).
// FAKE_PELTRA_HANG=open or =export makes that call never answer;
// FAKE_PELTRA_ANALYTICAL gives the analytical model count (0: none).
#include "core/project/DemoProjectMaker.h"
#include "support/FakePeltra.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto state = std::make_shared<testing_support::FakePeltraState>();
    state->modelSource = args.size() > 1 ? args[1] : testing_support::TestDataPath("/models/small_car.xml");
    QTemporaryDir work;
    if (args.size() > 3)
        state->hybridNames = args[3].split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (args.size() > 2 && args[2] != QStringLiteral("-")) {
        state->hybridSource = args[2];
    } else {
        state->hybridSource = work.filePath(QStringLiteral("hybrid.txt"));
        if (const CoreStatus written = demo::WriteModelDataFile(state->modelSource, state->hybridSource,
                                                                demo::PlanRunUp(state->modelSource).sources);
            !written.ok()) {
            std::fprintf(stderr, "fake_peltra: %s gives no model data text %s %s\n", qPrintable(state->modelSource),
                         qPrintable(written.Text()), qPrintable(written.Detail()));
            return 1;
        }
    }
    const QString hang = qEnvironmentVariable("FAKE_PELTRA_HANG");
    state->hangOnOpen = hang == QStringLiteral("open");
    state->hangOnExport = hang == QStringLiteral("export");
    if (qEnvironmentVariableIsSet("FAKE_PELTRA_ANALYTICAL"))
        state->analyticalCount = qEnvironmentVariableIntValue("FAKE_PELTRA_ANALYTICAL");
    auto service = testing_support::StartFakePeltra(state, QString::fromLatin1(CPeltraConnection::kProgId));
    if (!service->ok()) {
        std::fprintf(stderr, "fake_peltra: %s cannot be served on the session bus\n", CPeltraConnection::kProgId);
        return 1;
    }
    std::printf("fake_peltra: serving %s\n", CPeltraConnection::kProgId);
    std::fflush(stdout);
    // Every call PELTRA is asked, one line each, as it comes.
    QTimer calls;
    qsizetype printed = 0;
    QObject::connect(&calls, &QTimer::timeout, [&] {
        const QStringList log = state->Calls();
        for (; printed < log.size(); ++printed)
            std::printf("fake_peltra: %s\n", qPrintable(log[printed]));
        std::fflush(stdout);
    });
    calls.start(100);
    return app.exec();
}
