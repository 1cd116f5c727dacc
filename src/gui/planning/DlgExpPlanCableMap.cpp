/*
 * Lays out the cables of the chosen slot groups in the plan map's grid and turns the ticked ones
 * into a new unit list and plan. The constructor fills a combined unit list from the groups and
 * links the inherited working plan to it; the base class then draws the grid and calls back here
 * for the tick boxes in the first column. On OK the boxes' values are read back from the grid, a
 * dialog assigns the cables, and the plan built from them opens in the plan map if the plan list
 * is open.
 */
#include "gui/planning/DlgExpPlanCableMap.h"

#include "platform/CoreStatus.h"
#include "core/planning/CableMap.h"
#include "core/planning/TLXSensorMap.h"
#include "core/project/VARNOProject.h"
#include "gui/planning/DlgAssignCables.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "gui/ui/GridCellTypes.h"
#include "gui/ui/KeyedWindows.h"
#include "platform/Resources.h"


namespace {
using OpenCableMap = CSingleWindow<CDlgExpPlanCableMap>;
} // namespace

CDlgExpPlanCableMap* CDlgExpPlanCableMap::Instance() { return OpenCableMap::Get(); }

CDlgExpPlanCableMap* CDlgExpPlanCableMap::ShowCableMap(CVARNOProject* root, const std::vector<int>& groups,
                                                       QWidget* parent)
{
    // An open map is returned with its own groups, so groups counts only for a new window; a
    // caller that wants other groups calls DestroyInstance first.
    if (CDlgExpPlanCableMap* open = OpenCableMap::Get())
        return open;
    if (!root)
        return nullptr;
    CDlgExpPlanCableMap* dlg = OpenCableMap::Create([&] { return new CDlgExpPlanCableMap(root, groups, parent); });
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

void CDlgExpPlanCableMap::DestroyInstance() { OpenCableMap::Destroy(); }

CDlgExpPlanCableMap::CDlgExpPlanCableMap(CVARNOProject* root, const std::vector<int>& groups, QWidget* parent)
    : CDlgExpPlanMap(root, CableMapChannelCount(static_cast<int>(groups.size())), false, parent), m_groups(groups)
{
    setWindowTitle(ResString(ExpPlanCableMapIds::Caption));
    // The base class ends a drag on the button's release, so IsDragging could already be false by
    // the time of the click; the state is therefore noted on the press.
    connect(m_grid, &CEmbeddedGridWnd::MouseMessage, this, [this](UINT message, Qt::MouseButtons, const QPoint&) {
        if (message == CEmbeddedGridWnd::LeftButtonDownMessage)
            m_pressedWhileDragging = IsDragging();
    });
    CGridCellTypes::Of(m_grid)->SetClickFilter([this] { return !m_pressedWhileDragging; });
    FillCombinedList(m_combined, root->GetOmraLists(), m_groups);
    // The base class has linked the working plan to the project's first unit list; it must be
    // linked to the combined one before BuildGrid writes the unit names.
    m_work->Relink(&m_combined);
    BuildGrid();
    RefreshRows();
    UpdateControls();
}

CDlgExpPlanCableMap::~CDlgExpPlanCableMap() { OpenCableMap::Leave(this); }

void CDlgExpPlanCableMap::Forget()
{
    OpenCableMap::Leave(this);
    if (CDlgExpPlanList* list = CDlgExpPlanList::Instance())
        list->UpdateControls();
}

QString CDlgExpPlanCableMap::FirstColumnHeader() const { return QStringLiteral("Cable"); }

void CDlgExpPlanCableMap::FillFirstColumnCell(int mapRow, int gridRow, int gridCol)
{
    // One box a cable, in the cell that covers the cable's eight rows.
    if (mapRow % kCableChannels != 0)
        return;
    m_grid->SetTextMatrix(gridRow, gridCol, QStringLiteral("0"));
    m_grid->SetCellBackColor(gridRow, gridCol, kLightGreen);
    m_grid->SetCellForeColor(gridRow, gridCol, kRed);
    CGridCellTypes::Of(m_grid)->SetCheckBox(gridRow, gridCol, CableLabel(mapRow / kCableChannels));
}

int CDlgExpPlanCableMap::GetCableCount() const { return CableCount(GetChannelCount()); }

void CDlgExpPlanCableMap::CableCell(int cable, int& gridRow, int& gridCol) const
{
    gridRow = GridRowOf(cable * kCableChannels);
    gridCol = BlockColOf(cable * kCableChannels);
}

QStringList CDlgExpPlanCableMap::CableCheckValues() const
{
    QStringList values;
    for (int i = 0; i < GetCableCount(); ++i) {
        int row = 0, col = 0;
        CableCell(i, row, col);
        values << m_grid->GetTextMatrix(row, col);
    }
    return values;
}

void CDlgExpPlanCableMap::OnFinalCommand()
{
    std::vector<int> ticked;
    // The project's channel count is the limit here, not the map's, which depends on the number of
    // groups.
    const CoreStatus status = CollectTickedCables(CableCheckValues(), m_root->GetChannelCount(), ticked);
    if (!status.ok()) {
        ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDlgAssignCables dlg(this);
    dlg.SetCables(ticked);
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    std::vector<int> cables;
    dlg.GetCables(cables);
    CTLXSensorMap* plan = BuildPlanFromCables(*m_root, m_combined, *m_work, cables);
    MarkProjectModified();
    // EditPlan makes a later save write into this new plan instead of adding another.
    if (CDlgExpPlanList* list = CDlgExpPlanList::Instance()) {
        list->RefillList();
        list->OpenPlanMap(EditPlan, plan);
    }
}
