/*
 * Holds the records of a news article and of an article group, and moves them to and from a
 * CArchive. An article is written as the base mail header, a format number and then the news
 * fields, and read back in the same order. The user's format preference, unless a scope object
 * overrides it, decides whether a format number is expected on reading.
 */
#include "news/nntpheader.h"

#include "core/velnaroapp.h"
#include "mail/msgbody.h"
#include "platform/base/archive.h"

IMPLEMENT_SERIAL(CNNTPMsgHeader, CMsgHeader, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CNewsArticleGroup, CObject, 1)

const char kRetrievingBodyText[] = "<Retrieving article body...>";

namespace {
constexpr LONG kHeaderFormat = 2;
constexpr LONG kGroupFormat = 2;
}  // namespace

namespace {
// A count and not a flag, so scopes can nest: when the inner of two ends, the count drops from 2
// to 1 and the outer one still holds.
int g_nRecordFormatScopes = 0;
}  // namespace

BOOL IsNewsOldRecordFormat()
{
    if (g_nRecordFormatScopes > 0)
        return FALSE;
    return theApp.GetUserPreferences()->m_nFormat == CUserPreferences::formatOld;
}

CNewsRecordFormatScope::CNewsRecordFormatScope() { ++g_nRecordFormatScopes; }

CNewsRecordFormatScope::~CNewsRecordFormatScope() { --g_nRecordFormatScopes; }

CNNTPMsgHeader::CNNTPMsgHeader() = default;

CNNTPMsgHeader::CNNTPMsgHeader(const CMsgHeader& mail)
{
    Clone(mail);
    if (LPCTSTR pszId = GetField("Message-ID"))
        m_strMessageId = pszId;
    if (LPCTSTR pszRefs = GetField("References"))
        m_strLastReference = pszRefs;
}

// Keeps only the last id: "<a@x> <b@y> " loses its trailing blank, the scan stops behind the blank
// at index 5, and "<b@y>" remains. Null or blank input gives an empty string.
void CNNTPMsgHeader::SetReferences(const char* pszReferences)
{
    std::string_view refs(pszReferences ? pszReferences : "");
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!refs.empty() && isBlank(refs.back()))
        refs.remove_suffix(1);
    // Looked for from the end: the last id is short, the list may be long.
    size_t nStart = refs.size();
    while (nStart > 0 && !isBlank(refs[nStart - 1]))
        --nStart;
    m_strLastReference = CString(refs.substr(nStart));
}

// The base part starts empty and is filled by Clone. A new member must be added to this list by
// hand or copies will lose it.
CNNTPMsgHeader::CNNTPMsgHeader(const CNNTPMsgHeader& news)
    : CMsgHeader(),
      m_strMessageId(news.m_strMessageId),
      m_strLastReference(news.m_strLastReference),
      m_strNewsgroup(news.m_strNewsgroup),
      m_nArticleNumber(news.m_nArticleNumber),
      m_bNew(news.m_bNew),
      m_bPartFlag(news.m_bPartFlag),
      m_nPartNumber(news.m_nPartNumber),
      m_nTotalParts(news.m_nTotalParts),
      m_strBaseSubject(news.m_strBaseSubject)
{
    Clone(news);
}

CNNTPMsgHeader::~CNNTPMsgHeader() = default;

void CNNTPMsgHeader::Serialize(CArchive& ar)
{
    CMsgHeader::Serialize(ar);
    if (ar.IsStoring()) {
        // The file keeps the article's text as the server gave it, without
        // the doubled dots of the stored form.
        LPCTSTR pszBody = GetBody();
        // The placeholder shown during retrieval is not an article text, so it is saved as an
        // empty body.
        const CString strBody =
            pszBody && CString(pszBody) != kRetrievingBodyText ? CString(TextOfStoredBody(pszBody)) : CString();
        ar << kHeaderFormat;
        ar << m_strNewsgroup << m_nArticleNumber << m_strLastReference << m_strMessageId << m_bNew << strBody;
        ar << m_bPartFlag << m_nPartNumber << m_nTotalParts << m_strBaseSubject;
        return;
    }
    LONG nFormat = 1;
    if (!IsNewsOldRecordFormat()) {
        ar >> nFormat;
        // A number 1 found in the file is read as format 2, with the part fields. Format 1 without
        // them is left to records that carry no number at all.
        if (nFormat == 1)
            nFormat = 2;
    }
    if (nFormat < 1)
        return;
    CString strBody;
    ar >> m_strNewsgroup >> m_nArticleNumber >> m_strLastReference >> m_strMessageId >> m_bNew >> strBody;
    if (!strBody.IsEmpty())
        strBody = CString(StoredBodyOf(strBody.view()));
    // An empty text is restored as no body, not as an empty one.
    SetBody(strBody.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strBody));
    if (nFormat < 2)
        return;
    ar >> m_bPartFlag >> m_nPartNumber >> m_nTotalParts >> m_strBaseSubject;
}

CNewsArticleGroup::CNewsArticleGroup() = default;

CNewsArticleGroup::CNewsArticleGroup(const char* pszTitle) { SetTitle(pszTitle); }

CNewsArticleGroup::~CNewsArticleGroup() = default;

void CNewsArticleGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_nFormat = kGroupFormat;
        ar << m_nFormat << m_strTitle << m_nUnread << m_nArticles << m_bSeries << m_nTotalParts << m_nPartsSeen;
        return;
    }
    ar >> m_nFormat;
    // Format 0 means that no fields follow; format 1 ends after the counts, and 2 adds the series
    // fields.
    if (m_nFormat == 0)
        return;
    ar >> m_strTitle >> m_nUnread >> m_nArticles;
    if (m_nFormat >= 2)
        ar >> m_bSeries >> m_nTotalParts >> m_nPartsSeen;
}
