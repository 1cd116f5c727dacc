#pragma once
// What an experiment window is made of beyond its tree: the two chart panes
// as views of the document (they follow every update, take the frame's
// display modes and the document's graph options, and let go of an element
// before it is deleted) and the experiment options sheet of command 1185.
#include "core/experiment/ExpDoc.h"

#include <QObject>

class CExpChartView;
class CExpFrame;
class CHookInstallations;

// Makes a chart pane a view of the document for as long as the pane lives.
class CExpPaneLink : public QObject, public IExpView {
    Q_OBJECT
public:
    CExpPaneLink(CExpChartView* view, CExpDoc* doc, CExpFrame* frame);
    ~CExpPaneLink() override;
    CExpPaneLink(const CExpPaneLink&) = delete;
    CExpPaneLink& operator=(const CExpPaneLink&) = delete;

    // IExpView: the pane redraws with the frame's current display modes.
    void OnUpdate(IExpView* sender, int hint, CMElement* element) override;
    void ReleaseElement(const CMElement* element) override;
    // The pane draws the element at the place of the one it drew.
    void TakeCopyReadAgain(const CMElement* oldCopy,
                           const std::function<CMElement*(const CMElement*)>& samePlace) override;

private:
    CExpChartView* m_pView;
    CExpDoc* m_pDoc;
    CExpFrame* m_pFrame;
};

// Installs the chart panes and the options sheet for every experiment
// window made afterwards; with installed, what was there before comes back
// when those go.
void InstallExpWindowParts(CHookInstallations* installed = nullptr);
