/*
 * Edits a working copy of the browser settings and writes it to the record only when asked.
 * TransferData moves values between the record and the page's members, and DoDataExchange moves
 * them between members and controls. Fonts and link colours take a side path: SyncStyleControls
 * copies them between m_styles and the sample controls. The font and colour buttons therefore read
 * the controls first, change m_styles, and then refresh the controls from it.
 */
#include "browser/browserprefs.h"

#include "browser/diskcache.h"
#include "browser/htmldocument.h"
#include "core/colorpicker.h"
#include "core/prefsheet.h"
#include "core/userprefs.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <utility>

IMPLEMENT_DYNCREATE(CBrowserPrefsDlg, CPropertyPage)

BEGIN_MESSAGE_MAP(CBrowserPrefsDlg, CPropertyPage)
    ON_BN_CLICKED(IDC_BROWSERPG_PROPORTIONAL_FONT, OnProportionalFont)
    ON_BN_CLICKED(IDC_BROWSERPG_FIXED_FONT, OnFixedFont)
    ON_BN_CLICKED(IDC_BROWSERPG_HEADER_FONT, OnHeaderFont)
    ON_BN_CLICKED(IDC_BROWSERPG_UNVISITED_COLOR, OnUnvisitedColor)
    ON_BN_CLICKED(IDC_BROWSERPG_VISITED_COLOR, OnVisitedColor)
    ON_BN_CLICKED(IDC_BROWSERPG_EMPTY_CACHE, OnEmptyCache)
    ON_BN_CLICKED(IDC_BROWSERPG_RESTORE_DEFAULTS, OnRestoreDefaults)
END_MESSAGE_MAP()

CBrowserPrefsDlg::CBrowserPrefsDlg() : CPropertyPage(IDD_PREFS_BROWSER) {}

void CBrowserPrefsDlg::TransferData(CBrowserData& data, int nDirection)
{
    if (nDirection == 1) {
        // Filling the page changes nothing yet: a cancelled sheet leaves the
        // cache as it runs.
        m_nStartChoice = data.m_bStartAtHomePage ? 0 : 1;
        m_strHomePage = data.m_strHomePage;
        m_bCaching = data.m_bCachingEnabled ? 1 : 0;
        m_nCacheShare = int(data.m_nCacheShare);
        m_nHistoryDays = int(data.m_nHistoryDays);
        m_styles = data.m_styles;
        // The two direction numbers run opposite ways: 1 here fills the page, while 0 there fills
        // the samples. m_styles must be assigned before this call, which copies from it.
        SyncStyleControls(0);
        return;
    }
    // The radio index and the stored flag are inverses: choice 0 (home page) stores 1, choice 1
    // stores 0.
    data.m_bStartAtHomePage = m_nStartChoice == 0 ? 1 : 0;
    data.m_strHomePage = m_strHomePage;
    data.m_bCachingEnabled = m_bCaching;
    data.m_nCacheShare = m_nCacheShare;
    data.m_nHistoryDays = m_nHistoryDays;
    // Collects the samples and the rendering choice into m_styles, so it has to come before
    // m_styles is copied to the record.
    SyncStyleControls(1);
    data.m_styles = m_styles;
    // Runs last, when the record holds all the new values; filling the page returns earlier and
    // never gets here.
    ApplyCacheSettings(data);
    ApplyImageRendering(data.m_styles.m_nImageRendering);
}

void CBrowserPrefsDlg::SyncStyleControls(int nDirection)
{
    if (nDirection == 0) {
        m_nImageRendering = int(m_styles.m_nImageRendering);
        // Before the page has a window only the members are set. The samples are filled later,
        // when the first exchange calls this method again.
        if (!m_hWnd)
            return;
        m_sampleHeader.SetFontInfo(m_styles.m_fontHeader, TRUE);
        m_sampleProportional.SetFontInfo(m_styles.m_fontProportional, TRUE);
        m_sampleFixed.SetFontInfo(m_styles.m_fontFixed, TRUE);
        m_sampleVisited.SetColor(m_styles.m_crVisitedLink);
        m_sampleUnvisited.SetColor(m_styles.m_crUnvisitedLink);
        return;
    }
    m_styles.m_nImageRendering = m_nImageRendering;
    // Without a window the fonts and colours in m_styles are already the ones loaded from the
    // record, so they are kept rather than overwritten from samples that were not filled.
    if (!m_hWnd)
        return;
    m_styles.m_fontHeader = m_sampleHeader.GetFontInfo();
    m_styles.m_fontProportional = m_sampleProportional.GetFontInfo();
    m_styles.m_fontFixed = m_sampleFixed.GetFontInfo();
    m_styles.m_crVisitedLink = m_sampleVisited.GetColor();
    m_styles.m_crUnvisitedLink = m_sampleUnvisited.GetColor();
}

void CBrowserPrefsDlg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // Comes before the radio exchange because it derives m_nImageRendering from m_styles; later,
    // the radio buttons would show the previous choice.
    if (!pDX->m_bSaveAndValidate)
        SyncStyleControls(0);
    DDX_Radio(pDX, IDC_BROWSERPG_RENDER_NONE, m_nImageRendering);
    DDX_Text(pDX, IDC_BROWSERPG_HOME_PAGE, m_strHomePage);
    DDX_Check(pDX, IDC_BROWSERPG_CACHING, m_bCaching);
    DDX_Text(pDX, IDC_BROWSERPG_CACHE_SHARE, m_nCacheShare);
    // Checked when saving: a share outside 1 to 10 stops the exchange and makes UpdateData return
    // FALSE, so the style read-back at the end is not reached.
    DDV_MinMaxInt(pDX, m_nCacheShare, 1, 10);
    DDX_Radio(pDX, IDC_BROWSERPG_START_HOME, m_nStartChoice);
    DDX_Text(pDX, IDC_BROWSERPG_HISTORY_DAYS, m_nHistoryDays);
    DDV_MinMaxInt(pDX, m_nHistoryDays, 0, 365);
    DDX_Control(pDX, IDC_BROWSERPG_PROPORTIONAL_SAMPLE, m_sampleProportional);
    DDX_Control(pDX, IDC_BROWSERPG_FIXED_SAMPLE, m_sampleFixed);
    DDX_Control(pDX, IDC_BROWSERPG_HEADER_SAMPLE, m_sampleHeader);
    DDX_Control(pDX, IDC_BROWSERPG_UNVISITED_SAMPLE, m_sampleUnvisited);
    DDX_Control(pDX, IDC_BROWSERPG_VISITED_SAMPLE, m_sampleVisited);
    // The mirror of the call above: it runs after the radio exchange, so that m_styles receives
    // the choice just read.
    if (pDX->m_bSaveAndValidate)
        SyncStyleControls(1);
}

BOOL CBrowserPrefsDlg::OnInitDialog()
{
    // The base call runs the first exchange, which gives the link samples their colours; the loop
    // below reads them with GetColor.
    CPropertyPage::OnInitDialog();
    for (CSampleStatic* pSample : {&m_sampleProportional, &m_sampleFixed, &m_sampleHeader}) {
        pSample->SetColor(0xFFFFFF);
        pSample->ShowText(TRUE);
    }
    // The link samples write their word in the inverse of the link colour,
    // so it stays readable on it.
    CFontInfo font;
    font.Init("Arial");
    font.m_nWeight = 700;
    const std::pair<CSampleStatic*, UINT> links[] = {{&m_sampleVisited, IDS_LINK_VISITED},
                                                     {&m_sampleUnvisited, IDS_LINK_NOT_VISITED}};
    for (const auto& [pSample, nText] : links) {
        CString strText;
        strText.LoadString(nText);
        pSample->SetSampleText(strText);
        // The mask clears the top byte that the inversion sets: link colour 0xFF0000 becomes
        // 0xFF00FFFF, then 0x00FFFF.
        font.m_crColor = ~pSample->GetColor() & 0xFFFFFF;
        pSample->SetFontInfo(font, FALSE);
        pSample->ShowText(TRUE);
    }
    return TRUE;
}

// The font passed in is a member of m_styles, so a change made by the chooser lands in the working
// copy and the refresh carries it to the sample. Reading the controls first keeps unsaved edits in
// the other fields; if a field fails its check, the chooser does not open.
void CBrowserPrefsDlg::ChooseFont(CFontInfo& font)
{
    if (!UpdateData(TRUE))
        return;
    if (font.ChooseFont(this) == 1)
        UpdateData(FALSE);
}

void CBrowserPrefsDlg::OnProportionalFont() { ChooseFont(m_styles.m_fontProportional); }
void CBrowserPrefsDlg::OnFixedFont() { ChooseFont(m_styles.m_fontFixed); }
void CBrowserPrefsDlg::OnHeaderFont() { ChooseFont(m_styles.m_fontHeader); }

void CBrowserPrefsDlg::ChooseLinkColor(CSampleStatic& sample, COLORREF& crLink)
{
    if (!UpdateData(TRUE))
        return;
    CWnd* pParent = GetParent() ? GetParent() : this;
    CRect rect;
    sample.GetWindowRect(&rect);
    // The picker is placed by the parent's client coordinates, so the sample's screen rectangle is
    // converted; left and bottom put it just under the sample.
    pParent->ScreenToClient(&rect);
    CColorPickerDlg dlg(pParent, rect.left, rect.bottom, 1);
    dlg.m_crColor = crLink;
    if (dlg.DoModal() != IDOK)
        return;
    CFontInfo font = sample.GetFontInfo();
    // Recomputes the word's colour as OnInitDialog does, since the refresh below sets only the
    // sample's background colour.
    font.m_crColor = ~dlg.m_crColor & 0xFFFFFF;
    sample.SetFontInfo(font, FALSE);
    // Must precede the refresh, which repaints the sample from m_styles; the old colour would
    // return otherwise.
    crLink = dlg.m_crColor;
    UpdateData(FALSE);
}

void CBrowserPrefsDlg::OnUnvisitedColor() { ChooseLinkColor(m_sampleUnvisited, m_styles.m_crUnvisitedLink); }
void CBrowserPrefsDlg::OnVisitedColor() { ChooseLinkColor(m_sampleVisited, m_styles.m_crVisitedLink); }

void CBrowserPrefsDlg::OnEmptyCache()
{
    // Emptying cannot be undone: the user is asked first.
    if (AfxMessageBox(IDS_EMPTY_CACHE, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // Two stores are cleared, the disk cache and the page cache. This takes effect at once and is
    // not undone by cancelling the sheet.
    EmptyCache();
    ClearPageCache();
}

void CBrowserPrefsDlg::OnRestoreDefaults()
{
    // The defaults go through the same path as a loaded record, so only the page changes. The
    // stored settings and the running cache keep their values until TransferData runs in the other
    // direction.
    CBrowserData defaults;
    defaults.SetDefaults();
    TransferData(defaults, 1);
    UpdateData(FALSE);
}

void RegisterBrowserPreferencePage()
{
    RegisterPreferencePage(PREFS_BROWSER, {[]() -> CPropertyPage* { return new CBrowserPrefsDlg; },
                                           [](CPropertyPage* pPage, CUserPreferences& prefs, int nDirection) {
                                               // The cast relies on the page having come from the
                                               // factory registered beside it. Only the browser
                                               // part of the preferences is passed on.
                                               static_cast<CBrowserPrefsDlg*>(pPage)->TransferData(prefs.m_browser,
                                                                                                   nDirection);
                                           }});
}
