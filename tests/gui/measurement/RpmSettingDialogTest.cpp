// The RPM range dialog of an average over experiments whose RPM rows
// differ: what it shows, what OK and Cancel leave in the record, and the
// average that runs through it.
#include "gui/measurement/DlgDataViewRpmSetting.h"

#include "core/measurement/RpmSettingPrompt.h"
#include "core/project/SyntheticRunUp.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/project/ProjectProviders.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "core/measurement/AveExpData.h"
#include "core/model/HSEAOptions.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuRpmFunc.h"
#include "gui/project/DialogRunner.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

const QString kCab = QStringLiteral("Cab (air)");

CRPMOptions Range(float start, float end, float step)
{
    CRPMOptions o;
    o.SetMode(CRPMOptions::kRangeMode);
    o.SetStartRpm(start);
    o.SetEndRpm(end);
    o.SetRpmStep(step);
    return o;
}

// Types the three fields and presses OK (or Cancel).
DialogRunner Answer(const QString& start, const QString& end, const QString& step, bool ok, int* shown = nullptr,
                    QStringList* seen = nullptr)
{
    return [=](QDialog& dialog) {
        auto* dlg = dynamic_cast<CDlgDataViewRpmSetting*>(&dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        if (shown)
            ++*shown;
        if (seen)
            *seen = {dlg->StartEdit()->text(), dlg->EndEdit()->text(), dlg->StepEdit()->text()};
        dlg->StartEdit()->setText(start);
        dlg->EndEdit()->setText(end);
        dlg->StepEdit()->setText(step);
        QDialogButtonBox* box = dlg->findChild<QDialogButtonBox*>();
        box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return dlg->result();
    };
}

TEST(RpmSettingDialog, ShowsTheRangeAndOkStoresTheTypedValues)
{
    testing_support::TestEnvironment env;
    CRPMOptions options = Range(1000.0f, 2000.0f, 100.0f);
    QStringList seen;
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(QStringLiteral(" 1500.5"), QStringLiteral("3000"),
                                                                   QStringLiteral("250"), true, nullptr, &seen));
    EXPECT_TRUE(CDlgDataViewRpmSetting::Prompt(options, nullptr));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("100")}));
    EXPECT_EQ(options.GetStartRpm(), 1500.5f);
    EXPECT_EQ(options.GetEndRpm(), 3000.0f);
    EXPECT_EQ(options.GetRpmStep(), 250.0f);
    EXPECT_EQ(options.GetMode(), CRPMOptions::kRangeMode);
    EXPECT_TRUE(env.ui().Messages().empty());
}

// Each value is shown with the digits that read back as the float held, so
// that an untouched OK stores the record as it was. By hand: 1234.56775 is
// the float 1234.5677490234375, whose neighbours lie 1.2e-4 away, so
// "1234.568" would read as another float and "1234.5677" reads back;
// 16777216 = 2^24 is shown whole, not as "1.677722e+07" (16777220).
TEST(RpmSettingDialog, EachValueIsShownAsHeldAndAnUntouchedOkChangesNothing)
{
    testing_support::TestEnvironment env;
    struct Case {
        float start, end, step;
        const char* shown[3];
    };
    const Case cases[] = {
        {1234.56775f, 6000.0f, 50.0f, {"1234.5677", "6000", "50"}},
        {1000.0f, 16777216.0f, 16777216.0f, {"1000", "16777216", "16777216"}},
        {0.1f, 0.3f, 0.1f, {"0.1", "0.3", "0.1"}},
        {1000.0f, 3000.0f, 123.456789f, {"1000", "3000", "123.45679"}},
    };
    for (const Case& c : cases) {
        CRPMOptions options = Range(c.start, c.end, c.step);
        CDlgDataViewRpmSetting dlg(options);
        EXPECT_EQ(dlg.StartEdit()->text(), QString::fromLatin1(c.shown[0]));
        EXPECT_EQ(dlg.EndEdit()->text(), QString::fromLatin1(c.shown[1]));
        EXPECT_EQ(dlg.StepEdit()->text(), QString::fromLatin1(c.shown[2]));
        env.ui().Clear();
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.shown[0];
        EXPECT_TRUE(env.ui().Messages().empty()) << c.shown[0];
        EXPECT_EQ(options.GetStartRpm(), c.start);
        EXPECT_EQ(options.GetEndRpm(), c.end);
        EXPECT_EQ(options.GetRpmStep(), c.step);
    }
}

TEST(RpmSettingDialog, CancelLeavesTheRecordAsItWas)
{
    testing_support::TestEnvironment env;
    CRPMOptions options = Range(1000.0f, 2000.0f, 100.0f);
    const CScopedHook runner =
        InstallHook(SetDialogRunner, Answer(QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), false));
    EXPECT_FALSE(CDlgDataViewRpmSetting::Prompt(options, nullptr));
    EXPECT_EQ(options, Range(1000.0f, 2000.0f, 100.0f));
}

TEST(RpmSettingDialog, ListModeShowsTheListStepAndKeepsTheMode)
{
    testing_support::TestEnvironment env;
    CRPMOptions options;
    options.SetMode(CRPMOptions::kListMode);
    options.SetListRpmStep(25.0f);
    options.GetRpmList().Add(1200.0f);
    CDlgDataViewRpmSetting dlg(options);
    EXPECT_EQ(dlg.StepEdit()->text(), QStringLiteral("25"));
    dlg.StartEdit()->setText(QStringLiteral("800"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(options.GetMode(), CRPMOptions::kListMode);
    EXPECT_EQ(options.GetStartRpm(), 800.0f);
    EXPECT_EQ(options.GetRpmList().GetSize(), 1);
}

TEST(RpmSettingDialog, AFieldWithoutANumberKeepsTheDialogOpen)
{
    testing_support::TestEnvironment env;
    CRPMOptions options = Range(1000.0f, 2000.0f, 100.0f);
    CDlgDataViewRpmSetting dlg(options);
    dlg.EndEdit()->setText(QStringLiteral("fast"));
    dlg.StepEdit()->setText(QStringLiteral("10"));
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(options, Range(1000.0f, 2000.0f, 100.0f)) << "nothing is stored before every field reads";
}

// Two experiments of the cabin whose RPM rows differ, averaged by an
// interactive caller through the dialog.
struct DifferentRows {
    explicit DifferentRows(const QString& folder) : x(folder, synthetic::MakeSpec(2, 1, 1))
    {
        average.SetProject(x.daq);
        x.m_doc.GetProject()->GetHSEAOptions()->SetAveragingMode(0);
        Give(x.experiments[0], {1000.0, 2000.0}, {1.0, 3.0});
        Give(x.experiments[1], {1000.0, 1500.0, 2000.0}, {1.0, 2.0, 3.0});
        CDAQConfig* config = x.daq->GetDAQConfig();
        config->SetRpmMode(0);
        config->SetStartRpm(1000);
        config->SetEndRpm(2000);
        config->SetRpmStep(100);
        x.m_doc.SetModifiedFlag(FALSE);
        m_prompt =
            InstallHook(SetRpmSettingPrompt, [](CRPMOptions& o) { return CDlgDataViewRpmSetting::Prompt(o, nullptr); });
    }

    static void Give(CDAQExperiment* e, const std::vector<double>& rpms, const std::vector<double>& values)
    {
        std::unique_ptr<CZuRpmFunc> f(CZuRpmFunc::CreateRpmFunc(kCab, 87, nullptr, kCab, std::vector<double>{100.0, 125.0}, rpms));
        for (std::size_t r = 0; r < values.size(); ++r)
            for (int j = 0; j < 2; ++j)
                f->DataValue(static_cast<int>(r), j) = values[r];
        CMElementList one;
        one.Add(f.get());
        e->StoreResults(one);
    }

    synthetic::Experiment x;
    CAveExpData average;
    CScopedHook m_prompt;
};

TEST(RpmSettingDialog, OkAveragesOnTheConfirmedRangeAndKeepsIt)
{
    testing_support::TestEnvironment env;
    DifferentRows d(env.tempPath());
    int shown = 0;
    QStringList seen;
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(QStringLiteral("1000"), QStringLiteral("1500"),
                                                                   QStringLiteral("250"), true, &shown, &seen));
    std::unique_ptr<CZuRpmFunc> f(d.average.AverageRpmFunctions(kCab, nullptr, TRUE, nullptr));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("100")}));
    ASSERT_TRUE(f);
    // 1000, 1250, 1500: experiment 1 interpolated between 1 and 3 (1.5 at
    // 1250, 2 at 1500), experiment 2 between 1 and 2 (1.5 at 1250).
    EXPECT_EQ(f->GetRpmArray(), (std::vector<double>{1000.0, 1250.0, 1500.0}));
    EXPECT_NEAR(f->GetValue(1, 0), 1.5, 1e-9);
    EXPECT_NEAR(f->GetValue(2, 1), 2.0, 1e-9);
    // The confirmed range becomes the acquisition settings' range.
    CDAQConfig* config = d.x.daq->GetDAQConfig();
    EXPECT_EQ(config->GetStartRpm(), 1000);
    EXPECT_EQ(config->GetEndRpm(), 1500);
    EXPECT_EQ(config->GetRpmStep(), 250);
    EXPECT_TRUE(d.x.m_doc.IsModified());
}

// The range of an average that the acquisition settings keep in whole
// RPMs: the fields take whole RPMs in the set-up's ranges and say that one
// range; what is taken shows again as typed.
TEST(RpmSettingDialog, ARangeKeptInWholeRpmsTakesWholeRpmsOnly)
{
    testing_support::TestEnvironment env;
    struct Case {
        const char* start;
        const char* end;
        const char* step;
        const char* refusal; // null: taken
    } cases[] = {
        {"1234.56775", "6000", "50", "Enter an integer."},
        {"1234", "6000.5", "50", "Enter an integer."},
        {"1234", "6000", "0.5", "Enter an integer."},
        {"0", "6000", "50", "Enter an integer between 1 and 10000."},
        {"1234", "99", "50", "Enter an integer between 100 and 1000000."},
        {"1234", "6000", "10001", "Enter an integer between 1 and 10000."},
        {"1234", "6000", "50", nullptr},
        // 1 to 1000000 by d gives floor(999999 / d) + 1 points, at most
        // 100000 for d > 9.99999: the least whole step is 10.
        {"1", "1000000", "9",
         "Enter an RPM step of 10 or more: from 1 to 1000000 RPM a smaller step gives more than the 100000 RPM points "
         "evaluated, or points that do not advance."},
        {"1", "1000000", "10", nullptr},
        {"5000", "100", "50", "Enter an end RPM of 5000 or more: a range whose end lies below its start holds no RPM "
                              "point."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        CRPMOptions options = Range(1000.0f, 2000.0f, 100.0f);
        int shown = 0;
        const CScopedHook runner =
            InstallHook(SetDialogRunner, Answer(QString::fromLatin1(c.start), QString::fromLatin1(c.end),
                                                QString::fromLatin1(c.step), true, &shown));
        env.ui().Clear();
        const bool taken = CDlgDataViewRpmSetting::Prompt(options, nullptr, true);
        EXPECT_EQ(taken, c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QString::fromLatin1(c.refusal)});
            EXPECT_EQ(options, Range(1000.0f, 2000.0f, 100.0f));
        } else {
            const auto typed = [](const char* text) { return QString::fromLatin1(text).toFloat(); };
            EXPECT_EQ(options, Range(typed(c.start), typed(c.end), typed(c.step)));
            CDlgDataViewRpmSetting again(options);
            EXPECT_EQ(again.StartEdit()->text(), QString::fromLatin1(c.start));
        }
    }
}

// An OK on the range as shown keeps the acquisition settings as they were:
// the project is not modified, so that leaving asks nothing.
TEST(RpmSettingDialog, AnUntouchedOkLeavesTheProjectUnmodified)
{
    testing_support::TestEnvironment env;
    DifferentRows d(env.tempPath());
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(QStringLiteral("1000"), QStringLiteral("2000"),
                                                                   QStringLiteral("100"), true));
    std::unique_ptr<CZuRpmFunc> f(d.average.AverageRpmFunctions(kCab, nullptr, TRUE, nullptr));
    ASSERT_TRUE(f);
    EXPECT_FALSE(d.x.m_doc.IsModified());
}

TEST(RpmSettingDialog, CancelEndsTheAverageWithNothingAndKeepsTheSettings)
{
    testing_support::TestEnvironment env;
    DifferentRows d(env.tempPath());
    int shown = 0;
    const CScopedHook runner = InstallHook(SetDialogRunner, Answer(QStringLiteral("1"), QStringLiteral("2"),
                                                                   QStringLiteral("3"), false, &shown));
    EXPECT_EQ(d.average.AverageRpmFunctions(kCab, nullptr, TRUE, nullptr), nullptr);
    EXPECT_EQ(shown, 1);
    CDAQConfig* config = d.x.daq->GetDAQConfig();
    EXPECT_EQ(config->GetStartRpm(), 1000);
    EXPECT_EQ(config->GetEndRpm(), 2000);
    EXPECT_EQ(config->GetRpmStep(), 100);
    EXPECT_FALSE(d.x.m_doc.IsModified());
}

} // namespace
