/*
 * Keeps the registered class records in a linked list and answers name and ancestry questions.
 * AFX_CLASSINIT adds a record during static initialisation, FromName searches that list, and
 * IsDerivedFrom follows the separate chain of base classes.
 */
#include "platform/base/object.h"

#include <cstring>

CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), NOT_SERIAL_SCHEMA, nullptr, nullptr, nullptr};

namespace {
// A function-local static is set up on first call, so registrations from other sources work in
// whatever order their initialisers run.
CRuntimeClass*& FirstClass()
{
    static CRuntimeClass* first = nullptr;
    return first;
}
}  // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    pNewClass->m_pNextClass = FirstClass();
    FirstClass() = pNewClass;
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // The walk starts at this, so a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    for (CRuntimeClass* c = FirstClass(); c; c = c->m_pNextClass)
        if (std::strcmp(c->m_lpszClassName, lpszClassName) == 0)
            return c;
    return nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
void CObject::Serialize(CArchive&) {}
BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }
BOOL CObject::IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }
