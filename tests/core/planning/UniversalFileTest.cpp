// Universal files: number and record reading, index records, data blocks,
// the scan for datasets 58, splitting, the node table and short names.
#include "core/bands/OctaveManager.h"
#include "platform/NumberText.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/planning/UFDaqData.h"
#include "core/planning/UFData.h"
#include "core/planning/UFIndex.h"
#include "core/planning/UFNodeMap.h"
#include "core/planning/UFScanner.h"
#include "core/planning/UFSplit.h"
#include "core/planning/UFSubsystemManager.h"
#include "core/planning/UFTextFile.h"
#include "core/planning/UFTextScan.h"
#include "core/planning/UfGen.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <cstdlib>
#include <ctime>

using testing_support::Bytes;

namespace {

// Builds the absolute path of a sample file in the "/uff/" folder of the test data. The path has
// to be absolute because the tests compare it with what an index or a message gives back, and
// those comparisons are made on the text of the path.
QString DataPath(const char* name)
{
    return QFileInfo(testing_support::TestDataPath("/uff/") + QLatin1String(name)).absoluteFilePath();
}

// A function that returns a value cannot use ASSERT_TRUE, which leaves by a plain return. A file
// that cannot be opened is therefore recorded as a failure with its path, and the caller goes on
// with an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Writes the bytes as they are: without QIODevice::Text no line end is translated, so offsets
// found in the array hold for the file too. Truncate matters to tests that write one path several
// times, since a shorter content would otherwise leave the tail of the longer one. The QFile
// closes on return, so the bytes are in the file before a reader opens it. A failed ASSERT ends
// this helper, not the test that called it.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
long long DaysFromCivil(int y, int m, int d)
{
    // Counts the year from March, so that a leap day is the last day of its year and needs no case
    // of its own. January and February thus belong to the year before: 18 January 2003 is counted
    // in 2002, 18 June 2003 in 2003.
    y -= m <= 2;
    // Whole cycles of 400 years, after which the calendar repeats. Integer division cuts toward
    // zero, so a negative year is first moved down by 399 to round toward the earlier cycle; yoe
    // then stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Days since 1 March. The month is renumbered from March = 0, and (153 * month + 2) / 5 gives
    // the days of the months before it. For 18 June: month 3, (459 + 2) / 5 = 92, which is 31 + 30
    // + 31, plus 17 makes 109.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // Leap days within the cycle: one per four years less one per hundred; the one of the 400th
    // year falls at the cycle's very end and needs no term. For June 2003, yoe is 3, so doe = 1095
    // + 0 - 0 + 109 = 1204.
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A cycle has 146097 days, and 719468 days lie between 1 March of year 0 and 1 January 1970.
    // For 18 June 2003: 5 * 146097 + 1204 - 719468 = 12221.
    return era * 146097 + doe - 719468;
}

// The expected times of the date tests come from this sum, which asks neither the C library nor
// the time zone; a wrong zone in the code under test therefore cannot hide in the expectation. The
// day count is a long long, so the product with 86400 does not overflow an int for dates after
// 2038. The parts are not checked for their ranges.
long long UtcSeconds(int y, int mo, int d, int h, int mi, int s)
{
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

// Fixes the time zone for the life of the object.
class ScopedTimeZone {
public:
    // Remembers the old value before replacing it. The flag is needed besides the text because
    // qgetenv gives an empty array both for a variable that is not set and for one set to nothing,
    // and the destructor has to tell the two apart.
    explicit ScopedTimeZone(const char* tz) : m_before(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // The C library may keep the zone it worked out earlier; tzset makes it read TZ again, so
        // that conversions of local time from here on use the new zone.
        tzset();
    }
    // Puts the environment back as it was found, removing the variable if there was none, and then
    // has the C library read it again. Since this happens on leaving the scope, an ASSERT that
    // ends a test early does not leave its zone to the tests after it.
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Holds a meaningful value when m_had is true; otherwise it is empty.
    QByteArray m_before;
    bool m_had;
};

// Reads the header of the dataset 58 whose type line is the n-th "    58"
// line of a file, by byte offset found independently of the reader.
qint64 PositionAfterTypeLine(const QByteArray& content, int n)
{
    // Datasets are counted from 0. The result is the offset of the first ID line, directly after
    // the type line, which is the position an index keeps for its dataset. With n or fewer such
    // lines in the content the result is -1.
    qint64 from = 0;
    for (int k = 0;; ++k) {
        // The newline in the pattern ties the match to the start of a line, so the same characters
        // in the middle of a line of values are not taken for a type line.
        const qint64 at = content.indexOf("\n    58", from);
        if (at < 0)
            return -1;
        const qint64 lineEnd = content.indexOf('\n', at + 1);
        if (k == n)
            return lineEnd + 1;
        // The search goes on at the newline itself, not after it, because that newline is the
        // first character of the pattern for a type line that might follow at once.
        from = lineEnd;
    }
}

// Reads one header without the scanner, so that index and data tests do not depend on the scan.
// The file is read twice: once whole, to find the offset of the n-th type line, and once through
// CUFTextFile from that offset. A header that fails is recorded as a failure, and the index is
// still returned as far as it was filled.
std::unique_ptr<CHALVUFIndex> ReadIndexAt(const QString& path, int n)
{
    CUFTextFile file;
    file.Open(path);
    file.Seek(PositionAfterTypeLine(ReadAll(path), n));
    auto index = std::make_unique<CHALVUFIndex>();
    // The position is taken before the header is read, because reading moves the file on. It must
    // be the start of the header: loading the values later goes back to it and reads the header
    // again.
    index->SetPosition(file.GetPosition());
    EXPECT_TRUE(index->ReadHeader(file));
    return index;
}

// Turns plain numbers into the complex form in which a data block gives its values, with an
// imaginary part of 0, so that a real spectrum can be compared with one EXPECT_EQ.
std::vector<std::complex<double>> Real(std::initializer_list<double> values)
{
    std::vector<std::complex<double>> out;
    for (double v : values)
        out.emplace_back(v, 0.0);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Numbers and records read as scanf would, without the locale.

TEST(UFTextScan, NumbersOfALine)
{
    struct Case {
        const char* line;
        // The count of this vector is checked as well as its numbers, so a row states both where
        // reading stops and what was read before.
        std::vector<double> expected;
    };
    // A sign directly after the digits of an exponent begins a new number: "1.0E+00-2.0E+00" gives
    // 1 and -2. Such text arises when a negative number fills its whole column and leaves no blank
    // before it. The rows with "x", "NONE" and nothing at all show that a field which is no number
    // ends the line without an error; the numbers before it count.
    const Case cases[] = {
        {"  1.00000E+00  2.50000E-01", {1.0, 0.25}},
        {"1.0E+00-2.0E+00", {1.0, -2.0}},              // numbers that touch
        {"  1.00000E+00-2.00000E+00-3.5E-01", {1.0, -2.0, -0.35}},
        {"+8.0E+00 +1.5", {8.0, 1.5}},                 // leading plus
        {"7.00000D+00 1.5d-1 2D2", {7.0, 0.15, 200.0}}, // Fortran exponents
        {".5 -.25 3.", {0.5, -0.25, 3.0}},
        {"1.5 x 2.0", {1.5}},                          // stops at a field that is no number
        {"NONE", {}},
        {"", {}},
        {"1.0E", {1.0}},                               // an exponent without digits is not taken
        {"1 2 3 4 5 6 7", {1, 2, 3, 4, 5, 6}},         // at most six
    };
    for (const Case& c : cases) {
        // Six is the number of values on a full line of a universal file, and the scanner gets the
        // same number as its limit, so the seventh number of the last row is left unread.
        double v[6] = {};
        const int n = uf::ScanDoubles(c.line, v, 6);
        // An ASSERT, because the loop below takes n as its bound for the expected values and would
        // run past their end if n were too large.
        ASSERT_EQ(n, static_cast<int>(c.expected.size())) << c.line;
        for (int i = 0; i < n; ++i)
            EXPECT_DOUBLE_EQ(v[i], c.expected[static_cast<std::size_t>(i)]) << c.line << " #" << i;
    }
}

// The texts were picked for their rounding: the ends of the normal range, the smallest subnormal,
// more digits than a double can hold, and numbers near 1e22, the last power of ten that a double
// holds exactly. A conversion that rounds twice can miss the nearest double by one unit here.
TEST(UFTextScan, CorrectlyRoundedLikeTheCLibrary)
{
    // The fast and the slow conversion must both give the nearest double.
    const char* texts[] = {"1.23456E-05", "9.99999E+22", "1.7976931348623157E308", "4.9406564584124654E-324",
                           "0.1", "123456789012345678901234567890", "2.2250738585072014E-308",
                           "3.14159265358979323846264338327950288", "1.00000E-30", "6.02214076E+23"};
    for (const char* t : texts) {
        double v = 0.0;
        // ScanDouble moves this pointer past what it read, so each text gets a fresh one and the
        // end is checked against the end of the text.
        const char* p = t;
        ASSERT_TRUE(uf::ScanDouble(p, t + std::strlen(t), v)) << t;
        // Compared with EXPECT_EQ and not EXPECT_DOUBLE_EQ: the latter lets a few units in the
        // last place pass, and one such unit is what this test looks for.
        EXPECT_EQ(v, std::strtod(t, nullptr)) << t;
        EXPECT_EQ(p, t + std::strlen(t)) << t;
    }
    // A number too large for a double still counts as read and gives infinity. The text has 8
    // characters, so big + 8 is its end.
    double v = 0.0;
    const char* big = "1.0E+400";
    const char* p = big;
    ASSERT_TRUE(uf::ScanDouble(p, big + 8, v));
    EXPECT_TRUE(std::isinf(v));
}

// Each text is tried bare, with a minus, and with a blank and a plus, and the field that follows
// it must be left unread. The fixed list holds the forms at the border: exponents at 22 and just
// beyond, a zero with an exponent of -99, a small "e", three-digit and one-digit exponents, "D",
// and four decimals in place of five.
TEST(UFTextScan, TheUsualFixedFormIsReadAsFromCharsReadsIt)
{
    // Texts of one digit, a point, five digits and a two-digit exponent are
    // read by a shorter road: it must give the bits the full conversion
    // gives, at the edges of its range, beside it and on many at random.
    std::vector<std::string> texts = {
        "0.00000E+00", "0.00000E-99", "9.99999E+22", "9.99999E+23", "1.00000E-22", "1.00000E-17", "1.00000E-18",
        "9.99999E-99", "1.00000E+99", "4.94066E-24", "1.79769E+28", "2.22507E-08", "1.00000E+05", "5.00000E-01",
        "3.33333E-01", "1.23456e-03", "1.23456E-100", "1.23456E+0", "1.23456D+03", "1.2345E+03",
    };
    // A fixed seed gives the same texts on every run, so a field that fails once fails again.
    std::mt19937_64 random(2024);
    char text[32];
    for (int i = 0; i < 1000000; ++i) {
        // The mantissa is six digits held as one integer and split when printed: 123456 becomes
        // "1.23456", and 5 becomes "0.00005", a form with leading zeros that a printf of a double
        // would not give.
        const unsigned long long mantissa = random() % 1000000;
        // The remainder 0 to 198 less 99 covers the exponents -99 to 99, the full range of two
        // digits. The sign is printed on its own and the digits from the absolute value, so that
        // an exponent of -5 is written "E-05" and one of 0 "E+00".
        const int exponent = static_cast<int>(random() % 199) - 99;
        std::snprintf(text, sizeof text, "%llu.%05lluE%c%02d", mantissa / 100000, mantissa % 100000,
                      exponent < 0 ? '-' : '+', std::abs(exponent));
        texts.emplace_back(text);
    }
    for (const std::string& t : texts) {
        for (const char* sign : {"", "-", " +"}) {
            // The " 7" behind the number shows that reading stops at its end; with nothing behind
            // it, a scanner that ran on could not be told from one that stopped.
            const std::string field = sign + t + " 7";
            double v = 0.0;
            const char* p = field.data();
            ASSERT_TRUE(uf::ScanDouble(p, field.data() + field.size(), v)) << field;
            // The reference: from_chars over the number, "D" read as "E".
            std::string number = t;
            // from_chars knows neither the Fortran "D" nor a leading plus. The letter is exchanged
            // here, and the sign is left out by starting from t, not from the field.
            for (char& c : number)
                if (c == 'D')
                    c = 'E';
            double expected = 0.0;
            std::from_chars(number.data(), number.data() + number.size(), expected);
            // The sign is applied to the finished number. Rounding to the nearest is symmetric, so
            // this gives the same bits as reading the minus would, and it turns a zero into -0.0.
            if (sign[0] == '-')
                expected = -expected;
            // The bits are compared because 0.0 == -0.0 holds: a lost sign in "-0.00000E+00" would
            // pass an ordinary comparison.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(expected)) << field;
            // The pointer runs to the terminating null of the string, so the view made from it is
            // the unread rest.
            ASSERT_EQ(std::string_view(p), " 7") << field;
        }
    }
}

TEST(UFTextScan, LinesOfColumnsAreReadAsFromCharsReadsTheirFields)
{
    // Whole lines of 13-character columns are read by a road of their own;
    // each line must give what reading its blank-separated fields one by one
    // with from_chars gives: the same count, the same bits, and the place
    // where reading stopped. Lines mix the usual E13.5 fields with forms that
    // must leave that road: exponents beyond 1e22, Fortran "D", a word, a
    // wider field, too many fields, line ends with a carriage return.
    std::mt19937_64 random(58);
    char text[64];
    for (int line = 0; line < 200000; ++line) {
        // One to seven fields: with seven, the last has to stay unread, since a line is read for
        // six.
        const int fields = 1 + static_cast<int>(random() % 7);
        std::string out;
        for (int k = 0; k < fields; ++k) {
            const unsigned long long mantissa = random() % 1000000;
            const int exponent = static_cast<int>(random() % 61) - 30;
            // A blank, a minus or a plus in the sign's column. None of them changes the width, so
            // the field keeps its 13 characters.
            const char sign = " -+"[random() % 3];
            // The forms 0, 1 and 2 come up about once in a hundred fields each. Most lines
            // therefore keep the regular columns to their end, while over 200000 lines the odd
            // forms turn up in every position.
            const int form = static_cast<int>(random() % 100);
            // The word and the "D" number are padded to 13 characters, so that the columns after
            // them stay in place. The field of form 2 has 14 and pushes what follows by one
            // column.
            if (form == 0)
                out += "      NONE   ";
            else if (form == 1)
                out += "  1.5D+03    ";
            else if (form == 2)
                out += "  1.234567E+03";
            else {
                // One blank, the sign, a digit, the point, five decimals, "E", a sign and two
                // digits: 13 characters. The leading blank keeps neighbouring fields apart, which
                // the reference below relies on when it cuts at blanks.
                std::snprintf(text, sizeof text, " %c%llu.%05lluE%c%02d", sign, mantissa / 100000, mantissa % 100000,
                              exponent < 0 ? '-' : '+', std::abs(exponent));
                out += text;
            }
        }
        // One line in ten gets a tail, either a carriage return as in a file with CR LF ends or
        // three blanks. Neither may count as a field or change the numbers before it.
        if (random() % 10 == 0)
            out += random() % 2 ? "\r" : "   ";

        // The reference, field by field.
        std::vector<double> expected;
        // Together with the count of expected values this describes the full result. For a line
        // that begins with "      NONE   ", no value is read and stop is 6, the offset of the "N".
        std::size_t stop = 0;  // where the first unread field begins
        std::size_t at = 0;
        for (;;) {
            at = out.find_first_not_of(" \r", at);
            // The line is used up or six values are held. In the first case stop is the length of
            // the line, in the second the start of the seventh field, if there is one.
            if (at == std::string::npos || expected.size() == 6) {
                stop = at == std::string::npos ? out.size() : at;
                break;
            }
            // find_first_of gives npos for the last field of a line without a tail; the smaller of
            // that and the length is its end.
            const std::size_t fieldEnd = std::min(out.find_first_of(" \r", at), out.size());
            std::string number = out.substr(at, fieldEnd - at);
            // The sign is taken off by hand because from_chars accepts no plus. The minus is
            // remembered and applied at the end, which keeps -0.0 for a mantissa of zeros.
            const bool negative = number[0] == '-';
            if (number[0] == '-' || number[0] == '+')
                number.erase(0, 1);
            for (char& c : number)
                if (c == 'D')
                    c = 'E';
            double v = 0.0;
            const auto res = std::from_chars(number.data(), number.data() + number.size(), v);
            // The whole field has to be used up. A field that from_chars reads in part would
            // otherwise count as a number, and the reference would go on where it should stop.
            if (res.ec != std::errc() || res.ptr != number.data() + number.size()) {
                stop = at;
                break;
            }
            expected.push_back(negative ? -v : v);
            at = fieldEnd;
        }

        double v[6] = {};
        // Receives the place where ScanDoubles stopped within the line.
        const char* rest = nullptr;
        const int n = uf::ScanDoubles(out, v, 6, &rest);
        ASSERT_EQ(n, static_cast<int>(expected.size())) << out;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(v[i]), std::bit_cast<std::uint64_t>(expected[static_cast<std::size_t>(i)]))
                << out << " #" << i;
        // The scanner may stop before or after the blanks that lead to the next field; both are
        // right. The test therefore asks that it did not pass the first unread field and that this
        // field is the next thing found from there. At the end of the line nothing more is found,
        // and npos stands for that.
        const std::size_t restAt = static_cast<std::size_t>(rest - out.data());
        ASSERT_LE(restAt, stop) << out;
        ASSERT_EQ(out.find_first_not_of(" \r", restAt), stop == out.size() ? std::string::npos : stop) << out;
    }
}

// In the format each letter is one field, "d" an integer and "s" a word, and the result is the
// number of fields read before the first that does not fit. In the first record the second node's
// number is read as a word: f[8] is the text "0", while f[5], the first node's number, is read as
// an integer.
TEST(UFTextScan, RecordConversionsStopAtTheFirstFailure)
{
    uf::Field f[10];
    EXPECT_EQ(uf::ScanRecord("   12    1    1    1 NONE         0   3 NONE         0   3", "ddddsddssd", f), 10);
    EXPECT_EQ(f[0].i, 12);
    EXPECT_EQ(f[4].s, "NONE");
    EXPECT_EQ(f[8].s, "0");
    // Here the sixth field should be an integer and is "NONE", so five fields count: four integers
    // and a word.
    EXPECT_EQ(uf::ScanRecord("   12    1    1    1 NONE  NONE   3", "ddddsddssd", f), 5);
    EXPECT_EQ(uf::ScanRecord("+5 -7 x", "ddd", f), 2);
    EXPECT_EQ(f[0].i, 5);
    EXPECT_EQ(f[1].i, -7);
    // LeadingInt gives the number a text starts with, after blanks and a sign, and ignores the
    // rest. A text without one gives 0, so 0 can mean "no number" as well as a zero. A number too
    // large is held at the largest int and does not wrap around.
    EXPECT_EQ(number_text::LeadingInt("NONE"), 0);
    EXPECT_EQ(number_text::LeadingInt("  101 b X-Eng-5"), 101);
    EXPECT_EQ(number_text::LeadingInt("-12abc"), -12);
    EXPECT_EQ(number_text::LeadingInt("99999999999"), 2147483647);
}

// ---------------------------------------------------------------------------
// Dates of ID line 3.

TEST(UFDate, FormsAndCenturies)
{
    // The dates carry no zone and are taken as local time. With the zone fixed at UTC the local
    // time is the UTC time, so the expected seconds follow from the date alone.
    ScopedTimeZone tz("UTC0");
    struct Case {
        const char* text;
        long long expected;
    };
    // The order of day and month follows from the form: a month's name may stand first or second,
    // two numbers and a year are month and day, and a year of four digits in front means year,
    // month, day. Two-digit years split between 29 and 30: 29 is read as 2029, 30 as 1930. On the
    // 12-hour clock "12:30 pm" stays 12:30, while "10:12:34 PM" becomes 22:12:34.
    const Case cases[] = {
        {"18-Jun-03 10:12:34", UtcSeconds(2003, 6, 18, 10, 12, 34)},
        {"18-JUN-2003 10:12:34", UtcSeconds(2003, 6, 18, 10, 12, 34)},
        {"  1-june-03  9:05:00  ", UtcSeconds(2003, 6, 1, 9, 5, 0)},
        {"06/18/03 10:12:34", UtcSeconds(2003, 6, 18, 10, 12, 34)},
        {"12/31/1999 23:59:59", UtcSeconds(1999, 12, 31, 23, 59, 59)},
        {"01-Jan-29 00:00:00", UtcSeconds(2029, 1, 1, 0, 0, 0)},
        {"01-Jan-30 00:00:00", UtcSeconds(1930, 1, 1, 0, 0, 0)},
        {"29-Feb-00 12:00:00", UtcSeconds(2000, 2, 29, 12, 0, 0)},
        // Without seconds or without a time (midnight).
        {"18-Jun-03", UtcSeconds(2003, 6, 18, 0, 0, 0)},
        {"18-Jun-03 10:12", UtcSeconds(2003, 6, 18, 10, 12, 0)},
        {"18 June 2003", UtcSeconds(2003, 6, 18, 0, 0, 0)},
        {"18/jun/03 7:05", UtcSeconds(2003, 6, 18, 7, 5, 0)},
        // Month first, with the month's name or number.
        {"Jun 18, 2003 10:12:34", UtcSeconds(2003, 6, 18, 10, 12, 34)},
        {"june 18 03", UtcSeconds(2003, 6, 18, 0, 0, 0)},
        {"6/18/2003", UtcSeconds(2003, 6, 18, 0, 0, 0)},
        {"06-18-03 10:12:34", UtcSeconds(2003, 6, 18, 10, 12, 34)},
        // 12-hour clock: 12 AM is midnight, 12 PM noon.
        {"6/18/2003 10:12:34 AM", UtcSeconds(2003, 6, 18, 10, 12, 34)},
        {"6/18/2003 10:12:34 PM", UtcSeconds(2003, 6, 18, 22, 12, 34)},
        {"6/18/2003 10:12pm", UtcSeconds(2003, 6, 18, 22, 12, 0)},
        {"12/31/99 12:00:00 AM", UtcSeconds(1999, 12, 31, 0, 0, 0)},
        {"1/1/30 12:30 pm", UtcSeconds(1930, 1, 1, 12, 30, 0)},
        {"18-Jun-03 9 PM", UtcSeconds(2003, 6, 18, 21, 0, 0)},
        // ISO order.
        {"2003-06-18 10:12:34", UtcSeconds(2003, 6, 18, 10, 12, 34)},
        {"2003/6/18", UtcSeconds(2003, 6, 18, 0, 0, 0)},
        {"2003-06-18T10:12", UtcSeconds(2003, 6, 18, 10, 12, 0)},
    };
    for (const Case& c : cases) {
        std::int64_t t = 0;
        ASSERT_TRUE(UFParseDateTime(c.text, t)) << c.text;
        EXPECT_EQ(t, c.expected) << c.text;
    }
    // Each text is wrong in one respect: a day the month does not have, 29 February in a year
    // without one, an hour of 24, a month of 13, a year of three digits, mixed separators, a
    // missing part or something left over. "6/18/2003 10" fails although "18-Jun-03 9 PM" is read:
    // an hour alone needs AM or PM. "6 18 2003" fails because blanks between the parts are
    // accepted with a month's name.
    const char* bad[] = {"",
                         "not a date",
                         "18-Foo-03 10:12:34",
                         "31-Feb-03 00:00:00",
                         "29-Feb-01 00:00:00",
                         "18-Jun-03 24:00:00",
                         "13/01/03 10:00:00",
                         "18-Jun-003 10:00:00",
                         "18-Jun-03 10:12:34 extra",
                         "18.06.03 10:12:34",
                         "10:12:34",
                         "6/18/2003 10",
                         "6/18/2003 13:00 PM",
                         "6/18/2003 0:30 AM",
                         "6/18/2003 10:60",
                         "6/18/2003 10:12:34 XM",
                         "03-06-2003-1",
                         "2003-06",
                         "2003-06/18",
                         "6 18 2003",
                         "Jun 2003"};
    for (const char* text : bad) {
        std::int64_t t = 0;
        EXPECT_FALSE(UFParseDateTime(text, t)) << text;
    }
}

TEST(UFDate, LocalTimeWithDaylightSavingOfTheSystem)
{
    // The rules are written out in the POSIX form, so the test needs no zone database. The sign
    // counts westward, so CET-1 is one hour ahead of UTC; summer time runs from the last Sunday of
    // March to the last Sunday of October. The parser has to find out for each date whether it
    // applies: the same clock time is 8:12:34 UTC in June and 9:12:34 in January.
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    std::int64_t t = 0;
    ASSERT_TRUE(UFParseDateTime("18-Jun-03 10:12:34", t));
    EXPECT_EQ(t, UtcSeconds(2003, 6, 18, 8, 12, 34)); // summer time, UTC+2
    ASSERT_TRUE(UFParseDateTime("18-Jan-03 10:12:34", t));
    EXPECT_EQ(t, UtcSeconds(2003, 1, 18, 9, 12, 34)); // winter time, UTC+1
}

// ---------------------------------------------------------------------------
// Index records.

TEST(UFIndex, HeaderOfARealSpectrumWithNodeFallbacks)
{
    ScopedTimeZone tz("UTC0");
    const QString path = DataPath("spectra.unv");
    const auto index = ReadIndexAt(path, 0);
    EXPECT_EQ(index->GetFilePath(), path);
    EXPECT_EQ(index->GetDatasetType(), 58);
    EXPECT_EQ(index->GetIdLine(0), QStringLiteral("101 b X-Eng-5/Y-Cab-2"));
    EXPECT_EQ(index->GetIdLine(3), QStringLiteral("first spectrum"));
    EXPECT_EQ(index->GetTime().GetTime(), UtcSeconds(2003, 6, 18, 10, 12, 34));
    EXPECT_EQ(index->GetFunctionType(), 12);
    EXPECT_EQ(index->GetResponseEntity(), QStringLiteral("NONE"));
    // "NONE 0" for both nodes: the numbers come from ID lines 1 and 2.
    EXPECT_EQ(index->GetResponseNode(), 101);
    EXPECT_EQ(index->GetReferenceNode(), 7);
    EXPECT_EQ(index->GetResponseDirection(), 3);
    EXPECT_EQ(index->GetReferenceDirection(), 3);
    EXPECT_EQ(index->GetOrdinateType(), 2);
    EXPECT_EQ(index->GetValueCount(), 8);
    EXPECT_EQ(index->GetAbscissaSpacing(), 1);
    EXPECT_DOUBLE_EQ(index->GetAbscissaMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(index->GetAbscissaIncrement(), 1.25);
    EXPECT_DOUBLE_EQ(index->GetZAxisValue(), 3000.0);
    // A two-word label pushes the fields along.
    EXPECT_EQ(index->GetAxis(CUF58Index::AxisAbscissa).specificType, 18);
    EXPECT_EQ(index->GetAxis(CUF58Index::AxisAbscissa).label, QStringLiteral("Frequency"));
    EXPECT_EQ(index->GetAxis(CUF58Index::AxisAbscissa).units, QStringLiteral("Hz"));
    EXPECT_EQ(index->GetAxis(CUF58Index::AxisOrdinateNumerator).units, QStringLiteral("g^2"));
    EXPECT_EQ(index->GetAxis(CUF58Index::AxisZ).specificType, 0);
    // Points and identifier.
    EXPECT_EQ(index->GetFirstName(), QStringLiteral("Eng"));
    EXPECT_EQ(index->GetFirstNumber(), 4);
    EXPECT_EQ(index->GetSecondName(), QStringLiteral("Cab"));
    EXPECT_EQ(index->GetSecondNumber(), 1);
    EXPECT_EQ(index->GetUID(), QStringLiteral("7 reference"));
}

TEST(UFIndex, NodesFromRecordAndEntityNames)
{
    ScopedTimeZone tz("UTC0");
    const auto index = ReadIndexAt(DataPath("spectra.unv"), 1);
    // "ENG 33 ... NONE 12": the record's numbers stand.
    EXPECT_EQ(index->GetResponseNode(), 33);
    EXPECT_EQ(index->GetReferenceNode(), 12);
    EXPECT_EQ(index->GetTime().GetTime(), UtcSeconds(2003, 6, 18, 10, 12, 35));
    EXPECT_EQ(index->GetFirstName(), QStringLiteral("Engine"));
    EXPECT_EQ(index->GetFirstNumber(), 2);
    EXPECT_EQ(index->GetSecondName(), QStringLiteral("Engine"));
    EXPECT_EQ(index->GetSecondNumber(), 2);
    EXPECT_EQ(index->GetUID(), QStringLiteral("ab12"));
    // Brackets are removed together with "UID=". Where that is absent, as in the third dataset,
    // they stay part of the identifier, so "ab12" and "[ab12]" are two different identifiers.
    EXPECT_EQ(ReadIndexAt(DataPath("spectra.unv"), 2)->GetUID(), QStringLiteral("[ab12]"));
}

// A header that parses is spoiled in one place at a time, and each time the read has to fail as a
// whole. The good header is made from a sample that has two faults of its own, a record 6 without
// its last field and a date that is none; both are replaced first, as otherwise each case would
// fail for those reasons and prove nothing.
TEST(UFIndex, HeadersThatFail)
{
    ScopedTimeZone tz("UTC0");
    QTemporaryDir dir;
    // The file of the scan test with its record 6 made whole and a date.
    const QByteArray good = ReadAll(DataPath("badheader.unv"))
                                .replace("NONE         7\n", "NONE         7   3\n")
                                .replace("not a date", "18-Jun-03 10:12:34");
    struct Case {
        const char* what;
        // The text to be replaced and what takes its place. An empty "to" stands for a file that
        // ends at this record.
        QByteArray from, to;
    };
    const Case cases[] = {
        {"record 6 short", "    2    1    1    1 NONE       101   3 NONE         7   3",
         "    2    1    1    1 NONE       101   3 NONE         7"},
        {"record 7 short", "    2    1    1  0.00000E+00  1.00000E+00  0.00000E+00", "    2    1    1  0.0  1.0"},
        {"record 9 short", "   12    0    0    0 Auto                 g^2", "   12    0    0    0 Auto"},
        {"delimiter inside the header", "   12    0    0    0 Auto                 g^2", "    -1"},
        {"file ends in the header", "   12    0    0    0 Auto                 g^2", ""},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        bytes.replace(c.from, c.to);
        // Replacing the line with nothing leaves two newlines in a row. The file is cut after the
        // first of them, so the header ends with a whole line and then the file ends.
        if (c.to.isEmpty())
            bytes.truncate(bytes.indexOf("\n\n") + 1);
        const QString path = dir.filePath(QStringLiteral("h.unv"));
        WriteAll(path, bytes);
        CUFTextFile file;
        file.Open(path);
        // The offset is looked up in the changed bytes, so it stays right whatever a replacement
        // did to the lengths.
        file.Seek(PositionAfterTypeLine(bytes, 0));
        CHALVUFIndex index;
        EXPECT_FALSE(index.ReadHeader(file)) << c.what;
        EXPECT_EQ(index.GetFirstNumber(), -1) << c.what; // ID line 1 is parsed only after success
    }
    // The unchanged header reads.
    const QString path = dir.filePath(QStringLiteral("ok.unv"));
    WriteAll(path, good);
    CUFTextFile file;
    file.Open(path);
    file.Seek(PositionAfterTypeLine(good, 0));
    CHALVUFIndex index;
    EXPECT_TRUE(index.ReadHeader(file));
    EXPECT_EQ(index.GetTime().GetTime(), UtcSeconds(2003, 6, 18, 10, 12, 34));
}

// The time groups the datasets of a measurement: a header whose date no
// form reads fails rather than being kept undated.
TEST(UFIndex, ADateNoFormReadsFailsTheHeader)
{
    ScopedTimeZone tz("UTC0");
    QTemporaryDir dir;
    const QByteArray bytes = ReadAll(DataPath("spectra.unv")).replace("18-Jun-03 10:12:34", "Mittwoch, 18. Juni");
    const QString path = dir.filePath(QStringLiteral("h.unv"));
    WriteAll(path, bytes);
    CUFTextFile file;
    file.Open(path);
    // The index read a dated header first: its time does not stay.
    CHALVUFIndex index;
    // The second dataset is read first. This gives the index a time that the failing read
    // afterwards has to clear; if it stayed, the dataset would be grouped with a measurement it
    // does not belong to.
    file.Seek(PositionAfterTypeLine(bytes, 1));
    ASSERT_TRUE(index.ReadHeader(file));
    EXPECT_EQ(index.GetTime().GetTime(), UtcSeconds(2003, 6, 18, 10, 12, 35));
    CHALVUFIndex undated;
    // The same failing header is read into the index that held a time and into a fresh one. Both
    // must end with a time of 0 and with the ID line that could not be read, which the messages of
    // a scan show to the user. Each pass seeks again, because the read before moved the file on.
    for (CHALVUFIndex* i : {&index, &undated}) {
        file.Seek(PositionAfterTypeLine(bytes, 0));
        EXPECT_FALSE(i->ReadHeader(file));
        EXPECT_EQ(i->GetIdLine(2), QStringLiteral("Mittwoch, 18. Juni"));
        EXPECT_EQ(i->GetTime().GetTime(), 0);
    }
    // The fresh index shows how far the read got: -1 and 0 are the values it was made with, so
    // neither the points nor record 7 were taken.
    EXPECT_EQ(undated.GetFirstNumber(), -1) << "ID line 1 is parsed only after success";
    EXPECT_EQ(undated.GetValueCount(), 0) << "the records after the date are not read";
}

// The encoding is told from the bytes. A lone 0xB2 or 0xFC is not valid UTF-8, so such a text is
// taken as Latin-1; the pairs C2 B2 and C3 BC are valid and give the same two characters. Plain
// ASCII reads the same either way. The unit is part of an axis record and the comment is an ID
// line, so both kinds of header line are covered.
TEST(UFIndex, HeaderTextsThatAreNotUtf8AreLatin1)
{
    ScopedTimeZone tz("UTC0");
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray unit, comment;
        QString expectedUnit, expectedComment;
    };
    const Case cases[] = {
        {"Latin-1", "m/s\xb2", "Kanal f\xfcr Motor", QStringLiteral("m/s\u00b2"), QStringLiteral("Kanal f\u00fcr Motor")},
        {"UTF-8", "m/s\xc2\xb2", "Kanal f\xc3\xbcr Motor", QStringLiteral("m/s\u00b2"), QStringLiteral("Kanal f\u00fcr Motor")},
        {"ASCII", "g^2", "first spectrum", QStringLiteral("g^2"), QStringLiteral("first spectrum")},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = ReadAll(DataPath("spectra.unv"))
                                     .replace("Auto                 g^2", "Auto                 " + c.unit)
                                     .replace("first spectrum", c.comment);
        const QString path = dir.filePath(QStringLiteral("t.unv"));
        WriteAll(path, bytes);
        CUFTextFile file;
        file.Open(path);
        file.Seek(PositionAfterTypeLine(bytes, 0));
        CHALVUFIndex index;
        ASSERT_TRUE(index.ReadHeader(file)) << c.what;
        EXPECT_EQ(index.GetAxis(CUF58Index::AxisOrdinateNumerator).units, c.expectedUnit) << c.what;
        EXPECT_EQ(index.GetIdLine(3), c.expectedComment) << c.what;
    }
}

namespace {

// Record 6 in its fixed columns, 2(I5,I10),2(1X,10A1,I10,I4), as other
// programs write it.
QByteArray FixedRecord6(const char* response, int responseNode, int responseDirection, const char* reference,
                        int referenceNode, int referenceDirection)
{
    char line[128];
    std::snprintf(line, sizeof line, "%5d%10d%5d%10d %-10s%10d%4d %-10s%10d%4d", 12, 1, 1, 0, response, responseNode,
                  responseDirection, reference, referenceNode, referenceDirection);
    return QByteArray(line);
}

// An axis record in its fixed columns, I10,3I5,2(1X,20A1).
QByteArray FixedAxis(int specificType, const char* label, const char* units)
{
    char line[128];
    std::snprintf(line, sizeof line, "%10d%5d%5d%5d %-20s %-20s", specificType, 0, 0, 0, label, units);
    return QByteArray(line);
}

} // namespace

TEST(UFIndex, FixedColumnHeadersKeepNamesWithBlanks)
{
    ScopedTimeZone tz("UTC0");
    QTemporaryDir dir;
    // The first dataset of the sample file with its records 6, 8 and 9 in
    // fixed columns; ID lines 1 and 2 start with a word, so a node of 0 stays
    // 0 unless its entity name starts with a number.
    const QByteArray sample = ReadAll(DataPath("spectra.unv"));
    // Each row gives the three records as written and the fields they must give. The names are
    // kept as UTF-8 bytes and turned into QStrings when compared.
    struct Case {
        const char* what;
        QByteArray record6, record8, record9;
        const char* response;
        int responseNode, responseDirection;
        const char* reference;
        int referenceNode, referenceDirection;
        const char* abscissaLabel;
        const char* ordinateLabel;
        QString ordinateUnits;
    };
    // In the third row both node fields are 0, so the entity names are asked: "P 101" does not
    // start with a number and leaves 0, "7" gives 7. In the last two rows the name with the umlaut
    // has 5 characters but 6 bytes. Padded by bytes it gets 4 blanks; padded by characters it gets
    // 5, and the line is a byte longer. The replace calls add that blank, and both forms must give
    // the same fields.
    const Case cases[] = {
        {"names with blanks", FixedRecord6("Mic 01", 0, 1, "Ref Acc", 0, 3), FixedAxis(18, "Frequency", "Hz"),
         FixedAxis(12, "Response Function", "(1/N)*(m/s\xb2)"), "Mic 01", 0, 1, "Ref Acc", 0, 3, "Frequency",
         "Response Function", QStringLiteral("(1/N)*(m/s\u00b2)")},
        {"names of one word", FixedRecord6("ENG", 33, 2, "NONE", -12, 3), FixedAxis(18, "Frequency", "Hz"),
         FixedAxis(12, "Auto", "g^2"), "ENG", 33, 2, "NONE", -12, 3, "Frequency", "Auto", QStringLiteral("g^2")},
        {"a node in a name, units in UTF-8", FixedRecord6("P 101", 0, 1, "7", 0, 1),
         FixedAxis(18, "Frequency Hz", "Hz"), FixedAxis(12, "Auto", "m/s\xc2\xb2"), "P 101", 0, 1, "7", 7, 1,
         "Frequency Hz", "Auto", QStringLiteral("m/s\u00b2")},
        // UTF-8 names padded by bytes (as C writes them) and by characters.
        {"UTF-8 padded by bytes", FixedRecord6("M\xc3\xbc 01", 4, 1, "NONE", 0, 3), FixedAxis(18, "Frequency", "Hz"),
         FixedAxis(12, "Schalldruck \xc3\xbc", "Pa"), "M\xc3\xbc 01", 4, 1, "NONE", 0, 3, "Frequency",
         "Schalldruck \xc3\xbc", QStringLiteral("Pa")},
        {"UTF-8 padded by characters",
         FixedRecord6("M\xc3\xbc 01", 4, 1, "NONE", 0, 3).replace("M\xc3\xbc 01    ", "M\xc3\xbc 01     "),
         FixedAxis(18, "Frequency", "Hz"),
         FixedAxis(12, "Schalldruck \xc3\xbc", "Pa").replace("\xc3\xbc      ", "\xc3\xbc       "), "M\xc3\xbc 01", 4, 1,
         "NONE", 0, 3, "Frequency", "Schalldruck \xc3\xbc", QStringLiteral("Pa")},
    };
    for (const Case& c : cases) {
        QByteArray bytes = sample;
        bytes.replace("   12    1    1    1 NONE         0   3 NONE         0   3", c.record6)
            .replace("   18    0    0    0 Frequency Hz                   Hz", c.record8)
            .replace("   12    0    0    0 Auto                 g^2", c.record9)
            .replace("101 b X-Eng-5/Y-Cab-2", "Mic b X-Eng-5/Y-Cab-2")
            .replace("7 reference", "reference 7");
        const QString path = dir.filePath(QStringLiteral("f.unv"));
        WriteAll(path, bytes);
        const auto index = ReadIndexAt(path, 0);
        EXPECT_EQ(index->GetFunctionType(), 12) << c.what;
        // Names are expected whole, with their inner blank and without the padding. Read by words,
        // "Mic 01" would give "Mic" and push 1 into the node.
        EXPECT_EQ(index->GetResponseEntity(), QString::fromUtf8(c.response)) << c.what;
        EXPECT_EQ(index->GetResponseNode(), c.responseNode) << c.what;
        EXPECT_EQ(index->GetResponseDirection(), c.responseDirection) << c.what;
        EXPECT_EQ(index->GetReferenceEntity(), QString::fromUtf8(c.reference)) << c.what;
        EXPECT_EQ(index->GetReferenceNode(), c.referenceNode) << c.what;
        EXPECT_EQ(index->GetReferenceDirection(), c.referenceDirection) << c.what;
        EXPECT_EQ(index->GetAxis(CUF58Index::AxisAbscissa).specificType, 18) << c.what;
        EXPECT_EQ(index->GetAxis(CUF58Index::AxisAbscissa).label, QString::fromLatin1(c.abscissaLabel)) << c.what;
        EXPECT_EQ(index->GetAxis(CUF58Index::AxisAbscissa).units, QStringLiteral("Hz")) << c.what;
        EXPECT_EQ(index->GetAxis(CUF58Index::AxisOrdinateNumerator).specificType, 12) << c.what;
        EXPECT_EQ(index->GetAxis(CUF58Index::AxisOrdinateNumerator).label, QString::fromUtf8(c.ordinateLabel))
            << c.what;
        EXPECT_EQ(index->GetAxis(CUF58Index::AxisOrdinateNumerator).units, c.ordinateUnits) << c.what;
        // The word-form records around them read as before.
        EXPECT_EQ(index->GetValueCount(), 8) << c.what;
        EXPECT_DOUBLE_EQ(index->GetAbscissaIncrement(), 1.25) << c.what;
        EXPECT_EQ(index->GetAxis(CUF58Index::AxisZ).label, QStringLiteral("NONE")) << c.what;
        EXPECT_EQ(index->GetFirstName(), QStringLiteral("Eng")) << c.what;
    }
}

TEST(UFIndex, LinesNotInTheFixedColumnsAreReadWordByWord)
{
    ScopedTimeZone tz("UTC0");
    QTemporaryDir dir;
    const QByteArray sample = ReadAll(DataPath("spectra.unv"));
    // Each line breaks the fixed layout in one place; read word by word, a
    // name of two words pushes the fields along as it always did.
    struct Case {
        const char* what;
        QByteArray record6;
        const char* response;
        int responseNode, responseDirection;
    };
    // In each row the name breaks in two and its second half, "01", is read as the node 1; the
    // node's own value then lands in the direction. The last row shows this with a node of 5: the
    // direction becomes 5. In the second row an X fills the blank at offset 30, directly after the
    // four integers, and so becomes part of the name.
    const Case cases[] = {
        {"integer fields of five columns", "   12    1    1    1 Mic 01         0   1 NONE         0   3", "Mic", 1, 0},
        {"the separating column taken", FixedRecord6("Mic 01", 0, 1, "NONE", 0, 3).replace(30, 1, "X"), "XMic", 1,
         0},
        {"one column short", FixedRecord6("Mic 01", 5, 1, "NONE", 0, 3).mid(1), "Mic", 1, 5},
    };
    for (const Case& c : cases) {
        QByteArray bytes = sample;
        bytes.replace("   12    1    1    1 NONE         0   3 NONE         0   3", c.record6);
        const QString path = dir.filePath(QStringLiteral("w.unv"));
        WriteAll(path, bytes);
        CUFTextFile file;
        file.Open(path);
        file.Seek(PositionAfterTypeLine(bytes, 0));
        CHALVUFIndex index;
        // Such a header is still accepted: falling back to words is no error, so the fields are
        // compared as they fall.
        ASSERT_TRUE(index.ReadHeader(file)) << c.what;
        EXPECT_EQ(index.GetResponseEntity(), QString::fromLatin1(c.response)) << c.what;
        EXPECT_EQ(index.GetResponseNode(), c.responseNode) << c.what;
        EXPECT_EQ(index.GetResponseDirection(), c.responseDirection) << c.what;
    }
}

TEST(UFIndex, PointTextsOfIdLine1)
{
    struct Case {
        const char* idLine1;
        const char* firstName;
        int firstNumber;
        const char* secondName;
        int secondNumber;
    };
    // The point text is what follows the first two blank-separated fields. A "/" divides it into
    // two points; without one, the single point serves as both. Each point is split into prefix,
    // name and number, or name and number if there are two parts. The number is stored less 1, so
    // "Door-12" gives 11, and a text without digits, or no number at all, gives -1.
    const Case cases[] = {
        {"Auto Spectrum Engine-3", "Engine", 2, "Engine", 2},
        {"a b X-Eng-5/Y-Cab-2", "Eng", 4, "Cab", 1},
        {"Gain 1.0 Floor-3/Door-12", "Floor", 2, "Door", 11},
        {"A B Z:Floor-3", "Floor", 2, "Floor", 2},
        {"A B Floor", "Floor", -1, "Floor", -1},
        {"A B Floor_3_x_4", "3", -1, "3", -1},   // three parts: prefix Floor, name 3, number x
        {"A B Eng-5-", "Eng", 4, "Eng", 4},      // the third part empty: name and number
        {"A B X-Eng-", "X", -1, "X", -1},        // likewise: name X, number text Eng
        {"a b Eng-5-/Cab-2-", "Eng", 4, "Cab", 1},
        {"A B /Eng-5", "/Eng", 4, "/Eng", 4},    // "/" first: the whole text is one point
        {"A  Eng-5", "Eng", 4, "Eng", 4},        // two blanks make an empty field
        {"Engine-3", "", -1, "", -1},            // no point text after two fields
    };
    for (const Case& c : cases) {
        // A new index for each row, so that a name or number from the row before cannot stand in
        // for one that was not set.
        CHALVUFIndex index;
        index.ParseIdLine1(QString::fromLatin1(c.idLine1));
        EXPECT_EQ(index.GetFirstName(), QString::fromLatin1(c.firstName)) << c.idLine1;
        EXPECT_EQ(index.GetFirstNumber(), c.firstNumber) << c.idLine1;
        EXPECT_EQ(index.GetSecondName(), QString::fromLatin1(c.secondName)) << c.idLine1;
        EXPECT_EQ(index.GetSecondNumber(), c.secondNumber) << c.idLine1;
    }
    // Parts are cut to 255 characters.
    CHALVUFIndex index;
    // The text after the two fields has 302 characters. It is cut to 255 before it is split, so
    // the "-2" is already gone and the name consists of the letter N alone.
    index.ParseIdLine1(QStringLiteral("a b ") + QString(300, u'N') + QStringLiteral("-2"));
    EXPECT_EQ(index.GetFirstName(), QString(255, u'N')); // the point text itself is cut to 255
    QString prefix, name, number;
    // SplitPointText cuts each part on its own: the prefix and the number lose 45 characters each,
    // and the short name between them comes through whole.
    SplitPointText(QString(300, u'P') + QStringLiteral("-Eng-") + QString(300, u'7'), prefix, name, number);
    EXPECT_EQ(prefix.size(), 255);
    EXPECT_EQ(name, QStringLiteral("Eng"));
    EXPECT_EQ(number.size(), 255);
}

TEST(UFIndex, IdentifierOfIdLine2)
{
    // With "UID=" the identifier is what follows it, without the closing brackets, whether there
    // are none, one pair or two around it. Without it the line is kept as it stands, brackets
    // included. An empty line gives an empty identifier.
    const std::pair<const char*, const char*> cases[] = {
        {"[UID=ab12]", "ab12"}, {"[ab12]", "[ab12]"}, {"UID=x", "x"}, {"[[UID=q]]", "q"}, {"[Point 7]", "[Point 7]"}, {"", ""}};
    for (const auto& [line, uid] : cases) {
        CHALVUFIndex index;
        index.ParseIdLine2(QString::fromLatin1(line));
        EXPECT_EQ(index.GetUID(), QString::fromLatin1(uid)) << line;
    }
}

namespace {

// The archive bytes of an index with known fields, written out by hand.
Bytes IndexBytes(const char* path, std::int32_t position, std::int32_t time)
{
    // The order of these fields is the stored format: files saved earlier depend on it, so a
    // member may not be moved or widened without care. Some of it is not what one would expect:
    // the increment 1.25 comes before the minimum 0.0, and the second point, "Cab" with 1, before
    // the first, "Eng" with 4. Position and time take 32 bits each, the directions and the spacing
    // one byte.
    Bytes b;
    b.u8(1).i32(58).str(path).i32(position);
    b.u8(1).str("101 b X-Eng-5/Y-Cab-2").str("7 reference").str("18-Jun-03 10:12:34").str("first spectrum").str("NONE");
    b.i32(time).i32(12).str("NONE").i32(101).u8(3).str("NONE").i32(7).u8(3);
    b.i32(2).i32(8).u8(1).f64(1.25).f64(0.0).f64(3000.0);
    b.i32(18).str("Frequency").str("Hz");
    b.i32(12).str("Auto").str("g^2");
    b.i32(0).str("NONE").str("NONE");
    b.i32(0).str("NONE").str("NONE");
    b.u8(1).str("7 reference").str("Cab").i32(1).str("Eng").i32(4);
    return b;
}

} // namespace

TEST(UFIndex, ArchiveFormOfTheIndexAndTheDataBlock)
{
    ScopedTimeZone tz("UTC0");
    const QString path = DataPath("spectra.unv");
    const QByteArray pathBytes = path.toUtf8();
    const auto index = ReadIndexAt(path, 0);
    // Position and time are narrowed to 32 bits because the archive holds them so; both fit for
    // this small file and a date in 2003.
    const auto position = static_cast<std::int32_t>(PositionAfterTypeLine(ReadAll(path), 0));
    const auto time = static_cast<std::int32_t>(UtcSeconds(2003, 6, 18, 10, 12, 34));
    const Bytes indexBytes = IndexBytes(pathBytes.constData(), position, time);

    // The bytes are compared with those written out by hand, not read back by the same code. A
    // change made to storing and loading alike would pass a round trip and still make older files
    // unreadable.
    EXPECT_EQ(testing_support::Store([&](CArchive& ar) { index->Serialize(ar); }), indexBytes.data());

    CHALVFreqData block;
    block.SetIndex(*index);
    // A block writes two bytes, then a 32-bit flag that says whether an index follows, and then
    // the index as an object, with its class name in front since this is the first of its class in
    // the archive.
    const QByteArray blockBytes = Bytes().u8(1).u8(1).i32(1).newClass(1, "CHALVUFIndex").raw(indexBytes.data());
    EXPECT_EQ(testing_support::Store([&](CArchive& ar) { block.Serialize(ar); }), blockBytes);

    CHALVFreqData loaded;
    // The second half of the check: the hand-made bytes are loaded into an empty block and the
    // fields compared one by one, among them the two pairs whose order in the archive is easily
    // confused.
    testing_support::Load(blockBytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    ASSERT_NE(loaded.GetIndex(), nullptr);
    const CHALVUFIndex& got = *loaded.GetIndex();
    EXPECT_EQ(got.GetFilePath(), path);
    EXPECT_EQ(got.GetPosition(), position);
    EXPECT_EQ(got.GetTime().GetTime(), time);
    EXPECT_EQ(got.GetResponseNode(), 101);
    EXPECT_EQ(got.GetReferenceDirection(), 3);
    EXPECT_DOUBLE_EQ(got.GetAbscissaIncrement(), 1.25);
    EXPECT_DOUBLE_EQ(got.GetZAxisValue(), 3000.0);
    EXPECT_EQ(got.GetAxis(CUF58Index::AxisOrdinateNumerator).units, QStringLiteral("g^2"));
    EXPECT_EQ(got.GetFirstName(), QStringLiteral("Eng"));
    EXPECT_EQ(got.GetSecondNumber(), 1);
    EXPECT_EQ(got.GetUID(), QStringLiteral("7 reference"));

    // Without an index only the flag is written.
    CHALVRpmData empty;
    EXPECT_EQ(testing_support::Store([&](CArchive& ar) { empty.Serialize(ar); }),
              QByteArray(Bytes().u8(1).u8(1).i32(0)));
}

// The archive has 32 bits for the position. 2^31 = 2147483648 is the first value that does not fit
// and would come back negative; storing it has to throw and not cut it. 2^31 - 1 is the last that
// is stored. The shift is done on a qint64, as 1 << 31 does not fit a signed int.
TEST(UFIndex, APositionBeyond2GBIsRefusedWhenStored)
{
    CHALVUFIndex index;
    index.SetPosition(qint64(1) << 31);
    try {
        testing_support::Store([&](CArchive& ar) { index.Serialize(ar); });
        // Reached if storing did not throw; it fails the test at once, since the handler below
        // would never run.
        FAIL() << "stored";
    } catch (const CArchiveException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("beyond 2 GB"))) << e.Message().toStdString();
    }
    index.SetPosition((qint64(1) << 31) - 1);
    EXPECT_NO_THROW(testing_support::Store([&](CArchive& ar) { index.Serialize(ar); }));
}

// A path may have been stored on another system than the one that reads it, so both "/" and "\"
// end a folder whatever the platform. In the second path they are mixed, and the last of either
// kind counts.
TEST(UFIndex, FileNameIsSplitOnBothSeparators)
{
    CHALVUFIndex index;
    index.SetFilePath(QStringLiteral("C:\\data\\run 1\\spectra.unv"));
    EXPECT_EQ(index.GetFileName(), QStringLiteral("spectra.unv"));
    index.SetFilePath(QStringLiteral("/home/a\\b/c.unv"));
    EXPECT_EQ(index.GetFileName(), QStringLiteral("c.unv"));
}

// ---------------------------------------------------------------------------
// Data blocks.

class UFDataTest : public ::testing::Test {
protected:
    // Fixes the zone for each test of the fixture, since the headers are read again when the
    // values are loaded and their dates are part of that.
    ScopedTimeZone m_tz{"UTC0"};
    // Stands in for the user interface and records the messages shown. The tests use it to prove
    // that the reader shows none itself but hands its reasons back as a status.
    testing_support::TestEnvironment m_env;

    // Makes a block that knows where its dataset lies but holds no values yet. The dataset is
    // counted from 0 among the datasets 58 of the file.
    std::unique_ptr<CHALVFreqData> Block(const char* file, int dataset)
    {
        auto block = std::make_unique<CHALVFreqData>();
        block->SetIndex(*ReadIndexAt(DataPath(file), dataset));
        return block;
    }
    // The folder given to Load. A block looks there for the file named in its index and does not
    // use the index's own folder, so data that was moved along with its project can still be
    // found.
    QString Folder() const { return testing_support::TestDataPath("/uff"); }
};

TEST_F(UFDataTest, RealValuesWithFortranExponentsAndOptions)
{
    auto block = Block("spectra.unv", 0);
    TAG_UFREADOPTIONS options;
    ASSERT_TRUE(block->Load(Folder(), &options).ok());
    EXPECT_EQ(block->GetValues(), Real({1, 2, 3, 4, 5, 6, 7, 8}));
    // The frequency is not stored with the values; it follows from the header: minimum 0 plus 3
    // times the increment 1.25 gives 3.75.
    EXPECT_DOUBLE_EQ(block->GetFrequency(3), 3.75);

    // Without this the block would keep the values it already holds, and the options set below
    // would have no effect.
    options.reload = 1;
    options.gToSI = 1;
    options.squareRoot = 1;
    options.reverse = 1; // no effect on real values
    ASSERT_TRUE(block->Load(Folder(), &options).ok());
    ASSERT_EQ(block->GetValues().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // The factor is applied before the root: the first value is sqrt(1 * 9.80665), about 3.13,
        // and not 9.80665 times the root of 1.
        EXPECT_DOUBLE_EQ(block->GetValues()[static_cast<std::size_t>(i)].real(), std::sqrt((i + 1) * 9.80665));
        EXPECT_EQ(block->GetValues()[static_cast<std::size_t>(i)].imag(), 0.0);
    }
}

TEST_F(UFDataTest, ComplexValuesOverThreeLines)
{
    auto block = Block("spectra.unv", 1);
    TAG_UFREADOPTIONS options;
    ASSERT_TRUE(block->Load(Folder(), &options).ok());
    // Seven complex values are 14 numbers: three pairs on each of the first two lines and one pair
    // on the third. The count in the header decides where to stop, not the end of the line.
    const std::vector<std::complex<double>> expected = {{1, -2}, {3, 4}, {-5, -6}, {7, 8}, {9, -10}, {11, 12}, {13, -14}};
    EXPECT_EQ(block->GetValues(), expected); // the last two pairs of line 3 are not values
    EXPECT_DOUBLE_EQ(block->GetFrequency(2), 3.0);

    options.reload = 1;
    // Reversing changes the sign of the imaginary part. The factor is applied to both parts, so
    // (1, -2) becomes (9.80665, 19.6133).
    options.reverse = 1;
    options.gToSI = 1;
    ASSERT_TRUE(block->Load(Folder(), &options).ok());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(block->GetValues()[i].real(), expected[i].real() * 9.80665);
        EXPECT_DOUBLE_EQ(block->GetValues()[i].imag(), -expected[i].imag() * 9.80665);
    }

    // Reload and square root are set; the sign and the unit stay as in the file.
    options = TAG_UFREADOPTIONS{1, 0, 0, 1};
    ASSERT_TRUE(block->Load(Folder(), &options).ok());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::complex<double> z = block->GetValues()[i];
        // A complex number has two roots, and the one with a real part of 0 or more is expected.
        // Squaring it must give the value of the file back, which is checked within a tolerance
        // because root and square both round.
        EXPECT_GE(z.real(), 0.0);
        EXPECT_NEAR(std::abs(z * z - expected[i]), 0.0, 1e-12);
    }
}

// The file holds 50 and 85 with the unit "%"; the block gives them as fractions, 0.5 and 0.85. The
// second half of the test changes the unit to another word and expects the numbers as written.
TEST_F(UFDataTest, CoherenceInPercent)
{
    auto block = Block("spectra.unv", 2);
    TAG_UFREADOPTIONS options;
    ASSERT_TRUE(block->Load(Folder(), &options).ok());
    EXPECT_EQ(block->GetValues(), Real({0.5, 0.85}));

    // Another units label, or another function type, keeps the values.
    QTemporaryDir dir;
    QByteArray bytes = ReadAll(DataPath("spectra.unv"));
    bytes.replace("Coherence            %", "Coherence            ratio");
    WriteAll(dir.filePath(QStringLiteral("spectra.unv")), bytes);
    // The changed file is offered to the block that already has values. They stay as they were,
    // which shows that without reload the file is not read at all.
    ASSERT_TRUE(block->Load(dir.path(), &options).ok()); // values held: nothing is read
    EXPECT_EQ(block->GetValues(), Real({0.5, 0.85}));
    options.reload = 1;
    // A fresh block with an index read from the changed file: the unit label is taken from the
    // header, so it has to be read anew for the conversion to be left out.
    auto other = std::make_unique<CHALVFreqData>();
    other->SetIndex(*ReadIndexAt(dir.filePath(QStringLiteral("spectra.unv")), 2));
    ASSERT_TRUE(other->Load(dir.path(), &options).ok());
    EXPECT_EQ(other->GetValues(), Real({50, 85}));
}

TEST_F(UFDataTest, DoublePrecisionFormsAreRefused)
{
    for (int dataset : {0, 1}) {
        // The record of messages is emptied for each dataset, so that a message shown for one is
        // not counted for the other.
        m_env.ui().Clear();
        auto block = Block("unsupported.unv", dataset);
        TAG_UFREADOPTIONS options;
        const CoreStatus status = block->Load(Folder(), &options);
        EXPECT_FALSE(block->HasValues());
        EXPECT_TRUE(m_env.ui().Calls().empty()) << "the reader showed a message itself";
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.Text(), QStringLiteral("Unsupported data form of universal file."));
        // The caller asks for a box with Yes and No, and the status answers with OK: there is
        // nothing to choose when a form cannot be read, and the status settles this itself.
        EXPECT_EQ(status.BoxType(MB_YESNO), UINT(MB_OK)) << "an OK box whatever the caller shows";
    }
}

// A spectrum written over an uneven abscissa (record 7 spacing 0) holds
// (abscissa, value) pairs: it is refused like other forms that cannot be
// read, never taken for a spectrum of abscissas and values.
TEST_F(UFDataTest, AnUnevenAbscissaIsRefusedAsASpectrum)
{
    QTemporaryDir dir;
    QByteArray bytes = ReadAll(DataPath("spectra.unv"));
    // Record 7 now promises 4 values at spacing 0, and the lines below it hold four pairs, 10 with
    // 0.001, 20 with 0.002 and so on. The number of values on the lines is right for that form, so
    // the refusal must come from the spacing and not from a count that does not match.
    bytes.replace("    2    8    1  0.00000E+00  1.25000E+00  3.00000E+03\n", "    2    4    0  0.00000E+00  0.00000E+00  3.00000E+03\n");
    bytes.replace("  1.00000E+00  2.00000E+00  3.00000E+00  4.00000E+00  5.00000E+00  6.00000E+00\n  7.00000D+00 +8.0E+00\n",
                  "  1.00000E+01  1.00000E-03  2.00000E+01  2.00000E-03  4.00000E+01  3.00000E-03\n  8.00000E+01  4.00000E-03\n");
    const QString path = dir.filePath(QStringLiteral("spectra.unv"));
    WriteAll(path, bytes);
    auto block = std::make_unique<CHALVFreqData>();
    block->SetIndex(*ReadIndexAt(path, 0));
    // Makes sure that the first replacement found its text; otherwise the test would load the
    // unchanged spectrum.
    ASSERT_EQ(block->GetIndex()->GetAbscissaSpacing(), 0);
    TAG_UFREADOPTIONS options;
    const CoreStatus status = block->Load(dir.path(), &options);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(block->HasValues());
    EXPECT_TRUE(m_env.ui().Calls().empty()) << "the reader showed a message itself";
    EXPECT_EQ(status.Text(), QStringLiteral("Unsupported data form of universal file."));
}

TEST_F(UFDataTest, AShortDatasetFailsWithoutReadingTheNextOne)
{
    // The limit for reading is the dataset's closing delimiter, not the count in its header. If
    // reading went on to find the three missing values, it would take numbers from the dataset
    // that follows.
    auto block = Block("truncated.unv", 0); // ten values promised, seven present
    TAG_UFREADOPTIONS options;
    EXPECT_FALSE(block->Load(Folder(), &options).ok());
    EXPECT_FALSE(block->HasValues());
    // A failed read leaves no values behind, so a later load without reload
    // reads again and fails again rather than reporting stale values.
    EXPECT_FALSE(block->Load(Folder(), &options).ok());
    EXPECT_TRUE(m_env.ui().Calls().empty());

    // The dataset after it reads on its own.
    auto next = Block("truncated.unv", 1);
    ASSERT_TRUE(next->Load(Folder(), &options).ok());
    EXPECT_EQ(next->GetValues(), Real({8, 9, 10}));
}

TEST_F(UFDataTest, AFailedReloadClearsHeldValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spectra.unv"));
    // Worked on as a copy, since the test deletes the file.
    QFile::copy(DataPath("spectra.unv"), path);
    auto block = std::make_unique<CHALVFreqData>();
    block->SetIndex(*ReadIndexAt(path, 0));
    TAG_UFREADOPTIONS options;
    ASSERT_TRUE(block->Load(dir.path(), &options).ok());

    // Held values are kept without reload, even when the file is gone.
    ASSERT_TRUE(QFile::remove(path));
    // The load succeeds with no file there, so held values are returned before anything is opened.
    EXPECT_TRUE(block->Load(dir.path(), &options).ok());
    EXPECT_EQ(block->GetValues().size(), 8u);

    // A reload that fails leaves nothing that a later load could take as read.
    options.reload = 1;
    // The old values have to be cleared before or on the failed read. Otherwise the next load
    // without reload would find values, report success and pass them off as those of the file. The
    // last load of this test checks just that.
    EXPECT_FALSE(block->Load(dir.path(), &options).ok());
    EXPECT_FALSE(block->HasValues());
    options.reload = 0;
    EXPECT_FALSE(block->Load(dir.path(), &options).ok());
}

TEST_F(UFDataTest, MalformedValueLinesAndBadPositions)
{
    QTemporaryDir dir;
    const QByteArray good = ReadAll(DataPath("spectra.unv"));
    // The third line of values of the second dataset: one pair that counts and two that do not. It
    // is used to cut a pair in half and to end the file in front of it.
    const QByteArray line3 = "  1.30000E+01 -1.40000E+01  9.90000E+01  9.90000E+01  9.90000E+01  9.90000E+01\n";
    struct Case {
        const char* what;
        int dataset;
        // An edit works on its own copy of the file's bytes, so the cases do not build on each
        // other.
        std::function<void(QByteArray&)> edit;
    };
    const Case cases[] = {
        {"a field that is no number", 0,
         [](QByteArray& b) { b.replace("  7.00000D+00 +8.0E+00", "  7.00000D+00 eight"); }},
        {"half a pair", 1, [&](QByteArray& b) { b.replace(line3, "  1.30000E+01\n"); }},
        // The closing delimiter comes before the ninth value: nothing of the
        // next dataset is read.
        {"count larger than the values", 0,
         [](QByteArray& b) { b.replace("    2    8    1  0.00000E+00", "    2    9    1  0.00000E+00"); }},
        {"the file ends inside the values", 1, [&](QByteArray& b) { b.truncate(b.indexOf(line3)); }},
        {"a negative count", 0,
         [](QByteArray& b) { b.replace("    2    8    1  0.00000E+00", "    2   -8    1  0.00000E+00"); }},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        c.edit(bytes);
        // A replacement that does not find its text changes nothing and reports nothing. This
        // stops the case in that event, since the unchanged file would load and the reason for it
        // would be hard to see.
        ASSERT_NE(bytes, good) << c.what;
        const QString path = dir.filePath(QStringLiteral("spectra.unv"));
        WriteAll(path, bytes);
        auto block = std::make_unique<CHALVFreqData>();
        // The header is read anew from the changed file, so the index fits what is there and the
        // failure comes from the values, not from a header that differs from the scanned one.
        block->SetIndex(*ReadIndexAt(path, c.dataset));
        TAG_UFREADOPTIONS options;
        // Why: the dataset's position and the file.
        const CoreStatus loaded = block->Load(dir.path(), &options);
        EXPECT_FALSE(loaded.ok()) << c.what;
        EXPECT_EQ(loaded.Text(), QStringLiteral("The values of the dataset at byte %1 of the universal file %2 could not be read.")
                                     .arg(block->GetIndex()->GetPosition())
                                     .arg(path))
            << c.what;
        EXPECT_FALSE(block->HasValues()) << c.what;
    }

    // A position outside the file, or one where the dataset ends in its header.
    auto block = Block("spectra.unv", 0);
    CHALVUFIndex index = *block->GetIndex();
    TAG_UFREADOPTIONS options;
    // A negative position, one far behind the end (2^40), and one that points at a line of values.
    // From the last, the lines read as a header run into the closing delimiter before there are
    // enough of them. Each is the kind of position an index from an older or damaged archive may
    // hold.
    for (qint64 position : {qint64(-5), qint64(1) << 40, qint64(good.indexOf("  1.00000E+00-2.0"))}) {
        index.SetPosition(position);
        block->SetIndex(index);
        EXPECT_FALSE(block->Load(Folder(), &options).ok()) << position;
    }
    // A block without an index fails with a status that has no message: the caller learns that
    // there are no values, and the user sees nothing.
    const CoreStatus noIndex = CHALVFreqData().Load(Folder(), &options);
    EXPECT_FALSE(noIndex.ok());
    EXPECT_EQ(noIndex.id(), 0u) << "nothing to tell";
    // A file that is not there is named.
    auto gone = Block("spectra.unv", 0);
    // The path in the message is put together from the folder given and the file name of the
    // index, so it names the place that was searched and not the one where the file was scanned.
    const CoreStatus missing = gone->Load(QDir(Folder()).filePath(QStringLiteral("nowhere")), &options);
    EXPECT_EQ(missing.Text(), QStringLiteral("The universal file %1 could not be read.")
                                  .arg(QDir(QDir(Folder()).filePath(QStringLiteral("nowhere"))).filePath(QStringLiteral("spectra.unv"))));
}

// The header at a dataset's position is checked against the one scanned
// before its values are read: any byte of any of its eleven lines changed,
// a blank more, or a line break moved, and the values are not read.
TEST_F(UFDataTest, AHeaderChangedInAnyLineSinceTheScanIsTold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spectra.unv"));
    const QByteArray good = ReadAll(DataPath("spectra.unv"));
    const qint64 start = PositionAfterTypeLine(good, 0);
    // The offsets of the header's eleven lines, found here by their breaks.
    std::vector<qint64> lineStarts{start};
    for (int i = 0; i < 11; ++i)
        lineStarts.push_back(good.indexOf('\n', lineStarts.back()) + 1);
    // Checks the offsets against a known line, so that a sample with another layout fails here and
    // not in one of the 33 cases below.
    ASSERT_EQ(good.mid(lineStarts[10], 6), QByteArray("    0 ")) << "the fourth axis record";

    WriteAll(path, good);
    CHALVFreqData block;
    block.SetIndex(*ReadIndexAt(path, 0));
    ASSERT_EQ(block.GetIndex()->GetPosition(), start);
    TAG_UFREADOPTIONS options;
    // The block holds values after the first load. Without reload it would return them each time
    // and not look at the file.
    options.reload = 1;
    ASSERT_TRUE(block.Load(dir.path(), &options).ok()) << "the file as scanned";

    const QString changed = QStringLiteral("The universal file %1 has changed since it was scanned: the dataset at "
                                           "byte %2 is not the one found there. Import the file again.")
                                .arg(path)
                                .arg(start);
    const QString notRead =
        QStringLiteral("The values of the dataset at byte %1 of the universal file %2 could not be read.").arg(start).arg(path);
    for (int line = 0; line < 11; ++line) {
        const qint64 end = lineStarts[static_cast<std::size_t>(line) + 1] - 1;
        QByteArray other = good;
        // The line's last byte, "x" in its place ("y" in place of an "x").
        char& c = other[end - 1];
        c = c == 'x' ? 'y' : 'x';
        QByteArray blank = good;
        // A blank at the end of a line changes no field that is read from it. It is still a change
        // of the header, and the comparison must not be made on the parsed fields alone.
        blank.insert(end, ' ');
        // The first byte of the next line moved to the end of this one.
        QByteArray moved = good;
        // The newline and the byte after it change places: "ab", "cd" becomes "abc", "d". The
        // characters of the two lines together are the same, so this is noticed if the ends of the
        // lines count in the comparison.
        std::swap(moved[end], moved[end + 1]);
        for (const auto& [what, bytes] : {std::pair{"one byte", other}, std::pair{"a blank more", blank},
                                          std::pair{"a line break moved", moved}}) {
            SCOPED_TRACE(std::string(what) + " in line " + std::to_string(line + 1));
            ASSERT_NE(bytes, good);
            WriteAll(path, bytes);
            // Told as changed, or as not read where the header no longer
            // parses (a time that is no time).
            const CoreStatus loaded = block.Load(dir.path(), &options);
            EXPECT_FALSE(loaded.ok());
            // Two reasons are allowed because the header is parsed as well as compared. A changed
            // last digit of the time, for instance, gives a time that cannot be read, and then the
            // second text is told. In both cases no values are left in the block.
            EXPECT_TRUE(loaded.Text() == changed || loaded.Text() == notRead) << loaded.Text().toStdString();
            EXPECT_FALSE(block.HasValues());
        }
    }
    WriteAll(path, good);
    // With the old bytes back the same block loads again, so a refusal is not remembered: each
    // load judges the file as it finds it.
    EXPECT_TRUE(block.Load(dir.path(), &options).ok()) << "the file as scanned again";
    EXPECT_EQ(block.GetValues().size(), 8u);
}

TEST_F(UFDataTest, CrLfLinesAndAWindowsPathReadTheSame)
{
    QTemporaryDir dir;
    QByteArray bytes = ReadAll(DataPath("spectra.unv"));
    bytes.replace("\n", "\r\n");
    WriteAll(dir.filePath(QStringLiteral("spectra.unv")), bytes);
    CUFScanner scanner;
    // The file is scanned anew because each CR shifts the offsets after it; the positions found in
    // the file with plain newlines would not fit.
    ASSERT_TRUE(scanner.ScanFile(dir.filePath(QStringLiteral("spectra.unv"))).ok());
    ASSERT_EQ(scanner.GetIndexes().size(), 3u);
    CHALVUFIndex index = *scanner.GetIndexes()[1];
    EXPECT_EQ(index.GetIdLine(1), QStringLiteral("[UID=ab12]")); // no "\r" left in the text
    EXPECT_EQ(index.GetAxis(CUF58Index::AxisOrdinateNumerator).units, QStringLiteral("m/s"));
    // The index now holds a path of another system. Loading works because the file name is split
    // off at the backslash and looked up in the folder given.
    index.SetFilePath(QStringLiteral("D:\\measurements\\run\\spectra.unv"));
    CHALVFreqData block;
    block.SetIndex(index);
    TAG_UFREADOPTIONS options;
    ASSERT_TRUE(block.Load(dir.path(), &options).ok());
    EXPECT_EQ(block.GetValues().size(), 7u);
    EXPECT_EQ(block.GetValues()[6], std::complex<double>(13, -14));
}

TEST_F(UFDataTest, ValuesOverAnUnevenAbscissa)
{
    CHALVRpmData block;
    block.SetIndex(*ReadIndexAt(DataPath("rpm.unv"), 0));
    // The three options after reload are set. Two show in the values below, the factor and the
    // changed sign of the imaginary part; the RPM values take neither.
    TAG_UFREADOPTIONS options{0, 1, 1, 1}; // square root is not used here
    ASSERT_TRUE(block.Load(Folder(), &options).ok());
    EXPECT_EQ(block.GetRpmValues(), (std::vector<double>{1000, 1500, 2000}));
    const std::vector<std::complex<double>> expected = {{1, 2}, {3, -4}, {5, 6}};
    ASSERT_EQ(block.GetValues().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(block.GetValues()[i].real(), expected[i].real() * 9.80665);
        EXPECT_DOUBLE_EQ(block.GetValues()[i].imag(), -expected[i].imag() * 9.80665);
    }
}

// ---------------------------------------------------------------------------
// The spectra an import keeps.

TEST_F(UFDataTest, DatasetsReadThroughOneOpenFileInAnyOrderAndAcrossFiles)
{
    TAG_UFREADOPTIONS options;
    // One file object is handed to each load, which leaves it open for the next. Loading many
    // spectra of one file this way saves opening it each time; the object may move in any
    // direction and between files.
    CUFTextFile file;
    auto complex = Block("spectra.unv", 1);
    auto real = Block("spectra.unv", 0);
    ASSERT_TRUE(complex->Load(Folder(), &options, file).ok());
    EXPECT_EQ(complex->GetValues().size(), 7u);
    EXPECT_EQ(complex->GetValues()[2], std::complex<double>(-5, -6));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.GetOpenPath().endsWith(QStringLiteral("/spectra.unv")));
    // Back to the first dataset of the same file.
    ASSERT_TRUE(real->Load(Folder(), &options, file).ok());
    EXPECT_EQ(real->GetValues(), Real({1, 2, 3, 4, 5, 6, 7, 8}));
    // Another file takes the place of the first.
    auto next = Block("truncated.unv", 1);
    ASSERT_TRUE(next->Load(Folder(), &options, file).ok());
    EXPECT_EQ(next->GetValues(), Real({8, 9, 10}));
    EXPECT_TRUE(file.GetOpenPath().endsWith(QStringLiteral("/truncated.unv")));
    // A dataset that fails closes the file; the next load opens it again.
    auto shortOne = Block("truncated.unv", 0);
    EXPECT_FALSE(shortOne->Load(Folder(), &options, file).ok());
    EXPECT_FALSE(shortOne->HasValues());
    EXPECT_FALSE(file.IsOpen());
    // "next" still holds its values from above. With reload they are read from the file once more,
    // which proves that the closed file is opened again.
    options.reload = 1;
    ASSERT_TRUE(next->Load(Folder(), &options, file).ok());
    EXPECT_EQ(next->GetValues(), Real({8, 9, 10}));
}

TEST_F(UFDataTest, DatasetsFarApartInOneOpenFileReadTheirOwnValues)
{
    // Twelve datasets of 3201 lines (about 42 KB each), read back and forth
    // through one file: most lie outside the bytes read before. Line 80
    // holds 1 + 0.5 per 1000 RPM, every other line 0.
    QTemporaryDir dir;
    ufgen::RunUp run;
    run.lineCount = 3201;
    run.increment = 1.25;
    for (int k = 0; k < 12; ++k)
        run.rpms.push_back(1000.0 + 500.0 * k);
    ufgen::Point point;
    point.subsystem = QStringLiteral("Cabin");
    point.shortName = QStringLiteral("C");
    point.node = 5;
    point.cavity = true;
    point.lines = {{80, 1.0, 0.5}};
    run.points = {point};
    const QString path = dir.filePath(QStringLiteral("far.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(path, run).ok());
    CUFScanner scanner;
    // An empty callback takes the place of the default, which asks the progress display for a
    // cancel; this scan is not followed by anyone.
    scanner.SetPositionCallback({});
    ASSERT_TRUE(scanner.ScanFile(path).ok());
    ASSERT_EQ(scanner.GetIndexes().size(), 12u);
    TAG_UFREADOPTIONS options;
    CUFTextFile file;
    // The order jumps from end to end and also takes neighbours, 3 then 4, and a step back, 10
    // then 1. Bytes kept from an earlier read must not be served for another dataset.
    for (int k : {7, 0, 11, 3, 4, 10, 1}) {
        CHALVFreqData block;
        block.SetIndex(*scanner.GetIndexes()[static_cast<std::size_t>(k)]);
        ASSERT_TRUE(block.Load(dir.path(), &options, file).ok()) << k;
        const auto& values = block.GetValues();
        ASSERT_EQ(values.size(), 3201u) << k;
        // For k = 7 the speed is 1000 + 3500 = 4500 RPM, and the value 1 + 0.5 * 4.5 = 3.25. These
        // values are multiples of 0.25 that six digits write exactly, so they can be compared
        // without a tolerance. Since each dataset has its own value here, reading the wrong one is
        // noticed.
        EXPECT_EQ(values[80].real(), 1.0 + 0.5 * run.rpms[static_cast<std::size_t>(k)] / 1000.0) << k;
        EXPECT_EQ(values[79].real(), 0.0) << k;
        EXPECT_EQ(values[3200].real(), 0.0) << k;
    }
}

TEST(UFDaqDataSpectra, SpectraOfALocalPointShareTheirLinesAndKeepTheirPowers)
{
    testing_support::TestEnvironment env;
    QTemporaryDir dir;
    // A cavity point with 3 + 1 per 1000 RPM on line 3 (6 Hz): 4 at 1000 RPM
    // and 5 at 2000 RPM, so powers of 16 and 25.
    ufgen::RunUp run;
    run.lineCount = 8;
    run.increment = 2.0;
    run.rpms = {1000.0, 2000.0};
    ufgen::Point point;
    point.subsystem = QStringLiteral("Cabin");
    point.shortName = QStringLiteral("C");
    point.node = 5;
    point.cavity = true;
    point.lines = {{3, 3.0, 1.0}};
    run.points = {point};
    const QString path = dir.filePath(QStringLiteral("s.unv"));
    ASSERT_TRUE(ufgen::WriteRunUp(path, run).ok());
    CUFScanner scanner;
    scanner.SetPositionCallback({});
    ASSERT_TRUE(scanner.ScanFile(path).ok());
    ASSERT_EQ(scanner.GetIndexes().size(), 2u);

    const COctaveManager bands(0, 2.0, 16000.0);
    CUFDaqData entry;
    entry.m_nType = 5;
    // The index from the scan does not give the speed to the entry by itself; SetRpm does, and it
    // is this value by which the rows are found later. The entry takes the data over with the
    // move, so the pointer is empty afterwards.
    for (std::size_t k = 0; k < 2; ++k) {
        auto data = std::make_unique<CHALVFreqData>();
        data->SetIndex(*scanner.GetIndexes()[k]);
        data->SetRpm(run.rpms[k]);
        ASSERT_TRUE(entry.AddDataset(std::move(data), bands, 10));
    }
    CoreStatus read;
    // Each speed is computed on its own. The functions looked up below exist for the speeds and
    // the local point that were computed here, and for no others.
    for (double rpm : run.rpms)
        ASSERT_TRUE(entry.LoadAndCompute(rpm, 0, 0, bands, FALSE, read));
    const CZuFunc* first = entry.FindSpectrumFunction(1000.0, 0);
    const CZuFunc* second = entry.FindSpectrumFunction(2000.0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->SharesIndexWith(*first));
    ASSERT_EQ(second->GetDataCount(), 8);
    EXPECT_EQ(second->DataIndex(3), 6.0);
    EXPECT_EQ(second->DataIndex(7), 14.0);
    EXPECT_EQ(first->DataValue(3), 16.0);
    EXPECT_EQ(second->DataValue(3), 25.0);
    EXPECT_EQ(second->DataValue(2), 0.0);
    // Sqrt(2 x 25) for order 0.18 at 2000 RPM (6 Hz) with a band of 1 Hz.
    EXPECT_DOUBLE_EQ(entry.OrderBandValue(2000.0, 0, 0.18, 1.0), std::sqrt(50.0));
    // Rows only at the RPMs and the local point read.
    EXPECT_NE(entry.FindBandFunction(1000.0, 0), nullptr);
    EXPECT_NE(entry.FindBandFunction(1000.0, 0), entry.FindBandFunction(2000.0, 0));
    // A speed between two rows is not rounded to the nearer one, and a NaN, which compares unequal
    // to everything, must not fall through to some row. The lookups give null and the order value
    // 0.
    for (double rpm : {1500.0, 0.0, std::nan("")}) {
        EXPECT_EQ(entry.FindSpectrumFunction(rpm, 0), nullptr) << rpm;
        EXPECT_EQ(entry.FindBandFunction(rpm, 0), nullptr) << rpm;
        EXPECT_EQ(entry.OrderBandValue(rpm, 0, 0.18, 1.0), 0.0) << rpm;
    }
    EXPECT_EQ(entry.FindSpectrumFunction(2000.0, 1), nullptr);
    // Freed rows are no longer found.
    entry.FreeFunctions();
    EXPECT_EQ(entry.FindSpectrumFunction(2000.0, 0), nullptr);
    EXPECT_EQ(entry.FindBandFunction(1000.0, 0), nullptr);
}

// ---------------------------------------------------------------------------
// The scan of a file.

class UFScanTest : public ::testing::Test {
protected:
    // The texts of the messages a scan gives back; the scan itself shows
    // none.
    QStringList Messages(const CoreStatus& status)
    {
        EXPECT_TRUE(m_env.ui().Calls().empty()) << "the scan showed a message itself";
        const std::vector<QString> texts = testing_support::ToldTexts(status);
        return QStringList(texts.begin(), texts.end());
    }

    ScopedTimeZone m_tz{"UTC0"};
    testing_support::TestEnvironment m_env;
};

TEST_F(UFScanTest, EveryDataset58GetsItsIndexAndOthersArePassedOver)
{
    const QString path = DataPath("spectra.unv");
    const QByteArray content = ReadAll(path);
    CUFScanner scanner;
    std::vector<int> percents;
    // Called at each delimiter with the share of the file that was read; returning true lets the
    // scan go on.
    scanner.SetPositionCallback([&](int percent) {
        percents.push_back(percent);
        return true;
    });
    ASSERT_TRUE(scanner.ScanFile(path).ok());
    const auto& indexes = scanner.GetIndexes();
    ASSERT_EQ(indexes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The position in the index has to be the byte after the type line, as found by searching
        // the content. Loading depends on it to the byte.
        EXPECT_EQ(indexes[static_cast<std::size_t>(i)]->GetPosition(), PositionAfterTypeLine(content, i));
        EXPECT_EQ(indexes[static_cast<std::size_t>(i)]->GetFilePath(), path);
    }
    EXPECT_EQ(indexes[0]->GetIdLine(3), QStringLiteral("first spectrum"));
    EXPECT_EQ(indexes[1]->GetIdLine(3), QStringLiteral("second spectrum"));
    EXPECT_EQ(indexes[2]->GetFunctionType(), 6);
    // Ten delimiters: five datasets, opening and closing.
    ASSERT_EQ(percents.size(), 10u);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_TRUE(m_env.ui().Calls().empty());
}

TEST_F(UFScanTest, AnEmptyDatasetClosesAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.unv"));
    // Two delimiters in a row are an opening and a closing one with nothing between. If the second
    // were taken for another opening, the pairing would be off by one from there on, and the
    // datasets after it would be missed.
    WriteAll(path, "    -1\n    -1\n" + ReadAll(DataPath("spectra.unv")));
    CUFScanner scanner;
    ASSERT_TRUE(scanner.ScanFile(path).ok());
    EXPECT_EQ(scanner.GetIndexes().size(), 3u);
}

TEST_F(UFScanTest, FilesDatedInOtherFormsAreImported)
{
    ScopedTimeZone tz("UTC0");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dated.unv"));
    // One date is given as a 12-hour time, the other in ISO order with a "T". The first moves to
    // 22:12:34, so the PM is honoured on the way through the scanner as well.
    WriteAll(path, ReadAll(DataPath("spectra.unv"))
                       .replace("18-Jun-03 10:12:34", "6/18/2003 10:12:34 PM")
                       .replace("06/18/2003 10:12:35", "2003-06-18T10:12:35"));
    CUFScanner scanner;
    ASSERT_TRUE(scanner.ScanFile(path).ok());
    ASSERT_EQ(scanner.GetIndexes().size(), 3u);
    EXPECT_EQ(scanner.GetIndexes()[0]->GetTime().GetTime(), UtcSeconds(2003, 6, 18, 22, 12, 34));
    EXPECT_EQ(scanner.GetIndexes()[1]->GetTime().GetTime(), UtcSeconds(2003, 6, 18, 10, 12, 35));
    EXPECT_TRUE(m_env.ui().Calls().empty());
}

// A file with a dataset that cannot be dated is given up with two messages: first the five ID
// lines of the dataset, each on a line of its own, by which the user can find it, and then the
// name of the file. The texts are compared to the letter as the resources give them.
TEST_F(UFScanTest, AnUndatedHeaderGivesUpTheFile)
{
    const QString path = DataPath("undated.unv");
    CUFScanner scanner;
    const CoreStatus scanned = scanner.ScanFile(path);
    EXPECT_FALSE(scanned.ok());
    EXPECT_TRUE(scanner.GetIndexes().empty());
    const QStringList calls = Messages(scanned);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0],
              QStringLiteral("Filed to make a UF index data.\n101 b Eng-1\n7 reference\nNONE\nundated spectrum\nNONE\n"));
    EXPECT_EQ(calls[1], QStringLiteral("Failed to import the file [%1].").arg(path));
}

TEST_F(UFScanTest, AHeaderThatDoesNotParseGivesUpTheFile)
{
    const QString path = DataPath("badheader.unv");
    CUFScanner scanner;
    const CoreStatus scanned = scanner.ScanFile(path);
    EXPECT_FALSE(scanned.ok());
    EXPECT_TRUE(scanner.GetIndexes().empty());
    // The message shows the ID lines as they were read, "not a date" among them, so the reason can
    // be seen in the text.
    const QStringList calls = Messages(scanned);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0],
              QStringLiteral("Filed to make a UF index data.\n101 b Eng-1\n7 reference\nnot a date\nNONE\nNONE\n"));
    EXPECT_EQ(calls[1], QStringLiteral("Failed to import the file [%1].").arg(path));
    // The messages are shown in that order, each in a box of its own.
    ShowStatus(scanned);
    ASSERT_EQ(m_env.ui().Calls().size(), 2u);
    EXPECT_EQ(m_env.ui().Calls()[0].text, calls[0]);
    EXPECT_EQ(m_env.ui().Calls()[1].text, calls[1]);
}

// Three ends of a scan that a caller has to tell apart: an error with a message, a file without
// any dataset 58, which is a success with an empty list, and a cancel, which is a failure without
// a message.
TEST_F(UFScanTest, MissingFileNonUniversalFileAndCancel)
{
    const QString missing = DataPath("no-such-file.unv");
    CUFScanner scanner;
    const CoreStatus scanned = scanner.ScanFile(missing);
    EXPECT_FALSE(scanned.ok());
    const QStringList messages = Messages(scanned);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("File ERR(%1): Importing file [%2].").arg(int(CFileException::fileNotFound)).arg(missing));

    CUFScanner other;
    const CoreStatus otherScanned = other.ScanFile(DataPath("notuniversal.unv"));
    EXPECT_TRUE(otherScanned.ok());
    EXPECT_TRUE(other.GetIndexes().empty());
    EXPECT_TRUE(Messages(otherScanned).empty());

    // A cancel at the fifth delimiter: the first dataset is indexed, then
    // the scan ends without a message.
    CUFScanner cancelled;
    int calls = 0;
    // True for four calls and false at the fifth. What was indexed until then stays in the
    // scanner, so a caller that is told of a failure must not take the list for a complete one.
    cancelled.SetPositionCallback([&](int) { return ++calls < 5; });
    const CoreStatus cancelledScan = cancelled.ScanFile(DataPath("spectra.unv"));
    EXPECT_FALSE(cancelledScan.ok());
    EXPECT_EQ(cancelled.GetIndexes().size(), 1u);
    EXPECT_TRUE(Messages(cancelledScan).empty());

    // The progress sink's cancel is polled by default.
    m_env.progress().CancelAfter(0);
    CUFScanner polled;
    EXPECT_FALSE(polled.ScanFile(DataPath("spectra.unv")).ok());
}

TEST_F(UFScanTest, LongLinesAndATruncatedHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.unv"));
    QByteArray bytes = ReadAll(DataPath("spectra.unv"));
    // An ID line of 3 MB and a 255-character word in an axis record.
    bytes.replace("first spectrum", QByteArray(3 << 20, 'x'));
    bytes.replace("   12    0    0    0 Auto                 g^2",
                  "   12    0    0    0 Auto                 " + QByteArray(300, 'u'));
    WriteAll(path, bytes);
    CUFScanner scanner;
    EXPECT_FALSE(scanner.ScanFile(path).ok()); // the cut ID line fails the header
    CUFScanner second;
    // With 1000 characters the same line is taken whole: an ID line has no limit of 255. The word
    // of 300 characters in the axis record is cut to 255 without failing the header.
    bytes.replace(QByteArray(3 << 20, 'x'), QByteArray(1000, 'x'));
    WriteAll(path, bytes);
    ASSERT_TRUE(second.ScanFile(path).ok());
    ASSERT_EQ(second.GetIndexes().size(), 3u);
    EXPECT_EQ(second.GetIndexes()[0]->GetIdLine(3).size(), 1000);
    EXPECT_EQ(second.GetIndexes()[0]->GetAxis(CUF58Index::AxisOrdinateNumerator).units, QString(255, u'u'));

    // The third dataset of truncated.unv ends inside its header.
    CUFScanner truncated;
    const CoreStatus truncatedScan = truncated.ScanFile(DataPath("truncated.unv"));
    EXPECT_FALSE(truncatedScan.ok());
    // The two datasets indexed before the broken one stay in the list although the scan failed.
    EXPECT_EQ(truncated.GetIndexes().size(), 2u);
    const QStringList calls = Messages(truncatedScan);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("Filed to make a UF index data.\n103 b Eng-3\n")));
}

// ---------------------------------------------------------------------------
// Splitting.

class UFSplitTest : public ::testing::Test {
protected:
    testing_support::TestEnvironment m_env;
    // Removed together with what is in it at the end of the test. The parts are written beside the
    // source, so each test needs a folder of its own.
    QTemporaryDir m_dir;
};

TEST_F(UFSplitTest, SmallFilesAreNotSplit)
{
    // The sample is copied because a split would write its parts into the folder of the test data.
    const QString path = m_dir.filePath(QStringLiteral("run.unv"));
    QFile::copy(DataPath("spectra.unv"), path);
    // With no limits given, those for real use apply. A small file is a success without parts: the
    // caller goes on with the source itself.
    CSplitUf split(path);
    EXPECT_TRUE(split.IsSmall());
    EXPECT_TRUE(split.Split().ok());
    EXPECT_TRUE(split.GetParts().isEmpty());
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("run_001.unv"))));
}

TEST_F(UFSplitTest, TheSizeThresholdIsTwoBillionBytes)
{
    const QString path = m_dir.filePath(QStringLiteral("huge.unv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(1999999999)); // sparse: no disk space is used
    file.close();
    // The size is asked anew at each call and not kept from the constructor: the same object
    // answers differently after the file has grown, and again once it is gone. 1999999999 bytes
    // are small, 2000000000 are not.
    CSplitUf split(path); // one byte short: not split
    EXPECT_TRUE(split.Split().ok());
    EXPECT_TRUE(split.IsSmall());
    EXPECT_TRUE(split.GetParts().isEmpty());
    ASSERT_TRUE(QFile::resize(path, 2000000000));
    EXPECT_FALSE(split.IsSmall());
    ASSERT_TRUE(QFile::remove(path));
    // If a missing file counted as small, the split would report success and the error would come
    // up later; counted as not small, the split tries to open it and returns the reason.
    EXPECT_FALSE(split.IsSmall()); // a file that cannot be opened is not small
}

TEST_F(UFSplitTest, PartsEndAtDatasetBoundaries)
{
    // 12-line datasets of 58 with single-line datasets between them.
    const QString path = m_dir.filePath(QStringLiteral("run.unv"));
    const QByteArray source = ReadAll(DataPath("spectra.unv"));
    WriteAll(path, source);
    const int lines = static_cast<int>(source.count('\n'));
    // The numbers of lines run from less than one dataset to more than the whole file, so that the
    // limit falls on delimiters, into headers and between datasets.
    for (qint64 perPart : {1, 5, 10, 22, 40, 1000}) {
        // The first limit is the size from which a file is split; 1 byte makes the small sample
        // count as large. The second is the number of lines after which a part ends at the next
        // boundary.
        CSplitUf split(path, CSplitUf::Limits{1, perPart});
        ASSERT_TRUE(split.Split().ok());
        const QStringList parts = split.GetParts();
        ASSERT_FALSE(parts.isEmpty());
        QByteArray joined;
        for (int i = 0; i < parts.size(); ++i) {
            // The numbers in the names start at 1 and have three digits with leading zeros, so
            // sorting by name keeps the order of the parts.
            EXPECT_EQ(parts[i], m_dir.filePath(QStringLiteral("run_%1.unv").arg(i + 1, 3, 10, QLatin1Char('0'))));
            const QByteArray part = ReadAll(parts[i]);
            joined += part;
            // Every part holds whole datasets: it starts with an opening
            // delimiter and ends with a closing one, and its delimiters pair up.
            if (!part.isEmpty()) {
                EXPECT_TRUE(part.startsWith("    -1\r\n")) << perPart << " part " << i;
                EXPECT_TRUE(part.endsWith("    -1\r\n")) << perPart << " part " << i;
                EXPECT_EQ(part.count("    -1\r\n") % 2, 0) << perPart << " part " << i;
            }
            // A part stops at the first boundary once it holds its lines.
            if (i + 1 < parts.size()) {
                EXPECT_GT(part.count('\n'), perPart) << perPart << " part " << i;
            }
        }
        // The parts are written with CR LF whatever the source has. Apart from that, their bytes
        // in order must be those of the source: no line is lost, doubled or changed.
        QByteArray crlf = source;
        crlf.replace("\n", "\r\n");
        EXPECT_EQ(joined, crlf) << perPart;
        if (perPart >= lines) {
            EXPECT_EQ(parts.size(), 1) << perPart;
        }
    }
    EXPECT_EQ(ReadAll(path), source); // the source is left unchanged
}

TEST_F(UFSplitTest, APartEndsWithTheDelimiterOfTheDatasetItStoppedIn)
{
    // The first dataset 58 runs from line 8 to line 23; a part of 10 lines
    // reaches its tenth line inside it and stops at its closing delimiter.
    const QString path = m_dir.filePath(QStringLiteral("run.unv"));
    WriteAll(path, ReadAll(DataPath("spectra.unv")));
    CSplitUf split(path, CSplitUf::Limits{1, 10});
    ASSERT_TRUE(split.Split().ok());
    const QByteArray first = ReadAll(split.GetParts().value(0));
    EXPECT_EQ(first.count('\n'), 23);
    // The part ends with the last line of values and the delimiter that closes the dataset. The
    // line with the Fortran exponent is copied as text and not written anew as numbers.
    EXPECT_TRUE(first.endsWith("  7.00000D+00 +8.0E+00\r\n    -1\r\n"));
}

TEST_F(UFSplitTest, ASourceEndingAtAPartEndGivesAnEmptyLastPart)
{
    const QString path = m_dir.filePath(QStringLiteral("two.unv"));
    // Two datasets of three lines at a limit of two: the limit falls on the type line, and each
    // part ends with the closing delimiter. After the second part the source is used up, but the
    // next part has been opened by then, so a third file exists and is empty. Whoever reads the
    // parts has to accept one without datasets.
    WriteAll(path, "    -1\n   164\n    -1\n    -1\n   164\n    -1\n");
    CSplitUf split(path, CSplitUf::Limits{1, 2});
    ASSERT_TRUE(split.Split().ok());
    ASSERT_EQ(split.GetParts().size(), 3);
    EXPECT_EQ(ReadAll(split.GetParts()[0]), QByteArray("    -1\r\n   164\r\n    -1\r\n"));
    EXPECT_EQ(ReadAll(split.GetParts()[1]), QByteArray("    -1\r\n   164\r\n    -1\r\n"));
    EXPECT_TRUE(ReadAll(split.GetParts()[2]).isEmpty());
}

TEST_F(UFSplitTest, PartNames)
{
    // The number goes before the last extension. The dot in "a.b" belongs to a folder and that in
    // "run.x" to the name, so neither is taken for it. A name without an extension gets the number
    // at its end, a number of four digits is written whole, and the separators of the path stay as
    // they are.
    EXPECT_EQ(CSplitUf::PartPath(QStringLiteral("/data/run.unv"), 1), QStringLiteral("/data/run_001.unv"));
    EXPECT_EQ(CSplitUf::PartPath(QStringLiteral("/data/a.b/run.x.uff"), 12), QStringLiteral("/data/a.b/run.x_012.uff"));
    EXPECT_EQ(CSplitUf::PartPath(QStringLiteral("/data/run"), 1234), QStringLiteral("/data/run_1234"));
    EXPECT_EQ(CSplitUf::PartPath(QStringLiteral("C:\\data\\run.unv"), 2), QStringLiteral("C:\\data\\run_002.unv"));
}

TEST_F(UFSplitTest, AFileThatCannotBeOpenedGivesItsErrorBack)
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.unv"));
    CSplitUf split(missing);
    // The status holds the code and the path, and the list of parts stays empty, so a caller that
    // goes by the list alone finds nothing half done.
    const CoreStatus status = split.Split();
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.Text(),
              QStringLiteral("ERR(%1): Splitting universal file.\n%2").arg(int(CFileException::fileNotFound)).arg(missing));
    EXPECT_TRUE(split.GetParts().isEmpty());
    EXPECT_TRUE(m_env.ui().Calls().empty()) << "the split showed a message itself";
}

// ---------------------------------------------------------------------------
// The node table.

TEST(UFNodeMap, NumbersFillTheFirstGap)
{
    CUFNodeMap map;
    // The numbers 1, 2 and 4 leave a gap at 3. SetAt uses the number it is given; AddNode looks
    // for a free one.
    map.SetAt(1, CUFNode(1, QStringLiteral("Floor"), 0));
    map.SetAt(2, CUFNode(2, QStringLiteral("Floor"), 1));
    map.SetAt(4, CUFNode(4, QStringLiteral("Floor"), 3));
    CUFNode a(QStringLiteral("Floor"), 2);
    // The new node gets 3, the smallest number not in use, and finds it in its own member
    // afterwards: AddNode writes into the node passed to it. The next node finds no gap and gets
    // 5, one more than the largest.
    map.AddNode(a);
    EXPECT_EQ(a.m_nNumber, 3);
    CUFNode b(QStringLiteral("Door"), 0);
    map.AddNode(b);
    EXPECT_EQ(b.m_nNumber, 5);
    EXPECT_EQ(map.GetCount(), 5);

    // A search goes by name and local point. The number is its result, so it need not be set
    // before.
    CUFNode find(QStringLiteral("Floor"), 2);
    EXPECT_TRUE(map.FindNode(find));
    EXPECT_EQ(find.m_nNumber, 3);
    CUFNode other(QStringLiteral("Door"), 1); // the name exists with another index
    // Set to a number that could not come from the map, to show that a failed search writes 0 over
    // it; the old number cannot be mistaken for a find.
    other.m_nNumber = 77;
    EXPECT_FALSE(map.FindNode(other));
    EXPECT_EQ(other.m_nNumber, 0);

    std::vector<CUFNode> nodes;
    EXPECT_EQ(map.GetNodesByName(QStringLiteral("Floor"), nodes, TRUE), 4);
    EXPECT_EQ(nodes[2].m_nNumber, 3);
    EXPECT_EQ(nodes[3].m_nNumber, 4);
    // GetNames adds to the list it is given and does not empty it: "kept" stays and the two names
    // follow, each once although "Floor" has four nodes.
    QStringList names{QStringLiteral("kept")};
    map.GetNames(names);
    EXPECT_EQ(names.size(), 3);
    EXPECT_TRUE(names.contains(QStringLiteral("Door")));
    // Takes out each node of that name, four here, and leaves the one of "Door".
    map.RemoveName(QStringLiteral("Floor"));
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(UFNodeMap, ReadingTheTextFile)
{
    CUFNodeMap map;
    // A node from before the read. It is missing in the expected map, so a file that reads well
    // replaces the content and does not add to it.
    map.SetAt(999, CUFNode(999, QStringLiteral("Old"), 0));
    QString header;
    ASSERT_TRUE(map.ReadFile(DataPath("UFNodeTable.txt"), header).ok());
    EXPECT_EQ(header, QStringLiteral("VARNO 1.0.0"));
    // The number comes from the text and the local point from its place in the row, counted from 0
    // after the name. In "Door" two fields are empty: 7, 9 and 11 therefore have the local points
    // 0, 2 and 4.
    const std::map<int, CUFNode> expected = {
        {101, CUFNode(101, QStringLiteral("Floor"), 0)}, {102, CUFNode(102, QStringLiteral("Floor"), 1)},
        {105, CUFNode(105, QStringLiteral("Floor"), 2)},
        // Empty fields are passed over; the fields after them keep their
        // local points, and a trailing TAB adds nothing.
        {7, CUFNode(7, QStringLiteral("Door"), 0)},      {9, CUFNode(9, QStringLiteral("Door"), 2)},
        {11, CUFNode(11, QStringLiteral("Door"), 4)},
        // (A number given twice refuses the table: UFNodeMapText.)
        {104, CUFNode(104, QStringLiteral("Wall"), 0)},  {3, CUFNode(3, QStringLiteral("Dash"), 0)},
    };
    EXPECT_EQ(map.GetNodes(), expected);

    // Without the "#@" header the first line is lost.
    QString unchanged = QStringLiteral("before");
    EXPECT_TRUE(map.ReadFile(DataPath("UFNodeTableNoHeader.txt"), unchanged).ok());
    EXPECT_EQ(unchanged, QStringLiteral("before"));
    EXPECT_EQ(map.GetNodes(), (std::map<int, CUFNode>{{7, CUFNode(7, QStringLiteral("Door"), 0)}}));

    // A field that is no node number ("x12" was passed over, as atoi would
    // read it 0) refuses the file, naming it and then the field; the map and
    // header stay.
    {
        QTemporaryDir dir;
        const QString bad = QDir(dir.path()).filePath(QStringLiteral("UFNodeTable.txt"));
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The faulty field is in the fifth line. Counted with the name and the empty field it is
        // the fifth there: "Door", "7", nothing, "9", "x12". The message gives both numbers and
        // the text, so the user can find the place.
        f.write("#@VARNO 2\r\n#\r\n#\r\nFloor\t101\nDoor\t7\t\t9\tx12\t11\t\n");
        // Closed before the read, as the bytes may still be in the buffer of the QFile until then.
        f.close();
        QString kept = QStringLiteral("kept");
        const CoreStatus refused = map.ReadFile(bad, kept);
        // Two messages in a chain: the table could not be read, and the reason for it. The second
        // hangs on the first as its follow-on.
        EXPECT_EQ(testing_support::ToldIds(refused), (std::vector<UINT>{UFNodeIds::NodeTableNotRead, UFNodeIds::NotANodeNumber}));
        ASSERT_EQ(refused.FollowOn().size(), 1u);
        EXPECT_EQ(refused.FollowOn()[0].args(), (std::vector<FmtArg>{5, 5, QStringLiteral("x12")}));
        EXPECT_EQ(kept, QStringLiteral("kept"));
        // The rows before the fault were in order, yet none of them shows: the map still has the
        // node of the read before. The new content takes its place after the whole file has been
        // read.
        EXPECT_EQ(map.GetNodes(), (std::map<int, CUFNode>{{7, CUFNode(7, QStringLiteral("Door"), 0)}}));
    }

    // A file that cannot be read is named, and the map and header stay.
    const QString missing = DataPath("missing.txt");
    const CoreStatus read = map.ReadFile(missing, header);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.id(), UFNodeIds::NodeTableNotRead);
    ASSERT_EQ(read.args().size(), 1u);
    // The path is the one argument of the message; the reason given by the system is kept apart
    // from it as the detail.
    EXPECT_EQ(read.args()[0], FmtArg(missing));
    EXPECT_FALSE(read.Detail().isEmpty());
    EXPECT_EQ(header, QStringLiteral("VARNO 1.0.0"));
    EXPECT_EQ(map.GetNodes(), (std::map<int, CUFNode>{{7, CUFNode(7, QStringLiteral("Door"), 0)}}));
}

TEST(UFNodeMap, WritingTheTextFileAndReadingItBack)
{
    // The file begins with comment lines and the refusal below has a text, both of which need the
    // language resources.
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UFNodeTable.txt"));
    CUFNodeMap map;
    // Entered out of order on purpose: the row of "Floor" has to come out by local point, 101,
    // 102, 105, and not in the order of entry.
    map.SetAt(105, CUFNode(105, QStringLiteral("Floor"), 2));
    map.SetAt(101, CUFNode(101, QStringLiteral("Floor"), 0));
    map.SetAt(102, CUFNode(102, QStringLiteral("Floor"), 1));
    map.SetAt(7, CUFNode(7, QStringLiteral("Door"), 0));
    ASSERT_TRUE(map.WriteFile(path, QStringLiteral("VARNO 1.0")).ok());
    const QByteArray text = ReadAll(path);
    // The first line holds the header after "#@", the second the path of the file. The fields of a
    // row are parted by tabs and the lines end with CR LF.
    EXPECT_TRUE(text.startsWith("#@VARNO 1.0\r\n# " + path.toUtf8() + "\r\n#\r\n"));
    EXPECT_TRUE(text.contains("\r\nFloor\t101\t102\t105\r\n"));
    EXPECT_TRUE(text.contains("\r\nDoor\t7\r\n"));
    CUFNodeMap back;
    QString header;
    ASSERT_TRUE(back.ReadFile(path, header).ok());
    EXPECT_EQ(header, QStringLiteral("VARNO 1.0"));
    // The local points of each name run from 0 without a gap here, so their places in the written
    // row are the same numbers and the map comes back as it was.
    EXPECT_EQ(back.GetNodes(), map.GetNodes());

    // The folder does not exist and is not made for the file. The refusal has to name the path in
    // the form of the platform, with its own separators.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/t.txt"));
    const CoreStatus refused = map.WriteFile(nowhere, QString());
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.id(), FileWriteIds::NotWritten);
    EXPECT_TRUE(refused.Text().contains(QDir::toNativeSeparators(nowhere))) << refused.Text().toStdString();
}

TEST(UFNodeMap, BodyListsNamesByTheirFirstNodeAndNodesByLocalPoint)
{
    CUFNodeMap map;
    // The order of the rows follows the smallest number of each name: "B" has node 1 and comes
    // before "A" with node 2, against the alphabet. Within the row of "B", local point 0 is node 3
    // and local point 2 is node 1, so 3 stands first. In "A" node 5 has local point 0, and nodes 2
    // and 4 share local point 1 and go by number.
    map.SetAt(1, CUFNode(1, QStringLiteral("B"), 2));
    map.SetAt(2, CUFNode(2, QStringLiteral("A"), 1));
    map.SetAt(3, CUFNode(3, QStringLiteral("B"), 0));
    map.SetAt(4, CUFNode(4, QStringLiteral("A"), 1)); // the local point of node 2: by number
    map.SetAt(5, CUFNode(5, QStringLiteral("A"), 0));
    EXPECT_EQ(map.WriteBody(), QByteArray("B\t3\t1\r\nA\t5\t2\t4\r\n"));
    QStringList names;
    map.GetNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
}

TEST(UFNodeMap, ArchiveForm)
{
    // The number of nodes, and then for each a byte, its number, its name and its local point. The
    // nodes are written by rising number, which is the order of the map, so storing what was
    // loaded gives the same bytes.
    const QByteArray bytes = Bytes()
                                 .u8(1)
                                 .i32(2)
                                 .u8(1).i32(7).str("Door").i32(0)
                                 .u8(1).i32(101).str("Floor").i32(3);
    CUFNodeMap map;
    testing_support::Load(bytes, [&](CArchive& ar) { map.Serialize(ar); });
    EXPECT_EQ(map.GetNodes(), (std::map<int, CUFNode>{{7, CUFNode(7, QStringLiteral("Door"), 0)},
                                                      {101, CUFNode(101, QStringLiteral("Floor"), 3)}}));
    EXPECT_EQ(testing_support::Store([&](CArchive& ar) { map.Serialize(ar); }), bytes);

    // A count that the archive cannot hold is refused before anything is made.
    const QByteArray lying = Bytes().u8(1).i32(100000000).u8(1).i32(7).str("Door").i32(0);
    EXPECT_THROW(testing_support::Load(lying, [&](CArchive& ar) { map.Serialize(ar); }, false), CArchiveException);
    EXPECT_THROW(testing_support::Load(Bytes().u8(1).i32(-1), [&](CArchive& ar) { map.Serialize(ar); }, false),
                 CArchiveException);
}

// ---------------------------------------------------------------------------
// Short names.

TEST(UFShortNames, Abbreviations)
{
    // Several words give their first letters, and capitals inside a word begin a new one:
    // "FloorPanel" gives "FP". "Fr" and "Rr" are kept whole. A single word stays as it is: "Dash".
    // Of the endings, "-R" and "-L" add their letter, while "-C" is dropped: "Roof-C" gives
    // "Roof", but "Cabin -R" gives "CabinR". Small letters stay small.
    const std::pair<const char*, const char*> cases[] = {
        {"Engine Mount-R", "EMR"}, {"Fr Door Panel-L", "FrDPL"}, {"FloorPanel", "FP"}, {"Dash", "Dash"},
        {"Roof-C", "Roof"},        {"Rr Seat Back", "RrSB"},     {"engine mount", "em"}, {"Cabin -R", "CabinR"},
        {"Fr", "Fr"},              {"FrDoor", "FrD"},            {"", ""},
    };
    for (const auto& [name, shortName] : cases)
        EXPECT_EQ(CSubsystemManager::Abbreviate(QString::fromLatin1(name)), QString::fromLatin1(shortName)) << name;
}

TEST(UFShortNames, TableFilledOnceAndKeptUnique)
{
    // Two names that abbreviate alike and one that occurs twice: all three give "EMR". The first
    // keeps it and the others get "~1" and "~2", since a short name has to lead back to one entry.
    const QStringList names{QStringLiteral("Engine Mount-R"), QStringLiteral("Exhaust Manifold-R"),
                            QStringLiteral("Engine Mount-R"), QStringLiteral("Floor Panel")};
    QStringList entries;
    // The manager works on the list passed to it: the entries made by the constructor and the
    // edits below both show in "entries". The list therefore has to live as long as the manager.
    CSubsystemManager manager(names, entries);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("EMR"), QStringLiteral("EMR~1"), QStringLiteral("EMR~2"),
                                    QStringLiteral("FP")}));
    // A name that is not in the table gets a short name that is free in it: "FP" is taken by
    // "Floor Panel", so "FP~1". The table itself is not changed by asking, as its size shows
    // further down.
    EXPECT_EQ(manager.MakeShortName(QStringLiteral("Front Panel")), QStringLiteral("FP~1"));
    EXPECT_EQ(manager.MakeShortName(QStringLiteral("Roof")), QStringLiteral("Roof"));

    // An entry may hold several names parted by ";". The first is the short name that is shown,
    // and the others are further spellings by which the subsystem is found. An index outside the
    // table, 9 here, changes nothing and does not lengthen the list.
    manager.SetEntry(0, QStringLiteral("EMR;Mount R;eng-mnt-r"));
    manager.SetEntry(9, QStringLiteral("ignored"));
    EXPECT_EQ(entries.size(), 4);
    EXPECT_EQ(manager.FindByShortName(QStringLiteral("emr")), QStringLiteral("Engine Mount-R"));
    EXPECT_EQ(manager.FindByShortName(QStringLiteral("mount r")), QStringLiteral("Engine Mount-R"));
    EXPECT_EQ(manager.FindByShortName(QStringLiteral("ENG-MNT-R")), QStringLiteral("Engine Mount-R"));
    EXPECT_EQ(manager.FindByShortName(QStringLiteral("emr~1")), QStringLiteral("Exhaust Manifold-R"));
    // The whole name has to match, apart from capitals. "EM" is the beginning of several entries
    // and finds none of them.
    EXPECT_EQ(manager.FindByShortName(QStringLiteral("EM")), QString());
    EXPECT_EQ(manager.GetShortName(0), QStringLiteral("EMR"));
    EXPECT_EQ(manager.GetShortNameOf(QStringLiteral("Floor Panel")), QStringLiteral("FP"));
    EXPECT_EQ(manager.GetShortName(4), QString());
    EXPECT_EQ(manager.GetShortName(-1), QString());
    EXPECT_EQ(manager.GetEntry(0), QStringLiteral("EMR;Mount R;eng-mnt-r"));

    // A second manager keeps the user's edits.
    CSubsystemManager again(names, entries);
    EXPECT_EQ(again.GetEntry(0), QStringLiteral("EMR;Mount R;eng-mnt-r"));
    EXPECT_EQ(entries.size(), 4);
}
