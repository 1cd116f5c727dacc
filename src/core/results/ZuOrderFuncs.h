#pragma once
// The part the order-tracking results share: the engine orders with one
// function per order (owned), the subsystem name and the gear factor, the
// archive form of those, and the frame of the text dump.
//
// Base is the class the result derives from (a table, or an RPM selection
// function), Func the class of the per-order functions. The members are
// instantiated in ZuOrderFuncs.cpp for the results that use them.
#include "core/elements/ZuStdData.h"

#include <QString>
#include <memory>
#include <vector>

class CArchive;
class CMElement;
class CStdioFile;
struct CRuntimeClass;

template <class Base, class Func>
class CZuOrderFuncs : public Base, public IDataWriter {
public:
    ~CZuOrderFuncs() override;
    CZuOrderFuncs(const CZuOrderFuncs&) = delete;
    CZuOrderFuncs& operator=(const CZuOrderFuncs&) = delete;

    // The number of per-order functions.
    int GetOrderCount() const { return static_cast<int>(m_funcs.size()); }
    // Out of range: 0.0 and null.
    double GetOrder(int i) const;
    Func* GetOrderFunc(int i) const;
    // The function of the first order equal to the value exactly, or null.
    Func* FindOrderFunc(double order) const;
    void SetSubsystemName(const QString& name) { m_strSubsystemName = name; }
    const QString& GetSubsystemName() const { return m_strSubsystemName; }
    void SetGearFactor(float gear) { m_fGearFactor = gear; }
    float GetGearFactor() const { return m_fGearFactor; }

    // The heading, then the text of every order in turn.
    int WriteData(CStdioFile* file, const QString& option) override;

protected:
    CZuOrderFuncs();
    CZuOrderFuncs(const QString& name, CMElement* parent, int kind);

    // Appends the order, and the function when it is not null (owned).
    void AppendOrder(double order, Func* func);

    // Where the subsystem name and the gear factor come after the functions.
    enum class Tail { kSubsystemThenGear, kGearThenSubsystem };
    // The order count (32-bit) and orders, the function count (32-bit),
    // the functions as objects of funcClass, then the subsystem name and the
    // gear factor in the order of the tail. A negative count, a count beyond
    // the data and an empty or foreign entry are refused; loading replaces
    // the fields only once the whole part was read.
    void SerializeOrderFuncs(CArchive& ar, const CRuntimeClass* funcClass, Tail tail);

    // The first text of the dump: the subsystem name on a line.
    virtual QString DumpHeading() const;
    // The dump of order i (below GetOrderCount).
    virtual QString DumpOrder(int i) const = 0;

private:
    std::vector<double> m_orders;
    std::vector<std::unique_ptr<Func>> m_funcs;
    QString m_strSubsystemName;
    float m_fGearFactor = 0.0f;
};
