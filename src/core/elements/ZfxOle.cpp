/*
 * Counts application locks, raises dispatch exceptions with their resource text, and turns
 * QVariant arguments into numbers or strings. The lock count is one atomic shared by the lock and
 * unlock calls, so these may come from several threads. VariantToInt goes through VariantToLong,
 * which takes integer types directly and sends other types through VariantToDouble before
 * rounding. Each conversion writes out only once it has succeeded.
 */
#include "core/elements/ZfxOle.h"

#include "platform/Exceptions.h"
#include "platform/Resources.h"

#include <QMetaType>

#include <atomic>
#include <cmath>
#include <limits>

namespace {
std::atomic<int> gLockCount{0};
} // namespace

void ZfxOleLockApp()
{
    ++gLockCount;
}

void ZfxOleUnlockApp()
{
    // A failed exchange reloads n with the current count, so the test for zero is repeated on a
    // fresh value. With a separate test and decrement, two unlocks racing at 1 could take the
    // count to -1.
    int n = gLockCount.load();
    while (n > 0 && !gLockCount.compare_exchange_weak(n, n - 1)) {
    }
}

int ZfxOleGetLockCount()
{
    return gLockCount.load();
}

void ZfxThrowOleDispatchException(int code, UINT stringId, UINT helpId, int argPosition)
{
    throw COleDispatchException(code, stringId, helpId, argPosition, ResString(stringId));
}

int VariantToDouble(const QVariant& value, double& out)
{
    if (!value.isValid() || value.isNull())
        return 1;
    switch (value.typeId()) {
    case QMetaType::Bool:
        out = value.toBool() ? -1.0 : 0.0;
        return 0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        // Texts such as "nan" and "inf" parse successfully, so the finite test is what refuses
        // them.
        if (!ok || !std::isfinite(d))
            return 1;
        out = d;
        return 0;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return 1;
        out = d;
        return 0;
    }
    default:
        return 1;
    }
}

int VariantToLong(const QVariant& value, LONG& out)
{
    if (!value.isValid() || value.isNull())
        return 1;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out = value.toInt();
        return 0;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        // Unsigned types are compared as unsigned, since their upper half does not fit the signed
        // type used below.
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt
            || value.typeId() == QMetaType::ULong) {
            const qulonglong u = value.toULongLong(&ok);
            if (!ok || u > static_cast<qulonglong>(std::numeric_limits<LONG>::max()))
                return 1;
            out = static_cast<LONG>(u);
            return 0;
        }
        const qlonglong v = value.toLongLong(&ok);
        if (!ok || v < std::numeric_limits<LONG>::min() || v > std::numeric_limits<LONG>::max())
            return 1;
        out = static_cast<LONG>(v);
        return 0;
    }
    default:
        break;
    }
    double d = 0.0;
    if (VariantToDouble(value, d) != 0)
        return 1;
    // A text "2.5" gives 2 and "3.5" gives 4. The range is tested after rounding, so a value
    // slightly past a limit that rounds back to it is accepted.
    const double r = std::nearbyint(d); // the default rounding mode rounds half to even
    if (r < static_cast<double>(std::numeric_limits<LONG>::min())
        || r > static_cast<double>(std::numeric_limits<LONG>::max()))
        return 1;
    out = static_cast<LONG>(r);
    return 0;
}

int VariantToInt(const QVariant& value, int& out)
{
    LONG v = 0;
    if (VariantToLong(value, v) != 0)
        return 1;
    out = v;
    return 0;
}

int VariantToString(const QVariant& value, QString& out)
{
    if (!value.isValid() || value.isNull() || !value.canConvert<QString>())
        return 1;
    // QVariant would write a bool in lower case, as "true" or "false".
    if (value.typeId() == QMetaType::Bool) {
        out = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return 0;
    }
    out = value.toString();
    return 0;
}
