/*
 * Ties the window to its project and feeds the calculation behind the line chart and table.
 * Windows are created, found and closed through the shared per-project registry, which the
 * destructor leaves. Prepare hands the level table over to the calculation, and a choice of entry
 * changes the selection there, then refreshes the window and marks the column.
 */
#include "gui/views/DlgCompStAcSplBySingleIP.h"

#include "core/analysis/AnalysisProject.h"
#include "platform/Resources.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include "gui/ui/CustomPlot.h"

using Windows = CProjectWindows<CDlgCompStAcSplBySingleIP>;

CDlgCompStAcSplBySingleIP* CDlgCompStAcSplBySingleIP::CreateInstance(CAnalysisProject* project, QWidget* parent)
{
    return Windows::Create(project, parent);
}

CDlgCompStAcSplBySingleIP* CDlgCompStAcSplBySingleIP::FindInstance(const CMElement* project)
{
    return Windows::Find(project);
}

BOOL CDlgCompStAcSplBySingleIP::CloseForProject(const CMElement* project)
{
    return Windows::Close(project);
}

CDlgCompStAcSplBySingleIP::CDlgCompStAcSplBySingleIP(CAnalysisProject* project, QWidget* parent)
    : CSplCompWindow(project, parent)
{
    setWindowTitle(ResString(kCaption));
    // The line chart alone takes the charts' place.
    m_chartMode = 2;
    ShowChartOfMode();
    m_hover->hide();
    for (QRadioButton* radio : m_modes)
        radio->hide();
}

CDlgCompStAcSplBySingleIP::~CDlgCompStAcSplBySingleIP()
{
    Windows::Leave(m_project, this);
}

bool CDlgCompStAcSplBySingleIP::Prepare()
{
    IProjectRoot* root = m_project ? m_project->GetRoot() : nullptr;
    // Turns a query of the project root into a test on a source name; without a root the test
    // answers false for every name.
    auto test = [root](BOOL (IProjectRoot::*is)(const QString&) const) {
        return [root, is](const QString& name) { return root && (root->*is)(name); };
    };
    m_calc.SetSplTable(m_splTable, test(&IProjectRoot::IsStructure), test(&IProjectRoot::IsAcoustic));
    // The table stays the project's: the groups hold all that is needed.
    m_splTable = nullptr;
    // Without data the clear and name buttons stay as they were.
    if (!m_calc.HasData())
        return false;
    m_clear->setEnabled(true);
    m_clear->show();
    m_byName->setEnabled(true);
    m_byName->show();
    return true;
}

void CDlgCompStAcSplBySingleIP::ChooseEntry(int entry)
{
    m_calc.SetSelectedEntry(entry);
    Refresh();
    // The column is marked after the refresh, with the entry read back from the calculation.
    SelectEntryColumn(m_calc.GetSelectedEntry());
}

void CDlgCompStAcSplBySingleIP::ClearChoice()
{
    m_calc.SetSelectedEntry(-1);
    Refresh();
    SelectEntryColumn(-1);
}
