#pragma once
// Helpers of the result-table tests: hand-written archive parts of the
// element library's classes, a scripted open project, text capture.
#include "core/results/ResultEnvironment.h"
#include "core/elements/StdioFile.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QSet>
#include <QString>
#include <QTextStream>

#include <cstdio>
#include <initializer_list>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace result_test {

using testing_support::Bytes;

// The element part: name, kind, no children.
inline Bytes& Element(Bytes& b, const char* name, int kind)
{
    return b.str(name).i32(kind).u16(0);
}
// The table-data part: the element part, format version 1, table data type, no properties.
inline Bytes& TableData(Bytes& b, const char* name, int kind, int tableType = 0)
{
    return Element(b, name, kind).u16(1).i32(tableType).u16(0);
}
// A count-prefixed array of doubles.
inline Bytes& Doubles(Bytes& b, std::initializer_list<double> values)
{
    b.u16(static_cast<unsigned>(values.size()));
    for (double v : values)
        b.f64(v);
    return b;
}
// A count-prefixed string list.
inline Bytes& Strings(Bytes& b, std::initializer_list<const char*> names)
{
    b.u16(static_cast<unsigned>(names.size()));
    for (const char* n : names)
        b.str(n);
    return b;
}
// The body of a CZuFunc (after its class record): table part, function
// version 1, index values, values.
inline Bytes& FuncBody(Bytes& b, const char* name, int kind, std::initializer_list<double> index,
                       std::initializer_list<double> values)
{
    TableData(b, name, kind).u16(1);
    Doubles(b, index);
    return Doubles(b, values);
}
// The body of a CZuVecFunc: table part, version, index values, names, values.
inline Bytes& VecFuncBody(Bytes& b, const char* name, int kind, std::initializer_list<double> index,
                          std::initializer_list<const char*> names, std::initializer_list<double> values)
{
    TableData(b, name, kind).u16(1);
    Doubles(b, index);
    Strings(b, names);
    return Doubles(b, values);
}

// A scripted open project for the result tables.
class FakeEnvironment : public IResultEnvironment {
public:
    FakeEnvironment() = default;
    FakeEnvironment(const FakeEnvironment&) = delete;
    FakeEnvironment& operator=(const FakeEnvironment&) = delete;

    BOOL GetShowDataInDB() const override { return showInDB; }
    int GetWeightingFilter() const override { return weighting; }
    BOOL IsStructure(const QString& name) const override { return structures.contains(name); }
    BOOL IsAcoustic(const QString& name) const override { return cavities.contains(name); }

    BOOL showInDB = FALSE;
    int weighting = 0;
    QSet<QString> structures;
    QSet<QString> cavities;

private:
    CScopedHook m_installed = InstallHook(SetResultEnvironment, this);
};

// Value texts of copied cells: 15 decimals, scientific or fixed.
inline QString Sci(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15e", v);
    return QString::fromLatin1(buf);
}
inline QString Fix(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15f", v);
    return QString::fromLatin1(buf);
}

// The text a function writes to a stream.
template <class Fn>
QString Capture(Fn fn)
{
    QString text;
    QTextStream out(&text);
    fn(out);
    out.flush();
    return text;
}

// Feeds the text to a function that reads a stream.
template <class Fn>
void Feed(const QString& text, Fn fn)
{
    QString copy = text;
    QTextStream in(&copy);
    fn(in);
}

// The bytes a dump writer writes to a text file (line ends CR LF).
template <class Fn>
QString Dump(Fn fn)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CStdioFile file(&buffer);
        fn(&file);
    }
    return QString::fromUtf8(buffer.data());
}

} // namespace result_test
