#pragma once
// The switchable-axis window ("SwAxisView"): an RPM selection function as a
// table whose first index (RPM, band or order) the bar picks.
#include "core/views/TableSources.h"
#include "gui/views/ResultWindow.h"

class CZuRpmSelFunc;
class QComboBox;
class QLabel;

class CSwAxisWindow : public CResultWindow {
    Q_OBJECT
public:
    CSwAxisWindow(CZuRpmSelFunc* func, CHSEAOptions* options, QWidget* parent = nullptr);

    CSwAxisIndex& Index() { return m_index; }
    void Detach() override;
    // 0 RPM analysis, 1 order tracking: the kind of the analysis project two
    // levels above the function (0 without one).
    int GetAnalysisType() const;
    QString GetXAxisLabel() const;
    bool IsXAxisLog() const;
    bool IsYAxisLog() const;
    QString GetYAxisLabel() const;

    // The bar for an RPM analysis / an order-tracking one; false without entries.
    bool ShowRpmAxisBar();
    bool ShowOrderAxisBar();
    void FillFirstIndexList();
    QComboBox* FirstIndexList() const { return m_first; }
    QComboBox* AxisList() const { return m_axis; }
    QLabel* Caption() const { return m_caption; }
    void RebuildGraph();

protected:
    void OnUpdate(Pane sender, int hint) override;
    void CopyData(QTextStream& out, bool headers, const QRect& selection) override;
    CoreStatus PasteData(QTextStream& in, const QPoint& target) override;

private:
    bool ShowBar(bool order);
    CSwAxisIndex m_index;
    QLabel* m_caption;
    QComboBox* m_first;
    QComboBox* m_axis;
};
