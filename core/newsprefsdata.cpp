/*
 * Fills the news settings with defaults and moves them to and from an archive. The base part goes
 * first, and m_nVersion then decides which fields a stored record holds.
 */
#include "core/newsprefsdata.h"

#include "platform/base/archive.h"

IMPLEMENT_SERIAL(CNewsPrefsData, CBaseData, 1)

CNewsPrefsData::CNewsPrefsData() { SetDefaults(); }

BOOL CNewsPrefsData::SetDefaults()
{
    m_fontNewArticles.Init("Arial");
    m_fontOldArticles.Init("Arial");
    m_fontNewArticles.m_crColor = 255;
    m_fontOldArticles.m_crColor = 0;
    m_neverDownload.RemoveAll();
    m_bDisplayRead = 1;
    m_bDeleteRead = 0;
    m_bViewPackageOnDblClk = 1;
    return TRUE;
}

void CNewsPrefsData::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    const BOOL bStoring = ar.IsStoring();
    if (bStoring || m_nVersion >= 1) {
        m_fontNewArticles.Serialize(ar);
        m_fontOldArticles.Serialize(ar);
        m_neverDownload.Serialize(ar);
        if (bStoring)
            ar << m_bDisplayRead << m_bDeleteRead;
        else
            ar >> m_bDisplayRead >> m_bDeleteRead;
    }
    // Version 1 records end before this flag, so loading one leaves the member as it was, 1 after
    // the constructor.
    if (bStoring)
        ar << m_bViewPackageOnDblClk;
    else if (m_nVersion >= 2)
        ar >> m_bViewPackageOnDblClk;
}
