/*
 * Builds a tree of bus objects in one factory lambda, leaves first: history entries, models,
 * collections, project, project file and last the application, whose OpenProjectFile leads a
 * client to the rest. Handlers capture the shared state or raw pointers to objects built earlier,
 * which the owned list keeps. Tests steer the answers through FakePeltraState and read back its
 * log and exported paths. Counts, the file type and the hang flags are read at each call, but the
 * history's shape and the set of hybrid objects are fixed when the factory runs.
 */
#pragma once
// A stand-in for the data-management program PELTRA on the session bus:
// the application object opens an existing project file; the project
// reports a history, one analytical model and the hybrid models of
// FakePeltraState, and "ExportData" copies the files named in the state to
// the paths it is given. Every call is written to the state's log.
#include "core/office/DispatchClient.h"
#include "core/project/PeltraConnection.h"
#include "support/FakeBusService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <climits>
#include <memory>

namespace testing_support {

struct FakePeltraState {
    // The analytical model: this model file and the ".dat" companion beside it.
    QString modelSource;
    // The text every hybrid model exports.
    QString hybridSource;
    QStringList hybridNames = {QStringLiteral("Hybrid A"), QStringLiteral("Hybrid B")};
    std::atomic<int> modelFileType{1};
    std::atomic<int> analyticalCount{1};
    // The count the hybrid collection reports; kNamesCount: the number of names.
    static constexpr int kNamesCount = INT_MIN;
    // A forced count changes just what Count reports, not which items exist: 5 with two names
    // still leaves indices 2 to 4 refused.
    std::atomic<int> hybridCount{kNamesCount};
    // The history: a PELTRA head with one older TRA entry; with depth > 0 a
    // chain of that many entries instead; a width >= 0 is the child count
    // the head claims (each child a leaf).
    int historyDepth = 0;
    int historyWidth = -1;
    // False wins over both numbers above and leaves the project's history pointer null.
    bool withHistory = true;
    // While set, "ExportData" gives no answer (the stand-in hangs there).
    std::atomic<bool> hangOnExport{false};
    // The same for "OpenProjectFile".
    std::atomic<bool> hangOnOpen{false};
    std::atomic<int> closeCalls{0};

    void Log(const QString& call)
    {
        QMutexLocker lock(&mutex);
        calls << call;
    }
    QStringList Calls()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }
    // The paths "ExportData" was given.
    QStringList Exported()
    {
        QMutexLocker lock(&mutex);
        return exported;
    }

    QMutex mutex;
    QStringList calls;
    QStringList exported;
};

// The name the stand-in answers under in tests: one per test process, so
// that tests running side by side do not meet.
inline QString FakePeltraName()
{
    return QStringLiteral("PELTRA.Application.t%1").arg(QCoreApplication::applicationPid());
}

namespace fake_peltra {

inline bool CopyOver(const QString& from, const QString& to)
{
    // QFile::copy refuses an existing target, so an old one goes first. When the source is
    // missing, the old target is lost all the same and the result is false.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// One history entry with a fixed date (2001-02-03 04:05:06 local time).
inline std::unique_ptr<FakeObject> HistoryEntry(int id, const QString& app, const QString& path, const QString& model,
                                                std::function<int()> childCount, std::function<CDispatchObject*()> child)
{
    // childCount and child are called anew at each read. Child ignores the index it is asked for,
    // so ChildCount can claim more children than exist.
    auto o = std::make_unique<FakeObject>("PeltraHistory");
    o->Property("ID", [id](const QVariantList&) { return QVariant(id); })
        .Property("AppName", [app](const QVariantList&) { return QVariant(app); })
        .Property("AppVersion", [](const QVariantList&) { return QVariant(QStringLiteral("4.2")); })
        .Property("PathName", [path](const QVariantList&) { return QVariant(path); })
        .Property("CreationDate", [](const QVariantList&) { return QVariant(DispDateFromTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)).toSecsSinceEpoch())); })
        .Property("ModifiedDate", [](const QVariantList&) { return QVariant(DispDateFromTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)).toSecsSinceEpoch())); })
        .Property("TRAModelName", [model](const QVariantList&) { return QVariant(model); })
        .Property("Note", [](const QVariantList&) { return QVariant(QString()); })
        .Property("ChildCount", [childCount](const QVariantList&) { return QVariant(childCount()); })
        .Property("Child", [child](const QVariantList&) { return DispObjectValue(child()); });
    return o;
}

} // namespace fake_peltra

// Serves the stand-in under name (in tests FakePeltraName(), to which the
// PELTRA connection is pointed).
inline std::unique_ptr<FakeBusService> StartFakePeltra(std::shared_ptr<FakePeltraState> state, const QString& name = FakePeltraName())
{
    CScopedHook pointed = InstallHook(CPeltraConnection::SetProgId, name);
    auto service = std::make_unique<FakeBusService>(name, [state](std::vector<std::unique_ptr<CDispatchObject>>& owned) {
        using namespace fake_peltra;
        // The raw pointer is taken before the move empties o. It stays valid when the vector
        // grows, since just the unique_ptrs move, so later handlers may capture it.
        auto keep = [&owned](std::unique_ptr<FakeObject> o) {
            CDispatchObject* p = o.get();
            owned.push_back(std::move(o));
            return p;
        };

        // The history.
        CDispatchObject* history = nullptr;
        if (state->withHistory && state->historyDepth > 0) {
            CDispatchObject* below = nullptr;
            // Built from the deepest entry up, so that each new one can capture the one below by
            // value. Depth 3 makes level3 without a child, then level2 over it, then level1, which
            // becomes the head.
            for (int level = state->historyDepth; level >= 1; --level)
                below = keep(HistoryEntry(3, QStringLiteral("PELTRA"), QStringLiteral("/peltra/level%1.ppj").arg(level), QString(),
                                          [below] { return below ? 1 : 0; }, [below] { return below; }));
            history = below;
        } else if (state->withHistory) {
            CDispatchObject* older = keep(HistoryEntry(2, QStringLiteral("TRA"), QStringLiteral("/peltra/body.tra"),
                                                       QStringLiteral("Body in white"), [] { return 0; }, [] { return nullptr; }));
            // Width -1 claims the one real child, 0 makes the head a leaf, and 4 gives the older
            // entry for each of four indices.
            const int width = state->historyWidth;
            history = keep(HistoryEntry(3, QStringLiteral("PELTRA"), QStringLiteral("/peltra/engine.ppj"), QString(),
                                        [width] { return width >= 0 ? width : 1; }, [older] { return older; }));
        }

        // The models.
        auto* analytical = keep([] {
            auto o = std::make_unique<FakeObject>("PeltraASEAModel");
            o->Property("Name", [](const QVariantList&) { return QVariant(QStringLiteral("Analytical")); });
            return o;
        }());
        auto analyticalModels = std::make_unique<FakeObject>("PeltraASEAModels");
        analyticalModels->Property("Count", [state](const QVariantList&) { return QVariant(state->analyticalCount.load()); })
            .Property("Item", [state, analytical](const QVariantList& a) {
                // Index 0 is the single valid one, even when analyticalCount claims more; a count
                // of 0 or less refuses it too.
                if (DispArgLong(a, 0) != 0 || state->analyticalCount <= 0)
                    throw COleDispatchException(3, 0, 0, 1, QStringLiteral("no such model"));
                return DispObjectValue(analytical);
            });
        CDispatchObject* analyticalList = keep(std::move(analyticalModels));
        // Filled in the order of hybridNames, and complete before Item and ExportData below
        // capture their own copies of it.
        std::vector<CDispatchObject*> hybrids;
        for (const QString& n : state->hybridNames)
            hybrids.push_back(keep([n] {
                auto o = std::make_unique<FakeObject>("PeltraHSEAModel");
                o->Property("Name", [n](const QVariantList&) { return QVariant(n); });
                return o;
            }()));
        auto hybridModels = std::make_unique<FakeObject>("PeltraHSEAModels");
        hybridModels->Property("Count", [state](const QVariantList&) {
                        // Loaded once, so the comparison and the answer see the same value even if
                        // a test changes it meanwhile.
                        const int n = state->hybridCount.load();
                        return QVariant(n != FakePeltraState::kNamesCount ? n : qint32(state->hybridNames.size()));
                    })
            .Property("Item", [state, hybrids](const QVariantList& a) {
                const int i = DispArgLong(a, 0);
                // Logged before the range check, so refused indices show up too.
                state->Log(QStringLiteral("HSEAModelData.Item %1").arg(i));
                if (i < 0 || i >= int(hybrids.size()))
                    throw COleDispatchException(3, 0, 0, 1, QStringLiteral("no such model"));
                return DispObjectValue(hybrids[size_t(i)]);
            });
        CDispatchObject* hybridList = keep(std::move(hybridModels));

        // The project, the project file and the application.
        auto project = std::make_unique<FakeObject>("PeltraProject");
        project->Property("ProjectHistory", [history](const QVariantList&) { return DispObjectValue(history); })
            .Property("HSEAModelData", [hybridList](const QVariantList&) { return DispObjectValue(hybridList); })
            .Property("ASEAModelData", [state, analyticalList](const QVariantList&) {
                state->Log(QStringLiteral("ASEAModelData"));
                return DispObjectValue(analyticalList);
            })
            .Property("ModelFileType", [state](const QVariantList&) {
                state->Log(QStringLiteral("ModelFileType"));
                return QVariant(state->modelFileType.load());
            })
            .Method("ExportData", [state, analytical, hybrids](const QVariantList& a) {
                // Waits before anything is noted, so a hanging export leaves neither a path nor a
                // log line until the flag is cleared; then the call carries on. OpenProjectFile
                // logs first and hangs afterwards.
                while (state->hangOnExport.load())
                    QThread::msleep(10);
                const QString path = DispArgString(a, 0);
                CDispatchObject* item = DispObjectOf(a.value(1));
                const bool flag = DispArgBool(a, 2);
                {
                    // The block releases the lock before the Log calls below: Log takes the same
                    // mutex, which is not recursive, and would wait forever. The path is noted
                    // even when the export then fails.
                    QMutexLocker lock(&state->mutex);
                    state->exported << path;
                }
                const QFileInfo target(path);
                // The item is told by its address, so it has to be the very object that Item
                // handed out; a matching name is not enough.
                if (item == analytical) {
                    state->Log(QStringLiteral("ExportData %1 analytical %2").arg(target.fileName()).arg(flag));
                    const QFileInfo source(state->modelSource);
                    // The path given is where the companion goes, and the model lands beside it
                    // under the same base name. For /out/run.dat and file type 1 the model becomes
                    // /out/run.xml; with any other type it is /out/run.ntf.
                    const QString model = target.dir().filePath(target.completeBaseName() + (state->modelFileType == 1 ? QStringLiteral(".xml") : QStringLiteral(".ntf")));
                    const QString companion = source.dir().filePath(source.completeBaseName() + QStringLiteral(".dat"));
                    // If the model cannot be copied, the companion is not tried; if the companion
                    // fails, the model copy stays behind though the answer is false.
                    return QVariant(CopyOver(state->modelSource, model) && CopyOver(companion, path));
                }
                for (size_t i = 0; i < hybrids.size(); ++i) {
                    if (item == hybrids[i]) {
                        state->Log(QStringLiteral("ExportData %1 hybrid %2 %3").arg(target.fileName()).arg(i).arg(flag));
                        return QVariant(CopyOver(state->hybridSource, path));
                    }
                }
                // An item that matches no model gives false, not an exception.
                state->Log(QStringLiteral("ExportData %1 unknown").arg(target.fileName()));
                return QVariant(false);
            });
        CDispatchObject* projectPtr = keep(std::move(project));
        auto file = std::make_unique<FakeObject>("PeltraProjectFile");
        file->Property("Project", [projectPtr](const QVariantList&) { return DispObjectValue(projectPtr); })
            .Method("Close", [state](const QVariantList&) {
                state->Log(QStringLiteral("Close"));
                // Closing is just logged and counted; the objects stay, so the file can be opened
                // again.
                ++state->closeCalls;
                return QVariant();
            });
        CDispatchObject* filePtr = keep(std::move(file));
        auto app = std::make_unique<FakeObject>("PeltraApplication");
        app->Method("OpenProjectFile", [state, filePtr](const QVariantList& a) {
               const QString path = DispArgString(a, 0);
               state->Log(QStringLiteral("OpenProjectFile %1").arg(QFileInfo(path).fileName()));
               while (state->hangOnOpen.load())
                   QThread::msleep(10);
               // A missing path or a folder gives a null pointer here. Each successful open hands
               // out the same project file object, whatever the path.
               return DispObjectValue(QFileInfo(path).isFile() ? filePtr : nullptr);
           })
            .Property("Hwnd", [](const QVariantList&) { return QVariant(qint32(1)); });
        return keep(std::move(app));
    });
    // As a local the hook would end on return and the connection would no longer be pointed at
    // name, so the service takes it over.
    service->Keep(std::move(pointed));
    return service;
}

} // namespace testing_support
