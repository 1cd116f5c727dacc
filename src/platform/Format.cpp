/*
 * Builds text from a printf-style format by walking it once: plain characters are copied, and each
 * conversion is rebuilt into a small spec string that is checked against the next argument before
 * snprintf sees it. The index of the next argument is shared by the conversions and their star
 * widths, so arguments are used strictly from left to right. String conversions are laid out by
 * hand in QString, which keeps characters outside Latin-1 intact. FormatNumber stands apart and
 * hands its conversion straight to snprintf.
 */
#include "platform/Format.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The conversion goes to snprintf unchecked, so it must take exactly one double. A result longer
// than 511 characters is cut.
QString FormatNumber(const char* conversion, double value)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, conversion, value);
    return QString::fromLatin1(buf);
}

QString Sprintf(const QString& format, std::initializer_list<FmtArg> args)
{
    // The explicit vector selects the other overload; passing args on as it is would call this
    // function again.
    return Sprintf(format, std::vector<FmtArg>(args));
}

QString Sprintf(const QString& format, const std::vector<FmtArg>& args)
{
    std::size_t next = 0;
    QString out;
    out.reserve(format.size() + 16);
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Parse flags, width, precision and length.
        std::string spec = "%";
        qsizetype j = i + 1;
        while (j < n && QStringLiteral("-+ #0").contains(format[j]))
            spec += static_cast<char>(format[j++].unicode());
        // Reads a width or, after the point, a precision into spec. A star takes its number from
        // the arguments, so "%*d" with 5 and 42 builds "%5" and leaves 42 for the conversion.
        auto takeNumberOrStar = [&]() {
            if (j < n && format[j] == QLatin1Char('*')) {
                // A width taken from the arguments.
                long long w = 0;
                // An argument of the wrong kind is still used up and counts as 0, so the arguments
                // after it keep their places.
                if (next < args.size() && std::holds_alternative<long long>(args[next].Value()))
                    w = std::get<long long>(args[next++].Value());
                else
                    ++next;
                w = std::clamp(w, -256LL, 256LL);
                spec += std::to_string(w);
                ++j;
                return;
            }
            int digits = 0;
            while (j < n && format[j].isDigit() && digits < 3) {
                spec += static_cast<char>(format[j++].unicode());
                ++digits;
            }
            while (j < n && format[j].isDigit())
                ++j; // widths beyond 999 are cut
        };
        takeNumberOrStar();
        if (j < n && format[j] == QLatin1Char('.')) {
            spec += '.';
            ++j;
            takeNumberOrStar();
        }
        // Length modifiers are dropped because the argument's own kind decides how it is passed.
        while (j < n && (format[j] == QLatin1Char('h') || format[j] == QLatin1Char('l') || format[j] == QLatin1Char('L')
                         || format[j] == QLatin1Char('I') || format[j] == QLatin1Char('q')))
            ++j;
        // The format ended inside a conversion: i still stands on its percent sign, so "50%" comes
        // out whole.
        if (j >= n) {
            out += format.mid(i);
            break;
        }
        const char conv = static_cast<char>(format[j].unicode());
        i = j;
        const FmtArg* arg = next < args.size() ? &args[next] : nullptr;
        // Counted even when the argument is missing or does not fit, so later conversions still
        // meet their own arguments.
        ++next;
        char buf[1024];
        switch (conv) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c': {
            long long v = 0;
            if (arg && std::holds_alternative<long long>(arg->Value()))
                v = std::get<long long>(arg->Value());
            else if (arg && std::holds_alternative<double>(arg->Value()))
                v = static_cast<long long>(std::get<double>(arg->Value()));
            else
                break;
            if (conv == 'c') {
                out += QChar(static_cast<char16_t>(v));
                break;
            }
            // Integers are held as long long, so the length is put back as "ll": "%05ld" has
            // become "%05" and is passed on as "%05lld".
            std::string s = spec + "ll" + conv;
            if (conv == 'u' || conv == 'x' || conv == 'X' || conv == 'o') {
                // Unsigned conversions of a 32-bit value, as the program's texts expect.
                unsigned long long u = static_cast<unsigned long long>(v);
                // Without this step -1 under "%x" would give sixteen f digits; cut to 32 bits it
                // gives ffffffff. Values below the 32-bit range keep all 64 bits.
                if (v < 0 && v >= -0x80000000LL)
                    u = static_cast<unsigned long long>(static_cast<std::uint32_t>(v));
                std::snprintf(buf, sizeof buf, s.c_str(), u);
            } else {
                std::snprintf(buf, sizeof buf, s.c_str(), v);
            }
            out += QString::fromLatin1(buf);
            break;
        }
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
            double v = 0;
            if (arg && std::holds_alternative<double>(arg->Value()))
                v = std::get<double>(arg->Value());
            else if (arg && std::holds_alternative<long long>(arg->Value()))
                v = static_cast<double>(std::get<long long>(arg->Value()));
            else
                break;
            std::string s = spec + conv;
            std::snprintf(buf, sizeof buf, s.c_str(), v);
            out += QString::fromLatin1(buf);
            break;
        }
        case 's': case 'S': {
            if (!arg || !std::holds_alternative<QString>(arg->Value()))
                break;
            QString text = std::get<QString>(arg->Value());
            // Honour precision and width on characters.
            int width = 0, precision = -1;
            // A negative star width also lands here: -8 makes the spec "%-8", which reads as
            // left-justified with width 8.
            bool left = spec.find('-') != std::string::npos;
            std::size_t k = 1;
            while (k < spec.size() && std::string("-+ #0").find(spec[k]) != std::string::npos)
                ++k;
            while (k < spec.size() && std::isdigit(static_cast<unsigned char>(spec[k])))
                width = width * 10 + (spec[k++] - '0');
            if (k < spec.size() && spec[k] == '.') {
                precision = 0;
                ++k;
                while (k < spec.size() && std::isdigit(static_cast<unsigned char>(spec[k])))
                    precision = precision * 10 + (spec[k++] - '0');
            }
            // Precision cuts before width pads, so "%5.2s" with "abcd" gives three blanks and
            // "ab".
            if (precision >= 0)
                text.truncate(precision);
            if (text.size() < width)
                text = left ? text.leftJustified(width) : text.rightJustified(width);
            out += text;
            break;
        }
        default:
            // Unknown conversion: keep the text as it stands.
            out += QLatin1Char('%');
            out += QChar::fromLatin1(conv);
            // Gives back the argument taken above, so "%y %d" with 5 yields "%y 5".
            --next;
            break;
        }
    }
    return out;
}
