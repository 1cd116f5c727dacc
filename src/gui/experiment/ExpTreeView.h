#pragma once
// The tree of the experiment window: the experiment project with its pulse
// signal, excitations, data sets and data, the window that takes the
// acquisition messages of a run, and the owner of the experiment commands
// (connect, start, gain, recalculate, delete, data check, dumps).
#include "core/experiment/ExpDoc.h"
#include "platform/Commands.h"
#include "platform/Types.h"

#include <QTreeView>
#include <functional>

class CExpData;
class CExpFrame;
class CMElement;
class CMTreeCtrl;
class QMenu;

namespace ExpTreeCmd {
constexpr UINT Recalculate = 1089;
constexpr UINT AccelDiagnosis = 1087;
constexpr UINT DataCheck = 1090;
constexpr UINT GainSetting = 1092;
constexpr UINT Connect = 1093;
constexpr UINT StartRun = 1098;
constexpr UINT Delete = 1102;
constexpr UINT DumpData = 1104;
constexpr UINT DumpDataWithParameter = 1105;
constexpr UINT RealTimeMonitor = 1161;
constexpr UINT Ignored = 1184;
constexpr UINT ExpOptions = 1185;
constexpr UINT Properties = 1175;
} // namespace ExpTreeCmd

namespace ExpTreeIds {
constexpr UINT DeleteAllQuestion = 6047; // "%s": the project's name
constexpr UINT DeleteQuestion = 6048;
constexpr UINT CalcOptionsCaption = 6012;  // the recalculation's options sheet
constexpr UINT OrderTrackingOption = 6177; // integer option: the order-tracking page
constexpr UINT FullRecalcOptions = 6178;   // integer option 1: the calculation and band-averaging pages
} // namespace ExpTreeIds

class CExpTreeView : public QTreeView, public CCmdTarget, public IExpView {
    Q_OBJECT
public:
    CExpTreeView(CExpDoc* doc, QWidget* parent = nullptr);
    ~CExpTreeView() override;

    CExpDoc* GetDocument() const { return m_pDoc; }
    // Whether a run of the document is going (started, not yet stopped or
    // stored).
    bool IsRunGoing() const;
    // Stops a run that is going as the progress form's Cancel does: the
    // unit stops, the form goes and nothing of the run is stored.
    void StopRun();
    // How many runs of the document have stored their record (read whole
    // and written to the experiments' files).
    int StoredRunCount() const { return m_nStoredRuns; }
    CMTreeCtrl* Model() const { return m_model; }
    // The element last clicked or highlighted; null before.
    CMElement* GetCurrentElement() const { return m_pCurrent; }
    void SetCurrentElement(CMElement* element);
    void SetFrame(CExpFrame* frame) { m_pFrame = frame; }

    // The experiment options sheet (1185), reached through a hook; without
    // it the command is disabled.
    static std::function<void(CExpTreeView&)> SetOptionsSheetHook(std::function<void(CExpTreeView&)> hook);

    // Whether the command of the tree is enabled now (its update rule).
    bool IsCommandEnabled(UINT id);
    // Runs the command when it is enabled; true when it ran.
    bool ExecuteCommand(UINT id);

    // IExpView.
    void OnInitialUpdate() override;
    void OnUpdate(IExpView* sender, int hint, CMElement* element) override;
    IExpRpmChoice* GetRpmChoice() const override;
    QObject* GetRunWindow() const override { return const_cast<CExpTreeView*>(this); }
    // The tree forgets the shown project until the next update.
    void ReleaseElement(const CMElement* element) override;
    // The new copy shown with the same branches open and the same element
    // current, as far as they are there still; a data check of the old
    // copy open from this tree closes.
    void TakeCopyReadAgain(const CMElement* oldCopy,
                           const std::function<CMElement*(const CMElement*)>& samePlace) override;

    // Command 1102 on the current element.
    void OnDelete();

    // The tree's context menu: the commands of the current element, each
    // enabled by its rule (the caller owns the menu).
    QMenu* CreateContextMenu(QWidget* parent);

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void InstallCommands();
    // Makes the element the current one and lets the charts follow.
    void MakeCurrent(CMElement* element);
    LRESULT OnRunMessage(UINT message, WPARAM w, LPARAM l, bool& handled);
    void ShowProject();
    void OnDump(bool withParameter);
    void RefreshDataCheck();
    // The measured data changed: the document and the project are marked
    // modified; the experiments' .daq files follow when the user saves.
    void NoteMeasuredDataChanged();
    // The pulse datum of the current element (itself, or the first child of
    // a data set) under "Engine RPM Signal Data"; null otherwise.
    CExpData* CurrentPulseDatum() const;
    // 1087: the acceleration diagnosis of the current pulse datum.
    void OnAccelDiagnosis();
    // 1175: the sensor of a measured channel, else the experiments' properties.
    void OnProperties();
    void OnSensorProperties(CExpData& datum);
    // 1089: the calculation options sheet before a recalculation; on OK the
    // options are written into the DAQ project's and every experiment's.
    // False when the user cancelled.
    bool EditRecalculationOptions();
    CExpProject* Project() const { return m_pDoc ? m_pDoc->GetProject() : nullptr; }
    bool RunFinished() const;

    CExpDoc* m_pDoc;
    CMTreeCtrl* m_model;
    CMElement* m_pCurrent = nullptr;
    CExpFrame* m_pFrame = nullptr;
    int m_nStoredRuns = 0;
};
