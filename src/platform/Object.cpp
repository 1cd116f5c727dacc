/*
 * Holds the table of class records by name through which a class can be found and created at run
 * time, and the base behaviour of the objects it describes. The static registrars of the IMPLEMENT
 * macros fill the table, and kinship is told by following base pointers.
 */
#include "platform/Object.h"

#include "platform/Archive.h"

#include <map>
#include <string>

namespace {
std::map<std::string, const CRuntimeClass*, std::less<>>& Registry()
{
    // Built on first use, so registrars in other source files can run during static initialization
    // in whatever order the files come.
    static std::map<std::string, const CRuntimeClass*, std::less<>> registry;
    return registry;
}
} // namespace

const CRuntimeClass CObject::classCObject{"CObject", kNoSchema, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

CObject::~CObject() { CArchive::OnObjectDeleted(this); }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Compares the records' addresses, not names, and starts at this class, so a class counts as
    // derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    auto& reg = Registry();
    auto it = reg.find(name);
    return it == reg.end() ? nullptr : it->second;
}

void CRuntimeClass::Register(const CRuntimeClass* cls) { Registry()[cls->m_lpszClassName] = cls; }

std::vector<const CRuntimeClass*> CRuntimeClass::RegisteredClasses()
{
    std::vector<const CRuntimeClass*> out;
    for (const auto& [name, cls] : Registry())
        out.push_back(cls);
    return out;
}
