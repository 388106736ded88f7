// The class library's collections: arrays, lists and hash maps of objects,
// pointers, strings and integers. Maps iterate in the class library's order
// (buckets in ascending order, newest first within a bucket) so that files
// written from them keep their byte order; look-ups go through an index so
// that large maps stay fast.
#pragma once
#include <stdexcept>
#include <unordered_map>
#include <vector>
#include "platform/base/object.h"
#include "platform/base/str.h"

// An opaque handle: a list hides a Node* in it, a map an Assoc*. Null means past the end. A
// position is good only while its element is in the collection; nothing can detect one whose
// element was removed.
struct __POSITION {};
using POSITION = __POSITION*;
#define BEFORE_START_POSITION ((POSITION)-1L)

namespace coll {

// Arrays. Out-of-range indexes throw std::out_of_range rather than reading
// or writing beside the array.
template <class T, class ARG> class Array {
public:
    int GetSize() const { return int(m_v.size()); }
    int GetCount() const { return int(m_v.size()); }
    BOOL IsEmpty() const { return m_v.empty(); }
    // -1 for an empty array, so a loop up to and including it does not run.
    int GetUpperBound() const { return int(m_v.size()) - 1; }
    void SetSize(int nNewSize, int nGrowBy = -1)
    {
        (void)nGrowBy;
        // A negative size counts as 0. Added elements are T(): null pointers, zeros or empty
        // strings. nGrowBy has no effect, as the vector chooses its own growth.
        m_v.resize(size_t(nNewSize < 0 ? 0 : nNewSize), T());
    }
    void FreeExtra() { m_v.shrink_to_fit(); }
    void RemoveAll() { m_v.clear(); }
    T GetAt(int nIndex) const { return m_v.at(Index(nIndex)); }
    void SetAt(int nIndex, ARG newElement) { m_v.at(Index(nIndex)) = newElement; }
    // Index refuses negative numbers and at() those past the end. The reference lasts only until
    // the array next reallocates.
    T& ElementAt(int nIndex) { return m_v.at(Index(nIndex)); }
    const T* GetData() const { return m_v.data(); }
    T* GetData() { return m_v.data(); }
    void SetAtGrow(int nIndex, ARG newElement)
    {
        // Index 5 in an array of 2 makes the size 6, with elements 2 to 4 left as T(). After this
        // the index is known to be inside, so the plain subscript below suffices.
        if (size_t(Index(nIndex)) >= m_v.size())
            m_v.resize(size_t(nIndex) + 1, T());
        m_v[size_t(nIndex)] = newElement;
    }
    int Add(ARG newElement)
    {
        m_v.push_back(newElement);
        return int(m_v.size()) - 1;
    }
    // Returns the index of the first element appended, which is the old size.
    int Append(const Array& src)
    {
        int n = GetSize();
        m_v.insert(m_v.end(), src.m_v.begin(), src.m_v.end());
        return n;
    }
    void Copy(const Array& src) { m_v = src.m_v; }
    T operator[](int nIndex) const { return GetAt(nIndex); }
    T& operator[](int nIndex) { return ElementAt(nIndex); }
    // Inserting past the end grows the array first, as the class library does.
    void InsertAt(int nIndex, ARG newElement, int nCount = 1)
    {
        // Tested before the index, so a count of 0 does nothing even with a negative index.
        if (nCount <= 0)
            return;
        size_t i = Index(nIndex);
        // Inserting 2 elements at index 4 of an array of 2 first grows it to 4, then inserts,
        // giving 6; elements 2 and 3 are T().
        if (i > m_v.size())
            m_v.resize(i, T());
        m_v.insert(m_v.begin() + ptrdiff_t(i), size_t(nCount), T(newElement));
    }
    void InsertAt(int nStartIndex, const Array* pNewArray)
    {
        size_t i = Index(nStartIndex);
        if (i > m_v.size())
            m_v.resize(i, T());
        // The gap is filled as above, then the other array's elements go in together in their
        // order. pNewArray must not be null.
        m_v.insert(m_v.begin() + ptrdiff_t(i), pNewArray->m_v.begin(), pNewArray->m_v.end());
    }
    void RemoveAt(int nIndex, int nCount = 1)
    {
        size_t i = Index(nIndex);
        // The whole range must exist, and is checked before anything is erased: of 5 elements,
        // RemoveAt(3, 2) passes and RemoveAt(4, 2) throws with the array unchanged.
        if (nCount < 0 || i + size_t(nCount) > m_v.size())
            throw std::out_of_range("RemoveAt");
        m_v.erase(m_v.begin() + ptrdiff_t(i), m_v.begin() + ptrdiff_t(i + size_t(nCount)));
    }

    // The standard-library view, for range-for and algorithms.
    auto begin() { return m_v.begin(); }
    auto end() { return m_v.end(); }
    auto begin() const { return m_v.begin(); }
    auto end() const { return m_v.end(); }

protected:
    static size_t Index(int n)
    {
        // Without this test -1 would convert to a huge size_t, and the methods that grow the array
        // would try to resize to it.
        if (n < 0)
            throw std::out_of_range("negative index");
        return size_t(n);
    }
    std::vector<T> m_v;
};

// Doubly linked lists addressed by POSITION (the node).
template <class T, class ARG> class List {
    // InsertBefore and InsertAfter fill this by position (next, previous, data), so the order of
    // the fields matters.
    struct Node {
        Node* pNext;
        Node* pPrev;
        T data;
    };
    static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }
    static POSITION P(Node* n) { return reinterpret_cast<POSITION>(n); }

public:
    // nBlockSize has no effect: each node is allocated singly.
    explicit List(int nBlockSize = 10) { (void)nBlockSize; }
    // The list owns its nodes; a memberwise copy would share them and delete them twice.
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    // Reading or removing an end of an empty list throws through Checked.
    T& GetHead() { return Checked(m_pHead)->data; }
    T GetHead() const { return Checked(m_pHead)->data; }
    T& GetTail() { return Checked(m_pTail)->data; }
    T GetTail() const { return Checked(m_pTail)->data; }
    T RemoveHead()
    {
        Node* n = Checked(m_pHead);
        // The value is copied out first because Unlink deletes the node.
        T v = n->data;
        Unlink(n);
        return v;
    }
    // In an empty list m_pHead is null, which InsertBefore takes as the head, so no special case
    // is needed here or in AddTail.
    POSITION AddHead(ARG newElement) { return InsertBefore(P(m_pHead), newElement); }
    POSITION AddTail(ARG newElement) { return InsertAfter(P(m_pTail), newElement); }
    void AddHead(const List* pNewList)
    {
        // Walks the source backwards so that its order survives: adding a, b in front of c inserts
        // b, then a, and gives a, b, c. The source must be another list, as the walk would keep
        // meeting the nodes it adds.
        for (Node* n = pNewList->m_pTail; n; n = n->pPrev)
            AddHead(n->data);
    }
    void AddTail(const List* pNewList)
    {
        for (Node* n = pNewList->m_pHead; n; n = n->pNext)
            AddTail(n->data);
    }
    void RemoveAll()
    {
        for (Node* n = m_pHead; n;) {
            // Read before the delete, after which the node's links are gone.
            Node* next = n->pNext;
            delete n;
            n = next;
        }
        m_pHead = m_pTail = nullptr;
        m_nCount = 0;
    }
    POSITION GetHeadPosition() const { return P(m_pHead); }
    POSITION GetTailPosition() const { return P(m_pTail); }
    // Returns the element at the position and moves the position on to the next, or to null after
    // the last. A caller that kept a copy of the old position can therefore remove that element
    // and continue with the new one.
    T& GetNext(POSITION& rPosition)
    {
        Node* n = Checked(N(rPosition));
        rPosition = P(n->pNext);
        return n->data;
    }
    T GetNext(POSITION& rPosition) const
    {
        Node* n = Checked(N(rPosition));
        rPosition = P(n->pNext);
        return n->data;
    }
    // The same towards the head; null after the first element.
    T& GetPrev(POSITION& rPosition)
    {
        Node* n = Checked(N(rPosition));
        rPosition = P(n->pPrev);
        return n->data;
    }
    T GetPrev(POSITION& rPosition) const
    {
        Node* n = Checked(N(rPosition));
        rPosition = P(n->pPrev);
        return n->data;
    }
    T& GetAt(POSITION position) { return Checked(N(position))->data; }
    T GetAt(POSITION position) const { return Checked(N(position))->data; }
    void SetAt(POSITION pos, ARG newElement) { Checked(N(pos))->data = newElement; }
    // Frees the node only; in a list of pointers the object pointed to remains.
    void RemoveAt(POSITION position) { Unlink(Checked(N(position))); }
    // A null position inserts at the head (InsertBefore) or tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG newElement)
    {
        Node* at = N(position);
        if (!at)
            at = m_pHead;
        // The new node gets both its links first, then the neighbours are turned to it. at stays
        // null only when the list is empty.
        Node* n = new Node{at, at ? at->pPrev : nullptr, T(newElement)};
        if (!at)
            m_pHead = m_pTail = n;
        else {
            // Needs the old at->pPrev, so it must come before at->pPrev is set to the new node.
            if (at->pPrev)
                at->pPrev->pNext = n;
            else
                m_pHead = n;
            at->pPrev = n;
        }
        ++m_nCount;
        return P(n);
    }
    POSITION InsertAfter(POSITION position, ARG newElement)
    {
        Node* at = N(position);
        if (!at)
            at = m_pTail;
        Node* n = new Node{at ? at->pNext : nullptr, at, T(newElement)};
        if (!at)
            m_pHead = m_pTail = n;
        else {
            // The mirror of InsertBefore: the old at->pNext is used before it is replaced.
            if (at->pNext)
                at->pNext->pPrev = n;
            else
                m_pTail = n;
            at->pNext = n;
        }
        ++m_nCount;
        return P(n);
    }
    // The search begins after startAfter, so passing the last hit finds the next one. Pointer
    // lists compare addresses, not the objects.
    POSITION Find(ARG searchValue, POSITION startAfter = nullptr) const
    {
        Node* n = startAfter ? N(startAfter)->pNext : m_pHead;
        for (; n; n = n->pNext)
            if (n->data == searchValue)
                return P(n);
        return nullptr;
    }
    POSITION FindIndex(int nIndex) const
    {
        // Out of range gives null and not an exception, unlike the array's indexes. The walk is
        // from the head, so the cost grows with the index.
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        Node* n = m_pHead;
        while (nIndex--)
            n = n->pNext;
        return P(n);
    }

private:
    // The one guard behind the element accessors. It catches null, not a position whose node was
    // deleted.
    static Node* Checked(Node* n)
    {
        if (!n)
            throw std::out_of_range("empty list or null position");
        return n;
    }
    // A missing neighbour means the node was at that end, so the list's own head or tail pointer
    // is updated in its place. The node must belong to this list, since its ends and count are the
    // ones changed.
    void Unlink(Node* n)
    {
        (n->pPrev ? n->pPrev->pNext : m_pHead) = n->pNext;
        (n->pNext ? n->pNext->pPrev : m_pTail) = n->pPrev;
        delete n;
        --m_nCount;
    }
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    int m_nCount = 0;
};

UINT HashString(const char* key);
// Drops the low four bits, which are the same for blocks aligned to 16 bytes, and keeps 32 bits of
// the rest. The result decides a key's place in iteration, not how fast it is found.
inline UINT HashPtr(const void* key) { return UINT(uintptr_t(key) >> 4); }
// Sixteen neighbouring keys share a hash: 0 to 15 give 0, 16 to 31 give 1.
inline UINT HashWord(WORD key) { return UINT(key) >> 4; }

// Ties a key type to the form it is passed in and the hash that picks its bucket. There is no
// general definition, so a map over another key type needs a specialisation before it compiles.
template <class K> struct KeyTraits;
template <> struct KeyTraits<CString> {
    using Arg = LPCTSTR;
    static UINT Hash(LPCTSTR k) { return HashString(k); }
};
template <> struct KeyTraits<void*> {
    using Arg = void*;
    static UINT Hash(void* k) { return HashPtr(k); }
};
template <> struct KeyTraits<WORD> {
    using Arg = WORD;
    static UINT Hash(WORD k) { return HashWord(k); }
};

// Each association is in two structures: a bucket chain, which fixes the iteration order and is
// used to free it, and m_index, which finds it by key. Every change must be made to both. Long
// chains do not slow look-ups, as these do not walk them.
template <class K, class V, class VARG> class Map {
    struct Assoc {
        Assoc* pNext;
        // Lets RemoveKey take an association out of its chain without walking it.
        Assoc* pPrev;
        UINT nHashValue;  // bucket
        K key;
        V value;
    };
    using KARG = typename KeyTraits<K>::Arg;

public:
    explicit Map(int nBlockSize = 10) { (void)nBlockSize; }
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    ~Map() { RemoveAll(); }

    int GetCount() const { return int(m_index.size()); }
    int GetSize() const { return int(m_index.size()); }
    BOOL IsEmpty() const { return m_index.empty(); }
    BOOL Lookup(KARG key, V& rValue) const
    {
        // A miss leaves rValue as it was.
        auto it = m_index.find(K(key));
        if (it == m_index.end())
            return FALSE;
        rValue = it->second->value;
        return TRUE;
    }
    // A missing key is added with V(), so even reading through this makes an entry; Lookup does
    // not. The reference stays good while other keys come and go, because associations do not
    // move.
    V& operator[](KARG key)
    {
        K k(key);
        auto it = m_index.find(k);
        if (it != m_index.end())
            return it->second->value;
        // The table is made at the first insertion, and again after RemoveAll, which empties it.
        if (m_buckets.empty())
            m_buckets.assign(m_nHashTableSize, nullptr);
        // "ab" hashes to 3299, and 3299 % 17 is bucket 1. The association keeps this reduced
        // number, which RemoveKey and GetNextAssoc use directly as a bucket index.
        UINT h = KeyTraits<K>::Hash(key) % m_nHashTableSize;
        // Linked in ahead of the chain's first, which makes iteration newest first. The key is
        // copied here, before k is moved into the index below.
        Assoc* a = new Assoc{m_buckets[h], nullptr, h, k, V()};
        if (a->pNext)
            a->pNext->pPrev = a;
        m_buckets[h] = a;
        m_index.emplace(std::move(k), a);
        return a->value;
    }
    // Giving an existing key a new value does not change its place in the iteration.
    void SetAt(KARG key, VARG newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(KARG key)
    {
        auto it = m_index.find(K(key));
        if (it == m_index.end())
            return FALSE;
        // The pointer is taken before the erase, which invalidates the iterator. The association
        // itself is deleted only after both structures have let go of it.
        Assoc* a = it->second;
        m_index.erase(it);
        (a->pPrev ? a->pPrev->pNext : m_buckets[a->nHashValue]) = a->pNext;
        if (a->pNext)
            a->pNext->pPrev = a->pPrev;
        delete a;
        return TRUE;
    }
    void RemoveAll()
    {
        for (Assoc* b : m_buckets)
            while (b) {
                Assoc* next = b->pNext;
                delete b;
                b = next;
            }
        // Both hold pointers to the associations just deleted, so both are cleared.
        m_buckets.clear();
        m_index.clear();
    }
    POSITION GetStartPosition() const
    {
        if (m_index.empty())
            return nullptr;
        return reinterpret_cast<POSITION>(FirstFrom(0));
    }
    void GetNextAssoc(POSITION& rNextPosition, K& rKey, V& rValue) const
    {
        Assoc* a = reinterpret_cast<Assoc*>(rNextPosition);
        // Null is both the end of an iteration and the start position of an empty map, so callers
        // test the position before each call.
        if (!a)
            throw std::out_of_range("GetNextAssoc past the end");
        rKey = a->key;
        rValue = a->value;
        // At the end of a chain the search goes on in the next bucket: after bucket 3 from 4,
        // after bucket 16 to null. As the next position is found now, the caller may remove the
        // key just returned and continue.
        Assoc* next = a->pNext ? a->pNext : FirstFrom(a->nHashValue + 1);
        rNextPosition = reinterpret_cast<POSITION>(next);
    }

private:
    // Returns null when b is past the last bucket or only empty ones remain, which ends the
    // iteration.
    Assoc* FirstFrom(size_t b) const
    {
        for (; b < m_buckets.size(); ++b)
            if (m_buckets[b])
                return m_buckets[b];
        return nullptr;
    }
    // Nothing here changes it, however many keys there are. Another value would change the
    // iteration order and so the order in stored files.
    UINT m_nHashTableSize = 17;
    std::vector<Assoc*> m_buckets;
    std::unordered_map<K, Assoc*> m_index;
};

}  // namespace coll

// Holds bare pointers: removing elements or destroying the array does not delete the objects, so
// whoever fills or loads it must see to them. The same goes for CObList and CMapStringToOb.
class CObArray : public CObject, public coll::Array<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    void Serialize(CArchive& ar) override;
};
class CPtrArray : public CObject, public coll::Array<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};
class CStringArray : public CObject, public coll::Array<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
public:
    void Serialize(CArchive& ar) override;
};
class CByteArray : public CObject, public coll::Array<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
public:
    void Serialize(CArchive& ar) override;
};
class CWordArray : public CObject, public coll::Array<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
public:
    void Serialize(CArchive& ar) override;
};
class CDWordArray : public CObject, public coll::Array<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
public:
    void Serialize(CArchive& ar) override;
};
class CUIntArray : public CObject, public coll::Array<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};

class CObList : public CObject, public coll::List<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(int nBlockSize = 10) : coll::List<CObject*, CObject*>(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};
class CPtrList : public CObject, public coll::List<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(int nBlockSize = 10) : coll::List<void*, void*>(nBlockSize) {}
};
// Elements are passed as C strings, and each node keeps a CString made from the argument.
class CStringList : public CObject, public coll::List<CString, LPCTSTR> {
    DECLARE_SERIAL(CStringList)
public:
    explicit CStringList(int nBlockSize = 10) : coll::List<CString, LPCTSTR>(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

class CMapStringToOb : public CObject, public coll::Map<CString, CObject*, CObject*> {
    DECLARE_SERIAL(CMapStringToOb)
public:
    explicit CMapStringToOb(int nBlockSize = 10) : Map(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};
class CMapStringToPtr : public CObject, public coll::Map<CString, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(int nBlockSize = 10) : Map(nBlockSize) {}
};
class CMapStringToString : public CObject, public coll::Map<CString, CString, LPCTSTR> {
    DECLARE_SERIAL(CMapStringToString)
public:
    explicit CMapStringToString(int nBlockSize = 10) : Map(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};
// Keys are compared by address, so equal contents at two addresses are two keys.
class CMapPtrToPtr : public CObject, public coll::Map<void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(int nBlockSize = 10) : Map(nBlockSize) {}
};
// Keys 1, 2 and 20 added in that order come out as 2, 1, 20: the first two share bucket 0, newest
// first, and 20 is in bucket 1.
class CMapWordToPtr : public CObject, public coll::Map<WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(int nBlockSize = 10) : Map(nBlockSize) {}
};
