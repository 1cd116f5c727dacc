/*
 * Translates single values between the object model and D-Bus types, and exceptions between C++
 * and error replies. ToWire and FromWire are the two directions for a value, and both register the
 * list type first because marshalling an array of doubles depends on it. ErrorReply packs an
 * exception into semicolon-separated text that ThrowError takes apart again, so the field order in
 * the two must change together.
 */
#include "core/office/DispatchWire.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace dispwire {

void RegisterTypes()
{
    // The initialiser of a local static runs once, even when several threads arrive together, so
    // each conversion can call this freely.
    static const bool done = [] {
        qDBusRegisterMetaType<QList<double>>();
        return true;
    }();
    (void)done;
}

QVariant ToWire(const QVariant& value, const std::function<QString(CDispatchObject*)>& pathOf)
{
    RegisterTypes();
    if (IsDispMissing(value))
        return QVariant::fromValue<quint32>(DISP_E_PARAMNOTFOUND);
    if (value.metaType() == QMetaType::fromType<CDispatchObject*>()) {
        CDispatchObject* object = DispObjectOf(value);
        const QString path = object && pathOf ? pathOf(object) : QString();
        // An empty string is not a valid D-Bus object path, so a null object, a missing pathOf and
        // an object without a path all go out as an empty string.
        if (path.isEmpty())
            return QVariant(QString());
        return QVariant::fromValue(QDBusObjectPath(path));
    }
    // An object a client passes on goes as the path it holds.
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value;
    // D-Bus has no null value; the empty list stands in for it, and FromWire turns it back into an
    // invalid QVariant.
    if (!value.isValid())
        return QVariant::fromValue(QVariantList());
    switch (value.typeId()) {
    case QMetaType::Short:
        return QVariant::fromValue<qint16>(value.value<qint16>());
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return value;
    // Unsigned values also leave as 'i', which keeps 'u' free for the omitted-argument status that
    // FromWire looks for.
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QVariant(static_cast<qint32>(value.toLongLong()));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QList<double>>())
        return value;
    return QVariant(value.toString());
}

QVariant FromWire(const QVariant& wire, bool* isPath)
{
    RegisterTypes();
    if (isPath)
        *isPath = false;
    QVariant v = wire;
    // A value declared as 'v' arrives wrapped; one layer is taken off so that the type tests below
    // see the content.
    if (v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        if (isPath)
            *isPath = true;
        return QVariant(v.value<QDBusObjectPath>().path());
    }
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentSignature() == QLatin1String("ad")) {
            QList<double> values;
            arg >> values;
            return QVariant::fromValue(values);
        }
        // An empty list: no value.
        return QVariant();
    }
    if (v.typeId() == QMetaType::UInt && v.toUInt() == DISP_E_PARAMNOTFOUND)
        return DispMissingValue();
    if (v.typeId() == QMetaType::QVariantList && v.toList().isEmpty())
        return QVariant();
    return v;
}

QVariantList ArgumentsFromWire(const QVariant& wire)
{
    if (wire.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = wire.value<QDBusArgument>();
        // Only an array of variants is read as one: the bus library fails
        // on any other type read so.
        if (arg.currentSignature() != QLatin1String("av"))
            throw COleException(DISP_E_TYPEMISMATCH,
                                QStringLiteral("Invoke takes its arguments as 'av', not '%1'.").arg(arg.currentSignature()));
        QVariantList list;
        arg >> list;
        return list;
    }
    return wire.toList();
}

QDBusMessage ErrorReply(const QDBusMessage& call, const COleDispatchException& e)
{
    // The text goes last because it may hold semicolons itself: code 1, string id 0, position 2
    // and text "a;b" give "1;0;2;a;b". Being substituted last, a "%1" within it also stays
    // untouched.
    return call.createErrorReply(QLatin1String(kDispatchError), QStringLiteral("%1;%2;%3;%4")
                                                                    .arg(e.GetCode())
                                                                    .arg(e.GetStringId())
                                                                    .arg(e.GetArgPosition())
                                                                    .arg(e.Message()));
}

QDBusMessage ErrorReply(const QDBusMessage& call, quint32 scode, const QString& text)
{
    return call.createErrorReply(QLatin1String(kOleError), QStringLiteral("%1;%2").arg(scode).arg(text));
}

void ThrowError(const QString& name, const QString& message)
{
    if (name == QLatin1String(kDispatchError)) {
        const QStringList parts = message.split(QLatin1Char(';'));
        if (parts.size() >= 4) {
            // Takes everything from the fourth field on, so "1;0;2;a;b" gives back "a;b" although
            // the split yields five parts.
            const QString text = message.section(QLatin1Char(';'), 3);
            throw COleDispatchException(parts[0].toInt(), parts[1].toUInt(), 0, parts[2].toInt(), text);
        }
    }
    if (name == QLatin1String(kOleError)) {
        bool ok = false;
        const quint32 scode = message.section(QLatin1Char(';'), 0, 0).toUInt(&ok);
        if (ok)
            throw COleException(scode, message.section(QLatin1Char(';'), 1));
    }
    // Errors raised by the bus itself and payloads that do not parse end here, so the function
    // never returns to its caller.
    throw COleException(E_FAIL_SCODE, name + QLatin1String(": ") + message);
}

} // namespace dispwire
