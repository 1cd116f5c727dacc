#pragma once
// Locale-independent reading of the free-format fields of universal files,
// with the rules of the C library's scanf conversions: fields separated by
// white space, a leading "+" accepted, numbers that touch ("1.0E+00-2.0E+00")
// read as two numbers, and Fortran "D" exponents accepted as well.
#include <cstdint>
#include <string_view>

namespace uf {

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline const char* SkipSpace(const char* p, const char* end)
{
    while (p != end && IsSpace(*p))
        ++p;
    return p;
}

// "%lf": skips white space and reads one number. On success p stands after
// the number; on failure p is left where it was and false is returned.
bool ScanDouble(const char*& p, const char* end, double& value);

// "%d": skips white space and reads an optionally signed decimal integer.
// Values beyond the 32-bit range are clamped to it.
bool ScanInt(const char*& p, const char* end, int& value);

// "%s": skips white space and takes the next run of non-blank characters.
bool ScanWord(const char*& p, const char* end, std::string_view& word);

// Reads up to maxCount numbers with "%lf %lf ...", stopping at the first
// field that is not a number. Returns how many were read; rest (when given)
// receives the place where reading stopped.
int ScanDoubles(std::string_view line, double* values, int maxCount, const char** rest = nullptr);

// The kinds of conversions of a record format.
enum class Conv : char { Int = 'd', Word = 's', Double = 'f' };

// One converted field of a record.
struct Field {
    int i = 0;
    double d = 0.0;
    std::string_view s;
};

// Reads a record with a format given as a string of conversion letters
// ("ddddsddssd" for "%d %d %d %d %s %d %d %s %s %d"); stops at the first
// conversion that fails and returns the number of conversions made, as scanf
// does. fields must hold format.size() entries.
int ScanRecord(std::string_view line, std::string_view format, Field* fields);

} // namespace uf
