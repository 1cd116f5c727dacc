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

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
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

bool ScanDouble(const char*& p, const char* end, double& value)
{
    const char* q = SkipSpace(p, end);
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    const char* numberStart = q;

    std::uint64_t mantissa = 0;
    int significant = 0;
    int exp10 = 0;
    bool anyDigit = false;
    bool lostDigits = false;
    while (q != end && IsDigit(*q)) {
        anyDigit = true;
        const unsigned d = static_cast<unsigned>(*q - '0');
        if (mantissa == 0 && d == 0) {
            // leading zero
        } else if (significant < 19) {
            mantissa = mantissa * 10 + d;
            ++significant;
        } else {
            ++exp10;
            lostDigits = true;
        }
        ++q;
    }
    if (q != end && *q == '.') {
        ++q;
        while (q != end && IsDigit(*q)) {
            anyDigit = true;
            const unsigned d = static_cast<unsigned>(*q - '0');
            if (mantissa == 0 && d == 0) {
                --exp10;
            } else if (significant < 19) {
                mantissa = mantissa * 10 + d;
                ++significant;
                --exp10;
            } else {
                lostDigits = true;
            }
            ++q;
        }
    }
    if (!anyDigit) {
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
    if (q != end && (*q == 'e' || *q == 'E' || *q == 'd' || *q == 'D')) {
        const char* r = q + 1;
        bool expNegative = false;
        if (r != end && (*r == '+' || *r == '-')) {
            expNegative = *r == '-';
            ++r;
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
    if (mantissa == 0) {
        v = 0.0;
    } else if (!lostDigits && mantissa < (std::uint64_t(1) << 53) && exp10 >= -22 && exp10 <= 22) {
        // Both operands are exact, so the one rounding gives the correctly
        // rounded result.
        v = static_cast<double>(mantissa);
        v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
    } else {
        v = SlowConvert(numberStart, q, exp10 + significant);
    }
    value = negative ? -v : v;
    p = q;
    return true;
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

int AToI(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    int v = 0;
    return ScanInt(p, end, v) ? v : 0;
}

int ScanDoubles(std::string_view line, double* values, int maxCount, const char** rest)
{
    const char* p = line.data();
    const char* end = p + line.size();
    int n = 0;
    while (n < maxCount && ScanDouble(p, end, values[n]))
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
