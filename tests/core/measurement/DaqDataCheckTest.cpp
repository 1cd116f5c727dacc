// The data-quality check: overload against the full scale of the channel's
// scale, the sensor limit with the input-range fraction, and its options.
#include "core/measurement/DaqDataCheck.h"
#include "core/measurement/ExpData.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// One excitation with one data set per entry; each datum a single sample.
struct Tree {
    // The largest magnitude is the negative sample, so a check that looked only at positive values
    // would see half the peak. Names follow the child count: d0, then d1.
    CExpData* Add(CExpDataSet* set, float peak, float scale, float sensitivity, float limit)
    {
        auto* d = new CExpData(QStringLiteral("d%1").arg(set->GetChildCount()), set, ElementKind::AcousticData);
        SENSORINFO info = SENSORINFO::NewSensor();
        info.channel.fInputRange = scale;
        info.channel.fSensitivity = sensitivity;
        info.channel.fLimit = limit;
        d->SetSensorInfo(info);
        d->Samples() = {0.0f, -peak, peak * 0.5f};
        set->AddChild(d);
        return d;
    }
    // Sets are numbered from 1 by the children already present, so the name must be built before
    // the set is added.
    CExpDataSet* Set()
    {
        auto* s = new CExpDataSet(QStringLiteral("%1").arg(excitation->GetChildCount() + 1), excitation);
        excitation->AddChild(s);
        return s;
    }
    // Must stay declared before excitation: members are initialised in declaration order, and the
    // initialiser of excitation adds a child to root.
    CMElement root{QStringLiteral("DAQ System"), nullptr, 0};
    CExcitation* excitation = [this] {
        auto* e = new CExcitation(QStringLiteral("Floor"), &root);
        root.AddChild(e);
        return e;
    }();
};
} // namespace

TEST(DaqDataCheck, OverloadIsThePeakVoltageAtTheFullScaleOfTheScale)
{
    struct Case {
        float scale;
        float peak;
        float sensitivity;
        bool fails;
    };
    // Peak times sensitivity is what counts, and the bound is 1000 divided by the scale: 100 x 10
    // = 1000 reaches it at scale 1, 1000 x 10 = 10000 at scale 0.1, and 10 x 10 = 100 at scale 10.
    // Reaching the bound already fails. 99.9 passes although it lies above 95 percent of 100, so
    // the 0.95 overload fraction plays no part here.
    for (const Case& c : {Case{1.0f, 100.0f, 10.0f, true}, Case{1.0f, 99.9f, 10.0f, false},
                          Case{0.1f, 999.0f, 10.0f, false}, Case{0.1f, 1000.0f, 10.0f, true},
                          Case{10.0f, 10.0f, 10.0f, true}, Case{10.0f, 9.9f, 10.0f, false},
                          Case{2.0f, 0.0f, 10.0f, true}}) { // any other scale fails
        Tree t;
        CExpData* d = t.Add(t.Set(), c.peak, c.scale, c.sensitivity, 0.0f);
        EXPECT_EQ(CDaqDataCheck::IsOverLoaded(*d), c.fails) << c.scale << " " << c.peak;
    }
}

TEST(DaqDataCheck, ListsFailingDataPerCheckAndTheirDataSetsOnce)
{
    testing_support::TestEnvironment env;
    Tree t;
    CExpDataSet* first = t.Set();
    CExpDataSet* second = t.Set();
    CExpDataSet* third = t.Set();
    CExpData* over = t.Add(first, 100.0f, 1.0f, 10.0f, 0.0f);      // overload only
    CExpData* both = t.Add(first, 100.0f, 1.0f, 10.0f, 50.0f);     // both checks
    // The bound rests on the default fraction of 0.75; with a stored 0.5 it would drop to 25 and
    // this datum would fail too.
    t.Add(second, 37.4f, 1.0f, 1.0f, 50.0f);                        // 37.4 < 50 x 0.75
    CExpData* range = t.Add(third, 37.5f, 1.0f, 1.0f, 50.0f);       // 37.5 reaches it
    // No overload either: 900 x 1 stays below 1000.
    t.Add(third, 900.0f, 1.0f, 1.0f, 0.0f);                         // no limit: never an input-range fault
    CDaqDataCheck check(&t.root);
    EXPECT_EQ(check.GetOverLoadErrors()->GetDataList().GetSize(), 2);
    EXPECT_EQ(check.GetOverLoadErrors()->GetDataList()[0], over);
    EXPECT_EQ(check.GetOverLoadErrors()->GetDataList()[1], both);
    ASSERT_EQ(check.GetInputRangeErrors()->GetDataList().GetSize(), 2);
    EXPECT_EQ(check.GetInputRangeErrors()->GetDataList()[0], both);
    EXPECT_EQ(check.GetInputRangeErrors()->GetDataList()[1], range);
    // The first set holds two failing data, one of them in both lists, yet appears once; the
    // second has no failing datum and is left out. The order is that of the tree.
    ASSERT_EQ(check.GetErrorDataSets().GetSize(), 2);
    EXPECT_EQ(check.GetErrorDataSets()[0], first);
    EXPECT_EQ(check.GetErrorDataSets()[1], third);

    CMElement empty(QStringLiteral("none"), nullptr, ElementKind::Project);
    CDaqDataCheck nothing(&empty);
    EXPECT_TRUE(nothing.GetErrorDataSets().IsEmpty());
}

TEST(ExpDataCheckOption, DefaultsThenStoredValues)
{
    testing_support::TestEnvironment env;
    CExpDataCheckOption defaults;
    EXPECT_EQ(defaults.GetInputRangeFraction(), 0.75f);
    EXPECT_EQ(defaults.GetOverLoadFraction(), 0.95f);
    CExpDataCheckOption changed;
    changed.SetInputRangeFraction(0.5f);
    changed.SetOverLoadFraction(0.9f);
    // Saving has to come before the next object is constructed, since loaded gets the stored
    // values without a separate load call.
    ASSERT_TRUE(changed.Save());
    CHSEARegOptions reg;
    ASSERT_TRUE(reg.Open());
    // The fraction is stored as text, in its short form.
    EXPECT_EQ(reg.GetString(CExpDataCheckOption::kInputRangeValue).value_or(QString()), "0.5");
    CExpDataCheckOption loaded;
    EXPECT_EQ(loaded.GetInputRangeFraction(), 0.5f);
    EXPECT_EQ(loaded.GetOverLoadFraction(), 0.9f);
}

// Every fraction comes back as it was saved, also one that needs all nine
// digits of a float (seven gave 0.1234568 for 0.12345679).
TEST(ExpDataCheckOption, SavedFractionsLoadBackAsTheyWere)
{
    testing_support::TestEnvironment env;
    // Two entries lie one float step from the defaults 0.95 and 0.75, so rounding in the stored
    // text would show in the exact comparison.
    const float fractions[] = {0.12345679f, std::nextafter(0.95f, 1.0f), std::nextafter(0.75f, 0.0f),
                               0.333333343f, 1.0e-7f, 0.999999940f, 1.0f};
    for (float f : fractions) {
        CExpDataCheckOption changed;
        changed.SetInputRangeFraction(f);
        // The neighbouring float keeps the two options different, so a mix-up of their stored
        // values would be noticed.
        changed.SetOverLoadFraction(std::nextafter(f, 0.0f));
        ASSERT_TRUE(changed.Save());
        const CExpDataCheckOption loaded;
        EXPECT_EQ(loaded.GetInputRangeFraction(), f) << f;
        EXPECT_EQ(loaded.GetOverLoadFraction(), std::nextafter(f, 0.0f)) << f;
    }
}
