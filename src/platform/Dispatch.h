#pragma once
// The dispatch core of automation objects: each class declares a table of
// named members (methods, read-only and read/write properties); a client
// finds a member id by name and invokes it with method, property-get or
// property-put flags and a list of argument values.
//
// Member ids: the 1-based position of the member in the table of the class
// that declares it in the low 16 bits, the number of base-class steps from
// the object's own class to that class in the high 16 bits. Names are
// looked up without regard to case.
//
// Values: qint16 (I2), qint32 (I4), double (R8 and DATE), bool (BOOL),
// QString (BSTR), a CDispatchObject* in a QVariant (DISPATCH; a null
// pointer for a null reference), QList<double> (a one-dimensional array of
// R8), DispMissingValue() for an omitted optional argument.
#include "platform/Exceptions.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

constexpr int DISPATCH_METHOD = 1;
constexpr int DISPATCH_PROPERTYGET = 2;
constexpr int DISPATCH_PROPERTYPUT = 4;
constexpr int DISPATCH_PROPERTYPUTREF = 8;

constexpr long DISPID_UNKNOWN = -1;
constexpr long DISPID_PROPERTYPUT = -3;

// Status codes of failed calls (the automation runtime's values).
constexpr quint32 DISP_E_MEMBERNOTFOUND = 0x80020003u;
constexpr quint32 DISP_E_PARAMNOTFOUND = 0x80020004u;
constexpr quint32 DISP_E_TYPEMISMATCH = 0x80020005u;
constexpr quint32 DISP_E_EXCEPTION = 0x80020009u;
constexpr quint32 DISP_E_BADPARAMCOUNT = 0x8002000Eu;
constexpr quint32 E_FAIL_SCODE = 0x80004005u;

// The code and string id of the refusal to write a read-only property.
constexpr int kDispReadOnlyCode = 383;
constexpr unsigned kDispReadOnlyStringId = 11905;
// The string id of the description of a call whose object is gone.
constexpr unsigned kDispObjectGoneStringId = 11906;

// A failed call that is not a refusal of the member itself: a status code
// (DISP_E_..., E_FAIL_SCODE) and a text.
class COleException : public CException {
public:
    COleException(quint32 scode, const QString& text) : CException(text), m_scode(scode) {}
    quint32 GetSCode() const { return m_scode; }

private:
    quint32 m_scode;
};

// The mark of an omitted optional argument.
struct DispMissing {
    bool operator==(const DispMissing&) const { return true; }
};
Q_DECLARE_METATYPE(DispMissing)

QVariant DispMissingValue();
bool IsDispMissing(const QVariant& value);

class CDispatchObject;
Q_DECLARE_METATYPE(CDispatchObject*)

// A DISPATCH value (null pointer: a null reference).
QVariant DispObjectValue(CDispatchObject* object);
// The object of a DISPATCH value; null for a null reference or another type.
CDispatchObject* DispObjectOf(const QVariant& value);

struct DispMember {
    enum Kind { method, property, propertyRW };
    const char* name;
    Kind kind;
    // A method's call or a property's read, with the arguments in order.
    std::function<QVariant(CDispatchObject&, const QVariantList&)> get;
    // A read/write property's write: the arguments without the new value, then the value.
    std::function<void(CDispatchObject&, const QVariantList&, const QVariant&)> put;
};

struct DispTable {
    const char* className;
    std::vector<DispMember> members;
};

class CDispatchObject : public QObject {
    Q_OBJECT
public:
    explicit CDispatchObject(QObject* parent = nullptr) : QObject(parent) {}

    // The tables of the object's class and of its bases, own class first.
    virtual std::vector<const DispTable*> GetDispatchTables() const = 0;

    // The id of a member; DISPID_UNKNOWN for a name no table has.
    long GetIDsOfNames(const QString& name) const;
    // Calls the member. A refusal raises COleDispatchException; an unknown
    // id, a wrong number or type of arguments, or a write to a member that
    // is not a property raise COleException; writing a read-only property
    // raises the read-only dispatch exception.
    QVariant Invoke(long dispid, int flags, const QVariantList& args);

    // Raises a dispatch exception when what the object stands for no
    // longer exists; every call checks first.
    virtual void CheckAlive() const {}

    // The member of an id, null when none.
    const DispMember* FindMember(long dispid) const;
};

// Argument readers for member functions: argument i (0-based) of args,
// converted to the type. A missing argument raises DISP_E_BADPARAMCOUNT, one
// that cannot be converted DISP_E_TYPEMISMATCH (COleException).
qint32 DispArgLong(const QVariantList& args, int i);
double DispArgDouble(const QVariantList& args, int i);
bool DispArgBool(const QVariantList& args, int i);
QString DispArgString(const QVariantList& args, int i);
// The argument as given, DispMissingValue() when the list is shorter.
QVariant DispArgOptional(const QVariantList& args, int i);

// Dates: seconds since 1970 (UTC) as an automation date in local time, and back.
double DispDateFromTime(qint64 secondsSince1970);
