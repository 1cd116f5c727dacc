#pragma once
// Category axes whose labels are texts (one per bar or per legend step):
// the ticker keeps every n-th label so that the labels on screen never
// overlap and stand a gap apart, n (1, 2, 5, 10, 20, ...) chosen from the
// axis length and the widest label each time the chart is laid out.
#include <QString>
#include <QVector>
#include "gui/ui/CustomPlot.h"

class CFittingTextTicker : public QCPAxisTickerText {
public:
    // The axis the ticker will be set on (its length and label font decide).
    explicit CFittingTextTicker(QCPAxis* axis) : m_axis(axis) {}

    // Every which label is shown for the range at the axis's present size
    // (1: all of them).
    int Stride(const QCPRange& range) const;
    // The smallest of 1, 2, 5, 10, 20, 50, ... that is at least least.
    static int NiceStride(int least);

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

private:
    QCPAxis* m_axis;
};

// Sets a fitting text ticker with these labels at these keys on the axis.
void SetFittingTextTicks(QCPAxis* axis, const QVector<double>& keys, const QVector<QString>& labels);
