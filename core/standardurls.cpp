/*
 * Fills the address table from its data file, or from the built-in list when the read yields
 * nothing, and hands out entries by index. Load overrides entries 1 and 13 by number, so the order
 * of the built-in list must not change. Save writes whatever the table holds at that moment.
 */
#include "core/standardurls.h"

#include "core/oemdefaults.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/damagedfile.h"
#include "platform/base/safefile.h"

namespace {

constexpr char kFileName[] = "Urls.dat";

// Entries ending in "?" take a query appended by their callers.
const LPCTSTR kBuiltIn[CStandardUrls::kBuiltInCount] = {
    "",
    "http://www.velnaro.com/home/",
    "http://www.velnaro.com/newsgroups/",
    "http://www.velnaro.com/interests/",
    "http://www.velnaro.com/",
    "http://search.velnaro.com/search?",
    "http://www.velnaro.com/accessories/",
    "http://www.velnaro.com/activities/",
    "http://www.velnaro.com/freestuff/",
    "http://www.velnaro.com/takeoff/",
    "http://www.velnaro.com/",
    "http://www.velnaro.com/support/problem.html",
    "http://www.velnaro.com/",
    "http://signup.velnaro.com/isp/select?",
    "http://ratings.velnaro.com/report?",
    "http://reference.velnaro.com/lookup?",
};

}  // namespace

LPCTSTR CStandardUrls::GetBuiltInUrl(int nIndex)
{
    return nIndex >= 0 && nIndex < kBuiltInCount ? kBuiltIn[nIndex] : "";
}

void CStandardUrls::Load(const CString& strBaseDirectory, const COemDefaults* pOem)
{
    m_urls.RemoveAll();
    const CString strPath = strBaseDirectory + kFileName;
    // A damaged file may leave some entries behind; dropping them makes the size test below choose
    // the built-in table.
    if (ReadArchiveFile(strPath, [this](CArchive& ar) { m_urls.Serialize(ar); }) == DataFileRead::damaged)
        m_urls.RemoveAll();
    // One entry is enough to count as loaded: a short table is not topped up, and the
    // installation's pages are not applied to it.
    if (m_urls.GetSize() != 0)
        return;

    for (LPCTSTR pszUrl : kBuiltIn)
        m_urls.Add(pszUrl);
    if (pOem && !pOem->m_strHomePage.IsEmpty())
        m_urls.SetAt(1, pOem->m_strHomePage);
    if (pOem && !pOem->m_strISPSelectPage.IsEmpty())
        m_urls.SetAt(13, pOem->m_strISPSelectPage);
    // The result is ignored because the table in memory is usable even when the file cannot be
    // written.
    Save(strBaseDirectory);
}

BOOL CStandardUrls::Save(const CString& strBaseDirectory) const
{
    const CString strPath = strBaseDirectory + kFileName;
    return WriteArchiveFile(strPath, [this](CArchive& ar) { const_cast<CStringArray&>(m_urls).Serialize(ar); });
}

CString CStandardUrls::GetStandardUrl(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_urls.GetSize())
        return CString();
    return m_urls.GetAt(nIndex);
}

void CStandardUrls::SetStandardUrl(int nIndex, const CString& strUrl)
{
    // In a table of 16, setting index 18 also creates empty entries 16 and 17.
    if (nIndex >= 0)
        m_urls.SetAtGrow(nIndex, strUrl);
}
