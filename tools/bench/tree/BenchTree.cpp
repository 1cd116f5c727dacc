// Times, the best of five runs each, what the child lists' announcements
// cost the element tree:
//   read:   a project of 200 thousand elements (or the thousands given:
//           folders of results, each with its points) read from its bytes,
//           with no item model, and with eight models listening that show
//           other projects (the project window's tabs);
//   shown:  10,000 children appended one by one to a shown, expanded list
//           and taken out again, with a sorting proxy over the model (a
//           view's own picture of the rows), against the same on a list
//           that no model shows.
// Prints the times and the ratios to the bare runs.
//   bench_tree [thousands of elements]
#include "core/elements/MTreeCtrl.h"
#include "platform/Archive.h"
#include "BenchRatio.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kShownChildren = 10000;

double BestSeconds(const std::function<void()>& run)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const Clock::time_point from = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - from).count());
    }
    return best;
}

// A project of folders of results of 20 points each, about the elements
// asked for.
QByteArray ProjectBytes(int elements)
{
    CMElement project(QStringLiteral("project"), nullptr, 0);
    const int results = std::max(1, elements / 21);
    CMElement* folder = nullptr;
    for (int r = 0; r < results; ++r) {
        if (r % 200 == 0) {
            folder = new CMElement(QStringLiteral("folder %1").arg(r / 200), nullptr, 1);
            project.AddChild(folder);
        }
        auto* result = new CMElement(QStringLiteral("result %1").arg(r), nullptr, 2);
        for (int p = 0; p < 20; ++p)
            result->AddChild(new CMElement(QStringLiteral("point %1").arg(p), nullptr, 3));
        folder->AddChild(result);
    }
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    CArchive ar(&out, CArchive::store);
    ar.WriteObject(&project);
    ar.Close();
    return bytes;
}

int ReadProject(QByteArray& bytes)
{
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CArchive ar(&in, CArchive::load);
    std::unique_ptr<CMElement> read(ar.ReadOwned<CMElement>());
    return read ? read->GetAllChildCount() : 0;
}

void AppendAndTake(CMElement& list)
{
    for (int i = 0; i < kShownChildren; ++i)
        list.AddChild(new CMElement(QStringLiteral("added"), nullptr, 2));
    for (int i = list.GetChildCount() - 1; i >= 0; --i)
        list.DeleteChild(i, TRUE);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int thousands = args.size() > 1 ? std::max(1, args[1].toInt()) : 200;
    QByteArray bytes = ProjectBytes(thousands * 1000);

    int count = 0;
    const double bareRead = BestSeconds([&] { count = ReadProject(bytes); });
    std::vector<std::unique_ptr<CMElement>> others;
    std::vector<std::unique_ptr<CMTreeCtrl>> tabs;
    for (int t = 0; t < 8; ++t) {
        others.push_back(std::make_unique<CMElement>(QStringLiteral("tab %1").arg(t), nullptr, 0));
        tabs.push_back(std::make_unique<CMTreeCtrl>());
        tabs.back()->AddRootElement(others.back().get());
    }
    const double listenedRead = BestSeconds([&] { count = ReadProject(bytes); });
    tabs.clear();
    std::printf("read %d elements: %.3f s with no model, %.3f s with eight models listening\n", count, bareRead,
                listenedRead);

    CMElement aside(QStringLiteral("aside"), nullptr, 0);
    const double bareList = BestSeconds([&] { AppendAndTake(aside); });
    CMElement shown(QStringLiteral("shown"), nullptr, 0);
    CMTreeCtrl model;
    const QModelIndex top = model.AddRootElement(&shown);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(0);
    const QModelIndex shownTop = proxy.mapFromSource(top);
    const double shownList = BestSeconds([&] {
        for (int i = 0; i < kShownChildren; ++i) {
            shown.AddChild(new CMElement(QStringLiteral("added %1").arg(i), nullptr, 2));
            if (i == 0)
                proxy.rowCount(shownTop);
        }
        for (int i = shown.GetChildCount() - 1; i >= 0; --i)
            shown.DeleteChild(i, TRUE);
    });
    std::printf("%d children appended and taken out: %.3f s on a list shown nowhere, %.3f s on a shown list "
                "under a sorting proxy\n",
                kShownChildren, bareList, shownList);
    PrintRatio("tree.read_listened_over_bare", listenedRead / bareRead);
    PrintRatio("tree.shown_list_over_bare", shownList / bareList);
    return 0;
}
