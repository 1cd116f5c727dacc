#pragma once
// A stand-in for the data-checking program MARLO on the session bus: the
// application object "MARLO.Application" and the project object that
// opening an existing database file gives. Limits: the minimum of common
// name i at frequency f is 1000 i + f, the maximum 1000 i + 2 f.
#include "core/office/DispatchClient.h"
#include "support/FakeBusService.h"

#include <QCoreApplication>

#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace testing_support {

struct FakeMarloState {
    QString version = QStringLiteral("1.1.1 build(0041)");
    QStringList commonNames;
    std::atomic<int> opened{0};
    std::atomic<int> closeAllCalls{0};
    std::atomic<int> quitCalls{0};
    // While set, opening a file gives no answer (the stand-in hangs there).
    std::atomic<bool> hangOnOpen{false};
    // While set, asking for a limit gives no answer; the calls that hung.
    std::atomic<bool> hangOnLimits{false};
    // Milliseconds each limit takes to answer.
    std::atomic<int> slowLimitMs{0};
    std::atomic<int> hungLimitCalls{0};
    // Limits asked for (minimum and maximum each count).
    std::atomic<int> limitCalls{0};
};

// The name the stand-in answers under: one per test process, so that tests
// running side by side do not meet; the MARLO client is pointed at it.
inline QString FakeMarloName()
{
    return QStringLiteral("MARLO.Application.t%1").arg(QCoreApplication::applicationPid());
}

// Serves under name (default: this test process's own name, to which the
// MARLO client is pointed).
inline std::unique_ptr<FakeBusService> StartFakeMarlo(std::shared_ptr<FakeMarloState> state, QString name = QString())
{
    CScopedHook pointed;
    if (name.isEmpty()) {
        name = FakeMarloName();
        pointed = InstallHook(CMARLOWrapper::SetProgId, name);
    }
    auto service = std::make_unique<FakeBusService>(name, [state](std::vector<std::unique_ptr<CDispatchObject>>& owned) {
        auto project = std::make_unique<FakeObject>("MARLOProject");
        project->Property("CommonNameCount", [state](const QVariantList&) { return QVariant(qint32(state->commonNames.size())); })
            .Property("CommonName",
                      [state](const QVariantList& a) {
                          const int i = DispArgLong(a, 0);
                          if (i < 0 || i >= state->commonNames.size())
                              throw COleDispatchException(3, 0, 0, 1, QStringLiteral("no such name"));
                          return QVariant(state->commonNames[i]);
                      })
            .Method("SearchCommonNameIndex", [state](const QVariantList& a) { return QVariant(qint32(state->commonNames.indexOf(DispArgString(a, 0)))); })
            .Method("GetMinPvValue",
                    [state](const QVariantList& a) {
                        ++state->limitCalls;
                        if (const int ms = state->slowLimitMs.load(); ms > 0)
                            QThread::msleep(static_cast<unsigned long>(ms));
                        if (state->hangOnLimits.load())
                            ++state->hungLimitCalls;
                        while (state->hangOnLimits.load())
                            QThread::msleep(10);
                        return QVariant(1000.0 * DispArgLong(a, 0) + DispArgDouble(a, 1));
                    })
            .Method("GetMaxPvValue", [state](const QVariantList& a) {
                ++state->limitCalls;
                return QVariant(1000.0 * DispArgLong(a, 0) + 2.0 * DispArgDouble(a, 1));
            });
        CDispatchObject* projectPtr = project.get();
        auto app = std::make_unique<FakeObject>("MARLOApplication");
        app->Property("Version", [state](const QVariantList&) { return QVariant(state->version); })
            .Method("SetVisible", [](const QVariantList&) { return QVariant(); })
            .Method("GetProcessID", [](const QVariantList&) { return QVariant(qint32(1)); })
            .Method("OpenDatabaseFile",
                    [state, projectPtr](const QVariantList& a) {
                        while (state->hangOnOpen.load())
                            QThread::msleep(10);
                        if (!QFileInfo(DispArgString(a, 0)).isFile())
                            return DispObjectValue(nullptr);
                        ++state->opened;
                        return DispObjectValue(projectPtr);
                    })
            .Method("CloseAllDatabaseFiles", [state](const QVariantList&) {
                ++state->closeAllCalls;
                return QVariant();
            })
            .Method("QuitApplication", [state](const QVariantList&) {
                ++state->quitCalls;
                return QVariant();
            });
        CDispatchObject* root = app.get();
        owned.push_back(std::move(project));
        owned.push_back(std::move(app));
        return root;
    });
    service->Keep(std::move(pointed));
    return service;
}

} // namespace testing_support
