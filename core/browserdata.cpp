#include "core/browserdata.h"

#include "core/settingsources.h"
#include "core/standardurls.h"
#include "platform/base/archive.h"

IMPLEMENT_SERIAL(CFontInfo, CObject, 1)
IMPLEMENT_SERIAL(CBrowserStyleInfo, CObject, 1)
IMPLEMENT_SERIAL(CBorderStyle, CObject, 1)

void CBorderStyle::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_nStyle;
    else
        ar >> m_nStyle;
}
IMPLEMENT_SERIAL(CBrowserData, CBaseData, 1)

CFontInfo& CFontInfo::operator=(const CFontInfo& other)
{
    m_nSize = other.m_nSize;
    m_nWeight = other.m_nWeight;
    m_bItalic = other.m_bItalic;
    m_bUnderline = other.m_bUnderline;
    m_bStrikeOut = other.m_bStrikeOut;
    m_nCharSet = other.m_nCharSet;
    m_nPitchAndFamily = other.m_nPitchAndFamily;
    m_crColor = other.m_crColor;
    m_strFaceName = other.m_strFaceName;
    return *this;
}

void CFontInfo::Init(LPCTSTR pszFaceName)
{
    m_nSize = 12;
    m_nWeight = 0;
    m_bItalic = m_bUnderline = m_bStrikeOut = 0;
    m_nCharSet = m_nPitchAndFamily = 0;
    m_crColor = 0;
    m_strFaceName = pszFaceName;
}

void CFontInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nSize << m_nWeight << m_bItalic << m_bUnderline << m_bStrikeOut << m_nCharSet
           << m_nPitchAndFamily << m_crColor << m_strFaceName;
    } else {
        ar >> m_nSize >> m_nWeight >> m_bItalic >> m_bUnderline >> m_bStrikeOut >> m_nCharSet
           >> m_nPitchAndFamily >> m_crColor >> m_strFaceName;
    }
}

CBrowserStyleInfo::CBrowserStyleInfo()
{
    m_fontHeader.Init("Times New Roman");
    m_fontHeader.m_nSize = 26;
    m_fontHeader.m_nWeight = 700;
    m_fontProportional.Init("Times New Roman");
    m_fontProportional.m_nSize = 14;
    m_fontFixed.Init("Courier");
}

CBrowserStyleInfo& CBrowserStyleInfo::operator=(const CBrowserStyleInfo& other)
{
    m_fontHeader = other.m_fontHeader;
    m_fontProportional = other.m_fontProportional;
    m_fontFixed = other.m_fontFixed;
    m_nImageRendering = other.m_nImageRendering;
    m_crUnvisitedLink = other.m_crUnvisitedLink;
    m_crVisitedLink = other.m_crVisitedLink;
    return *this;
}

void CBrowserStyleInfo::Serialize(CArchive& ar)
{
    m_fontHeader.Serialize(ar);
    m_fontProportional.Serialize(ar);
    m_fontFixed.Serialize(ar);
    if (ar.IsStoring())
        ar << m_nImageRendering << m_crUnvisitedLink << m_crVisitedLink;
    else
        ar >> m_nImageRendering >> m_crUnvisitedLink >> m_crVisitedLink;
}

CBrowserData::CBrowserData()
{
    SetDefaults();
}

BOOL CBrowserData::SetDefaults()
{
    const CStandardUrls* pUrls = GetSettingsStandardUrls();
    m_strHomePage = pUrls ? pUrls->GetStandardUrl(1) : CString();
    m_bStartAtHomePage = 1;
    m_bCachingEnabled = 1;
    m_nCacheShare = 1;
    m_nHistoryDays = 45;
    return TRUE;
}

void CBrowserData::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strHomePage << m_bStartAtHomePage << m_bCachingEnabled << m_nCacheShare
           << m_nHistoryDays;
    } else {
        if (m_nVersion == 0)
            return;
        ar >> m_strHomePage >> m_bStartAtHomePage >> m_bCachingEnabled >> m_nCacheShare
           >> m_nHistoryDays;
    }
    m_styles.Serialize(ar);
}
