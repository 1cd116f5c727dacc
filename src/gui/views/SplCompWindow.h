#pragma once
// The window that both SPL comparisons of an RPM analysis build on: the
// drop-down list of the fixed axis value, the hover text, the area chart
// and the line chart in one place, the level table, the chart-mode and axis
// radios and the clear-selection and select-by-name buttons. It fills the
// list, the table and the line chart from its calculation, copies the table
// on Ctrl+C and passes the user's choice of an entry (a line, a whole table
// column, a name) to the comparison. One window of a kind per analysis
// project: the kinds keep their windows in a CProjectWindows map, and the
// project's destructor closes them.
#include "core/views/SplCompCalc.h"
#include "gui/ui/KeyedWindows.h"
#include "platform/Types.h"

#include <QDialog>
#include <map>

class CAnalysisProject;
class CMElement;
class QComboBox;
class QCustomPlot;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedLayout;
class QTableWidget;

class CSplCompWindow : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4006,
        IDC_FIXED = 3063,
        IDC_HOVER = 2071,
        IDC_AREA_CHART = 3268,
        IDC_LINE_CHART = 3269,
        IDC_TABLE = 3262,
        IDC_MODE_DB = 3206,
        IDC_MODE_PERCENT = 3207,
        IDC_MODE_LINES = 3208,
        IDC_AXIS_FREQ = 3236,
        IDC_AXIS_RPM = 3238,
        IDC_CLEAR = 3010,
        IDC_BY_NAME = 3147,
    };
    static constexpr UINT kMsgClipboard = 6019;

    CAnalysisProject* GetProject() const { return m_project; }
    const QString& GetTargetName() const { return m_target; }
    int GetChartMode() const { return m_chartMode; }

    QComboBox* FixedList() const { return m_fixedList; }
    QLineEdit* HoverText() const { return m_hover; }
    QCustomPlot* AreaChart() const { return m_area; }
    QCustomPlot* LineChart() const { return m_line; }
    QTableWidget* Table() const { return m_table; }
    QRadioButton* ModeRadio(int mode) const;
    QRadioButton* AxisRadio(int axis) const;
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* ByNameButton() const { return m_byName; }

    // Fills the window from its data (done on the first show).
    void Initialize();

    // The user's choice of an entry (a line, a table column, a name).
    virtual void ChooseEntry(int entry) = 0;
    // The clear-selection button.
    virtual void ClearChoice() = 0;
    // The table as clipboard text; copies it (Ctrl+C).
    QString TableText() const;
    void CopyTable();
    // Offers every column header in the subsystem picker; on OK the chosen
    // column's entry is chosen.
    void SelectByName();
    // Selects the table column of an entry (-1 collapses the selection).
    void SelectEntryColumn(int entry);

protected:
    CSplCompWindow(CAnalysisProject* project, QWidget* parent);

    virtual SplComp::CCompCalcBase& Calc() = 0;
    // Builds the entries; false when there is nothing to show.
    virtual bool Prepare() = 0;
    // Draws the chart of the current mode.
    virtual void DrawChart() = 0;
    // A chart-mode radio was clicked (m_chartMode holds the new mode).
    virtual void ChartModeChanged() {}
    // The entry whose column is selected after an axis change (-1: none).
    virtual int LastChosenEntry() const = 0;

    // Recomputes the values, fills the table and draws the chart.
    void Refresh();
    void FillFixedList();
    void LayoutTable();
    void FillTable();
    // The line chart of the calculation's shown entries.
    void DrawLines();
    // Shows the area chart (modes 0, 1) or the line chart (mode 2).
    void ShowChartOfMode();
    void OnAxisChanged();

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CAnalysisProject* m_project;
    QString m_target;
    int m_chartMode = 0;
    bool m_initialized = false;

    QComboBox* m_fixedList = nullptr;
    QLineEdit* m_hover = nullptr;
    QCustomPlot* m_area = nullptr;
    QCustomPlot* m_line = nullptr;
    QStackedLayout* m_charts = nullptr;
    QTableWidget* m_table = nullptr;
    QRadioButton* m_modes[3] = {};
    QRadioButton* m_axes[2] = {};
    QPushButton* m_clear = nullptr;
    QPushButton* m_byName = nullptr;
};

// The windows of one kind by analysis project.
template <class Window>
class CProjectWindows : public CKeyedWindows<Window, const CMElement*> {
    using Base = CKeyedWindows<Window, const CMElement*>;

public:
    // A new window for the project (not yet shown), entered; null when the
    // project has one already.
    template <class Project>
    static Window* Create(Project* project, QWidget* parent)
    {
        if (!project)
            return nullptr;
        return Base::Create(project, [project, parent] { return new Window(project, parent); });
    }
    // Deletes the project's window (it leaves as it goes).
    static BOOL Close(const CMElement* project) { return Base::Destroy(project) ? TRUE : FALSE; }
};
