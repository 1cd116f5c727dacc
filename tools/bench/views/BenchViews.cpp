// Opens the multi-vector result window over an RPM multi-vector function of
// 101 RPM x 30 bands x 30 subsystems (or the given sizes) in the RPM-axis
// mode, so that every band is a table of RPM rows by subsystem columns;
// then picks every table in the select list and scrolls it from the first
// row to the last, one page at a time, painting every page of the table. The floor is
// the table model's data() calls for the same cells in the same run (every
// cell of every table once). The best of five runs is printed. Runs on the
// offscreen platform unless another is chosen.
#include "BenchRatio.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/TLXDataWindow.h"

#include "core/bands/OctaveManager.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuStringList.h"
#include "core/model/HSEAOptions.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/views/TableSources.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rpms = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
    const int bands = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    const int subsystems = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;
    const int runs = 5;

    CMElement root(QStringLiteral("Bench"), nullptr, 0);
    auto* func = new CZuRpmMultiVecFunc(QStringLiteral("SPL by input"), &root, 92);
    root.AddChild(func);
    func->SetSubsystemName(QStringLiteral("Cabin"));
    for (int r = 0; r < rpms; ++r) {
        auto* names = new CZuSubsystemTable;
        for (int s = 0; s < subsystems; ++s)
            names->Add(QStringLiteral("S%1-F").arg(s + 1));
        auto* v = new CMultiVectorFunction(QStringLiteral("SPL"), names, bands, nullptr, 92);
        for (int b = 0; b < bands; ++b) {
            v->DataIndex(b) = 20.0 * std::pow(10.0, b / 10.0);
            for (int s = 0; s < subsystems; ++s)
                v->DataValue(b, s) = 40.0 + 0.1 * r + 0.5 * b + 0.01 * s;
        }
        func->AddRpmData(1000.0 + 50.0 * r, v);
    }

    CZuStdDataList properties;
    properties.Add(new CZuStdIntData(356, 1)); // the RPM axis: one table per band
    COctaveManager bandSet;
    CHSEAOptions options;
    ResultViewContext context;
    context.properties = &properties;
    context.bands = &bandSet;
    context.options = &options;

    auto templates = CreateResultViewTemplates();
    CResultViewTemplate* rmv = nullptr;
    for (auto& t : templates) {
        QString name;
        t->GetDocString(name, CDocTemplate::docName);
        if (name == QLatin1String("RMVView") || t->GetResourceId() == 112)
            rmv = dynamic_cast<CResultViewTemplate*>(t.get());
    }
    if (!rmv)
        return 1;

    double floorBest = 1e300;
    double viewBest = 1e300;
    double openBest = 1e300;
    double pickBest = 1e300;
    long long cells = 0;
    for (int run = 0; run < runs; ++run) {
        auto t0 = Clock::now();
        QObject* frame = rmv->OpenView(func, context);
        auto* w = static_cast<CRMVDataWindow*>(CResultViewTemplate::WindowOf(frame));
        if (!w)
            return 1;
        w->resize(1200, 700);
        QApplication::processEvents();
        openBest = std::min(openBest, Ms(t0));
        QTreeWidget* list = w->SelectList();
        QTableView* table = w->Table();
        CResultTableModel* model = w->Model();
        const int tables = list->topLevelItemCount();

        // Picking alone: the table and the graph of each table rebuilt.
        t0 = Clock::now();
        for (int k = 0; k < tables; ++k)
            list->setCurrentItem(list->topLevelItem(k));
        pickBest = std::min(pickBest, Ms(t0));

        // The view: pick each table, scroll it end to end, painting each page.
        QImage page(table->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        t0 = Clock::now();
        for (int k = 0; k < tables; ++k) {
            list->setCurrentItem(list->topLevelItem(k));
            QScrollBar* bar = table->verticalScrollBar();
            for (int v = bar->minimum();; v += std::max(1, bar->pageStep())) {
                bar->setValue(std::min(v, bar->maximum()));
                // The table's page painted on its own (not the whole window).
                table->viewport()->render(&page);
                if (v >= bar->maximum())
                    break;
            }
        }
        viewBest = std::min(viewBest, Ms(t0));

        // The floor: the model's data() for every cell of every table.
        t0 = Clock::now();
        long long n = 0;
        qsizetype chars = 0;
        CResultTableModel floorModel;
        for (int k = 0; k < tables; ++k) {
            const CRpmSelTableSource source(func, k);
            floorModel.SetSource(&source, model->Decimals());
            const int rows = floorModel.rowCount();
            const int cols = floorModel.columnCount();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    chars += floorModel.data(floorModel.index(r, c)).toString().size();
                    ++n;
                }
        }
        floorModel.SetSource(nullptr, 2);
        floorBest = std::min(floorBest, Ms(t0));
        cells = n;
        if (chars == 0)
            return 1;
        delete frame;
    }
    std::printf("multi-vector view %d RPM x %d bands x %d subsystems (%lld cells over all tables)\n", rpms, bands,
                subsystems, cells);
    std::printf("  open:                       %8.1f ms\n", openBest);
    std::printf("  pick every table:           %8.1f ms\n", pickBest);
    std::printf("  pick and scroll every table:%8.1f ms\n", viewBest);
    std::printf("  floor (model data() calls): %8.1f ms\n", floorBest);
    PrintRatio("views.pick_and_scroll", floorBest > 0.0 ? viewBest / floorBest : 0.0);
    return 0;
}
