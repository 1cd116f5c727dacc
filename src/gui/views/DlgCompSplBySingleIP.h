#pragma once
// The SPL comparison by single input power of an RPM analysis: for one
// target cavity, the level that each source's input power alone causes,
// shown as stacked shares of the overall level in dB (mode 0) or percent
// (mode 1), or as level lines with "O.A." and "O.A.(Excluding Selected
// Data)" (mode 2, offered when option 6180 is on), with the level table
// below. The sources the user selects are left out of the second overall
// level and the other sources turn grey.
#include "gui/views/SplCompWindow.h"

#include <memory>
#include <vector>

class CZuRpmMultiVecFunc;

class CDlgCompSplBySingleIP : public CSplCompWindow {
    Q_OBJECT
public:
    using CDataStruct = SplComp::CDataStruct;
    static constexpr UINT kCaption = 21740;
    // Options read by string id: the running sums of the shares and the
    // level lines.
    static constexpr UINT kOptCumulative = 6179;
    static constexpr UINT kOptLineChart = 6180;

    // A new window for the project, entered in the map; null (nothing
    // changed) when the project has one already.
    static CDlgCompSplBySingleIP* CreateInstance(CAnalysisProject* project, QWidget* parent);
    static CDlgCompSplBySingleIP* FindInstance(const CMElement* project);
    // Deletes the project's window; TRUE when there was one.
    static BOOL CloseForProject(const CMElement* project);

    ~CDlgCompSplBySingleIP() override;

    // The target cavity: its volume from the project's model gives the
    // level factor (a structure or an unknown name leaves it 0).
    void SetTargetSubsystem(const QString& name);
    // Takes the energy table (J per RPM point, band and source).
    void SetEnergyTable(CZuRpmMultiVecFunc* table);

    double GetCavityVolume() const { return m_volume; }
    const SplComp::CSplBySingleIPCalc& GetCalc() const { return m_calc; }
    // The area chart's shares [source][point] and series colours.
    const std::vector<std::vector<double>>& Shares() const { return m_shares; }
    const std::vector<COLORREF>& ShareColors() const { return m_shareColors; }

    // The hover text at a position in the area chart's units (x counts the
    // points from 1); gives the source hit, -1 for none.
    int HoverAt(double x, double y);
    // Adds the entry to the selection.
    void ChooseEntry(int entry) override;
    void ClearChoice() override;

protected:
    SplComp::CCompCalcBase& Calc() override { return m_calc; }
    bool Prepare() override;
    void DrawChart() override;
    void ChartModeChanged() override;
    int LastChosenEntry() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CProjectWindows<CDlgCompSplBySingleIP>;
    CDlgCompSplBySingleIP(CAnalysisProject* project, QWidget* parent);
    void DrawShares();

    std::unique_ptr<CZuRpmMultiVecFunc> m_energyTable;
    SplComp::CSplBySingleIPCalc m_calc;
    double m_volume = 0.0;
    std::vector<bool> m_structural;
    std::vector<std::vector<double>> m_shares;
    std::vector<COLORREF> m_shareColors;
};
