#pragma once
// Run-time class information and the root of every persistent class.
//
// A class that is written to archives declares DECLARE_SERIAL in its body
// and IMPLEMENT_SERIAL(Class, Base, schema) in its source file; the class
// registers itself by name so that archives can create it when reading.
#include "platform/Types.h"

#include <string_view>
#include <vector>

class CObject;
class CArchive;

// Marks a schema as versionable: objects of older schemas are handed to
// Serialize, which asks the archive for the schema it read.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;
// The schema of a class that cannot be written to an archive.
constexpr UINT kNoSchema = 0xFFFFu;

struct CRuntimeClass {
    const char* m_lpszClassName;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    bool IsSerializable() const { return (m_wSchema & 0xFFFFu) != kNoSchema; }
    bool IsVersionable() const { return (m_wSchema & VERSIONABLE_SCHEMA) != 0; }
    WORD GetSchemaNumber() const { return static_cast<WORD>(m_wSchema & 0xFFFFu); }

    // The registered class of that name, or null.
    static const CRuntimeClass* FromName(std::string_view name);
    static void Register(const CRuntimeClass* cls);
    static std::vector<const CRuntimeClass*> RegisteredClasses();
};

struct CClassRegistrar {
    explicit CClassRegistrar(const CRuntimeClass* cls) { CRuntimeClass::Register(cls); }
};

class CObject {
public:
    // Tells the loading archives of the thread (see CArchive::ReadObject).
    virtual ~CObject();
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const;
    bool IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(C) (&C::class##C)

#define DECLARE_DYNAMIC(C)                                                                                  \
public:                                                                                                     \
    static const CRuntimeClass class##C;                                                                    \
    static const CRuntimeClass* ThisClass() { return &class##C; }                                           \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(C)                                                                                \
    DECLARE_DYNAMIC(C)                                                                                      \
    static CObject* CreateObject();

#define DECLARE_SERIAL(C) DECLARE_DYNCREATE(C)

#define VARNO_IMPLEMENT_RUNTIMECLASS(C, Base, schema, create)                                              \
    const CRuntimeClass C::class##C{#C, (schema), (create), RUNTIME_CLASS(Base)};                           \
    const CRuntimeClass* C::GetRuntimeClass() const { return RUNTIME_CLASS(C); }                            \
    static const CClassRegistrar varnoClassRegistrar_##C(RUNTIME_CLASS(C));

#define IMPLEMENT_DYNAMIC(C, Base) VARNO_IMPLEMENT_RUNTIMECLASS(C, Base, kNoSchema, nullptr)

#define IMPLEMENT_DYNCREATE(C, Base)                                                                        \
    CObject* C::CreateObject() { return new C; }                                                            \
    VARNO_IMPLEMENT_RUNTIMECLASS(C, Base, kNoSchema, C::CreateObject)

#define IMPLEMENT_SERIAL(C, Base, schema)                                                                   \
    CObject* C::CreateObject() { return new C; }                                                            \
    VARNO_IMPLEMENT_RUNTIMECLASS(C, Base, schema, C::CreateObject)
