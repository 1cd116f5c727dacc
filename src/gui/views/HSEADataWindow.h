#pragma once
// The general table window ("DataView"): any table-data element as a table
// with an optional band list and graph, an RPM / order bar for tables of an
// RPM selection function, the search of a subsystem's cell and the
// highlighting of the clicked cell's subsystems in the open 3-D model views.
#include "core/results/ModelSubsystemHighlighter.h"
#include "core/views/TableSources.h"
#include "gui/views/ResultWindow.h"

#include <QDialog>

#include <utility>

class CZuMatFunc;
class CZuRpmSelFunc;
class CZuSubsystemTable;
class CZuTableData;
class CZuVecFunc;
class QComboBox;
class QLabel;

// An open 3-D model view as the table windows colour it.
class IModelWindow : public IModelSubsystemHighlighter {
public:
    virtual void SetDefaultColors() = 0;
    virtual void ClearSelection() = 0;
    // Selects the subsystems of the table (names without wave signs).
    virtual void SetSelection(const CZuSubsystemTable& names) = 0;
    // Redraws after a colouring.
    virtual void UpdateModelViews() = 0;
};
// The open model window of a kind (gui/ui/ModelViews.h), null when that
// kind is not open; the table windows colour each one that is open.
IModelWindow* OpenModelWindow(int kind);

class CHSEADataWindow : public CResultWindow {
    Q_OBJECT
public:
    CHSEADataWindow(CZuTableData* table, CHSEAOptions* options, BOOL orderTracking, QWidget* parent = nullptr);

    CZuTableData* GetTableData() const { return m_table; }
    void SetTableData(CZuTableData* table);
    int GetFrequencyIndex() const { return m_freq; }
    void SetFrequencyIndex(int f) { m_freq = f; }
    BOOL IsOrderTracking() const { return m_orderTracking; }
    // The selector the table belongs to, or null.
    CZuRpmSelFunc* GetSelector() const;
    void Detach() override;

    // Shows the RPM / order bar for a table of a selector.
    void ShowRpmBar();
    QComboBox* RpmList() const { return m_rpmList; }
    QLabel* RpmCaption() const { return m_caption; }
    // Command 1108: the search of a subsystem's cell (enabled for matrix and vector tables).
    bool CanSearch() const;
    void OnSearch();
    void SearchInMatrix(CZuMatFunc* matrix);
    void SearchInVector(CZuVecFunc* vector);
    // Command 57643: takes the last paste back and shows the table it
    // changed (a beep when there is nothing to undo); enabled while the
    // table keeps an undo step.
    bool CanUndo() const;
    void OnEditUndo();
    // The unit label of the value axis.
    QString GetUnitLabel() const;
    void RebuildGraph();

protected:
    void OnUpdate(Pane sender, int hint) override;
    void CopyData(QTextStream& out, bool headers, const QRect& selection) override;
    CoreStatus PasteData(QTextStream& in, const QPoint& target) override;
    void OnSelectEntry(int entry) override;
    // A table picked by band in the select list says its band.
    QString CornerLabel(const QString& cell) const override;
    void OnTableClick(int row, int col) override;

private:
    void FillSelect();
    CZuTableData* m_table;
    CZuRpmSelFunc* m_selector = nullptr;
    CTableDataSource m_source;
    int m_freq = 0;
    BOOL m_orderTracking;
    QWidget* m_bar;
    QLabel* m_caption;
    QComboBox* m_rpmList;
};

// The search dialogs: one list per name set; OK without a choice gives
// message 6200 and keeps the dialog open.
class CSearchDataInMatrixDlg : public QDialog {
    Q_OBJECT
public:
    CSearchDataInMatrixDlg(CZuMatFunc* matrix, QWidget* parent = nullptr);
    QComboBox* RowList() const { return m_rows; }
    QComboBox* ColList() const { return m_cols; }
    QString RowName() const { return m_rowName; }
    QString ColName() const { return m_colName; }
    void accept() override;

private:
    QComboBox* m_rows;
    QComboBox* m_cols;
    QString m_rowName;
    QString m_colName;
};

class CSearchDataInVectorDlg : public QDialog {
    Q_OBJECT
public:
    CSearchDataInVectorDlg(CZuVecFunc* vector, QWidget* parent = nullptr);
    QComboBox* List() const { return m_list; }
    QString Name() const { return m_name; }
    void accept() override;

private:
    QComboBox* m_list;
    QString m_name;
};
