// The calculated results of an experiment as the project tree shows them:
// every change of the experiment's results reaches the tree model in the
// order the model's rules ask, so that items, persistent indexes and the
// selection follow the results a recalculation makes again, keeps and
// removes, and those a saved delete removes.
#include "core/elements/ElementLifetime.h"
#include "core/elements/MTreeCtrl.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// The project window as the program's: one tree model over the DAQ
// project, which takes an element's item out before the element goes.
class TreeWindow : public IProjectWindow {
public:
    LRESULT AddElement(int, CMElement* element) override
    {
        model.AddElement(element);
        return 0;
    }
    LRESULT RemoveElement(int, CMElement* element) override
    {
        model.DetachElement(element);
        return 0;
    }
    void AddProjectTab(CBaseProject*) override {}
    void RemoveTab(int) override {}
    void RemoveAllTabs() override {}
    void ActivateTab(int) override {}

    CMTreeCtrl model;
};

// A band function of a subsystem at one RPM and band, with that level,
// and order results, named as the calculation names them.
CZuRpmFunc* BandResult(const QString& subsystem, double level)
{
    CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(subsystem, ElementKind::BandResponse, nullptr, subsystem,
                                              std::vector<double>{100.0}, std::vector<double>{1000.0});
    f->DataValue(0, 0) = level;
    return f;
}

COTMultiVecFunc* OrderResult(const QString& subsystem, int kind)
{
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("Order#2"));
    const QString name = kind == ElementKind::CountPerRpmStep
                             ? ResString(MeasurementIds::RpmCountName)
                             : FormatResString(MeasurementIds::OrderDataName, {subsystem});
    auto* f = new COTMultiVecFunc(name, columns, 1, nullptr, kind);
    f->SetSubsystemName(kind == ElementKind::CountPerRpmStep ? QString() : subsystem);
    return f;
}

// Each row of each shown element is the element's child at that row.
void ExpectTheModelShowsTheChildLists(const CMTreeCtrl& model, const QModelIndex& parent)
{
    const CMElement* element = CMTreeCtrl::ElementOf(parent);
    ASSERT_EQ(model.rowCount(parent), element->GetChildCount()) << element->GetName().toStdString();
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex child = model.index(r, 0, parent);
        ASSERT_EQ(CMTreeCtrl::ElementOf(child), element->GetChild(r)) << r;
        ExpectTheModelShowsTheChildLists(model, child);
    }
}

struct ShownResults {
    std::map<const CMElement*, QPersistentModelIndex> items;
};

} // namespace

TEST(ResultTree, ARecalculationAndASavedDeleteKeepTheTreeModelInStepWithTheResults)
{
    testing_support::TestEnvironment env;
    const QString cabin = QStringLiteral("Cabin");
    const QString dash = QStringLiteral("Dash Panel");
    CDaqProject daq(QStringLiteral("DAQ1"));
    auto* group = new CVARNOExp(QStringLiteral("S1/P0"), &daq, ElementKind::GroupStructureAcoustic);
    daq.AddChild(group);
    auto* x = new CDAQExperiment(QStringLiteral("01"), group);
    group->AddChild(x);
    x->GetExpInfo()->SetSubsystemName(0, cabin);
    x->GetExpInfo()->SetSubsystemName(1, dash);

    // The results of a calculation with orders, and an element that is no
    // calculated result.
    std::vector<std::unique_ptr<CMElement>> made;
    auto add = [&made](CMElementList& list, CMElement* result) {
        made.emplace_back(result);
        list.Add(result);
    };
    CMElementList first;
    add(first, BandResult(cabin, 1.0));
    add(first, BandResult(dash, 5.0));
    add(first, OrderResult(cabin, ElementKind::OrderResponse));
    add(first, OrderResult(dash, ElementKind::OrderResponse));
    add(first, OrderResult(QString(), ElementKind::CountPerRpmStep));
    x->ReplaceResults(first);
    x->AddChild(new CMElement(QStringLiteral("note"), x, ElementKind::Energy));
    ASSERT_EQ(x->GetChildCount(), 6);

    TreeWindow window;
    const CScopedHook installed = InstallHook(SetProjectWindow, static_cast<IProjectWindow*>(&window));
    QAbstractItemModelTester tester(&window.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex top = window.model.AddRootElement(&daq);
    ASSERT_TRUE(top.isValid());
    ExpectTheModelShowsTheChildLists(window.model, top);
    auto shown = [&] {
        ShownResults s;
        for (int i = 0; i < x->GetChildCount(); ++i)
            s.items[x->GetChild(i)] = QPersistentModelIndex(window.model.IndexOf(x->GetChild(i)));
        return s;
    };
    ShownResults before = shown();
    CMElement* heldCabin = x->GetFirstSubsystemRpmFunc();
    CMElement* heldDash = x->GetSecondSubsystemRpmFunc();
    CMElement* note = x->GetChild(5);
    // The user selected the cabin's band result (its window is open).
    window.model.SelectionModel()->select(before.items[heldCabin], QItemSelectionModel::ClearAndSelect);
    window.model.SelectionModel()->setCurrentIndex(before.items[heldCabin], QItemSelectionModel::NoUpdate);

    // A recalculation without orders, the cabin's level changed: the
    // cabin's result is made again, the dash panel's kept, the orders of
    // the run as read before removed.
    // Kept is told by what went (as the elements' going announces it) and
    // by what the element is, not by its address alone, which an element
    // made again may take over.
    std::vector<const CMElement*> went;
    const CElementGoingListener going([&went](CMElement* element) { went.push_back(element); });
    auto wentAway = [&went](const CMElement* element) {
        return std::find(went.begin(), went.end(), element) != went.end();
    };
    const QByteArray dashBytes = heldDash->StoredBytes();
    const QString dashName = heldDash->GetName();
    CMElementList second;
    add(second, BandResult(cabin, 2.0));
    add(second, BandResult(dash, 5.0));
    x->ReplaceResults(second);
    ASSERT_EQ(x->GetChildCount(), 3);
    ASSERT_TRUE(wentAway(heldCabin));
    ASSERT_FALSE(wentAway(heldDash));
    ASSERT_FALSE(wentAway(note));
    ASSERT_EQ(x->GetSecondSubsystemRpmFunc(), heldDash);
    EXPECT_EQ(heldDash->GetName(), dashName);
    EXPECT_EQ(heldDash->StoredBytes(), dashBytes);
    ExpectTheModelShowsTheChildLists(window.model, top);
    for (const auto& [element, item] : before.items) {
        if (!wentAway(element)) {
            // Kept: the item stands for the same element, at its row now.
            ASSERT_TRUE(item.isValid());
            EXPECT_EQ(CMTreeCtrl::ElementOf(item), element);
            EXPECT_EQ(item.row(), x->GetChildIndex(element));
            EXPECT_EQ(item.parent(), QModelIndex(window.model.IndexOf(x)));
        } else {
            EXPECT_FALSE(item.isValid()) << "the item of a result that went goes with it";
        }
    }
    // The selection and the current item pass from the result that went to
    // the one made in its place.
    CMElementList selected;
    window.model.GetSelection(selected);
    ASSERT_EQ(selected.GetSize(), 1);
    EXPECT_EQ(selected[0], x->GetFirstSubsystemRpmFunc()) << "the new one is selected";
    EXPECT_EQ(CMTreeCtrl::ElementOf(window.model.SelectionModel()->currentIndex()), x->GetFirstSubsystemRpmFunc());
    EXPECT_EQ(window.model.IndexOf(x->GetFirstSubsystemRpmFunc()).row(), 0) << "the new one stands in its place";

    // A saved delete of every data set: every calculated result goes, the
    // rest stays.
    before = shown();
    window.model.SelectionModel()->select(before.items[heldDash], QItemSelectionModel::ClearAndSelect);
    went.clear();
    EXPECT_EQ(x->RemoveCalculatedResults(), 2);
    ASSERT_EQ(x->GetChildCount(), 1);
    ExpectTheModelShowsTheChildLists(window.model, top);
    EXPECT_FALSE(wentAway(note));
    for (const auto& [element, item] : before.items)
        EXPECT_EQ(item.isValid(), !wentAway(element));
    EXPECT_EQ(CMTreeCtrl::ElementOf(before.items[note]), note);
    EXPECT_EQ(before.items[note].row(), 0);
}
