// The program's own copy-on-write string, used wherever text is cut, searched
// and rebuilt often (addresses, retrieval, parsing, protocol clients), and a
// few C-string helpers the parsers share.
//
// Copies share one record and count its users; the first change made through
// a copy that shares its record gives that copy a private record. The count
// is a plain 16-bit field: strings are used on one thread only.
#pragma once
#include "platform/base/wintypes.h"
#include <cstddef>

// Process-wide settings.
extern UINT g_nStringInitialCapacity;  // 63
extern UINT g_nStringSlack;            // 63: free room kept when a string shrinks
extern BOOL g_bStringFindVerify;       // set to 1 at start-up

struct CSharedStringData {
    WORD m_nRefs;
    char* m_pchData;  // m_nCapacity + 1 bytes, NUL at m_nLength
    DWORD m_nLength;
    DWORD m_nCapacity;
    DWORD m_dwFlags;

    // first[0..len1) then second[0..len2), with room for `extra` more.
    CSharedStringData(const char* first, size_t len1, const char* second, size_t len2, size_t extra);
    // n copies of c.
    CSharedStringData(char c, size_t n);
    ~CSharedStringData();
    CSharedStringData(const CSharedStringData&) = delete;
    CSharedStringData& operator=(const CSharedStringData&) = delete;

    static DWORD RoundCapacity(size_t n);

    // Replaces count characters at pos by n characters of source (n spaces
    // when source is null). source may point into this record's own text.
    void Replace(size_t pos, size_t count, const char* source, size_t n);
};

struct CSharedSubString;

class CSharedString {
public:
    static constexpr size_t npos = size_t(-1);
    // Longest text a string holds; positions are returned as int.
    static constexpr size_t kMaxLength = 0x7FFFFFFF;

    CSharedString();
    CSharedString(const char* text);
    CSharedString(const char* text, size_t pos, size_t count);
    CSharedString(const CSharedString& other);
    CSharedString& operator=(const CSharedString& other);
    ~CSharedString();

    void Assign(const CSharedString& other, size_t pos = 0, size_t count = npos);
    void Append(const CSharedString& other, size_t pos = 0, size_t count = npos);
    void AppendText(const char* text);
    void Append(const char* text, size_t pos, size_t count);
    void Resize(size_t n);
    void Delete(size_t pos, size_t count = npos);
    char* MakeUpper();
    char* MakeLower();
    void Unshare();

    int Find(const CSharedString& other, int start = 0) const;
    int FindChar(char c) const;
    int FindLastOf(const char* set, int pos) const;
    // The text search. In a pattern these bytes are operators, every other
    // byte stands for itself: 164 end of line (before a line feed or at the
    // end, taking nothing), 174 any character but a line feed, 219 a class
    // (the 16 bytes after it are a bit set: bit c % 8 of byte (c / 8) % 16
    // holds character c), 222 the start of the text (taking nothing), and
    // 170, 171, 191 the item after them zero or more, one or more, zero or
    // one times, as many as the rest allows. The first position that
    // matches wins: Index gives it and the match's length, -1 when nothing
    // matches. A pattern whose class sets hold zero bytes is given with its
    // length.
    int Index(const char* pattern, int& nLength) const;
    int Index(const char* pattern, size_t nPatternLength, int& nLength) const;
    BOOL Contains(const char* pattern) const;
    // mode 0 skips leading c, 1 trailing c, 2 both.
    CSharedSubString Trim(int mode, char c) const;

    const char* GetText() const { return m_pData->m_pchData; }
    int GetLength() const { return int(m_pData->m_nLength); }
    bool IsEmpty() const { return m_pData->m_nLength == 0; }
    const CSharedStringData* GetData() const { return m_pData; }

private:
    void Release();
    void Share(CSharedStringData* pData);

    CSharedStringData* m_pData;
};

// A piece of a string: start -1 means nothing is left.
struct CSharedSubString {
    CSharedString m_string;
    int m_nStart;
    int m_nLength;
};

// Holds one heap block and frees it when it goes out of scope.
class CScopedCharBuffer {
public:
    explicit CScopedCharBuffer(size_t size) : m_pBuffer(new char[size]) {}
    ~CScopedCharBuffer() { delete[] m_pBuffer; }
    CScopedCharBuffer(const CScopedCharBuffer&) = delete;
    CScopedCharBuffer& operator=(const CScopedCharBuffer&) = delete;
    char* Get() const { return m_pBuffer; }

private:
    char* m_pBuffer;
};

void SkipWhiteSpace(const char** ppText);
void SkipWhiteSpace(char** ppText);
int CountChar(const char* text, char c);
UINT SetStringGrowthStep(UINT n);
BOOL SetStringFindVerify(BOOL bVerify);
