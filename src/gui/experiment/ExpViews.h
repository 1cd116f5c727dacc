#pragma once
// The two chart panes of the experiment window: the data chart of one
// measured datum (lower pane) and the diagnosis chart of one data set
// (upper pane). Each pane creates its chart when it has something to draw
// and removes it when the current element cannot be drawn.
//
// A frame makes both with itself (or a splitter) as parent, gives them the
// document's graph options (SetOptions) and its display modes
// (SetDisplayModes, again whenever a mode changes), and calls OnUpdate with
// every update of the document: a hint element becomes the pane's current
// element; with no element the current one is drawn again. A click on a
// point of the diagnosis chart emits LocalPointChosen with the datum of that
// local point; the frame passes it to the other views as hint 0.
#include "core/elements/MElement.h"
#include "core/experiment/ExpCharts.h"
#include "platform/Types.h"

#include <QWidget>
#include <optional>

class CExpOptions;
class QCustomPlot;

// What both panes share: the chart made on demand, the background, the
// element shown.
class CExpChartView : public QWidget {
    Q_OBJECT
public:
    // The object name of the chart ("1001").
    static constexpr int kChartId = 1001;

    explicit CExpChartView(QWidget* parent = nullptr);

    // The display modes the charts read.
    void SetDisplayModes(const CExpDisplayModes& modes) { m_modes = modes; }
    const CExpDisplayModes& GetDisplayModes() const { return m_modes; }
    // The graph options of the document (not owned; null reads as band type 0).
    void SetOptions(const CExpOptions* options) { m_pOptions = options; }

    // The element the pane draws (not owned), or null.
    CMElement* GetCurrentElement() const { return m_pCurrent; }
    // To be called before an element is deleted: when the pane draws that
    // element or one below it, the pane forgets it and becomes empty.
    void ReleaseElement(const CMElement* element);
    // The chart, or null when the pane is empty.
    QCustomPlot* Chart() const { return m_chart; }
    // What the chart shows, or nothing when the pane is empty.
    const std::optional<CExpChart>& GetShownChart() const { return m_shown; }

protected:
    // Draws the chart, or removes it when there is none.
    void Show(std::optional<CExpChart> chart);
    int GetBandType() const;
    // Called after a chart was made.
    virtual void OnChartCreated(QCustomPlot*) {}

    CMElement* m_pCurrent = nullptr;
    CExpDisplayModes m_modes;

private:
    const CExpOptions* m_pOptions = nullptr;
    QCustomPlot* m_chart = nullptr;
    std::optional<CExpChart> m_shown;
};

class CExpDataView : public CExpChartView {
    Q_OBJECT
public:
    // The frame's RPM choice: wParam the position in the list.
    static constexpr UINT kRpmChoiceMessage = 0x2413;

    explicit CExpDataView(QWidget* parent = nullptr);

    // A hint element becomes the current element; then the chart is drawn
    // again for the current element.
    void OnUpdate(int hint, CMElement* element);

    void SetCurrentRpm(double rpm) { m_dCurrentRpm = rpm; }
    double GetCurrentRpm() const { return m_dCurrentRpm; }
    // Entry k of the RPM choice: start RPM + k x RPM step of the settings of
    // the current element's project (the chart is not redrawn).
    void OnRpmChoice(int k);

protected:
    bool event(QEvent* e) override;

private:
    double m_dCurrentRpm = 0.0;
};

class CExpDiagView : public CExpChartView {
    Q_OBJECT
public:
    explicit CExpDiagView(QWidget* parent = nullptr);

    // A hint element becomes the current element (a datum's data set in its
    // place); then the chart is drawn again.
    void OnUpdate(int hint, CMElement* element);

    // The point at index i (0-based local point) was clicked: emits
    // LocalPointChosen when the current data set has that local point.
    void OnPointClicked(int i);

signals:
    // The datum of the clicked local point (1-based number as the chart shows it).
    void LocalPointChosen(CMElement* datum, int localPointNumber);

protected:
    void OnChartCreated(QCustomPlot* chart) override;
};
