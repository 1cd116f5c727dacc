#pragma once
// The experimental data comparisons. CDlgExpDataComp compares the levels
// of one subsystem across experiments of a DAQ project: a level table (one
// column per experiment), a difference table of two experiments with
// colour marks, and a line chart (one graph per experiment). The subsystem,
// the axis (frequency with a fixed RPM, or RPM with a fixed band) and the
// fixed value are chosen in the window; the experiments in the view-data
// selection window. CDlgExpLPDataComp compares one local point of a
// subsystem the same way. The numbers come from ExpDataComp.
//
// Modeless windows are kept by key (the window that opened them), one per
// key and kind; RunModal shows one modally. A result shown that goes (a
// recalculation stores new results in its place) is forgotten at once, and
// the window shows the experiments' present results once the events of the
// moment are handled, with the subsystem, axis and fixed value chosen.
#include "core/elements/ElementLifetime.h"
#include "core/experiment/ExpDataComp.h"
#include "platform/Types.h"

#include <QDialog>

class CDaqProject;
class CMSFlexGrid;
class QButtonGroup;
class QComboBox;
class QCustomPlot;
class QCPTextElement;
class QPushButton;
class QRadioButton;

class CDlgExpDataComp : public QDialog {
    Q_OBJECT
public:
    using CDataInfo = CExpCompDataInfo;
    using CDataInfoList = CExpCompDataInfoList;

    // A new modeless window under the key; null when the key has one.
    static CDlgExpDataComp* CreateInstance(QObject* key, QWidget* parent);
    static CDlgExpDataComp* FindInstance(QObject* key);
    // Deletes the key's window; FALSE when there is none.
    static BOOL DestroyInstance(QObject* key);
    // A modal window without parent for the project and groups; the
    // dialog's result.
    static int RunModal(CDaqProject* daq, const CMElementList& groups);

    ~CDlgExpDataComp() override;

    void SetElement(CDaqProject* daq) { m_pDaqProject = daq; }
    // The groups (copied); a group may be given more than once.
    void SetElementList(const CMElementList& groups);
    // The window's initialisation.
    void Create();

    ExpCompFlavour Flavour() const { return m_flavour; }
    const CDataInfoList& GetDataInfos() const { return m_infos; }
    const std::vector<double>& GetFixedValues() const { return m_fixed; }
    int GetAxisMode() const { return m_nAxisMode; }
    int GetInfoIndex() const { return m_nInfo; }
    int GetFixedIndex() const { return m_nFixed; }
    int GetLocalPointIndex() const { return m_nLocalPoint; }
    int GetSelectedSeries() const { return m_nSelected; }

    QComboBox* SubsystemList() const { return m_subsystems; }
    QComboBox* FixedList() const { return m_fixedList; }
    QComboBox* LocalPointList() const { return m_localPoints; }
    QRadioButton* AxisRadio(int mode) const { return mode == 0 || mode == 1 ? m_axis[mode] : nullptr; }
    CMSFlexGrid* LevelGrid() const { return m_levelGrid; }
    CMSFlexGrid* DifferenceGrid() const { return m_diffGrid; }
    QCustomPlot* Chart() const { return m_chart; }
    QPushButton* SelectByNameButton() const { return m_selectByName; }
    QPushButton* ViewDataButton() const { return m_viewData; }

    // The controls.
    void OnSubsystemChosen(int index);
    void OnFixedChosen(int index);
    void OnLocalPointChosen(int index);
    void OnAxisChosen(int mode);
    void OnSelectByName();
    void OnViewData();
    // Copies a table with the subsystem and the fixed value (Ctrl+C).
    void CopyTable(const CMSFlexGrid& grid);
    // Highlights experiment i in the chart and the level table, and tells
    // the parent and the selection window.
    void SelectExperiment(int i);
    void reject() override;

protected:
    CDlgExpDataComp(ExpCompFlavour flavour, int modal, QWidget* parent);
    static int RunModalDialog(CDlgExpDataComp& dialog, CDaqProject* daq, const CMElementList& groups);
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    const CDataInfo* CurrentInfo() const;
    // The fixed values of the current info and axis; false (said) when
    // they cannot be made or the axes differ.
    bool RebuildFixedValues();
    void FillTablesAndChart();
    void FillLevelTable();
    void FillDifferenceTable();
    void FillChart();
    void FillSubsystemList();
    void FillFixedList();
    void FillLocalPointList();
    void WriteControls();
    void HighlightSeries(int i);
    // Selects a data column of the level table whole.
    void SelectLevelColumn(int col);
    void OnLevelGridClick();
    void SendListsToSelection();
    ExpCompFormat Format() const;
    void DestroyWindow();
    // Forgets the functions and experiments within the element going and
    // asks for a refresh when it held one.
    void ForgetGoing(CMElement* going);
    // Gathers the experiments' present results and fills the window again.
    void ShowPresentResults();

    ExpCompFlavour m_flavour;
    int m_bModal;
    QComboBox* m_fixedList;
    QCustomPlot* m_chart;
    QCPTextElement* m_title = nullptr;
    CMSFlexGrid* m_levelGrid;
    CMSFlexGrid* m_diffGrid;
    QComboBox* m_subsystems;
    QComboBox* m_localPoints = nullptr;
    QRadioButton* m_axis[2] = {};
    QButtonGroup* m_axisGroup;
    QPushButton* m_selectByName;
    QPushButton* m_viewData;
    int m_nAxisMode = -1;
    int m_nInfo = -1;
    int m_nFixed = -1;
    int m_nLocalPoint = -1;
    int m_nSelected = -1;
    CDaqProject* m_pDaqProject = nullptr;
    CMElementList m_groups;
    CDataInfoList m_infos;
    std::vector<double> m_fixed;
    bool m_filling = false;
    bool m_refreshAsked = false;
    CElementGoingListener m_going;

    friend class CDlgExpLPDataComp;
};

// The local-point comparison: a local-point list beside the subsystem.
class CDlgExpLPDataComp : public CDlgExpDataComp {
    Q_OBJECT
public:
    static CDlgExpLPDataComp* CreateInstance(QObject* key, QWidget* parent);
    static CDlgExpLPDataComp* FindInstance(QObject* key);
    static BOOL DestroyInstance(QObject* key);
    static int RunModal(CDaqProject* daq, const CMElementList& groups);

private:
    CDlgExpLPDataComp(int modal, QWidget* parent);
};
