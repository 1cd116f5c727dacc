// Renaming in place: a label edit in the project window goes to the main
// frame, which renames only the result data of an RPM analysis, and only to
// a name that is not empty and that no sibling has.
#include "AppTestSupport.h"

#include "core/elements/MElement.h"
#include "core/projectbase/BaseProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/app/MainFrame.h"
#include "gui/project/DockTreeWnd.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>
#include <gtest/gtest.h>

using app_testing::NoStartupServices;

namespace {

class ResultRenameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.InitInstance(QStringList()));
        window = app.GetMainFrame()->ProjectWindow();
        tree = window->AddTab(project.GetName());
        tree->AddRootElement(&project);
        window->GetViewAt(0)->expand(tree->IndexOf(&project));
    }
    void TearDown() override { window->RemoveAllTabs(); }

    CMElement* Add(const QString& name, int kind)
    {
        auto* e = new CMElement(name, nullptr, kind);
        project.AddElement(&project, e);
        return e;
    }
    // Edits the element's label as the user does: the view opens its editor
    // on the item, the text is typed and Return ends the edit.
    void EditLabel(CMElement* element, const QString& text)
    {
        QTreeView* view = window->GetViewAt(0);
        const QModelIndex index = tree->IndexOf(element);
        ASSERT_TRUE(index.isValid());
        view->edit(index);
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "the label is editable";
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &enter);
        // The delegate commits the text and closes the editor once the event loop turns.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(view->viewport()->findChild<QLineEdit*>(), nullptr) << "the edit has ended";
    }
    QString TreeText(CMElement* element) const { return tree->data(tree->IndexOf(element)).toString(); }

    testing_support::TestEnvironment env;
    CScopedHook services = NoStartupServices();
    // Declared before the application: the project outlives the trees.
    CBaseProject project{QStringLiteral("Analysis1"), nullptr, ElementKind::Project};
    CVARNOApp app;
    CDockTreeWnd* window = nullptr;
    CMTreeCtrlEx* tree = nullptr;
};

TEST_F(ResultRenameTest, TheResultDataOfAnRpmAnalysisTakesTheNewName)
{
    CMElement* result = Add(QStringLiteral("Result #1"), ElementKind::RpmResultData);
    EditLabel(result, QStringLiteral("Idle run"));
    EXPECT_EQ(result->GetName(), QStringLiteral("Idle run"));
    EXPECT_EQ(TreeText(result), QStringLiteral("Idle run"));
}

TEST_F(ResultRenameTest, OtherNamesAndOtherElementsStayAsTheyWere)
{
    Add(QStringLiteral("Result #2"), ElementKind::RpmResultData);
    const struct {
        const char* what;
        int kind;
        QString name;
    } cases[] = {
        {"a name a sibling has", ElementKind::RpmResultData, QStringLiteral("Result #2")},
        {"an empty name", ElementKind::RpmResultData, QString()},
        {"order-tracking result data", ElementKind::OtResultData, QStringLiteral("Idle run")},
        {"hybrid result data", ElementKind::HybridResult, QStringLiteral("Idle run")},
        {"a band response", ElementKind::BandResponse, QStringLiteral("Idle run")},
        {"an energy function", ElementKind::Energy, QStringLiteral("Idle run")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = QString::fromLatin1(c.what);
        CMElement* e = Add(before, c.kind);
        EditLabel(e, c.name);
        EXPECT_EQ(e->GetName(), before);
        EXPECT_EQ(TreeText(e), before);
    }
}

} // namespace
