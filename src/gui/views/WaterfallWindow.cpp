#include "gui/views/WaterfallWindow.h"

#include "core/measurement/DaqProject.h"
#include "core/views/TlxWaterFallDoc.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/FlowLayout.h"
#include "gui/ui/SXButton.h"
#include "gui/ui/WindowImage.h"
#include "gui/ui/ZuDataTipCtrl.h"
#include "gui/views/FittingTicker.h"
#include "gui/views/ResultTexts.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/WaterfallDialogs.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/CloseWithElement.h"
#include "gui/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include "gui/ui/CustomPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace waterfall;

// ---------------------------------------------------------------- the map

// The cells of the level map: each drawn point from its abscissa and RPM to
// the next, at its true place on the axes, in the colour of its level band.
class CWaterfallMapPlottable : public QCPAbstractPlottable {
public:
    CWaterfallMapPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis)
    {
        setSelectable(QCP::stNone);
        setAntialiasedFill(false);
        for (int i = 0; i < kColourCount; ++i) {
            const Rgb c = ContourColour(i);
            m_colours[i] = QColor(c.r, c.g, c.b);
        }
    }

    void SetData(const CTlxRpmData* set, const ChartData* data, int orientation, bool logFrequency)
    {
        m_set = set;
        m_data = data;
        m_orientation = orientation;
        m_logFrequency = logFrequency;
    }
    void SetLevelRange(double minimum, double maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }

    double selectTest(const QPointF&, bool, QVariant*) const override { return -1.0; }
    QCPRange getKeyRange(bool& found, QCP::SignDomain) const override
    {
        return m_orientation == 0 ? FrequencySpan(found) : RpmSpan(found);
    }
    QCPRange getValueRange(bool& found, QCP::SignDomain, const QCPRange&) const override
    {
        return m_orientation == 0 ? RpmSpan(found) : FrequencySpan(found);
    }

protected:
    // Cells are drawn in whole pixels, at least one each way, so that a
    // narrow band far below a pixel still shows; where several cells share
    // a pixel column of a row, the highest level is shown.
    void draw(QCPPainter* painter) override
    {
        if (!m_set || !m_data || m_data->rows.empty() || m_data->points == 0)
            return;
        const bool across = m_orientation == 0; // frequency runs across
        QCPAxis* fAxis = across ? keyAxis() : valueAxis();
        QCPAxis* rAxis = across ? valueAxis() : keyAxis();
        const QRect area = clipRect();
        const int lo = across ? area.left() : area.top();
        const int hi = across ? area.right() + 1 : area.bottom() + 1;
        if (hi <= lo)
            return;
        const auto span = [](double p0, double p1) {
            const int a = static_cast<int>(std::lround(std::min(p0, p1)));
            return std::make_pair(a, std::max(a + 1, static_cast<int>(std::lround(std::max(p0, p1)))));
        };
        std::vector<std::pair<int, int>> columns(static_cast<std::size_t>(m_data->points));
        for (int j = 0; j < m_data->points; ++j) {
            const Cell c = CellOf(*m_set, *m_data, 0, j, m_logFrequency);
            columns[static_cast<std::size_t>(j)] = span(fAxis->coordToPixel(c.f0), fAxis->coordToPixel(c.f1));
        }
        painter->setAntialiasing(false);
        painter->setPen(Qt::NoPen);
        std::vector<double> best(static_cast<std::size_t>(hi - lo));
        const int drawn = static_cast<int>(m_data->rows.size());
        for (int k = 0; k < drawn; ++k) {
            const Cell c = CellOf(*m_set, *m_data, k, 0, m_logFrequency);
            const auto [r0, r1] = span(rAxis->coordToPixel(c.r0), rAxis->coordToPixel(c.r1));
            std::fill(best.begin(), best.end(), std::numeric_limits<double>::quiet_NaN());
            for (int j = 0; j < m_data->points; ++j) {
                const double level = m_data->Level(k, j);
                if (std::isnan(level))
                    continue;
                const auto [a, b] = columns[static_cast<std::size_t>(j)];
                for (int px = std::max(a, lo); px < std::min(b, hi); ++px) {
                    double& at = best[static_cast<std::size_t>(px - lo)];
                    if (std::isnan(at) || level > at)
                        at = level;
                }
            }
            // Runs of one colour as one rectangle each.
            for (int px = lo; px < hi;) {
                const int colour = ColourIndex(best[static_cast<std::size_t>(px - lo)], m_minimum, m_maximum);
                int end = px + 1;
                while (end < hi && ColourIndex(best[static_cast<std::size_t>(end - lo)], m_minimum, m_maximum) == colour)
                    ++end;
                if (colour >= 0) {
                    const QRect cell = across ? QRect(QPoint(px, r0), QPoint(end - 1, r1 - 1))
                                              : QRect(QPoint(r0, px), QPoint(r1 - 1, end - 1));
                    painter->fillRect(cell, m_colours[colour]);
                }
                px = end;
            }
        }
    }
    void drawLegendIcon(QCPPainter*, const QRectF&) const override {}

private:
    QCPRange FrequencySpan(bool& found) const
    {
        found = m_set && m_set->GetPointCount() > 0 && m_data && !m_data->rows.empty();
        if (!found)
            return QCPRange();
        return QCPRange(m_set->GetAbscissa(0),
                        CellOf(*m_set, *m_data, 0, m_set->GetPointCount() - 1, m_logFrequency).f1);
    }
    QCPRange RpmSpan(bool& found) const
    {
        found = m_set && m_data && !m_data->rows.empty() && m_data->points > 0;
        if (!found)
            return QCPRange();
        const int last = static_cast<int>(m_data->rows.size()) - 1;
        return QCPRange(m_set->GetRpm(m_data->rows.front()), CellOf(*m_set, *m_data, last, 0, m_logFrequency).r1);
    }

    const CTlxRpmData* m_set = nullptr;
    const ChartData* m_data = nullptr;
    int m_orientation = 0;
    bool m_logFrequency = false;
    double m_minimum = 0.0;
    double m_maximum = 1.0;
    QColor m_colours[kColourCount];
};

namespace {

// The legend's gradient: the 22 colours in equal steps, each flat.
QCPColorGradient DiscreteGradient()
{
    QCPColorGradient gradient;
    gradient.clearColorStops();
    for (int i = 0; i < kColourCount; ++i) {
        const Rgb c = ContourColour(i);
        const QColor colour(c.r, c.g, c.b);
        gradient.setColorStopAt(static_cast<double>(i) / kColourCount, colour);
        gradient.setColorStopAt(i + 1 == kColourCount ? 1.0 : (i + 1.0) / kColourCount - 1e-9, colour);
    }
    gradient.setLevelCount(kColourCount * 10 + 1);
    return gradient;
}

QMdiSubWindow* FrameOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(p))
            return frame;
    return nullptr;
}

// The pixel distance within which a click takes a cross-hair line.
constexpr double kLineGrip = 3.0;

} // namespace

// ---------------------------------------------------------------- chart view

CTlxWaterFallView::CTlxWaterFallView(CTlxWaterFallDoc* doc, QWidget* parent)
    : QWidget(parent), m_pDoc(doc), m_plot(new QCustomPlot(this)), m_tip(std::make_unique<CZuDataTipCtrl>()),
      m_timer(new QTimer(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);

    m_map = new CWaterfallMapPlottable(m_plot->xAxis, m_plot->yAxis);
    m_scale = new QCPColorScale(m_plot);
    m_scale->setType(QCPAxis::atRight);
    m_scale->setGradient(DiscreteGradient());
    m_scale->setBarWidth(14);
    m_plot->plotLayout()->addElement(0, 1, m_scale);
    auto* margins = new QCPMarginGroup(m_plot);
    m_plot->axisRect()->setMarginGroup(QCP::msTop | QCP::msBottom, margins);
    m_scale->setMarginGroup(QCP::msTop | QCP::msBottom, margins);
    m_plot->plotLayout()->insertRow(0);
    QFont bold = font();
    bold.setBold(true);
    m_title = new QCPTextElement(m_plot, QString(), bold);
    m_plot->plotLayout()->addElement(0, 0, m_title);
    m_plot->plotLayout()->insertRow(1);
    m_subtitle = new QCPTextElement(m_plot, QString(), font());
    m_plot->plotLayout()->addElement(1, 0, m_subtitle);

    // The cross-hair: two lines across the graph with their value labels.
    const auto line = [this](bool horizontal, QCPItemStraightLine*& item, QCPItemText*& label) {
        item = new QCPItemStraightLine(m_plot);
        item->setPen(QPen(Qt::black, 1.0));
        label = new QCPItemText(m_plot);
        label->setColor(Qt::black);
        label->setBrush(QBrush(QColor(255, 255, 255, 200)));
        if (horizontal) {
            item->point1->setTypeX(QCPItemPosition::ptAxisRectRatio);
            item->point2->setTypeX(QCPItemPosition::ptAxisRectRatio);
            label->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
            label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        } else {
            item->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
            item->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
            label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
            label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        item->setVisible(false);
        label->setVisible(false);
    };
    line(true, m_hLine, m_hLabel);
    line(false, m_vLine, m_vLabel);

    m_tip->CreateTip(this);
    m_tip->SetTipOffset(QPoint(10, -10));
    m_timer->setSingleShot(true);
    m_timer->setInterval(WaterfallIds::ReadoutDelayMs);
    connect(m_timer, &QTimer::timeout, this, &CTlxWaterFallView::OnReadoutTimer);
    m_plot->setMouseTracking(true);
    m_plot->installEventFilter(this);
    m_crosshair.SetOrientation(m_pDoc->m_nOrientation);
}

CTlxWaterFallView::~CTlxWaterFallView() = default;

bool CTlxWaterFallView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plot) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton)
                OnChartClick(e->position().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            OnChartMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString CTlxWaterFallView::Title() const
{
    return m_title->text();
}

QString CTlxWaterFallView::Subtitle() const
{
    return m_subtitle->text();
}

void CTlxWaterFallView::ShowData(int index)
{
    m_pDoc->m_nCurrentDataIndex = index;
    SetChartData(index);
    SetCaptions(index);
    SetAxes(index);
    m_plot->replot();
    // The frame's bar follows the rebuilt chart.
    SendMessage(FrameOf(this), WaterfallIds::kMsgRefreshBar);
}

void CTlxWaterFallView::SetChartData(int index)
{
    const CTlxRpmData* set = m_pDoc->GetData(index);
    if (!set) {
        // Nothing to show: no map and no colour scale to read levels from.
        m_data = ChartData();
        m_map->SetData(nullptr, nullptr, m_pDoc->m_nOrientation, false);
        m_legend.clear();
        m_scale->axis()->setTicker(QSharedPointer<CFittingTextTicker>::create(m_scale->axis()));
        m_scale->setVisible(false);
        m_scale->axis()->setVisible(false);
        return;
    }
    m_scale->setVisible(true);
    m_scale->axis()->setVisible(true);
    const bool linear = m_pDoc->m_bLinearDisplay != 0;
    const bool hold = m_pDoc->GetLevelHold() != 0;
    // A narrow-band line without a level has an amplitude of 0: it lies
    // below the range. An octave band without one holds no data: a gap.
    m_data = FillChartData(*set, m_pDoc->m_nRpmSkip, linear, hold, m_pDoc->GetLevelMin(), m_pDoc->GetLevelMax(),
                           m_pDoc->m_bOctaveBand == 0);
    StoreDrawnRpmSpan(*m_pDoc, *set, m_data);
    m_map->SetData(set, &m_data, m_pDoc->m_nOrientation, IsLogFrequencyAxis(m_pDoc->m_bOctaveBand != 0, *set));
    if (!hold && !m_data.hasLevels) {
        // Nothing to range over: the stored range stays and gives the legend.
        SetContourScale(m_pDoc->GetLevelMin(), m_pDoc->GetLevelMax(), linear);
        return;
    }
    SetContourScale(m_data.minimum, m_data.maximum, linear);
    m_pDoc->SetLevelRange(m_data.minimum, m_data.maximum);
}

void CTlxWaterFallView::SetContourScale(double minimum, double maximum, bool linear)
{
    m_legend = waterfall::LegendLabels(minimum, maximum, linear);
    const double step = LegendStep(minimum, maximum);
    auto ticker = QSharedPointer<CFittingTextTicker>::create(m_scale->axis());
    for (int k = 0; k < m_legend.size(); ++k)
        ticker->addTick(minimum + k * step, m_legend[k].trimmed());
    m_scale->axis()->setTicker(ticker);
    m_scale->setDataRange(QCPRange(minimum, maximum));
    m_map->SetLevelRange(minimum, maximum);
}

void CTlxWaterFallView::SetCaptions(int index)
{
    const CTlxRpmData* set = m_pDoc->GetData(index);
    const int orientation = m_pDoc->m_nOrientation;
    m_plot->xAxis->setLabel(HorizontalAxisTitle(orientation));
    m_plot->yAxis->setLabel(VerticalAxisTitle(orientation));
    if (!set) {
        m_title->setText(QString());
        m_subtitle->setText(QString());
        return;
    }
    const bool linear = m_pDoc->m_bLinearDisplay != 0;
    m_title->setText(TitleText(set->GetKind(), linear, m_pDoc->GetDisplayName(index), set->IsAcceleration()));
    m_subtitle->setText(SubtitleText(set->GetKind(), linear, set->IsAcceleration()));
}

void CTlxWaterFallView::SetAxes(int index)
{
    const CTlxRpmData* set = m_pDoc->GetData(index);
    const int orientation = m_pDoc->m_nOrientation;
    QCPAxis* fAxis = orientation == 0 ? m_plot->xAxis : m_plot->yAxis;
    QCPAxis* rAxis = orientation == 0 ? m_plot->yAxis : m_plot->xAxis;
    fAxis->setTicks(set != nullptr);
    fAxis->grid()->setVisible(set != nullptr);
    rAxis->setTicks(set != nullptr || m_pDoc->m_bOctaveBand != 0);
    rAxis->grid()->setVisible(rAxis->ticks());
    if (!set) {
        // Without a set there is no frequency to show; the RPM axis spans
        // the range that was asked for (octave band) and found empty.
        fAxis->setScaleType(QCPAxis::stLinear);
        fAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
        fAxis->setRange(0.0, 1.0);
        rAxis->setScaleType(QCPAxis::stLinear);
        rAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
        const double lo = std::min(m_pDoc->m_nRpmMin, m_pDoc->m_nRpmMax);
        const double hi = std::max(m_pDoc->m_nRpmMin, m_pDoc->m_nRpmMax);
        rAxis->setRange(lo < hi ? QCPRange(lo, hi) : QCPRange(lo - 1.0, hi + 1.0));
        DrawCrosshair();
        return;
    }
    ResolveAxisRanges(*m_pDoc);
    const bool logarithmic = IsLogFrequencyAxis(m_pDoc->m_bOctaveBand != 0, *set);
    double flo = 0.0, fhi = 0.0, rlo = 0.0, rhi = 0.0;
    FrequencyAxisRange(*set, m_data, m_pDoc->m_dFreqAxisMin, m_pDoc->m_dFreqAxisMax, logarithmic, flo, fhi);
    RpmAxisRange(*set, m_data, m_pDoc->m_dRpmAxisMin, m_pDoc->m_dRpmAxisMax, rlo, rhi);
    if (logarithmic) {
        fAxis->setScaleType(QCPAxis::stLogarithmic);
        fAxis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    } else {
        fAxis->setScaleType(QCPAxis::stLinear);
        fAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    rAxis->setScaleType(QCPAxis::stLinear);
    rAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    fAxis->setRange(flo, fhi);
    rAxis->setRange(rlo, rhi);
    // The cross-hair stays on its frequency and RPM, or goes when outside.
    m_crosshair.Replace(*m_pDoc);
    DrawCrosshair();
}

void CTlxWaterFallView::DrawCrosshair()
{
    const bool shown = m_crosshair.IsShown() && m_pDoc->GetCurrentData();
    m_hLine->setVisible(shown);
    m_vLine->setVisible(shown);
    m_hLabel->setVisible(shown);
    m_vLabel->setVisible(shown);
    if (!shown)
        return;
    const double h = m_crosshair.H(), v = m_crosshair.V();
    m_hLine->point1->setCoords(0.0, v);
    m_hLine->point2->setCoords(1.0, v);
    m_hLabel->position->setCoords(0.0, v);
    m_hLabel->setText(m_crosshair.VerticalLabel());
    m_vLine->point1->setCoords(h, 0.0);
    m_vLine->point2->setCoords(h, 1.0);
    m_vLabel->position->setCoords(h, 0.0);
    m_vLabel->setText(m_crosshair.HorizontalLabel());
}

void CTlxWaterFallView::SetCrosshair(double h, double v, int lines)
{
    m_crosshair.Set(*m_pDoc, h, v, lines);
    DrawCrosshair();
    m_plot->replot();
}

bool CTlxWaterFallView::PixelToGraph(const QPoint& pixel, double& h, double& v) const
{
    if (!m_pDoc->GetCurrentData() || !m_plot->axisRect()->rect().contains(pixel))
        return false;
    h = m_plot->xAxis->pixelToCoord(pixel.x());
    v = m_plot->yAxis->pixelToCoord(pixel.y());
    return true;
}

Hit CTlxWaterFallView::HitTest(const QPoint& pixel) const
{
    const CTlxRpmData* set = m_pDoc->GetCurrentData();
    double h = 0.0, v = 0.0;
    if (!set || !PixelToGraph(pixel, h, v))
        return Hit();
    return m_pDoc->m_nOrientation == 0 ? waterfall::HitTest(*set, h, v) : waterfall::HitTest(*set, v, h);
}

void CTlxWaterFallView::ShowReadout(const QPoint& pixel)
{
    const CTlxRpmData* set = m_pDoc->GetCurrentData();
    const Hit hit = HitTest(pixel);
    if (!set || !hit.hit) {
        m_tip->ShowTip(FALSE);
        return;
    }
    const QString text =
        ReadoutText(set->GetValue(hit.row, hit.point), set->GetKind(), m_pDoc->m_bLinearDisplay != 0,
                    set->GetAbscissa(hit.point), set->GetRpm(hit.row), set->IsAcceleration());
    const QPoint at = m_plot->mapTo(this, pixel);
    m_tip->SetTipText(at.x(), at.y(), text);
    m_tip->ShowTip(TRUE);
}

int CTlxWaterFallView::HotSpotAt(const QPoint& pixel) const
{
    if (!m_hLine->visible())
        return CCrosshair::kPlain;
    if (std::fabs(m_plot->yAxis->coordToPixel(m_crosshair.V()) - pixel.y()) <= kLineGrip)
        return CCrosshair::kHorizontalLine;
    if (std::fabs(m_plot->xAxis->coordToPixel(m_crosshair.H()) - pixel.x()) <= kLineGrip)
        return CCrosshair::kVerticalLine;
    return CCrosshair::kPlain;
}

void CTlxWaterFallView::OnChartClick(const QPoint& pixel)
{
    if (!m_crosshair.OnClick(HotSpotAt(pixel), m_pDoc->m_bClickMode != 0))
        return;
    double h = 0.0, v = 0.0;
    if (PixelToGraph(pixel, h, v))
        SetCrosshair(h, v, CCrosshair::kBoth);
}

void CTlxWaterFallView::OnChartMouseMove(const QPoint& pixel)
{
    const int tracking = m_crosshair.Tracking();
    double h = 0.0, v = 0.0;
    if (tracking == CCrosshair::kHorizontalOnly || tracking == CCrosshair::kVerticalOnly) {
        if (PixelToGraph(pixel, h, v))
            SetCrosshair(h, v, tracking);
        return;
    }
    if (!PixelToGraph(pixel, h, v))
        return;
    if (pixel != m_lastPos) {
        m_pendingPos = pixel;
        m_timer->start();
    }
    m_lastPos = pixel;
}

void CTlxWaterFallView::OnReadoutTimer()
{
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    if (inside.contains(cursor) && m_pendingPos == m_lastPos)
        ShowReadout(m_lastPos);
}

// ---------------------------------------------------------------- bar

CTlxWaterFallBar::CTlxWaterFallBar(QWidget* parent)
    : QWidget(parent), m_levelMax(new QLineEdit(this)), m_levelMin(new QLineEdit(this)),
      m_hold(new QCheckBox(ResString(WaterfallIds::HoldText), this)), m_between(new QLabel(QStringLiteral("-"), this)),
      m_unit(new QLabel(this)), m_display(new QButtonGroup(this)), m_orientation(new QButtonGroup(this)),
      m_copy(new CSXButton(ResString(WaterfallIds::CopyPictureText), this)),
      m_clickMode(new QCheckBox(ResString(WaterfallIds::ClickModeText), this)), m_rowSkip(new QLineEdit(this)),
      m_rowSkipLabel(new QLabel(ResString(WaterfallIds::RowSkipText), this)),
      m_axisRange(new QPushButton(ResString(WaterfallIds::AxisRangeText), this)),
      m_rpmRange(new QPushButton(ResString(WaterfallIds::RpmRangeText), this))
{
    using namespace WaterfallIds;
    m_db = ddx::Radio(DbText, IdDb, m_display, 0, this);
    m_linear = ddx::Radio(LinearText, IdLinear, m_display, 1, this);
    m_freqFirst = ddx::Radio(FreqFirstText, IdFreqFirst, m_orientation, 0, this);
    m_rpmFirst = ddx::Radio(RpmFirstText, IdRpmFirst, m_orientation, 1, this);
    ddx::Name(m_levelMax, "edit", IdLevelMax);
    ddx::Name(m_levelMin, "edit", IdLevelMin);
    ddx::Name(m_hold, "check", IdLevelHold);
    ddx::Name(m_clickMode, "check", IdClickMode);
    ddx::Name(m_rowSkip, "edit", IdRowSkip);
    ddx::Name(m_axisRange, "button", IdAxisRange);
    ddx::Name(m_rpmRange, "button", IdRpmRange);
    ddx::Name(m_copy, "button", IdCopyPicture);
    m_copy->SetDlgCtrlID(IdCopyPicture);
    m_copy->setToolTip(ResString(CopyPictureText));
    m_rowSkip->setMaximumWidth(50);

    // Left to right: display, orientation, click mode, row skip, buttons;
    // the level range keeps its place at the right-hand end. A frame too
    // narrow for one line wraps the bar onto a second.
    auto* layout = new CFlowLayout(this, 6);
    layout->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{m_db, m_linear, m_freqFirst, m_rpmFirst, m_clickMode,
                                                     m_rowSkipLabel, m_rowSkip, m_axisRange, m_rpmRange, m_copy})
        layout->addWidget(w);
    const int height = m_levelMax->sizeHint().height();
    m_hold->setFixedSize(std::max(70, m_hold->sizeHint().width()), height);
    m_levelMin->setFixedSize(55, height);
    m_between->setFixedSize(15, height);
    m_between->setAlignment(Qt::AlignCenter);
    m_levelMax->setFixedSize(60, height);
    m_unit->setFixedSize(30, height);
    for (QWidget* w : std::initializer_list<QWidget*>{m_hold, m_levelMin, m_between, m_levelMax, m_unit})
        layout->AddToEnd(w);

    connect(m_hold, &QCheckBox::clicked, this, &CTlxWaterFallBar::HoldClicked);
    connect(m_db, &QRadioButton::clicked, this, [this] { emit DisplayChosen(0); });
    connect(m_linear, &QRadioButton::clicked, this, [this] { emit DisplayChosen(1); });
    connect(m_freqFirst, &QRadioButton::clicked, this, [this] { emit OrientationChosen(0); });
    connect(m_rpmFirst, &QRadioButton::clicked, this, [this] { emit OrientationChosen(1); });
    connect(m_clickMode, &QCheckBox::clicked, this, &CTlxWaterFallBar::ClickModeClicked);
    connect(m_axisRange, &QPushButton::clicked, this, &CTlxWaterFallBar::AxisRangeClicked);
    connect(m_rpmRange, &QPushButton::clicked, this, &CTlxWaterFallBar::RpmRangeClicked);
    connect(m_copy, &QPushButton::clicked, this, &CTlxWaterFallBar::CopyPictureClicked);
    m_rowSkip->installEventFilter(this);
    UpdateData(false);
}

bool CTlxWaterFallBar::eventFilter(QObject* watched, QEvent* event)
{
    // Told once the field has lost the focus: a refusal then gives it back
    // with its text selected, which the field's own leaving would undo.
    if (watched == m_rowSkip && event->type() == QEvent::FocusOut && !m_readingRowSkip)
        QMetaObject::invokeMethod(this, [this] { emit RowSkipLeft(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void CTlxWaterFallBar::UpdateData(bool save)
{
    if (save) {
        m_strLevelMax = m_levelMax->text();
        m_strLevelMin = m_levelMin->text();
        m_bLevelHold = m_hold->isChecked() ? 1 : 0;
        m_nDisplay = m_display->checkedId();
        m_nOrientation = m_orientation->checkedId();
        m_bClickMode = m_clickMode->isChecked() ? 1 : 0;
        return;
    }
    m_levelMax->setText(m_strLevelMax);
    m_levelMin->setText(m_strLevelMin);
    m_hold->setChecked(m_bLevelHold != 0);
    for (QButtonGroup* group : {m_display, m_orientation}) {
        const int choice = group == m_display ? m_nDisplay : m_nOrientation;
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(group->id(b) == choice);
        group->setExclusive(true);
    }
    m_clickMode->setChecked(m_bClickMode != 0);
    m_rowSkip->setText(QString::number(m_nRpmSkip));
}

bool CTlxWaterFallBar::ReadRowSkip()
{
    m_readingRowSkip = true;
    const bool read = ddx::ReadInt(m_rowSkip, m_nRpmSkip);
    m_readingRowSkip = false;
    return read;
}

void CTlxWaterFallBar::SetOctaveBand(bool octaveBand)
{
    m_rowSkipLabel->setVisible(!octaveBand);
    m_rowSkip->setVisible(!octaveBand);
    m_rpmRange->setVisible(octaveBand);
}

// ---------------------------------------------------------------- panes

CTlxSubsystemPane::CTlxSubsystemPane(CTlxWaterFallDoc* doc, QWidget* parent) : QTreeWidget(parent), m_pDoc(doc)
{
    setColumnCount(1);
    setHeaderLabels({ResString(ResultTexts::Subsystem)});
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemClicked, this, [this] { OnSelect(); });
}

void CTlxSubsystemPane::keyReleaseEvent(QKeyEvent* event)
{
    QTreeWidget::keyReleaseEvent(event);
    OnSelect();
}

CTlxSubsystemListView::CTlxSubsystemListView(CTlxWaterFallDoc* doc, QWidget* parent)
    : CTlxSubsystemPane(doc, parent)
{
    setRootIsDecorated(false);
    header()->resizeSection(0, 200);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

void CTlxSubsystemListView::FillList()
{
    clear();
    for (int i = 0; i < m_pDoc->GetDataCount(); ++i) {
        auto* item = new QTreeWidgetItem(this, {m_pDoc->GetData(i)->GetName()});
        item->setData(0, Qt::UserRole, i);
    }
}

void CTlxSubsystemListView::OnSelect()
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (items.isEmpty())
        return;
    emit Selected(items.first()->data(0, Qt::UserRole).toInt());
}

CTlxSubsystemTreeView::CTlxSubsystemTreeView(CTlxWaterFallDoc* doc, QWidget* parent)
    : CTlxSubsystemPane(doc, parent)
{
}

void CTlxSubsystemTreeView::FillTree()
{
    clear();
    const std::vector<TAG_UFSUBSYSTEM> records = m_pDoc->m_ufSubsystems;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const TAG_UFSUBSYSTEM& record = records[r];
        auto* root = new QTreeWidgetItem(this, {record.name});
        root->setData(0, Qt::UserRole, static_cast<int>(r));
        QTreeWidgetItem* file = nullptr;
        int point = 1;
        for (std::size_t e = 0; e < record.dataIndex.size(); ++e) {
            if (e == 0 || record.fileIndex[e] != record.fileIndex[e - 1]) {
                file = new QTreeWidgetItem(root, {Sprintf(QStringLiteral("%02d"), {record.fileIndex[e] + 1})});
                file->setData(0, Qt::UserRole, record.fileIndex[e]);
                point = 1;
            }
            auto* item = new QTreeWidgetItem(file, {Sprintf(QStringLiteral("LP #%d"), {point++})});
            item->setData(0, Qt::UserRole, record.dataIndex[e]);
        }
    }
}

void CTlxSubsystemTreeView::OnSelect()
{
    QTreeWidgetItem* item = currentItem();
    if (!item || item->childCount() > 0)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index == m_nLastIndex)
        return;
    m_nLastIndex = index;
    CWaitCursor wait;
    emit Selected(index);
}

// ---------------------------------------------------------------- frame

CTlxWaterFallFrame::CTlxWaterFallFrame(std::unique_ptr<CTlxWaterFallDoc> doc, QWidget* parent)
    : QMdiSubWindow(parent), m_pDoc(std::move(doc))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_docCommands.OnCommand(Cmd::EditCopy, [this] { OnEditCopy(); });
    m_docCommands.OnUpdate(Cmd::EditCopy, [this](CCmdUI& ui) { ui.Enable(m_pDoc->CanCopy()); });
    // Ctrl+C anywhere in the window copies as Edit > Copy does.
    auto* copy = new QAction(QStringLiteral("Copy"), this);
    copy->setProperty("commandId", Cmd::EditCopy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this] {
        CCmdUI ui(Cmd::EditCopy);
        if (m_docCommands.OnUpdateCmdUI(ui) && ui.m_enabled)
            m_docCommands.OnCmdMsg(Cmd::EditCopy);
    });
    addAction(copy);
}

CTlxWaterFallFrame::~CTlxWaterFallFrame()
{
    // The range dialogs work on the document: they go with it.
    CloseAxisMinMaxDialog();
    CloseRpmSettingDialog();
    // The panes and the bar say nothing more while they go.
    for (QObject* o : std::initializer_list<QObject*>{m_bar, m_list, m_tree, m_view})
        if (o)
            o->blockSignals(true);
    if (QWidget* content = widget()) {
        setWidget(nullptr);
        delete content;
    }
}

QSize CTlxWaterFallFrame::FrameSize(const QSize& area)
{
    return QSize(static_cast<int>(area.width() * 0.95), static_cast<int>(area.height() * 0.80));
}

std::pair<int, int> CTlxWaterFallFrame::PaneWidths(int clientWidth)
{
    return {clientWidth / 4, 3 * (clientWidth / 4)};
}

bool CTlxWaterFallFrame::OnCreateClient(QMdiArea* area)
{
    if (area)
        resize(FrameSize(area->viewport()->size()));
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new CTlxWaterFallBar(client);
    m_splitter = new QSplitter(Qt::Horizontal, client);
    // The panes as the ideal widths give them: w/4 and 3 (w/4) with a bar
    // between them of the width left over.
    m_splitter->setHandleWidth(2);
    const bool octave = m_pDoc->m_bOctaveBand != 0;
    QTreeWidget* left = nullptr;
    if (octave)
        left = m_list = new CTlxSubsystemListView(m_pDoc.get(), m_splitter);
    else
        left = m_tree = new CTlxSubsystemTreeView(m_pDoc.get(), m_splitter);
    m_view = new CTlxWaterFallView(m_pDoc.get(), m_splitter);
    m_splitter->addWidget(left);
    m_splitter->addWidget(m_view);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setCollapsible(0, true);
    m_splitter->installEventFilter(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_splitter, 1);
    setWidget(client);

    m_bar->SetOctaveBand(octave);
    connect(m_bar, &CTlxWaterFallBar::HoldClicked, this, &CTlxWaterFallFrame::OnLevelHold);
    connect(m_bar, &CTlxWaterFallBar::DisplayChosen, this, &CTlxWaterFallFrame::OnDisplay);
    connect(m_bar, &CTlxWaterFallBar::OrientationChosen, this, &CTlxWaterFallFrame::OnOrientation);
    connect(m_bar, &CTlxWaterFallBar::ClickModeClicked, this, &CTlxWaterFallFrame::OnClickMode);
    connect(m_bar, &CTlxWaterFallBar::RowSkipLeft, this, &CTlxWaterFallFrame::OnRowSkip);
    connect(m_bar, &CTlxWaterFallBar::AxisRangeClicked, this, &CTlxWaterFallFrame::OnAxisRange);
    connect(m_bar, &CTlxWaterFallBar::RpmRangeClicked, this, &CTlxWaterFallFrame::OnRpmRange);
    connect(m_bar, &CTlxWaterFallBar::CopyPictureClicked, this, &CTlxWaterFallFrame::OnCopyPicture);
    if (m_list)
        m_list->FillList();
    else
        m_tree->FillTree();
    auto* pane = static_cast<CTlxSubsystemPane*>(left);
    connect(pane, &CTlxSubsystemPane::Selected, this, [this, pane](int index) {
        UpdateAllViews(pane, index);
        SendMessage(this, WaterfallIds::kMsgRefreshBar);
    });
    RefreshBar();
    return true;
}

bool CTlxWaterFallFrame::event(QEvent* e)
{
    if (e->type() == CMessageEvent::EventType()) {
        auto* m = static_cast<CMessageEvent*>(e);
        if (m->Message() == WaterfallIds::kMsgRefreshBar) {
            RefreshBar();
            m->SetResult(0);
            return true;
        }
    }
    return QMdiSubWindow::event(e);
}

bool CTlxWaterFallFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Until the window shows, the splitter's width sets the panes' ideal
    // widths; the user's later moves of the bar are kept.
    if (watched == m_splitter && event->type() == QEvent::Resize && !m_panesSized) {
        const int w = m_splitter->width();
        const int left = PaneWidths(w).first;
        m_splitter->setSizes({left, std::max(0, w - left - m_splitter->handleWidth())});
        m_panesSized = m_splitter->isVisible();
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void CTlxWaterFallFrame::OnUpdateFrameTitle(const QString& documentTitle)
{
    setWindowTitle(m_pDoc->GetTitleText(documentTitle));
}

void CTlxWaterFallFrame::UpdateAllViews(QWidget* sender, int hint)
{
    if (m_view && sender != m_view)
        m_view->OnUpdate(hint);
}

void CTlxWaterFallFrame::RefreshBar()
{
    if (!m_bar)
        return;
    CTlxWaterFallDoc& doc = *m_pDoc;
    m_bar->m_bLevelHold = doc.GetLevelHold();
    m_bar->m_nDisplay = doc.m_bLinearDisplay;
    // The level fields show the levels held with one decimal in dB and
    // with three digits in the linear display; each remembers the level it
    // stands for, which the hold takes while its text is left as shown. A
    // level whose conversion to the linear display falls a rounding outside
    // what the field takes shows the field's end.
    const std::pair<double, double> range = CTlxWaterFallDoc::LevelFieldRange(doc.GetKind(), doc.m_bLinearDisplay != 0);
    const auto show = [range](double level, const QString& format, ShownLevel& shown) {
        shown.level = std::clamp(level, range.first, range.second);
        shown.text = Sprintf(format, {shown.level});
        shown.shown = true;
        return shown.text;
    };
    if (!doc.m_bLinearDisplay) {
        m_bar->UnitLabel()->setText(QStringLiteral("dB"));
        m_bar->m_strLevelMax = show(doc.GetLevelMax(), QStringLiteral("%.1f"), m_shownMax);
        m_bar->m_strLevelMin = show(doc.GetLevelMin(), QStringLiteral("%.1f"), m_shownMin);
    } else if (const int kind = doc.GetKind(); kind != CTlxWaterFallDoc::kNone) {
        const CTlxRpmData* set = doc.GetCurrentData();
        m_bar->UnitLabel()->setText(LinearUnit(kind, set && set->IsAcceleration()));
        m_bar->m_strLevelMax = show(doc.GetLevelMax(), QStringLiteral("%9.2e"), m_shownMax);
        m_bar->m_strLevelMin = show(doc.GetLevelMin(), QStringLiteral("%9.2e"), m_shownMin);
    }
    m_bar->m_nOrientation = doc.m_nOrientation;
    m_bar->m_bClickMode = doc.m_bClickMode;
    m_bar->m_nRpmSkip = doc.m_nRpmSkip;
    m_bar->UpdateData(false);
    m_bar->LevelMaxEdit()->setEnabled(!m_bar->m_bLevelHold);
    m_bar->LevelMinEdit()->setEnabled(!m_bar->m_bLevelHold);
    EnableBarButtons();
}

void CTlxWaterFallFrame::EnableBarButtons()
{
    const bool current = m_pDoc->GetCurrentData() != nullptr;
    m_bar->AxisRangeButton()->setEnabled(current);
    m_bar->CopyPictureButton()->setEnabled(current);
}

void CTlxWaterFallFrame::AfterBarCommand()
{
    UpdateAllViews(nullptr, m_pDoc->m_nCurrentDataIndex);
    SendMessage(this, WaterfallIds::kMsgRefreshBar);
}

void CTlxWaterFallFrame::OnLevelHold()
{
    m_bar->UpdateData(true);
    // The level fields hold numbers within the levels the document keeps,
    // in the display's units (in linear display above 0): a text that is
    // not wholly one, or one outside them, is refused there with the
    // range, and the check goes back to the hold as it stands. What the bar
    // shows of a stored range lies within them in either display.
    // A field left as shown stands for the level it was given, not for its
    // rounded text: with both left so, the hold changes and the range
    // stays as it is.
    const auto range = CTlxWaterFallDoc::LevelFieldRange(m_pDoc->GetKind(), m_pDoc->m_bLinearDisplay != 0);
    const double lowest = range.first;
    const double highest = range.second;
    const auto take = [lowest, highest](QLineEdit* edit, const ShownLevel& shown, double& level, bool& typed) {
        typed = !shown.shown || edit->text() != shown.text;
        if (!typed) {
            level = shown.level;
            return true;
        }
        return ddx::ReadDouble(edit, level, lowest, highest);
    };
    double upper = 0.0, lower = 0.0;
    bool upperTyped = true, lowerTyped = true;
    if (!take(m_bar->LevelMaxEdit(), m_shownMax, upper, upperTyped)
        || !take(m_bar->LevelMinEdit(), m_shownMin, lower, lowerTyped)) {
        m_bar->m_bLevelHold = m_pDoc->GetLevelHold();
        m_bar->HoldCheck()->setChecked(m_bar->m_bLevelHold != 0);
        return;
    }
    m_pDoc->SetLevelHold(m_bar->m_bLevelHold);
    if (upperTyped || lowerTyped)
        m_pDoc->SetLevelRange(upper, lower);
    AfterBarCommand();
}

void CTlxWaterFallFrame::OnDisplay(int linear)
{
    m_bar->m_nDisplay = linear;
    m_pDoc->m_bLinearDisplay = linear;
    AfterBarCommand();
}

void CTlxWaterFallFrame::OnOrientation(int orientation)
{
    m_bar->m_nOrientation = orientation;
    m_pDoc->m_nOrientation = orientation;
    AfterBarCommand();
}

void CTlxWaterFallFrame::OnClickMode()
{
    m_bar->UpdateData(true);
    m_pDoc->m_bClickMode = m_bar->m_bClickMode;
    AfterBarCommand();
}

void CTlxWaterFallFrame::OnRowSkip()
{
    const int before = m_bar->m_nRpmSkip;
    m_bar->UpdateData(true);
    if (!m_bar->ReadRowSkip() || m_bar->m_nRpmSkip == before)
        return;
    m_pDoc->m_nRpmSkip = m_bar->m_nRpmSkip;
    AfterBarCommand();
}

void CTlxWaterFallFrame::OnAxisRange()
{
    if (AxisMinMaxDialog())
        return;
    CDlgAxisMinMax* dialog = OpenAxisMinMaxDialog(m_pDoc.get(), this);
    connect(dialog, &CDlgAxisMinMax::Applied, this, [this](int index) { UpdateAllViews(nullptr, index); });
}

void CTlxWaterFallFrame::OnRpmRange()
{
    if (RpmSettingDialog())
        return;
    CDlgRpmSetting* dialog = OpenRpmSettingDialog(m_pDoc.get(), this);
    connect(dialog, &CDlgRpmSetting::Applied, this, [this](int index) {
        // The reload made the sets anew: the list names them again.
        if (m_list)
            m_list->FillList();
        UpdateAllViews(nullptr, index);
    });
}

void CTlxWaterFallFrame::OnCopyPicture()
{
    if (!m_view)
        return;
    AfxMessageBox(CopyWindowImageToClipboard(m_view->Chart()) ? WaterfallIds::PictureCopied
                                                               : WaterfallIds::ClipboardFailed);
}

void CTlxWaterFallFrame::OnEditCopy()
{
    if (!m_pDoc->CanCopy())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(WaterfallIds::ClipboardFailed);
        return;
    }
    clipboard->setText(m_pDoc->GetCopyText());
    AfxMessageBox(WaterfallIds::Copied);
}

std::vector<CCmdTarget*> CTlxWaterFallFrame::CommandChain()
{
    return {this, &m_docCommands};
}

// ---------------------------------------------------------------- template

QMdiSubWindow* CTlxWaterFallTemplate::OpenView(const ViewRequest& request)
{
    return OpenWaterfall(request.element, request.mode, CurrentResultViewContext().area);
}

CTlxWaterFallFrame* CTlxWaterFallTemplate::OpenWaterfall(CMElement* element, int octaveBand, QMdiArea* area)
{
    auto* project = dynamic_cast<CDaqProject*>(element);
    if (!project)
        return nullptr;
    auto doc = std::make_unique<CTlxWaterFallDoc>();
    doc->m_bOctaveBand = octaveBand ? 1 : 0;
    // What the narrow-band import tells comes after its progress window has closed.
    ShowStatus(doc->SetProject(project));
    // A cancelled load opens no window.
    if (doc->WasCancelled())
        return nullptr;
    CTlxWaterFallDoc* d = doc.get();
    auto* frame = new CTlxWaterFallFrame(std::move(doc));
    if (area)
        area->addSubWindow(frame);
    QString title;
    GetDocString(title, windowTitle);
    frame->OnUpdateFrameTitle(title);
    if (!frame->OnCreateClient(area)) {
        delete frame;
        return nullptr;
    }
    // Without a set the chart shows its empty state rather than no axes.
    const bool any = d->GetDataCount() > 0;
    frame->UpdateAllViews(nullptr, any ? std::max(0, d->GetCurrentDataIndex()) : -1);
    // The waterfall works on the project's data: it goes before them.
    CloseWithElement(frame, project);
    frame->show();
    if (area)
        area->setActiveSubWindow(frame);
    // Octave band: the checked experiments hold nothing in the RPM range
    // (or none is checked); the window stays open for another range.
    if (!any && d->m_bOctaveBand)
        ShowStatus(d->NoDataStatus());
    return frame;
}
