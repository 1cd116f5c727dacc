#pragma once
// The common body of the result windows: a bar on top and a splitter with
// a select list, a table and a graph side by side. The window is its
// document's hub: UpdateAllViews passes (sender, hint) to the family's
// panes. The family gives the data; the window does the table, the
// clipboard, the column widths and the curves.
#include "core/views/AxisRules.h"
#include "platform/Commands.h"
#include "platform/CoreStatus.h"

#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <vector>

class CHSEAOptions;
class CMElement;
class CResultTableModel;
class QAction;
class ITableSource;
class QCustomPlot;
class QLabel;
class QSplitter;
class QTableView;
class QTextStream;
class QTreeWidget;
class QVBoxLayout;

class CResultWindow : public QWidget {
    Q_OBJECT
public:
    enum Pane { kNoPane = 0, kSelectPane, kTablePane, kGraphPane };

    CResultWindow(CHSEAOptions* options, QWidget* parent = nullptr);
    ~CResultWindow() override;

    QWidget* Bar() const { return m_bar; }
    QSplitter* Splitter() const { return m_splitter; }
    QTreeWidget* SelectList() const { return m_select; }
    QTableView* Table() const { return m_table; }
    CResultTableModel* Model() const { return m_model; }
    QCustomPlot* Graph() const { return m_graph; }
    CHSEAOptions* GetOptions() const { return m_options; }

    // The object the element records as its frame: the workspace's window
    // around this one, or this one.
    QObject* FrameObject();
    // The element the template opened the window for and the frame around
    // it: when the window goes, the element's record of that frame is
    // forgotten (ResultViewRouting.h).
    void SetOpenedFor(CMElement* element, QObject* frame);
    CMElement* OpenedFor() const { return m_openedFor; }
    QObject* RecordedFrame() const { return m_recordedFrame; }
    // The element goes: the window forgets it and its data (it is closed
    // right after).
    void ElementGoing();

    // Passes the update to the panes (sender: the pane that sends, or none).
    void UpdateAllViews(Pane sender, int hint);
    // Runs the initial update.
    void InitialUpdate() { UpdateAllViews(kNoPane, 0); }

    // The window's command table (copy, paste and the family's commands);
    // the application offers it the commands of the menus while the window
    // is the active one, and the table's context menu lists them.
    CCmdTarget& Commands() { return m_commands; }
    // Runs a command of the table when its rule enables it; true when it ran.
    bool ExecuteCommand(UINT id);

    // The application's options sheet (true when the user applied it); the
    // windows' command 1184 runs it and is disabled without one.
    using OptionsSheetRunner = std::function<bool(QWidget* parent)>;
    static OptionsSheetRunner SetOptionsSheetRunner(OptionsSheetRunner runner);

    // Commands 57634 (with headers) / 1107 (without) and 57637.
    void OnEditCopy(bool headers);
    void OnEditPaste();
    // The selection as the copy passes it: the bounds of the selected
    // cells (the current cell without a selection), header row and column
    // included where the selection takes them.
    QRect SelectionRect() const;
    // The current grid cell (0, 0 without one).
    QPoint CurrentCell() const;

    // Selects a grid cell; row -1 selects the column.
    void SelectCell(int row, int col);
    // Marks curve i of the graph.
    void HighlightSubset(int i);
    int HighlightedSubset() const { return m_highlight; }
    // Fits the widths of the selected columns to their longest text.
    void AdjustColumnWidth();
    // "HSS_DecimalPlaces" (2 without options) and the column width in
    // pixels ("HSS_TableCellWidth" x 100 twips).
    int DecimalPlaces() const;
    int CellWidthPixels() const;
    // The text of the table's corner: the grid's top-left cell.
    QString CornerText() const;
    QWidget* Corner() const;
    // The width that shows the column's header and its widest cell whole.
    int FittedColumnWidth(int col) const;
    // The table pane's width that shows the row headers and the value
    // columns up to and including col whole (col -1: every column).
    int TablePaneWidthFor(int col) const;

    // A curve of the graph.
    struct Curve {
        QString name;
        QVector<double> x;
        QVector<double> y;
    };
    struct GraphAxes {
        bool xLog = false;
        QString xLabel;
        bool yLog = false;
        QString yLabel;
        QString title;
    };
    // Draws the curves with the axis rules (points with y of 0 or below
    // are left out on a logarithmic value axis); a curve left with one
    // point is drawn as a marker.
    void DrawGraph(const std::vector<Curve>& curves, const GraphAxes& axes);
    int CurveCount() const;
    const GraphAxes& LastAxes() const { return m_axes; }

    // Hides or shows the select pane / the graph pane.
    void ShowSelectPane(bool show);
    void ShowGraphPane(bool show);
    bool IsSelectPaneShown() const;
    bool IsGraphPaneShown() const;

protected:
    void showEvent(QShowEvent* event) override;
    // The family's panes.
    virtual void OnUpdate(Pane sender, int hint) = 0;
    // The function's copy and paste for the current table. A paste that
    // changed the table is done; one refused says why (a piece that is no
    // number), one that had nowhere to go fails without a message.
    virtual void CopyData(QTextStream& out, bool headers, const QRect& selection) = 0;
    virtual CoreStatus PasteData(QTextStream& in, const QPoint& target) = 0;
    // A click on a select-list entry (the list sends its entry as hint).
    virtual void OnSelectEntry(int entry) { UpdateAllViews(kSelectPane, entry); }
    // A click on a table cell.
    virtual void OnTableClick(int row, int col);
    // The corner's text for the grid's top-left cell.
    virtual QString CornerLabel(const QString& cell) const { return cell; }

    // Shows the source in the table (sizes, widths, current cell kept).
    void FillTable(const ITableSource* source);
    // Sets every value column to the option's width, or wider to fit it.
    void FitColumns();
    void PlaceCorner();
    // Puts the bar widget on top.
    void SetBarWidget(QWidget* bar);
    // Command 1184 of the families: the options sheet, then every pane
    // again; afterwards the families tell their bar (see OnOptions).
    void InstallOptionsCommand();
    virtual void OnOptions();
    // Adds a command of the table to the table's context menu.
    QAction* AddContextCommand(UINT id, const QString& text);
    // Delivers a message to the window that a recorded frame holds (the
    // frame itself when it is no workspace window).
    static LRESULT SendToFrame(QObject* frame, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The pane widths of the family.
    void SetPaneWidths(int select, int table, int graph);
    // Takes the user's pane widths of this kind of window from the settings
    // store, and keeps them there when the window goes.
    void RestoreLayout(const QString& kind);
    void SaveLayout() const;
    // At the first showing, widens the table pane (taking from the graph)
    // so that its columns are in view: without a layout of the user's all
    // of them up to two fifths of the window, the first value column up to
    // three fifths; with one, only the first value column, up to three
    // fifths. A pane wide enough is left as it is.
    void FitTablePane();

    // The window forgets its data (the element goes).
    virtual void Detach() = 0;

    CHSEAOptions* m_options;

private:
    CMElement* m_openedFor = nullptr;
    QObject* m_recordedFrame = nullptr;
    void ShowTableMenu(const QPoint& pos);
    CCmdTarget m_commands;
    QString m_layoutKind;
    QVBoxLayout* m_layout;
    QWidget* m_bar = nullptr;
    QSplitter* m_splitter;
    QTreeWidget* m_select;
    QTableView* m_table;
    QLabel* m_corner;
    CResultTableModel* m_model;
    QCustomPlot* m_graph;
    GraphAxes m_axes;
    int m_highlight = -1;
    bool m_updating = false;
    bool m_layoutRestored = false;
    bool m_tablePaneFitted = false;
};

