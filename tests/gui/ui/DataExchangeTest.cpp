// The edit fields' one reader: every field reads its whole text as a number
// of its kind, or refuses it with its message (and range), keeps the focus
// and takes nothing.
#include "gui/ui/DataExchange.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace {

// The field kinds of the dialogs, each with the range a field of that kind
// has in the program: a plain int, a ranged int (an RPM field of 0 to
// 100000 read as [0, 100]), an unsigned, a double and a float of
// [0.1, 1000] (the gear factor).
enum Kind { kInteger, kRangedInteger, kUnsigned, kReal, kRangedReal, kKinds };
const char* const kKindNames[kKinds] = {"integer", "ranged integer", "unsigned", "real", "ranged real"};

// What a field does with a text: takes a value, or says a message.
using Outcome = std::variant<double, QString>;

const QString kInteger_ = QStringLiteral("Enter an integer.");
const QString kNumber = QStringLiteral("Enter a number.");
const QString kIntRange = QStringLiteral("Enter an integer between -2147483648 and 2147483647.");
const QString kSmallRange = QStringLiteral("Enter an integer between 0 and 100.");
const QString kUnsignedRange = QStringLiteral("Enter an integer between 0 and 4294967295.");
const QString kRealRange = QStringLiteral("Enter a number between 0.1 and 1000.");

struct Row {
    const char* text;
    Outcome outcome[kKinds];
};

// Worked out by hand from what a number field of each kind takes: the whole
// text, blanks around it allowed, as a plain decimal number ("+5" is 5);
// an exponent or a point makes no integer; "inf", "nan", hexadecimal and a
// trailing word are no numbers; a whole number outside the field's range
// (for the plain int and the unsigned, their type's) is told with it.
const Row kRows[] = {
    {"1e3", {kInteger_, kInteger_, kInteger_, 1000.0, 1000.0}},
    {"inf", {kInteger_, kInteger_, kInteger_, kNumber, kNumber}},
    {"nan", {kInteger_, kInteger_, kInteger_, kNumber, kNumber}},
    {"12abc", {kInteger_, kInteger_, kInteger_, kNumber, kNumber}},
    {" 7 ", {7.0, 7.0, 7.0, 7.0, 7.0}},
    {"+5", {5.0, 5.0, 5.0, 5.0, 5.0}},
    {"0x10", {kInteger_, kInteger_, kInteger_, kNumber, kNumber}},
    {"3000000000", {kIntRange, kSmallRange, 3000000000.0, 3e9, kRealRange}},
    {"-5", {-5.0, kSmallRange, kUnsignedRange, -5.0, kRealRange}},
    {"", {kInteger_, kInteger_, kInteger_, kNumber, kNumber}},
    {"5.0", {kInteger_, kInteger_, kInteger_, 5.0, 5.0}},
    // the ends of each range, and one past them
    {"2147483647", {2147483647.0, kSmallRange, 2147483647.0, 2147483647.0, kRealRange}},
    {"-2147483648", {-2147483648.0, kSmallRange, kUnsignedRange, -2147483648.0, kRealRange}},
    {"2147483648", {kIntRange, kSmallRange, 2147483648.0, 2147483648.0, kRealRange}},
    {"4294967295", {kIntRange, kSmallRange, 4294967295.0, 4294967295.0, kRealRange}},
    {"4294967296", {kIntRange, kSmallRange, kUnsignedRange, 4294967296.0, kRealRange}},
    {"99999999999999999999", {kIntRange, kSmallRange, kUnsignedRange, 1e20, kRealRange}},
    {"0", {0.0, 0.0, 0.0, 0.0, kRealRange}},
    {"100", {100.0, 100.0, 100.0, 100.0, 100.0}},
    {"101", {101.0, kSmallRange, 101.0, 101.0, 101.0}},
    {"0.1", {kInteger_, kInteger_, kInteger_, 0.1, static_cast<double>(0.1f)}},
    {"1000.0001", {kInteger_, kInteger_, kInteger_, 1000.0001, kRealRange}},
    {"1e999", {kInteger_, kInteger_, kInteger_, kNumber, kNumber}},
};

// Reads the edit as a field of the kind; the value taken, if any.
std::optional<double> ReadAs(Kind kind, QLineEdit* edit)
{
    int i = -1;
    unsigned u = 7;
    double d = -1.0;
    float f = -1.0f;
    switch (kind) {
    case kInteger:
        return ddx::ReadInt(edit, i) ? std::optional<double>(i) : std::nullopt;
    case kRangedInteger:
        return ddx::ReadInt(edit, i, 0, 100) ? std::optional<double>(i) : std::nullopt;
    case kUnsigned:
        return ddx::ReadUInt(edit, u) ? std::optional<double>(u) : std::nullopt;
    case kReal:
        return ddx::ReadDouble(edit, d) ? std::optional<double>(d) : std::nullopt;
    case kRangedReal:
        return ddx::ReadFloat(edit, f, 0.1f, 1000.0f) ? std::optional<double>(f) : std::nullopt;
    case kKinds:
        break;
    }
    return std::nullopt;
}

class DataExchangeFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&field);
        layout->addWidget(&elsewhere);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    testing_support::TestEnvironment env;
    QWidget window;
    QLineEdit field;
    QLineEdit elsewhere;
};

} // namespace

TEST_F(DataExchangeFields, EachKindTakesTheWholeNumberOrRefusesWithItsMessageAndKeepsTheFocus)
{
    for (const Row& row : kRows) {
        for (int k = 0; k < kKinds; ++k) {
            const Kind kind = static_cast<Kind>(k);
            const QString typed = QString::fromLatin1(row.text);
            const std::string where = std::string(kKindNames[k]) + " field, text \"" + row.text + "\"";
            field.setText(typed);
            elsewhere.setFocus();
            env.ui().Clear();
            const std::optional<double> taken = ReadAs(kind, &field);
            const Outcome& expected = row.outcome[k];
            if (const double* value = std::get_if<double>(&expected)) {
                const std::string said = env.ui().Messages().empty() ? std::string() : env.ui().Messages().front().toStdString();
                ASSERT_TRUE(taken.has_value()) << where << ": " << said;
                EXPECT_EQ(*taken, *value) << where;
                EXPECT_TRUE(env.ui().Messages().empty()) << where;
                EXPECT_EQ(QApplication::focusWidget(), &elsewhere) << where << ": a value taken leaves the focus";
            } else {
                EXPECT_FALSE(taken.has_value()) << where << " took " << taken.value_or(0.0);
                EXPECT_EQ(env.ui().Messages(), std::vector<QString>{std::get<QString>(expected)}) << where;
                EXPECT_EQ(QApplication::focusWidget(), &field) << where << ": the refused field keeps the focus";
                EXPECT_EQ(field.selectedText(), typed) << where;
            }
            EXPECT_EQ(field.text(), typed) << where << ": the field shows what was typed";
        }
    }
}

// A float field's own range is that of a float: a number beyond it is
// refused with it rather than taken as infinity.
TEST_F(DataExchangeFields, AFloatFieldRefusesANumberBeyondTheFloatRange)
{
    const struct {
        const char* text;
        std::optional<float> taken;
    } cases[] = {
        {"3.4e38", 3.4e38f},
        {"-3.4e38", -3.4e38f},
        {"1e39", std::nullopt},
        {"-1e39", std::nullopt},
        {"1e-50", 0.0f},
    };
    for (const auto& c : cases) {
        field.setText(QString::fromLatin1(c.text));
        env.ui().Clear();
        float value = 2.0f;
        EXPECT_EQ(ddx::ReadFloat(&field, value), c.taken.has_value()) << c.text;
        EXPECT_EQ(value, c.taken.value_or(2.0f)) << c.text;
        const std::vector<QString> said =
            c.taken ? std::vector<QString>{}
                    : std::vector<QString>{QStringLiteral("Enter a number between -3.4028235e+38 and 3.4028235e+38.")};
        EXPECT_EQ(env.ui().Messages(), said) << c.text;
    }
}
