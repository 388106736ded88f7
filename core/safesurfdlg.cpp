/*
 * Shows the nine caution levels as sliders with captions. OnInitDialog builds a session from
 * m_levels and sets the controls from it; each scroll message goes to the session, whose position
 * and caption then return to the controls. OnOK reads the sliders into m_levels and takes the
 * set-by-hand flag from the session; before that m_levels is not written.
 */
#include "core/safesurfdlg.h"

#include "platform/ui/msgbox.h"

BEGIN_MESSAGE_MAP(CSafeSurfDlg, CDialog)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CSafeSurfDlg::CSafeSurfDlg(CWnd* pParent) : CDialog(IDD_SAFESURF, pParent), m_picture(IDB_SAFESURF_PICTURE) {}

CSafeSurfDlg::~CSafeSurfDlg() = default;

void CSafeSurfDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SAFESURF_PICTURE, m_picture);
}

BOOL CSafeSurfDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_picture.SetBitmap(IDB_SAFESURF_PICTURE);
    // Must exist before the loop, since ShowCategory uses the session without a check; the caller
    // must have filled m_levels by now.
    m_pSession = std::make_unique<CSafeSurfSession>(m_levels);
    for (int i = 0; i < kSafeSurfCategoryCount; ++i) {
        if (auto* pSlider = static_cast<CSliderCtrl*>(GetDlgItem(g_safeSurfCategories[i].nSliderId))) {
            pSlider->SetRange(1, 9);
            pSlider->SetPos(m_pSession->GetPosition(i));
            pSlider->SetSelection(1, m_pSession->GetPosition(i));
        }
        ShowCategory(i);
    }
    return TRUE;
}

void CSafeSurfDlg::ShowCategory(int nCategory)
{
    SetDlgItemText(g_safeSurfCategories[nCategory].nBoxId, m_pSession->GetCaption(nCategory));
}

void CSafeSurfDlg::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // The pointer is really the slider's window, so it is used only as a CWnd, and its control ID
    // finds the category.
    auto* pSlider = reinterpret_cast<CWnd*>(pScrollBar);
    if (!pSlider || !m_pSession)
        return;
    const UINT nID = pSlider->GetDlgCtrlID();
    for (int i = 0; i < kSafeSurfCategoryCount; ++i) {
        if (g_safeSurfCategories[i].nSliderId != nID)
            continue;
        m_pSession->OnSliderMoved(i, int(pSlider->SendMessage(TBM_GETPOS)));
        // The session's clamped position, not the raw one, sets the end of the highlighted range.
        pSlider->SendMessage(TBM_SETSEL, TRUE, MAKELPARAM(1, WORD(m_pSession->GetPosition(i))));
        ShowCategory(i);
        pSlider->Invalidate();
        return;
    }
}

void CSafeSurfDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The sliders' positions become the levels, in the order of the categories.
    for (int i = 0; i < kSafeSurfCategoryCount; ++i)
        if (auto* pSlider = static_cast<CSliderCtrl*>(GetDlgItem(g_safeSurfCategories[i].nSliderId)))
            m_levels.m_nCaution[i] = pSlider->GetPos();
    if (m_pSession)
        m_levels.m_bSetByHand = m_pSession->IsSetByHand();
    EndDialog(IDOK);
}
