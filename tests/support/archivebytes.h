// Objects stored to and loaded from a file through an archive, for tests that
// compare what the program stores with bytes written out by hand.
#pragma once
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "support/bytes.h"

#include <string>

namespace testbytes {

// The bytes of one object stored alone in an archive at path.
inline std::string StoreObject(const std::string& path, const CObject* pObject)
{
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << pObject;
        ar.Close();
        file.Close();
    }
    return ReadBytes(path);
}

// One object record read from the bytes; null when it is not a T.
template <class T> T* LoadObject(const std::string& path, const std::string& bytes)
{
    WriteBytes(path, bytes);
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CObject* pObject = ar.ReadObject(nullptr);
    T* pTyped = dynamic_cast<T*>(pObject);
    if (!pTyped)
        delete pObject;
    return pTyped;
}

}  // namespace testbytes
