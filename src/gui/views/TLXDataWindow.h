#pragma once
// The RPM-function ("VrnDataView") and multi-vector ("RMVView") result
// windows: the settings bar over the view settings of the project, and the
// two families' documents and panes.
#include "core/views/TLXDataCore.h"
#include "core/views/TableSources.h"
#include "gui/views/ResultWindow.h"

class COctaveManager;
class CZuRpmFunc;
class CZuRpmMultiVecFunc;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The private message the documents send after the options sheet was applied.
constexpr UINT kMsgRefreshDataBar = 0x2400;
// Plot all: every table of the function as a curve.
constexpr UINT kCmdPlotAll = 1159;

// The settings bar and its rules over a document's view settings.
class CTLXDataWindow : public CResultWindow {
    Q_OBJECT
public:
    CTLXDataWindow(CTLXDataCore& core, const COctaveManager* bands, CHSEAOptions* options, QWidget* parent);

    CTLXDataCore& Core() { return m_core; }
    // Loads the bar from the settings.
    void InitBar();
    // Enables the bar's controls and shows or hides the select pane.
    void UpdateBarControls();
    // The bar after the options sheet (message 0x2400).
    void OnOptionsApplied();
    // The bar's copy button: the current table to the clipboard.
    void OnCopyTable();

    QRadioButton* AxisRadio(int i) const { return i == 0 ? m_axis0 : m_axis1; }
    QRadioButton* RangeRadio(int i) const { return i == 0 ? m_range0 : m_range1; }
    QRadioButton* WeightingRadio(int i) const { return i == 0 ? m_weight0 : m_weight1; }
    QComboBox* BandList(int i) const { return i == 0 ? m_low : m_high; }
    QCheckBox* AverageCheck() const { return m_average; }
    QLineEdit* AverageEdit() const { return m_width; }

protected:
    bool event(QEvent* e) override;
    // The element kind of the function and whether its subsystem is acoustic.
    virtual int DataKind() const = 0;
    // Whether the function holds engine orders over RPM values.
    virtual bool HoldsOrders() const { return false; }
    bool IsAcousticSubsystem() const;
    // 1184: after the sheet and the panes, message 0x2400 to the frame the
    // function records.
    void OnOptions() override;
    // Value axis and labels shared by the two families.
    GraphAxes AxesFor(const CMElement* data, int axisMode) const;

private:
    void OnAverageChanged();
    // The moving-average width field's integer; a text that is not wholly
    // one is refused (said, the field keeps the focus).
    bool ReadAverageWidth(int& width);
    CTLXDataCore& m_core;
    const COctaveManager* m_bands;
    QRadioButton* m_axis0;
    QRadioButton* m_axis1;
    QRadioButton* m_range0;
    QRadioButton* m_range1;
    QComboBox* m_low;
    QComboBox* m_high;
    QCheckBox* m_average;
    QLineEdit* m_width;
    // While a refusal of the width is said, its box takes the focus: that
    // is no end of the editing.
    bool m_readingWidth = false;
    QRadioButton* m_weight0;
    QRadioButton* m_weight1;
    QPushButton* m_copy;
};

// ---------------------------------------------------------------- documents

// The document of a function window: the function shown (an RPM function or
// a multi-vector one) with the view settings applied to it.
template <class Function>
class CFunctionDataDoc : public CTLXDataCore {
public:
    CFunctionDataDoc(CZuStdDataList* properties, int bandCount) : CTLXDataCore(properties, bandCount) {}
    void SetData(Function* func) { m_func = func; }
    Function* GetData() const { return m_func; }
    CMElement* GetViewData() const override;
    QString GetSubsystemName() const override;
    void ApplySettings(int axisMode) override;
    void CopyTable(QTextStream& out) override;
    int GetAverageRowCount() const override { return m_func ? m_func->GetAverageRowCount() : 0; }

private:
    Function* m_func = nullptr;
};
extern template class CFunctionDataDoc<CZuRpmFunc>;
extern template class CFunctionDataDoc<CZuRpmMultiVecFunc>;
using CVRNDataDoc = CFunctionDataDoc<CZuRpmFunc>;
using CRMVDataDoc = CFunctionDataDoc<CZuRpmMultiVecFunc>;

// ---------------------------------------------------------------- RPM function

class CVRNDataWindow : public CTLXDataWindow {
    Q_OBJECT
public:
    CVRNDataWindow(CZuRpmFunc* func, CZuStdDataList* properties, const COctaveManager* bands, CHSEAOptions* options,
                   QWidget* parent = nullptr);
    CVRNDataDoc& Doc() { return m_doc; }
    void Detach() override;
    // Command 1159: toggles "HSS_PlotAllData".
    void OnPlotAll();
    void RebuildGraph(int tableIndex);

protected:
    void OnUpdate(Pane sender, int hint) override;
    void CopyData(QTextStream& out, bool headers, const QRect& selection) override;
    CoreStatus PasteData(QTextStream& in, const QPoint& target) override;
    void OnTableClick(int, int) override {}
    int DataKind() const override;

private:
    bool PlotAll() const;
    int CopyIndex() const;
    CVRNDataDoc m_doc;
    CTableDataSource m_source;
};

// ---------------------------------------------------------------- multi-vector

class CRMVDataWindow : public CTLXDataWindow {
    Q_OBJECT
public:
    CRMVDataWindow(CZuRpmMultiVecFunc* func, CZuStdDataList* properties, const COctaveManager* bands,
                   CHSEAOptions* options, QWidget* parent = nullptr);
    CRMVDataDoc& Doc() { return m_doc; }
    void Detach() override;
    void RebuildGraph();

protected:
    void OnUpdate(Pane sender, int hint) override;
    void CopyData(QTextStream& out, bool headers, const QRect& selection) override;
    CoreStatus PasteData(QTextStream& in, const QPoint& target) override;
    void OnSelectEntry(int entry) override;
    int DataKind() const override;
    bool HoldsOrders() const override;

private:
    // The title of the graph's index in an axis mode (the select list shows
    // the other): "Freq. [Hz]" in mode 0 and "RPM" in mode 1, or for orders
    // over RPM "RPM" in mode 0 and "Order" in mode 1.
    UINT IndexTitle(int axis) const;
    CRMVDataDoc m_doc;
    CRpmSelTableSource m_source;
};
