// Fills a flex grid of 10,000 x 30 cells (or the given size) through
// TextMatrix with redraw off, and times it against the floor of storing the
// same texts in a plain vector; then scrolls the shown grid from the first
// row to the last, one page at a time, painting every page. The best of
// five runs is printed. Runs on the offscreen platform unless another is
// chosen.
#include "gui/ui/MSFlexGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10000;
    const int cols = argc > 2 ? std::max(2, std::atoi(argv[2])) : 30;
    const int runs = 5;

    // The texts, made once: numbers as a result table shows them.
    std::vector<QString> texts(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            texts[static_cast<std::size_t>(r * cols + c)] = QString::number(r * 0.25 + c * 1.5, 'f', 2);

    double floorBest = 1e300;
    double gridBest = 1e300;
    CMSFlexGrid grid;
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();
    for (int run = 0; run < runs; ++run) {
        std::vector<QString> plain(texts.size());
        auto t0 = Clock::now();
        for (std::size_t i = 0; i < texts.size(); ++i)
            plain[i] = texts[i];
        floorBest = std::min(floorBest, Ms(t0));
        if (plain.back() != texts.back())
            return 1;

        grid.Clear();
        grid.SetRows(rows);
        grid.SetCols(cols);
        t0 = Clock::now();
        grid.SetRedraw(false);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid.SetTextMatrix(r, c, texts[static_cast<std::size_t>(r * cols + c)]);
        grid.SetRedraw(true);
        gridBest = std::min(gridBest, Ms(t0));
        if (grid.GetTextMatrix(rows - 1, cols - 1) != texts.back())
            return 1;
    }
    QApplication::processEvents();

    // Scrolling: page by page to the last row, each page painted.
    double scrollBest = 1e300;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        grid.SetTopRow(grid.GetFixedRows());
        QApplication::processEvents();
        pages = 0;
        const auto t0 = Clock::now();
        for (;;) {
            const int before = grid.verticalScrollBar()->value();
            grid.verticalScrollBar()->setValue(before + grid.verticalScrollBar()->pageStep());
            if (grid.verticalScrollBar()->value() == before)
                break;
            grid.viewport()->repaint();
            grid.verticalHeader()->viewport()->repaint();
            ++pages;
        }
        scrollBest = std::min(scrollBest, Ms(t0));
    }

    std::printf("grid %d x %d cells, best of %d runs\n", rows, cols, runs);
    std::printf("  storing the texts in a plain vector: %8.2f ms\n", floorBest);
    std::printf("  filling the grid through TextMatrix: %8.2f ms  (%.2f x the vector)\n", gridBest, gridBest / floorBest);
    std::printf("  scrolling end to end, %d pages:     %8.2f ms  (%.3f ms a page)\n", pages, scrollBest, scrollBest / pages);
    return 0;
}
