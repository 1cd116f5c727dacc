#pragma once
// The waterfall window: a workspace frame with its bar on top and two
// panes side by side, the list of data sets (octave band) or the tree of
// subsystems, files and measurement points (narrow band) on the left and
// the level map over frequency and RPM on the right. The frame owns the
// waterfall document; the bar mirrors it after every message 0x2400.
#include "core/views/TlxWaterFallChart.h"
#include "gui/views/DocTemplateBase.h"
#include "platform/Commands.h"
#include "platform/Types.h"

#include <QMdiSubWindow>
#include <QPoint>
#include <QTreeWidget>
#include <QWidget>

#include <memory>
#include <utility>

class CSXButton;
class CTlxWaterFallDoc;
class CZuDataTipCtrl;
class QButtonGroup;
class QCheckBox;
class QCPColorScale;
class QCPItemStraightLine;
class QCPItemText;
class QCPTextElement;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTimer;
class CWaterfallMapPlottable;

namespace WaterfallIds {
constexpr UINT kMsgRefreshBar = 0x2400;
constexpr UINT PictureCopied = 6323;
constexpr UINT ClipboardFailed = 6019;
constexpr UINT TemplateId = 118;
// Bar texts.
constexpr UINT HoldText = 21976;
constexpr UINT DbText = 21977;
constexpr UINT LinearText = 21978;
constexpr UINT FreqFirstText = 21979;
constexpr UINT RpmFirstText = 21980;
constexpr UINT ClickModeText = 21981;
constexpr UINT AxisRangeText = 21982;
constexpr UINT RpmRangeText = 21983;
constexpr UINT CopyPictureText = 21984;
constexpr UINT RowSkipText = 21985;
// Bar control ids.
constexpr int IdLevelHold = 3289;
constexpr int IdDb = 3206;
constexpr int IdLinear = 3207;
constexpr int IdFreqFirst = 3208;
constexpr int IdRpmFirst = 3209;
constexpr int IdClickMode = 3288;
constexpr int IdRowSkip = 3139;
constexpr int IdAxisRange = 2001;
constexpr int IdCopyPicture = 2002;
constexpr int IdRpmRange = 2003;
constexpr int IdLevelMax = 3286;
constexpr int IdLevelMin = 3287;
// The read-out waits until the mouse has rested this long.
constexpr int ReadoutDelayMs = 400;
} // namespace WaterfallIds

// ---------------------------------------------------------------- chart

// The level map, its colour legend, captions and cross-hair.
class CTlxWaterFallView : public QWidget {
    Q_OBJECT
public:
    explicit CTlxWaterFallView(CTlxWaterFallDoc* doc, QWidget* parent = nullptr);
    ~CTlxWaterFallView() override;

    // Shows the data set of that index (every document change comes this way).
    void OnUpdate(int hint) { ShowData(hint); }
    void ShowData(int index);

    // The graph values (horizontal, vertical) under a pixel of the chart;
    // false when it lies off the graph.
    bool PixelToGraph(const QPoint& pixel, double& h, double& v) const;
    // The point and row of the current set under a pixel (the lower neighbours).
    waterfall::Hit HitTest(const QPoint& pixel) const;
    // The read-out at a pixel: the tip with level, frequency and RPM, or hidden.
    void ShowReadout(const QPoint& pixel);
    // Places the cross-hair lines at graph values (see CCrosshair::Set) and
    // draws them; hidden outside the axis ranges.
    void SetCrosshair(double h, double v, int lines);
    // A click on the chart at a pixel: on a cross-hair line it switches
    // that line's tracking, elsewhere it places the cross-hair.
    void OnChartClick(const QPoint& pixel);
    void OnChartMouseMove(const QPoint& pixel);

    QCustomPlot* Chart() const { return m_plot; }
    const waterfall::CCrosshair& Crosshair() const { return m_crosshair; }
    const waterfall::ChartData& Data() const { return m_data; }
    CZuDataTipCtrl* DataTip() const { return m_tip.get(); }
    QTimer* ReadoutTimer() const { return m_timer; }
    QCPItemStraightLine* HorizontalLine() const { return m_hLine; }
    QCPItemStraightLine* VerticalLine() const { return m_vLine; }
    QCPItemText* HorizontalLineLabel() const { return m_hLabel; }
    QCPItemText* VerticalLineLabel() const { return m_vLabel; }
    // The legend labels shown beside the colour scale, and the scale.
    QStringList LegendLabels() const { return m_legend; }
    QCPColorScale* ColourScale() const { return m_scale; }
    QString Title() const;
    QString Subtitle() const;

private:
    void SetChartData(int index);
    void SetCaptions(int index);
    void SetAxes(int index);
    void SetContourScale(double minimum, double maximum, bool linear);
    void DrawCrosshair();
    void OnReadoutTimer();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Which cross-hair line a pixel lies on (CCrosshair hot spots).
    int HotSpotAt(const QPoint& pixel) const;

    CTlxWaterFallDoc* m_pDoc;
    QCustomPlot* m_plot;
    CWaterfallMapPlottable* m_map;
    QCPColorScale* m_scale;
    QCPTextElement* m_title;
    QCPTextElement* m_subtitle;
    QCPItemStraightLine* m_hLine;
    QCPItemStraightLine* m_vLine;
    QCPItemText* m_hLabel;
    QCPItemText* m_vLabel;
    std::unique_ptr<CZuDataTipCtrl> m_tip;
    QTimer* m_timer;
    QPoint m_lastPos;
    QPoint m_pendingPos;
    waterfall::CCrosshair m_crosshair;
    waterfall::ChartData m_data;
    QStringList m_legend;
};

// ---------------------------------------------------------------- bar

class CTlxWaterFallBar : public QWidget {
    Q_OBJECT
public:
    explicit CTlxWaterFallBar(QWidget* parent = nullptr);

    // Moves the members into the controls (false) or back (true); the
    // row-skip field is read by ReadRowSkip.
    void UpdateData(bool save);
    // Takes the row-skip field's integer into m_nRpmSkip; a text that is
    // not wholly one is refused (said, the field keeps the focus) and the
    // skip stays as it was.
    bool ReadRowSkip();
    // Hides the row-skip field (octave band) or the RPM-range button (narrow band).
    void SetOctaveBand(bool octaveBand);

    QString m_strLevelMax;
    QString m_strLevelMin;
    int m_bLevelHold = 0;
    int m_nDisplay = -1;
    int m_nOrientation = -1;
    int m_bClickMode = 0;
    int m_nRpmSkip = 0;

    QLineEdit* LevelMaxEdit() const { return m_levelMax; }
    QLineEdit* LevelMinEdit() const { return m_levelMin; }
    QCheckBox* HoldCheck() const { return m_hold; }
    QRadioButton* DisplayRadio(int i) const { return i == 0 ? m_db : m_linear; }
    QRadioButton* OrientationRadio(int i) const { return i == 0 ? m_freqFirst : m_rpmFirst; }
    QCheckBox* ClickModeCheck() const { return m_clickMode; }
    QLineEdit* RowSkipEdit() const { return m_rowSkip; }
    QLabel* RowSkipLabel() const { return m_rowSkipLabel; }
    QLabel* UnitLabel() const { return m_unit; }
    QPushButton* AxisRangeButton() const { return m_axisRange; }
    QPushButton* RpmRangeButton() const { return m_rpmRange; }
    CSXButton* CopyPictureButton() const { return m_copy; }

signals:
    void HoldClicked();
    void DisplayChosen(int linear);
    void OrientationChosen(int orientation);
    void ClickModeClicked();
    void RowSkipLeft();
    void AxisRangeClicked();
    void RpmRangeClicked();
    void CopyPictureClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_levelMax;
    QLineEdit* m_levelMin;
    QCheckBox* m_hold;
    QLabel* m_between;
    QLabel* m_unit;
    QButtonGroup* m_display;
    QRadioButton* m_db;
    QRadioButton* m_linear;
    QButtonGroup* m_orientation;
    QRadioButton* m_freqFirst;
    QRadioButton* m_rpmFirst;
    CSXButton* m_copy;
    QCheckBox* m_clickMode;
    QLineEdit* m_rowSkip;
    QLabel* m_rowSkipLabel;
    // While a refusal of the row-skip field is said, its box takes the
    // focus: that is no leaving of the field.
    bool m_readingRowSkip = false;
    QPushButton* m_axisRange;
    QPushButton* m_rpmRange;
};

// ---------------------------------------------------------------- panes

// A left pane: a click or a released key selects (OnSelect), which tells
// the frame the data set to show.
class CTlxSubsystemPane : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTlxSubsystemPane(CTlxWaterFallDoc* doc, QWidget* parent = nullptr);
    virtual void OnSelect() = 0;

signals:
    void Selected(int dataIndex);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    CTlxWaterFallDoc* m_pDoc;
};

// Octave band: the data sets by name, sorted.
class CTlxSubsystemListView : public CTlxSubsystemPane {
    Q_OBJECT
public:
    explicit CTlxSubsystemListView(CTlxWaterFallDoc* doc, QWidget* parent = nullptr);
    void FillList();
    // The first selected item's data set; nothing without a selection.
    void OnSelect() override;
};

// Narrow band: subsystems, their files ("%02d") and points ("LP #%d").
class CTlxSubsystemTreeView : public CTlxSubsystemPane {
    Q_OBJECT
public:
    explicit CTlxSubsystemTreeView(CTlxWaterFallDoc* doc, QWidget* parent = nullptr);
    void FillTree();
    // A point item selects its data set once; subsystem and file items do nothing.
    void OnSelect() override;
    int LastIndex() const { return m_nLastIndex; }

private:
    int m_nLastIndex = -1;
};

// ---------------------------------------------------------------- frame

class CTlxWaterFallFrame : public QMdiSubWindow, public CCmdTarget, public IChildCommandChain {
    Q_OBJECT
public:
    // Takes the document (its sets loaded).
    explicit CTlxWaterFallFrame(std::unique_ptr<CTlxWaterFallDoc> doc, QWidget* parent = nullptr);
    ~CTlxWaterFallFrame() override;

    // Sizes the frame to 95 % x 80 % of the workspace (when given) and
    // builds the bar and the two panes.
    bool OnCreateClient(QMdiArea* area);
    // The window title "<title> - [<project>] Octave Band" (or "Narrow Band").
    void OnUpdateFrameTitle(const QString& documentTitle);
    // Shows a data set in every view but the sender.
    void UpdateAllViews(QWidget* sender, int hint);
    // Message 0x2400: the bar from the document.
    void RefreshBar();

    CTlxWaterFallDoc* Doc() const { return m_pDoc.get(); }
    CTlxWaterFallBar* Bar() const { return m_bar; }
    CTlxWaterFallView* View() const { return m_view; }
    CTlxSubsystemListView* ListView() const { return m_list; }
    CTlxSubsystemTreeView* TreeView() const { return m_tree; }
    QSplitter* Splitter() const { return m_splitter; }

    // The frame's size in a workspace of that size and the pane widths of
    // a client width.
    static QSize FrameSize(const QSize& area);
    static std::pair<int, int> PaneWidths(int clientWidth);

    // The copy of the current set (the standard copy command).
    void OnEditCopy();

    std::vector<CCmdTarget*> CommandChain() override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AfterBarCommand();
    void OnLevelHold();
    void OnDisplay(int linear);
    void OnOrientation(int orientation);
    void OnClickMode();
    void OnRowSkip();
    void OnAxisRange();
    void OnRpmRange();
    void OnCopyPicture();
    void EnableBarButtons();

    std::unique_ptr<CTlxWaterFallDoc> m_pDoc;
    QSplitter* m_splitter = nullptr;
    CTlxWaterFallBar* m_bar = nullptr;
    CTlxWaterFallView* m_view = nullptr;
    CTlxSubsystemListView* m_list = nullptr;
    CTlxSubsystemTreeView* m_tree = nullptr;
    CCmdTarget m_docCommands;
    bool m_panesSized = false;
    // What each level field was last given to show, and the level it
    // stands for: a field left as shown is taken as that level, not as a
    // reading of its rounded text.
    struct ShownLevel {
        QString text;
        double level = 0.0;
        bool shown = false;
    };
    ShownLevel m_shownMax;
    ShownLevel m_shownMin;
};

// ---------------------------------------------------------------- template

// "TlxWaterFallView": one waterfall of a DAQ project (mode 1, octave
// band) or of an external DAQ project (mode 0, narrow band) in the workspace.
class CTlxWaterFallTemplate : public CViewTemplate {
public:
    CTlxWaterFallTemplate() : CViewTemplate(WaterfallIds::TemplateId) {}
    QMdiSubWindow* OpenView(const ViewRequest& request) override;
    // The same into a given workspace (null: a top-level window).
    CTlxWaterFallFrame* OpenWaterfall(CMElement* project, int octaveBand, QMdiArea* area);
};
