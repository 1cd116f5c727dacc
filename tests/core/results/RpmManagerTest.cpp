// Resampling measured functions onto the analysis RPM points.
#include "core/results/RpmManager.h"

#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/RPMOptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Measured at 1000, 1500 and 2000 RPM; value(row, band) = 10 x row + band.
std::unique_ptr<CZuRpmFunc> Measured()
{
    // The owner argument is null, so the returned pointer is the one thing in this test that frees
    // the function.
    std::unique_ptr<CZuRpmFunc> f(CZuRpmFunc::CreateRpmFunc(QStringLiteral("M"), ElementKind::BandResponse, nullptr,
                                                            QStringLiteral("S-F"), {100.0, 125.0}, {1000.0, 1500.0, 2000.0}));
    for (int r = 0; r < 3; ++r) {
        for (int b = 0; b < 2; ++b)
            f->DataValue(r, b) = 10.0 * r + b;
    }
    return f;
}

// Row 3 is 1800 RPM, 300/500 of the way from 1500 to 2000, so band 1 gives 11 + 10 x 0.6 = 17.
// Points outside the measured span take the nearest end row and are not extrapolated: 900 reads 1
// and 2100 reads 21.
TEST(RpmManager, AtBetweenAndBeyondTheMeasuredRpms)
{
    CRpmManager m({900.0, 1000.0, 1250.0, 1800.0, 2000.0, 2100.0});
    // The measured function is a temporary that dies at the end of this statement, so the result
    // must hold its own names, bands and values.
    std::unique_ptr<CZuRpmFunc> out(m.ResampleRpmFunc(*Measured()));
    ASSERT_EQ(out->GetRpmCount(), 6);
    EXPECT_EQ(out->GetName(), QStringLiteral("M"));
    // The kind is not carried over: the source is a BandResponse.
    EXPECT_EQ(out->GetKind(), ElementKind::None);
    EXPECT_EQ(out->GetAxisMode(), 0);
    EXPECT_EQ(out->GetSubsystemName(), QStringLiteral("S-F"));
    EXPECT_EQ(out->GetFreq(1), 125.0);
    EXPECT_EQ(out->GetRpmData(2)->GetName(), QStringLiteral("1250"));
    // Band 1: rows hold 1, 11, 21.
    const double expected[] = {1.0, 1.0, 6.0, 1.0 + 10.0 + 10.0 * 300.0 / 500.0, 21.0, 21.0};
    for (int r = 0; r < 6; ++r)
        EXPECT_DOUBLE_EQ(out->DataValue(r, 1), expected[r]) << r;
    EXPECT_DOUBLE_EQ(out->DataValue(2, 0), 5.0);
}

// The points need not be sorted. After 1900 (10 + 10 x 0.8 = 18), 1100 lies in an earlier interval
// (10 x 0.2 = 2), which a search that only moves forward would miss.
TEST(RpmManager, PointsThatGoBackFindTheirInterval)
{
    CRpmManager m({1900.0, 1100.0, 1600.0});
    std::unique_ptr<CZuRpmFunc> out(m.ResampleRpmFunc(*Measured()));
    EXPECT_DOUBLE_EQ(out->DataValue(0, 0), 18.0);
    EXPECT_DOUBLE_EQ(out->DataValue(1, 0), 2.0);
    EXPECT_DOUBLE_EQ(out->DataValue(2, 0), 12.0);
}

// With no row to interpolate from, the requested RPM still gets its row, filled with 0.0.
TEST(RpmManager, ASourceWithoutRowsGivesZeroRows)
{
    std::unique_ptr<CZuRpmFunc> empty(
        CZuRpmFunc::CreateRpmFunc(QStringLiteral("E"), ElementKind::BandResponse, nullptr, QString(), {100.0}, {}));
    CRpmManager m({1000.0});
    std::unique_ptr<CZuRpmFunc> out(m.ResampleRpmFunc(*empty));
    ASSERT_EQ(out->GetRpmCount(), 1);
    EXPECT_EQ(out->DataValue(0, 0), 0.0);
}

// The index values take the place of the RPMs. 2500 is a quarter of the way from 2000 to 4000, so
// the columns read 1 + 2 x 0.25 = 1.5 and 10 + 20 x 0.25 = 15; 1000 lies below the first index and
// takes row 0.
TEST(RpmManager, MultiVectorFunctionsAlongTheirIndexValues)
{
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("1"));
    columns->Add(QStringLiteral("2"));
    CMultiVectorFunction source(QStringLiteral("Orders"), columns, 2, nullptr, ElementKind::OrderResponse);
    source.SetSubsystemName(QStringLiteral("S-F"));
    source.DataIndex(0) = 2000.0;
    source.DataIndex(1) = 4000.0;
    source.DataValue(0, 0) = 1.0;
    source.DataValue(1, 0) = 3.0;
    source.DataValue(0, 1) = 10.0;
    source.DataValue(1, 1) = 30.0;

    CRPMOptions options;
    options.SetMode(CRPMOptions::kRangeMode);
    options.SetStartRpm(1000.0f);
    options.SetEndRpm(5000.0f);
    // The next step would be 5500, past the end at 5000, so the list stops at 4000 and the end
    // itself is not added.
    options.SetRpmStep(1500.0f); // 1000, 2500, 4000
    CRpmManager m(options);
    ASSERT_EQ(m.GetRpmPoints(), (std::vector<double>{1000.0, 2500.0, 4000.0}));
    std::unique_ptr<CMultiVectorFunction> out(m.ResampleMultiVecFunc(source));
    ASSERT_EQ(out->GetDataCount(), 3);
    EXPECT_EQ(out->GetSubsystemName(), QStringLiteral("S-F"));
    EXPECT_EQ(out->GetSubsystem(1), QStringLiteral("2"));
    EXPECT_EQ(out->DataIndex(1), 2500.0);
    EXPECT_DOUBLE_EQ(out->DataValue(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(out->DataValue(1, 0), 1.5);
    EXPECT_DOUBLE_EQ(out->DataValue(1, 1), 15.0);
    EXPECT_DOUBLE_EQ(out->DataValue(2, 1), 30.0);
}

} // namespace
