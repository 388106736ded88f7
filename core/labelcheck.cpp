/*
 * Decides from a page's first bytes whether it may be shown. The text is scanned for a label,
 * whose digit is weighed against the logged-in user's threshold; if that does not allow the page,
 * the supplied list is asked. CPageRatingCheck applies this decision to data arriving in blocks
 * and keeps the outcome, so later blocks get the same answer until Arm is called again.
 */
#include "core/labelcheck.h"

#include <algorithm>
#include <cstdio>

#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/filtertexts.h"
#include "core/safesurf.h"
#include "resources/strings.h"

int FindRatingLabel(const char* pszText, int nLength)
{
    if (!pszText)
        return LABEL_NONE;
    for (int i = 0; i < nLength && pszText[i] != 0; ++i) {
        const int v = MatchRatingLabel(pszText + i, nLength - i);
        // The first label settles it, allowed or refused; later ones are not looked at.
        if (v != LABEL_NONE)
            return v;
    }
    return LABEL_NONE;
}

int MatchRatingLabel(const char* pszText, int nAvail)
{
    if (nAvail < 8)
        return LABEL_NONE;
    // A zero byte ends the text, so a label cut off by one does not count.
    for (int i = 0; i < 8; ++i)
        if (pszText[i] == 0)
            return LABEL_NONE;
    if (pszText[0] != 's' || pszText[1] != 's' || pszText[2] != '~' || pszText[3] != '~')
        return LABEL_NONE;
    // A blank or a letter would give a level below 0 or above 9.
    if (pszText[7] < '0' || pszText[7] > '9')
        return LABEL_NONE;
    return CheckRatingLabel(pszText);
}

int CheckRatingLabel(const char* pszLabel)
{
    CFilterUser user;
    if (!ContentFilter().GetUser(user) || !user.m_bFilterOn)
        return LABEL_ALLOWED;
    // The caller must have made sure of a digit here. With a threshold of 2, digit 2 is allowed
    // and 3 is refused.
    const int nCaution = pszLabel[7] - '0';
    return nCaution > user.m_nLabelThreshold ? LABEL_REFUSED : LABEL_ALLOWED;
}

BOOL DecidePageRating(const char* pText, int nLength, const URL& url, BOOL* pbUnrated)
{
    int v = FindRatingLabel(pText, std::min(nLength, kRatingCheckBytes));
    if (pbUnrated)
        *pbUnrated = FALSE;
    if (v == LABEL_ALLOWED)
        return TRUE;
    BOOL bRated = v != LABEL_NONE;

    // The private list plays no part here.
    if (const CCensoredList* pSupplied = ContentFilter().GetSuppliedList()) {
        int nLevel = 0;
        // An entry in the list replaces the label's verdict, even a refusing one; a page the list
        // does not know keeps the verdict it had.
        if (pSupplied->Lookup(url, 0, nLevel) != CCensoredList::kNotFound) {
            bRated = TRUE;
            char szLabel[32];
            // The level is written as a label so that the same threshold test judges it: level 4
            // becomes "ss~~0004", with the digit at index 7 where CheckRatingLabel reads it.
            std::snprintf(szLabel, sizeof szLabel, "ss~~000%i", CautionLevelForRating(nLevel));
            v = FindRatingLabel(szLabel, int(sizeof szLabel));
        }
    }
    if (pbUnrated)
        *pbUnrated = v != LABEL_ALLOWED && !bRated;
    return v == LABEL_ALLOWED;
}

CPageRatingCheck::Result CPageRatingCheck::Decide(const char* pBuffer, int nValid, const URL& url)
{
    ++m_nDecisions;
    // m_bUnrated is set by this call and later picks the wording in GetRefusalText.
    if (DecidePageRating(pBuffer, nValid, url, &m_bUnrated)) {
        m_state = kIdle;
        return kShow;
    }
    m_state = kRefusedState;
    return kRefuse;
}

CString CPageRatingCheck::GetRefusalText() const
{
    CString strText;
    if (m_bUnrated)
        strText = filtertexts::kUnratedRefused;
    else
        strText.LoadString(IDS_SAFESURF_REFUSED);
    return strText;
}

CPageRatingCheck::Result CPageRatingCheck::OnProcess(const char* pBuffer, int nValid, const URL& url)
{
    if (m_state == kRefusedState)
        return kRefuse;
    if (m_state == kIdle)
        return kShow;
    // 511 bytes still wait; 512 are decided at once. OnEnd has no such test, because no more bytes
    // will come.
    if (nValid < kRatingCheckBytes)
        return kWait;
    return Decide(pBuffer, nValid, url);
}

CPageRatingCheck::Result CPageRatingCheck::OnEnd(const char* pBuffer, int nValid, const URL& url)
{
    if (m_state == kRefusedState)
        return kRefuse;
    if (m_state == kIdle)
        return kShow;
    return Decide(pBuffer, nValid, url);
}
