// The one-line input box and the leading-number readers its callers use.
#include "platform/NumberText.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgInputBox.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"
#include "support/TestSupport.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Types the text and presses OK or Cancel; records what the box showed.
DialogRunner Type(const QString& text, bool ok, QStringList* shown = nullptr)
{
    // Everything is captured by copy because the runner is called after Type has returned. The
    // pointer is copied too, so the list it points to must live until the box has run.
    return [=](QDialog& d) {
        // The cast to a reference throws when some other dialog is run, so a wrong box cannot pass
        // unnoticed.
        auto& box = dynamic_cast<CDlgInputBox&>(d);
        // The texts are taken before the edit is overwritten, so the third one is the value the
        // caller passed in.
        if (shown)
            *shown = {box.windowTitle(), box.PromptLabel()->text(), box.ValueEdit()->text()};
        box.ValueEdit()->setText(text);
        // Clicking the real button takes the same way out as a user would, and result() then holds
        // what that button set.
        d.findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return d.result();
    };
}

TEST(InputBox, OkGivesTheTypedTextAndShowsCaptionPromptAndValue)
{
    QStringList shown;
    const CScopedHook runner = InstallHook(SetDialogRunner, Type(QStringLiteral("2.5"), true, &shown));
    QString value = QStringLiteral("1");
    EXPECT_EQ(InputBox(QStringLiteral("Order to add:"), value, QStringLiteral("Add Order")), IDOK);
    EXPECT_EQ(value, QStringLiteral("2.5"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Add Order"), QStringLiteral("Order to add:"), QStringLiteral("1")}));
}

TEST(InputBox, CancellingEmptiesTheCallersValue)
{
    // Neither the typed text nor the old value survives a cancel, so a caller that needs its old
    // value must keep a copy.
    const CScopedHook runner = InstallHook(SetDialogRunner, Type(QStringLiteral("typed but cancelled"), false));
    QString value = QStringLiteral("kept?");
    EXPECT_EQ(InputBox(QStringLiteral("Parameter:"), value, QStringLiteral("Dump")), IDCANCEL);
    EXPECT_TRUE(value.isEmpty());
}

TEST(LeadingNumbers, ReadAsTheCLibraryReadsThem)
{
    struct Case {
        const char* text;
        double f;
        int i;
    };
    // Reading stops at the first character that does not fit. "2e3" is 2000 as a double, but 2 as
    // an integer, which knows no exponent; "1,5" stops at the comma in both. A text without a
    // leading number gives 0.
    const Case cases[] = {
        {"1500.7", 1500.7, 1500}, {"  3000", 3000.0, 3000}, {"-2", -2.0, -2},  {"1.5x", 1.5, 1},
        {".5", 0.5, 0},           {"2e3", 2000.0, 2},       {"abc", 0.0, 0},   {"", 0.0, 0},
        {"+7 rpm", 7.0, 7},       {"1,5", 1.0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(number_text::LeadingDouble(QString::fromUtf8(c.text)), c.f) << c.text;
        EXPECT_EQ(number_text::LeadingInt(QString::fromUtf8(c.text)), c.i) << c.text;
    }
    // A number too large for an int is held at INT_MAX and does not wrap round.
    EXPECT_EQ(number_text::LeadingInt(QStringLiteral("99999999999")), INT_MAX);
}

TEST(DataExchange, RangeChecksSayTheRangeAndKeepTheValue)
{
    testing_support::TestEnvironment env;
    QLineEdit edit;
    unsigned width = 10;
    for (const char* refused : {"0", "51", "-1", "ten"}) {
        edit.setText(QString::fromUtf8(refused));
        // Cleared for each text, so the count below proves exactly one message for each refusal.
        env.ui().Clear();
        EXPECT_FALSE(ddx::ReadUInt(&edit, width, 1, 50)) << refused;
        EXPECT_EQ(width, 10u);
        EXPECT_EQ(env.ui().Messages().size(), 1u) << refused;
    }
    // The messages left are those of the last text, "ten", which is no number at all.
    EXPECT_EQ(env.ui().Messages().front(), QStringLiteral("Enter an integer."));
    edit.setText(QStringLiteral("51"));
    ddx::ReadUInt(&edit, width, 1, 50);
    EXPECT_EQ(env.ui().Messages().back(), QStringLiteral("Enter an integer between 1 and 50."));
    // Both bounds belong to the range, and spaces around the number are ignored.
    for (const char* accepted : {"1", " 50 "}) {
        edit.setText(QString::fromUtf8(accepted));
        EXPECT_TRUE(ddx::ReadUInt(&edit, width, 1, 50)) << accepted;
    }
    EXPECT_EQ(width, 50u);

    float f = 1.0f;
    edit.setText(QStringLiteral("0.05"));
    EXPECT_FALSE(ddx::ReadFloat(&edit, f, 0.1f, 1000.0f));
    EXPECT_EQ(env.ui().Messages().back(), QStringLiteral("Enter a number between 0.1 and 1000."));
    edit.setText(QStringLiteral("0.1"));
    // The lower bound is itself accepted. As a double, 0.1f is about 0.1000000015, so a text read
    // as the double 0.1 and compared without rounding to float would fall below it.
    EXPECT_TRUE(ddx::ReadFloat(&edit, f, 0.1f, 1000.0f));
    EXPECT_EQ(f, 0.1f);
}

// A whole number outside the range is told with the range, also one below
// zero in a field of unsigned values and one beyond the type; only a text
// that is no whole number is told as such.
TEST(DataExchange, AWholeNumberOutsideTheRangeIsToldWithItsRange)
{
    testing_support::TestEnvironment env;
    QLineEdit edit;
    const QString range = QStringLiteral("Enter an integer between 1 and 50.");
    const QString notInteger = QStringLiteral("Enter an integer.");
    // 4294967297 is 2 to the power 32 plus 1. Cut to 32 bits it would be 1 and pass as valid, so
    // the range must be checked before the value is narrowed.
    const struct {
        const char* text;
        QString message;
    } cases[] = {
        {"-5", range}, {"-1", range}, {"0", range}, {"51", range}, {"4294967297", range},
        {"ten", notInteger}, {"2.5", notInteger}, {"", notInteger},
    };
    for (const auto& c : cases) {
        edit.setText(QString::fromUtf8(c.text));
        env.ui().Clear();
        unsigned width = 10;
        EXPECT_FALSE(ddx::ReadUInt(&edit, width, 1, 50)) << c.text;
        EXPECT_EQ(width, 10u) << c.text;
        int signedWidth = 10;
        EXPECT_FALSE(ddx::ReadInt(&edit, signedWidth, 1, 50)) << c.text;
        EXPECT_EQ(signedWidth, 10) << c.text;
        // Two messages are expected, one from the unsigned and one from the signed reader, with
        // the same wording.
        EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{c.message, c.message})) << c.text;
    }
    // This fits an unsigned 32-bit value but is above the largest int, 2147483647, so it tests the
    // signed reader's own limit.
    edit.setText(QStringLiteral("3000000000"));
    env.ui().Clear();
    int rpm = 0;
    EXPECT_FALSE(ddx::ReadInt(&edit, rpm, 0, 100000));
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("Enter an integer between 0 and 100000.")});
}

} // namespace
