// The dispatch core: member ids from table position and base depth, name
// look-up without regard to case, read-only properties, calls with the
// wrong member, argument conversions.
#include "platform/Dispatch.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// A class with two members over a base with two members over an element base with one.
class Sample : public CDispatchObject {
public:
    // The getters and the setter capture this, so they work on the fields of this very object and
    // must not be called after it is gone.
    Sample()
    {
        own.className = "Sample";
        // A member's place in this list, counted from 1, is the low word of its id, so a new entry
        // belongs at the end. Count has an empty setter and is plain property, which makes it the
        // read-only member of the tests.
        own.members = {
            {"Count", DispMember::property, [this](CDispatchObject&, const QVariantList&) { return QVariant(count); }, {}},
            {"Width", DispMember::propertyRW, [this](CDispatchObject&, const QVariantList&) { return QVariant(width); },
             [this](CDispatchObject&, const QVariantList&, const QVariant& v) { width = DispArgLong({v}, 0); }},
        };
        base.className = "Base";
        base.members = {
            {"Twice", DispMember::method,
             [](CDispatchObject&, const QVariantList& a) { return QVariant(2 * DispArgLong(a, 0)); }, {}},
            {"ProjectID", DispMember::property, [](CDispatchObject&, const QVariantList&) { return QVariant(7); }, {}},
        };
        element.className = "Element";
        element.members = {{"Name", DispMember::property, [](CDispatchObject&, const QVariantList&) { return QVariant(QStringLiteral("n")); }, {}}};
    }
    // The index of a table here is the depth in the high word of an id: own is 0, base 1 and
    // element 2. The pointers lead into this object and last only as long as it does.
    std::vector<const DispTable*> GetDispatchTables() const override { return {&own, &base, &element}; }
    DispTable own, base, element;
    qint32 count = 3;
    qint32 width = 10;
};

TEST(DispatchIds, PositionInTheLowWordAndBaseDepthInTheHighWord)
{
    Sample s;
    // Twice is the first member at depth 1, so its id is 1 * 65536 + 1 = 0x10001, and ProjectID
    // after it is 65538. The spellings differ in case from the tables on purpose, and an unknown
    // name gives -1.
    const struct {
        const char* name;
        long id;
    } cases[] = {
        {"Count", 1}, {"width", 2}, {"TWICE", 0x10001}, {"ProjectID", 65538}, {"name", 0x20001}, {"Nothing", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.GetIDsOfNames(QString::fromLatin1(c.name)), c.id) << c.name;
}

TEST(DispatchInvoke, ReadsWritesAndCallsByIdAndRefusesReadOnlyWrites)
{
    Sample s;
    EXPECT_EQ(s.Invoke(1, DISPATCH_PROPERTYGET, {}).toInt(), 3);
    EXPECT_EQ(s.Invoke(0x10001, DISPATCH_METHOD, {QVariant(21)}).toInt(), 42);
    // The setter of Width reads its value with DispArgLong, so the text is converted there, blanks
    // around the number included.
    s.Invoke(2, DISPATCH_PROPERTYPUT, {QVariant(QStringLiteral(" 12 "))});
    EXPECT_EQ(s.width, 12) << "a text that reads as a number converts";

    // FAIL leaves the test if the write goes through. An exception of another type is not caught
    // here and fails the test as well.
    try {
        s.Invoke(1, DISPATCH_PROPERTYPUT, {QVariant(5)});
        FAIL() << "a read-only property was written";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetCode(), kDispReadOnlyCode);
        EXPECT_EQ(e.GetStringId(), kDispReadOnlyStringId);
    }
    EXPECT_EQ(s.count, 3);
}

TEST(DispatchInvoke, WrongMembersAndArgumentsAreOleErrors)
{
    Sample s;
    // Id 99 is past the end of the first table, and depth 3 is past the last of three tables. A
    // missing value in the list counts as no argument, hence the parameter count error and not a
    // type mismatch. A method refuses a property write as an unknown member.
    const struct {
        long id;
        int flags;
        QVariantList args;
        quint32 scode;
    } cases[] = {
        {99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {0x30001, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
        {0x10001, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
        {0x10001, DISPATCH_METHOD, {QVariant(QStringLiteral("abc"))}, DISP_E_TYPEMISMATCH},
        {0x10001, DISPATCH_METHOD, {DispMissingValue()}, DISP_E_BADPARAMCOUNT},
        {0x10001, DISPATCH_PROPERTYPUT, {QVariant(1)}, DISP_E_MEMBERNOTFOUND},
    };
    for (const auto& c : cases) {
        try {
            s.Invoke(c.id, c.flags, c.args);
            // ADD_FAILURE does not leave the test, so the rows after a failing one are still
            // checked.
            ADD_FAILURE() << "no error for id " << c.id;
        } catch (const COleException& e) {
            EXPECT_EQ(e.GetSCode(), c.scode) << "id " << c.id;
        }
    }
}

TEST(DispatchArguments, NumbersRoundHalfToEvenAndBooleansAreMinusOne)
{
    // 2.5 and 3.5 both lie halfway and go to the even neighbour, 2 and 4, where rounding halves up
    // would give 3 and 4.
    EXPECT_EQ(DispArgLong({QVariant(2.5)}, 0), 2);
    EXPECT_EQ(DispArgLong({QVariant(3.5)}, 0), 4);
    EXPECT_EQ(DispArgLong({QVariant(true)}, 0), -1);
    EXPECT_EQ(DispArgString({QVariant(12)}, 0), QStringLiteral("12"));
    // An index past the end of the list yields the missing marker here and raises no error.
    EXPECT_TRUE(IsDispMissing(DispArgOptional({}, 2)));
}

TEST(DispatchDates, SecondsSince1970BecomeDaysSince1899InLocalTime)
{
    // 1970-01-01 00:00 local time is day 25569 of the automation calendar.
    const QDateTime localMidnight(QDate(1970, 1, 1), QTime(0, 0));
    EXPECT_DOUBLE_EQ(DispDateFromTime(localMidnight.toSecsSinceEpoch()), 25569.0);
    const QDateTime noon(QDate(2000, 1, 1), QTime(12, 0));
    // 2000-01-01 is 10957 days after 1970-01-01, so 25569 + 10957 = 36526, and noon adds half a
    // day.
    EXPECT_DOUBLE_EQ(DispDateFromTime(noon.toSecsSinceEpoch()), 36526.5);
}

} // namespace
