// The 3-D model window over the example model: its tree and picture, a click
// on the picture or the tree selecting subsystems, the table windows and the
// pickers highlighting in it, one window at a time, the worksheet's pane
// widths, and the window closing when its model goes.
#include "gui/views/ModelWindow.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultViewTemplates.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/ProjectProviders.h"
#include "platform/ScopedHook.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/HSEAPowerContribution.h"
#include "gui/ui/ModelViews.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kModel = testing_support::TestDataPath("/models/small_car.xml");

// Closed windows may wait for a deferred deletion, and no event loop runs here to carry it out;
// this does so for every object at once.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The first power-contribution table under the element (the tables of an
// RPM selection function included).
CHSEAPowerContribution* FirstContribution(CMElement* element)
{
    // The element itself is tried before anything below it, so the search is depth first and
    // returns the earliest match in tree order.
    if (auto* pc = dynamic_cast<CHSEAPowerContribution*>(element))
        return pc;
    // The tables of a selection function are read through GetRpmData, apart from the child loop.
    // Only the tables themselves are tested, not what lies below them; without a match the search
    // goes on to the children.
    if (auto* sel = dynamic_cast<CZuRpmSelFunc*>(element)) {
        for (int i = 0; i < sel->GetRpmCount(); ++i)
            if (auto* pc = dynamic_cast<CHSEAPowerContribution*>(sel->GetRpmData(i)))
                return pc;
    }
    // The null test in the condition makes a null element harmless: both casts give null, the loop
    // does not run and the result is null.
    for (int i = 0; element && i < element->GetChildCount(); ++i)
        if (CHSEAPowerContribution* pc = FirstContribution(element->GetChild(i)))
            return pc;
    return nullptr;
}

// The result points into the list, which keeps ownership and must outlive it. It is null when no
// template has that name or the one found is of another type.
CResultViewTemplate* DataViewTemplate(const std::vector<std::unique_ptr<CDocTemplate>>& list)
{
    for (const auto& t : list) {
        QString name;
        t->GetDocString(name, CDocTemplate::docName);
        if (name == QLatin1String("DataView"))
            return dynamic_cast<CResultViewTemplate*>(t.get());
    }
    return nullptr;
}

// Members are destroyed in reverse order, so the area and the windows in it go before the model
// they show, and the environment goes last.
class ModelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(model.ReadModelInfo(kModel, 0).ok());
        area.resize(1000, 700);
        area.show();
    }
    // Closes and deletes what a test left open while the model and the area still stand, so no
    // window or pending deletion reaches the next test.
    void TearDown() override
    {
        CloseModelWindows();
        FlushDeletes();
    }
    // The template lives only for this call, while the window is used long after it. Each call
    // overwrites the frame, so a test that opens a second window must copy the first frame
    // beforehand.
    C3DWorkSheet* Open(UINT id, CModelData* data)
    {
        C3DModelTemplate t(id);
        frame = t.OpenModel(data, &area);
        return C3DModelTemplate::SheetOf(frame);
    }

    testing_support::TestEnvironment env;
    CModelData model;
    QMdiArea area;
    QPointer<QObject> frame;
};

} // namespace

TEST_F(ModelWindow, OpensWithTheTemplateTitleTreeAndRegistration)
{
    C3DWorkSheet* sheet = Open(C3DModelTemplate::kModelView2Id, &model);
    ASSERT_NE(sheet, nullptr);
    C3DModelDoc* doc = sheet->Doc();
    // The template id decides the view kind: kModelView2Id gives 1 and kModelViewId gives 0. The
    // lookups by number below take this kind.
    EXPECT_EQ(doc->GetViewKind(), 1);
    EXPECT_NE(dynamic_cast<C3DModelDoc2*>(doc), nullptr);
    EXPECT_EQ(doc->GetModel(), &model) << "the model itself, not a copy";
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("3D Model View"));
    EXPECT_EQ(qobject_cast<QMdiSubWindow*>(frame.data())->windowTitle(), QStringLiteral("3D Model View"));
    EXPECT_EQ(model.GetThisFrameWnd(), frame.data());
    EXPECT_EQ(C3DModelDoc::ThisFrame(1), frame.data());
    EXPECT_EQ(OpenModelWindow(1), doc);
    EXPECT_EQ(OpenModelWindow(0), nullptr);

    // One branch per type present, in type order, the subsystems in model order.
    C3DModelTreeView* tree = sheet->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("FP"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("SC"));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("CA"));
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("Side Frame -L"));
    EXPECT_EQ(tree->topLevelItem(1)->child(1)->text(0), QStringLiteral("Side Frame -R"));
    EXPECT_EQ(tree->topLevelItem(2)->child(0)->text(0), QStringLiteral("Cabin"));
}

TEST_F(ModelWindow, AClickOnThePictureOrTheTreeSelects)
{
    C3DWorkSheet* sheet = Open(C3DModelTemplate::kModelView2Id, &model);
    ASSERT_NE(sheet, nullptr);
    C3DModelView* view = sheet->View();
    // Points in the view mean little until it has been laid out, so a collapsed view stops the
    // test before the clicks.
    ASSERT_GT(view->width(), 100);
    // The middle of the dash panel (its corners 0 and 2 across).
    const QPointF dash = (view->ViewPoint(0, 0) + view->ViewPoint(0, 2)) / 2.0;
    // The hit test must return the subsystem whose corners were averaged, index 0, which the click
    // below turns into its name.
    EXPECT_EQ(view->SubsystemAt(dash), 0);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, dash.toPoint());
    EXPECT_EQ(sheet->Doc()->Selection(), QStringList{QStringLiteral("Dash Panel")});
    EXPECT_TRUE(sheet->Tree()->ItemOf(QStringLiteral("Dash Panel"))->isSelected()) << "the tree follows";
    // A corner of the view is outside the fitted picture: nothing selected.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(sheet->Doc()->Selection().isEmpty());

    // Selecting tree items selects those subsystems.
    sheet->Tree()->ItemOf(QStringLiteral("Cabin"))->setSelected(true);
    sheet->Tree()->ItemOf(QStringLiteral("Side Frame -R"))->setSelected(true);
    // Cabin was selected first yet is listed last, so the selection does not follow the order of
    // selecting.
    EXPECT_EQ(sheet->Doc()->Selection(), (QStringList{QStringLiteral("Side Frame -R"), QStringLiteral("Cabin")}));
}

TEST_F(ModelWindow, HighlightingRules)
{
    C3DWorkSheet* sheet = Open(C3DModelTemplate::kModelView2Id, &model);
    ASSERT_NE(sheet, nullptr);
    C3DModelDoc* doc = sheet->Doc();
    // Names with or without wave signs; unknown names are refused.
    EXPECT_TRUE(doc->Highlight(QStringLiteral("Cabin")));
    EXPECT_TRUE(doc->Highlight(QStringLiteral("Dash Panel-F")));
    EXPECT_FALSE(doc->Highlight(QStringLiteral("Roof")));
    // Highlighting adds to the selection, the wave sign is taken off before the name is stored,
    // and the refused name leaves no trace.
    EXPECT_EQ(doc->Selection(), (QStringList{QStringLiteral("Dash Panel"), QStringLiteral("Cabin")}));
    EXPECT_TRUE(doc->HighlightWithColor(QStringLiteral("Side Frame -L"), 1.0f, 0.5f, 0.0f));
    COLORREF c = 0;
    ASSERT_TRUE(doc->GetColor(QStringLiteral("Side Frame -L"), c));
    // A COLORREF keeps red in its lowest byte: 1.0 gives FF, 0.5 x 255 = 127.5 rounds to 128 or 80
    // in the next byte, and blue stays 0.
    EXPECT_EQ(c, 0x0080FFu) << "red 255, green 128, blue 0";
    EXPECT_TRUE(doc->IsSelected(QStringLiteral("Side Frame -L")));
    // A plain highlight selects without giving a colour, so GetColor reports failure for a name
    // that is selected.
    EXPECT_FALSE(doc->GetColor(QStringLiteral("Cabin"), c));
    doc->SetDefaultColors();
    EXPECT_FALSE(doc->GetColor(QStringLiteral("Side Frame -L"), c));
    EXPECT_EQ(doc->Selection().size(), 3) << "the selection stays";
    doc->ClearSelection();
    EXPECT_TRUE(doc->Selection().isEmpty());

    // The pickers' highlighting replaces the selection.
    HighlightInModelViews({QStringLiteral("Cabin"), QStringLiteral("Side Frame -R")});
    // The second call must drop both names of the first, unlike Highlight on the document, which
    // adds.
    HighlightInModelViews({QStringLiteral("Dash Panel")});
    EXPECT_EQ(doc->Selection(), QStringList{QStringLiteral("Dash Panel")});
}

TEST_F(ModelWindow, OneWindowAtATimeAndItClosesWithItsModel)
{
    QPointer<C3DWorkSheet> first = Open(C3DModelTemplate::kModelViewId, &model);
    ASSERT_TRUE(first);
    // Copied now because the next Open overwrites the fixture's frame.
    QPointer<QObject> firstFrame = frame;
    EXPECT_EQ(OpenModelWindow(0), first->Doc());
    QPointer<C3DWorkSheet> second = Open(C3DModelTemplate::kModelView2Id, &model);
    ASSERT_TRUE(second);
    // Checked before the flush: the closing window must leave the lookup at once, not when its
    // object is finally deleted.
    EXPECT_EQ(OpenModelWindow(0), nullptr) << "the first stopped taking highlights as it closed";
    EXPECT_EQ(OpenModelWindow(1), second->Doc());
    FlushDeletes();
    EXPECT_FALSE(firstFrame);
    EXPECT_EQ(area.subWindowList().size(), 1);

    // The model goes: its window closes at once and is found no more.
    auto* other = new CModelData;
    // The fixture's model lives until the test ends, so a second one on the heap is needed to see
    // a model go while its window is open.
    ASSERT_TRUE(other->ReadModelInfo(kModel, 0).ok());
    QPointer<C3DWorkSheet> third = Open(C3DModelTemplate::kModelView2Id, other);
    ASSERT_TRUE(third);
    delete other;
    // Sheet and frame must both be gone without a flush; a window deleted later would still be
    // pointing at a model that no longer exists.
    EXPECT_FALSE(third);
    EXPECT_FALSE(frame);
    EXPECT_EQ(OpenModelWindow(1), nullptr);
    EXPECT_EQ(C3DModelDoc::ThisFrame(1), nullptr);
    HighlightInModelViews({QStringLiteral("Cabin")}); // nothing left to reach
}

TEST_F(ModelWindow, TheTreeTakesAQuarterOfTheWidth)
{
    struct Case {
        int width, tree, view;
    };
    // The tree gets the width divided by 4 in whole pixels and the view three times that, so a
    // remainder goes to neither: 403 gives 100 and 300, 7 gives 1 and 3, and 3 gives nothing.
    for (const Case& c : {Case{400, 100, 300}, Case{403, 100, 300}, Case{7, 1, 3}, Case{3, 0, 0}, Case{0, 0, 0}}) {
        const auto [tree, view] = C3DWorkSheet::PaneWidths(c.width);
        EXPECT_EQ(tree, c.tree) << c.width;
        EXPECT_EQ(view, c.view) << c.width;
    }
    C3DWorkSheet* sheet = Open(C3DModelTemplate::kModelView2Id, &model);
    ASSERT_NE(sheet, nullptr);
    const QList<int> sizes = sheet->Splitter()->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // The splitter shares its width (less the handle) one to three.
    EXPECT_NEAR(sizes[1], 3 * sizes[0], 3);
    EXPECT_GE(sizes[0] + sizes[1] + sheet->Splitter()->handleWidth(), sheet->width() - 1);
}

TEST(ModelWindowDemo, TableCellsSelectAndColourTheModel)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_FALSE(path.isEmpty());
    // Declared before the project so that the providers outlive it, and filled before the document
    // is opened.
    CHookInstallations providers;
    InstallOpenProjectProviders(&providers);
    auto project = std::make_unique<CVARNODoc>();
    ASSERT_TRUE(project->OnOpenDocument(path));
    CVARNOProject* root = project->GetProject();
    CModelData* data = root->GetModelProject()->GetModelData(FALSE);
    ASSERT_NE(data, nullptr);

    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    C3DModelTemplate modelTemplate(C3DModelTemplate::kModelView2Id);
    QPointer<QObject> modelFrame = modelTemplate.OpenModel(data, &area);
    // The document belongs to the model window, so this pointer must not be used once the project
    // is reset below.
    C3DModelDoc* doc = C3DModelTemplate::SheetOf(modelFrame)->Doc();

    ResultViewContext ctx;
    ctx.area = &area;
    ctx.options = root->GetHSEAOptions();
    auto templates = CreateResultViewTemplates();
    CResultViewTemplate* dataView = DataViewTemplate(templates);
    ASSERT_NE(dataView, nullptr);

    // A table of subsystems: the clicked cell's subsystems, without wave signs.
    CZuSubsystemTable names;
    names.Add(QStringLiteral("Dash Panel-F"));
    names.Add(QStringLiteral("Cabin-"));
    CMElement holder(QStringLiteral("Holder"), nullptr, 0);
    auto* vector = new CZuVecFunc(QStringLiteral("Energy"), &names, 2, &holder, 5);
    holder.AddChild(vector);
    vector->SetTableDataType(3);
    auto* w = static_cast<CHSEADataWindow*>(CResultViewTemplate::WindowOf(dataView->OpenView(vector, ctx)));
    ASSERT_NE(w, nullptr);
    // Selects a name outside the table first, so the clicks must replace the selection and not
    // merely add to it.
    doc->Highlight(QStringLiteral("Side Frame -L"));
    for (int col = 1; col <= 2; ++col) {
        CZuSubsystemTable cell;
        // The expected name comes from the table's own selection for that cell; "Dash Panel-F"
        // loses its sign and is looked for as "Dash Panel".
        vector->GetSelection(1, col, 0, cell);
        ASSERT_EQ(cell.GetCount(), 1);
        QString expected = cell.At(0);
        CGfxUtil::RemoveWaveSign(expected);
        // Emits the table's signal directly, so the test depends on neither the cell's position
        // nor its visibility.
        w->Table()->clicked(w->Model()->index(1, col));
        EXPECT_EQ(doc->Selection(), QStringList{expected}) << col;
    }

    // A power-contribution table: a rate column colours the contributors as
    // the table colours its cells; a name column selects that subsystem.
    CHSEAPowerContribution* pc = nullptr;
    for (int i = 0; !pc && i < root->GetProjectCount(); ++i)
        pc = FirstContribution(root->GetProjectAt(i));
    ASSERT_NE(pc, nullptr) << "the demo holds a power contribution";
    auto* pw = static_cast<CHSEADataWindow*>(CResultViewTemplate::WindowOf(dataView->OpenView(pc, ctx)));
    ASSERT_NE(pw, nullptr);
    // Contributors and colours depend on the band, so everything expected below is read for the
    // band the window shows.
    const int band = pw->GetFrequencyIndex();
    ASSERT_GE(pc->GetInflowCount(band), 1);
    pw->Table()->clicked(pw->Model()->index(1, 3));
    int coloured = 0;
    for (int row = 1; row <= pc->GetInflowCount(band); ++row) {
        QString name = pc->GetTableCellData(row, 1, band, 0);
        // The wave type is read from the sign in the name, so this must come before the sign is
        // removed.
        const int wave = CGfxUtil::GetWaveType(name, 1);
        CGfxUtil::RemoveWaveSign(name);
        COLORREF c = 0;
        const bool inModel = data->GetSubsystem(name, FALSE, FALSE) != nullptr;
        // Only a contributor that the model contains and whose wave is flexural or acoustic takes
        // the colour of its cell; the others must stay uncoloured.
        if (inModel && (wave == CGfxUtil::kWaveFlexural || wave == CGfxUtil::kWaveAcoustic)) {
            ASSERT_TRUE(doc->GetColor(name, c)) << name.toStdString();
            EXPECT_EQ(c, pc->GetTableCellColor(row, 3, band)) << name.toStdString();
            EXPECT_TRUE(doc->IsSelected(name));
            ++coloured;
        } else {
            EXPECT_FALSE(doc->GetColor(name, c)) << name.toStdString();
        }
    }
    // Without this the loop could pass with every row in the other branch and no colour ever
    // compared.
    EXPECT_GE(coloured, 1);
    COLORREF first = 0;
    QString firstName = pc->GetTableCellData(1, 1, band, 0);
    CGfxUtil::RemoveWaveSign(firstName);
    // The first contributor may be one that gets no colour, and then there is no step to compare.
    if (doc->GetColor(firstName, first)) {
        EXPECT_EQ(first, CHSEAPowerContribution::StepColor(15)) << "the largest contributor takes the top step";
    }

    pw->Table()->clicked(pw->Model()->index(1, 1));
    EXPECT_EQ(doc->Selection(), QStringList{firstName});
    COLORREF none = 0;
    EXPECT_FALSE(doc->GetColor(firstName, none)) << "colours reset";

    // Closing the project deletes the model: the model window goes with it.
    project.reset();
    // No flush here either: the window goes while the project is being deleted. The pointers to
    // the root, the model data and the model document are all dangling from here on.
    EXPECT_FALSE(modelFrame);
    EXPECT_EQ(OpenModelWindow(1), nullptr);
}
