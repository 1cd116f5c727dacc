// What a recalculation of an experiment keeps, replaces and removes: a
// result goes only when what it was made from changed; results are known
// by their kind and subsystem in either language; the averages made from a
// result that changed go, and no other.
#include "core/elements/ResultRemade.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kCabin = QStringLiteral("Cabin");
const QString kDash = QStringLiteral("Dash Panel");

// The results of one calculation of an experiment over Cabin and Dash
// Panel, named as the calculation names them in the bundle in use.
class Calculation {
public:
    // The band results at those levels (one RPM, one band).
    Calculation& Bands(double cabin, double dash)
    {
        Band(kCabin, cabin);
        Band(kDash, dash);
        return *this;
    }
    // The order results (with order tracking on) over these orders.
    Calculation& Orders(const COrderList& orders, double level)
    {
        for (const QString& s : {kCabin, kDash}) {
            auto* f = new COTMultiVecFunc(FormatResString(MeasurementIds::OrderDataName, {s}), Columns(orders), 1,
                                          nullptr, ElementKind::OrderResponse);
            f->SetSubsystemName(s);
            f->SetOrderList(orders);
            f->DataIndex(0) = 1000.0;
            for (int j = 0; j < orders.GetSize(); ++j)
                f->DataValue(0, j) = level;
            Keep(f);
        }
        for (const QString& s : {kCabin, kDash}) {
            auto* f = new CZuRpmMultiVecFunc(FormatResString(MeasurementIds::LocalPointOrderName, {s}), nullptr,
                                             ElementKind::LocalPointOrderResponse);
            f->SetSubsystemName(s);
            Keep(f);
        }
        auto* count = new COTMultiVecFunc(ResString(MeasurementIds::RpmCountName), Columns(orders), 1, nullptr,
                                          ElementKind::CountPerRpmStep);
        count->SetOrderList(orders);
        Keep(count);
        return *this;
    }
    const CMElementList& List() const { return m_list; }

private:
    void Band(const QString& subsystem, double level)
    {
        CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(FormatResString(MeasurementIds::RpmFuncName, {subsystem}),
                                                  ElementKind::BandResponse, nullptr, subsystem,
                                                  std::vector<double>{100.0}, std::vector<double>{1000.0});
        f->DataValue(0, 0) = level;
        Keep(f);
    }
    static CZuSubsystemTable* Columns(const COrderList& orders)
    {
        auto* columns = new CZuSubsystemTable;
        for (int j = 0; j < orders.GetSize(); ++j)
            columns->Add(QStringLiteral("Order#%1").arg(orders.GetAt(j)));
        return columns;
    }
    void Keep(CMElement* result)
    {
        m_owned.emplace_back(result);
        m_list.Add(result);
    }

    std::vector<std::unique_ptr<CMElement>> m_owned;
    CMElementList m_list;
};

// A DAQ project with one group and one experiment over Cabin and Dash
// Panel, holding the results of a calculation with orders 2 and 4.
struct Measured {
    Measured()
    {
        group = new CVARNOExp(QStringLiteral("S1/P0"), &daq, ElementKind::GroupStructureAcoustic);
        daq.AddChild(group);
        x = new CDAQExperiment(QStringLiteral("01"), group);
        group->AddChild(x);
        x->GetExpInfo()->SetSubsystemName(0, kCabin);
        x->GetExpInfo()->SetSubsystemName(1, kDash);
        x->GetCalcOptions()->SetOrderList(kOrders);
    }
    std::vector<const CMElement*> Children() const
    {
        std::vector<const CMElement*> children;
        for (int i = 0; i < x->GetChildCount(); ++i)
            children.push_back(x->GetChild(i));
        return children;
    }
    int CountOf(int kind) const
    {
        int n = 0;
        for (int i = 0; i < x->GetChildCount(); ++i)
            n += x->GetChild(i)->GetKind() == kind ? 1 : 0;
        return n;
    }

    const COrderList kOrders{2.0, 4.0};
    CDaqProject daq{QStringLiteral("DAQ1")};
    CVARNOExp* group = nullptr;
    CDAQExperiment* x = nullptr;
};

CScopedHook Bundle(int language)
{
    return InstallHook(SetCurrentBundle,
                       CResourceBundle::Load(BundleFolder() + QLatin1Char('/') + BundleFileName(language)));
}

} // namespace

// A recalculation that does not make the order results (order tracking
// off) keeps those held while the run is read as before, and removes them
// when it is read otherwise (another pulse count gives other band levels)
// or other orders are asked for. One that makes them makes them again in
// their places.
TEST(RecalculatedResults, AResultGoesOnlyWhenWhatItWasMadeFromChanged)
{
    testing_support::TestEnvironment env;
    const struct {
        const char* name;
        double cabin;      // the cabin's band level of the recalculation (1: as held)
        bool otherOrders;  // the experiment's order list changed before it
        bool withOrders;   // the recalculation makes the order results
        bool ordersStay;   // the held order results stay the elements they were
        int orderResults;  // order results held afterwards
    } cases[] = {
        {"unchanged, without orders", 1.0, false, false, true, 5},
        {"unchanged, with orders", 1.0, false, true, true, 5},
        {"another pulse count, without orders", 3.0, false, false, false, 0},
        {"another pulse count, with orders", 3.0, false, true, false, 5},
        {"another order list, without orders", 1.0, true, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Measured m;
        Calculation held;
        held.Bands(1.0, 7.0).Orders(m.kOrders, 0.5);
        m.x->ReplaceResults(held.List());
        ASSERT_EQ(m.x->GetChildCount(), 7);
        const std::vector<const CMElement*> before = m.Children();
        if (c.otherOrders)
            m.x->GetCalcOptions()->SetOrderList(COrderList{2.0});
        Calculation again;
        again.Bands(c.cabin, 7.0);
        if (c.withOrders)
            again.Orders(*m.x->GetCalcOptions()->GetOrderList(), c.cabin == 1.0 ? 0.5 : 0.25);
        m.x->ReplaceResults(again.List());

        const std::vector<const CMElement*> after = m.Children();
        EXPECT_EQ(after[1], before[1]) << "the dash panel's band result, made again alike, stays";
        EXPECT_EQ(after[0] == before[0], c.cabin == 1.0) << "the cabin's, made again otherwise, is replaced";
        EXPECT_EQ(m.CountOf(ElementKind::OrderResponse) + m.CountOf(ElementKind::LocalPointOrderResponse) +
                      m.CountOf(ElementKind::CountPerRpmStep),
                  c.orderResults);
        if (c.ordersStay) {
            EXPECT_EQ(after, before) << "nothing changed: the same elements in the same order";
        } else if (c.orderResults == 0) {
            for (std::size_t i = 2; i < before.size(); ++i)
                EXPECT_EQ(std::find(after.begin(), after.end(), before[i]), after.end()) << i;
        } else {
            // The order data made otherwise stand in the places of the old.
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 2; i < 4; ++i) {
                EXPECT_NE(after[i], before[i]) << i;
                EXPECT_EQ(after[i]->GetKind(), ElementKind::OrderResponse) << i;
            }
        }
    }
}

// Results are known by their kind and subsystem, not by their names in
// the language shown: a project calculated in one language and
// recalculated in the other keeps the results that are made again alike,
// in their places and with their names, replaces those made otherwise in
// their places, and removes the orders of a run read otherwise.
TEST(RecalculatedResults, ResultsAreMatchedByKindAndSubsystemInEitherLanguage)
{
    testing_support::TestEnvironment env;
    const struct {
        const char* name;
        int madeIn;
        int recalculatedIn;
    } cases[] = {
        {"English, then Japanese", Language::English, Language::Japanese},
        {"Japanese, then English", Language::Japanese, Language::English},
        {"English both times", Language::English, Language::English},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Measured m;
        std::vector<const CMElement*> before;
        {
            const CScopedHook bundle = Bundle(c.madeIn);
            Calculation held;
            held.Bands(1.0, 7.0).Orders(m.kOrders, 0.5);
            m.x->ReplaceResults(held.List());
            before = m.Children();
        }
        ASSERT_EQ(before.size(), 7u);
        const QString orderName = before[2]->GetName();
        const CScopedHook bundle = Bundle(c.recalculatedIn);
        ASSERT_EQ(c.madeIn == c.recalculatedIn,
                  FormatResString(MeasurementIds::OrderDataName, {kCabin}) == orderName)
            << "the bundles name the results differently";

        // The same run with orders: nothing changes, the names included.
        {
            Calculation same;
            same.Bands(1.0, 7.0).Orders(m.kOrders, 0.5);
            m.x->ReplaceResults(same.List());
            EXPECT_EQ(m.Children(), before);
            EXPECT_EQ(m.x->GetChild(2)->GetName(), orderName);
        }
        // The same run without orders: nothing changes either.
        {
            Calculation same;
            same.Bands(1.0, 7.0);
            m.x->ReplaceResults(same.List());
            EXPECT_EQ(m.Children(), before);
        }
        // Another pulse count, without orders: the band results are
        // replaced in their places, no order result of the old count stays.
        Calculation other;
        other.Bands(3.0, 9.0);
        m.x->ReplaceResults(other.List());
        ASSERT_EQ(m.x->GetChildCount(), 2);
        EXPECT_EQ(m.x->GetFirstSubsystemRpmFunc(), m.x->GetChild(0));
        EXPECT_EQ(m.x->GetSecondSubsystemRpmFunc(), m.x->GetChild(1));
        EXPECT_EQ(m.x->GetFirstSubsystemRpmFunc()->DataValue(0, 0), 3.0);
    }
}

// The averages of the experiment's group and of its DAQ project go when a
// result they were made from changes (the band function of their
// subsystem), with the reason told to what shows them; an average of
// another subsystem stays.
TEST(RecalculatedResults, AnAverageGoesOnlyWhenAResultItWasMadeFromChanges)
{
    testing_support::TestEnvironment env;
    const struct {
        const char* name;
        double cabin;
        double dash;
        bool cabinAverageGoes;
        bool dashAverageGoes;
    } cases[] = {
        {"nothing changed", 1.0, 7.0, false, false},
        {"the cabin changed", 2.0, 7.0, true, false},
        {"the dash panel changed", 1.0, 8.0, false, true},
        {"both changed", 2.0, 8.0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Measured m;
        Calculation held;
        held.Bands(1.0, 7.0);
        m.x->ReplaceResults(held.List());
        auto average = [](const QString& subsystem) {
            return CZuRpmFunc::CreateRpmFunc(subsystem, ElementKind::BandResponse, nullptr, subsystem,
                                             std::vector<double>{100.0}, std::vector<double>{1000.0});
        };
        CZuRpmFunc* groupAverage = average(kDash);
        CZuRpmFunc* daqAverage = average(kCabin);
        // The averages are made over the experiment, checked.
        m.x->SetCheck(1);
        m.group->SetAveragedResult(groupAverage);
        m.daq.SetAveragedResult(daqAverage);
        std::vector<std::pair<const CMElement*, ResultGoneReason>> told;
        const CResultRemadeListener listener([&told](CMElement* old, CMElement* replacement) {
            if (!replacement)
                told.emplace_back(old, GoneReason());
        });

        Calculation again;
        again.Bands(c.cabin, c.dash);
        m.x->ReplaceResults(again.List());
        EXPECT_EQ(m.daq.GetAveragedResult() == nullptr, c.cabinAverageGoes);
        EXPECT_EQ(m.group->GetAveragedResult() == nullptr, c.dashAverageGoes);
        std::vector<std::pair<const CMElement*, ResultGoneReason>> expected;
        if (c.cabinAverageGoes)
            expected.emplace_back(daqAverage, ResultGoneReason::AveragedResultsRemade);
        if (c.dashAverageGoes)
            expected.emplace_back(groupAverage, ResultGoneReason::AveragedResultsRemade);
        std::sort(told.begin(), told.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(told, expected);
    }
}

// An average is made from the experiments checked when it is made. A
// recalculation of an experiment that was not checked then changes nothing
// of it, checked since or not; one of an experiment that was checked then
// drops it, unchecked since or not.
TEST(RecalculatedResults, AnAverageGoesOnlyWhenAnExperimentCheckedWhenItWasMadeChanges)
{
    testing_support::TestEnvironment env;
    const struct {
        const char* name;
        int checkWhenAveraged;
        int checkWhenRecalculated;
        bool averagesGo;
    } cases[] = {
        {"checked, then recalculated", 1, 1, true},
        {"checked, unchecked, then recalculated", 1, 0, true},
        {"unchecked, then recalculated", 0, 0, false},
        {"unchecked, checked, then recalculated", 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Measured m;
        Calculation held;
        held.Bands(1.0, 7.0);
        m.x->ReplaceResults(held.List());
        auto average = [](const QString& subsystem) {
            return CZuRpmFunc::CreateRpmFunc(subsystem, ElementKind::BandResponse, nullptr, subsystem,
                                             std::vector<double>{100.0}, std::vector<double>{1000.0});
        };
        m.x->SetCheck(c.checkWhenAveraged);
        CZuRpmFunc* groupAverage = average(kCabin);
        CZuRpmFunc* daqAverage = average(kCabin);
        m.group->SetAveragedResult(groupAverage);
        m.daq.SetAveragedResult(daqAverage);
        m.x->SetCheck(c.checkWhenRecalculated);
        std::vector<const CMElement*> told;
        const CResultRemadeListener listener([&told](CMElement* old, CMElement* replacement) {
            if (!replacement && GoneReason() == ResultGoneReason::AveragedResultsRemade)
                told.push_back(old);
        });

        Calculation again;
        again.Bands(2.0, 8.0);
        m.x->ReplaceResults(again.List());
        EXPECT_EQ(m.group->GetAveragedResult() == nullptr, c.averagesGo);
        EXPECT_EQ(m.daq.GetAveragedResult() == nullptr, c.averagesGo);
        EXPECT_EQ(told.size(), c.averagesGo ? 2u : 0u);
    }
}
