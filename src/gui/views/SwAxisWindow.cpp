/*
 * Shows one RPM selection function as a table and a graph, with a bar that picks the first index
 * and the quantity on the x axis. The bar's handlers write the choice into m_index, the table
 * source that the panes share, and then ask for an update of all views. OnUpdate() refills the
 * table from that source and draws its columns as curves, or only moves the selection or highlight
 * when a pane sent the update. The bar stays hidden until ShowRpmAxisBar() or ShowOrderAxisBar()
 * finds entries, and after Detach() updates do nothing.
 */
#include "gui/views/SwAxisWindow.h"

#include "core/results/ResultText.h"

#include "core/analysis/AnalysisProject.h"
#include "core/common/DataFormat.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuTableData.h"
#include "core/model/HSEAOptions.h"
#include "core/results/WeightedCells.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultViewRouting.h"
#include "gui/views/ResultTexts.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextStream>
#include <QTreeWidget>

CSwAxisWindow::CSwAxisWindow(CZuRpmSelFunc* func, CHSEAOptions* options, QWidget* parent)
    : CResultWindow(options, parent), m_index(func)
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    m_caption = new QLabel(bar);
    m_caption->setObjectName(QStringLiteral("3258"));
    m_first = new QComboBox(bar);
    m_first->setObjectName(QStringLiteral("3059"));
    m_axis = new QComboBox(bar);
    m_axis->setObjectName(QStringLiteral("3060"));
    row->addWidget(m_caption);
    row->addWidget(m_first);
    row->addWidget(m_axis);
    row->addStretch(1);
    SetBarWidget(bar);
    bar->hide();
    SetPaneWidths(100, 200, 400);
    RestoreLayout(QLatin1String(ResultViewDoc::kSwAxisView));
    // Options (1184); undo (57643) stays disabled in this window.
    InstallOptionsCommand();
    Commands().OnUpdate(57643, [](CCmdUI& ui) { ui.Enable(false); });
    // The bar picks the first index; the select pane is not used.
    ShowSelectPane(false);
    // The item data carries the position in the first index. The update names no pane as sender,
    // so both table and graph are renewed.
    connect(m_first, &QComboBox::activated, this, [this](int i) {
        if (!m_index.GetRpmSelFunc() || i < 0)
            return;
        m_index.SetCurSel1stIndex(m_first->itemData(i).toInt());
        UpdateAllViews(kNoPane, 0);
    });
    // The position in the axis list is the view type. It is set before the first-index list is
    // refilled, because the list's values and caption depend on it.
    connect(m_axis, &QComboBox::activated, this, [this](int i) {
        m_index.SetViewType(i);
        FillFirstIndexList();
        UpdateAllViews(kNoPane, 0);
    });
}

// Clears the function from the index and the index from the table model, so that neither keeps a
// pointer to a function that is going away.
void CSwAxisWindow::Detach()
{
    m_index.SetRpmSelFunc(nullptr);
    Model()->SetSource(nullptr, 2);
}

int CSwAxisWindow::GetAnalysisType() const
{
    const CZuRpmSelFunc* f = m_index.GetRpmSelFunc();
    // A break anywhere in the chain of owners ends in a null pointer, and the window then behaves
    // as for type 0.
    const CMElement* owner = f ? f->GetOwner() : nullptr;
    const auto* a = dynamic_cast<const CAnalysisProject*>(owner ? owner->GetOwner() : nullptr);
    return a ? a->GetProjectType() : 0;
}

QString CSwAxisWindow::GetXAxisLabel() const
{
    const int type = GetAnalysisType();
    if (type != 0)
        return type == 1 ? ResString(ResultTexts::Rpm) : QString();
    switch (m_index.GetViewType()) {
    case 0: return ResString(ResultTexts::FreqHz);
    case 1: return ResString(ResultTexts::Rpm);
    default: return QString();
    }
}

// Linear over RPM and logarithmic otherwise: type 1 runs over RPM whatever the view type, type 0
// only in view type 1.
bool CSwAxisWindow::IsXAxisLog() const
{
    const int type = GetAnalysisType();
    if (type == 1)
        return false;
    return !(type == 0 && m_index.GetViewType() == 1);
}

// Values in dB are logarithmic already, so their axis stays linear. Without dB the answer depends
// on the kind of the entry shown, with kinds 53 and 54 linear. Without an entry it is false.
bool CSwAxisWindow::IsYAxisLog() const
{
    const int vt = m_index.GetViewType();
    if (vt != 0 && vt != 1)
        return false;
    if (m_options && m_options->GetShowDataInDB())
        return false;
    const CZuRpmSelFunc* f = m_index.GetRpmSelFunc();
    // In view type 0 the first index counts the RPM entries, so it selects the entry to look at.
    // In view type 1 it counts frequencies, so entry 0 is used instead.
    const int pos = vt == 0 ? m_index.GetCurSel1stIndex() : 0;
    const CZuTableData* e = f && pos >= 0 && pos < f->GetRpmCount() ? f->GetRpmData(pos) : nullptr;
    return e && e->GetKind() != 53 && e->GetKind() != 54;
}

QString CSwAxisWindow::GetYAxisLabel() const
{
    const CZuRpmSelFunc* f = m_index.GetRpmSelFunc();
    // The first entry stands for the whole function when the unit is chosen.
    const CZuTableData* e = f && f->GetRpmCount() > 0 ? f->GetRpmData(0) : nullptr;
    const bool dB = m_options && m_options->GetShowDataInDB();
    // The weighting is named only over cells that are weighted.
    const bool aWeighting = m_options && m_options->GetWeightingFilter() == 1 && WeightsValueCells(e);
    return GetDataUnitLabel(e, dB, FALSE, aWeighting);
}

// Returns false before touching the bar when the function is missing or empty. An order function
// gets RPM as its only axis; otherwise the axis items stand in view-type order, frequency as 0 and
// RPM as 1.
bool CSwAxisWindow::ShowBar(bool order)
{
    CZuRpmSelFunc* f = m_index.GetRpmSelFunc();
    if (!f || f->GetRpmCount() < 1)
        return false;
    Bar()->show();
    m_axis->clear();
    if (order) {
        m_caption->setText(ResString(ResultTexts::OrderColon));
        m_axis->addItem(ResString(ResultTexts::Rpm));
    } else {
        m_axis->addItem(ResString(ResultTexts::FreqHz));
        m_axis->addItem(ResString(ResultTexts::Rpm));
    }
    m_axis->setCurrentIndex(std::min(m_index.GetCurSel1stIndex(), m_axis->count() - 1));
    FillFirstIndexList();
    return true;
}

bool CSwAxisWindow::ShowRpmAxisBar() { return ShowBar(false); }
bool CSwAxisWindow::ShowOrderAxisBar() { return ShowBar(true); }

// The caption names what the graph does not run over: with frequency on the x axis the list offers
// RPM values, and the other way round. Refilling resets the choice to the first value in both the
// list and m_index; redrawing is left to the caller.
void CSwAxisWindow::FillFirstIndexList()
{
    const int type = GetAnalysisType();
    if (type == 0)
        m_caption->setText(m_index.GetViewType() == 0   ? ResString(ResultTexts::RpmColon)
                           : m_index.GetViewType() == 1 ? ResString(ResultTexts::FreqColon)
                                                        : QString());
    else
        m_caption->setText(type == 1 ? ResString(ResultTexts::OrderColon) : QString());
    m_first->clear();
    for (int i = 0; i < m_index.Get1stIndexCount(); ++i)
        m_first->addItem(Sprintf(QStringLiteral("%g"), {m_index.Get1stIndex(i)}), i);
    if (m_first->count() > 0) {
        m_first->setCurrentIndex(0);
        m_index.SetCurSel1stIndex(0);
    }
}

// A curve picked in the graph selects its table column, so hint 2 selects column 3, since column 0
// holds the x values. A message from the table never refills the table, which would disturb the
// user's selection there.
void CSwAxisWindow::OnUpdate(Pane sender, int hint)
{
    if (!m_index.GetRpmSelFunc())
        return;
    if (sender == kGraphPane)
        SelectCell(-1, hint + 1);
    else if (sender != kTablePane)
        FillTable(&m_index);
    const int type = m_index.GetTableDataType();
    // Only table data types 3 to 5 are drawn, and a message from the graph needs no new graph.
    if (type < 3 || type > 5 || sender == kGraphPane)
        return;
    if (sender == kTablePane && hint >= 0)
        HighlightSubset(hint);
    else
        RebuildGraph();
}

// Makes one curve per subset. Row 0 holds the names and column 0 the x values, so point j of
// subset i is the cell in row j + 1, column i + 1.
void CSwAxisWindow::RebuildGraph()
{
    std::vector<Curve> curves;
    const int n = m_index.GetSubsetCount();
    const int m = m_index.Get2ndIndexCount();
    for (int i = 0; i < n; ++i) {
        Curve c;
        c.name = m_index.GetSubsetName(i);
        for (int j = 0; j < m; ++j) {
            double x = 0.0;
            double y = 0.0;
            // A point needs both numbers; skipping it whole keeps the x and y lists equally long.
            if (!m_index.CellValue(j + 1, 0, x) || !m_index.CellValue(j + 1, i + 1, y))
                continue;
            c.x.push_back(x);
            c.y.push_back(y);
        }
        curves.push_back(c);
    }
    GraphAxes a;
    a.xLog = IsXAxisLog();
    a.xLabel = GetXAxisLabel();
    a.yLog = IsYAxisLog();
    a.yLabel = GetYAxisLabel();
    a.title = m_index.GetGraphTitle();
    DrawGraph(curves, a);
}

void CSwAxisWindow::CopyData(QTextStream& out, bool headers, const QRect& selection)
{
    // The selected cells (the whole rows and columns of a header cell), tab
    // separated, with the header row and column when asked.
    const QRect r = selection.normalized();
    const int rows = m_index.RowCount();
    const int cols = m_index.ColCount();
    // Row 0 and column 0 are headers and are cut off. A selection lying only in the header row
    // stands for whole columns: with 11 rows, the header cell of column 3 copies rows 1 to 10 of
    // that column. The upper ends are limited to the last row and column.
    const int top = std::max(r.top(), 1);
    const int bottom = std::min(r.bottom() < 1 ? rows - 1 : r.bottom(), rows - 1);
    const int left = std::max(r.left(), 1);
    const int right = std::min(r.right() < 1 ? cols - 1 : r.right(), cols - 1);
    const int decimals = DecimalPlaces();
    if (headers) {
        out << m_index.CellText(0, 0, decimals);
        for (int c = left; c <= right; ++c)
            out << '\t' << m_index.CellText(0, c, decimals);
        out << "\r\n";
    }
    // The values with every digit the number texts give, as the other
    // result tables copy them: pasted back, they keep the values held.
    for (int row = top; row <= bottom; ++row) {
        if (headers)
            out << m_index.CellText(row, 0, decimals) << '\t';
        for (int c = left; c <= right; ++c) {
            if (c > left)
                out << '\t';
            out << m_index.CellText(row, c, result_text::kCopyValueFormat);
        }
        out << "\r\n";
    }
}

// The target cell is not used; the whole text goes to the table source.
CoreStatus CSwAxisWindow::PasteData(QTextStream& in, const QPoint&)
{
    return PasteTextIntoTable(m_index, in.readAll());
}
