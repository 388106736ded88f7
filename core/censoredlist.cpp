#include "core/censoredlist.h"

#include <algorithm>
#include <cstring>

#include "core/alerts.h"
#include "core/filteraddress.h"
#include "common/url.h"
#include "core/userinfo.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/safefile.h"
#include "platform/base/damagedfile.h"

IMPLEMENT_DYNCREATE(CCensoredList, CObject)

namespace {

constexpr BYTE kScrambleMask = CCensoredList::kScrambleMask;

CString Scramble(const CString& str)
{
    std::string out = str.str();
    for (char& c : out)
        c = static_cast<char>(static_cast<BYTE>(c) ^ kScrambleMask);
    return CString(std::move(out));
}

// Up to the first zero byte, as the stored texts were C strings.
CString Unscramble(const CString& str)
{
    std::string out = str.str();
    out.resize(std::strlen(out.c_str()));
    for (char& c : out)
        c = static_cast<char>(static_cast<BYTE>(c) ^ kScrambleMask);
    return CString(std::move(out));
}

std::string_view View(const CString& str)
{
    return std::string_view(static_cast<LPCTSTR>(str), size_t(str.GetLength()));
}

bool IsBoundary(char c) { return c == '/' || c == '?' || c == '#'; }

// Smallest records of the file, for bounding counts by the bytes there are.
constexpr LONG kMinSiteBytes = 4 + 1 + 1 + 2 + 2;
constexpr LONG kMinOldRecordBytes = 4 + 1 + 4;

}  // namespace

// ---------------------------------------------------------------------------

int CountSlashes(LPCTSTR psz)
{
    int n = 0;
    for (; psz && *psz; ++psz)
        if (*psz == '/')
            ++n;
    return n;
}

CCensorPath::CCensorPath(LONG nRating, CCensorSite* pSite, LPCTSTR pszPath)
    : m_nRating(nRating), m_pSite(pSite), m_strPath(pszPath ? pszPath : ""), m_nSlashes(CountSlashes(pszPath))
{}

void CCensorSite::InsertPath(CCensorPath* pPath)
{
    ++m_nPathCount;
    // Files list a site's paths in this order, so most go to the end.
    if (m_pLastPath && m_pLastPath->m_nSlashes < pPath->m_nSlashes) {
        pPath->m_pNext = nullptr;
        m_pLastPath->m_pNext = pPath;
        m_pLastPath = pPath;
        return;
    }
    CCensorPath** ppLink = &m_pPaths;
    while (*ppLink && (*ppLink)->m_nSlashes < pPath->m_nSlashes)
        ppLink = &(*ppLink)->m_pNext;
    pPath->m_pNext = *ppLink;
    *ppLink = pPath;
    if (!pPath->m_pNext)
        m_pLastPath = pPath;
}

BOOL CCensorSite::UnlinkPath(CCensorPath* pPath)
{
    CCensorPath* pPrev = nullptr;
    for (CCensorPath** ppLink = &m_pPaths; *ppLink; ppLink = &(*ppLink)->m_pNext) {
        if (*ppLink == pPath) {
            *ppLink = pPath->m_pNext;
            if (m_pLastPath == pPath)
                m_pLastPath = pPrev;
            pPath->m_pNext = nullptr;
            --m_nPathCount;
            return TRUE;
        }
        pPrev = *ppLink;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------

bool CCensoredList::HostLess::operator()(const CCensorSite* a, const CCensorSite* b) const
{
    return View(a->m_strHost) < View(b->m_strHost);
}

bool CCensoredList::HostLess::operator()(const CCensorSite* a, std::string_view b) const
{
    return View(a->m_strHost) < b;
}

bool CCensoredList::HostLess::operator()(std::string_view a, const CCensorSite* b) const
{
    return a < View(b->m_strHost);
}

CCensoredList::CCensoredList() = default;

CCensoredList::CCensoredList(LPCTSTR pszFilePath) : m_strFilePath(pszFilePath ? pszFilePath : "") { Load(); }

CCensoredList::~CCensoredList() { RemoveAll(); }

void CCensoredList::RemoveAll()
{
    for (CCensorPath* pPath : m_paths)
        delete pPath;
    m_paths.clear();
    for (CCensorSite* pSite : m_sitesByHost)
        delete pSite;
    m_sitesByHost.clear();
    m_sitesByAddress.clear();
}

const CCensorPath* CCensoredList::GetPath(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPathCount())
        return nullptr;
    return m_paths[size_t(nIndex)];
}

CCensorSite* CCensoredList::AddSite(DWORD dwAddress, LONG nScheme, const CString& strHost, LONG nPort)
{
    auto* pSite = new CCensorSite;
    pSite->m_dwAddress = dwAddress;
    pSite->m_nScheme = nScheme;
    pSite->m_strHost = NormalizeFilterHost(nScheme, strHost);
    pSite->m_nPort = nPort;
    // A Telnet site of a list written when a Telnet address was one text
    // holds "user@host:port" as its host: the host and port it names.
    if (nScheme == SCHEME_TELNET && strHost.FindOneOf(":@/") >= 0) {
        const URL url("telnet://" + strHost, GetEmptyURL());
        pSite->m_strHost = NormalizeFilterHost(nScheme, url.m_host.GetText());
        if (nPort == 0 && url.m_nPort > 0)
            pSite->m_nPort = url.m_nPort;
    }
    // After the sites of an equal host, so a file's order among them stays.
    m_sitesByHost.insert(pSite);
    if (dwAddress != 0)
        m_sitesByAddress.emplace(LONG(dwAddress), pSite);
    return pSite;
}

void CCensoredList::RemoveSite(CCensorSite* pSite)
{
    auto hosts = m_sitesByHost.equal_range(View(pSite->m_strHost));
    for (auto it = hosts.first; it != hosts.second; ++it) {
        if (*it == pSite) {
            m_sitesByHost.erase(it);
            break;
        }
    }
    if (pSite->m_dwAddress != 0) {
        auto addrs = m_sitesByAddress.equal_range(LONG(pSite->m_dwAddress));
        for (auto it = addrs.first; it != addrs.second; ++it) {
            if (it->second == pSite) {
                m_sitesByAddress.erase(it);
                break;
            }
        }
    }
    delete pSite;
}

// ---------------------------------------------------------------------------

BOOL CCensoredList::Add(LONG nRating, LPCTSTR pszText, DWORD dwAddress)
{
    const URL url(pszText, GetEmptyURL());
    CString strPath = url.GetServerPath();
    strPath += url.m_fragment.GetText();
    strPath += url.m_query.GetText();
    strPath += url.m_formData.GetText();
    const CString strHost = NormalizeFilterHost(url.m_nScheme, url.m_host.GetText());
    if ((url.m_nScheme == 9 && strHost.IsEmpty() && strPath.IsEmpty()) || url.m_nPort < 0)
        return FALSE;

    // The site must agree in scheme and port too: an ftp rating filed under
    // the http site of the same host would never apply to ftp.
    CCensorSite* pSite = nullptr;
    auto hosts = m_sitesByHost.equal_range(View(strHost));
    for (auto it = hosts.first; it != hosts.second; ++it) {
        if ((*it)->m_nScheme == url.m_nScheme && (*it)->m_nPort == url.m_nPort) {
            pSite = *it;
            break;
        }
    }

    if (pSite) {
        for (CCensorPath* p = pSite->m_pPaths; p; p = p->m_pNext) {
            if (p->m_strPath == strPath) {
                p->m_nRating = nRating;
                return TRUE;
            }
        }
        if (pSite->m_nPathCount >= kMaxPathsPerSite)
            return FALSE;
    } else {
        pSite = AddSite(dwAddress, url.m_nScheme, strHost, url.m_nPort);
    }

    auto* pPath = new CCensorPath(nRating, pSite, strPath);
    m_paths.push_back(pPath);
    pSite->InsertPath(pPath);
    return TRUE;
}

void CCensoredList::RemovePath(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetPathCount())
        return;
    CCensorPath* pPath = m_paths[size_t(nIndex)];
    m_paths.erase(m_paths.begin() + nIndex);
    CCensorSite* pSite = pPath->m_pSite;
    pSite->UnlinkPath(pPath);
    delete pPath;
    if (!pSite->m_pPaths)
        RemoveSite(pSite);
}

BOOL CCensoredList::ReplacePath(int nIndex, LONG nRating, LPCTSTR pszText)
{
    const CCensorPath* pOld = GetPath(nIndex);
    if (!pOld)
        return FALSE;
    const CCensorSite& site = *pOld->m_pSite;
    const LONG nOldRating = pOld->m_nRating;
    CString strOldText;
    GetPathText(strOldText, nIndex);
    // The site's address, found by a look-up, stays with the site: when the
    // entry was its only path, the site is made again with it.
    const URL url(pszText, GetEmptyURL());
    const BOOL bSameSite = url.m_nScheme == site.m_nScheme && url.m_nPort == site.m_nPort &&
                           NormalizeFilterHost(url.m_nScheme, url.m_host.GetText()) == site.m_strHost;
    const DWORD dwAddress = site.m_dwAddress;
    RemovePath(nIndex);
    if (Add(nRating, pszText, bSameSite ? dwAddress : 0))
        return TRUE;
    // A text that names no place, or a full site: the entry stays as it was.
    Add(nOldRating, strOldText, dwAddress);
    return FALSE;
}

void CCensoredList::GetPathText(CString& str, int nIndex) const
{
    str.Empty();
    const CCensorPath* pPath = GetPath(nIndex);
    if (!pPath)
        return;
    const CCensorSite* pSite = pPath->m_pSite;
    str = GetSchemePrefix(pSite->m_nScheme);
    str += pSite->m_strHost;
    if (pSite->m_nPort != 0) {
        CString strPort;
        strPort.Format(":%d", int(pSite->m_nPort));
        str += strPort;
    }
    str += pPath->m_strPath;
}

// ---------------------------------------------------------------------------

int CCensoredList::Lookup(const URL& url, DWORD dwAddress, int& nLevel) const
{
    // Every request method is judged alike: the check of a cached copy
    // (a HEAD) reaches a refused server no more than the page's own request.
    int nBestLength = -1;
    int nBestRating = 0;
    if (dwAddress != 0) {
        auto addrs = m_sitesByAddress.equal_range(LONG(dwAddress));
        for (auto it = addrs.first; it != addrs.second; ++it)
            MatchSite(url, *it->second, nBestLength, nBestRating);
    }
    const CString strHost = NormalizeFilterHost(url.m_nScheme, url.m_host.GetText());
    auto hosts = m_sitesByHost.equal_range(View(strHost));
    for (auto it = hosts.first; it != hosts.second; ++it)
        MatchSite(url, **it, nBestLength, nBestRating);

    if (nBestLength < 0)
        return kNotFound;
    if (nLevel < nBestRating) {
        nLevel = nBestRating;
        return kRefused;
    }
    return kAllowed;
}

void CCensoredList::MatchSite(const URL& url, const CCensorSite& site, int& nBestLength, int& nBestRating) const
{
    if (site.m_nScheme != SCHEME_NONE && url.m_nScheme != SCHEME_NONE && site.m_nScheme != url.m_nScheme)
        return;
    if (site.m_nPort != 0 && url.m_nPort != 0 && site.m_nPort != url.m_nPort)
        return;

    // Paths compare as a server resolves them: "/a%2Fb", "//a//b" and "/a/b"
    // are one location.
    const CString strPath = url.GetServerPath();
    const std::string_view path = View(strPath);
    for (const CCensorPath* p = site.m_pPaths; p; p = p->m_pNext) {
        const std::string_view prefix = View(p->m_strPath);
        if (path.substr(0, prefix.size()) != prefix)
            continue;
        const bool bBoundary = prefix.empty() || IsBoundary(prefix.back()) || path.size() == prefix.size() ||
                               IsBoundary(path[prefix.size()]);
        if (bBoundary && int(prefix.size()) > nBestLength) {
            nBestLength = int(prefix.size());
            nBestRating = p->m_nRating;
        }
    }
}

// ---------------------------------------------------------------------------

void CCensoredList::Load()
{
    RemoveAll();
    m_bLoadComplete = FALSE;
    if (m_strFilePath.IsEmpty())
        return;
    // On damage what was read completely stays; the damaged file is kept
    // aside with the rest, before a save replaces it.
    const DataFileRead result = ReadArchiveFile(m_strFilePath, [this](CArchive& ar) {
        m_nLoadBytes = static_cast<long long>(ar.GetFile()->GetLength());
        Serialize(ar);
    });
    m_nLoadBytes = -1;
    if (result == DataFileRead::missing || result == DataFileRead::unreadable)
        return;

    // Converted only when the old file was read in full, so a damaged or
    // undecodable one is never replaced by less than it held.
    // The old file still holds it all when the new form cannot be written.
    if (m_nFormat >= 0 && m_bLoadComplete)
        Write();
}

BOOL CCensoredList::Write()
{
    return !m_strFilePath.IsEmpty() && WriteArchiveFile(m_strFilePath, [this](CArchive& ar) { Serialize(ar); });
}

BOOL CCensoredList::Save()
{
    if (m_strFilePath.IsEmpty())
        return FALSE;
    if (Write())
        return TRUE;
    TellNotSaved("rating list", m_strFilePath);
    return FALSE;
}

LONG CCensoredList::BoundCount(LONG nCount, LONG nMinRecordBytes) const
{
    if (nCount < 0)
        return 0;
    if (m_nLoadBytes >= 0)
        return LONG(std::min<long long>(nCount, m_nLoadBytes / nMinRecordBytes));
    return nCount;
}

void CCensoredList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_nFormat = -2;
        ar << LONG(-2);
        ar << LONG(m_sitesByHost.size());
        ar << LONG(m_paths.size());
        for (const CCensorSite* pSite : m_sitesByHost) {
            ar << LONG(pSite->m_dwAddress);
            ar << BYTE(pSite->m_nScheme);
            ar << Scramble(pSite->m_strHost);
            ar << WORD(pSite->m_nPort);
            ar << WORD(pSite->m_nPathCount);
            for (const CCensorPath* p = pSite->m_pPaths; p; p = p->m_pNext) {
                ar << BYTE(p->m_nRating);
                ar << Scramble(p->m_strPath);
            }
        }
        return;
    }

    RemoveAll();
    m_bLoadComplete = FALSE;
    LONG nFormat = 0;
    ar >> nFormat;
    m_nFormat = nFormat;
    if (nFormat == -2)
        LoadNewForm(ar);
    else if (nFormat >= 0)
        LoadOldForm(ar, nFormat);
}

void CCensoredList::LoadNewForm(CArchive& ar)
{
    LONG nSites = 0;
    ar >> nSites;
    if (nSites == 0) {
        m_bLoadComplete = TRUE;
        return;
    }
    LONG nPaths = 0;
    ar >> nPaths;
    nSites = BoundCount(nSites, kMinSiteBytes);

    // Entries are collected in file order and listed in reverse once the
    // reading stops, whether at the end or at damage.
    std::vector<CCensorPath*> read;
    try {
        for (LONG i = 0; i < nSites; ++i) {
            LONG nAddress = 0;
            BYTE nScheme = 0;
            CString strHost;
            WORD nPort = 0;
            WORD nCount = 0;
            ar >> nAddress >> nScheme >> strHost >> nPort >> nCount;
            CCensorSite* pSite = nullptr;
            for (WORD k = 0; k < nCount; ++k) {
                BYTE nRating = 0;
                CString strPath;
                ar >> nRating >> strPath;
                if (!pSite)
                    pSite = AddSite(DWORD(nAddress), nScheme, Unscramble(strHost), nPort);
                auto* pPath = new CCensorPath(nRating, pSite, Unscramble(strPath));
                read.push_back(pPath);
                pSite->InsertPath(pPath);
            }
        }
        m_bLoadComplete = TRUE;
    } catch (const CException&) {
        m_paths.assign(read.rbegin(), read.rend());
        throw;
    }
    m_paths.assign(read.rbegin(), read.rend());
}

void CCensoredList::LoadOldForm(CArchive& ar, LONG nCount)
{
    nCount = BoundCount(nCount, kMinOldRecordBytes);
    for (LONG i = 0; i < nCount; ++i) {
        LONG nRating = 0;
        CString strText;
        LONG nAddress = 0;
        ar >> nRating >> strText >> nAddress;
        // A text in the users file's stored form ("|" first) is decoded.
        Add(nRating, DecodeStoredForm(strText), DWORD(nAddress));
    }
    m_bLoadComplete = TRUE;
}
