/*
 * Finds the members of automation objects by name, calls them by id and converts their arguments.
 * GetIDsOfNames packs a table's depth and a position into an id, and FindMember unpacks it, so
 * both depend on GetDispatchTables giving the same order each time. Invoke checks the object, the
 * member and the flags before it calls get or put. The DispArg readers, except DispArgOptional,
 * share Arg for presence and throw COleException on a bad argument.
 */
#include "platform/Dispatch.h"

#include "platform/Resources.h"

#include <QDateTime>

#include <cmath>
#include <limits>

QVariant DispMissingValue()
{
    return QVariant::fromValue(DispMissing{});
}

bool IsDispMissing(const QVariant& value)
{
    // The type alone decides, so an empty QVariant does not count as an omitted argument.
    return value.metaType() == QMetaType::fromType<DispMissing>();
}

QVariant DispObjectValue(CDispatchObject* object)
{
    return QVariant::fromValue(object);
}

CDispatchObject* DispObjectOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<CDispatchObject*>())
        return value.value<CDispatchObject*>();
    return nullptr;
}

long CDispatchObject::GetIDsOfNames(const QString& name) const
{
    const std::vector<const DispTable*> tables = GetDispatchTables();
    // The own class comes first, so its member hides a base member of the same name.
    for (size_t depth = 0; depth < tables.size(); ++depth) {
        const auto& members = tables[depth]->members;
        for (size_t i = 0; i < members.size(); ++i) {
            // The third member of the direct base has depth 1 and i 2, which gives 65536 + 3 =
            // 65539.
            if (name.compare(QLatin1String(members[i].name), Qt::CaseInsensitive) == 0)
                return static_cast<long>((depth << 16) | (i + 1));
        }
    }
    return DISPID_UNKNOWN;
}

const DispMember* CDispatchObject::FindMember(long dispid) const
{
    // Turns away DISPID_UNKNOWN and other negative ids before the casts to an unsigned type.
    if (dispid <= 0)
        return nullptr;
    const size_t depth = static_cast<size_t>(dispid) >> 16;
    const size_t index = static_cast<size_t>(dispid) & 0xFFFF;
    const std::vector<const DispTable*> tables = GetDispatchTables();
    // Id 65536 has a low half of 0, which would otherwise read the element before the first.
    if (depth >= tables.size() || index < 1 || index > tables[depth]->members.size())
        return nullptr;
    return &tables[depth]->members[index - 1];
}

QVariant CDispatchObject::Invoke(long dispid, int flags, const QVariantList& args)
{
    CheckAlive();
    const DispMember* member = FindMember(dispid);
    if (!member)
        throw COleException(DISP_E_MEMBERNOTFOUND, QStringLiteral("Unknown member id %1.").arg(dispid));
    // Tested before the read flags, so a call that carries both kinds is a write.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (member->kind == DispMember::method)
            throw COleException(DISP_E_MEMBERNOTFOUND, QStringLiteral("%1 is not a property.").arg(QLatin1String(member->name)));
        if (member->kind != DispMember::propertyRW || !member->put)
            throw COleDispatchException(kDispReadOnlyCode, kDispReadOnlyStringId, 0, 0, ResString(kDispReadOnlyStringId));
        if (args.isEmpty())
            throw COleException(DISP_E_BADPARAMCOUNT, QStringLiteral("A property write needs its value."));
        // The new value comes last: arguments (2, 5) reach put as the list (2) and the value 5.
        member->put(*this, args.mid(0, args.size() - 1), args.last());
        return QVariant();
    }
    // A method is called with either flag, as the automation runtime
    // allows; a property is read.
    if (member->kind == DispMember::method && !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        throw COleException(DISP_E_MEMBERNOTFOUND, QStringLiteral("Bad call of %1.").arg(QLatin1String(member->name)));
    return member->get(*this, args);
}

namespace {

[[noreturn]] void Mismatch(int i)
{
    throw COleException(DISP_E_TYPEMISMATCH, QStringLiteral("Argument %1 has the wrong type.").arg(i + 1));
}

const QVariant& Arg(const QVariantList& args, int i)
{
    // A marked omission in the middle of the list is refused just like a list that is too short.
    if (i < 0 || i >= args.size() || IsDispMissing(args[i]))
        throw COleException(DISP_E_BADPARAMCOUNT, QStringLiteral("Argument %1 is missing.").arg(i + 1));
    return args[i];
}

bool ToDouble(const QVariant& v, double& out)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Automation's true is -1, so DispArgLong gives -1 for a true argument.
        out = v.toBool() ? -1.0 : 0.0;
        return true;
    case QMetaType::QString: {
        bool ok = false;
        out = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(out);
    }
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::UChar:
    case QMetaType::SChar:
        out = v.toDouble();
        return std::isfinite(out);
    default:
        return false;
    }
}

} // namespace

qint32 DispArgLong(const QVariantList& args, int i)
{
    double d = 0;
    if (!ToDouble(Arg(args, i), d))
        Mismatch(i);
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    // The range is checked after rounding, so 2147483647.4 passes and 2147483647.5 does not.
    d = std::nearbyint(d);
    if (d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        Mismatch(i);
    return static_cast<qint32>(d);
}

double DispArgDouble(const QVariantList& args, int i)
{
    double d = 0;
    if (!ToDouble(Arg(args, i), d))
        Mismatch(i);
    return d;
}

bool DispArgBool(const QVariantList& args, int i)
{
    double d = 0;
    if (!ToDouble(Arg(args, i), d))
        Mismatch(i);
    return d != 0.0;
}

QString DispArgString(const QVariantList& args, int i)
{
    const QVariant& v = Arg(args, i);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    double d = 0;
    // The number only proves that the value is numeric; the text comes from the variant itself, so
    // a large 64-bit integer keeps all its digits.
    if (ToDouble(v, d))
        return v.typeId() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("True") : QStringLiteral("False")) : v.toString();
    Mismatch(i);
}

QVariant DispArgOptional(const QVariantList& args, int i)
{
    if (i < 0 || i >= args.size())
        return DispMissingValue();
    return args[i];
}

double DispDateFromTime(qint64 secondsSince1970)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSince1970).toLocalTime();
    // Day 0 is 30 December 1899, so 1 January 1970 at 06:00 local time gives 25569.25.
    const qint64 days = QDate(1899, 12, 30).daysTo(local.date());
    return static_cast<double>(days) + local.time().msecsSinceStartOfDay() / 86400000.0;
}
