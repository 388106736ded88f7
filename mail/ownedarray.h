// Reading and freeing object arrays that own their elements.
#pragma once
#include "platform/base/archive.h"
#include "platform/base/collections.h"

namespace mailarchive {

inline void DeleteElements(CObArray& array)
{
    for (int i = 0; i < array.GetSize(); ++i)
        delete array.GetAt(i);
    array.RemoveAll();
}

// Stores in the class library's object-array form; loads into an empty
// array with the archive's reader of owned lists, which refuses null
// elements, elements of another class and elements another array owns.
inline void SerializeOwned(CArchive& ar, CObArray& array, const CRuntimeClass* pClass)
{
    if (ar.IsStoring()) {
        array.Serialize(ar);
        return;
    }
    DeleteElements(array);
    ReadOwnedList(ar, pClass, [&array](CObject* pObject) { array.Add(pObject); });
}

}  // namespace mailarchive
