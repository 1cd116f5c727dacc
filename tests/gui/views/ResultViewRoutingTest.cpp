// Which result window shows an element (the routing table and the families'
// Accepts drawn from it), the record of an element's window, the
// switchable-axis rule, and opening a routed window over the installed
// result-view context.
#include "gui/views/HSEADataWindow.h"
#include "gui/views/ResultViewRouting.h"
#include "gui/views/ResultViewTemplates.h"

#include "core/bands/OctaveManager.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuStringList.h"
#include "core/model/HSEAOptions.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Option id that RouteResultView depends on. The cases below write 0 and then 1 between two calls
// on the same element, so the value has to take effect without reinstalling anything. An order
// response moves from "DataView" at 0 to "SwAxisView" at 1.
constexpr UINT kOptionSwAxisView = 6184;

// Fixture whose member order matters: destruction runs backwards, so the hook goes first, then the
// templates and the workspace with its windows, and after them the root with its elements and the
// environment.
class ResultViewRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The templates exist before the hook is installed, because the hook's callback hands out
        // a pointer to this list. The callback builds a new context for each request and captures
        // this, so it must be withdrawn before the fixture dies.
        templates = CreateResultViewTemplates();
        m_contextProvider = InstallHook(SetResultViewContextProvider, [this] { return Context(); });
    }
    void TearDown() override
    {
        // The provider is withdrawn before the pending deletions run, so nothing triggered by them
        // can fetch the fixture's context. No event loop runs here, so windows closed by a test
        // need this explicit delivery of DeferredDelete events.
        m_contextProvider.Restore();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ResultViewContext Context()
    {
        // Holds plain pointers into the fixture. The fixture keeps the ownership, and the context
        // is valid just as long as the fixture.
        ResultViewContext c;
        c.area = &area;
        c.properties = &properties;
        c.bands = &bands;
        c.options = &options;
        c.templates = &templates;
        return c;
    }
    CResultViewTemplate* Template(const char* docName)
    {
        // Compares the docName part of each template's string. The tests use the result without a
        // check, so a name that is not in the list, which gives null, would crash them.
        for (const auto& t : templates) {
            QString name;
            t->GetDocString(name, CDocTemplate::docName);
            if (name == QLatin1String(docName))
                return dynamic_cast<CResultViewTemplate*>(t.get());
        }
        return nullptr;
    }
    // An RPM selection function of that kind with one RPM entry (a
    // two-band table), owned by the root.
    template <class T>
    T* Selection(int kind)
    {
        // The RPM entry is what makes the function showable: the case "selection without RPM data"
        // has the kind of an order response but no entry, and gets neither a route nor an
        // accepting family.
        auto* f = new T(QStringLiteral("sel"), &root, kind);
        root.AddChild(f);
        f->AddRpmData(2000.0, new CZuFunc(QStringLiteral("t"), 2, nullptr, ElementKind::Energy));
        return f;
    }

    // First member, so the test environment is up before the elements, workspace and templates are
    // built and outlives them.
    testing_support::TestEnvironment env;
    CMElement root{QStringLiteral("Root"), nullptr, 0};
    CZuStdDataList properties;
    COctaveManager bands;
    CHSEAOptions options;
    QMdiArea area;
    std::vector<std::unique_ptr<CDocTemplate>> templates;
    CScopedHook m_contextProvider;
};

TEST_F(ResultViewRouting, TheFirstRowThatTakesAnElementNamesAFamilyThatAcceptsIt)
{
    auto* rpm = new CZuRpmFunc(QStringLiteral("SPL"), 3, &root, ElementKind::Spl);
    root.AddChild(rpm);
    auto* comparison = Selection<CZuRpmMultiVecFunc>(ElementKind::SplComparison);
    auto* orders = Selection<CZuRpmSelFunc>(ElementKind::OrderResponse);
    auto* paths = Selection<CZuRpmDpFunc>(ElementKind::DominantPaths);
    // Same class and kind as the order response above, without an entry, so a difference in the
    // result can come from the missing RPM data alone.
    auto* empty = new CZuRpmSelFunc(QStringLiteral("no rows"), &root, ElementKind::OrderResponse);
    root.AddChild(empty);
    auto* table = new CZuFunc(QStringLiteral("power"), 3, &root, ElementKind::InputPower);
    root.AddChild(table);
    auto* names = new CZuSubsystemTable;
    names->Add(QStringLiteral("S1"));
    // Shows that routing is narrower than accepting: no route names a window for this vector, yet
    // the "DataView" family would take it.
    auto* orderVector = new CMultiVectorFunction(QStringLiteral("2"), names, 2, &root,
                                                 ElementKind::LocalPointOrderResponse);
    root.AddChild(orderVector);
    // Lives on the stack and is not added to the root, which would otherwise delete it as a child.
    CMElement folder(QStringLiteral("folder"), nullptr, ElementKind::Folder);

    struct Case {
        const char* what;
        CMElement* element;
        const char* route;      // option 6184 at 0
        const char* swRoute;    // option 6184 at 1
        const char* accepting;  // the families whose window can show it, in "Vrn RMV Data SwAxis" order
    };
    const Case cases[] = {
        {"RPM function (a table too)", rpm, "VrnDataView", "VrnDataView", "VrnDataView DataView"},
        {"comparison", comparison, "RMVView", "RMVView", "RMVView DataView SwAxisView"},
        {"order response", orders, "DataView", "SwAxisView", "DataView SwAxisView"},
        {"dominant paths", paths, "DataView", "DataView", "DataView SwAxisView"},
        {"selection without RPM data", empty, "", "", ""},
        {"table", table, "DataView", "DataView", "DataView"},
        {"order values per local point", orderVector, "", "", "DataView"},
        {"folder", &folder, "", "", ""},
    };
    for (const Case& c : cases) {
        // Written in each round, since the previous round left the option at 1.
        WriteOptionInt(kOptionSwAxisView, 0);
        EXPECT_EQ(RouteResultView(c.element).docName.toStdString(), c.route) << c.what;
        WriteOptionInt(kOptionSwAxisView, 1);
        EXPECT_EQ(RouteResultView(c.element).docName.toStdString(), c.swRoute) << c.what;
        QStringList accepting;
        // The families are asked in a fixed order because the accepted names are joined and
        // compared as one text. For the comparison this gives "RMVView DataView SwAxisView".
        for (const char* family : {ResultViewDoc::kVrnDataView, ResultViewDoc::kRMVView, ResultViewDoc::kDataView,
                                   ResultViewDoc::kSwAxisView})
            if (Template(family)->Accepts(c.element))
                accepting << QLatin1String(family);
        EXPECT_EQ(accepting.join(QLatin1Char(' ')).toStdString(), c.accepting) << c.what;
    }
    // A null element is a permitted argument and yields an empty name.
    EXPECT_EQ(RouteResultView(nullptr).docName, QString());
}

TEST_F(ResultViewRouting, ASwitchableAxisWindowIsNeverRecordedAndShowsAFunctionOnce)
{
    auto* orders = Selection<CZuRpmSelFunc>(ElementKind::OrderResponse);
    // A guarded pointer, because the frame is deleted further down and sw.data() is compared
    // before that.
    QPointer<QObject> sw = Template(ResultViewDoc::kSwAxisView)->OpenView(orders);
    ASSERT_TRUE(sw);
    EXPECT_EQ(orders->GetThisFrameWnd(), nullptr) << "not recorded";
    EXPECT_EQ(Template(ResultViewDoc::kSwAxisView)->OpenView(orders), nullptr) << "shown already: nothing opens";
    EXPECT_EQ(area.subWindowList().size(), 1);

    // "DataView" keeps its own record beside it.
    QObject* data = Template(ResultViewDoc::kDataView)->OpenView(orders);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data, sw.data());
    EXPECT_EQ(orders->GetThisFrameWnd(), data);

    // Once its window went, the function opens in the view again.
    delete sw.data();
    // The refusal above depended on the live window: with the frame deleted the same call opens a
    // new one, and the record of the "DataView" frame is untouched by it.
    QObject* again = Template(ResultViewDoc::kSwAxisView)->OpenView(orders);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(orders->GetThisFrameWnd(), data);
}

TEST_F(ResultViewRouting, ATableOfASelectionFunctionSharesTheFunctionsWindow)
{
    auto* orders = Selection<CZuRpmSelFunc>(ElementKind::OrderResponse);
    // The table is the function's own first entry. Opening it records the frame under the
    // function, so a later opening by the function finds the same frame.
    CZuTableData* first = orders->GetRpmData(0);
    QPointer<QObject> frame = Template(ResultViewDoc::kDataView)->OpenView(first);
    ASSERT_TRUE(frame);
    EXPECT_EQ(RecordedWindow(orders), frame.data());
    EXPECT_EQ(Template(ResultViewDoc::kDataView)->OpenView(orders), frame.data()) << "brought forward";
    EXPECT_EQ(area.subWindowList().size(), 1);
    delete frame.data();
    // Deleting the frame directly clears the record at once, with no events to deliver, whether it
    // is looked up by table or by function.
    EXPECT_EQ(RecordedWindow(first), nullptr);
    EXPECT_EQ(orders->GetThisFrameWnd(), nullptr);
}

TEST_F(ResultViewRouting, AClosedWindowIsNotBroughtForward)
{
    CZuRpmFunc* rpm = CZuRpmFunc::CreateRpmFunc(QStringLiteral("SPL"), ElementKind::Spl, &root, QStringLiteral("Cabin"),
                                                {100.0, 125.0}, {1000.0, 2000.0});
    root.AddChild(rpm);
    auto* first = qobject_cast<QMdiSubWindow*>(Template(ResultViewDoc::kVrnDataView)->OpenView(rpm));
    ASSERT_NE(first, nullptr);
    first->close(); // its deletion is pending
    // No events are delivered between close() and this call, so the first frame still exists and
    // may still be known to the element. Its address cannot be reused yet, which makes the
    // comparison of the two pointers meaningful.
    QObject* second = Template(ResultViewDoc::kVrnDataView)->OpenView(rpm);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(rpm->GetThisFrameWnd(), second);
}

TEST_F(ResultViewRouting, AnElementOpensInItsRoutedWindowOverTheInstalledTemplates)
{
    WriteOptionInt(kOptionSwAxisView, 0);
    auto* table = new CZuFunc(QStringLiteral("power"), 3, &root, ElementKind::InputPower);
    root.AddChild(table);
    // No context is passed here: OpenResultWindow gets area and templates from the provider
    // installed in SetUp.
    QMdiSubWindow* frame = OpenResultWindow(table, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(dynamic_cast<CHSEADataWindow*>(CResultViewTemplate::WindowOf(frame)), nullptr);
    frame->showMinimized();
    // Minimized first, so that a second opening has to restore the frame and not merely return it.
    EXPECT_EQ(OpenResultWindow(table, nullptr), frame);
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_EQ(area.subWindowList().size(), 1);

    CMElement folder(QStringLiteral("folder"), nullptr, ElementKind::Folder);
    EXPECT_EQ(OpenResultWindow(&folder, nullptr), nullptr);
    // Without templates in the context nothing opens.
    m_contextProvider.Restore();
    // A new element without a window: for the table above, a frame already open could be returned
    // and hide the effect of the withdrawn context.
    auto* other = new CZuFunc(QStringLiteral("other"), 3, &root, ElementKind::InputPower);
    root.AddChild(other);
    EXPECT_EQ(OpenResultWindow(other, nullptr), nullptr);
}

} // namespace
