#pragma once
// The power-contribution window of one cavity of an RPM analysis: how much
// each contributing subsystem adds to the cavity's SPL, as stacked bars of
// SPL shares [dB] (mode 0) or rates [%] (mode 1), or as lines of the SPL
// that each contributor alone would give with the overall levels (mode 2,
// offered when option 6180 is on), over frequency at one RPM or over RPM at
// one band, with a grid of the same numbers below. One window per
// power-contribution function; it closes when the function is deleted.
#include "core/elements/ZuStringList.h"
#include "core/views/CavPcCalc.h"
#include "platform/Types.h"

#include <QDialog>
#include <memory>
#include <vector>

class CMElement;
class CZuRpmPcFunc;
class QComboBox;
class QCustomPlot;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedLayout;
class QTableWidget;

class CDlgCavPcView : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4005,
        IDC_ENTRY = 3063,
        IDC_HOVER = 2071,
        IDC_BAR_CHART = 3268,
        IDC_LINE_CHART = 3269,
        IDC_GRID = 3262,
        IDC_MODE_DB = 3206,
        IDC_MODE_RATE = 3207,
        IDC_MODE_LINE = 3208,
        IDC_AXIS_FREQ = 3236,
        IDC_AXIS_RPM = 3238,
        IDC_RESET = 3010,
        IDC_FIND = 3147,
        // The dialog's Cancel: closing the window as its close box does.
        IDC_CLOSE = 2,
    };
    // Options read by string id: the cumulative display and the mode-2 switch.
    static constexpr UINT kOptCumulative = 6179;
    static constexpr UINT kOptLineChart = 6180;
    static constexpr UINT kMsgClipboard = 6019;

    // The displayed rows: per row its name, whether it counts in "O.A.
    // (Excluding Selected Data)" (1) or not (0), its display state (0
    // hidden, 1 normal, 2 greyed), its line style and colour (-1 none).
    class CDataList : public CZuSubsystemTable {
    public:
        void Add(const QString& name, BYTE state = 1, int style = 0);
        void Reset();
        std::vector<int> include;
        std::vector<BYTE> state;
        std::vector<int> style;
        std::vector<COLORREF> color;
    };

    // A new window for the function, entered in the map; null when one is
    // open for it already. The caller sets the target, then shows it.
    static CDlgCavPcView* CreateForElement(CZuRpmPcFunc* function, QWidget* parent);
    // Closes and deletes the window of the element; TRUE when there was one.
    static BOOL CloseForElement(CMElement* element);
    // The open window of an element, or null.
    static CDlgCavPcView* Find(const CMElement* element);

    ~CDlgCavPcView() override;

    // The cavity and the function; the window fills itself on first show
    // (or at once through Initialize).
    void SetTarget(const QString& cavity, CZuRpmPcFunc* function);
    void Initialize();

    int GetMode() const { return m_nMode; }
    int GetAxis() const { return m_nAxis; }
    const CavPc::Display& GetDisplay() const { return m_display; }
    const CDataList& Rows() const { return m_rows; }
    const std::vector<int>& Selection() const { return m_selection; }
    const std::vector<COLORREF>& SeriesColors() const { return m_seriesColors; }
    const CavPc::CCavPcCalc* Calc() const { return m_calc.get(); }

    QComboBox* EntryList() const { return m_entries; }
    QLineEdit* HoverText() const { return m_hover; }
    QCustomPlot* BarChart() const { return m_bar; }
    QCustomPlot* LineChart() const { return m_line; }
    QTableWidget* Grid() const { return m_grid; }
    QRadioButton* ModeRadio(int mode) const;
    QRadioButton* AxisRadio(int axis) const;
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* FindButton() const { return m_find; }
    QPushButton* CloseButton() const { return m_close; }

    // Selects a contributor in mode 2 (line-chart click, grid column, search).
    void SelectContributor(int row);
    // Clears the selection (the reset button).
    void ResetSelection();
    // The hover text for a position in the bar chart's units; gives the row.
    int HoverAt(double x, double y);
    // Selects the grid column of a row (-1: shrinks the selection).
    void SelectGridColumn(int row);
    // Finds a contributor by name in the subsystem picker (the find button).
    void FindContributor();
    // The grid as tab-separated lines with CR LF ends (Ctrl+C).
    QString GridText() const;
    void CopyGrid();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CDlgCavPcView(CZuRpmPcFunc* function, QWidget* parent);
    void ReadControls();
    void FillEntries();
    void ShowResults(int entry);
    void Recompute();
    void DrawBars();
    void DrawLines();
    void FillGrid();
    QString FormatValue(double value) const;
    int DecimalPlaces() const;
    void OnGridClick();

    CZuRpmPcFunc* m_function;
    QString m_cavity;
    std::unique_ptr<CavPc::CCavPcCalc> m_calc;
    CavPc::Display m_display;
    CDataList m_rows;
    std::vector<int> m_selection;
    std::vector<COLORREF> m_seriesColors;
    int m_nMode = 0;
    int m_nAxis = 0;
    int m_nEntry = 0;
    int m_bLineChart = 0;
    bool m_initialized = false;

    QComboBox* m_entries;
    QLineEdit* m_hover;
    QCustomPlot* m_bar;
    QCustomPlot* m_line;
    QStackedLayout* m_charts = nullptr;
    QTableWidget* m_grid;
    QRadioButton* m_modes[3];
    QRadioButton* m_axes[2];
    QPushButton* m_reset;
    QPushButton* m_find;
    QPushButton* m_close;
};
