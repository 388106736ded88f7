// CObject and run-time class records: class name, schema number and factory,
// so that archives can create objects by class name.
#pragma once
#include "platform/base/wintypes.h"

class CObject;
class CArchive;

// Added to a schema number to let a class read older schemas of itself;
// the loading code asks CArchive::GetObjectSchema which one it got.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;
// Schema of a class that cannot be written to an archive.
constexpr UINT NOT_SERIAL_SCHEMA = 0xFFFF;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass;  // chain of registered classes

    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    BOOL IsSerializable() const { return (m_wSchema & ~VERSIONABLE_SCHEMA) != NOT_SERIAL_SCHEMA && m_pfnCreateObject; }

    // The registered class of that exact name (classes with a factory are
    // registered by IMPLEMENT_DYNCREATE and IMPLEMENT_SERIAL); nullptr if none.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
};

// Puts a class into the registry at static-initialisation time.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)         \
public:                                     \
    static CRuntimeClass class##class_name; \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNCREATE(class_name)  \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define VELNARO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                      \
    CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class class_name)),  wSchema,  \
                                                   pfnNew,      RUNTIME_CLASS(base_class_name), nullptr}; \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    VELNARO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, NOT_SERIAL_SCHEMA, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject() { return new class_name; }                                           \
    VELNARO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, NOT_SERIAL_SCHEMA, class_name::CreateObject) \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));

// The source that uses IMPLEMENT_SERIAL includes platform/archive.h.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                     \
    CObject* class_name::CreateObject() { return new class_name; }                                 \
    VELNARO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                      \
    [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& pOb)                          \
    {                                                                                              \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                  \
        return ar;                                                                                 \
    }

// Checked downcast: nullptr when the object is not of that class.
#define DYNAMIC_DOWNCAST(class_name, object) \
    ((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name)) ? static_cast<class_name*>(object) : nullptr)
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
