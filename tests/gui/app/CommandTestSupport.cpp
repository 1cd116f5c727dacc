#include "CommandTestSupport.h"
#include "core/projectbase/ProjectWindow.h"
#include "support/TestSupport.h"

#include "core/analysis/AnalysisProject.h"
#include "core/elements/MElement.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/project/DockTreeWnd.h"

#include <QDir>
#include <QMdiArea>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>

namespace app_testing {

StandInTemplate::StandInTemplate(UINT id, const QString& docName, CVARNOApp& app) : CViewTemplate(id), m_app(app)
{
    SetDocString(docName + QLatin1Char('\n') + docName);
}

QMdiSubWindow* StandInTemplate::OpenView(const ViewRequest& request)
{
    requests.push_back(request);
    if (!makes)
        return nullptr;
    QMdiSubWindow* frame = m_app.CreateViewFrame(new QLabel(QStringLiteral("view")), this);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    m_docs.push_back({request.element, request.mode, frame});
    return frame;
}

std::vector<CViewTemplate::OpenDocument> StandInTemplate::OpenDocuments() const
{
    std::vector<OpenDocument> open;
    for (const OpenDocument& d : m_docs)
        if (d.frame && d.frame->isVisible())
            open.push_back(d);
    return open;
}

StandInTemplate* AddStandIn(CVARNOApp& app, UINT id, const QString& docName)
{
    auto t = std::make_unique<StandInTemplate>(id, docName, app);
    StandInTemplate* raw = t.get();
    app.RegisterTemplate(std::move(t));
    return raw;
}

QString DemoProjectFile()
{
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty() && folder.isValid())
        path = demo::MakeDemoProjectFile(folder.path(), testing_support::TestDataPath("/models/small_car.xml"));
    return path;
}

void CloseWithoutSaving(CVARNOApp& app)
{
    if (CVARNODoc* doc = app.GetProjectDocument())
        doc->SetModifiedFlag(FALSE);
    // The experiment windows' changes are dropped as well.
    for (const auto& t : app.Templates())
        if (auto* experiments = dynamic_cast<CExpDocTemplate*>(t.get()))
            for (CExpFrame* frame : experiments->Frames())
                frame->GetDocument()->SetModifiedFlag(FALSE);
    app.CloseProjectDocument();
}

void SelectIn(CVARNOApp& app, CMElement* project, const std::vector<CMElement*>& elements)
{
    CVARNOProject* root = app.GetRootProject();
    const int tab = root ? root->IndexOfProject(dynamic_cast<CBaseProject*>(project)) : -1;
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    window->ActivateTab(tab);
    CMTreeCtrlEx* tree = window->GetTreeAt(tab);
    if (!tree)
        return;
    tree->SelectionModel()->clearSelection();
    for (CMElement* e : elements)
        tree->SelectionModel()->select(tree->IndexOf(e), QItemSelectionModel::Select);
}

CExpFrame* OpenNewMeasurement(CVARNOApp& app, CDaqProject* daq)
{
    SelectIn(app, daq);
    app.ExecuteCommand(Cmd::ExperimentProperties);
    CDlgExpProperty2* properties = CDlgExpProperty2::GetInstance(app.GetMainFrame());
    if (!properties) {
        ADD_FAILURE() << "the experiment properties did not open";
        return nullptr;
    }
    properties->OnOK();
    return qobject_cast<CExpFrame*>(app.GetMainFrame()->MdiArea()->activeSubWindow());
}

CAnalysisProject* DemoAnalysis(CVARNOProject* root, int type)
{
    CMElementList analyses;
    root->GetAnalysisProjects(analyses);
    for (CMElement* e : analyses)
        if (auto* a = dynamic_cast<CAnalysisProject*>(e); a && a->GetProjectType() == type)
            return a;
    return nullptr;
}

void DemoProjectTest::SetUp()
{
    ASSERT_TRUE(app.InitInstance(QStringList()));
    BeforeOpening();
    doc = app.OpenDocumentFile(DemoProjectFile());
    ASSERT_NE(doc, nullptr);
    root = doc->GetProject();
    rpm = DemoAnalysis(root, CAnalysisProject::kRpmAnalysis);
    ot = DemoAnalysis(root, CAnalysisProject::kOrderTracking);
    daq = root->GetDaqProject(0);
    ASSERT_TRUE(rpm && ot && daq);
}

void DemoProjectTest::TearDown() { CloseWithoutSaving(app); }

} // namespace app_testing
