#pragma once
// printf-style formatting with checked arguments: every conversion is
// matched against the kind of the argument given for it, so a format text
// that comes from a resource bundle or a file can never read past the
// arguments or misread one. A conversion without a fitting argument is left
// out of the text.
#include <QString>
#include <initializer_list>
#include <variant>
#include <vector>

class FmtArg {
public:
    FmtArg(int v) : m_v(static_cast<long long>(v)) {}
    FmtArg(unsigned v) : m_v(static_cast<long long>(v)) {}
    FmtArg(long v) : m_v(static_cast<long long>(v)) {}
    FmtArg(unsigned long v) : m_v(static_cast<long long>(v)) {}
    FmtArg(long long v) : m_v(v) {}
    FmtArg(unsigned long long v) : m_v(static_cast<long long>(v)) {}
    FmtArg(double v) : m_v(v) {}
    FmtArg(float v) : m_v(static_cast<double>(v)) {}
    FmtArg(const QString& v) : m_v(v) {}
    FmtArg(const char* v) : m_v(QString::fromUtf8(v)) {}

    const std::variant<long long, double, QString>& Value() const { return m_v; }
    bool operator==(const FmtArg&) const = default;

private:
    std::variant<long long, double, QString> m_v;
};

// Formats with %d %i %u %x %X %o %c %s %f %F %e %E %g %G and %%, with
// flags, width, precision and the length modifiers h l ll (ignored).
QString Sprintf(const QString& format, std::initializer_list<FmtArg> args = {});
// The same with arguments gathered at run time.
QString Sprintf(const QString& format, const std::vector<FmtArg>& args);

// One C conversion of a number, as printf does ("%g" etc.).
QString FormatNumber(const char* conversion, double value);
