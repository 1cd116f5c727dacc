// Decibel arithmetic, subsystem-name rules, number texts, the warning box
// and deep copies.
#include "core/bands/GfxCalc.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Pressure levels are 20 log10 of value over reference, energy levels 10 log10 of the bare value.
// So 0.02 over 0.00002 is a ratio of 1000 and gives 60 dB, while an energy of 1e-3 gives -30 dB.
TEST(GfxCalcTest, Decibels)
{
    EXPECT_NEAR(CGfxCalc::GetPressureDecibel(1.0, 0.00002), 93.9794000867, 1e-9); // 20 log10(50000)
    EXPECT_NEAR(CGfxCalc::GetPressureDecibel(0.02, 0.00002), 60.0, 1e-12);
    EXPECT_NEAR(CGfxCalc::GetPressureDecibel(0.1, 1.0), -20.0, 1e-12);
    EXPECT_NEAR(CGfxCalc::GetEnergyDecibel(1e-3), -30.0, 1e-12);
    EXPECT_NEAR(CGfxCalc::GetEnergyDecibel(2.0), 3.0103, 1e-4);
}

TEST(GfxCalcTest, Average)
{
    const double v[] = {1.0, 2.0, 6.0};
    // Selectors 0 and 1 both give (1 + 2 + 6) / 3 = 3 for these values; selector 2 below names no
    // average and gives 0.
    EXPECT_DOUBLE_EQ(CGfxCalc::GetAverage(v, 3, 0), 3.0);
    EXPECT_DOUBLE_EQ(CGfxCalc::GetAverage(v, 3, 1), 3.0);
    EXPECT_DOUBLE_EQ(CGfxCalc::GetAverage(v, 2, 0), 1.5);
    EXPECT_EQ(CGfxCalc::GetAverage(v, 3, 2), 0.0);
    // An empty count or a null array gives 0 instead of a division by zero or a read through null.
    EXPECT_EQ(CGfxCalc::GetAverage(v, 0, 0), 0.0);
    EXPECT_EQ(CGfxCalc::GetAverage(nullptr, 3, 0), 0.0);
}

TEST(GfxCalcTest, ComplexRootIsThePrincipalOne)
{
    // Both 2i and -2i square to -4; the principal root is the one with the non-negative imaginary
    // part here, and the one with the positive real part in the next case.
    const std::complex<double> r = CGfxCalc::Csqrt({-4.0, 0.0});
    EXPECT_NEAR(r.real(), 0.0, 1e-15);
    EXPECT_NEAR(r.imag(), 2.0, 1e-15);
    const std::complex<double> s = CGfxCalc::Csqrt({3.0, -4.0}); // (2 - i)^2 = 3 - 4i
    EXPECT_NEAR(s.real(), 2.0, 1e-15);
    EXPECT_NEAR(s.imag(), -1.0, 1e-15);
}

// Each row drives all the name functions, so that one name has to give consistent answers for its
// suffix, its side and its mirror image.
TEST(GfxUtilTest, WaveSuffixAndSideRules)
{
    struct Case {
        const char* name;
        // -1 means no wave suffix. The table has 0 for "-E", 1 for "-S", 2 for "-F" and 3 for a
        // bare trailing "-".
        int waveType;
        const char* withoutWave;
        // 0 for a name ending in "-L" once the suffix is set aside, 1 for "-R", -1 for neither.
        int side;
        const char* mirrored; // null: no counterpart
    };
    // The near misses fix the rules: the suffix is case-sensitive ("-f" is none) and must end the
    // name ("-LF" is none), the side letter needs its own hyphen ("Panel L-F" has no side), and
    // the word "Left" does not count. "-F" alone is stripped to an empty name.
    const Case cases[] = {
        {"Sub Frame Fr Back-F", 2, "Sub Frame Fr Back", -1, nullptr},
        {"Cabin-", 3, "Cabin", -1, nullptr},
        {"Cabin", -1, "Cabin", -1, nullptr},
        {"Dpr Housing Up -L-F", 2, "Dpr Housing Up -L", 0, "Dpr Housing Up -R-F"},
        {"Side Frame Fr Btm -R-F", 2, "Side Frame Fr Btm -R", 1, "Side Frame Fr Btm -L-F"},
        {"Dpr Housing Up -L", -1, "Dpr Housing Up -L", 0, "Dpr Housing Up -R"},
        {"Door Cavity -R-", 3, "Door Cavity -R", 1, "Door Cavity -L-"},
        {"Floor-L-F", 2, "Floor-L", 0, "Floor-R-F"},
        {"Left Door-F", 2, "Left Door", -1, nullptr},
        {"Panel -LF", -1, "Panel -LF", -1, nullptr},
        {"Panel L-F", 2, "Panel L", -1, nullptr},
        {"Panel-f", -1, "Panel-f", -1, nullptr},
        {"Floor-L-E", 0, "Floor-L", 0, "Floor-R-E"},
        {"Roof-S", 1, "Roof", -1, nullptr},
        {"-F", 2, "", -1, nullptr},
        {"", -1, "", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // The second argument makes no difference to the wave type of these names, so both values
        // are checked against the same column.
        EXPECT_EQ(CGfxUtil::GetWaveType(name, 1), c.waveType);
        EXPECT_EQ(CGfxUtil::GetWaveType(name, 0), c.waveType);
        // RemoveWaveSign edits its argument, so it gets a copy; the untouched name is still needed
        // for the checks that follow.
        QString stripped = name;
        EXPECT_EQ(CGfxUtil::RemoveWaveSign(stripped), c.waveType != -1 ? TRUE : FALSE);
        EXPECT_EQ(stripped, QString::fromUtf8(c.withoutWave));
        EXPECT_EQ(CGfxUtil::GetLeftRight(name), c.side);
        QString mirrored = name;
        EXPECT_EQ(CGfxUtil::GetSymmetricSubsystem(mirrored), c.mirrored ? TRUE : FALSE);
        // A name without a counterpart must come back unchanged along with the FALSE.
        EXPECT_EQ(mirrored, c.mirrored ? QString::fromUtf8(c.mirrored) : name);
        if (c.mirrored) { // mirroring twice gives the name back
            CGfxUtil::GetSymmetricSubsystem(mirrored);
            EXPECT_EQ(mirrored, name);
        }
    }
}

TEST(GfxUtilTest, PairMirroring)
{
    struct Case {
        const char *a, *b;
        BOOL result;
        const char *a2, *b2;
    };
    // One name with a side is enough for TRUE: "Tunnel-F" has none and stays as it is while its
    // partner is mirrored. FALSE means that neither name changed.
    const Case cases[] = {
        {"Dpr -L-F", "Frame -L-F", TRUE, "Dpr -R-F", "Frame -R-F"},
        {"Dpr -L-F", "Tunnel-F", TRUE, "Dpr -R-F", "Tunnel-F"},
        {"Tunnel-F", "Cabin-", FALSE, "Tunnel-F", "Cabin-"},
    };
    for (const Case& c : cases) {
        QString a = c.a, b = c.b;
        EXPECT_EQ(CGfxUtil::GetSymmetricSubsystem(a, b), c.result);
        EXPECT_EQ(a, c.a2);
        EXPECT_EQ(b, c.b2);
    }
}

TEST(GfxUtilTest, NumberTexts)
{
    QString t;
    // The text is both returned and left in the buffer passed in, which the next line checks; the
    // same buffer is then overwritten by each later call.
    EXPECT_EQ(CGfxUtil::GenFormat(t, 85.256, 2), "85.26");
    EXPECT_EQ(t, "85.26");
    EXPECT_EQ(CGfxUtil::GenFormat(t, -0.74, 1), "-0.7");
    EXPECT_EQ(CGfxUtil::GenFormat(t, 12.5, 0), "12");   // printf rounds half to even
    // A negative number of decimals acts like zero.
    EXPECT_EQ(CGfxUtil::GenFormat(t, 3.0, -2), "3");
    EXPECT_EQ(CGfxUtil::SciFormat(t, 0.000012345, 2), "1.23e-05");
    EXPECT_EQ(CGfxUtil::SciFormat(t, 1500.0, 3), "1.500e+03");
    // In these cases the text keeps up to two decimals and drops trailing zeros: 33.333333 becomes
    // 33.33 and 1000.0 becomes 1000. Large values such as 10080 stay out of exponent form.
    EXPECT_EQ(CGfxUtil::GetManipulatedFrequencyString(93.64), "93.64");
    EXPECT_EQ(CGfxUtil::GetManipulatedFrequencyString(1000.0), "1000");
    EXPECT_EQ(CGfxUtil::GetManipulatedFrequencyString(10080.0), "10080");
    EXPECT_EQ(CGfxUtil::GetManipulatedFrequencyString(33.333333), "33.33");
    EXPECT_EQ(CGfxUtil::GetManipulatedFrequencyString(3.15), "3.15");
}

TEST(GfxUtilTest, FileExist)
{
    testing_support::TestEnvironment env;
    const QString path = env.tempPath() + "/a.txt";
    EXPECT_FALSE(CGfxUtil::FileExist(path));
    QFile f(path);
    // Opening for writing creates the file. Nothing is written to it, so an empty file counts as
    // existing.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(CGfxUtil::FileExist(path));
    EXPECT_FALSE(CGfxUtil::FileExist(env.tempPath())); // a folder is not a file
    EXPECT_FALSE(CGfxUtil::FileExist(QString()));
}

TEST(GfxUtilTest, WarningBoxGoesThroughTheUiSink)
{
    testing_support::TestEnvironment env;
    // The answer has to be queued before the box is called, because the call takes its return
    // value from the sink.
    env.ui().QueueAnswer(IDNO);
    EXPECT_EQ(CGfxUtil::WarningBox("!!OUT_OF_FREQUENCY_RANGE!!", MB_YESNO, "Export"), IDNO);
    CGfxUtil::WarningBox("Second");
    // Stops the test here if a call is missing, since the elements are indexed below.
    ASSERT_EQ(env.ui().Calls().size(), 2u);
    const auto& first = env.ui().Calls()[0];
    EXPECT_EQ(first.text, "!!OUT_OF_FREQUENCY_RANGE!!");
    EXPECT_EQ(first.caption, "Export");
    // The caller passes only the button flags; the warning icon is added by WarningBox.
    EXPECT_EQ(first.type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    const auto& second = env.ui().Calls()[1];
    EXPECT_EQ(second.text, "Second");
    EXPECT_FALSE(second.caption.isEmpty()); // the program's title
    EXPECT_EQ(second.type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
}

TEST(GfxUtilTest, DuplicateObjectMakesAnIndependentDeepCopy)
{
    COctaveManagerEx bands(BandType::kThirdOctave, 100.0, 400.0);
    // 100 to 400 Hz holds seven third-octave bands, so this one makes eight, the count expected of
    // the original at the end. It also makes the set differ from a standard series, which a copy
    // could otherwise rebuild from its limits.
    bands.AddFreqInfo(93.64, 90.98, 96.39, 3);
    // The caller owns the duplicate, hence the unique_ptr.
    std::unique_ptr<CObject> copy(CGfxUtil::DuplicateObject(&bands));
    ASSERT_NE(copy, nullptr);
    // The static_cast below is valid only once the runtime class is confirmed, so a mismatch ends
    // the test.
    ASSERT_TRUE(copy->IsKindOf(RUNTIME_CLASS(COctaveManagerEx)));
    auto* copied = static_cast<COctaveManagerEx*>(copy.get());
    EXPECT_EQ(*copied, bands);
    // Changing the copy must not reach the original; with shared band records or a shared list the
    // count below would drop to 7.
    copied->RemoveFreqInfo(0);
    EXPECT_EQ(bands.GetFreqCount(), 8);

    EXPECT_EQ(CGfxUtil::DuplicateObject(nullptr), nullptr);
    COctaveManager standard(BandType::kOctave, 16.0, 16000.0); // not serialisable
    EXPECT_EQ(CGfxUtil::DuplicateObject(&standard), nullptr);
}

} // namespace
