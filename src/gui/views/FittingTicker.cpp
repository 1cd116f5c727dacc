#include "gui/views/FittingTicker.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

int CFittingTextTicker::Stride(const QCPRange& range) const
{
    if (!m_axis || !m_axis->axisRect() || mTicks.size() < 2 || !(range.size() > 0.0))
        return 1;
    const bool horizontal = m_axis->orientation() == Qt::Horizontal;
    // Before the first layout the axis rectangle has no size yet: the
    // chart's own size stands in for it.
    const QRect rect = m_axis->axisRect()->rect();
    const QRect chart = m_axis->parentPlot() ? m_axis->parentPlot()->viewport() : QRect();
    double length = horizontal ? rect.width() : rect.height();
    if (!(length > 1.0))
        length = horizontal ? chart.width() : chart.height();
    if (!(length > 0.0))
        return 1;
    // The closest two neighbouring keys decide the spacing in pixels.
    double step = 0.0;
    for (auto it = mTicks.constBegin(), next = std::next(it); next != mTicks.constEnd(); ++it, ++next) {
        const double d = next.key() - it.key();
        if (d > 0.0 && (step == 0.0 || d < step))
            step = d;
    }
    if (!(step > 0.0))
        return 1;
    const double spacing = length * step / range.size();
    const QFontMetrics metrics(m_axis->tickLabelFont());
    int need = 0;
    for (const QString& label : mTicks) {
        const int size = horizontal ? metrics.horizontalAdvance(label) : metrics.height();
        need = std::max(need, size);
    }
    // A gap between two labels: two digits side by side, so that
    // neighbours read as two numbers; the padding one above the other.
    const int gap = horizontal ? metrics.horizontalAdvance(QStringLiteral("00")) : 4;
    need += std::max(gap, m_axis->tickLabelPadding());
    return NiceStride(static_cast<int>(std::ceil(need / spacing)));
}

int CFittingTextTicker::NiceStride(int least)
{
    // 1, 2, 5, 10, 20, 50, ...: the labels kept fall on round steps of
    // evenly spaced keys (every 250 or 500 RPM of a 50 RPM grid).
    for (long long decade = 1;; decade *= 10) {
        for (long long factor : {1, 2, 5}) {
            if (factor * decade >= least)
                return static_cast<int>(factor * decade);
        }
    }
}

QVector<double> CFittingTextTicker::createTickVector(double tickStep, const QCPRange& range)
{
    const QVector<double> all = QCPAxisTickerText::createTickVector(tickStep, range);
    const int stride = Stride(range);
    if (stride <= 1)
        return all;
    // Every stride-th key counted from the first key of the whole set, so
    // the labels kept stay the same while the range pans.
    QVector<double> kept;
    int index = 0;
    auto it = mTicks.constBegin();
    for (double key : all) {
        while (it != mTicks.constEnd() && it.key() < key) {
            ++it;
            ++index;
        }
        if (index % stride == 0)
            kept.push_back(key);
    }
    return kept;
}

void SetFittingTextTicks(QCPAxis* axis, const QVector<double>& keys, const QVector<QString>& labels)
{
    QSharedPointer<CFittingTextTicker> ticker(new CFittingTextTicker(axis));
    ticker->addTicks(keys, labels);
    axis->setTicker(ticker);
}
