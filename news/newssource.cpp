/*
 * Implements the sources a news monitor watches: how they are stored, how their status reads and
 * how their properties are edited. A newsgroup source owns its article headers in two lists,
 * m_articles sorted by message id and m_later in order of arrival; whatever needs the sorted order
 * first has SortInLater merge the second into the first. Property edits go through the registered
 * editor on copies, which are taken back only on IDOK. The functions at the end find a watched
 * folder, check group names and ask the content filter about a source.
 */
#include "news/newssource.h"

#include "news/nntpheader.h"

#include "common/url.h"
#include "core/contentfilter.h"
#include "core/filtertexts.h"
#include "mail/folderstore.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/registered.h"
#include "platform/ui/msgbox.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

IMPLEMENT_SERIAL(CNewsSource, CBaseData, 1)
IMPLEMENT_SERIAL(CNNTPNewsSource, CNewsSource, 1)
IMPLEMENT_SERIAL(CURLNewsSource, CNewsSource, 1)
IMPLEMENT_SERIAL(CFolderNewsSource, CNewsSource, 1)

namespace {

// The first eight bytes of an id as a number that orders as the bytes do
// (unsigned, bytes after the end as zeros): ids whose numbers differ
// compare as these numbers do.
uint64_t IdPrefix(const char* pszId)
{
    // "ab" gives 0x6162000000000000, below "abc" with 0x6162630000000000. The pointer stops at the
    // terminator, so a short id is padded with zeros and not read past its end.
    uint64_t nPrefix = 0;
    for (int i = 0; i < 8; ++i) {
        nPrefix <<= 8;
        if (*pszId)
            nPrefix |= static_cast<unsigned char>(*pszId++);
    }
    return nPrefix;
}

// A header count that is not a count is damage.
LONG ReadHeaderCount(CArchive& ar)
{
    LONG nCount = 0;
    ar >> nCount;
    // Without this check a negative count would make the reading loops run zero times, and the
    // damaged record would pass as one without headers.
    if (nCount < 0)
        ar.ThrowArchive(CArchiveException::badIndex);
    return nCount;
}

// A number of a group-list line; out-of-range numbers are held at the limits
// rather than overflowing.
LONG ListNumber(const char* p)
{
    // The conversion stops at the first character that is not part of the number, so p may point
    // into the middle of a line; text that is no number gives 0.
    const long long n = std::strtoll(p, nullptr, 10);
    return LONG(std::clamp<long long>(n, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

}  // namespace

int INewsSourceEditor::EditNewsgroup(CNNTPNewsSource&, CWnd*) { return IDCANCEL; }

int INewsSourceEditor::EditWebNews(CString&, CString&, CWnd*) { return IDCANCEL; }

int INewsSourceEditor::EditMailingList(CString&, CString&, LONG&, CWnd*) { return IDCANCEL; }

void SetNewsSourceEditor(INewsSourceEditor* pEditor) { Registered<INewsSourceEditor>() = pEditor; }

INewsSourceEditor& NewsSourceEditor() { return RegisteredOrDefault<INewsSourceEditor>(); }

// CNewsSource

CNewsSource::CNewsSource(int bStampNow)
{
    if (bStampNow == 1)
        StampUpdate();
}

void CNewsSource::Reset()
{
    m_strName.Empty();
    m_strLocation.Empty();
    m_lastUpdate = CTime();
    m_nUnread = 0;
}

CString CNewsSource::FormatUpdate(const char* pszNever, const char* pszPrefix) const
{
    if (m_lastUpdate.GetTime() == 0)
        return pszNever;
    return CString(pszPrefix) + m_lastUpdate.Format("%a, %m/%d/%y %I:%M:%S%p");
}

CString CNewsSource::GetStatusText() const { return FormatUpdate("Not updated yet", "Last updated "); }

int CNewsSource::EditProperties(CWnd*) { return IDCANCEL; }

void CNewsSource::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strName << m_strLocation << m_lastUpdate << m_nUnread;
        return;
    }
    // A record of version 0 holds none of these fields, so they keep the values they have.
    // Otherwise the reading order must match the writing order above.
    if (m_nVersion == 0)
        return;
    ar >> m_strName >> m_strLocation >> m_lastUpdate >> m_nUnread;
}

// CNNTPNewsSource

CNNTPNewsSource::CNNTPNewsSource(int bStampNow) : CNewsSource(bStampNow) {}

CNNTPNewsSource::CNNTPNewsSource(const char* pszName, const char* pszServer, const char* pszListLine, int bStampNow)
    : CNewsSource(bStampNow)
{
    if (pszName)
        SetName(pszName);
    if (pszServer)
        SetLocation(pszServer);
    ParseListLine(pszListLine);
    m_bModified = 1;
}

// The headers are not shared with the copy: each source deletes those it holds, so two holders
// would delete them twice.
CNNTPNewsSource::CNNTPNewsSource(const CNNTPNewsSource& other) : CNewsSource(0) { Copy(other); }

CNNTPNewsSource::~CNNTPNewsSource() { DeleteArticles(); }

void CNNTPNewsSource::DeleteArticles()
{
    // Merging first leaves one list to empty, so headers still waiting in m_later are deleted too.
    SortInLater();
    while (!m_articles.empty()) {
        delete m_articles.back();
        m_articles.pop_back();
    }
}

void CNNTPNewsSource::Reset()
{
    CNewsSource::Reset();
    m_strGroup.Empty();
    m_nEstimatedCount = m_nFirstAvailable = m_nFirstRetrieved = 0;
    m_nLastAvailable = m_nLastRetrieved = m_bPostingAllowed = 0;
    m_bModified = 1;
}

void CNNTPNewsSource::Copy(const CNNTPNewsSource& other)
{
    SetName(other.GetName());
    SetLocation(other.GetLocation());
    m_lastUpdate = other.m_lastUpdate;
    m_strGroup = other.m_strGroup;
    m_nEstimatedCount = other.m_nEstimatedCount;
    m_nFirstAvailable = other.m_nFirstAvailable;
    m_nFirstRetrieved = other.m_nFirstRetrieved;
    m_nLastAvailable = other.m_nLastAvailable;
    m_nLastRetrieved = other.m_nLastRetrieved;
    m_bPostingAllowed = other.m_bPostingAllowed;
    // The mark is taken over, not set: an editing copy starts with its source's mark, SetGroup on
    // the copy raises it, and copying back brings it home.
    m_bModified = other.m_bModified;
}

// "comp.lang.c 500 101 y" gives group comp.lang.c, last 500, first 101, estimate 399 and posting
// allowed. A line without a blank changes nothing; one that ends early sets the fields up to there
// and leaves the later ones as they were.
void CNNTPNewsSource::ParseListLine(const char* pszLine)
{
    if (!pszLine)
        return;
    const char* pBlank = std::strchr(pszLine, ' ');
    if (!pBlank)
        return;
    m_strGroup = CString(pszLine, int(pBlank - pszLine));
    m_nFirstRetrieved = m_nLastRetrieved = 0;
    const char* p = pBlank + 1;
    if (!*p)
        return;
    m_nLastAvailable = ListNumber(p);
    pBlank = std::strchr(p, ' ');
    if (!pBlank || !pBlank[1])
        return;
    p = pBlank + 1;
    m_nFirstAvailable = ListNumber(p);
    // Wraps like the 32-bit subtraction it stands for, without its overflow.
    m_nEstimatedCount = LONG(uint32_t(m_nLastAvailable) - uint32_t(m_nFirstAvailable));
    pBlank = std::strchr(p, ' ');
    if (!pBlank || !pBlank[1])
        return;
    // A "y" anywhere in the rest of the line allows posting; flags such as "n" or "m" give 0.
    m_bPostingAllowed = std::strchr(pBlank + 1, 'y') ? 1 : 0;
}

CString CNNTPNewsSource::GetStatusText() const
{
    CString str;
    // The base class is named explicitly because a plain call would come back to this method. The
    // cast is needed since Format takes variable arguments.
    str.Format("%d Articles, %s", int(m_nEstimatedCount), (const char*)CNewsSource::GetStatusText());
    return str;
}

int CNNTPNewsSource::EditProperties(CWnd* pParent)
{
    // The editor may change the copy freely, and a cancel drops it. The headers and the unread
    // count stay with this source, as Copy leaves them alone.
    CNNTPNewsSource copy(*this);
    const int nResult = NewsSourceEditor().EditNewsgroup(copy, pParent);
    if (nResult == IDOK)
        Copy(copy);
    return nResult;
}

// Const, so that lookups can call it; the lists are mutable for this. With b1 held and a, b2, b3
// waiting in that order, the waiting ones sort to a, b3, b2 and the merge gives a, b3, b2, b1,
// just as single AddArticle calls would.
void CNNTPNewsSource::SortInLater() const
{
    if (m_later.empty())
        return;
    // Of equal ids the one added last goes first, as AddArticle places them:
    // the later ones in the reverse of their coming, all before those held.
    const auto byId = [](const CNNTPMsgHeader* a, const CNNTPMsgHeader* b) {
        return std::strcmp(a->m_strMessageId, b->m_strMessageId) < 0;
    };
    // Sorted by the ids' first eight bytes, then by the whole ids where
    // those are the same: most comparisons then need no look at a header.
    // Equal ids keep their order by their place in the list, so the sort
    // needs no buffer beside it.
    struct Keyed {
        uint64_t nPrefix;
        CNNTPMsgHeader* pHeader;
        size_t nAt;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_later.size());
    // Walking backwards gives the newest header the lowest nAt, which puts it first among equal
    // ids.
    for (auto it = m_later.rbegin(); it != m_later.rend(); ++it)
        keyed.push_back({IdPrefix((*it)->m_strMessageId), *it, keyed.size()});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.nPrefix != b.nPrefix)
            return a.nPrefix < b.nPrefix;
        const int nOrder = std::strcmp(a.pHeader->m_strMessageId, b.pHeader->m_strMessageId);
        return nOrder != 0 ? nOrder < 0 : a.nAt < b.nAt;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_later[i] = keyed[i].pHeader;
    const auto nLater = std::ptrdiff_t(m_later.size());
    // The waiting headers go in front because the merge is stable and takes from the first range
    // on equal ids; that puts them before the held ones.
    m_articles.insert(m_articles.begin(), m_later.begin(), m_later.end());
    m_later.clear();
    std::inplace_merge(m_articles.begin(), m_articles.begin() + nLater, m_articles.end(), byId);
}

// Gives the first place whose id is not below the key, or the list's size. strcmp orders bytes as
// unsigned, as IdPrefix does; the search relies on both agreeing.
size_t CNNTPNewsSource::LowerBound(const char* pszMessageId) const
{
    SortInLater();
    return size_t(std::lower_bound(m_articles.begin(), m_articles.end(), pszMessageId,
                                   [](const CNNTPMsgHeader* pHeader, const char* pszKey) {
                                       return std::strcmp(pHeader->m_strMessageId, pszKey) < 0;
                                   }) -
                  m_articles.begin());
}

int CNNTPNewsSource::AddArticle(CNNTPMsgHeader* pHeader)
{
    if (!pHeader)
        return -1;
    const size_t nAt = LowerBound(pHeader->m_strMessageId);
    m_articles.insert(m_articles.begin() + std::ptrdiff_t(nAt), pHeader);
    return int(nAt);
}

// The source owns the header from here on, though it has no place yet. Its message id must not
// change while it is held, or the sorted order no longer holds.
void CNNTPNewsSource::AddArticleLater(CNNTPMsgHeader* pHeader)
{
    if (pHeader)
        m_later.push_back(pHeader);
}

CNNTPMsgHeader* CNNTPNewsSource::FindArticle(const char* pszMessageId) const
{
    if (!pszMessageId)
        return nullptr;
    // The place found is only where the id would stand, possibly the end of the list, so the id
    // there must still be compared.
    const size_t nAt = LowerBound(pszMessageId);
    if (nAt < m_articles.size() && std::strcmp(m_articles[nAt]->m_strMessageId, pszMessageId) == 0)
        return m_articles[nAt];
    return nullptr;
}

// Looks for this very object, not just its id. With ids a, b, b, c and the second b given, the
// search starts at index 1, matches at 2 and would give up at c. The caller owns the header
// afterwards.
BOOL CNNTPNewsSource::RemoveArticle(CNNTPMsgHeader* pHeader)
{
    if (!pHeader)
        return FALSE;
    for (size_t i = LowerBound(pHeader->m_strMessageId); i < m_articles.size(); ++i) {
        if (m_articles[i] == pHeader) {
            m_articles.erase(m_articles.begin() + std::ptrdiff_t(i));
            return TRUE;
        }
        if (std::strcmp(m_articles[i]->m_strMessageId, pHeader->m_strMessageId) != 0)
            break;
    }
    return FALSE;
}

void CNNTPNewsSource::TakeReadArticles(std::vector<CNNTPMsgHeader*>& taken)
{
    SortInLater();
    // The partition must be stable: the unread headers stay sorted, which LowerBound depends on.
    // With a and c read out of a, b, c, d the list becomes b, d, a, c, and the reverse walk below
    // appends c, then a.
    auto it = std::stable_partition(m_articles.begin(), m_articles.end(),
                                    [](const CNNTPMsgHeader* p) { return !p->m_bRead; });
    if (it == m_articles.end())
        return;
    taken.insert(taken.end(), m_articles.rbegin(), std::make_reverse_iterator(it));
    m_articles.erase(it, m_articles.end());
    m_bModified = 1;
}

void CNNTPNewsSource::Serialize(CArchive& ar)
{
    CNewsSource::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strGroup << m_nEstimatedCount << m_nFirstAvailable << m_nFirstRetrieved << m_nLastAvailable
           << m_nLastRetrieved << m_bPostingAllowed;
        // Only m_articles is counted and written, so headers still waiting have to be merged
        // before the count goes out.
        SortInLater();
        ar << LONG(m_articles.size());
        for (const CNNTPMsgHeader* pHeader : m_articles)
            ar.WriteObject(pHeader);
        m_bModified = 0;
        return;
    }
    if (m_nVersion >= 1)
        ar >> m_strGroup >> m_nEstimatedCount >> m_nFirstAvailable >> m_nFirstRetrieved >> m_nLastAvailable >>
            m_nLastRetrieved >> m_bPostingAllowed;
    if (m_nVersion >= 2) {
        // These records were written with their format word, so they read
        // the same for every user.
        CNewsRecordFormatScope scope;
        const LONG nCount = ReadHeaderCount(ar);
        for (LONG i = 0; i < nCount; ++i) {
            // An empty place is skipped.
            CObject* pObject = ar.ReadOwnedObject(RUNTIME_CLASS(CNNTPMsgHeader), TRUE);
            if (!pObject)
                continue;
            AddArticle(static_cast<CNNTPMsgHeader*>(pObject));
        }
    } else if (!IsNewsOldRecordFormat()) {
        const LONG nCount = ReadHeaderCount(ar);
        for (LONG i = 0; i < nCount; ++i) {
            auto* pHeader = new CNNTPMsgHeader;
            // Until AddArticle takes the header, nothing else owns it, so a failed read must
            // delete it before passing the exception on.
            try {
                pHeader->Serialize(ar);
            } catch (...) {
                delete pHeader;
                throw;
            }
            AddArticle(pHeader);
        }
    }
    m_bModified = 0;
}

// CURLNewsSource

CString CURLNewsSource::GetStatusText() const { return FormatUpdate("Not visited yet", "Last visited "); }

int CURLNewsSource::EditProperties(CWnd* pParent)
{
    CString strName = GetName();
    CString strUrl = GetLocation();
    const int nResult = NewsSourceEditor().EditWebNews(strName, strUrl, pParent);
    if (nResult == IDOK) {
        SetName(strName);
        SetLocation(strUrl);
    }
    return nResult;
}

// CFolderNewsSource

void CFolderNewsSource::Serialize(CArchive& ar)
{
    // The base part comes first in both directions; the folder id follows it, and is missing from
    // records of version 0.
    CNewsSource::Serialize(ar);
    if (ar.IsStoring())
        ar << m_nFolderId;
    else if (m_nVersion != 0)
        ar >> m_nFolderId;
}

CString CFolderNewsSource::GetStatusText() const { return FormatUpdate("Not checked yet", "Last checked "); }

int CFolderNewsSource::EditProperties(CWnd* pParent)
{
    CString strName = GetName();
    CString strLocation = GetLocation();
    LONG nFolderId = m_nFolderId;
    const int nResult = NewsSourceEditor().EditMailingList(strName, strLocation, nFolderId, pParent);
    if (nResult == IDOK) {
        SetName(strName);
        SetLocation(strLocation);
        m_nFolderId = nFolderId;
    }
    return nResult;
}

CDMFolderEntry* FindWatchedFolder(const CDMFolder* pStore, LONG nFolderId, const CString& strFolderName)
{
    CDMFolderEntry* pEntry = pStore && nFolderId >= 0 ? pStore->FindFolder(int(nFolderId)) : nullptr;
    // If a source made for folder 5 "Lists" now finds "Work" under id 5, it gets null. The names
    // must match exactly.
    if (pEntry && !strFolderName.IsEmpty() && pEntry->m_strName != strFolderName)
        return nullptr;
    return pEntry;
}

BOOL IsValidGroupName(const char* pszName)
{
    if (!pszName || !*pszName)
        return FALSE;
    for (const char* p = pszName; *p; ++p) {
        // Accepted are the bytes 0x21 to 0x7E except "@": "comp.lang.c++" passes, while "a b" and
        // any name with a byte above 0x7E fail.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c >= 0x7F || c == '@')
            return FALSE;
    }
    return TRUE;
}

// Null, folder sources and a newsgroup source without a group give 0 without asking the filter. A
// group comp.lang.c is asked about as "news:comp.lang.c". Only the answer 1 bars the source, and
// each call that bars it shows the warning again.
int IsSourceCensored(CNewsSource* pSource)
{
    CString strAddress;
    if (auto* pGroup = dynamic_cast<CNNTPNewsSource*>(pSource)) {
        if (!pGroup->GetGroup())
            return 0;
        strAddress = CString("news:") + pGroup->GetGroup();
    } else if (dynamic_cast<CURLNewsSource*>(pSource)) {
        strAddress = pSource->GetLocation();
    } else {
        return 0;
    }
    if (ContentFilter().IsURLCensored(URL(strAddress, GetEmptyURL()), 0) != 1)
        return 0;
    ShowFilterWarning(filtertexts::kNewsCensored);
    return 1;
}
