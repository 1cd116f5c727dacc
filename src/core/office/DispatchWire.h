#pragma once
// How dispatch calls travel on the D-Bus session bus: every automation
// object answers one interface with GetIDsOfNames(s name) -> i and
// Invoke(i dispid, i flags, av args) -> v. Values: I2 'n', I4 'i', R8 and
// DATE 'd', BOOL 'b', BSTR 's', an array of R8 'ad', DISPATCH an object
// path (a null reference an empty string), an omitted argument the status
// 'u' DISP_E_PARAMNOTFOUND, no result an empty 'av'. Refusals travel as
// D-Bus errors that carry code, string id, argument position and text.
#include "platform/Dispatch.h"

#include <QDBusMessage>
#include <QString>
#include <QVariant>

namespace dispwire {

inline constexpr const char* kInterface = "com.orvanne.Automation";
inline constexpr const char* kDispatchError = "com.orvanne.Automation.DispatchException";
inline constexpr const char* kOleError = "com.orvanne.Automation.OleException";
// The signal AppProxy sends its client (code, process id).
inline constexpr const char* kNotifySignal = "Notify";

// Registers the array type with the bus marshalling (once).
void RegisterTypes();

// A value of the object model for the wire; objects become paths through pathOf.
QVariant ToWire(const QVariant& value, const std::function<QString(CDispatchObject*)>& pathOf);
// A value from the wire: an object path stays a QString path marked as a
// reference (isPath true); arrays become QList<double>.
QVariant FromWire(const QVariant& wire, bool* isPath = nullptr);

// The argument list of an Invoke call as it arrives (an 'av'); any other
// type raises COleException DISP_E_TYPEMISMATCH.
QVariantList ArgumentsFromWire(const QVariant& wire);

// The error reply of an exception.
QDBusMessage ErrorReply(const QDBusMessage& call, const COleDispatchException& e);
QDBusMessage ErrorReply(const QDBusMessage& call, quint32 scode, const QString& text);
// Raises the exception an error reply carries (dispatch or OLE).
[[noreturn]] void ThrowError(const QString& name, const QString& message);

} // namespace dispwire
