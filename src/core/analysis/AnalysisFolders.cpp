/*
 * Finds and lists the functions stored under an analysis project's folders, identifying each by
 * its subsystem name. The energy and power folders share FindChildOf and SubsystemsOf, each
 * passing its own predicate for the types it accepts, while FolderFunctionSubsystem supplies the
 * name that is compared. These lookups keep no index and walk the children afresh. Loading an
 * energy folder of schema 0 also runs ConvertOldOrderFunctions, which swaps old children for order
 * functions before Serialize returns.
 */
#include "core/analysis/AnalysisFolders.h"

#include "core/analysis/AnalysisProject.h"
#include "platform/NumberText.h"
#include "core/elements/ZuStringList.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Archive.h"
#include "platform/Resources.h"

#include <algorithm>
#include <vector>

// VERSIONABLE_SCHEMA lets an archive with an older schema load instead of being refused, so
// Serialize can still convert an energy folder of schema 0.
IMPLEMENT_SERIAL(CInputEnergyFolder, CMElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CInputPowerFolder, CMElement, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CSPLsFolder, CMElement, VERSIONABLE_SCHEMA | 0)

namespace {

// The functions of the folders: input energies are RPM or multi-vector
// functions, input powers RPM or order-tracking functions.
bool IsEnergyFunction(const CMElement* e)
{
    return dynamic_cast<const CZuRpmFunc*>(e) || dynamic_cast<const CMultiVectorFunction*>(e);
}

bool IsPowerFunction(const CMElement* e)
{
    return dynamic_cast<const CZuRpmFunc*>(e) || dynamic_cast<const CZuOTFunc*>(e);
}

using Predicate = bool (*)(const CMElement*);

// The type test comes first because FolderFunctionSubsystem gives an empty string for other
// elements, which would otherwise match an empty name.
CMElement* FindChildOf(const CMElement& folder, const QString& name, Predicate isFunction)
{
    for (int i = 0; i < folder.GetChildCount(); ++i) {
        CMElement* c = folder.GetChild(i);
        if (isFunction(c) && FolderFunctionSubsystem(c) == name)
            return c;
    }
    return nullptr;
}

int SubsystemsOf(const CMElement& folder, CZuSubsystemTable& table, Predicate isFunction)
{
    table.Clear();
    for (int i = 0; i < folder.GetChildCount(); ++i) {
        const CMElement* c = folder.GetChild(i);
        if (isFunction(c))
            table.Add(FolderFunctionSubsystem(c));
    }
    return table.GetCount();
}

} // namespace

// Covers the types both predicates accept. A type added to a predicate needs a branch here too, or
// its functions are listed and searched under an empty name.
QString FolderFunctionSubsystem(const CMElement* element)
{
    if (auto* f = dynamic_cast<const CZuRpmFunc*>(element))
        return f->GetSubsystemName();
    if (auto* f = dynamic_cast<const CZuOTFunc*>(element))
        return f->GetSubsystemName();
    if (auto* f = dynamic_cast<const CMultiVectorFunction*>(element))
        return f->GetSubsystemName();
    return QString();
}

namespace {

// The orders of an old multi-vector function: the number each column name
// ends with, after its last blank or "#"; empty when a column has none.
COrderList OrdersOfColumns(const CMultiVectorFunction& function)
{
    COrderList orders;
    const CZuSubsystemTable* columns = function.GetSubsystemTable();
    if (!columns)
        return orders;
    for (const QString& name : columns->Names()) {
        // The later of the two separators wins: "Order # 4.5" has "#" at 6 and its last blank at
        // 7, so the text from 8, "4.5", is read. With neither, cut is -1 and the whole name is
        // tried as a number.
        const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char(' ')), name.lastIndexOf(QLatin1Char('#')));
        const std::optional<double> order = number_text::ReadDouble(QStringView(name).mid(cut + 1), number_text::kWholeField);
        // One unreadable column discards the orders gathered so far, as a partial list would no
        // longer line up with the columns.
        if (!order)
            return COrderList();
        orders.Add(*order);
    }
    return orders;
}

bool IsOldOrderFunction(const CMElement* e)
{
    auto* f = dynamic_cast<const CMultiVectorFunction*>(e);
    // Functions that are already order functions are left out, so converting a folder twice
    // changes nothing more.
    if (!f || dynamic_cast<const COTMultiVecFunc*>(e))
        return false;
    const int kind = f->GetKind();
    return kind == 93 || kind == 94 || kind == 5;
}

} // namespace

void ConvertOldOrderFunctions(CMElement& folder)
{
    std::vector<CMElement*> children;
    bool any = false;
    for (int i = 0; i < folder.GetChildCount(); ++i) {
        children.push_back(folder.GetChild(i));
        any = any || IsOldOrderFunction(children.back());
    }
    if (!any)
        return;
    // FALSE detaches the children without deleting them, since the loop below still uses them.
    // Adding all of them back in turn lets a replacement take the place of its original.
    folder.RemoveAll(FALSE);
    for (CMElement* child : children) {
        if (!IsOldOrderFunction(child)) {
            folder.AddChild(child);
            continue;
        }
        const auto* old = static_cast<const CMultiVectorFunction*>(child);
        auto* made = new COTMultiVecFunc(*old);
        made->SetOrderList(OrdersOfColumns(*old));
        // The old function goes only after its data and column names have been read; pointers to
        // it held elsewhere end here.
        delete child;
        folder.AddChild(made);
    }
}

// ---------------------------------------------------------------- input energies

CInputEnergyFolder::CInputEnergyFolder() = default;

CInputEnergyFolder::CInputEnergyFolder(CMElement* owner)
    : CMElement(ResString(AnalysisIds::InputEnergyFolderName), owner, kKind)
{
}

CMElement* CInputEnergyFolder::FindBySubsystem(const QString& name) const
{
    return FindChildOf(*this, name, IsEnergyFunction);
}

int CInputEnergyFolder::GetSubsystems(CZuSubsystemTable& table) const
{
    return SubsystemsOf(*this, table, IsEnergyFunction);
}

int CInputEnergyFolder::GetFunctions(const CZuSubsystemTable& table, CMElementList& list) const
{
    // The table decides the order: for table {B, A} and children A1, B1, B2 the list receives B1,
    // B2, A1. Earlier entries of the list stay.
    for (int s = 0; s < table.GetCount(); ++s) {
        for (int i = 0; i < GetChildCount(); ++i) {
            CMElement* c = GetChild(i);
            if (IsEnergyFunction(c) && FolderFunctionSubsystem(c) == table[s])
                list.Add(c);
        }
    }
    return 1;
}

void CInputEnergyFolder::Serialize(CArchive& ar)
{
    // Storing counts as schema 1, so the conversion below can run only on loading.
    const UINT schema = ar.IsLoading() ? ar.GetObjectSchema() : 1u;
    CMElement::Serialize(ar);
    // A folder of schema 0 holds its order energies as plain multi-vector
    // functions.
    if (schema == 0)
        ConvertOldOrderFunctions(*this);
}

// ---------------------------------------------------------------- input powers

CInputPowerFolder::CInputPowerFolder() = default;

CInputPowerFolder::CInputPowerFolder(CMElement* owner)
    : CMElement(ResString(AnalysisIds::InputPowerFolderName), owner, kKind)
{
}

CMElement* CInputPowerFolder::FindBySubsystem(const QString& name) const
{
    return FindChildOf(*this, name, IsPowerFunction);
}

int CInputPowerFolder::GetSubsystems(CZuSubsystemTable& table) const
{
    return SubsystemsOf(*this, table, IsPowerFunction);
}

int CInputPowerFolder::GetFunctions(const CZuSubsystemTable& table, CMElementList& list) const
{
    // Takes one function per subsystem, unlike the energy folder; a subsystem without a function
    // is skipped, so the list can gain fewer entries than the table has.
    for (int s = 0; s < table.GetCount(); ++s) {
        if (CMElement* f = FindBySubsystem(table[s]))
            list.Add(f);
    }
    return 1;
}

// Appends without clearing; CAnalysisProject::GetInputPowerFunctions empties the list beforehand.
int CInputPowerFolder::GetAllFunctions(CMElementList& list) const
{
    int added = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        CMElement* c = GetChild(i);
        if (IsPowerFunction(c)) {
            list.Add(c);
            ++added;
        }
    }
    return added;
}

void CInputPowerFolder::Serialize(CArchive& ar)
{
    // The schema is fetched but its value is dropped, as no layout here depends on it.
    if (ar.IsLoading())
        ar.GetObjectSchema();
    CMElement::Serialize(ar);
}

// ---------------------------------------------------------------- SPLs by single input

CSPLsFolder::CSPLsFolder() = default;

CSPLsFolder::CSPLsFolder(CMElement* owner) : CMElement(ResString(AnalysisIds::SPLsFolderName), owner, kKind) {}

void CSPLsFolder::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        ar.GetObjectSchema();
    CMElement::Serialize(ar);
}
