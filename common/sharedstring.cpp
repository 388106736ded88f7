#include "common/sharedstring.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

UINT g_nStringInitialCapacity = 63;
UINT g_nStringSlack = 63;
BOOL g_bStringFindVerify = 0;

namespace {

// The step strings grow by; tests try others while any thread may grow a
// string.
std::atomic<UINT> g_nStringGrowthStep{64};

constexpr WORD kMaxRefs = 0xFFFF;

// The capacity for n characters, refusing lengths whose capacity would not
// fit the record's 32-bit fields.
DWORD CapacityFor(size_t n)
{
    DWORD capacity = CSharedStringData::RoundCapacity(n);
    if (n > CSharedString::kMaxLength || capacity < n)
        throw std::length_error("string too long");
    return capacity;
}

size_t CheckedSum(size_t a, size_t b)
{
    if (a > CSharedString::kMaxLength || b > CSharedString::kMaxLength - a)
        throw std::length_error("string too long");
    return a + b;
}

bool PointsInto(const char* p, const char* block, size_t size)
{
    auto u = reinterpret_cast<uintptr_t>(p);
    auto b = reinterpret_cast<uintptr_t>(block);
    return u >= b && u - b < size;
}

// The C library's classes in the "C" locale, whatever locale Qt has set.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr uint64_t kHashBase = 32;
constexpr uint64_t kHashModulus = 33554393;  // 2^25 - 39

// v mod kHashModulus for v below 2^38, using 2^25 = 39 (mod kHashModulus):
// cheaper than a division in the search's inner loop.
inline uint64_t HashReduce(uint64_t v)
{
    uint64_t r = (v & ((uint64_t(1) << 25) - 1)) + (v >> 25) * 39;
    return r >= kHashModulus ? r - kHashModulus : r;
}

size_t SafeLength(const char* text) { return text ? std::strlen(text) : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// CSharedStringData

DWORD CSharedStringData::RoundCapacity(size_t n)
{
    // Unsigned 32-bit arithmetic on purpose: below the initial capacity the
    // sum wraps and the division still lands on the initial capacity.
    DWORD init = g_nStringInitialCapacity;
    DWORD step = g_nStringGrowthStep.load(std::memory_order_relaxed);
    return init + step * ((step + DWORD(n) - init - 1) / step);
}

CSharedStringData::CSharedStringData(const char* first, size_t len1, const char* second, size_t len2, size_t extra)
    : m_nRefs(1), m_pchData(nullptr), m_nLength(0), m_nCapacity(0), m_dwFlags(0)
{
    size_t length = CheckedSum(len1, len2);
    m_nCapacity = CapacityFor(CheckedSum(length, extra));
    m_pchData = new char[size_t(m_nCapacity) + 1];
    if (len1)
        std::memcpy(m_pchData, first, len1);
    if (len2)
        std::memcpy(m_pchData + len1, second, len2);
    m_pchData[length] = '\0';
    m_nLength = DWORD(length);
}

CSharedStringData::CSharedStringData(char c, size_t n)
    : m_nRefs(1), m_pchData(nullptr), m_nLength(0), m_nCapacity(CapacityFor(n)), m_dwFlags(0)
{
    m_pchData = new char[size_t(m_nCapacity) + 1];
    std::memset(m_pchData, c, n);
    m_pchData[n] = '\0';
    m_nLength = DWORD(n);
}

CSharedStringData::~CSharedStringData() { delete[] m_pchData; }

void CSharedStringData::Replace(size_t pos, size_t count, const char* source, size_t n)
{
    size_t length = m_nLength;
    pos = std::min(pos, length);
    count = std::min(count, length - pos);

    // A source inside our own buffer may be freed or overwritten below.
    std::unique_ptr<char[]> own;
    if (source && n && PointsInto(source, m_pchData, size_t(m_nCapacity) + 1)) {
        own.reset(new char[n]);
        std::memcpy(own.get(), source, n);
        source = own.get();
    }

    size_t newLength = CheckedSum(length - count, n);
    DWORD needed = CapacityFor(newLength);

    char* oldBuffer = m_pchData;
    char* buffer = m_pchData;
    bool changed = false;
    bool fresh = false;
    if (m_nCapacity < needed) {
        // Grow in place: the whole old text comes along.
        buffer = new char[size_t(needed) + 1];
        std::memcpy(buffer, oldBuffer, length + 1);
        delete[] oldBuffer;
        oldBuffer = m_pchData = buffer;
        m_nCapacity = needed;
        changed = true;
    } else if (m_nCapacity - needed <= g_nStringSlack) {
        // Enough room and not too much: keep the buffer.
    } else {
        // Too much free room: a smaller buffer with the head copied now and
        // the tail moved below.
        buffer = new char[size_t(needed) + 1];
        std::memcpy(buffer, oldBuffer, pos);
        m_nCapacity = needed;
        changed = fresh = true;
    }

    size_t tail = length - pos - count;
    if (changed || count != n)
        std::memmove(buffer + pos + n, oldBuffer + pos + count, tail);
    if (source)
        std::memcpy(buffer + pos, source, n);
    else
        std::memset(buffer + pos, ' ', n);
    m_nLength = DWORD(newLength);
    buffer[newLength] = '\0';
    if (fresh) {
        delete[] oldBuffer;
        m_pchData = buffer;
    }
}

// ---------------------------------------------------------------------------
// CSharedString

CSharedString::CSharedString() : m_pData(new CSharedStringData(nullptr, 0, nullptr, 0, g_nStringInitialCapacity)) {}

CSharedString::CSharedString(const char* text) : m_pData(new CSharedStringData(text, SafeLength(text), nullptr, 0, 0))
{}

CSharedString::CSharedString(const char* text, size_t pos, size_t count)
{
    size_t length = SafeLength(text);
    pos = std::min(pos, length);
    count = std::min(count, length - pos);
    m_pData = new CSharedStringData(text ? text + pos : nullptr, count, nullptr, 0, 0);
}

CSharedString::CSharedString(const CSharedString& other) : m_pData(nullptr) { Share(other.m_pData); }

CSharedString& CSharedString::operator=(const CSharedString& other)
{
    Assign(other);
    return *this;
}

CSharedString::~CSharedString() { Release(); }

void CSharedString::Release()
{
    if (--m_pData->m_nRefs == 0)
        delete m_pData;
}

// Joins pData, or takes a copy of it when its count is full, so the 16-bit
// count never wraps into an early free.
void CSharedString::Share(CSharedStringData* pData)
{
    if (pData->m_nRefs < kMaxRefs) {
        ++pData->m_nRefs;
        m_pData = pData;
    } else {
        m_pData = new CSharedStringData(pData->m_pchData, pData->m_nLength, nullptr, 0, 0);
    }
}

void CSharedString::Unshare()
{
    if (m_pData->m_nRefs <= 1)
        return;
    auto* pData = new CSharedStringData(m_pData->m_pchData, m_pData->m_nLength, nullptr, 0, 0);
    --m_pData->m_nRefs;
    m_pData = pData;
}

void CSharedString::Assign(const CSharedString& other, size_t pos, size_t count)
{
    CSharedStringData* pOld = m_pData;
    size_t length = other.m_pData->m_nLength;
    if (pos == 0 && count >= length) {
        if (other.m_pData == pOld)
            return;
        Share(other.m_pData);
    } else {
        pos = std::min(pos, length);
        count = std::min(count, length - pos);
        m_pData = new CSharedStringData(other.m_pData->m_pchData + pos, count, nullptr, 0, 0);
    }
    if (--pOld->m_nRefs == 0)
        delete pOld;
}

void CSharedString::Append(const CSharedString& other, size_t pos, size_t count)
{
    Unshare();
    // Read other only now: it may be this very string.
    size_t length = other.m_pData->m_nLength;
    pos = std::min(pos, length);
    count = std::min(count, length - pos);
    m_pData->Replace(m_pData->m_nLength, 0, other.m_pData->m_pchData + pos, count);
}

void CSharedString::AppendText(const char* text)
{
    if (!text)
        return;
    Append(text, 0, npos);
}

void CSharedString::Append(const char* text, size_t pos, size_t count)
{
    if (!text)
        return;
    size_t length = std::strlen(text);
    pos = std::min(pos, length);
    count = std::min(count, length - pos);
    Unshare();
    m_pData->Replace(m_pData->m_nLength, 0, text + pos, count);
}

void CSharedString::Resize(size_t n)
{
    Unshare();
    size_t length = m_pData->m_nLength;
    if (n > length)
        m_pData->Replace(length, 0, nullptr, n - length);
    else
        m_pData->Replace(n, length - n, nullptr, 0);
}

void CSharedString::Delete(size_t pos, size_t count)
{
    size_t length = m_pData->m_nLength;
    // A position past the end removes nothing rather than reading beyond it.
    if (pos > length)
        return;
    Unshare();
    m_pData->Replace(pos, std::min(count, length - pos), nullptr, 0);
}

// The C library's case conversion in the "C" locale: ASCII letters only, up
// to the first NUL.
char* CSharedString::MakeUpper()
{
    Unshare();
    for (char* p = m_pData->m_pchData; *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A');
    return m_pData->m_pchData;
}

char* CSharedString::MakeLower()
{
    Unshare();
    for (char* p = m_pData->m_pchData; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = char(*p - 'A' + 'a');
    return m_pData->m_pchData;
}

// Rabin-Karp over the text from start. Every hash match is confirmed by
// comparing the characters, whatever g_bStringFindVerify says: a match on
// the hash alone could report a position where the text is not.
int CSharedString::Find(const CSharedString& other, int start) const
{
    size_t length = m_pData->m_nLength;
    size_t m = other.m_pData->m_nLength;
    if (start < 0 || size_t(start) > length || length - size_t(start) < m)
        return -1;
    if (m == 0)
        return 0;

    const auto* text = reinterpret_cast<const unsigned char*>(m_pData->m_pchData) + start;
    const auto* pattern = reinterpret_cast<const unsigned char*>(other.m_pData->m_pchData);
    size_t n = length - size_t(start);

    // The leading character's share, already shifted by one place: moving on
    // is then one multiply-add and one reduction, with 255 * modulus added so
    // the sum never goes below 0 (and stays below 2^34).
    uint64_t shiftedLead = 1;  // 32^m
    for (size_t i = 0; i < m; ++i)
        shiftedLead = HashReduce(shiftedLead * kHashBase);
    uint64_t patternHash = 0;
    uint64_t windowHash = 0;
    for (size_t i = 0; i < m; ++i) {
        patternHash = HashReduce(patternHash * kHashBase + pattern[i]);
        windowHash = HashReduce(windowHash * kHashBase + text[i]);
    }

    for (size_t i = 0;; ++i) {
        if (windowHash == patternHash && std::memcmp(text + i, pattern, m) == 0)
            return start + int(i);
        if (i + m >= n)
            return -1;
        windowHash = HashReduce(windowHash * kHashBase + text[i + m] + 255 * kHashModulus - text[i] * shiftedLead);
    }
}

int CSharedString::FindChar(char c) const
{
    const void* p = std::memchr(m_pData->m_pchData, c, m_pData->m_nLength);
    return p ? int(static_cast<const char*>(p) - m_pData->m_pchData) : -1;
}

int CSharedString::FindLastOf(const char* set, int pos) const
{
    int length = GetLength();
    if (!set || pos < 0 || length == 0)
        return -1;
    // The set's terminator is not one of its characters.
    bool inSet[256] = {};
    for (const char* s = set; *s; ++s)
        inSet[static_cast<unsigned char>(*s)] = true;
    const char* text = m_pData->m_pchData;
    for (int i = std::min(pos, length - 1); i >= 0; --i)
        if (inSet[static_cast<unsigned char>(text[i])])
            return i;
    return -1;
}

CSharedSubString CSharedString::Trim(int mode, char c) const
{
    const char* text = m_pData->m_pchData;
    int begin = 0;
    int end = GetLength();
    if (mode == 0 || mode == 2) {
        while (begin < end && text[begin] == c)
            ++begin;
        if (begin == end)
            return {*this, -1, 0};
    }
    if (mode == 1 || mode == 2) {
        while (end > begin && text[end - 1] == c)
            --end;
    }
    return {*this, begin, end - begin};
}

// ---------------------------------------------------------------------------
// C-string helpers

void SkipWhiteSpace(const char** ppText)
{
    if (!ppText || !*ppText)
        return;
    while (IsCSpace(**ppText))
        ++*ppText;
}

void SkipWhiteSpace(char** ppText)
{
    if (!ppText || !*ppText)
        return;
    while (IsCSpace(**ppText))
        ++*ppText;
}

int CountChar(const char* text, char c)
{
    if (!text)
        return 0;
    int n = 0;
    for (; *text; ++text)
        if (*text == c)
            ++n;
    return n;
}

UINT SetStringGrowthStep(UINT n) { return g_nStringGrowthStep.exchange(n ? n : 1, std::memory_order_relaxed); }

BOOL SetStringFindVerify(BOOL bVerify)
{
    BOOL old = g_bStringFindVerify;
    g_bStringFindVerify = bVerify;
    return old;
}
