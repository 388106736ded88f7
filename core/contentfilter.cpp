/*
 * Decides whether an address may be opened for the logged-in user and tells the user of refusals.
 * BuildLists sets up the private and the supplied list at login; a check then reads the user
 * afresh, asks the private list first and the supplied one only when the first has no entry. The
 * level and the rating travel through the global g_censorRating, so FormatDocumentRefusal has to
 * run before another check overwrites it.
 */
#include "core/contentfilter.h"
#include "resources/strings.h"

#include "core/censoredlist.h"
#include "core/filtertexts.h"
#include "core/rating.h"
#include "common/mailaddress.h"
#include "common/url.h"
#include "platform/ui/msgbox.h"
#include "platform/base/str.h"
#include "platform/base/stringtable.h"
#include "platform/ui/app.h"

int g_censorRating = 0;

const char* const kPrivateListFile = "Velns001.dat";
const char* const kSuppliedListFile = "Velns002.dat";

namespace {

CString JoinPath(const CString& strDirectory, LPCTSTR pszName)
{
    CString str = strDirectory;
    if (!str.IsEmpty() && str[str.GetLength() - 1] != '/')
        str += '/';
    str += pszName;
    return str;
}

}  // namespace

// Defined here, where CCensoredList is complete: the header only forward-declares it, and
// destroying the unique_ptr members needs the full type.
CContentFilter::CContentFilter() = default;
CContentFilter::~CContentFilter() = default;

BOOL CContentFilter::GetUser(CFilterUser& user) const { return m_pUserAccess && m_pUserAccess->GetFilterUser(user); }

void CContentFilter::DeleteLists()
{
    // Pointers obtained earlier from GetPrivateList or GetSuppliedList dangle from here on.
    m_pPrivate.reset();
    m_pSupplied.reset();
}

void CContentFilter::BuildLists(const CString& strBaseDirectory)
{
    DeleteLists();
    m_strBaseDirectory = strBaseDirectory;
    m_pPrivate = std::make_unique<CCensoredList>(JoinPath(strBaseDirectory, kPrivateListFile));

    CFilterUser user;
    const BOOL bUser = GetUser(user);
    // The list file is skipped only for a known user with the switch off and a level of at least
    // CRating::AO; an empty list stands in, so the pointer is still set.
    if (!bUser || user.m_bFilterOn || user.m_nScreening < CRating::AO)
        m_pSupplied = std::make_unique<CCensoredList>(JoinPath(strBaseDirectory, kSuppliedListFile));
    else
        m_pSupplied = std::make_unique<CCensoredList>();
}

void CContentFilter::LoadCensoredLists()
{
    m_pSupplied.reset();
    // Before the first login there is no base directory to read from.
    if (m_strBaseDirectory.IsEmpty())
        m_pSupplied = std::make_unique<CCensoredList>();
    else
        m_pSupplied = std::make_unique<CCensoredList>(JoinPath(m_strBaseDirectory, kSuppliedListFile));
}

int CContentFilter::IsURLCensored(const URL& url, DWORD dwAddress) const
{
    // A mail address names its recipients in one form (common/url.h): each
    // is judged, and one refused refuses them all.
    if (url.m_nScheme == SCHEME_MAILTO) {
        const std::vector<CMailbox> mailboxes = ReadMailboxes(url.m_host.GetText());
        if (mailboxes.size() > 1) {
            URL one = url;
            for (const CMailbox& mailbox : mailboxes) {
                one.m_host = CSharedString(mailbox.strAddress.c_str());
                // The first refusal ends the loop, so g_censorRating is left as that mailbox's
                // check set it.
                if (IsURLCensored(one, dwAddress) == 1)
                    return 1;
            }
            return 0;
        }
    }

    CFilterUser user;
    if (!GetUser(user)) {
        // Nobody to judge for: nothing is opened.
        g_censorRating = CRating::AO;
        return 1;
    }
    g_censorRating = user.m_nScreening;
    int r = CCensoredList::kNotFound;
    if (m_pPrivate)
        r = m_pPrivate->Lookup(url, dwAddress, g_censorRating);
    // Any answer but kNotFound from the private list is final, so an entry there overrides the
    // supplied list.
    if (r == CCensoredList::kNotFound && m_pSupplied)
        r = m_pSupplied->Lookup(url, dwAddress, g_censorRating);
    return r == CCensoredList::kRefused ? 1 : 0;
}

// ---------------------------------------------------------------------------

CContentFilter& ContentFilter()
{
    static CContentFilter s_filter;
    return s_filter;
}

BOOL IsContentFilterOn()
{
    CFilterUser user;
    return ContentFilter().GetUser(user) && user.m_bFilterOn;
}

int IsMailAddressCensored(LPCTSTR pszAddress)
{
    // The field's every mailbox as RFC 5322 reads it, in the form of a mail
    // address's recipients; a field that names none has nothing to judge.
    std::string strRecipients;
    for (const CMailbox& mailbox : ReadMailboxes(pszAddress ? pszAddress : "")) {
        if (!strRecipients.empty())
            strRecipients += ", ";
        strRecipients += mailbox.strAddress;
    }
    // Returns before the filter is asked, so an empty field passes even with nobody logged in,
    // where IsURLCensored would answer 1.
    if (strRecipients.empty())
        return 0;
    URL url;
    url.SetScheme(SCHEME_MAILTO);
    url.m_host = CSharedString(strRecipients.c_str());
    const int r = ContentFilter().IsURLCensored(url, 0);
    if (r == 1)
        ShowFilterWarning(filtertexts::kMailCensored);
    return r;
}

CString FormatDocumentRefusal(LPCTSTR pszAddressText)
{
    // %1 and %2 filled once each, so an address holding "%2" stays as typed.
    CString strFormat;
    LookupString(IDS_DOCUMENT_RATING, strFormat);
    CString str;
    for (int i = 0; i < strFormat.GetLength(); ++i) {
        if (strFormat[i] == '%' && i + 1 < strFormat.GetLength() &&
            (strFormat[i + 1] == '1' || strFormat[i + 1] == '2')) {
            str += strFormat[i + 1] == '1' ? CString(pszAddressText ? pszAddressText : "")
                                           : CString(CRating::GetName(g_censorRating));
            // Steps onto the digit, and the loop's own increment then passes it. A "%" not
            // followed by 1 or 2 is copied as it stands.
            ++i;
            continue;
        }
        str += strFormat[i];
    }
    return str;
}

void ShowFilterWarning(LPCTSTR pszText)
{
    MessageBeep(MB_ICONEXCLAMATION);
    AfxMessageBox(pszText, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}
