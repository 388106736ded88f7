/*
 * Shows one tip at a time in a custom-drawn control and remembers the position and the start-up
 * switch between runs. The dialog's constructor registers the control's class, reads the
 * preferences and loads the tips; OnInitDialog then finds the control and gives it the current
 * tip. The buttons move m_nCurrent, and ShowTip passes on the text and repaints. The destructor
 * writes both values back to the preferences.
 */
#include "core/tipdlg.h"

#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "platform/base/stringtable.h"
#include "platform/ui/windowdc.h"
#include "platform/ui/msgbox.h"
#include "resources/bitmaps.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

IMPLEMENT_DYNCREATE(CTipTextControl, CWnd)

BEGIN_MESSAGE_MAP(CTipTextControl, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
constexpr char kTipTextClass[] = "zztiptext";

// The first window of the class gets an object of its own, which goes with
// the window.
CWnd* NewTipTextControl()
{
    auto* pControl = new CTipTextControl;
    pControl->m_bAutoDelete = TRUE;
    return pControl;
}
}  // namespace

BOOL RegisterTipTextClass()
{
    // Each dialog calls this, so an earlier registration counts as success, but only with the same
    // factory; a name taken by another one gives FALSE.
    if (CONTROLFACTORY pfnExisting = GetControlClass(kTipTextClass))
        return pfnExisting == &NewTipTextControl;
    return RegisterControlClass(kTipTextClass, &NewTipTextControl);
}

CTipTextControl::CTipTextControl() = default;
CTipTextControl::~CTipTextControl() = default;

void CTipTextControl::PostNcDestroy()
{
    // This is the last call the window object gets, so nothing may use its members after the
    // delete. With the flag off, the object belongs to whoever made it.
    if (m_bAutoDelete)
        delete this;
}

void CTipTextControl::SetUp()
{
    m_bmPicture.LoadBitmap(IDB_TIP_PICTURE);
    m_brFrame.CreateSolidBrush(0);
    m_brWhite.CreateSolidBrush(0xFFFFFF);
    LOGFONT lf;
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
    m_fontRegular.CreateFontIndirect(&lf);
    // The same record serves both fonts; only the weight differs.
    lf.lfWeight = FW_BOLD;
    m_fontBold.CreateFontIndirect(&lf);
}

void CTipTextControl::OnPaint()
{
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.FrameRect(&rect, &m_brFrame);
    CRect inside = rect;
    // Keeps the fill off the one-pixel frame just drawn.
    inside.DeflateRect(1, 1);
    dc.FillSolidRect(&inside, m_crBackground);
    dc.SetTextColor(m_crText);
    dc.SetBkColor(m_crBackground);
    if (m_bmPicture.IsValid()) {
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* pOld = mem.SelectObject(&m_bmPicture);
        dc.BitBlt(10, 10, 23, 26, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(pOld);
    }
    CFont* pOldFont = dc.SelectObject(&m_fontBold);
    // The heading starts at 45, clear of the picture, which spans 10 to 33 across.
    CRect heading(rect.left + 45, rect.top + 15, rect.right - 10, rect.top + 40);
    dc.DrawText(m_strHeading, &heading, DT_WORDBREAK);
    dc.SelectObject(&m_fontRegular);
    CRect text(rect.left + 10, rect.top + 50, rect.right - 10, rect.bottom);
    dc.DrawText(m_strTip, &text, DT_WORDBREAK);
    dc.SelectObject(pOldFont);
}

BEGIN_MESSAGE_MAP(CTipDlg, CDialog)
    ON_COMMAND(IDC_TIP_NEXT, OnNextTip)
    ON_COMMAND(IDC_TIP_PREVIOUS, OnPreviousTip)
    ON_COMMAND(IDC_TIP_STARTUP, OnShowAtStartup)
END_MESSAGE_MAP()

CTipDlg::CTipDlg(CWnd* pParent, CUserPreferences* pPrefs, const CString& strSaveDir)
    : CDialog(IDD_TIP, pParent), m_pPrefs(pPrefs), m_strSaveDir(strSaveDir)
{
    // The application's preferences and directory are used only when the caller gave no record. If
    // neither is there, the member defaults stay and the destructor stores nothing.
    if (!m_pPrefs && g_pApp) {
        m_pPrefs = g_pApp->GetUserPreferences();
        m_strSaveDir = g_pApp->GetUserDirectory();
    }
    // The class must be known before the dialog creates its controls.
    RegisterTipTextClass();
    if (m_pPrefs) {
        // Each opening moves on one tip: a stored 4 opens tip 5. A value past the end is set to 0
        // by LoadTips, so this must come before that call.
        m_nCurrent = int(m_pPrefs->m_general.m_nLastTip) + 1;
        m_bShowAtStartup = m_pPrefs->m_general.m_bTipsAtStartup;
    }
    LoadTips();
}

CTipDlg::~CTipDlg()
{
    m_tips.clear();
    if (m_pPrefs) {
        m_pPrefs->m_general.m_nLastTip = m_nCurrent;
        m_pPrefs->m_general.m_bTipsAtStartup = m_bShowAtStartup;
        // With an empty directory the values reach the record but no file is written.
        if (!m_strSaveDir.IsEmpty())
            m_pPrefs->Save(m_strSaveDir);
    }
}

void CTipDlg::LoadTips()
{
    for (UINT nID = IDS_TIP_FIRST; nID <= IDS_TIP_LAST; ++nID) {
        auto pTip = std::make_unique<CString>();
        LookupString(nID, *pTip);
        // Added whatever the lookup returns, so index n keeps matching string IDS_TIP_FIRST + n.
        m_tips.push_back(std::move(pTip));
    }
    if (m_nCurrent < 0 || m_nCurrent >= GetTipCount())
        m_nCurrent = 0;
}

CString CTipDlg::GetTip(int nIndex) const
{
    if (m_tips.empty())
        return CString();
    if (nIndex < 0 || nIndex >= GetTipCount())
        nIndex = 0;
    return *m_tips[size_t(nIndex)];
}

void CTipDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_TIP_STARTUP, m_bShowAtStartup);
}

BOOL CTipDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Null when the item is missing or of another type; the uses of the pointer test for that.
    m_pTipControl = dynamic_cast<CTipTextControl*>(GetDlgItem(IDC_TIP_TEXT));
    if (m_pTipControl) {
        m_pTipControl->SetTipText(GetTip(m_nCurrent));
        m_pTipControl->m_crBackground = 0xFFFFFF;
        m_pTipControl->SetUp();
    }
    CenterWindow();
    return TRUE;
}

void CTipDlg::ShowTip()
{
    if (m_pTipControl)
        m_pTipControl->SetTipText(GetTip(m_nCurrent));
    Invalidate(FALSE);
    if (m_pTipControl)
        m_pTipControl->Invalidate(FALSE);
}

void CTipDlg::OnNextTip()
{
    if (++m_nCurrent >= GetTipCount())
        m_nCurrent = 0;
    ShowTip();
}

void CTipDlg::OnPreviousTip()
{
    // With 10 tips, going back from 0 leads to 9.
    if (--m_nCurrent < 0)
        m_nCurrent = GetTipCount() - 1;
    ShowTip();
}

// Follows the click at once, so the destructor stores the new state even when the dialog closes
// without a data exchange.
void CTipDlg::OnShowAtStartup() { m_bShowAtStartup = !m_bShowAtStartup; }
