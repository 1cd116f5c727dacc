#pragma once
// The window of an experiment document: the experiment tree on the left (a
// quarter of the width), the diagnosis chart above the data chart on the
// right, two toolbars, the top bar with the RPM choice, and the three
// display modes the charts read. The window owns its document.
#include "core/experiment/ExpDoc.h"
#include "gui/views/DocTemplateBase.h"
#include "platform/Commands.h"
#include "platform/Types.h"

#include <QMdiSubWindow>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CExpTreeView;
class CToolBarEx;
class QComboBox;
class QSplitter;

namespace ExpFrameCmd {
constexpr UINT DiagMaxVoltage = 1197;
constexpr UINT DiagMaxValue = 1196;
constexpr UINT DiagIntegrated = 1195;
constexpr UINT ChannelTime = 1205;
constexpr UINT ChannelSpectrum = 1193;
constexpr UINT PulseSignal = 1201;
constexpr UINT PulseRecordedRpm = 1203;
constexpr UINT PulseDetectedRpm = 1192;
} // namespace ExpFrameCmd

namespace ExpFrameIds {
constexpr UINT ToolBar1 = 104;
constexpr UINT ToolBar2 = 105;
constexpr UINT DialogBar = 4058;
constexpr UINT RpmCombo = 3063;
// The RPM chosen, to the data chart (wParam: the item's data).
constexpr UINT RpmChosenMessage = 0x2413;
// The file beside the program that adds the hidden system-menu entries.
inline constexpr const char* kHiddenMenuFlag = "hidden_menu.flg";
} // namespace ExpFrameIds

class CExpFrame : public QMdiSubWindow, public CCmdTarget, public IExpRpmChoice, public IChildCommandChain {
    Q_OBJECT
public:
    // The chart panes: 0 the diagnosis chart, 1 the data chart.
    enum Pane { DiagPane = 0, DataPane = 1 };
    // Makes the widget of a chart pane; without one a plain widget stands in.
    using PaneFactory = std::function<QWidget*(Pane pane, CExpDoc* doc, CExpFrame* frame)>;
    static PaneFactory SetPaneFactory(PaneFactory factory);
    // The folder where "hidden_menu.flg" is looked for (the program's
    // folder unless set; empty restores that); gives the one before.
    static QString SetFlagFolder(QString folder);

    // The frame takes the document; mdiWidth and mdiHeight are the
    // workspace's size (the frame takes 60 % and 80 % of it).
    CExpFrame(std::unique_ptr<CExpDoc> doc, int mdiWidth, int mdiHeight, QWidget* parent = nullptr);
    ~CExpFrame() override;

    CExpDoc* GetDocument() const { return m_pDoc.get(); }
    CExpTreeView* TreeView() const { return m_pTree; }
    QWidget* DiagView() const { return m_pDiagView; }
    QWidget* DataView() const { return m_pDataView; }
    QSplitter* OuterSplitter() const { return m_outer; }
    QSplitter* InnerSplitter() const { return m_inner; }
    QComboBox* RpmCombo() const { return m_rpmCombo; }
    CToolBarEx* ToolBar1() const { return m_toolBar1; }
    CToolBarEx* ToolBar2() const { return m_toolBar2; }
    // Whether the hidden system-menu entries were added.
    bool HasHiddenMenu() const { return m_bHiddenMenu; }

    int GetChannelDisplay() const { return m_nChannelDisplay; }
    int GetPulseDisplay() const { return m_nPulseDisplay; }
    int GetDiagDisplay() const { return m_nDiagDisplay; }

    // IExpRpmChoice: one item "%g RPM" per value, its position as data;
    // the first chosen and given to the data chart.
    void SetRpmList(const std::vector<double>& values) override;
    // Where the data chart takes its current RPM (set by the chart).
    void SetCurrentRpmHandler(std::function<void(double)> handler) { m_currentRpm = std::move(handler); }
    // The RPM choice confirmed: its item to the data chart, then the views.
    void OnRpmChosen(int index);
    // The RPM choice is enabled only for a spectrum of data under an
    // excitation (the tree's current element and the channel display).
    void UpdateRpmChoice();
    // The buttons of both toolbars take their states from the window's
    // command chain: on every idle tick, and at once when the tree's
    // current element changes (a command disabled for it looks disabled).
    void UpdateCommandUI();

    // Frame, tree view, document: the command chain of this window.
    std::vector<CCmdTarget*> CommandChain() override;
    // Runs a command through the window's chain when enabled.
    bool ExecuteCommand(UINT id);
    CCmdUI UpdateCommand(UINT id);
    // A command of the system menu: 1104, 1105 and 1161 go to every view.
    void OnSystemCommand(UINT id);
    // Closes the window at the end of a session: the document asks nothing.
    void CloseForSessionEnd();
    // The save question of a modified document ("Save changes to ...?"):
    // Yes writes its experiments' files; false when the user cancelled or
    // a file could not be written (said why; the document stays modified).
    // A window already closing asks nothing.
    bool SaveModified();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void InstallCommands();
    void BuildToolBars();
    void AddHiddenMenu();
    bool CurrentDataUnder(bool excitation) const;
    void RedrawCharts();

    std::unique_ptr<CExpDoc> m_pDoc;
    CToolBarEx* m_toolBar1 = nullptr;
    CToolBarEx* m_toolBar2 = nullptr;
    QWidget* m_dialogBar = nullptr;
    QSplitter* m_outer = nullptr;
    QSplitter* m_inner = nullptr;
    CExpTreeView* m_pTree = nullptr;
    QWidget* m_pDiagView = nullptr;
    QWidget* m_pDataView = nullptr;
    QComboBox* m_rpmCombo = nullptr;
    int m_nChannelDisplay = 1;
    int m_nPulseDisplay = 3;
    int m_nDiagDisplay = 1;
    bool m_bHiddenMenu = false;
    bool m_bClosing = false;
    std::function<void(double)> m_currentRpm;
};
