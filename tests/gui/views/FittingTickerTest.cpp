// Category axes with one text label per bar keep only labels that fit side
// by side with a gap: every 1st, 2nd, 5th, 10th, ... label, the fewest
// left out that the axis length allows, all of them when there is room.
#include "gui/views/FittingTicker.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

#include <algorithm>
#include <iterator>

namespace {

struct Axis {
    int keys;
    int width;
};

// The labels the axis draws after a replot at that width.
QVector<QString> DrawnLabels(QCustomPlot& plot, const Axis& a)
{
    QVector<double> keys;
    QVector<QString> labels;
    for (int i = 0; i < a.keys; ++i) {
        keys << i + 1;
        labels << QString::number(1000 + 50 * i);
    }
    SetFittingTextTicks(plot.xAxis, keys, labels);
    plot.xAxis->setRange(0.5, a.keys + 0.5);
    plot.resize(a.width, 300);
    plot.show();
    QApplication::processEvents();
    plot.replot();
    QVector<QString> drawn;
    const QVector<double> ticks = plot.xAxis->tickVector();
    const QVector<QString> texts = plot.xAxis->tickVectorLabels();
    for (int i = 0; i < ticks.size(); ++i)
        if (plot.xAxis->range().contains(ticks[i]))
            drawn << texts[i];
    return drawn;
}

} // namespace

TEST(FittingTicker, LabelsThatFitSideBySideOnRoundSteps)
{
    QCustomPlot plot;
    // 101 RPM labels of four digits (1000 to 6000 in steps of 50) on a 500
    // pixel chart do not fit one per bar; 5 labels on the same chart do.
    for (const Axis& a : {Axis{101, 500}, Axis{101, 760}, Axis{101, 1400}, Axis{5, 500}, Axis{20, 300}}) {
        const QVector<QString> drawn = DrawnLabels(plot, a);
        const QFontMetrics metrics(plot.xAxis->tickLabelFont());
        int widest = 0;
        for (const QString& t : drawn)
            widest = std::max(widest, metrics.horizontalAdvance(t));
        const int gap = metrics.horizontalAdvance(QStringLiteral("00"));
        const double perKey = double(plot.xAxis->axisRect()->width()) / a.keys;
        ASSERT_FALSE(drawn.isEmpty()) << a.keys << " on " << a.width;
        // The first key keeps its label.
        EXPECT_EQ(drawn.front(), QStringLiteral("1000"));
        if (widest + gap <= perKey) {
            EXPECT_EQ(drawn.size(), a.keys) << "all fit: all shown";
            continue;
        }
        ASSERT_GE(drawn.size(), 2) << a.keys << " on " << a.width;
        // Every stride-th label, the stride one of 1, 2, 5, 10, 20, ...
        const int stride = (drawn[1].toInt() - drawn[0].toInt()) / 50;
        for (int i = 1; i < drawn.size(); ++i)
            EXPECT_EQ(drawn[i].toInt() - drawn[i - 1].toInt(), 50 * stride) << a.keys << " on " << a.width;
        const int nice[] = {1, 2, 5, 10, 20, 50};
        const int* at = std::find(std::begin(nice), std::end(nice), stride);
        ASSERT_NE(at, std::end(nice)) << stride;
        // Neighbours stand at least two digits apart, and the next smaller
        // round step would not leave that room.
        EXPECT_GE(stride * perKey, widest + gap) << a.keys << " on " << a.width;
        if (at != std::begin(nice)) {
            EXPECT_LT(*(at - 1) * perKey, widest + gap) << "not thinned more than needed";
        }
    }
}
