// Which template shows an element, bringing an open window forward, and the
// single windows, over stand-in templates of the view families.
#include "CommandTestSupport.h"

#include "core/elements/ZuFunc.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/modeldb/ModelData.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

class ViewOpening : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs on unset template pointers.
        ASSERT_TRUE(app.InitInstance(QStringList()));
        // Subwindows must be separate windows rather than tabs, because a test minimises one and
        // expects it to be restored.
        app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
        dataView = AddStandIn(app, 106, QStringLiteral("DataView"));
        vrn = AddStandIn(app, 107, QStringLiteral("VrnDataView"));
        rmv = AddStandIn(app, 112, QStringLiteral("RMVView"));
        swAxis = AddStandIn(app, 114, QStringLiteral("SwAxisView"));
        model = AddStandIn(app, 10001, QStringLiteral("ModelView"));
        model2 = AddStandIn(app, 10003, QStringLiteral("ModelView2"));
        daqSystem = AddStandIn(app, 104, QStringLiteral("DAQSystem"));
    }

    // Who was asked: the document name of the one stand-in that got a request.
    QString Opened(const std::function<void()>& open)
    {
        std::vector<std::pair<QString, StandInTemplate*>> all = {
            {QStringLiteral("DataView"), dataView}, {QStringLiteral("VrnDataView"), vrn}, {QStringLiteral("RMVView"), rmv},
            {QStringLiteral("SwAxisView"), swAxis}};
        // Counts are remembered instead of clearing the lists, so earlier requests stay readable
        // after later calls.
        std::vector<std::size_t> before;
        for (auto& [name, t] : all)
            before.push_back(t->requests.size());
        open();
        QString who;
        // Names are joined without a separator. If two templates were asked, the result would be
        // "DataViewVrnDataView", for example, so a match with one name also proves that the other
        // three were left alone.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].second->requests.size() != before[i])
                who += all[i].first;
        return who.isEmpty() ? QStringLiteral("none") : who;
    }

    // An RPM selection function of that kind with one RPM entry.
    template <class T>
    std::unique_ptr<T> Selection(int kind)
    {
        auto f = std::make_unique<T>(QStringLiteral("sel"), nullptr, kind);
        // This single entry at 2000.0 is what makes the element showable; the function without
        // entries in the first test opens no window.
        f->AddRpmData(2000.0, new CZuFunc(QStringLiteral("t"), 3, nullptr, ElementKind::Energy));
        return f;
    }

    testing_support::TestEnvironment env;
    // Members are built in this order and destroyed in reverse, so the hook is in place before the
    // application is constructed and until it is gone.
    CScopedHook services = NoStartupServices();
    CVARNOApp app;
    // Unset until SetUp fills them; the fixture deletes none of them.
    StandInTemplate *dataView, *vrn, *rmv, *swAxis, *model, *model2, *daqSystem;
};

TEST_F(ViewOpening, TheElementChoosesTheTemplate)
{
    auto rpmFunc = std::make_unique<CZuRpmFunc>(QStringLiteral("SPL"), 3, nullptr, ElementKind::Spl);
    auto comparison = std::make_unique<CZuRpmMultiVecFunc>(QStringLiteral("cmp"), nullptr, ElementKind::SplComparison);
    auto localPoints = Selection<CZuRpmSelFunc>(ElementKind::LocalPointOrderResponse);
    auto paths = Selection<CZuRpmDpFunc>(ElementKind::DominantPaths);
    auto orders = Selection<CZuRpmSelFunc>(ElementKind::OrderResponse);
    auto table = std::make_unique<CZuFunc>(QStringLiteral("power"), 3, nullptr, ElementKind::InputPower);
    // Same class and kind as `orders`, but without AddRpmData, so the missing rows alone account
    // for the different outcome.
    auto empty = std::make_unique<CZuRpmSelFunc>(QStringLiteral("no rows"), nullptr, ElementKind::OrderResponse);
    CMElement plain(QStringLiteral("folder"), nullptr, ElementKind::Folder);
    QObject* window = app.GetMainFrame()->Handle();

    auto open = [&](CMElement* e) { return Opened([&] { app.OpenDataView(e, window); }); };
    EXPECT_EQ(open(rpmFunc.get()), QStringLiteral("VrnDataView"));
    EXPECT_EQ(open(comparison.get()), QStringLiteral("RMVView"));
    EXPECT_EQ(open(localPoints.get()), QStringLiteral("DataView"));
    // Has to be read before the next open, which goes to the same template and would become the
    // new back().
    EXPECT_TRUE(dataView->requests.back().orderTracking) << "order values per local point";
    EXPECT_EQ(open(paths.get()), QStringLiteral("DataView"));
    EXPECT_EQ(open(orders.get()), QStringLiteral("DataView"));
    EXPECT_EQ(open(table.get()), QStringLiteral("DataView"));
    EXPECT_EQ(open(empty.get()), QStringLiteral("none")) << "no RPM data, no window";
    EXPECT_EQ(open(&plain), QStringLiteral("none"));
    // The first open was the only one to reach this template, so back() is still the request for
    // rpmFunc.
    EXPECT_EQ(vrn->requests.back().window, window);

    // With option 6184 at 1 only dominant paths and power contributions stay in "DataView".
    WriteOptionInt(6184, 1);
    // New elements are needed: those opened above already have windows, which would come forward
    // without a request, and Opened would return "none".
    auto paths2 = Selection<CZuRpmDpFunc>(ElementKind::DominantPaths);
    auto contributions = Selection<CZuRpmPcFunc>(ElementKind::PowerContribution);
    auto orders2 = Selection<CZuRpmSelFunc>(ElementKind::OrderResponse);
    EXPECT_EQ(open(paths2.get()), QStringLiteral("DataView"));
    EXPECT_EQ(open(contributions.get()), QStringLiteral("DataView"));
    // The same kind of element went to "DataView" before the option was set.
    EXPECT_EQ(open(orders2.get()), QStringLiteral("SwAxisView"));
}

TEST_F(ViewOpening, AnOpenWindowIsBroughtForwardInsteadOfANewOne)
{
    auto rpmFunc = std::make_unique<CZuRpmFunc>(QStringLiteral("SPL"), 3, nullptr, ElementKind::Spl);
    auto table = std::make_unique<CZuFunc>(QStringLiteral("power"), 3, nullptr, ElementKind::InputPower);
    // A null window is accepted as the second argument; the view still opens.
    QMdiSubWindow* first = app.OpenDataView(rpmFunc.get(), nullptr);
    QMdiSubWindow* other = app.OpenDataView(table.get(), nullptr);
    ASSERT_TRUE(first && other);
    // Minimised so that coming forward has to include restoring the window, not just activating
    // it.
    first->showMinimized();
    EXPECT_EQ(app.OpenDataView(rpmFunc.get(), nullptr), first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(app.GetMainFrame()->MdiArea()->activeSubWindow(), first);
    // Two opens of rpmFunc have happened by now, so a count of one shows that the second made no
    // request.
    EXPECT_EQ(vrn->requests.size(), 1u);
    EXPECT_EQ(app.OpenDataView(table.get(), nullptr), other);
    EXPECT_EQ(dataView->requests.size(), 1u);

    // A closed window is opened anew; the switchable-axis view never comes forward.
    first->close();
    // Only checked for being non-null, since the address of a closed window says nothing about the
    // new one.
    EXPECT_NE(app.OpenDataView(rpmFunc.get(), nullptr), nullptr);
    EXPECT_EQ(vrn->requests.size(), 2u);
    auto orders = Selection<CZuRpmSelFunc>(ElementKind::OrderResponse);
    EXPECT_NE(app.OpenSwAxisView(orders.get(), nullptr), nullptr);
    // Unlike OpenDataView, a repeated call returns null instead of the open window, and the count
    // below stays at one.
    EXPECT_EQ(app.OpenSwAxisView(orders.get(), nullptr), nullptr);
    EXPECT_EQ(swAxis->requests.size(), 1u);
}

TEST_F(ViewOpening, AnOrderTrackingContributionIsWrittenAsTextFirst)
{
    CZuOTPcFunc contributions(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
    const QString path = env.tempPath() + QStringLiteral("/pc.txt");
    // The file answer has to be queued before the open, which asks for the path while it runs.
    env.ui().QueueFiles({path});
    app.OpenDataView(&contributions, nullptr);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].kind, CRecordingUiSink::Call::Files);
    EXPECT_EQ(env.ui().Calls()[0].filter, QStringLiteral("Text Files(*.txt)|*.txt|All Files(*.*)|*.*||"));
    EXPECT_TRUE(QFileInfo::exists(path));
    // Writing the file does not replace the view: the same call goes on to ask for a "DataView"
    // window, although the function has no entries.
    EXPECT_EQ(dataView->requests.size(), 1u) << "the table rule applies afterwards";
}

TEST_F(ViewOpening, OneModelViewOfEitherFileType)
{
    // `text` keeps the file type it is constructed with and goes to "ModelView"; `xml` goes to
    // "ModelView2".
    CModelData text, xml;
    xml.SetFileType(CModelData::kFileTypeXml);
    // QPointer turns null when the window is deleted, so the later checks hold whether closing
    // deletes the window or only hides it.
    QPointer<QMdiSubWindow> first = app.OpenModelView(&text, nullptr);
    ASSERT_TRUE(first);
    QPointer<QMdiSubWindow> second = app.OpenModelView(&xml, nullptr);
    ASSERT_TRUE(second);
    EXPECT_TRUE(!first || !first->isVisible()) << "the first closed";
    EXPECT_EQ(model->requests.size(), 1u);
    EXPECT_EQ(model2->requests.size(), 1u);
    // The same element again: the model view is replaced by a new window, where a data view would
    // have come forward.
    QPointer<QMdiSubWindow> third = app.OpenModelView(&xml, nullptr);
    EXPECT_TRUE(!second || !second->isVisible());
    EXPECT_TRUE(third);
    CMElement notModel(QStringLiteral("x"), nullptr, ElementKind::Folder);
    EXPECT_EQ(app.OpenModelView(&notModel, nullptr), nullptr);
}

TEST_F(ViewOpening, OneAcquisitionDocumentRunsUnlessForced)
{
    EXPECT_NE(app.NewDAQSystemDocument(FALSE), nullptr);
    EXPECT_EQ(app.NewDAQSystemDocument(FALSE), nullptr);
    EXPECT_NE(app.NewDAQSystemDocument(TRUE), nullptr);
    // Three calls but two requests: the refused one never reached the template.
    EXPECT_EQ(daqSystem->requests.size(), 2u);

    CMElement experiment(QStringLiteral("run"), nullptr, ElementKind::Experiment);
    // Documents were already made above, yet the first call for this experiment opens another;
    // only the repeat returns null.
    EXPECT_NE(app.OpenDAQSystemDocumentFor(&experiment), nullptr);
    EXPECT_EQ(app.OpenDAQSystemDocumentFor(&experiment), nullptr);
    EXPECT_EQ(daqSystem->requests.back().mode, 1);
    EXPECT_EQ(daqSystem->requests.back().element, &experiment);
}

} // namespace
