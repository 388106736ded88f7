/*
 * Moves numbers, strings and object graphs between memory and a CFile through one buffer, in the
 * one direction the mode sets. While storing, the bytes before the cursor wait to be written;
 * while loading, those from the cursor to the end mark wait to be taken. Object records refer to
 * each other by index: the writer and the reader each count classes and objects from 1 as they
 * meet them, so both must register them at the same points. Flush or Close must come before the
 * file is used directly, since its position differs from the archive's.
 */
#include "platform/base/archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include "platform/base/exceptions.h"
#include "platform/base/file.h"

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf) : m_pFile(pFile), m_nMode(nMode)
{
    if (nBufSize < 128)
        nBufSize = 128;
    // A buffer of our own is made large whatever was asked: every refill and
    // every write-out is a system call, and the asked 4 KB made thousands of
    // them for a large file. The bytes in the file are the same.
    if (!lpBuf)
        nBufSize = std::max(nBufSize, int(kOwnBufferSize));
    m_nBufSize = UINT(nBufSize);
    if (lpBuf) {
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
    } else {
        m_ownBuf.reset(new BYTE[m_nBufSize]);
        m_lpBufStart = m_ownBuf.get();
    }
    m_lpBufCur = m_lpBufStart;
    // A loading buffer starts empty, so the first read goes to the file; a storing one ends where
    // its memory ends, so the distance from the cursor is the room left.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    m_loadArray.push_back({nullptr, false});  // index 0: the null object
}

CArchive::~CArchive()
{
    if (m_bClosed || !m_pFile)
        return;
    // Closing is the caller's job; a destructor only tries, it cannot report.
    if (IsStoring() && (m_nMode & bNoFlushOnDelete))
        return;
    try {
        Flush();
    } catch (...) {
    }
}

CString CArchive::GetArchiveName() const { return m_pFile ? m_pFile->GetFilePath() : CString(); }

void CArchive::ThrowArchive(int cause) const { throw CArchiveException(cause, GetArchiveName()); }

void CArchive::FlushStore()
{
    UINT n = UINT(m_lpBufCur - m_lpBufStart);
    if (n)
        m_pFile->Write(m_lpBufStart, n);
    // Reset only after the write: if Write raises, the bytes still count as buffered.
    m_lpBufCur = m_lpBufStart;
}

void CArchive::Flush()
{
    if (IsStoring()) {
        FlushStore();
        return;
    }
    // Give back what was read ahead.
    UINT ahead = UINT(m_lpBufMax - m_lpBufCur);
    // The file stands past the bytes taken from the archive. With 100 bytes buffered and 30 taken,
    // it moves back 70, and the end flag is cleared because those can be read again.
    if (ahead)
        m_pFile->Seek(-LONG(ahead), CFile::current);
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
    m_bEof = false;
}

void CArchive::Close()
{
    if (m_bClosed)
        return;
    // m_bClosed is set after this, so a flush that raises leaves the archive open.
    Flush();
    m_bClosed = true;
}

void CArchive::Abort() { m_bClosed = true; }

// Puts nBytesNeeded bytes in one piece at the cursor or raises endOfFile. The request must not
// exceed the buffer size; GetSlow asks for at most the 8 bytes of a number.
void CArchive::FillBuffer(UINT nBytesNeeded)
{
    UINT left = UINT(m_lpBufMax - m_lpBufCur);
    if (left >= nBytesNeeded)
        return;
    // The unread tail moves to the front, by memmove as the ranges can overlap. With 3 bytes of an
    // 8-byte number left, the file's next bytes go to offset 3.
    if (left && m_lpBufCur != m_lpBufStart)
        std::memmove(m_lpBufStart, m_lpBufCur, left);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + left;
    while (!m_bEof && UINT(m_lpBufMax - m_lpBufStart) < nBytesNeeded) {
        UINT want = m_nBufSize - UINT(m_lpBufMax - m_lpBufStart);
        UINT got = m_pFile->Read(m_lpBufMax, want);
        m_lpBufMax += got;
        if (got < want)
            m_bEof = true;
    }
    if (UINT(m_lpBufMax - m_lpBufCur) < nBytesNeeded)
        ThrowArchive(CArchiveException::endOfFile);
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!IsLoading())
        ThrowArchive(CArchiveException::writeOnly);
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = std::min(nMax, UINT(m_lpBufMax - m_lpBufCur));
    std::memcpy(out, m_lpBufCur, done);
    m_lpBufCur += done;
    if (done == nMax || m_bEof)
        return done;
    // The buffer is used up here. With a 65536-byte buffer holding 100 bytes, a request for 70000
    // copies those and reads 69900 directly, while one for 200 refills the buffer and takes 100
    // from it.
    UINT rest = nMax - done;
    if (rest >= m_nBufSize) {
        // Large reads go straight to the file.
        UINT got = m_pFile->Read(out + done, rest);
        if (got < rest)
            m_bEof = true;
        return done + got;
    }
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
    while (!m_bEof && UINT(m_lpBufMax - m_lpBufStart) < rest) {
        UINT want = m_nBufSize - UINT(m_lpBufMax - m_lpBufStart);
        UINT got = m_pFile->Read(m_lpBufMax, want);
        m_lpBufMax += got;
        if (got < want)
            m_bEof = true;
    }
    UINT take = std::min(rest, UINT(m_lpBufMax - m_lpBufCur));
    std::memcpy(out + done, m_lpBufCur, take);
    m_lpBufCur += take;
    return done + take;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (!IsStoring())
        ThrowArchive(CArchiveException::readOnly);
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    UINT room = UINT(m_lpBufMax - m_lpBufCur);
    if (nMax <= room) {
        std::memcpy(m_lpBufCur, in, nMax);
        m_lpBufCur += nMax;
        return;
    }
    // The buffer is filled up and written before the rest, so the bytes reach the file in order.
    // What remains is written directly or, being smaller than the buffer, fits the emptied one.
    std::memcpy(m_lpBufCur, in, room);
    m_lpBufCur += room;
    in += room;
    nMax -= room;
    FlushStore();
    if (nMax >= m_nBufSize) {
        m_pFile->Write(in, nMax);
        return;
    }
    std::memcpy(m_lpBufCur, in, nMax);
    m_lpBufCur += nMax;
}

uint64_t CArchive::BytesAvailable() const
{
    uint64_t buffered = uint64_t(m_lpBufMax - m_lpBufCur);
    if (m_bEof)
        return buffered;
    try {
        DWORD len = m_pFile->GetLength(), pos = m_pFile->GetPosition();
        return buffered + (len > pos ? len - pos : 0);
    } catch (const CFileException&) {
        // When the file cannot tell its length or position, the largest value lets EnsureAvailable
        // pass and leaves the end to be found by reading.
        return UINT64_MAX;
    }
}

void CArchive::EnsureAvailable(uint64_t nBytes) const
{
    if (uint64_t(m_lpBufMax - m_lpBufCur) >= nBytes)
        return;
    if (BytesAvailable() < nBytes)
        ThrowArchive(CArchiveException::endOfFile);
}

void CArchive::PutSlow(const void* p, UINT n)
{
    if (!IsStoring())
        ThrowArchive(CArchiveException::readOnly);
    // A number has at most 8 bytes and the buffer at least 128, so it fits once the buffer is
    // written out.
    if (UINT(m_lpBufMax - m_lpBufCur) < n)
        FlushStore();
    std::memcpy(m_lpBufCur, p, n);
    m_lpBufCur += n;
}

void CArchive::GetSlow(void* p, UINT n)
{
    if (!IsLoading())
        ThrowArchive(CArchiveException::writeOnly);
    FillBuffer(n);
    std::memcpy(p, m_lpBufCur, n);
    m_lpBufCur += n;
}

CArchive& CArchive::operator<<(float f)
{
    // The bits go unchanged into an integer so that PutLE can order the bytes: 1.0f is 0x3F800000
    // and is stored as 00 00 80 3F.
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutLE(u);
    return *this;
}
CArchive& CArchive::operator<<(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    PutLE(u);
    return *this;
}
CArchive& CArchive::operator>>(float& f)
{
    uint32_t u = GetLE<uint32_t>();
    std::memcpy(&f, &u, 4);
    return *this;
}
CArchive& CArchive::operator>>(double& d)
{
    uint64_t u = GetLE<uint64_t>();
    std::memcpy(&d, &u, 8);
    return *this;
}

void CArchive::WriteCount(DWORD dwCount)
{
    // 0xFFFF itself needs the long form, because as a word it announces that form. So 65534 is
    // stored as FE FF and 65535 as FF FF FF FF 00 00.
    if (dwCount < 0xFFFF) {
        *this << WORD(dwCount);
    } else {
        *this << WORD(0xFFFF);
        *this << dwCount;
    }
}

DWORD CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD dw;
    *this >> dw;
    return dw;
}

namespace {
// Text read into a string: into the memory it has when that is large enough,
// else into new memory of just that size (a fresh object's empty string).
void SetText(std::string& t, const BYTE* p, size_t n)
{
    const char* pch = reinterpret_cast<const char*>(p);
    if (n <= t.capacity())
        t.assign(pch, n);
    else
        t = std::string(pch, n);
}
}  // namespace

CArchive& operator<<(CArchive& ar, const CString& s)
{
    size_t len = s.m_s.size();
    if (len < 255 && ar.IsStoring() && size_t(ar.m_lpBufMax - ar.m_lpBufCur) > len) {
        // A short string that fits: its length byte and text in one go.
        *ar.m_lpBufCur = BYTE(len);
        std::memcpy(ar.m_lpBufCur + 1, s.m_s.data(), len);
        ar.m_lpBufCur += 1 + len;
        return ar;
    }
    // A length of 300 becomes FF 2C 01. The word form stops before 0xFFFE because the reader takes
    // that word as the Unicode mark, so 65534 gets the 7-byte prefix.
    if (len < 255) {
        ar << BYTE(len);
    } else if (len < 0xFFFE) {
        ar << BYTE(0xFF) << WORD(len);
    } else {
        ar << BYTE(0xFF) << WORD(0xFFFF) << DWORD(len);
    }
    ar.Write(s.str().data(), UINT(len));
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& s)
{
    if (ar.IsLoading() && ar.m_lpBufCur != ar.m_lpBufMax) {
        // A short string all buffered: copied once, into the memory the
        // string has when it has enough (as when the same string is read
        // into over and over).
        const BYTE b = *ar.m_lpBufCur;
        // The length byte is only looked at so far: if the text is not all buffered, the cursor
        // has not moved and the code below reads the byte again.
        if (b < 0xFF && size_t(ar.m_lpBufMax - ar.m_lpBufCur) > b) {
            SetText(s.m_s, ar.m_lpBufCur + 1, b);
            ar.m_lpBufCur += 1 + b;
            return ar;
        }
    }
    BYTE b;
    ar >> b;
    DWORD len = b;
    if (b == 0xFF) {
        WORD w;
        ar >> w;
        len = w;
        if (w == 0xFFFE)  // a Unicode string: never written by this program
            ar.ThrowArchive(CArchiveException::generic);
        if (w == 0xFFFF) {
            ar >> len;
            if (len > DWORD(INT32_MAX))
                ar.ThrowArchive(CArchiveException::generic);
        }
    }
    if (len <= DWORD(ar.m_lpBufMax - ar.m_lpBufCur)) {
        // All of it is buffered: it goes straight into the string.
        SetText(s.m_s, ar.m_lpBufCur, len);
        ar.m_lpBufCur += len;
        return ar;
    }
    // A length beyond the data is damage: refuse it before allocating.
    if (len > ar.m_nBufSize)
        ar.EnsureAvailable(len);
    std::string text(len, '\0');
    if (ar.Read(text.data(), len) != len)
        ar.ThrowArchive(CArchiveException::endOfFile);
    s = CString(std::move(text));
    return ar;
}

void CArchive::WriteString(LPCTSTR lpsz)
{
    if (lpsz)
        Write(lpsz, UINT(std::strlen(lpsz)));
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    if (!IsStoring())
        ThrowArchive(CArchiveException::readOnly);
    // Arrays are mostly of one class: the last one needs no look-up.
    DWORD nClassIndex = pClassRef == m_pLastClass ? m_nLastClass : FindStored(pClassRef);
    if (nClassIndex) {
        m_pLastClass = pClassRef;
        m_nLastClass = nClassIndex;
        // Index 5 gives the tag 0x8005. From 0x7FFF on the long form is needed, since 0x8000 |
        // 0x7FFF would be 0xFFFF, the tag of a new class.
        if (nClassIndex < wBigObjectTag) {
            *this << WORD(wClassTag | nClassIndex);
        } else {
            *this << wBigObjectTag;
            *this << DWORD(dwBigClassTag | nClassIndex);
        }
        return;
    }
    size_t nameLen = std::strlen(pClassRef->m_lpszClassName);
    *this << wNewClassTag;
    *this << WORD(pClassRef->m_wSchema);
    *this << WORD(nameLen);
    Write(pClassRef->m_lpszClassName, UINT(nameLen));
    if (m_nMapCount >= nMaxMapCount)
        ThrowArchive(CArchiveException::badIndex);
    FindOrStore(pClassRef, m_nMapCount++);
}

// Writes an object already stored as its index and a new one as a class reference followed by its
// contents. Objects are told apart by address, so each must stay alive until storing ends: another
// object placed at a freed address would be written as a reference to the first.
void CArchive::WriteObject(const CObject* pOb)
{
    if (!IsStoring())
        ThrowArchive(CArchiveException::readOnly);
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    CRuntimeClass* pClassRef = pOb->GetRuntimeClass();
    // With a full table this shortcut is skipped, as it would store an index beyond the limit; the
    // path below still finds objects already stored and raises badIndex for new ones.
    if (pClassRef == m_pLastClass && m_nMapCount < nMaxMapCount && pClassRef->IsSerializable()) {
        // Of the class written last (an array's common case): the class adds
        // nothing to the table, so one look-up both finds the object and,
        // when it is new, gives it the next index.
        if (DWORD nObIndex = FindOrStore(pOb, m_nMapCount)) {
            if (nObIndex < wBigObjectTag) {
                *this << WORD(nObIndex);
            } else {
                *this << wBigObjectTag;
                *this << nObIndex;
            }
            return;
        }
        ++m_nMapCount;
        if (m_nLastClass < wBigObjectTag)
            *this << WORD(wClassTag | m_nLastClass);
        else
            WriteClass(pClassRef);
        const_cast<CObject*>(pOb)->Serialize(*this);
        return;
    }
    if (DWORD nObIndex = FindStored(pOb)) {
        if (nObIndex < wBigObjectTag) {
            *this << WORD(nObIndex);
        } else {
            *this << wBigObjectTag;
            *this << nObIndex;
        }
        return;
    }
    if (!pClassRef->IsSerializable())
        ThrowArchive(CArchiveException::badClass);
    // The class is numbered before its object, as in loading. The first object written gives its
    // class index 1 and itself 2; if nothing is nested in it, a second one of that class writes
    // 0x8001 and takes 3.
    WriteClass(pClassRef);
    if (m_nMapCount >= nMaxMapCount)
        ThrowArchive(CArchiveException::badIndex);
    // Stored before Serialize, so a reference from the contents back to this object is written as
    // an index and the recursion ends.
    FindOrStore(pOb, m_nMapCount++);
    const_cast<CObject*>(pOb)->Serialize(*this);
}

DWORD CArchive::FindStored(const void* p) const
{
    const DWORD* pIndex = m_storeMap.Find(p);
    return pIndex ? *pIndex : 0;
}

DWORD CArchive::FindOrStore(const void* p, DWORD nNew)
{
    const auto [pIndex, bAdded] = m_storeMap.Insert(p, nNew);
    return bAdded ? 0 : *pIndex;
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    if (!IsLoading())
        ThrowArchive(CArchiveException::writeOnly);
    WORD wTag;
    *this >> wTag;
    // Both tag sizes are brought to one form, with the class bit at the top of the DWORD: 0x8005
    // becomes 0x80000005, while the back reference 7 stays 7.
    DWORD obTag;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (DWORD(wTag & wClassTag) << 16) | DWORD(wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag)) {
        // An object reference, not a class.
        if (!pObTag)
            ThrowArchive(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef = nullptr;
    UINT nSchema;
    if (wTag == wNewClassTag) {
        WORD wSchema, nLen;
        *this >> wSchema >> nLen;
        nSchema = wSchema;
        char name[64];
        if (nLen >= sizeof name)
            ThrowArchive(CArchiveException::badClass);
        if (Read(name, nLen) != nLen)
            ThrowArchive(CArchiveException::endOfFile);
        name[nLen] = '\0';
        if (std::strlen(name) != nLen)
            ThrowArchive(CArchiveException::badClass);
        pClassRef = CRuntimeClass::FromName(name);
        if (!pClassRef || !pClassRef->IsSerializable())
            ThrowArchive(CArchiveException::badClass);
        // A differing schema is accepted only for a versionable class, and is kept so that later
        // references to the class by index yield the file's number too.
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
            if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
                ThrowArchive(CArchiveException::badSchema);
            m_schemaMap[pClassRef] = nSchema;
        }
        if (m_loadArray.size() >= nMaxMapCount)
            ThrowArchive(CArchiveException::badIndex);
        m_loadArray.push_back({pClassRef, true});
    } else {
        DWORD nClassIndex = obTag & ~dwBigClassTag;
        // isClass must be tested before the cast below, since the array holds object pointers as
        // well. Index 0 is the null entry.
        if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].isClass)
            ThrowArchive(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass*>(m_loadArray[nClassIndex].p);
        nSchema = pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA;
        if (!m_schemaMap.empty())
            if (auto it = m_schemaMap.find(pClassRef); it != m_schemaMap.end())
                nSchema = it->second;
    }
    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        ThrowArchive(CArchiveException::badClass);
    if (wTag == wNewClassTag) {
        m_wLastLoadTag = 0;  // the schema of a class read before may have changed
    } else if (wTag != wBigObjectTag) {
        // Reached only after the class test has passed, so ReadNewObject can reuse the result for
        // the same tag and requested class. The long form is not kept: its word 0x7FFF does not
        // tell which class follows.
        m_wLastLoadTag = wTag;
        m_pLastLoadClass = pClassRef;
        m_pLastLoadRequested = pClassRefRequested;
        m_nLastLoadSchema = nSchema;
    }
    if (pSchema)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag)
        *pObTag = obTag;
    return pClassRef;
}

CObject* CArchive::ReadNewObject(const CRuntimeClass* pClassRefRequested, DWORD& obTag)
{
    obTag = 0;
    // Arrays are mostly of one class: a record with the same class tag as the
    // last one, read for the same class asked for, needs no look-up.
    if (IsLoading() && UINT(m_lpBufMax - m_lpBufCur) >= 2) {
        WORD wTag;
        std::memcpy(&wTag, m_lpBufCur, 2);
        wTag = SwapToLE(wTag);
        // m_wLastLoadTag can be 0, which is also the null tag; testing the class bit keeps a null
        // record from matching. Without a match the tag stays unread for ReadClass.
        if (wTag == m_wLastLoadTag && (wTag & wClassTag) && pClassRefRequested == m_pLastLoadRequested) {
            m_lpBufCur += 2;
            return MakeObject(m_pLastLoadClass, m_nLastLoadSchema);
        }
    }
    UINT nSchema = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    if (!pClassRef) {
        // Index 0 passes, since the first entry is no class: a null record returns null with obTag
        // 0.
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass)
            ThrowArchive(CArchiveException::badIndex);
        return nullptr;
    }
    return MakeObject(pClassRef, nSchema);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    DWORD obTag;
    if (CObject* pOb = ReadNewObject(pClassRefRequested, obTag))
        return pOb;
    if (obTag == 0)
        return nullptr;
    CObject* pOb = static_cast<CObject*>(m_loadArray[obTag].p);
    if (!pOb)  // an object whose loading failed earlier
        ThrowArchive(CArchiveException::badIndex);
    // ReadClass tests no class for a back reference, so the object itself is tested here.
    if (pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
        ThrowArchive(CArchiveException::badClass);
    return pOb;
}

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* pClass, BOOL bNullAllowed)
{
    DWORD obTag;
    if (CObject* pOb = ReadNewObject(pClass, obTag))
        return pOb;
    if (obTag == 0 && bNullAllowed)
        return nullptr;
    // A null where none may stand, or a reference back to an object read
    // before, which has its owner already.
    ThrowArchive(CArchiveException::badIndex);
}

CObject* CArchive::MakeObject(const CRuntimeClass* pClassRef, UINT nSchema)
{
    CObject* pOb = pClassRef->CreateObject();
    if (!pOb)
        ThrowArchive(CArchiveException::badClass);
    if (m_loadArray.size() >= nMaxMapCount) {
        delete pOb;
        ThrowArchive(CArchiveException::badIndex);
    }
    size_t index = m_loadArray.size();
    // Registered before Serialize, so the index agrees with the writer's and references from the
    // contents back to this object can be resolved while it is still loading.
    m_loadArray.push_back({pOb, false});
    UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // The slot stays, emptied, so later indices do not shift and a reference to the deleted
        // object raises badIndex in ReadObject.
        m_loadArray[index].p = nullptr;
        delete pOb;
        throw;
    }
    m_nObjectSchema = nSchemaSave;
    return pOb;
}

UINT CArchive::GetObjectSchema()
{
    UINT n = m_nObjectSchema;
    m_nObjectSchema = UINT(-1);
    return n;
}
