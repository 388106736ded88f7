// CArchive: the class library's archive format, byte for byte. Integers are
// little-endian; strings carry a 1-, 3- or 7-byte length prefix; object
// records carry a class reference (new class: 0xFFFF, schema, name length,
// name; known class: 0x8000 | index), a back reference or the null tag 0.
// Indices count classes and objects together from 1. Damage raises
// CArchiveException; nothing is read past the end of the data.
#pragma once
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "platform/base/object.h"
#include "platform/base/pointertable.h"
#include "platform/base/str.h"

class CFile;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    // Storing: writes out the buffer. Loading: gives the read-ahead back to
    // the file, so raw reads on the file go on where the archive stopped.
    void Flush();
    void Close();
    // Closes without flushing and without throwing.
    void Abort();

    // Raw bytes. Read returns what it got (fewer at the end of the data).
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Text: WriteString writes the text without terminator; ReadString reads
    // one line (CR LF or LF removed), FALSE at the end of the data.
    void WriteString(LPCTSTR lpsz);

    // Numbers are copied straight into or out of the buffer while it has
    // room; only the edge of the buffer and a misused archive take a call.
    CArchive& operator<<(BYTE by)
    {
        PutLE(uint8_t(by));
        return *this;
    }
    CArchive& operator<<(WORD w)
    {
        PutLE(uint16_t(w));
        return *this;
    }
    CArchive& operator<<(LONG l)
    {
        PutLE(uint32_t(l));
        return *this;
    }
    CArchive& operator<<(DWORD dw)
    {
        PutLE(uint32_t(dw));
        return *this;
    }
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(short w) { return *this << WORD(w); }
    CArchive& operator<<(char ch) { return *this << BYTE(ch); }
    CArchive& operator<<(const CObject* pOb)
    {
        WriteObject(pOb);
        return *this;
    }

    CArchive& operator>>(BYTE& by)
    {
        by = GetLE<uint8_t>();
        return *this;
    }
    CArchive& operator>>(WORD& w)
    {
        w = GetLE<uint16_t>();
        return *this;
    }
    CArchive& operator>>(LONG& l)
    {
        l = LONG(GetLE<uint32_t>());
        return *this;
    }
    CArchive& operator>>(DWORD& dw)
    {
        dw = GetLE<uint32_t>();
        return *this;
    }
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(short& w)
    {
        w = short(GetLE<uint16_t>());
        return *this;
    }
    CArchive& operator>>(char& ch)
    {
        ch = char(GetLE<uint8_t>());
        return *this;
    }
    CArchive& operator>>(CObject*& pOb)
    {
        pOb = ReadObject(nullptr);
        return *this;
    }

    // Object records. ReadObject checks that the class read derives from
    // pClassRefRequested (when given) and raises badClass otherwise. An
    // object the archive created is deleted again when its own Serialize
    // fails, so a damaged file leaks nothing.
    void WriteObject(const CObject* pOb);
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    // One element of a list that owns its elements: an object of pClass (or
    // a class derived from it) whose record is read now. A null (unless
    // bNullAllowed), an object of another class and a reference back to an
    // object read before, which another owner holds already, are damage
    // (CArchiveException), so no object of a file ever has two owners.
    CObject* ReadOwnedObject(const CRuntimeClass* pClass, BOOL bNullAllowed = FALSE);
    // The class reference alone, as object records begin with it.
    void WriteClass(const CRuntimeClass* pClassRef);
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    // Schema number read for the object being loaded (for versionable
    // classes); (UINT)-1 once asked, as the class library answers.
    UINT GetObjectSchema();

    // 16-bit count, or 0xFFFF and a 32-bit count.
    void WriteCount(DWORD dwCount);
    DWORD ReadCount();

    // The file's name for exception reports.
    CString GetArchiveName() const;

    [[noreturn]] void ThrowArchive(int cause) const;
    // Raises endOfFile when fewer than nBytes can still be read: lets a
    // reader refuse an impossible count before it allocates for it.
    void EnsureAvailable(uint64_t nBytes) const;

private:
    enum : UINT { kOwnBufferSize = 64 * 1024 };
    void FillBuffer(UINT nBytesNeeded);
    void FlushStore();
    // Upper bound of the bytes still to be had (file length remaining plus
    // the buffered bytes); used to reject impossible lengths before any
    // allocation.
    uint64_t BytesAvailable() const;
    // Little-endian numbers. The slow halves check the mode, write out or
    // refill the buffer and raise what is due.
    template <class T> static T SwapToLE(T v)
    {
        if constexpr (std::endian::native == std::endian::little || sizeof(T) == 1) {
            return v;
        } else {
            T r = 0;
            for (size_t i = 0; i < sizeof(T); ++i)
                r = T((r << 8) | ((v >> (8 * i)) & 0xFF));
            return r;
        }
    }
    template <class T> void PutLE(T v)
    {
        v = SwapToLE(v);
        if (IsStoring() && size_t(m_lpBufMax - m_lpBufCur) >= sizeof(T)) [[likely]] {
            std::memcpy(m_lpBufCur, &v, sizeof(T));
            m_lpBufCur += sizeof(T);
        } else {
            PutSlow(&v, sizeof(T));
        }
    }
    template <class T> T GetLE()
    {
        T v;
        if (IsLoading() && size_t(m_lpBufMax - m_lpBufCur) >= sizeof(T)) [[likely]] {
            std::memcpy(&v, m_lpBufCur, sizeof(T));
            m_lpBufCur += sizeof(T);
        } else {
            GetSlow(&v, sizeof(T));
        }
        return SwapToLE(v);
    }
    void PutSlow(const void* p, UINT n);
    void GetSlow(void* p, UINT n);
    friend CArchive& operator<<(CArchive& ar, const CString& s);
    friend CArchive& operator>>(CArchive& ar, CString& s);

    CFile* m_pFile;
    UINT m_nMode;
    bool m_bClosed = false;
    std::unique_ptr<BYTE[]> m_ownBuf;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufMax;  // end of the data in the buffer (loading) or of the buffer (storing)
    BYTE* m_lpBufCur;
    UINT m_nBufSize;
    bool m_bEof = false;  // the file had no more bytes
    UINT m_nObjectSchema = UINT(-1);

    // Storing: index of each class and object written.
    CPointerTable<DWORD> m_storeMap;
    // The index stored for p; 0 when none.
    DWORD FindStored(const void* p) const;
    // The index stored for p, or 0 after storing nNew for it.
    DWORD FindOrStore(const void* p, DWORD nNew);
    const CRuntimeClass* m_pLastClass = nullptr;
    DWORD m_nLastClass = 0;

public:
    // Loading: what each index refers to.
    struct LoadEntry {
        void* p;
        bool isClass;
    };

private:
    std::vector<LoadEntry> m_loadArray;
    // An object record read: the object made of it, or null and the index
    // it refers to (0 for the null tag).
    CObject* ReadNewObject(const CRuntimeClass* pClassRefRequested, DWORD& obTag);
    // The object of that class made, its record read, and registered.
    CObject* MakeObject(const CRuntimeClass* pClassRef, UINT nSchema);
    // The last class tag read (0: none), what it stands for and the class
    // it was read for.
    WORD m_wLastLoadTag = 0;
    const CRuntimeClass* m_pLastLoadClass = nullptr;
    const CRuntimeClass* m_pLastLoadRequested = nullptr;
    UINT m_nLastLoadSchema = 0;
    // Versionable classes: schema read from the file, by class.
    std::unordered_map<const CRuntimeClass*, UINT> m_schemaMap;
    DWORD m_nMapCount = 1;
};

// A list that owns its elements, in the object-array form: the count, then
// each element read with ReadOwnedObject and handed to take at once, so what
// was read before any damage already has its owner when the archive raises.
template <class Take>
void ReadOwnedList(CArchive& ar, const CRuntimeClass* pClass, Take take, BOOL bNullAllowed = FALSE)
{
    const DWORD nCount = ar.ReadCount();
    // Every element takes two bytes at least: an impossible count is refused
    // before anything is read for it.
    ar.EnsureAvailable(uint64_t(nCount) * 2);
    for (DWORD i = 0; i < nCount; ++i)
        take(ar.ReadOwnedObject(pClass, bNullAllowed));
}

constexpr WORD wNullTag = 0;
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
constexpr DWORD dwBigClassTag = 0x80000000;
constexpr WORD wBigObjectTag = 0x7FFF;
constexpr DWORD nMaxMapCount = 0x3FFFFFFE;
