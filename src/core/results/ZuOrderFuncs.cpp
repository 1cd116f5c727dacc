#include "core/results/ZuOrderFuncs.h"

#include "core/results/ZuRpmFunc.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuTableData.h"
#include "platform/Archive.h"
#include "platform/Format.h"

template <class Base, class Func>
CZuOrderFuncs<Base, Func>::CZuOrderFuncs() = default;

template <class Base, class Func>
CZuOrderFuncs<Base, Func>::CZuOrderFuncs(const QString& name, CMElement* parent, int kind) : Base(name, parent, kind)
{
}

template <class Base, class Func>
CZuOrderFuncs<Base, Func>::~CZuOrderFuncs() = default;

template <class Base, class Func>
double CZuOrderFuncs<Base, Func>::GetOrder(int i) const
{
    return i >= 0 && i < static_cast<int>(m_orders.size()) ? m_orders[static_cast<size_t>(i)] : 0.0;
}

template <class Base, class Func>
Func* CZuOrderFuncs<Base, Func>::GetOrderFunc(int i) const
{
    return i >= 0 && i < GetOrderCount() ? m_funcs[static_cast<size_t>(i)].get() : nullptr;
}

template <class Base, class Func>
Func* CZuOrderFuncs<Base, Func>::FindOrderFunc(double order) const
{
    for (size_t i = 0; i < m_orders.size(); ++i) {
        if (m_orders[i] == order)
            return GetOrderFunc(static_cast<int>(i));
    }
    return nullptr;
}

template <class Base, class Func>
void CZuOrderFuncs<Base, Func>::AppendOrder(double order, Func* func)
{
    m_orders.push_back(order);
    if (func)
        m_funcs.emplace_back(func);
}

template <class Base, class Func>
QString CZuOrderFuncs<Base, Func>::DumpHeading() const
{
    return Sprintf(QStringLiteral("%s\n"), {m_strSubsystemName});
}

template <class Base, class Func>
int CZuOrderFuncs<Base, Func>::WriteData(CStdioFile* file, const QString&)
{
    if (!file)
        return FALSE;
    file->WriteString(DumpHeading());
    for (int i = 0; i < GetOrderCount(); ++i)
        file->WriteString(DumpOrder(i));
    return TRUE;
}

template <class Base, class Func>
void CZuOrderFuncs<Base, Func>::SerializeOrderFuncs(CArchive& ar, const CRuntimeClass* funcClass, Tail tail)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_orders.size());
        for (double o : m_orders)
            ar << o;
        ar << static_cast<std::int32_t>(m_funcs.size());
        for (const auto& f : m_funcs)
            ar.WriteObject(f.get());
        if (tail == Tail::kSubsystemThenGear)
            ar << m_strSubsystemName << m_fGearFactor;
        else
            ar << m_fGearFactor << m_strSubsystemName;
        return;
    }
    std::int32_t orderCount = 0;
    ar >> orderCount;
    if (orderCount < 0)
        ar.Fail(CArchiveException::generic, QStringLiteral("A negative order count"));
    ar.CheckCount(static_cast<quint64>(orderCount), 8);
    std::vector<double> orders(static_cast<size_t>(orderCount));
    for (double& o : orders)
        ar >> o;
    std::int32_t funcCount = 0;
    ar >> funcCount;
    if (funcCount < 0)
        ar.Fail(CArchiveException::generic, QStringLiteral("A negative function count"));
    // Every function takes at least a two-byte object tag.
    ar.CheckCount(static_cast<quint64>(funcCount), 2);
    // An entry stored empty is skipped together with its order, so the
    // orders and their functions stay in step.
    std::vector<std::unique_ptr<Func>> funcs;
    std::vector<double> keptOrders;
    for (std::int32_t i = 0; i < funcCount; ++i) {
        auto* f = static_cast<Func*>(this->ReadOwnedElement(ar, funcClass, true));
        if (f)
            funcs.emplace_back(f);
        if (f && i < orderCount)
            keptOrders.push_back(orders[static_cast<size_t>(i)]);
    }
    if (funcCount < orderCount)
        keptOrders.insert(keptOrders.end(), orders.begin() + funcCount, orders.end());
    orders.swap(keptOrders);
    QString subsystem;
    float gear = 0.0f;
    if (tail == Tail::kSubsystemThenGear)
        ar >> subsystem >> gear;
    else
        ar >> gear >> subsystem;
    m_orders.swap(orders);
    m_funcs.swap(funcs);
    m_strSubsystemName = subsystem;
    m_fGearFactor = gear;
}

template class CZuOrderFuncs<CZuTableData, CZuRpmFunc>;
template class CZuOrderFuncs<CZuTableData, CZuRpmSelFunc>;
template class CZuOrderFuncs<CZuRpmSelFunc, CZuRpmSelFunc>;
