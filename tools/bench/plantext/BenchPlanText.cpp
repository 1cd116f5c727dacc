// Opens the plan windows over texts of 5 MB (or the megabytes given) that a
// project or the settings may hold although no window takes them typed: a
// layout title, and a plan's name, comment, sensor and subsystem. Times
//   options: the channel-list options made, shown and painted;
//   editor:  the plan editor opened on the plan, shown and painted;
//   map:     the plan map opened on a map of the same texts, shown and
//            painted;
// against the floor of one pass over the same texts (five copies of one).
// Prints the best of three runs and the ratios options / floor,
// editor / floor and map / floor; for windows that show such a text shortened, both stay
// small and do not grow with the size. Runs on the offscreen platform
// unless another is chosen; the settings go to a temporary folder.
//   bench_plantext [megabytes]
#include "BenchRatio.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/planning/TLXSensorMapList.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/planning/DlgExpPlanMap.h"
#include "gui/planning/PlanDialogs.h"
#include "gui/planning/PlanOptionDialogs.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double Best(int runs, const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        run();
        best = std::min(best, Seconds(start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    CRecordingUiSink quiet;
    const CScopedHook sink = InstallHook(SetUiSink, &quiet);
    const double megabytes = argc > 1 ? std::max(0.001, std::atof(argv[1])) : 5.0;
    const auto length = static_cast<qsizetype>(megabytes * 1024 * 1024);

    QTemporaryDir folder;
    CVARNODoc doc;
    doc.SetPathName(QDir(folder.path()).filePath(QStringLiteral("project.vrn")));
    const CScopedHook open = InstallHook(SetOpenProjectDocument, &doc);
    CoreStatus nodeTable;
    CExtUFDaqProject* ext = doc.GetProject()->AddExtDaqProject(nodeTable);
    if (!ext || !nodeTable.ok()) {
        std::fprintf(stderr, "the project could not be made\n");
        return 1;
    }
    ext->SetMaxChannelCount(16);
    const QString text(length, QLatin1Char('L'));
    CHALVExpPlanList& plans = ext->GetPlanList();
    if (plans.Columns().size() < 3) {
        std::fprintf(stderr, "the layout has fewer than three columns\n");
        return 1;
    }
    plans.Columns()[1].strTitle = text;
    const QString name = QStringLiteral("Run");
    CHALVExpPlan* plan = plans.AddPlan(16, &name);
    plan->SetName(text);
    plan->SetComment(text);
    plan->SetRowSensor(0, text);
    plan->SetRowSubsystem(0, text);

    const QString mapName = QStringLiteral("Map");
    CTLXSensorMap* map = doc.GetProject()->GetSensorMapList()->AddMap(0, &mapName);
    map->SetName(text);
    map->SetComment(text);
    map->SetRowSensor(0, text);
    map->SetRowSubsystem(0, text);

    const int runs = 3;
    QString copy;
    const double floor = Best(runs, [&] {
        for (int i = 0; i < 5; ++i) {
            copy = QString(text.constData(), text.size());
            copy.detach();
        }
    });
    const double options = Best(runs, [&] {
        CDlgHALVChListOptions dlg(ext, nullptr);
        dlg.show();
        QCoreApplication::processEvents();
        const QPixmap painted = dlg.grab();
        (void)painted; // painted for the timing only
        dlg.hide();
    });
    const double editor = Best(runs, [&] {
        CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan, plan);
        if (!dlg)
            return;
        QCoreApplication::processEvents();
        const QPixmap painted = dlg->grab();
        (void)painted; // painted for the timing only
        DestroyPlanDialogs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    const double mapWindow = Best(runs, [&] {
        CDlgExpPlanList::ShowExpPlanList(doc.GetProject(), nullptr)->OpenPlanMap(CDlgExpPlanMap::EditPlan, map);
        CDlgExpPlanMap* window = CDlgExpPlanMap::Instance();
        if (!window)
            return;
        window->show();
        QCoreApplication::processEvents();
        const QPixmap painted = window->grab();
        (void)painted; // painted for the timing only
        CDlgExpPlanMap::DestroyInstance();
        CDlgExpPlanList::DestroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    std::printf("texts of %lld characters (best of %d runs)\n", static_cast<long long>(length), runs);
    std::printf("floor   %.4f s (five copies of the text)\n", floor);
    std::printf("options %.4f s\n", options);
    std::printf("editor  %.4f s\n", editor);
    std::printf("map     %.4f s\n", mapWindow);
    PrintRatio("plantext.options_over_floor", options / floor);
    PrintRatio("plantext.editor_over_floor", editor / floor);
    PrintRatio("plantext.map_over_floor", mapWindow / floor);
    return 0;
}
