/*
 * Shows a small dialog of colour buttons beside an anchor point and returns the one picked. One
 * table ties each control to its colour, and its order also indexes the button array, so painting,
 * initial focus and the click handler all depend on it. A click stores the colour and closes the
 * dialog with IDOK.
 */
#include "core/colorpicker.h"

#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
struct ButtonColour {
    UINT nID;
    // Laid out as 0x00BBGGRR, so 0x0000FF is red.
    COLORREF crColor;
};
// There is no control 1167.
constexpr ButtonColour kColours[16] = {
    {IDC_COLOR_BLACK, 0x000000},   {IDC_COLOR_GREY, 0x808080},      {IDC_COLOR_LIGHTGREY, 0xC0C0C0},
    {IDC_COLOR_WHITE, 0xFFFFFF},   {IDC_COLOR_RED, 0x0000FF},       {IDC_COLOR_YELLOW, 0x00FFFF},
    {IDC_COLOR_GREEN, 0x00FF00},   {IDC_COLOR_BLUE, 0xFF0000},      {IDC_COLOR_DARKRED, 0x000080},
    {IDC_COLOR_OLIVE, 0x008080},   {IDC_COLOR_DARKGREEN, 0x008000}, {IDC_COLOR_NAVY, 0x800000},
    {IDC_COLOR_MAGENTA, 0xFF00FF}, {IDC_COLOR_PURPLE, 0x800080},    {IDC_COLOR_CYAN, 0xFFFF00},
    {IDC_COLOR_TEAL, 0x808000},
};
}  // namespace

BEGIN_MESSAGE_MAP(CColorPickerDlg, CDialog)
    ON_COMMAND_RANGE(IDC_COLOR_BLACK, IDC_COLOR_TEAL, OnColor)
END_MESSAGE_MAP()

CColorPickerDlg::CColorPickerDlg(CWnd* pParent, int nAnchorX, int nAnchorY, int nPlacement)
    : CDialog(IDD_COLOR_PICKER, pParent), m_nAnchorX(nAnchorX), m_nAnchorY(nAnchorY), m_nPlacement(nPlacement)
{}

COLORREF CColorPickerDlg::ButtonColor(UINT nID)
{
    for (const ButtonColour& c : kColours)
        if (c.nID == nID)
            return c.crColor;
    // No table colour can equal this, as their top byte is zero.
    return COLORREF(-1);
}

void CColorPickerDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 16; ++i)
        DDX_Control(pDX, int(kColours[i].nID), m_buttons[i]);
}

BOOL CColorPickerDlg::OnInitDialog()
{
    // Must come first: its data exchange attaches the buttons that are coloured below.
    CDialog::OnInitDialog();
    for (int i = 0; i < 16; ++i)
        m_buttons[i].SetFaceColor(kColours[i].crColor);
    for (int i = 0; i < 16; ++i)
        if (kColours[i].crColor == m_crColor) {
            m_buttons[i].SetFocus();
            break;
        }
    CPoint anchor(m_nAnchorX, m_nAnchorY);
    if (m_pParentWnd)
        m_pParentWnd->ClientToScreen(&anchor);
    CRect rect;
    GetWindowRect(&rect);
    // Placement 1 hangs the dialog below the anchor; any other value stands it on top, so anchor
    // 300 and height 120 give 180.
    const int y = m_nPlacement == 1 ? anchor.y : anchor.y - rect.Height();
    SetWindowPos(nullptr, anchor.x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // FALSE keeps the focus set above from being moved to the default control.
    return FALSE;
}

void CColorPickerDlg::OnColor(UINT nID)
{
    const COLORREF crColor = ButtonColor(nID);
    if (crColor == COLORREF(-1))
        return;
    m_crColor = crColor;
    EndDialog(IDOK);
}
