// The typed RPM ranges of the analysis RPM page (range mode) and of the
// data view's RPM setting: a range that gives no point, or more points than
// are evaluated, is refused on its field with the limit, and nothing is
// stored; a range at the limit is taken.
#include "gui/measurement/DlgDataViewRpmSetting.h"
#include "gui/measurement/RpmPages.h"

#include "platform/NumberText.h"
#include "core/results/RPMOptions.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

CRPMOptions TypedRangeRecord()
{
    CRPMOptions o;
    o.SetMode(CRPMOptions::kRangeMode);
    o.SetStartRpm(1000.0f);
    o.SetEndRpm(6000.0f);
    o.SetRpmStep(50.0f);
    return o;
}

// One place that takes a range: its three fields, and OK, which answers
// whether the range was taken.
struct TypedRangePlace {
    const char* name;
    std::function<void(CRPMOptions& record, const std::function<void(QLineEdit*, QLineEdit*, QLineEdit*)>& type,
                       const std::function<void(bool taken, QLineEdit* end, QLineEdit* step)>& check)>
        run;
};

const TypedRangePlace kTypedRangePlaces[] = {
    {"analysis RPM page",
     [](CRPMOptions& record, const auto& type, const auto& check) {
         CPropertySheet sheet(QStringLiteral("Analysis"));
         auto* page = new CPPageAnaRPMSetup;
         page->SetRPMOptions(&record);
         page->SetMode(CPPageAnaRPMSetup::kRangeOnly);
         sheet.AddPage(page);
         sheet.Create();
         type(page->StartEdit(), page->EndEdit(), page->StepEdit());
         sheet.OkButton()->click();
         check(sheet.result() == QDialog::Accepted, page->EndEdit(), page->StepEdit());
     }},
    {"data view RPM setting",
     [](CRPMOptions& record, const auto& type, const auto& check) {
         CDlgDataViewRpmSetting dialog(record);
         type(dialog.StartEdit(), dialog.EndEdit(), dialog.StepEdit());
         dialog.accept();
         check(dialog.result() == QDialog::Accepted, dialog.EndEdit(), dialog.StepEdit());
     }},
};

// The decimal one unit of the last digit of a shown number below it:
// "0.0501" gives "0.0500", "42950" "42949", "1.25e+06" "1.24e+06".
QString OneShownDigitBelow(const QString& shown)
{
    const qsizetype e = shown.indexOf(QLatin1Char('e'));
    QString digits = e < 0 ? shown : shown.left(e);
    const QString exponent = e < 0 ? QString() : shown.mid(e);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    digits.remove(QLatin1Char('.'));
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('0')) {
            digits[i] = QChar(digits[i].unicode() - 1);
            break;
        }
        digits[i] = QLatin1Char('9');
    }
    if (point >= 0)
        digits.insert(point, QLatin1Char('.'));
    return digits + exponent;
}

const QString kStepAboveZero =
    QStringLiteral("Enter an RPM step above 0: the range from the start to the end is divided by it.");

} // namespace

// Counts by hand: floor((end - start) / step) + 1 points; whole numbers
// below 2^24 are exact in a float.
TEST(TypedRpmRange, ARangeOfNoPointOrMorePointsThanEvaluatedIsRefusedOnItsFieldWithTheLimit)
{
    testing_support::TestEnvironment env;
    enum Field { kNone, kEnd, kStep };
    struct Case {
        const char* start;
        const char* end;
        const char* step;
        Field refused;
        QString message; // for a step too small: the text before the limit
    };
    const QString tooSmall = QStringLiteral("Enter an RPM step of ");
    const Case cases[] = {
        {"2000", "1000", "50", kEnd,
         QStringLiteral("Enter an end RPM of 2000 or more: a range whose end lies below its start holds no RPM point.")},
        {"1000", "999.5", "50", kEnd,
         QStringLiteral("Enter an end RPM of 1000 or more: a range whose end lies below its start holds no RPM point.")},
        {"1000", "2000", "0", kStep, kStepAboveZero},
        {"1000", "2000", "-50", kStep, kStepAboveZero},
        {"1000", "2000", "-1e30", kStep, kStepAboveZero},
        {"0", "100000", "1", kStep, tooSmall},           // 100001 points
        {"-2147483648", "2147483647", "1", kStep, tooSmall},
        {"-2147483648", "2147483647", "50", kStep, tooSmall},
        {"1e8", "100001000", "1", kStep, tooSmall},      // a float advances by 8 at 1e8
        {"1000", "6000", "0.05", kStep, tooSmall},       // 100001 points
        {"0", "99999", "1", kNone, {}},                  // 100000 points, the most evaluated
        {"1000", "1000", "0", kNone, {}},                // the start alone
        {"1000", "6000", "2500", kNone, {}},
    };
    for (const TypedRangePlace& place : kTypedRangePlaces) {
        for (const Case& c : cases) {
            const std::string where = std::string(place.name) + ": " + c.start + ' ' + c.end + ' ' + c.step;
            env.ui().Clear();
            CRPMOptions record = TypedRangeRecord();
            const auto type = [&](QLineEdit* start, QLineEdit* end, QLineEdit* step) {
                start->setText(QString::fromLatin1(c.start));
                end->setText(QString::fromLatin1(c.end));
                step->setText(QString::fromLatin1(c.step));
                for (QLineEdit* e : {start, end, step})
                    emit e->textEdited(e->text());
            };
            std::optional<float> limit;
            QString shownLimit;
            place.run(record, type, [&](bool taken, QLineEdit* end, QLineEdit* step) {
                EXPECT_EQ(taken, c.refused == kNone) << where;
                if (c.refused == kNone) {
                    EXPECT_TRUE(env.ui().Messages().empty()) << where;
                    return;
                }
                ASSERT_EQ(env.ui().Messages().size(), 1u) << where;
                const QString told = env.ui().Messages()[0];
                if (c.message == tooSmall) {
                    const QRegularExpressionMatch m =
                        QRegularExpression(QStringLiteral("^Enter an RPM step of (\\S+) or more: from \\S+ to \\S+ RPM a "
                                                          "smaller step gives more than the 100000 RPM points "
                                                          "evaluated, or points that do not advance\\.$"))
                            .match(told);
                    ASSERT_TRUE(m.hasMatch()) << where << ' ' << told.toStdString();
                    const std::optional<double> shown = number_text::ReadDouble(m.captured(1), number_text::kWholeField);
                    ASSERT_TRUE(shown.has_value()) << where;
                    limit = static_cast<float>(*shown);
                    shownLimit = m.captured(1);
                } else {
                    EXPECT_EQ(told, c.message) << where;
                }
                QLineEdit* blamed = c.refused == kEnd ? end : step;
                EXPECT_EQ(blamed->selectedText(), blamed->text()) << where;
            });
            if (c.refused != kNone)
                EXPECT_EQ(record, TypedRangeRecord()) << where << ": nothing stored";
            else
                EXPECT_EQ(record.GetRpmStep(), static_cast<float>(number_text::LeadingDouble(QString::fromLatin1(c.step))));
            if (!limit)
                continue;
            // The limit lies above the width over the most points (for the
            // whole int range 2^32 / 100000 = 42949.67; at 1e8 half a float's
            // spacing, 4), not far above it, and typed it is taken.
            const double width = (number_text::LeadingDouble(QString::fromLatin1(c.end)) -
                                  number_text::LeadingDouble(QString::fromLatin1(c.start))) / 100000.0;
            const double least = std::max(width, QString::fromLatin1(c.start) == QStringLiteral("1e8") ? 4.0 : 0.0);
            EXPECT_GE(*limit, least) << where;
            EXPECT_LE(*limit, 1.01 * least + 4.0) << where;
            env.ui().Clear();
            record = TypedRangeRecord();
            const QString typedLimit = QString::number(static_cast<double>(*limit), 'g', 9);
            place.run(
                record,
                [&](QLineEdit* start, QLineEdit* end, QLineEdit* step) {
                    start->setText(QString::fromLatin1(c.start));
                    end->setText(QString::fromLatin1(c.end));
                    step->setText(typedLimit);
                    for (QLineEdit* e : {start, end, step})
                        emit e->textEdited(e->text());
                },
                [&](bool taken, QLineEdit*, QLineEdit*) {
                    EXPECT_TRUE(taken) << where << " at the limit " << typedLimit.toStdString();
                    EXPECT_TRUE(env.ui().Messages().empty()) << where;
                });
            EXPECT_EQ(record.GetRpmStep(), *limit) << where;
            // The limit is the smallest step taken: one unit of its last
            // shown digit below, the step is refused with the same limit.
            const QString below = OneShownDigitBelow(shownLimit);
            env.ui().Clear();
            record = TypedRangeRecord();
            place.run(
                record,
                [&](QLineEdit* start, QLineEdit* end, QLineEdit* step) {
                    start->setText(QString::fromLatin1(c.start));
                    end->setText(QString::fromLatin1(c.end));
                    step->setText(below);
                    for (QLineEdit* e : {start, end, step})
                        emit e->textEdited(e->text());
                },
                [&](bool taken, QLineEdit*, QLineEdit*) {
                    EXPECT_FALSE(taken) << where << " one digit below the limit, " << below.toStdString();
                    ASSERT_EQ(env.ui().Messages().size(), 1u) << where;
                    EXPECT_TRUE(env.ui().Messages()[0].startsWith(tooSmall + shownLimit + QLatin1Char(' ')))
                        << where << ' ' << env.ui().Messages()[0].toStdString();
                });
            EXPECT_EQ(record, TypedRangeRecord()) << where << ": nothing stored below the limit";
        }
    }
}
