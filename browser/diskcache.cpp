#include "browser/diskcache.h"

#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "common/trace.h"
#include "common/url.h"
#include "core/browserdata.h"
#include "core/contentfilter.h"
#include "core/dirmanager.h"
#include "core/login.h"
#include "core/userinfo.h"
#include "core/velnaroapp.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/findfile.h"
#include "platform/base/safefile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {
constexpr char kIndexName[] = "Contents.";
constexpr char kOwnerName[] = "Contents.usr";
constexpr char kCacheExtension[] = "orx";
constexpr uint64_t kStartLimit = 50000000;
constexpr long kStartAgeLimit = 31536000;  // 365 days

// Addresses are looked up as the caller has them, without a copy.
struct AddressHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct CacheState {
    // Oldest first; owns the entries.
    std::vector<std::unique_ptr<CCacheEntry>> entries;
    // Address -> its entries in array order (newest last).
    std::unordered_map<std::string, std::vector<CCacheEntry*>, AddressHash, std::equal_to<>> byAddress;
    std::unordered_map<uint64_t, CCacheEntry*> bySerial;
    std::unordered_set<const CCacheEntry*> live;
    BOOL bCaching = TRUE;
    uint64_t nLimit = kStartLimit;
    long nAgeLimit = kStartAgeLimit;
    uint64_t nTotal = 0;
    uint64_t nNextSerial = 1;
    CString strDirectoryOverride;
    bool bOwnerOverride = false;
    CString strOwnerOverride;
    long (*pfnNow)() = nullptr;

    ~CacheState()
    {
        // From the last to the first, as the array deletes them.
        while (!entries.empty())
            entries.pop_back();
    }

    void Index(CCacheEntry* p)
    {
        byAddress[p->m_strAddress.str()].push_back(p);
        bySerial[p->m_nSerial] = p;
        live.insert(p);
    }
    void Unindex(CCacheEntry* p)
    {
        bySerial.erase(p->m_nSerial);
        live.erase(p);
        auto it = byAddress.find(std::string_view(p->m_strAddress.str()));
        if (it == byAddress.end())
            return;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), p), list.end());
        if (list.empty())
            byAddress.erase(it);
    }
    int IndexOf(const CCacheEntry* p) const
    {
        for (size_t i = entries.size(); i-- > 0;)
            if (entries[i].get() == p)
                return int(i);
        return -1;
    }
};

CacheState& State()
{
    static CacheState s_state;
    return s_state;
}

long Now()
{
    const CacheState& s = State();
    return s.pfnNow ? s.pfnNow() : long(std::time(nullptr));
}

void RemoveFile(const CString& strPath)
{
    try {
        CFile::Remove(strPath);
    } catch (const CException&) {
    }
}

// The user the cache is kept for: the logged-in user's directory name.
CString CacheOwner()
{
    const CacheState& s = State();
    if (s.bOwnerOverride)
        return s.strOwnerOverride;
    const CUserInfo* pUser = g_pApp ? g_pApp->GetCurrentUser() : nullptr;
    return pUser ? pUser->m_strDirectory : CString();
}

// A file name the index may name: a plain name inside the cache directory.
bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

// A decimal number as the index writes it (a sign allowed).
bool ReadNumber(std::string_view text, long& value)
{
    size_t i = text.size() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size() || text.size() > 12)
        return false;
    for (size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9')
            return false;
    value = std::strtol(std::string(text).c_str(), nullptr, 10);
    return true;
}

// The fields of an index line: split at tabs, CRs and LFs, runs of them
// counting as one, at most five.
int SplitIndexLine(std::string_view line, std::string_view (&fields)[5])
{
    int n = 0;
    size_t i = 0;
    while (n < 5) {
        while (i < line.size() && (line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
        if (i == line.size())
            break;
        size_t j = i;
        while (j < line.size() && line[j] != '\t' && line[j] != '\r' && line[j] != '\n')
            ++j;
        fields[n++] = line.substr(i, j - i);
        i = j;
    }
    return n;
}

bool ReadWholeFile(CFile& file, std::string& out)
{
    try {
        char buffer[16384];
        for (UINT n; (n = file.Read(buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        file.Close();
        return true;
    } catch (const CException&) {
        file.Abort();
        return false;
    }
}

void AppendEntry(std::unique_ptr<CCacheEntry> pEntry)
{
    CacheState& s = State();
    pEntry->m_nSerial = s.nNextSerial++;
    s.nTotal += pEntry->m_nSize;
    s.Index(pEntry.get());
    s.entries.push_back(std::move(pEntry));
}

// Takes the entry out of the array and the total; deletes its file when asked.
void RemoveAt(int nIndex, bool bDeleteFile)
{
    CacheState& s = State();
    CCacheEntry* p = s.entries[size_t(nIndex)].get();
    if (bDeleteFile)
        p->DeleteFile();
    s.nTotal -= std::min<uint64_t>(s.nTotal, p->m_nSize);
    s.Unindex(p);
    s.entries.erase(s.entries.begin() + nIndex);
}

CString LowerCase(const CString& str)
{
    CString lower = str;
    lower.MakeLower();
    return lower;
}

// The cache directory's entries, listed once (one look at each): what
// loading the index finds its files in, and what the orphans are taken from.
class CCacheListing {
public:
    struct File {
        CString strName;  // as on disk
        DWORD dwAttributes = 0;
        uint64_t nSize = 0;
        int64_t tWritten = 0;
        bool bGone = false;  // removed since it was listed
    };

    explicit CCacheListing(const CString& strDirectory)
    {
        WIN32_FIND_DATA data;
        HANDLE h = FindFirstFile(strDirectory + "*", &data);
        if (h == INVALID_HANDLE_VALUE)
            return;
        do {
            File& f = m_files.emplace_back();
            f.strName = data.cFileName;
            f.dwAttributes = data.dwFileAttributes;
            f.nSize = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            f.tWritten = data.tLastWrite;
        } while (FindNextFile(h, &data));
        FindClose(h);
        m_exact.reserve(m_files.size());
        for (File& f : m_files)
            m_exact.emplace(f.strName.str(), &f);
    }
    CCacheListing(const CCacheListing&) = delete;
    CCacheListing& operator=(const CCacheListing&) = delete;

    // The entry a name of the index means, as opening it would find it: the
    // same name, else one that differs only in letter case (the first in
    // name order); null when there is none.
    File* Find(std::string_view name)
    {
        if (const auto it = m_exact.find(name); it != m_exact.end())
            return it->second;
        if (m_folded.empty())
            for (File& f : m_files)
                m_folded.emplace(LowerCase(f.strName).str(), &f);  // the first in name order stays
        const auto it = m_folded.find(LowerCase(CString(name)).str());
        return it == m_folded.end() ? nullptr : it->second;
    }
    // In name order.
    std::vector<File>& Files() { return m_files; }

private:
    std::vector<File> m_files;
    // Views into m_files, which no longer grows.
    std::unordered_map<std::string_view, File*> m_exact;
    std::unordered_map<std::string, File*> m_folded;
};

// The key an answer is kept under: its address, and for a POST also what
// was posted, after a line break no address holds. A posted answer is then
// never found by its bare address, served for it, or written to the index.
CString CacheKey(const URL& url)
{
    CString strKey = url.GetText();
    if (url.IsPost()) {
        strKey += "\n";
        strKey += url.m_formData.GetText();
    }
    return strKey;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCacheEntry

CCacheEntry::CCacheEntry(const CString& strAddress, const CString& strFileName, const CString& strMimeType)
    : m_strAddress(strAddress), m_strFileName(strFileName), m_strMimeType(strMimeType)
{}

CCacheEntry::~CCacheEntry() { CloseWriteFile(); }

void CCacheEntry::CloseWriteFile()
{
    if (m_pWriteFile) {
        m_pWriteFile->Abort();
        m_pWriteFile.reset();
    }
}

void CCacheEntry::GetPath(CString& strPath) const { strPath = GetCacheDirectory() + m_strFileName; }

void CCacheEntry::DeleteFile()
{
    CloseWriteFile();
    CString strPath;
    GetPath(strPath);
    RemoveFile(strPath);
}

// ---------------------------------------------------------------------------
// Settings and state

CString GetCacheDirectory()
{
    const CacheState& s = State();
    if (!s.strDirectoryOverride.IsEmpty())
        return s.strDirectoryOverride;
    const CDirManager* pDirs = g_pApp ? g_pApp->GetDirManager() : nullptr;
    return pDirs ? pDirs->GetCacheDirectory() : CString();
}

// Tests set the directory, the owner and the clock (their support header
// diskcachesettings.h declares these).
void SetCacheDirectoryOverride(const CString& strDirectory) { State().strDirectoryOverride = strDirectory; }

void SetCacheOwnerOverride(const CString* pstrOwner)
{
    CacheState& s = State();
    s.bOwnerOverride = pstrOwner != nullptr;
    s.strOwnerOverride = pstrOwner ? *pstrOwner : CString();
}

void SetCacheClock(long (*pfnNow)()) { State().pfnNow = pfnNow; }

void CloseDiskCache()
{
    CacheState& s = State();
    while (!s.entries.empty())
        s.entries.pop_back();
    s.byAddress.clear();
    s.bySerial.clear();
    s.live.clear();
    s.bCaching = TRUE;
    s.nLimit = kStartLimit;
    s.nAgeLimit = kStartAgeLimit;
    s.nTotal = 0;
}

uint64_t GetCacheLimit() { return State().nLimit; }
uint64_t GetCacheTotal() { return State().nTotal; }
BOOL IsCachingEnabled() { return State().bCaching; }
int GetCacheEntryCount() { return int(State().entries.size()); }

CCacheEntry* GetCacheEntry(int nIndex)
{
    const CacheState& s = State();
    return nIndex >= 0 && size_t(nIndex) < s.entries.size() ? s.entries[size_t(nIndex)].get() : nullptr;
}

uint64_t GetCacheDriveFreeSpace()
{
    CString strBase = g_pApp ? g_pApp->GetBaseDirectory() : CString();
    if (strBase.IsEmpty())
        strBase = GetCacheDirectory();
    uint64_t nFree = 0;
    return GetDiskFreeSpaceEx(strBase, &nFree, nullptr, nullptr) ? nFree : 0;
}

void ApplyCacheSettings(const CBrowserData& browser) { ApplyCacheSettings(browser, GetCacheDriveFreeSpace()); }

void ApplyCacheSettings(const CBrowserData& browser, uint64_t nFreeBytes)
{
    CacheState& s = State();
    s.bCaching = browser.m_bCachingEnabled;
    s.nAgeLimit = long(browser.m_nHistoryDays) * 86400;
    SetCacheLimit(nFreeBytes / 100 * uint64_t(std::max<LONG>(browser.m_nCacheShare, 0)));
}

void SetCacheLimit(uint64_t nBytes)
{
    CacheState& s = State();
    s.nLimit = nBytes;
    if (s.nTotal <= s.nLimit)
        return;
    // The oldest idle entries go until the total fits: one sort, one pass
    // over the array, however many go.
    std::vector<size_t> idle;
    for (size_t i = 0; i < s.entries.size(); ++i)
        if (!s.entries[i]->IsOpenForWriting())
            idle.push_back(i);
    std::stable_sort(idle.begin(), idle.end(),
                     [&](size_t a, size_t b) { return s.entries[a]->m_tStored < s.entries[b]->m_tStored; });
    std::vector<bool> gone(s.entries.size());
    for (size_t i : idle) {
        if (s.nTotal <= s.nLimit)
            break;
        CCacheEntry* p = s.entries[i].get();
        p->DeleteFile();
        s.nTotal -= std::min<uint64_t>(s.nTotal, p->m_nSize);
        s.Unindex(p);
        gone[i] = true;
    }
    size_t k = 0;
    for (size_t i = 0; i < s.entries.size(); ++i)
        if (!gone[i])
            s.entries[k++] = std::move(s.entries[i]);
    s.entries.resize(k);
}

// ---------------------------------------------------------------------------
// Look-ups

CCacheEntry* FindCacheEntry(LPCTSTR pszAddress, BOOL bIncludeDiscarded)
{
    const CacheState& s = State();
    if (!s.bCaching || !pszAddress)
        return nullptr;
    const auto it = s.byAddress.find(std::string_view(pszAddress));
    if (it == s.byAddress.end())
        return nullptr;
    for (auto p = it->second.rbegin(); p != it->second.rend(); ++p)
        if (bIncludeDiscarded || !(*p)->m_bDiscarded)
            return *p;
    return nullptr;
}

CCacheEntry* FindCacheEntryForURL(const URL& url, BOOL bIncludeDiscarded)
{
    return FindCacheEntry(CacheKey(url), bIncludeDiscarded);
}

CCacheEntry* FindCachedCopy(const URL& url, BOOL bIncludeDiscarded)
{
    if (ContentFilter().IsURLCensored(url, 0) == 1)
        return nullptr;
    return FindCacheEntryForURL(url, bIncludeDiscarded);
}

CCacheEntry* FindCacheEntryBySerial(uint64_t nSerial)
{
    const CacheState& s = State();
    const auto it = s.bySerial.find(nSerial);
    return it == s.bySerial.end() ? nullptr : it->second;
}

BOOL IsCacheEntryBeingWritten(const CCacheEntry* pEntry)
{
    if (!pEntry)
        return FALSE;
    const CCacheEntry* pLive = FindCacheEntryBySerial(pEntry->m_nSerial);
    return pLive == pEntry && pEntry->IsOpenForWriting();
}

void GetCacheEntryMimeType(const CCacheEntry* pEntry, CString& strType)
{
    if (pEntry)
        pEntry->GetMimeType(strType);
}

const char* MakeCacheFileName(const char* pszExtension)
{
    static char s_szName[64];
    static long s_tLast = -1;
    static unsigned s_nCounter = 0;
    const long tNow = Now();
    s_nCounter = tNow == s_tLast ? s_nCounter + 1 : 0;
    s_tLast = tNow;
    char szTime[16];
    int n = 0;
    unsigned long v = static_cast<unsigned long>(tNow);
    do {
        const unsigned d = unsigned(v % 36);
        szTime[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        v /= 36;
    } while (v);
    std::reverse(szTime, szTime + n);
    szTime[n] = 0;
    std::snprintf(s_szName, sizeof s_szName, "%s%02X.%.3s", szTime, s_nCounter, pszExtension ? pszExtension : "");
    return s_szName;
}

// ---------------------------------------------------------------------------
// Entries

CCacheEntry* CreateCacheEntry(const URL& url, LPCTSTR pszMimeType, long tLastModified)
{
    CacheState& s = State();
    if (s.nLimit == 0 || !s.bCaching)
        return nullptr;
    const CString strAddress = CacheKey(url);
    if (CCacheEntry* pOld = FindCacheEntry(strAddress, TRUE)) {
        if (pOld->IsOpenForWriting())
            return nullptr;
        DiscardCacheEntry(pOld);
    }
    const CString strDirectory = GetCacheDirectory();
    // A name no file has yet: a restart within the same second must not
    // write into another entry's file.
    CString strName;
    CFileStatus status;
    for (int nTry = 0; nTry < 1000; ++nTry) {
        strName = MakeCacheFileName(kCacheExtension);
        if (!CFile::GetStatus(strDirectory + strName, status))
            break;
    }
    auto pEntry = std::make_unique<CCacheEntry>(strAddress, strName, CString(pszMimeType ? pszMimeType : ""));
    pEntry->m_tLastModified = LONG(tLastModified);
    pEntry->m_tStored = LONG(Now());
    auto pFile = std::make_unique<CFile>();
    // Without a file there is no entry: an entry without its file would be
    // served as an empty page.
    if (!pFile->Open(strDirectory + strName, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite))
        return nullptr;
    pEntry->m_pWriteFile = std::move(pFile);
    CCacheEntry* p = pEntry.get();
    AppendEntry(std::move(pEntry));
    return p;
}

void CacheWrite(CCacheEntry* pEntry, const BYTE* pData, int nCount)
{
    CacheState& s = State();
    if (!s.bCaching || !pEntry || !pEntry->m_pWriteFile || nCount <= 0)
        return;
    try {
        pEntry->m_pWriteFile->Write(pData, UINT(nCount));
    } catch (const CException&) {
        // A full disk: what was written stays, nothing more is added.
        pEntry->CloseWriteFile();
        pEntry->m_bDiscarded = TRUE;
        return;
    }
    pEntry->m_nSize += DWORD(nCount);
    s.nTotal += uint64_t(nCount);
    if (s.nTotal > s.nLimit)
        RemoveOldestCacheEntry();
}

void CloseCacheFile(CCacheEntry* pEntry)
{
    if (State().bCaching && pEntry)
        pEntry->CloseWriteFile();
}

void MarkCacheEntryDiscarded(CCacheEntry* pEntry, BOOL bValue)
{
    if (pEntry)
        pEntry->m_bDiscarded = bValue;
}

void RemoveCacheEntry(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCacheEntryCount())
        RemoveAt(nIndex, true);
}

void DiscardCacheEntry(CCacheEntry* pEntry)
{
    if (pEntry)
        RemoveCacheEntry(State().IndexOf(pEntry));
}

int RemoveOldestCacheEntry()
{
    const CacheState& s = State();
    int nOldest = -1;
    for (size_t i = 0; i < s.entries.size(); ++i) {
        const CCacheEntry* p = s.entries[i].get();
        if (!p->IsOpenForWriting() && (nOldest < 0 || p->m_tStored < s.entries[size_t(nOldest)]->m_tStored))
            nOldest = int(i);
    }
    if (nOldest >= 0)
        RemoveCacheEntry(nOldest);
    return nOldest;
}

void EmptyCache()
{
    CacheState& s = State();
    size_t k = 0;
    for (size_t i = 0; i < s.entries.size(); ++i) {
        CCacheEntry* p = s.entries[i].get();
        if (p->IsOpenForWriting()) {
            p->m_bDiscarded = TRUE;
            s.entries[k++] = std::move(s.entries[i]);
            continue;
        }
        p->DeleteFile();
        s.nTotal -= std::min<uint64_t>(s.nTotal, p->m_nSize);
        s.Unindex(p);
        s.entries[i].reset();
    }
    s.entries.resize(k);
}

// ---------------------------------------------------------------------------
// The index

namespace {
// Every "*.orx" file of the listing (directories excepted) that no entry
// names, compared without regard to case, is deleted.
void DeleteOrphans(const CString& strDirectory, CCacheListing& listing)
{
    const CacheState& s = State();
    std::unordered_set<std::string> known;
    for (CCacheListing::File& f : listing.Files()) {
        if (f.bGone || (f.dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        const CString strFolded = LowerCase(f.strName);
        const size_t nLength = size_t(strFolded.GetLength());
        if (nLength < 4 || strFolded.str().compare(nLength - 4, 4, ".orx") != 0)
            continue;
        // Made when the first candidate comes: most files have their entry.
        if (known.empty())
            for (const auto& p : s.entries)
                known.insert(LowerCase(p->m_strFileName).str());
        if (known.count(strFolded.str()))
            continue;
        TraceFormat("Deleting orphaned cache entry %s\n", f.strName.c_str());
        RemoveFile(strDirectory + f.strName);
        f.bGone = true;
    }
}
}  // namespace

void LoadCacheIndex()
{
    CacheState& s = State();
    const CString strDirectory = GetCacheDirectory();
    if (strDirectory.IsEmpty())
        return;
    CreateDirectory(strDirectory.Left(strDirectory.GetLength() - 1));

    // Another user's index is not read: its files then go as orphans.
    bool bOurs = false;
    {
        CFile owner;
        std::string text;
        if (OpenDataFile(owner, strDirectory + kOwnerName) && ReadWholeFile(owner, text))
            bOurs = text == CacheOwner().str();
    }
    // One listing of the directory answers for every line's file.
    CCacheListing listing(strDirectory);
    CFile file;
    std::string text;
    if (bOurs && OpenDataFile(file, strDirectory + kIndexName) && ReadWholeFile(file, text)) {
        const long tOldest = Now() - s.nAgeLimit;
        bool bDamaged = false;
        std::string_view rest(text);
        while (!rest.empty()) {
            const size_t nEnd = rest.find('\n');
            const std::string_view line = rest.substr(0, nEnd);
            rest.remove_prefix(nEnd == std::string_view::npos ? rest.size() : nEnd + 1);
            std::string_view fields[5];
            long tModified = 0, tStored = 0;
            // A damaged line is passed over: the lines after it still count.
            if (SplitIndexLine(line, fields) != 5 || !IsPlainFileName(fields[1]) || !ReadNumber(fields[3], tModified) ||
                !ReadNumber(fields[4], tStored)) {
                if (line.find_first_not_of("\r\t") != std::string_view::npos)
                    bDamaged = true;
                continue;
            }
            CCacheListing::File* pFile = listing.Find(fields[1]);
            if (!pFile || pFile->bGone)
                continue;
            const CString strPath = strDirectory + pFile->strName;
            uint64_t nSize = pFile->nSize;
            int64_t tWritten = pFile->tWritten;
            bool bDirectory = (pFile->dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // A link is looked at where it leads, as opening it would.
            if (pFile->dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                CFileStatus status;
                if (!CFile::GetStatus(strPath, status))
                    continue;
                nSize = uint64_t(status.m_size);
                tWritten = status.m_mtime.GetTime();
                bDirectory = (status.m_attribute & CFile::directory) != 0;
            }
            if (bDirectory)
                continue;
            if (nSize == 0 || tWritten < tOldest) {
                RemoveFile(strPath);
                pFile->bGone = true;
                continue;
            }
            auto pEntry = std::make_unique<CCacheEntry>(CString(fields[0]), CString(fields[1]), CString(fields[2]));
            pEntry->m_tLastModified = LONG(tModified);
            pEntry->m_tStored = LONG(tStored);
            pEntry->m_nSize = DWORD(std::min<uint64_t>(nSize, uint64_t(INT32_MAX)));
            AppendEntry(std::move(pEntry));
        }
        // What could not be read is kept for the user before the exit
        // writes the index again.
        if (bDamaged)
            KeepDamagedFile(strDirectory + kIndexName);
    }
    DeleteOrphans(strDirectory, listing);
    SetCacheLimit(s.nLimit);
}

void SaveCacheIndex()
{
    CacheState& s = State();
    const CString strDirectory = GetCacheDirectory();
    if (strDirectory.IsEmpty())
        return;
    const long tOldest = Now() - s.nAgeLimit;
    std::string text;
    for (const auto& p : s.entries) {
        // A posted answer (its key holds what was posted) lasts this run
        // only, whatever became of its retrieval.
        if (p->m_tStored <= tOldest || p->m_bDiscarded || p->m_strAddress.Find('\n') >= 0) {
            p->DeleteFile();
            continue;
        }
        const CString& strAddress = p->m_strAddress;
        // A field holding a separator would break its line.
        if (strAddress.FindOneOf("\t\r\n") >= 0 || p->m_strMimeType.FindOneOf("\t\r\n") >= 0 ||
            p->m_strMimeType.IsEmpty() || strAddress.IsEmpty())
            continue;
        char szNumbers[40];
        std::snprintf(szNumbers, sizeof szNumbers, "\t%lu\t%lu\n",
                      static_cast<unsigned long>(DWORD(p->m_tLastModified)),
                      static_cast<unsigned long>(DWORD(p->m_tStored)));
        text += strAddress.str() + "\t" + p->m_strFileName.str() + "\t" + p->m_strMimeType.str() + szNumbers;
    }
    CreateDirectory(strDirectory.Left(strDirectory.GetLength() - 1));
    if (WriteFileSafely(strDirectory + kIndexName, text))
        WriteFileSafely(strDirectory + kOwnerName, CacheOwner().str());
}

// ---------------------------------------------------------------------------
// Registration

namespace {
// The retrievals hold their entry while they write it; an entry that went
// meanwhile (the cache was emptied) is left alone.
bool IsLive(const CCacheEntry* pEntry) { return pEntry && State().live.count(pEntry) != 0; }

class CDiskCacheWriter : public IDiskCacheWriter {
public:
    CCacheEntry* CreateCacheEntry(const URL& url, LPCTSTR pszType, long tLastModified) override
    {
        return ::CreateCacheEntry(url, pszType, tLastModified);
    }
    void CacheWrite(CCacheEntry* pEntry, const BYTE* pData, int nCount) override
    {
        if (IsLive(pEntry))
            ::CacheWrite(pEntry, pData, nCount);
    }
    void CloseCacheEntry(CCacheEntry* pEntry, int nHow) override
    {
        if (!IsLive(pEntry))
            return;
        pEntry->CloseWriteFile();
        if (nHow == CloseDiscard)
            DiscardCacheEntry(pEntry);
        else if (nHow == CloseKeepUntilExit)
            MarkCacheEntryDiscarded(pEntry, TRUE);
    }
};

class CLoginCache : public IUserCache {
public:
    void ApplyCacheSettings(const CBrowserData& browser) override { ::ApplyCacheSettings(browser); }
    void EmptyCache() override { ::EmptyCache(); }
    void ClearPageCache() override { ::ClearPageCache(); }
    void ForgetSitePasswords() override { ForgetBasicCredentials(); }
};

}  // namespace

BOOL LookupCacheFile(const URL& url, CString& strPath)
{
    CCacheEntry* pEntry = FindCachedCopy(url, TRUE);
    if (!pEntry)
        return FALSE;
    pEntry->GetPath(strPath);
    return TRUE;
}

void RegisterDiskCache()
{
    static CDiskCacheWriter s_writer;
    RegisterDiskCacheWriter(&s_writer);
}

IUserCache& LoginCache()
{
    static CLoginCache s_login;
    return s_login;
}
