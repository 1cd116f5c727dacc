// Command 1189 on the demo project: the model window of the project's model
// data opens through the model templates, a second one replaces it, and
// closing the project closes it.
#include "CommandTestSupport.h"

#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/project/NewProjectHandler.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/views/HSEADataWindow.h"
#include "gui/views/ModelWindow.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

QList<C3DWorkSheet*> ModelSheets(CVARNOApp& app)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<C3DWorkSheet*> sheets;
    for (QMdiSubWindow* sub : app.GetMainFrame()->MdiArea()->subWindowList())
        if (auto* sheet = C3DModelTemplate::SheetOf(sub))
            sheets << sheet;
    return sheets;
}

class ModelViewCommand : public DemoProjectTest {
protected:
    void BeforeOpening() override { app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView); }
};

TEST_F(ModelViewCommand, OpensOneModelWindowOfTheDemoAndReplacesIt)
{
    ASSERT_NE(app.FindTemplateByDocName(QStringLiteral("ModelView")), nullptr);
    ASSERT_NE(app.FindTemplateByDocName(QStringLiteral("ModelView2")), nullptr);
    CModelProject* modelProject = doc->GetProject()->GetModelProject();
    ASSERT_NE(modelProject, nullptr);
    CModelData* data = modelProject->GetModelData(FALSE);
    ASSERT_NE(data, nullptr);
    SelectIn(app, modelProject);

    ASSERT_TRUE(app.ExecuteCommand(Cmd::ModelView));
    QList<C3DWorkSheet*> sheets = ModelSheets(app);
    ASSERT_EQ(sheets.size(), 1);
    QPointer<C3DWorkSheet> first = sheets[0];
    EXPECT_EQ(first->Doc()->GetModel(), data);
    // The demo's model is an XML model file: the "ModelView2" kind.
    EXPECT_EQ(data->GetFileType(), CModelData::kFileTypeXml);
    EXPECT_EQ(first->Doc()->GetViewKind(), 1);
    EXPECT_EQ(OpenModelWindow(1), first->Doc());
    EXPECT_GT(first->Tree()->topLevelItemCount(), 0);

    ASSERT_TRUE(app.ExecuteCommand(Cmd::ModelView));
    sheets = ModelSheets(app);
    ASSERT_EQ(sheets.size(), 1) << "one model window at a time";
    EXPECT_FALSE(first) << "the first was replaced";
    QPointer<C3DWorkSheet> second = sheets[0];
    EXPECT_EQ(OpenModelWindow(1), second->Doc());

    CloseWithoutSaving(app);
    EXPECT_FALSE(second) << "closing the project closes the model window";
    EXPECT_TRUE(ModelSheets(app).isEmpty());
    EXPECT_EQ(OpenModelWindow(1), nullptr);
}

// A model project the document adds (a new project's import, command 1152)
// is shown at once: the document asks the application through its handler.
TEST_F(ModelViewCommand, AnAddedModelProjectIsShown)
{
    CModelProject* modelProject = doc->GetProject()->GetModelProject();
    ASSERT_NE(modelProject, nullptr);
    ASSERT_TRUE(ModelSheets(app).isEmpty());

    INewProjectHandler* handler = NewProjectHandler();
    ASSERT_EQ(handler, static_cast<INewProjectHandler*>(&app));
    handler->OpenModelView(modelProject);
    const QList<C3DWorkSheet*> sheets = ModelSheets(app);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]->Doc()->GetModel(), modelProject->GetModelData(FALSE));
    handler->OpenModelView(nullptr);
    EXPECT_EQ(ModelSheets(app).size(), 1) << "no project, nothing opens or closes";
    CloseWithoutSaving(app);
}

} // namespace
