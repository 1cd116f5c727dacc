// What a recalculation of an experiment keeps, replaces and removes: a
// result goes only when what it was made from changed; results are known
// by their kind and subsystem in either language; the averages made from a
// result that changed go, and no other.
#include "core/elements/ElementLifetime.h"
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
#include <ostream>
#include <set>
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

// A result as held: the element and what it is. A result made again in
// the place of one that went may take its address; its name, kind or
// stored bytes tell it apart.
struct Held {
    const CMElement* element;
    QString name;
    int kind;
    QByteArray bytes;
    bool operator==(const Held&) const = default;
};

void PrintTo(const Held& held, std::ostream* out)
{
    *out << held.element << " " << held.name.toStdString() << " (kind " << held.kind << ")";
}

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
    std::vector<Held> HeldResults() const
    {
        std::vector<Held> held;
        for (int i = 0; i < x->GetChildCount(); ++i) {
            const CMElement* child = x->GetChild(i);
            held.push_back({child, child->GetName(), child->GetKind(), child->StoredBytes()});
        }
        return held;
    }
    // Recalculates with the results given; gives how many of the results
    // held before went (as the elements' going announces them).
    int Replace(const CMElementList& results)
    {
        const std::vector<const CMElement*> held = Children();
        // An element going is announced more than once (before it goes and
        // by its destructor): each counts once.
        std::set<const CMElement*> went;
        const CElementGoingListener going([&](CMElement* element) {
            if (std::find(held.begin(), held.end(), element) != held.end())
                went.insert(element);
        });
        x->ReplaceResults(results);
        return static_cast<int>(went.size());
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
        const std::vector<Held> before = m.HeldResults();
        if (c.otherOrders)
            m.x->GetCalcOptions()->SetOrderList(COrderList{2.0});
        Calculation again;
        again.Bands(c.cabin, 7.0);
        if (c.withOrders)
            again.Orders(*m.x->GetCalcOptions()->GetOrderList(), c.cabin == 1.0 ? 0.5 : 0.25);
        const int went = m.Replace(again.List());

        const std::vector<Held> after = m.HeldResults();
        EXPECT_EQ(after[1], before[1]) << "the dash panel's band result, made again alike, stays";
        EXPECT_EQ(after[0] == before[0], c.cabin == 1.0) << "the cabin's, made again otherwise, is replaced";
        EXPECT_EQ(m.CountOf(ElementKind::OrderResponse) + m.CountOf(ElementKind::LocalPointOrderResponse) +
                      m.CountOf(ElementKind::CountPerRpmStep),
                  c.orderResults);
        if (c.ordersStay) {
            EXPECT_EQ(after, before) << "nothing changed: the same elements in the same order";
            EXPECT_EQ(went, c.cabin == 1.0 ? 0 : 1);
        } else if (c.orderResults == 0) {
            EXPECT_EQ(went, static_cast<int>(before.size()) - 2 + (c.cabin == 1.0 ? 0 : 1)) << "every order result went";
        } else {
            // The order data made otherwise stand in the places of the old.
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 2; i < 4; ++i) {
                EXPECT_NE(after[i], before[i]) << i;
                EXPECT_EQ(after[i].kind, ElementKind::OrderResponse) << i;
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
        std::vector<Held> before;
        {
            const CScopedHook bundle = Bundle(c.madeIn);
            Calculation held;
            held.Bands(1.0, 7.0).Orders(m.kOrders, 0.5);
            m.x->ReplaceResults(held.List());
            before = m.HeldResults();
        }
        ASSERT_EQ(before.size(), 7u);
        const QString orderName = before[2].name;
        const CScopedHook bundle = Bundle(c.recalculatedIn);
        ASSERT_EQ(c.madeIn == c.recalculatedIn,
                  FormatResString(MeasurementIds::OrderDataName, {kCabin}) == orderName)
            << "the bundles name the results differently";

        // The same run with orders: nothing changes, the names included;
        // no result went (one made again at a freed address is no result
        // kept).
        {
            Calculation same;
            same.Bands(1.0, 7.0).Orders(m.kOrders, 0.5);
            EXPECT_EQ(m.Replace(same.List()), 0);
            EXPECT_EQ(m.HeldResults(), before);
        }
        // The same run without orders: nothing changes either.
        {
            Calculation same;
            same.Bands(1.0, 7.0);
            EXPECT_EQ(m.Replace(same.List()), 0);
            EXPECT_EQ(m.HeldResults(), before);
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

// A result made again otherwise keeps the name of the result it replaces,
// whatever the language shown now: a project calculated in one language
// and recalculated with other values in the other keeps its names, so that
// what looks a result up by name still finds it. Only a result made for the
// first time (the orders of a recalculation with order tracking on) takes
// its name in the language shown.
TEST(RecalculatedResults, AResultMadeAgainKeepsTheNameOfTheOneItReplaces)
{
    testing_support::TestEnvironment env;
    for (const auto& [madeIn, recalculatedIn] :
         {std::pair{Language::English, Language::Japanese}, std::pair{Language::Japanese, Language::English}}) {
        SCOPED_TRACE(madeIn);
        Measured m;
        std::vector<QString> names;
        {
            const CScopedHook bundle = Bundle(madeIn);
            Calculation held;
            held.Bands(1.0, 7.0).Orders(m.kOrders, 0.5);
            m.x->ReplaceResults(held.List());
            for (const CMElement* c : m.Children())
                names.push_back(c->GetName());
        }
        ASSERT_EQ(names.size(), 7u);
        const CScopedHook bundle = Bundle(recalculatedIn);
        ASSERT_NE(FormatResString(MeasurementIds::OrderDataName, {kCabin}), names[2]) << "the bundles differ";
        // The user renamed the dash panel's band result.
        m.x->GetChild(1)->SetName(QStringLiteral("Dash, first run"));
        names[1] = QStringLiteral("Dash, first run");

        // Another pulse count with orders: the band and order results are
        // made again otherwise, in their places, under their old names (the
        // others come out alike and stay as they are).
        const std::vector<const CMElement*> before = m.Children();
        Calculation other;
        other.Bands(3.0, 9.0).Orders(m.kOrders, 0.25);
        m.x->ReplaceResults(other.List());
        const std::vector<const CMElement*> after = m.Children();
        ASSERT_EQ(after.size(), names.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i < 4) {
                EXPECT_NE(after[i], before[i]) << i << ": made again otherwise";
            }
            EXPECT_EQ(after[i]->GetName(), names[i]) << i;
        }

        // Without orders the run read otherwise removes them; made again
        // afterwards, they are made for the first time.
        Calculation bandsOnly;
        bandsOnly.Bands(4.0, 9.0);
        m.x->ReplaceResults(bandsOnly.List());
        ASSERT_EQ(m.x->GetChildCount(), 2);
        Calculation withOrders;
        withOrders.Bands(4.0, 9.0).Orders(m.kOrders, 0.25);
        m.x->ReplaceResults(withOrders.List());
        ASSERT_EQ(m.x->GetChildCount(), 7);
        EXPECT_EQ(m.x->GetChild(0)->GetName(), names[0]);
        EXPECT_EQ(m.x->GetChild(2)->GetName(), FormatResString(MeasurementIds::OrderDataName, {kCabin}));
        EXPECT_EQ(m.x->GetChild(6)->GetName(), ResString(MeasurementIds::RpmCountName));
    }
}

// A result whose kind the experiment cannot key is not stored, and the
// report says so (a new kind of result that a calculation makes needs its
// key, or it would be dropped without a word); a result of a known kind of
// another subsystem is not the experiment's, and goes unreported.
TEST(RecalculatedResults, AResultOfAKindWithoutAKeyIsReported)
{
    testing_support::TestEnvironment env;
    std::vector<const CMElement*> reported;
    const CScopedHook report = InstallHook(&CDAQExperiment::SetUnknownResultReport,
                                           [&reported](const CMElement& result) { reported.push_back(&result); });
    Measured m;
    Calculation held;
    held.Bands(1.0, 7.0);
    CMElementList results = held.List();
    const std::unique_ptr<CMElement> unknown(new CMElement(QStringLiteral("New kind"), nullptr, ElementKind::Energy));
    const std::unique_ptr<CZuRpmFunc> elsewhere(CZuRpmFunc::CreateRpmFunc(
        QStringLiteral("Roof"), ElementKind::BandResponse, nullptr, QStringLiteral("Roof"), std::vector<double>{100.0},
        std::vector<double>{1000.0}));
    results.Add(unknown.get());
    results.Add(elsewhere.get());
    m.x->ReplaceResults(results);
    EXPECT_EQ(m.x->GetChildCount(), 2);
    EXPECT_EQ(reported, std::vector<const CMElement*>{unknown.get()});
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
