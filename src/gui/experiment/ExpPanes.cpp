/*
 * Ties the chart views to the experiment document. A link object, owned by its chart, registers as
 * a view of the document and hands updates, display modes and element releases on to the chart.
 * The pane maker and the options sheet reach the experiment windows as hooks, so they must be
 * installed before the windows that are to use them. A point clicked in the diagnosis chart
 * travels through its link and the document to the other views.
 */
#include "gui/experiment/ExpPanes.h"

#include "core/channels/DAQConfig.h"
#include "core/measurement/DaqProject.h"
#include "gui/experiment/DaqOptionsSheet.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/experiment/ExpViews.h"
#include "platform/ScopedHook.h"

CExpPaneLink::CExpPaneLink(CExpChartView* view, CExpDoc* doc, CExpFrame* frame)
    : QObject(view), m_pView(view), m_pDoc(doc), m_pFrame(frame)
{
    // The chart gets the graph options before the link joins the document, so an update that
    // follows already finds them set.
    if (m_pDoc) {
        m_pView->SetOptions(m_pDoc->GetOptions());
        m_pDoc->AddView(this);
    }
}

// The link is a child of the chart, so this normally runs while the chart is being destroyed: only
// the document may be touched here, and it must still exist.
CExpPaneLink::~CExpPaneLink()
{
    if (m_pDoc)
        m_pDoc->RemoveView(this);
}

void CExpPaneLink::OnUpdate(IExpView*, int hint, CMElement* element)
{
    // The modes go in before the update below, so that the chart draws with the frame's current
    // choice.
    if (m_pFrame) {
        CExpDisplayModes modes;
        modes.nChannelDisplay = m_pFrame->GetChannelDisplay();
        modes.nPulseDisplay = m_pFrame->GetPulseDisplay();
        modes.nDiagnosisDisplay = m_pFrame->GetDiagDisplay();
        m_pView->SetDisplayModes(modes);
    }
    if (auto* data = qobject_cast<CExpDataView*>(m_pView))
        data->OnUpdate(hint, element);
    else if (auto* diag = qobject_cast<CExpDiagView*>(m_pView))
        diag->OnUpdate(hint, element);
}

void CExpPaneLink::ReleaseElement(const CMElement* element)
{
    m_pView->ReleaseElement(element);
}

void CExpPaneLink::TakeCopyReadAgain(const CMElement*, const std::function<CMElement*(const CMElement*)>& samePlace)
{
    // The drawn element is only the key to its counterpart, so the place is looked up before the
    // chart releases it. With nothing drawn, or no counterpart, the chart is updated with null.
    CMElement* drawn = m_pView->GetCurrentElement();
    CMElement* moved = drawn ? samePlace(drawn) : nullptr;
    m_pView->ReleaseElement(drawn);
    OnUpdate(nullptr, 0, moved);
}

namespace {

QWidget* MakePane(CExpFrame::Pane pane, CExpDoc* doc, CExpFrame* frame)
{
    if (pane == CExpFrame::DataPane) {
        auto* view = new CExpDataView;
        new CExpPaneLink(view, doc, frame);
        if (frame)
            frame->SetCurrentRpmHandler([view](double rpm) { view->SetCurrentRpm(rpm); });
        return view;
    }
    auto* view = new CExpDiagView;
    // The link is both the sender of the update and the context of the connection, which therefore
    // ends with the link.
    auto* link = new CExpPaneLink(view, doc, frame);
    // A clicked point shows its local point in the other views.
    QObject::connect(view, &CExpDiagView::LocalPointChosen, link, [doc, link](CMElement* datum, int) {
        if (doc)
            doc->UpdateAllViews(link, 0, datum);
    });
    return view;
}

// Command 1185: the options sheet over the document's graph options and
// the first experiment's calculation options; after OK the charts redraw.
void RunOptionsSheet(CExpTreeView& tree)
{
    CExpDoc* doc = tree.GetDocument();
    if (!doc)
        return;
    CDaqOptionsInput input;
    input.pOptions = doc->GetOptions();
    std::vector<CCalcOptions*> calc;
    doc->GetCalcOptionsList(calc);
    if (!calc.empty())
        input.pCalcOptions = calc.front();
    if (CExpProject* p = doc->GetProject()) {
        if (CDaqProject* daq = p->GetDaqProject())
            input.pDaqCalcOptions = daq->GetCalcOptions();
        input.nBlockMode = p->GetDAQConfig() ? p->GetDAQConfig()->GetBlockMode() : 0;
        input.nRpmMode = p->GetRpmMode();
        // The FFT size of the calculation: the data's sampling frequency
        // with the line count and the maximum frequency of the settings.
        input.fMaxFrequency = p->GetMaxFrequency();
        input.fSamplingFrequency = p->GetDataSamplingFrequency();
    }
    if (CPSheetDAQOptions::Run(input, &tree))
        doc->UpdateAllViews(&tree, 0, nullptr);
}

} // namespace

void InstallExpWindowParts(CHookInstallations* installed)
{
    CHookInstallations hooks;
    hooks.Install(&CExpFrame::SetPaneFactory, &MakePane);
    hooks.Install(&CExpTreeView::SetOptionsSheetHook, &RunOptionsSheet);
    hooks.MoveTo(installed);
}
