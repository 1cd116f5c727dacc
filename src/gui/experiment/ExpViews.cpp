/*
 * Turns the current element of an experiment pane into a chart on screen. OnUpdate stores a new
 * element, asks ExpCharts for the chart data and passes the optional result to Show, which makes,
 * refills or deletes the QCustomPlot. Draw then writes the data into the plot, leaving out points
 * the axes cannot show. A click in the diagnosis chart goes the other way, from the plotted point
 * to its element and out as a signal. ReleaseElement walks the owners of the current element, so
 * it has to be called while that chain still exists.
 */
#include "gui/experiment/ExpViews.h"

#include "core/experiment/ExpOptions.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "platform/Messages.h"

#include <QVBoxLayout>
#include "gui/ui/CustomPlot.h"

#include <cmath>

namespace {

// The background of an empty pane.
const QColor kBackground(192, 192, 192);

// The scale type comes before the range, since rescale() picks the range by the scale type in
// force. It also needs the graph's data in place, so Draw calls this after setData().
void SetAxis(QCPAxis* axis, bool log, bool manual, const CExpAxisBounds& bounds)
{
    if (log) {
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    } else {
        axis->setScaleType(QCPAxis::stLinear);
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    }
    if (manual)
        axis->setRange(bounds.from, bounds.to);
    else
        axis->rescale();
}

// A point a logarithmic axis cannot show stays out of the graph.
bool Drawable(const CExpChart& c, double x, double y)
{
    // On a logarithmic axis 0 and negative values drop the point: (0, 5) is left out with xLog set
    // and kept when x is linear.
    return std::isfinite(x) && std::isfinite(y) && !(c.xLog && !(x > 0.0)) && !(c.yLog && !(y > 0.0));
}

// The title (row 0) and subtitle (row 1) above the axis rectangle.
QCPTextElement* TextRow(QCustomPlot* plot, int row)
{
    return qobject_cast<QCPTextElement*>(plot->plotLayout()->element(row, 0));
}

void Draw(QCustomPlot* plot, const CExpChart& c)
{
    // The plot is reused from one update to the next, so the last graph and its notes go first;
    // title, subtitle and layers stay.
    plot->clearGraphs();
    plot->clearItems();
    QCPGraph* graph = plot->addGraph();
    graph->setPen(QPen(QColor(static_cast<QRgb>(c.colour))));
    QVector<double> xs;
    QVector<double> ys;
    xs.reserve(c.series.GetCount());
    ys.reserve(c.series.GetCount());
    // Stops at the shorter of GetCount() and the y values: 5 and 3 give at most three points.
    for (int i = 0; i < c.series.GetCount() && i < static_cast<int>(c.series.y.size()); ++i) {
        const double x = c.series.x[static_cast<std::size_t>(i)];
        const double y = c.series.y[static_cast<std::size_t>(i)];
        if (!Drawable(c, x, y))
            continue;
        xs.push_back(x);
        ys.push_back(y);
        const QString note =
            i < static_cast<int>(c.annotations.size()) ? c.annotations[static_cast<std::size_t>(i)] : QString();
        if (!note.isEmpty()) {
            auto* text = new QCPItemText(plot);
            // Below the graph, so that a click on a point reaches the graph.
            text->setLayer(QStringLiteral("notes"));
            text->setSelectable(false);
            text->position->setCoords(x, y);
            text->setPositionAlignment(Qt::AlignBottom | Qt::AlignHCenter);
            text->setText(note);
        }
    }
    graph->setData(xs, ys);
    SetAxis(plot->xAxis, c.xLog, c.xManual, c.x);
    SetAxis(plot->yAxis, c.yLog, c.yManual, c.y);
    plot->xAxis->setLabel(c.xLabel);
    plot->yAxis->setLabel(c.yLabel);
    if (QCPTextElement* title = TextRow(plot, 0))
        title->setText(c.title);
    if (QCPTextElement* subtitle = TextRow(plot, 1)) {
        subtitle->setText(c.subtitle);
        subtitle->setVisible(!c.subtitle.isEmpty());
    }
    // Queued, so several updates before the next pass of the event loop cost one repaint.
    plot->replot(QCustomPlot::rpQueuedReplot);
}

} // namespace

// ---------------------------------------------------------------- both panes

CExpChartView::CExpChartView(QWidget* parent) : QWidget(parent)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, kBackground);
    setPalette(p);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Walks from the current element up through its owners, so releasing an owner of the drawn element
// empties the pane too. With no current element the loop ends at once.
void CExpChartView::ReleaseElement(const CMElement* element)
{
    if (!element)
        return;
    for (const CMElement* e = m_pCurrent; e; e = e->GetOwner()) {
        if (e == element) {
            m_pCurrent = nullptr;
            Show(std::nullopt);
            return;
        }
    }
}

int CExpChartView::GetBandType() const
{
    return m_pOptions ? m_pOptions->GetGraphBandType() : 0;
}

// Keeps m_shown and m_chart in step: on return either both hold something or both are empty.
void CExpChartView::Show(std::optional<CExpChart> chart)
{
    m_shown = std::move(chart);
    if (!m_shown) {
        delete m_chart;
        m_chart = nullptr;
        return;
    }
    if (!m_chart) {
        m_chart = new QCustomPlot(this);
        m_chart->setObjectName(QString::number(kChartId));
        QCPLayoutGrid* grid = m_chart->plotLayout();
        // Two rows inserted at 0 push the axis rectangle from row 0 down to row 2 and leave rows 0
        // and 1 for the texts that TextRow() looks up.
        grid->insertRow(0);
        grid->insertRow(0);
        auto* title = new QCPTextElement(m_chart, QString(), QFont(font().family(), 10, QFont::Bold));
        auto* subtitle = new QCPTextElement(m_chart, QString(), QFont(font().family(), 9));
        grid->addElement(0, 0, title);
        grid->addElement(1, 0, subtitle);
        m_chart->addLayer(QStringLiteral("notes"), m_chart->layer(QStringLiteral("main")), QCustomPlot::limBelow);
        layout()->addWidget(m_chart);
        // Runs for each new chart, because the connections of a deleted chart went with it.
        OnChartCreated(m_chart);
    }
    Draw(m_chart, *m_shown);
}

// ---------------------------------------------------------------- data chart

CExpDataView::CExpDataView(QWidget* parent) : CExpChartView(parent)
{
}

// The element stays current even when no chart comes back for it, so a later update tries it
// again.
void CExpDataView::OnUpdate(int, CMElement* element)
{
    if (element)
        m_pCurrent = element;
    Show(ExpCharts::DataChart(m_pCurrent, m_modes, GetBandType(), m_dCurrentRpm));
}

void CExpDataView::OnRpmChoice(int k)
{
    if (const CExpProject* project = ExpCharts::FindExpProject(m_pCurrent))
        m_dCurrentRpm = ExpSeries::RpmForChoice(project->GetStartRpm(), project->GetRpmStep(), k);
}

bool CExpDataView::event(QEvent* e)
{
    if (e->type() == CMessageEvent::EventType()) {
        auto* m = static_cast<CMessageEvent*>(e);
        if (m->Message() == kRpmChoiceMessage) {
            OnRpmChoice(static_cast<int>(m->WParam()));
            m->SetResult(0);
            e->accept();
            return true;
        }
    }
    return CExpChartView::event(e);
}

// ---------------------------------------------------------------- diagnosis chart

CExpDiagView::CExpDiagView(QWidget* parent) : CExpChartView(parent)
{
}

void CExpDiagView::OnUpdate(int, CMElement* element)
{
    if (element)
        m_pCurrent = ExpCharts::DiagnosisElementFor(element);
    Show(ExpCharts::DiagnosisChart(m_pCurrent, m_modes.nDiagnosisDisplay));
}

void CExpDiagView::OnChartCreated(QCustomPlot* chart)
{
    // The data index cannot serve as the point number, because Draw leaves points out: with points
    // 1, 2, 3 and an undrawable 2, index 1 has key 3 and gives i = 2.
    connect(chart, &QCustomPlot::plottableClick, this, [this](QCPAbstractPlottable* p, int index, QMouseEvent*) {
        auto* graph = qobject_cast<QCPGraph*>(p);
        if (!graph || index < 0 || index >= graph->dataCount())
            return;
        // The point's key is its 1-based local point number.
        OnPointClicked(static_cast<int>(std::lround(graph->data()->at(index)->key)) - 1);
    });
}

void CExpDiagView::OnPointClicked(int i)
{
    if (CMElement* datum = ExpCharts::DiagnosisPointElement(m_pCurrent, i))
        emit LocalPointChosen(datum, i + 1);
}
