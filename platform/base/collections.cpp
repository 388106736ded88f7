/*
 * Stores the collections in an archive, loads them back, and supplies the string hash that orders
 * the string maps. Each Serialize handles both directions: storing writes the count and then the
 * elements in iteration order; loading reads the count, checks it against the data available, and
 * reads that many elements. Arrays are resized to the count and overwritten, while lists and maps
 * add to what they already hold.
 */
#include "platform/base/collections.h"

#include "platform/base/archive.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

UINT coll::HashString(const char* key)
{
    // The class library's string hash, over signed characters as its
    // compiler's char was.
    UINT nHash = 0;
    // Multiplies by 33 and adds the character, wrapping as unsigned: "ab" gives 97 * 33 + 98 =
    // 3299. Byte 0xE9 adds -23, not 233; unsigned characters would move such keys to other buckets
    // and change the order in written files.
    while (*key)
        nHash = (nHash << 5) + nHash + UINT(int(static_cast<signed char>(*key++)));
    return nHash;
}

namespace {
// Each element takes at least this many bytes in the file, so a count that
// needs more than the file holds is damage.
DWORD ReadCountChecked(CArchive& ar, uint64_t nMinBytesEach)
{
    DWORD n = ar.ReadCount();
    // Must run before the caller allocates for n elements. The product is 64-bit because a count
    // of 0x40000000 at 4 bytes each would wrap to 0 in 32 bits.
    ar.EnsureAvailable(uint64_t(n) * nMinBytesEach);
    return n;
}

template <class T> void SerializeRaw(CArchive& ar, coll::Array<T, T>& a)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(a.GetSize()));
        for (T v : a)
            ar << v;
    } else {
        // For these plain integers the size in memory serves as the least size in the file.
        DWORD n = ReadCountChecked(ar, sizeof(T));
        a.SetSize(int(n));
        for (T& v : a)
            ar >> v;
    }
}
}  // namespace

void CObArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(GetSize()));
        for (CObject* p : m_v)
            ar << p;
    } else {
        // An object pointer is counted as at least two bytes, a null one included.
        DWORD n = ReadCountChecked(ar, 2);
        SetSize(int(n));
        for (CObject*& p : m_v)
            ar >> p;
    }
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(GetSize()));
        for (const CString& s : m_v)
            ar << s;
    } else {
        // Even an empty string takes at least one byte, so n strings need n bytes or more.
        DWORD n = ReadCountChecked(ar, 1);
        SetSize(int(n));
        for (CString& s : m_v)
            ar >> s;
    }
}

void CByteArray::Serialize(CArchive& ar) { SerializeRaw<BYTE>(ar, *this); }
void CWordArray::Serialize(CArchive& ar) { SerializeRaw<WORD>(ar, *this); }
void CDWordArray::Serialize(CArchive& ar) { SerializeRaw<DWORD>(ar, *this); }

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos;)
            ar << GetNext(pos);
    } else {
        DWORD n = ReadCountChecked(ar, 2);
        while (n--) {
            CObject* p;
            ar >> p;
            // Appending keeps the file's order and leaves elements already in the list in front.
            AddTail(p);
        }
    }
}

void CStringList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos;)
            ar << GetNext(pos);
    } else {
        DWORD n = ReadCountChecked(ar, 1);
        while (n--) {
            CString s;
            ar >> s;
            AddTail(s);
        }
    }
}

void CMapStringToOb::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(GetCount()));
        for (POSITION pos = GetStartPosition(); pos;) {
            CString key;
            CObject* value;
            GetNextAssoc(pos, key, value);
            ar << key;
            ar << value;
        }
    } else {
        // At least one byte for the key and two for the object.
        DWORD n = ReadCountChecked(ar, 3);
        while (n--) {
            CString key;
            CObject* value;
            ar >> key;
            ar >> value;
            // A key that occurs twice, or is already in the map, ends with the value read last.
            // Because insertion puts new keys first in their bucket, keys sharing a bucket come
            // out in reverse of the file's order after loading.
            SetAt(key, value);
        }
    }
}

void CMapStringToString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(GetCount()));
        for (POSITION pos = GetStartPosition(); pos;) {
            CString key, value;
            GetNextAssoc(pos, key, value);
            ar << key << value;
        }
    } else {
        // Two strings, each at least one byte.
        DWORD n = ReadCountChecked(ar, 2);
        while (n--) {
            CString key, value;
            ar >> key >> value;
            SetAt(key, value);
        }
    }
}
