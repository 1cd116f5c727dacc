// Category axes with one text label per bar keep only labels that fit side
// by side: as many as the axis length allows, evenly spaced, all of them
// when there is room.
#include "gui/views/FittingTicker.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <algorithm>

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

TEST(FittingTicker, LabelsThatFitSideBySide)
{
    QCustomPlot plot;
    // 101 RPM labels of four or five digits on a 500 pixel chart do not fit
    // one per bar; 5 labels on the same chart do.
    for (const Axis& a : {Axis{101, 500}, Axis{101, 1400}, Axis{5, 500}, Axis{20, 300}}) {
        const QVector<QString> drawn = DrawnLabels(plot, a);
        const QFontMetrics metrics(plot.xAxis->tickLabelFont());
        int widest = 0;
        for (const QString& t : drawn)
            widest = std::max(widest, metrics.horizontalAdvance(t));
        const int length = plot.xAxis->axisRect()->width();
        ASSERT_FALSE(drawn.isEmpty()) << a.keys << " on " << a.width;
        // Each label gets its own stretch of the axis.
        EXPECT_LE(drawn.size() * widest, length) << a.keys << " on " << a.width;
        if (a.keys * (widest + 4) <= length) {
            EXPECT_EQ(drawn.size(), a.keys) << "all fit: all shown";
        } else {
            EXPECT_GE(drawn.size() * 3, length / (widest + 4)) << "not thinned more than needed";
        }
        // The first key keeps its label and the shown ones are evenly spaced.
        EXPECT_EQ(drawn.front(), QStringLiteral("1000"));
        if (drawn.size() > 2) {
            EXPECT_EQ(drawn[2].toInt() - drawn[1].toInt(), drawn[1].toInt() - drawn[0].toInt());
        }
    }
}
