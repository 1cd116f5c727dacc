/*
 * Shows the SPL shares of a subsystem's sources as stacked areas in chart modes 0 and 1, and hands
 * mode 2 to the line chart. Prepare sets up the controls and the structural flags, after which
 * DrawChart picks the drawing by m_chartMode. DrawShares leaves its numbers in m_shares, where
 * HoverAt looks up the source under the pointer. The selection lives in m_calc, and a change to it
 * is followed by Refresh.
 */
#include "gui/views/DlgCompSplBySingleIP.h"

#include "core/analysis/AnalysisProject.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/views/CavPcCalc.h"
#include "gui/ui/ControlRules.h"
#include "gui/views/FittingTicker.h"
#include "gui/views/ResultTexts.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include "gui/ui/CustomPlot.h"

#include <algorithm>

using Windows = CProjectWindows<CDlgCompSplBySingleIP>;

CDlgCompSplBySingleIP* CDlgCompSplBySingleIP::CreateInstance(CAnalysisProject* project, QWidget* parent)
{
    return Windows::Create(project, parent);
}

CDlgCompSplBySingleIP* CDlgCompSplBySingleIP::FindInstance(const CMElement* project)
{
    return Windows::Find(project);
}

BOOL CDlgCompSplBySingleIP::CloseForProject(const CMElement* project)
{
    return Windows::Close(project);
}

CDlgCompSplBySingleIP::CDlgCompSplBySingleIP(CAnalysisProject* project, QWidget* parent)
    : CSplCompWindow(project, parent)
{
    setWindowTitle(ResString(kCaption));
}

CDlgCompSplBySingleIP::~CDlgCompSplBySingleIP()
{
    // Passes itself along with the project, so the registry is told which window is leaving.
    Windows::Leave(m_project, this);
}

void CDlgCompSplBySingleIP::SetTargetSubsystem(const QString& name)
{
    m_target = name;
    const double volume = CavPc::CavityVolumeIn(m_project ? m_project->GetModelProject() : nullptr, name);
    // A volume that isn't above zero is ignored: the earlier volume and level factor stay in
    // force, while the new name is kept.
    if (volume > 0.0) {
        m_volume = volume;
        m_calc.SetLevelFactor(SplComp::LevelFactor(volume));
    }
}

void CDlgCompSplBySingleIP::SetEnergyTable(CZuRpmMultiVecFunc* table)
{
    // The window takes over the table, so the caller must not delete it; m_calc works with the
    // same pointer.
    m_energyTable.reset(table);
    m_calc.SetEnergyTable(table);
}

bool CDlgCompSplBySingleIP::Prepare()
{
    // Without data it gives up before touching any control.
    if (!m_calc.HasData())
        return false;
    const bool lines = GetOptionInt(kOptLineChart) != 0;
    m_modes[2]->setVisible(lines);
    m_modes[2]->setEnabled(lines);
    m_clear->setVisible(lines);
    m_clear->setEnabled(false);
    IProjectRoot* root = m_project ? m_project->GetRoot() : nullptr;
    // The flags follow the order of SourceNames, as the shares and their colours are both worked
    // out from them. Without a project root every flag is false.
    m_structural.clear();
    for (const QString& name : m_calc.SourceNames())
        m_structural.push_back(root && root->IsStructure(name));
    ShowChartOfMode();
    return true;
}

void CDlgCompSplBySingleIP::ChartModeChanged()
{
    // A selection doesn't outlive a change of mode. The clear button works in mode 2 only, and the
    // hover line is emptied because its name came from the old chart.
    m_calc.ClearSelection();
    ShowChartOfMode();
    m_clear->setEnabled(m_chartMode == 2);
    m_hover->clear();
    Refresh();
}

void CDlgCompSplBySingleIP::DrawChart()
{
    if (m_chartMode == 2)
        DrawLines();
    else
        DrawShares();
}

int CDlgCompSplBySingleIP::LastChosenEntry() const
{
    // Calling back() on an empty selection would be undefined, so -1 stands for no choice.
    return m_calc.Selection().empty() ? -1 : m_calc.Selection().back();
}

void CDlgCompSplBySingleIP::ChooseEntry(int entry)
{
    m_calc.AddToSelection(entry);
    Refresh();
    // The column is selected last, after the refresh; ClearChoice keeps the same order.
    SelectEntryColumn(entry);
}

void CDlgCompSplBySingleIP::ClearChoice()
{
    m_calc.ClearSelection();
    Refresh();
    SelectEntryColumn(-1);
}

void CDlgCompSplBySingleIP::DrawShares()
{
    QCustomPlot* plot = m_area;
    plot->clearPlottables();
    plot->clearGraphs();
    const bool cumulative = GetOptionInt(kOptCumulative) != 0;
    // Kept in a member because HoverAt reads it on later mouse moves.
    m_shares = m_calc.SourceShares(m_chartMode, m_structural);
    m_shareColors = SplComp::ShareColors(m_structural, cumulative);
    const std::vector<double> x = m_calc.XValues();
    const int points = static_cast<int>(x.size());
    QVector<double> keys;
    QVector<QString> labels;
    for (int i = 0; i < points; ++i) {
        // Points lie at 1, 2, 3 and so on with the real values as labels, so uneven steps are
        // drawn evenly.
        keys << i + 1;
        labels << Sprintf(QStringLiteral("%g"), {x[static_cast<std::size_t>(i)]});
    }
    // Each source's layer lies on the sum of those before it.
    QVector<double> sums(points, 0.0);
    QCPGraph* below = nullptr;
    const QStringList names = m_calc.SourceNames();
    for (int s = 0; s < static_cast<int>(m_shares.size()); ++s) {
        const QColor color = ColorFromRef(m_shareColors[static_cast<std::size_t>(s)]);
        for (int i = 0; i < points; ++i)
            sums[i] += m_shares[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)];
        QCPGraph* layer = plot->addGraph();
        layer->setName(names.value(s));
        // The graph copies the running sums, so the next source can go on adding to the same
        // vector. Shares of 10, 20 and 5 give layers with tops at 10, 30 and 35. The last argument
        // says that the keys are already sorted.
        layer->setData(keys, sums, true);
        layer->setPen(QPen(color.darker(130)));
        layer->setBrush(color);
        // Fills only the band down to the previous layer. Without it each layer would fill down to
        // zero and paint over those drawn before it.
        if (below)
            layer->setChannelFillGraph(below);
        below = layer;
    }
    // With the running sums on, each sum is drawn once more as a line.
    if (cumulative) {
        // A second pass, so that the lines are drawn over all the filled layers.
        QVector<double> running(points, 0.0);
        for (int s = 0; s < static_cast<int>(m_shares.size()); ++s) {
            for (int i = 0; i < points; ++i)
                running[i] += m_shares[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)];
            QCPGraph* line = plot->addGraph();
            line->setData(keys, running, true);
            line->setPen(QPen(ColorFromRef(m_shareColors[static_cast<std::size_t>(s)]).darker(150), 1.0));
        }
    }
    SetFittingTextTicks(plot->xAxis, keys, labels);
    plot->xAxis->setLabel(ResString(m_calc.GetAxisMode() == 0 ? ResultTexts::FreqHz : ResultTexts::Rpm));
    plot->yAxis->setLabel(m_chartMode == 0 ? QStringLiteral("SPL [dB]") : QStringLiteral("SPL [%]"));
    // A single point would give a range from 1 to 1, so the right end is at least 2.
    plot->xAxis->setRange(1.0, std::max(points, 2));
    // After the loop sums holds the full stack at each point. A highest stack of 35 gives an axis
    // up to 36.75; with no points, or no sum above zero, it ends at 1.
    const double top = sums.isEmpty() ? 0.0 : *std::max_element(sums.begin(), sums.end());
    plot->yAxis->setRange(0.0, top > 0.0 ? top * 1.05 : 1.0);
    plot->replot(QCustomPlot::rpQueuedReplot);
}

int CDlgCompSplBySingleIP::HoverAt(double x, double y)
{
    // Mode 2 has no layers, so the result is -1 and the hover text is cleared.
    const int source = m_chartMode == 2 ? -1 : CavPc::HoverRow(m_shares, x, y);
    m_hover->setText(source >= 0 ? m_calc.SourceNames().value(source) : QString());
    return source;
}

bool CDlgCompSplBySingleIP::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        const QPointF pos = static_cast<QMouseEvent*>(event)->position();
        // Converts pixels to the units of the chart. In mode 2 the result is -1, so a release
        // there selects nothing.
        const int source = HoverAt(m_area->xAxis->pixelToCoord(pos.x()), m_area->yAxis->pixelToCoord(pos.y()));
        // A click on a layer selects its table column; the selection stays.
        if (event->type() == QEvent::MouseButtonRelease && source >= 0)
            SelectEntryColumn(source);
    }
    // The base class sees the event in any case, the handled mouse events included.
    return CSplCompWindow::eventFilter(watched, event);
}
