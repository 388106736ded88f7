/*
 * Holds the SafeSurf tables and the working copy that one dialog run edits. PrepareFromUser fills
 * the levels, a CSafeSurfSession turns them into slider positions and captions, and OnSliderMoved
 * changes only those. OnOK writes the positions back to the levels, from which CopyTo passes them
 * on. The session keeps a reference to the levels, so they must outlive it.
 */
#include "core/safesurf.h"

#include <algorithm>

// Rows follow the storage order of the levels; moving one would give stored levels to another
// category. Each caption needs exactly one %d for FormatCaption.
const SafeSurfCategory g_safeSurfCategories[kSafeSurfCategoryCount] = {
    {"&Violence: %d", 1370, 1339},        {"&Sex and violence: %d", 1371, 1336}, {"&Profanity: %d", 1367, 1110},
    {"&Other: %d", 1375, 1340},           {"&Nudity: %d", 1373, 1335},           {"H&omosexuality: %d", 1369, 1334},
    {"&Heterosexuality: %d", 1368, 1333}, {"&Drug use: %d", 1374, 1338},         {"&Bigotry: %d", 1372, 1337},
};

const char* const kSafeSurfPrompt =
    "Choose caution levels permitted for this user:\nLevel 1 is not objectionable.\nLevel 9 is highly objectionable.";

int CautionLevelForRating(LONG nRating)
{
    switch (nRating) {
    case 0:
    case 1: return 1;
    case 2: return 4;
    case 3: return 7;
    default: return 9;
    }
}

void CSafeSurfLevels::PrepareFromUser(const LONG nCaution[kSafeSurfCategoryCount], BOOL bSetByHand, LONG nScreening)
{
    // Unless the levels were set by hand, the nCaution passed in is ignored: a screening of 2
    // makes all nine levels 4.
    m_bSetByHand = bSetByHand;
    for (int i = 0; i < kSafeSurfCategoryCount; ++i)
        m_nCaution[i] = bSetByHand ? nCaution[i] : CautionLevelForRating(nScreening);
}

void CSafeSurfLevels::CopyTo(LONG nCaution[kSafeSurfCategoryCount], BOOL& bSetByHand) const
{
    std::copy(m_nCaution, m_nCaution + kSafeSurfCategoryCount, nCaution);
    bSetByHand = m_bSetByHand;
}

CString CSafeSurfLevels::FormatCaption(int nCategory, LONG nLevel)
{
    // A category outside the table gives an empty caption.
    CString str;
    if (nCategory >= 0 && nCategory < kSafeSurfCategoryCount)
        str.Format(g_safeSurfCategories[nCategory].pszCaption, int(nLevel));
    return str;
}

int CSafeSurfLevels::SliderPosition(LONG nLevel) { return int(std::clamp<LONG>(nLevel, 1, 9)); }

CSafeSurfSession::CSafeSurfSession(CSafeSurfLevels& levels) : m_levels(levels), m_bSetByHand(levels.m_bSetByHand)
{
    for (int i = 0; i < kSafeSurfCategoryCount; ++i) {
        m_nPos[i] = CSafeSurfLevels::SliderPosition(levels.m_nCaution[i]);
        m_strCaption[i] = CSafeSurfLevels::FormatCaption(i, levels.m_nCaution[i]);
    }
}

void CSafeSurfSession::OnSliderMoved(int nCategory, int nPosition)
{
    if (nCategory < 0 || nCategory >= kSafeSurfCategoryCount)
        return;
    m_nPos[nCategory] = CSafeSurfLevels::SliderPosition(nPosition);
    m_strCaption[nCategory] = CSafeSurfLevels::FormatCaption(nCategory, m_nPos[nCategory]);
    // Stays raised even if the slider returns to where it began.
    m_bSetByHand = TRUE;
}

void CSafeSurfSession::OnOK()
{
    for (int i = 0; i < kSafeSurfCategoryCount; ++i)
        m_levels.m_nCaution[i] = m_nPos[i];
    m_levels.m_bSetByHand = m_bSetByHand;
}
