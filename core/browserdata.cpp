/*
 * Holds the browser's settings record and the font and style descriptions inside it, with their
 * defaults, copying and archive form. A record saves its base part, its own fields and then its
 * styles, which in turn save their three fonts by direct Serialize calls. Nothing marks the fields
 * in the archive, so storing and loading must keep the same order. Font descriptions also create
 * real fonts and pass through the system font dialog.
 */
#include "core/browserdata.h"

#include "core/settingsources.h"
#include "core/standardurls.h"
#include "platform/base/archive.h"
#include "platform/draw/dc.h"
#include "platform/ui/commdlg.h"

#include <cstring>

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
    // Copied field by field, and the copy constructor relies on this too: a new member must be
    // added here as well as to both branches of Serialize.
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
    // Sizes are in points. Callers wanting another size or weight set it after this call, since
    // every field is overwritten here.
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
        ar << m_nSize << m_nWeight << m_bItalic << m_bUnderline << m_bStrikeOut << m_nCharSet << m_nPitchAndFamily
           << m_crColor << m_strFaceName;
    } else {
        ar >> m_nSize >> m_nWeight >> m_bItalic >> m_bUnderline >> m_bStrikeOut >> m_nCharSet >> m_nPitchAndFamily >>
            m_crColor >> m_strFaceName;
    }
}

namespace {
// The character height for the context: negative, as the font's cell
// height would be positive.
LONG FontHeight(LONG nPoints, CDC* pDC)
{
    // Declared outside the branch so that the context still exists when its resolution is read
    // below.
    CDC screen;
    if (!pDC) {
        screen.CreateCompatibleDC(nullptr);
        pDC = &screen;
    }
    // Multiplies before dividing to keep precision: 14 points at 96 dots per inch give 1344 / 72 =
    // 18, so -18. A point is 1/72 inch.
    return -(pDC->GetDeviceCaps(LOGPIXELSY) * nPoints / 72);
}
}  // namespace

BOOL CFontInfo::CreateFont(CFont& font, CDC* pDC) const
{
    // Frees the font the object already holds, so the new handle can be attached.
    font.DeleteObject();
    return font.CreateFont(FontHeight(m_nSize, pDC), 0, 0, 0, m_nWeight, m_bItalic, m_bUnderline, m_bStrikeOut,
                           m_nCharSet, 0, 0, 0, m_nPitchAndFamily, m_strFaceName);
}

int CFontInfo::ChooseFont(CWnd* pOwner)
{
    LOGFONT lf;
    lf.lfHeight = FontHeight(m_nSize, nullptr);
    lf.lfWeight = m_nWeight;
    lf.lfItalic = m_bItalic;
    lf.lfUnderline = m_bUnderline;
    lf.lfStrikeOut = m_bStrikeOut;
    lf.lfCharSet = m_nCharSet;
    lf.lfPitchAndFamily = m_nPitchAndFamily;
    std::strncpy(lf.lfFaceName, m_strFaceName, sizeof lf.lfFaceName - 1);

    CHOOSEFONT cf;
    cf.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    cf.lpLogFont = &lf;
    // The dialog counts in tenths of a point, so 12 becomes 120.
    cf.iPointSize = INT(m_nSize * 10);
    cf.rgbColors = m_crColor;
    // CF_INITTOLOGFONTSTRUCT makes the dialog start from lf; CF_EFFECTS offers underline,
    // strikeout and colour, without which rgbColors has no use.
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    cf.nFontType = SCREEN_FONTTYPE;
    // Cancel or an error leaves before any member is written, so the description keeps its old
    // values.
    if (!::ChooseFont(&cf))
        return 0;
    // Whole points only: a choice of 10.5 arrives as 105 and is kept as 10.
    m_nSize = cf.iPointSize / 10;
    m_nWeight = lf.lfWeight;
    m_bItalic = lf.lfItalic;
    m_bUnderline = lf.lfUnderline;
    m_bStrikeOut = lf.lfStrikeOut;
    m_nCharSet = lf.lfCharSet;
    m_nPitchAndFamily = lf.lfPitchAndFamily;
    m_crColor = cf.rgbColors;
    m_strFaceName = lf.lfFaceName;
    return 1;
}

CBrowserStyleInfo::CBrowserStyleInfo()
{
    m_fontHeader.Init("Times New Roman");
    m_fontHeader.m_nSize = 26;
    m_fontHeader.m_nWeight = 700;
    m_fontProportional.Init("Times New Roman");
    m_fontProportional.m_nSize = 14;
    // Keeps the 12 points that Init gives.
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

CBrowserData::CBrowserData() { SetDefaults(); }

BOOL CBrowserData::SetDefaults()
{
    const CStandardUrls* pUrls = GetSettingsStandardUrls();
    // Without a table of standard addresses the home page is left empty.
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
        ar << m_strHomePage << m_bStartAtHomePage << m_bCachingEnabled << m_nCacheShare << m_nHistoryDays;
    } else {
        // A version 0 record stops here: the fields and styles are not read and keep the values
        // they had.
        if (m_nVersion == 0)
            return;
        ar >> m_strHomePage >> m_bStartAtHomePage >> m_bCachingEnabled >> m_nCacheShare >> m_nHistoryDays;
    }
    m_styles.Serialize(ar);
}
