#pragma once
// The structure-borne / air-borne SPL comparison of an RPM analysis: the
// target's levels by single source added energetically into "Structure",
// "Acoustic" and "O.A.", shown as lines and as table columns over frequency
// at one RPM or over RPM in one band. One group at a time is highlighted;
// the others turn grey.
#include "gui/views/SplCompWindow.h"

class CZuRpmMultiVecFunc;

class CDlgCompStAcSplBySingleIP : public CSplCompWindow {
    Q_OBJECT
public:
    using CDataStruct = SplComp::CDataStruct;
    static constexpr UINT kCaption = 6210;

    // A new window for the project, entered in the map; null (nothing
    // changed) when the project has one already.
    static CDlgCompStAcSplBySingleIP* CreateInstance(CAnalysisProject* project, QWidget* parent);
    static CDlgCompStAcSplBySingleIP* FindInstance(const CMElement* project);
    // Deletes the project's window; TRUE when there was one.
    static BOOL CloseForProject(const CMElement* project);

    ~CDlgCompStAcSplBySingleIP() override;

    void SetTargetSubsystem(const QString& name) { m_target = name; }
    // The table of levels by single source; it stays the project's and is
    // read only when the window fills itself.
    void SetSplTable(const CZuRpmMultiVecFunc* table) { m_splTable = table; }

    const SplComp::CStAcSplCalc& GetCalc() const { return m_calc; }
    // The entry becomes the highlighted one.
    void ChooseEntry(int entry) override;
    void ClearChoice() override;

protected:
    SplComp::CCompCalcBase& Calc() override { return m_calc; }
    bool Prepare() override;
    void DrawChart() override { DrawLines(); }
    int LastChosenEntry() const override { return m_calc.GetSelectedEntry(); }

private:
    friend class CProjectWindows<CDlgCompStAcSplBySingleIP>;
    CDlgCompStAcSplBySingleIP(CAnalysisProject* project, QWidget* parent);

    const CZuRpmMultiVecFunc* m_splTable = nullptr;
    SplComp::CStAcSplCalc m_calc;
};
