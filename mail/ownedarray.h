// Reading and freeing object arrays that own their elements. An archive may
// name one object twice (a back reference); an owning array must never hold
// an object another array already owns, or it would be freed twice, so such
// a file counts as damaged.
#pragma once
#include <unordered_set>
#include "platform/base/archive.h"
#include "platform/base/collections.h"
#include "platform/base/exceptions.h"

namespace mailarchive {

// While a whole store is read, every object of it is recorded here, so a
// reference from one folder to another's message is caught too.
class COwnedScope {
public:
    COwnedScope() : m_pOuter(Current()) { Current() = &m_owned; }
    ~COwnedScope() { Current() = m_pOuter; }
    COwnedScope(const COwnedScope&) = delete;
    COwnedScope& operator=(const COwnedScope&) = delete;
    static std::unordered_set<const CObject*>*& Current()
    {
        static thread_local std::unordered_set<const CObject*>* pCurrent = nullptr;
        return pCurrent;
    }

private:
    std::unordered_set<const CObject*> m_owned;
    std::unordered_set<const CObject*>* m_pOuter;
};

inline void DeleteElements(CObArray& array)
{
    for (int i = 0; i < array.GetSize(); ++i)
        delete array.GetAt(i);
    array.RemoveAll();
}

// Stores in the class library's object-array form; loads into an empty
// array, refusing null elements, elements of another class and elements
// already owned.
inline void SerializeOwned(CArchive& ar, CObArray& array, const CRuntimeClass* pClass)
{
    if (ar.IsStoring()) {
        array.Serialize(ar);
        return;
    }
    DeleteElements(array);
    const DWORD nCount = ar.ReadCount();
    // Each element takes at least two bytes: refuse an impossible count
    // before anything is allocated for it.
    ar.EnsureAvailable(uint64_t(nCount) * 2);
    std::unordered_set<const CObject*> local;
    std::unordered_set<const CObject*>* pOwned = COwnedScope::Current() ? COwnedScope::Current() : &local;
    for (DWORD i = 0; i < nCount; ++i) {
        CObject* pObject = ar.ReadObject(pClass);
        if (!pObject)
            ar.ThrowArchive(CArchiveException::badIndex);
        if (!pOwned->insert(pObject).second)
            ar.ThrowArchive(CArchiveException::badIndex);
        array.Add(pObject);
    }
}

}  // namespace mailarchive
