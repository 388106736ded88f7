// The disk cache: every document received over HTTP is written, block by
// block as it arrives, into a file of its own ("*.orx") in the cache
// directory. The index "Contents." (one line per entry: address, file name,
// MIME type, last modified, time stored, tab-separated) is read after the
// login and written at exit. An address asked for again is served from its
// file; pages and images are then checked with a HEAD request.
//
// The cache belongs to one user at a time: "Contents.usr" beside the index
// names the user it was written for. Another user's index is not read (its
// files go as orphans), and the login empties the cache, so one user's pages
// are never served to the next.
//
// Entries are looked up through a hash of their addresses; everything else
// keeps the array order, oldest first.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>

class CBrowserData;
class CFile;
class URL;

class CCacheEntry {
public:
    CCacheEntry(const CString& strAddress, const CString& strFileName, const CString& strMimeType);
    // Closes the write file; the cache file itself stays.
    ~CCacheEntry();
    CCacheEntry(const CCacheEntry&) = delete;
    CCacheEntry& operator=(const CCacheEntry&) = delete;

    // The cache directory + the file name.
    void GetPath(CString& strPath) const;
    void GetMimeType(CString& strType) const { strType = m_strMimeType; }
    // Closes the write file and deletes the file; the entry stays.
    void DeleteFile();
    void CloseWriteFile();
    BOOL IsOpenForWriting() const { return m_pWriteFile != nullptr; }

    CString m_strAddress;
    CString m_strFileName;
    CString m_strMimeType;
    DWORD m_nSize = 0;
    LONG m_tLastModified = 0;
    LONG m_tStored = 0;
    std::unique_ptr<CFile> m_pWriteFile;
    BOOL m_bDiscarded = FALSE;
    // Never reused: catchers that outlive an entry find it gone by this.
    uint64_t m_nSerial = 0;
};

// The start-up and exit halves, and what the login and the preferences call.
void LoadCacheIndex();
void SaveCacheIndex();
void ApplyCacheSettings(const CBrowserData& browser);
// The same with a given amount of free disk space.
void ApplyCacheSettings(const CBrowserData& browser, uint64_t nFreeBytes);
// Removes every entry that is not being written (with its file); one still
// being written is never served again and goes at exit.
void EmptyCache();

void SetCacheLimit(uint64_t nBytes);
uint64_t GetCacheLimit();
uint64_t GetCacheTotal();
BOOL IsCachingEnabled();
// Free bytes of the drive of the base directory (64 bits: drives are large).
uint64_t GetCacheDriveFreeSpace();

CCacheEntry* FindCacheEntry(LPCTSTR pszAddress, BOOL bIncludeDiscarded);
CCacheEntry* FindCacheEntryForURL(const URL& url, BOOL bIncludeDiscarded);
// The entry whose copy may be shown, read or saved for the logged-in user:
// an address the content filter refuses (the rating lists may have changed
// since the copy was made) has no copy here, and its retrieval goes to the
// network, where the connection refuses it. Every path that serves a copy
// from the cache finds it through this.
CCacheEntry* FindCachedCopy(const URL& url, BOOL bIncludeDiscarded);
// The document's local copy of an address: its cache file. FALSE when the
// cache has none for the user.
BOOL LookupCacheFile(const URL& url, CString& strPath);
// The entry with that serial number while it is in the cache, else null.
CCacheEntry* FindCacheEntryBySerial(uint64_t nSerial);
BOOL IsCacheEntryBeingWritten(const CCacheEntry* pEntry);
// Null when caching is off, the address is being written already, or the
// file cannot be made.
CCacheEntry* CreateCacheEntry(const URL& url, LPCTSTR pszMimeType, long tLastModified);
void CacheWrite(CCacheEntry* pEntry, const BYTE* pData, int nCount);
void CloseCacheFile(CCacheEntry* pEntry);
void MarkCacheEntryDiscarded(CCacheEntry* pEntry, BOOL bValue);
void RemoveCacheEntry(int nIndex);
void DiscardCacheEntry(CCacheEntry* pEntry);
// The oldest entry not being written is removed; its index, or -1.
int RemoveOldestCacheEntry();
void GetCacheEntryMimeType(const CCacheEntry* pEntry, CString& strType);
// "%s%02X.%.3s": the time in base 36, a per-second counter, the extension.
// The name lives in one buffer that the next call overwrites.
const char* MakeCacheFileName(const char* pszExtension);

int GetCacheEntryCount();
CCacheEntry* GetCacheEntry(int nIndex);

// Where the cache lives: the directory manager's cache directory. Ends with "/".
CString GetCacheDirectory();
// Lets every entry go without touching a file and puts the settings back to
// their start values (program end, and tests).
void CloseDiskCache();

// Hooks the cache into the retrievals and the browser document.
void RegisterDiskCache();
// What the login calls (settings, emptying the cache and the page cache).
class IUserCache;
IUserCache& LoginCache();
