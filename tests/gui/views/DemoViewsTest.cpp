// Every result window kind opened over the results of the demo project:
// the tables equal the functions' cell texts, the graphs hold the curves,
// copy equals the functions' text, a second opening activates the open
// window, and closing the project closes the windows.
#include "gui/views/HSEADataWindow.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/SwAxisWindow.h"
#include "gui/views/TLXDataWindow.h"

#include "core/elements/ZuStdData.h"
#include "core/model/HSEAOptions.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/ProjectProviders.h"
#include "platform/ScopedHook.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QTableView>
#include <QTextStream>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

#include <map>

namespace {

// Makes a demo project from a small car model, opens it as a document and flattens its element
// trees into one list. Each element that is a result function or table is opened through the
// template of its kind, and the window's cells, curves and clipboard text are compared with what
// the element itself returns. All windows live in one MDI area and share a context that points
// into the open project, so elements and context may be used only until the document is closed.
// The end of the test closes it and expects the area to be empty.
const QString kModel = testing_support::TestDataPath("/models/small_car.xml");

// Lists an element before its children, depth first. The pointers are borrowed from the tree.
void Collect(CMElement* e, std::vector<CMElement*>& out)
{
    out.push_back(e);
    for (int i = 0; i < e->GetChildCount(); ++i)
        Collect(e->GetChild(i), out);
}

QString Copy(const std::function<void(QTextStream&)>& fn)
{
    QString text;
    QTextStream out(&text);
    fn(out);
    // QTextStream buffers its output, so without the flush the returned string could lack text.
    out.flush();
    return text;
}

void ExpectTableEquals(CResultTableModel* m, const std::function<QString(int, int)>& cell, const std::string& what)
{
    // With at most one row there would be little or nothing to compare, and the loops could pass
    // on an empty table. A failed ASSERT leaves only this helper, and the caller goes on.
    ASSERT_GT(m->rowCount(), 1) << what;
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            ASSERT_EQ(m->GridText(r, c), cell(r, c)) << what << " cell " << r << ", " << c;
}

} // namespace

TEST(DemoProjectViews, EveryKindOpensWithItsTableGraphAndClipboardText)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_FALSE(path.isEmpty());
    CHookInstallations providers;
    // Installed before the document is opened, and restored only after it is gone.
    InstallOpenProjectProviders(&providers);
    auto doc = std::make_unique<CVARNODoc>();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    CVARNOProject* root = doc->GetProject();

    QMdiArea area;
    ResultViewContext ctx;
    ctx.area = &area;
    ctx.properties = root->GetZuStdDataList();
    ctx.bands = root->GetOctaveManager();
    ctx.options = root->GetHSEAOptions();
    // Taken before any window opens, to compare at the end.
    const int settingsBefore = root->GetZuStdDataList()->GetCount();
    auto templates = CreateResultViewTemplates();
    // Finds a template by its document name; ownership stays with the templates vector, which must
    // outlive the map's use.
    std::map<QString, CResultViewTemplate*> byName;
    for (auto& t : templates) {
        QString name;
        t->GetDocString(name, CDocTemplate::docName);
        byName[name] = dynamic_cast<CResultViewTemplate*>(t.get());
    }
    const int decimals = root->GetHSEAOptions()->GetDecimalPlaces();

    std::vector<CMElement*> all;
    for (int i = 0; i < root->GetProjectCount(); ++i)
        Collect(root->GetProjectAt(i), all);
    std::map<QString, int> opened;
    // The first cast that succeeds decides the window kind, and an element that matches none is
    // passed over.
    for (CMElement* e : all) {
        const std::string what = e->GetName().toStdString();
        if (auto* f = dynamic_cast<CZuRpmFunc*>(e)) {
            // A function without frequencies has no table to show. Such skips cannot hollow out
            // the test, since the end requires each kind to have been opened.
            if (f->GetTableFreqCount() < 1)
                continue;
            QObject* frame = byName["VrnDataView"]->OpenView(f, ctx);
            ASSERT_NE(frame, nullptr) << what;
            auto* w = static_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(frame));
            // The last entry is chosen rather than the first, so with more than one frequency the
            // comparison also shows that the table follows the selection.
            const int k = f->GetTableFreqCount() - 1;
            w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(k));
            ExpectTableEquals(w->Model(), [&](int r, int c) { return f->GetTableCellData(r, c, k, decimals); }, what);
            EXPECT_EQ(w->Graph()->graphCount(), 1) << what;
            // Puts the selection on one inner cell. The window's own rectangle is then handed to
            // the function, so both copies cover the same cells, with and without headers.
            w->Table()->setCurrentIndex(w->Model()->index(1, 1));
            const QRect rect = w->SelectionRect();
            for (bool headers : {true, false}) {
                w->OnEditCopy(headers);
                EXPECT_EQ(QGuiApplication::clipboard()->text(),
                          Copy([&](QTextStream& out) { f->CopyToClipboard(out, headers, k, &rect); }))
                    << what;
            }
            EXPECT_EQ(byName["VrnDataView"]->OpenView(f, ctx), frame) << "activated again";
            ++opened["VrnDataView"];
        } else if (auto* mv = dynamic_cast<CZuRpmMultiVecFunc*>(e)) {
            if (mv->GetRpmCount() < 1)
                continue;
            QObject* frame = byName["RMVView"]->OpenView(mv, ctx);
            ASSERT_NE(frame, nullptr) << what;
            auto* w = static_cast<CRMVDataWindow*>(CResultViewTemplate::WindowOf(frame));
            const int k = mv->GetTableFreqCount() - 1;
            w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(k));
            ExpectTableEquals(w->Model(), [&](int r, int c) { return mv->GetTableCellData(r, c, k, decimals); }, what);
            // One curve for each column but the first: four columns give three curves.
            EXPECT_EQ(w->Graph()->graphCount(), mv->GetTableColCount(k) - 1) << what;
            EXPECT_EQ(byName["RMVView"]->OpenView(mv, ctx), frame);
            ++opened["RMVView"];
        } else if (auto* sel = dynamic_cast<CZuRpmSelFunc*>(e)) {
            // The comparison below reads the data of the first speed, so both the count and that
            // entry must exist.
            if (sel->GetRpmCount() < 1 || !sel->GetRpmData(0))
                continue;
            QObject* frame = byName["DataView"]->OpenView(sel, ctx);
            ASSERT_NE(frame, nullptr) << what;
            auto* w = static_cast<CHSEADataWindow*>(CResultViewTemplate::WindowOf(frame));
            CZuTableData* t = sel->GetRpmData(0);
            ExpectTableEquals(w->Model(), [&](int r, int c) { return t->GetTableCellData(r, c, 0, decimals); }, what);
            EXPECT_EQ(w->RpmList()->count(), sel->GetRpmCount()) << what;
            const int type = t->GetTableDataType();
            // The number of curves is checked only for the table types 3 to 5; for others just the
            // cells are compared.
            if (type >= 3 && type <= 5) {
                EXPECT_EQ(w->Graph()->graphCount(), t->GetTableColCount(0) - 1) << what;
            }
            EXPECT_EQ(byName["DataView"]->OpenView(sel, ctx), frame);
            ++opened["DataView"];
            // The same function in the switchable-axis window, once the other is closed.
            delete frame;
            QObject* sw = byName["SwAxisView"]->OpenView(sel, ctx);
            ASSERT_NE(sw, nullptr) << what;
            auto* s = static_cast<CSwAxisWindow*>(CResultViewTemplate::WindowOf(sw));
            ExpectTableEquals(s->Model(), [&](int r, int c) { return s->Index().CellText(r, c, decimals); }, what);
            // The loop above compares the model with the window's own index. This cell ties that
            // index to the function's data, so the two cannot agree on wrong values unnoticed.
            EXPECT_EQ(s->Model()->GridText(1, 1), t->GetTableCellData(1, 1, 0, decimals)) << what;
            ++opened["SwAxisView"];
        } else if (auto* t = dynamic_cast<CZuTableData*>(e)) {
            // Cell (1, 1) is selected for the copy below, so the table needs at least two rows and
            // two columns.
            if (t->GetTableRowCount(0) < 2 || t->GetTableColCount(0) < 2)
                continue;
            QObject* frame = byName["DataView"]->OpenView(t, ctx);
            ASSERT_NE(frame, nullptr) << what;
            auto* w = static_cast<CHSEADataWindow*>(CResultViewTemplate::WindowOf(frame));
            ExpectTableEquals(w->Model(), [&](int r, int c) { return t->GetTableCellData(r, c, 0, decimals); }, what);
            w->Table()->setCurrentIndex(w->Model()->index(1, 1));
            const QRect rect = w->SelectionRect();
            w->OnEditCopy(true);
            EXPECT_EQ(QGuiApplication::clipboard()->text(),
                      Copy([&](QTextStream& out) { t->CopyToClipboard(out, TRUE, 0, &rect); }))
                << what;
            ++opened["DataView"];
        }
    }
    // Looking up a kind that was never opened inserts 0, which fails the check with the kind's
    // name.
    for (const char* kind : {"VrnDataView", "RMVView", "DataView", "SwAxisView"})
        EXPECT_GT(opened[kind], 0) << kind;
    EXPECT_EQ(root->GetZuStdDataList()->GetCount(), settingsBefore) << "opening changes no view setting";
    EXPECT_FALSE(area.subWindowList().isEmpty());
    // Closing the project deletes the results, and their windows go first.
    doc->OnCloseDocument();
    doc.reset();
    // The area is still alive here, so an empty list means the windows went with the project and
    // not with their parent.
    EXPECT_TRUE(area.subWindowList().isEmpty());
    providers.RestoreAll();
}
