/*
 * Holds one flat record of user settings: the constructor and a reset share the same values, and
 * one routine both stores and loads the record. Values are matched by position alone, so the
 * storing and loading halves must name the same fields in the same order.
 */
#include "core/generaldata.h"

#include "platform/base/archive.h"

IMPLEMENT_SERIAL(CGeneralData, CBaseData, 1)

CGeneralData::CGeneralData() { SetDefaults(); }

BOOL CGeneralData::SetDefaults()
{
    m_bSpellCheckSearch = 1;
    m_bToolbarText = 1;
    m_bConfirmExit = 1;
    m_bSceneAnimation = 1;
    m_bAnimateInBackground = 0;
    m_nBookcase = 0;
    m_bTipsAtStartup = 1;
    m_nLastTip = -1;
    m_bStretchScenes = 1;
    m_bDefaultBrowser = 1;
    return TRUE;
}

void CGeneralData::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_bSpellCheckSearch << m_bToolbarText << m_bConfirmExit << m_bSceneAnimation << m_bAnimateInBackground
           << m_nBookcase << m_bTipsAtStartup << m_nLastTip << m_bStretchScenes << m_bDefaultBrowser;
        // Eight numbers, then five strings, follow the named fields in both directions.
        for (LONG n : m_nReserved)
            ar << n;
        for (const CString& s : m_strReserved)
            ar << s;
    } else if (m_nVersion >= 1) {
        // With m_nVersion at 0 nothing more is read, and the fields keep the values they had
        // before the call.
        ar >> m_bSpellCheckSearch >> m_bToolbarText >> m_bConfirmExit >> m_bSceneAnimation >> m_bAnimateInBackground >>
            m_nBookcase >> m_bTipsAtStartup >> m_nLastTip >> m_bStretchScenes >> m_bDefaultBrowser;
        for (LONG& n : m_nReserved)
            ar >> n;
        for (CString& s : m_strReserved)
            ar >> s;
    }
}
