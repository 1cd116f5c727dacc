// The result windows' own commands over the demo project's results: the
// options (the sheet, then the bar follows through the recorded frame),
// plot all, the search of a cell and the states the table's context menu
// shows.
#include "gui/views/HSEADataWindow.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/SwAxisWindow.h"
#include "gui/views/TLXDataWindow.h"

#include "core/elements/ZuFunc.h"
#include "core/model/HSEAOptions.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/ProjectProviders.h"
#include "platform/ScopedHook.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/ui/DialogRunner.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

#include <functional>
#include <map>

namespace {

// Command ids as the windows know them: State() queries one through the update path and
// ExecuteCommand() runs it, so a test can compare what the menu would show with what the command
// then does.
constexpr UINT kOptions = 1184;
constexpr UINT kPlotAll = 1159;
constexpr UINT kSearch = 1108;

// Opens a freshly made demo project once per test, gathers all its elements into a flat list and
// opens result windows on them through the same templates and context for each test. Tests pick an
// element with First(), show it with Open() and read a command's state with State().
class ResultWindowCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = demo::MakeDemoProjectFile(env.tempPath(), testing_support::TestDataPath("/models/small_car.xml"));
        ASSERT_FALSE(path.isEmpty());
        // The providers go in before the document is opened, so they are in place while it loads;
        // TearDown takes them back only after the document is gone.
        InstallOpenProjectProviders(&providers);
        doc = std::make_unique<CVARNODoc>();
        ASSERT_TRUE(doc->OnOpenDocument(path));
        root = doc->GetProject();
        ctx.area = &area;
        ctx.properties = root->GetZuStdDataList();
        ctx.bands = root->GetOctaveManager();
        ctx.options = root->GetHSEAOptions();
        // The map is keyed by each template's document name, which is the string Open() looks up,
        // such as "DataView" or "RMVView".
        for (auto& t : CreateResultViewTemplates()) {
            QString name;
            t->GetDocString(name, CDocTemplate::docName);
            templates[name].reset(dynamic_cast<CResultViewTemplate*>(t.release()));
        }
        // A std::function captured by reference lets the lambda call itself. The walk is depth
        // first with a parent ahead of its children, and this order decides which element First()
        // returns.
        std::function<void(CMElement*)> collect = [&](CMElement* e) {
            all.push_back(e);
            for (int i = 0; i < e->GetChildCount(); ++i)
                collect(e->GetChild(i));
        };
        for (int i = 0; i < root->GetProjectCount(); ++i)
            collect(root->GetProjectAt(i));
    }
    void TearDown() override
    {
        // The windows show elements of the document, so they close before it does.
        area.closeAllSubWindows();
        doc->OnCloseDocument();
        doc.reset();
        providers.RestoreAll();
    }

    // Returns the first collected element of type T that passes the filter; an empty filter
    // accepts each one. The result is a borrowed pointer, or null when nothing fits, so callers
    // check it before use.
    template <class T>
    T* First(const std::function<bool(T*)>& fits = nullptr) const
    {
        for (CMElement* e : all)
            if (auto* t = dynamic_cast<T*>(e); t && (!fits || fits(t)))
                return t;
        return nullptr;
    }
    // The kind must be a document name from SetUp, because operator[] on an unknown key would
    // insert an empty pointer. The template returns the frame, and WindowOf() finds the result
    // window that belongs to it.
    CResultWindow* Open(const char* kind, CMElement* element)
    {
        QObject* frame = templates[QString::fromLatin1(kind)]->OpenView(element, ctx);
        EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(frame)) << "a workspace window records its frame";
        return CResultViewTemplate::WindowOf(frame);
    }
    // Runs the update handlers on a fresh CCmdUI, so no state carries over from an earlier query,
    // and returns it by value for the test to read enabled, checked and handled.
    static CCmdUI State(CResultWindow* w, UINT id)
    {
        CCmdUI ui(id);
        w->Commands().OnUpdateCmdUI(ui);
        return ui;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    testing_support::TestEnvironment env;
    std::unique_ptr<CVARNODoc> doc;
    // Borrowed from the document, like the pointers in the element list; neither may be used once
    // TearDown has closed it.
    CVARNOProject* root = nullptr;
    QMdiArea area;
    ResultViewContext ctx;
    std::map<QString, std::unique_ptr<CResultViewTemplate>> templates;
    std::vector<CMElement*> all;
    CHookInstallations providers;
};

TEST_F(ResultWindowCommands, OptionsRunTheSheetAndTheBarOfBothFamiliesFollows)
{
    CHSEAOptions* options = root->GetHSEAOptions();
    auto* rpm = First<CZuRpmFunc>([](CZuRpmFunc* f) { return f->GetTableFreqCount() > 0; });
    auto* multi = First<CZuRpmMultiVecFunc>([](CZuRpmMultiVecFunc* f) { return f->GetRpmCount() > 0; });
    ASSERT_TRUE(rpm && multi);
    for (auto [kind, element] : {std::pair<const char*, CMElement*>{"VrnDataView", rpm}, {"RMVView", multi}}) {
        // The options belong to the project and not to the window, so the previous pass left the
        // filter at 0. Setting it back to 1 before opening gives each family the same start.
        options->SetWeightingFilter(1);
        auto* w = dynamic_cast<CTLXDataWindow*>(Open(kind, element));
        ASSERT_NE(w, nullptr) << kind;
        ASSERT_TRUE(w->WeightingRadio(0)->isChecked()) << kind << ": A-weighted";

        // With a null runner there is nothing to show, so the command must be disabled and also
        // refuse to run. The second hook below is undone before this one, as locals are destroyed
        // in reverse order.
        const CScopedHook noSheet = InstallHook(CResultWindow::SetOptionsSheetRunner, nullptr);
        EXPECT_FALSE(State(w, kOptions).m_enabled) << kind << ": no sheet, no command";
        EXPECT_FALSE(w->ExecuteCommand(kOptions));

        // The user switches the weighting off in the sheet.
        int sheets = 0;
        const CScopedHook sheet = InstallHook(CResultWindow::SetOptionsSheetRunner, [&](QWidget*) {
            ++sheets;
            options->SetWeightingFilter(0);
            return true;
        });
        ASSERT_TRUE(w->ExecuteCommand(kOptions)) << kind;
        EXPECT_EQ(sheets, 1);
        // The test never touches the radios: filter 0 set inside the runner must move the check
        // from radio 0 to radio 1.
        EXPECT_TRUE(w->WeightingRadio(1)->isChecked()) << kind << ": the bar follows the sheet";
        EXPECT_FALSE(w->WeightingRadio(0)->isChecked()) << kind;
        area.closeAllSubWindows();
    }
}

TEST_F(ResultWindowCommands, PlotAllDrawsEveryTableAndIsCheckedWhileOn)
{
    CHSEAOptions* options = root->GetHSEAOptions();
    options->SetPlotAllData(FALSE);
    // More than one RPM is needed, since with a single one the plot would hold one curve whether
    // the option is on or off.
    auto* rpm = First<CZuRpmFunc>([](CZuRpmFunc* f) { return f->GetTableFreqCount() > 1; });
    ASSERT_NE(rpm, nullptr);
    CResultWindow* w = Open("VrnDataView", rpm);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Graph()->graphCount(), 1);
    EXPECT_EQ(State(w, kPlotAll).m_check, 0);

    ASSERT_TRUE(w->ExecuteCommand(kPlotAll));
    EXPECT_TRUE(options->GetPlotAllData());
    EXPECT_EQ(w->Graph()->graphCount(), rpm->GetTableFreqCount()) << "one curve per RPM";
    EXPECT_EQ(State(w, kPlotAll).m_check, 1);

    // The same command switches the option back, and the plot returns from one curve per RPM to a
    // single curve.
    ASSERT_TRUE(w->ExecuteCommand(kPlotAll));
    EXPECT_FALSE(options->GetPlotAllData());
    EXPECT_EQ(w->Graph()->graphCount(), 1);
}

TEST_F(ResultWindowCommands, SearchServesMatrixAndVectorTablesOnly)
{
    auto* matrix = First<CZuMatFunc>([](CZuMatFunc* m) { return m->GetTableRowCount(0) > 1; });
    ASSERT_NE(matrix, nullptr);
    CResultWindow* w = Open("DataView", matrix);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(State(w, kSearch).m_enabled);
    // The search dialog is the one the command shows.
    bool asked = false;
    // The hook takes the place of running the dialog, so nothing waits for input. It only notes
    // the dialog's type and answers Rejected; the command still reports that it ran.
    CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        asked = dynamic_cast<CSearchDataInMatrixDlg*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(w->ExecuteCommand(kSearch));
    runner.Restore();
    EXPECT_TRUE(asked);

    // A table of an RPM selector is neither.
    auto* sel = First<CZuRpmSelFunc>([](CZuRpmSelFunc* s) {
        return s->GetRpmCount() > 0 && s->GetRpmData(0) && !dynamic_cast<CZuMatFunc*>(s->GetRpmData(0)) &&
               !dynamic_cast<CZuVecFunc*>(s->GetRpmData(0));
    });
    // This half runs only if the project holds a selector whose first RPM data is neither a matrix
    // nor a vector.
    if (sel) {
        CResultWindow* other = Open("DataView", sel);
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(State(other, kSearch).m_enabled);
        EXPECT_FALSE(other->ExecuteCommand(kSearch));
    }
}

TEST_F(ResultWindowCommands, UndoFollowsThePasteBufferAndStaysOffInTheSwitchableAxisWindow)
{
    auto* sel = First<CZuRpmSelFunc>([](CZuRpmSelFunc* s) { return s->GetRpmCount() > 0 && s->GetRpmData(0); });
    ASSERT_NE(sel, nullptr);
    CResultWindow* table = Open("DataView", sel);
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(State(table, 57643).m_enabled) << "nothing pasted yet";
    area.closeAllSubWindows();
    // A deferred delete waits for an event loop, which the test does not run. Sending these events
    // by hand lets closed windows that delete themselves later go before the next one opens on the
    // same selector.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* sw = dynamic_cast<CSwAxisWindow*>(Open("SwAxisView", sel));
    ASSERT_NE(sw, nullptr);
    const CCmdUI undo = State(sw, 57643);
    // Handled but not enabled means that the window answers the undo command itself and keeps it
    // off, which differs from a command nobody answers.
    EXPECT_TRUE(undo.m_handled);
    EXPECT_FALSE(undo.m_enabled);
    EXPECT_TRUE(State(sw, kOptions).m_handled);
}

} // namespace
