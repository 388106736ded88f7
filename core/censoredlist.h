// A rating list of Internet locations: sites found by host text or IPv4
// address, each with path prefixes that carry an age rating. Files
// "Velns001.dat" (private) and "Velns002.dat" (supplied).
#pragma once
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "platform/base/object.h"
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

class CArchive;
class URL;
struct CCensorPath;

struct CCensorSite {
    DWORD m_dwAddress = 0;  // IPv4 in network byte order, 0 for none
    LONG m_nScheme = 9;
    CString m_strHost;                // compared in the form NormalizeFilterHost gives
    LONG m_nPort = 0;                 // 0: any port
    CCensorPath* m_pPaths = nullptr;  // ascending number of '/'
    CCensorPath* m_pLastPath = nullptr;
    int m_nPathCount = 0;

    // Before the first entry with as many '/' or more.
    void InsertPath(CCensorPath* pPath);
    // Unlinks without freeing; FALSE when the entry is not in this site.
    BOOL UnlinkPath(CCensorPath* pPath);
};

struct CCensorPath {
    CCensorPath(LONG nRating, CCensorSite* pSite, LPCTSTR pszPath);

    LONG m_nRating;
    CCensorSite* m_pSite;
    CString m_strPath;
    int m_nSlashes;  // of the path text, which does not change
    CCensorPath* m_pNext = nullptr;
};

int CountSlashes(LPCTSTR psz);

class CCensoredList : public CObject {
    DECLARE_DYNCREATE(CCensoredList)

public:
    enum { kNotFound = 0, kAllowed = 1, kRefused = 2 };
    enum { kMaxPathsPerSite = 0xFFFF };  // the file's 16-bit count
    // Host and path texts are stored combined with this byte; it occurs in
    // no address text.
    static constexpr BYTE kScrambleMask = 0xB7;

    CCensoredList();
    explicit CCensoredList(LPCTSTR pszFilePath);
    ~CCensoredList() override;
    CCensoredList(const CCensoredList&) = delete;
    CCensoredList& operator=(const CCensoredList&) = delete;

    // Missing or unreadable file: the list stays empty (or keeps what was
    // read completely). An old-form file read in full is rewritten at once.
    void Load();
    // Replaces the file safely; FALSE when it could not be written (the
    // previous file is then unchanged and the user told, naming it).
    BOOL Save();
    void Serialize(CArchive& ar) override;

    // Adds or re-rates a location; FALSE when the text names no location or
    // its site already holds the most path entries a file can carry.
    BOOL Add(LONG nRating, LPCTSTR pszText, DWORD dwAddress);
    void RemovePath(int nIndex);
    // An entry edited: removed and the text added with the rating; the
    // site's IPv4 address stays when the text names the same site. FALSE,
    // with the entry as it was, when the text cannot be added.
    BOOL ReplacePath(int nIndex, LONG nRating, LPCTSTR pszText);
    void GetPathText(CString& str, int nIndex) const;

    // 0 no entry applies, 1 the deciding entry allows, 2 it refuses (nLevel
    // then receives its rating).
    int Lookup(const URL& url, DWORD dwAddress, int& nLevel) const;
    void MatchSite(const URL& url, const CCensorSite& site, int& nBestLength, int& nBestRating) const;

    const CString& GetFilePath() const { return m_strFilePath; }
    void SetFilePath(LPCTSTR pszPath) { m_strFilePath = pszPath; }
    LONG GetFormatWord() const { return m_nFormat; }
    int GetPathCount() const { return int(m_paths.size()); }
    const CCensorPath* GetPath(int nIndex) const;
    int GetSiteCount() const { return int(m_sitesByHost.size()); }
    // Sites in host order, for the Private Rating List and the tool.
    template <class F> void ForEachSite(F f) const
    {
        for (const CCensorSite* pSite : m_sitesByHost)
            f(*pSite);
    }

private:
    struct HostLess {
        using is_transparent = void;
        bool operator()(const CCensorSite* a, const CCensorSite* b) const;
        bool operator()(const CCensorSite* a, std::string_view b) const;
        bool operator()(std::string_view a, const CCensorSite* b) const;
    };

    void RemoveAll();
    // The file written, nothing told.
    BOOL Write();
    CCensorSite* AddSite(DWORD dwAddress, LONG nScheme, const CString& strHost, LONG nPort);
    void RemoveSite(CCensorSite* pSite);
    void LoadNewForm(CArchive& ar);
    void LoadOldForm(CArchive& ar, LONG nCount);
    LONG BoundCount(LONG nCount, LONG nMinRecordBytes) const;

    CString m_strFilePath;
    LONG m_nFormat = -1;
    std::vector<CCensorPath*> m_paths;  // the dialog addresses entries by index here
    std::multiset<CCensorSite*, HostLess> m_sitesByHost;
    std::multimap<LONG, CCensorSite*> m_sitesByAddress;  // non-zero addresses
    // While loading: bytes of the file, so counts are bounded by the data.
    long long m_nLoadBytes = -1;
    BOOL m_bLoadComplete = FALSE;
};
