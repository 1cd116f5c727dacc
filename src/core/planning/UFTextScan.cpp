#include "core/planning/UFTextScan.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace uf {
namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Converts the text of a number whose syntax is known to be sound, with
// "D" exponents turned into "E" ones, correctly rounded.
double SlowConvert(const char* begin, const char* end, int exp10Estimate)
{
    std::string text(begin, end);
    for (char& c : text) {
        if (c == 'd' || c == 'D')
            c = 'e';
    }
    double v = 0.0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range)
        return exp10Estimate > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return v;
}

} // namespace

namespace {

// The number of the form universal files are mostly written in (E13.5) at
// q: one digit, a point, five digits, "E" or "e", a sign and two exponent
// digits, with an exponent that leaves the conversion exact. It gives what
// the general reading gives for the same text; false, and value untouched,
// for any other text.
inline __attribute__((always_inline)) bool ReadE13Number(const char* q, bool negative, double& value)
{
    const unsigned d0 = static_cast<unsigned>(q[0] - '0'), d1 = static_cast<unsigned>(q[2] - '0'),
                   d2 = static_cast<unsigned>(q[3] - '0'), d3 = static_cast<unsigned>(q[4] - '0'),
                   d4 = static_cast<unsigned>(q[5] - '0'), d5 = static_cast<unsigned>(q[6] - '0'),
                   e0 = static_cast<unsigned>(q[9] - '0'), e1 = static_cast<unsigned>(q[10] - '0');
    const bool digits = ((d0 > 9) | (d1 > 9) | (d2 > 9) | (d3 > 9) | (d4 > 9) | (d5 > 9) | (e0 > 9) | (e1 > 9)) == 0;
    const bool shape = (q[1] == '.') & ((q[7] | 0x20) == 'e') & ((q[8] == '-') | (q[8] == '+'));
    const int e = static_cast<int>(e0 * 10 + e1);
    const int exp10 = (q[8] == '-' ? -e : e) - 5;
    const int magnitude = exp10 < 0 ? -exp10 : exp10;
    if (!(digits & shape & (magnitude <= 22)))
        return false;
    const unsigned mantissa = ((((d0 * 10 + d1) * 10 + d2) * 10 + d3) * 10 + d4) * 10 + d5;
    // Both operands are exact, so the one operation rounds once.
    const double m = static_cast<double>(mantissa);
    const double v = exp10 < 0 ? m / kPow10[magnitude] : m * kPow10[magnitude];
    value = negative ? -v : v;
    return true;
}

// The body of ScanDouble, inlined into the loops that read many numbers.
inline __attribute__((always_inline)) bool ScanDoubleImpl(const char*& p, const char* end, double& value)
{
    const char* q = p;
    // Fields are mostly padded by one or two blanks: pass those without
    // branches that the sign of the number would make hard to predict.
    if (end - q >= 2) {
        q += q[0] == ' ';
        q += q[0] == ' ';
    }
    while (q != end && IsSpace(*q))
        ++q;
    bool negative = false;
    if (q != end) {
        const char c = *q;
        negative = c == '-';
        q += (c == '-') | (c == '+');
    }
    const char* numberStart = q;

    // The form universal files are mostly written in, read without a loop;
    // a third exponent digit is left to the general reading.
    if (end - q >= 11 && (end - q == 11 || static_cast<unsigned>(q[11] - '0') > 9) && ReadE13Number(q, negative, value)) {
        p = q + 11;
        return true;
    }

    // All digits of the mantissa, the decimal point passed over. More than
    // 19 digits go to the exact conversion below.
    std::uint64_t mantissa = 0;
    const char* digits = q;
    while (q != end && IsDigit(*q)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
        ++q;
    }
    std::ptrdiff_t count = q - digits;
    int exp10 = 0;
    if (q != end && *q == '.') {
        ++q;
        const char* fraction = q;
        while (q != end && IsDigit(*q)) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
            ++q;
        }
        exp10 = -static_cast<int>(std::min<std::ptrdiff_t>(q - fraction, 100000));
        count += q - fraction;
    }
    if (count == 0) {
        // "inf", "nan" and their long forms, as scanf takes them.
        if (q == numberStart && q != end && IsAlpha(*q)) {
            double v = 0.0;
            auto res = std::from_chars(q, end, v, std::chars_format::general);
            if (res.ec == std::errc() && (std::isinf(v) || std::isnan(v))) {
                value = negative ? -v : v;
                p = res.ptr;
                return true;
            }
        }
        return false;
    }
    if (q != end && (*q == 'E' || *q == 'e' || *q == 'D' || *q == 'd')) {
        const char* r = q + 1;
        bool expNegative = false;
        if (r != end) {
            const char c = *r;
            expNegative = c == '-';
            r += (c == '-') | (c == '+');
        }
        if (r != end && IsDigit(*r)) {
            int e = 0;
            while (r != end && IsDigit(*r)) {
                if (e < 100000)
                    e = e * 10 + (*r - '0');
                ++r;
            }
            exp10 += expNegative ? -e : e;
            q = r;
        }
    }
    double v;
    if (count <= 19 && mantissa < (std::uint64_t(1) << 53) && exp10 >= -22 && exp10 <= 22) {
        // Both operands are exact, so the one rounding gives the correctly
        // rounded result.
        // One of the two operations is exact (by 1), so the result is
        // rounded once; written without a branch on the exponent's sign.
        const double up = kPow10[exp10 < 0 ? 0 : exp10];
        const double down = kPow10[exp10 < 0 ? -exp10 : 0];
        v = static_cast<double>(mantissa) * up / down;
    } else if (count <= 19 && mantissa == 0) {
        v = 0.0;
    } else {
        v = SlowConvert(numberStart, q, exp10 + static_cast<int>(std::min<std::ptrdiff_t>(count, 100000)));
    }
    value = negative ? -v : v;
    p = q;
    return true;
}

} // namespace

bool ScanDouble(const char*& p, const char* end, double& value)
{
    return ScanDoubleImpl(p, end, value);
}

bool ScanInt(const char*& p, const char* end, int& value)
{
    const char* q = SkipSpace(p, end);
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    if (q == end || !IsDigit(*q))
        return false;
    std::int64_t v = 0;
    while (q != end && IsDigit(*q)) {
        if (v <= std::int64_t(INT_MAX) + 1)
            v = v * 10 + (*q - '0');
        ++q;
    }
    if (negative)
        v = -v;
    value = static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
    p = q;
    return true;
}

bool ScanWord(const char*& p, const char* end, std::string_view& word)
{
    const char* q = SkipSpace(p, end);
    if (q == end)
        return false;
    const char* start = q;
    while (q != end && !IsSpace(*q))
        ++q;
    word = std::string_view(start, static_cast<std::size_t>(q - start));
    p = q;
    return true;
}

namespace {

// One field of the columns universal files are mostly written in: 13
// characters, a blank, a blank or a sign, then the E13.5 number.
inline __attribute__((always_inline)) bool ReadE13Field(const char* f, double& value)
{
    const char sign = f[1];
    return f[0] == ' ' && (sign == ' ' || sign == '-' || sign == '+') && ReadE13Number(f + 2, sign == '-', value);
}

} // namespace

int ScanDoubles(std::string_view line, double* values, int maxCount, const char** rest)
{
    const char* p = line.data();
    const char* end = p + line.size();
    // A line made only of E13.5 columns is read field by field at fixed
    // places: the fields do not wait for one another.
    const char* last = end;
    while (last != p && IsSpace(last[-1]))
        --last;
    const std::size_t length = static_cast<std::size_t>(last - p);
    if (length != 0 && length % 13 == 0 && length / 13 <= static_cast<std::size_t>(std::max(maxCount, 0))) {
        const int fields = static_cast<int>(length / 13);
        int k = 0;
        while (k < fields && ReadE13Field(p + 13 * k, values[k]))
            ++k;
        if (k == fields) {
            if (rest)
                *rest = last;
            return fields;
        }
    }
    int n = 0;
    while (n < maxCount && ScanDoubleImpl(p, end, values[n]))
        ++n;
    if (rest)
        *rest = p;
    return n;
}

int ScanRecord(std::string_view line, std::string_view format, Field* fields)
{
    const char* p = line.data();
    const char* end = p + line.size();
    int n = 0;
    for (char c : format) {
        Field& f = fields[n];
        bool ok = false;
        switch (static_cast<Conv>(c)) {
        case Conv::Int: ok = ScanInt(p, end, f.i); break;
        case Conv::Word: ok = ScanWord(p, end, f.s); break;
        case Conv::Double: ok = ScanDouble(p, end, f.d); break;
        }
        if (!ok)
            break;
        ++n;
    }
    return n;
}

} // namespace uf
