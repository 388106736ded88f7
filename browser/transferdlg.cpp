/*
 * Shows the running downloads in one modeless window that deletes itself once its last row is
 * gone. A row is one index shared by four parallel vectors and the list box, and callers name it
 * by an opaque key that FindRow turns into that index. AddItem has to come first, because the
 * other calls ignore a key they do not find. Sizes and byte counts then go into the row and into
 * the window's totals, which drive the meter, until RemoveItem drops the row or MarkItemChecking
 * hands it to a new key. Two globals point to the window from Create until just before it is
 * destroyed.
 */
#include "browser/transferdlg.h"

#include "browser/catch.h"
#include "platform/draw/dc.h"
#include "platform/draw/look.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"
#include "platform/ui/windowdc.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include <algorithm>

namespace {
CWnd* g_pTransferStatus = nullptr;
CTransferStatusDlg* g_pTransferStatusDlg = nullptr;

// The name stands last so that RefreshItem can cut it out again after the last tab: 1500 of 6000
// bytes of a.zip gives 1500, tab, 6000, tab, a.zip.
CString RowText(uint64_t nReceived, uint64_t nExpected, const CString& strName)
{
    CString strText;
    strText.Format("%llu\t%llu\t%s", static_cast<unsigned long long>(nReceived),
                   static_cast<unsigned long long>(nExpected), strName.c_str());
    return strText;
}
}  // namespace

void SetTransferStatusWindow(CWnd* pWnd) { g_pTransferStatus = pWnd; }
CWnd* GetTransferStatusWindow() { return g_pTransferStatus; }

CTransferStatusDlg* GetTransferStatusDlg() { return g_pTransferStatusDlg; }

BOOL IsTransferInProgress()
{
    if (!g_pTransferStatus || !g_pTransferStatus->m_hWnd)
        return FALSE;
    // A registered window other than the dialog counts as a transfer by its mere presence. When
    // the two pointers are equal, the check above has already shown that the dialog pointer is not
    // null.
    return g_pTransferStatus != g_pTransferStatusDlg || g_pTransferStatusDlg->IsAnyItemReceiving();
}

BOOL CTransferStatusDlg::IsAnyItemReceiving() const
{
    for (const BYTE bChecking : m_checking)
        if (!bChecking)
            return TRUE;
    return FALSE;
}

BEGIN_MESSAGE_MAP(CProgressStatic, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CProgressStatic::Attach(UINT nID, CWnd* pParent)
{
    if (!SubclassDlgItem(nID, pParent))
        return FALSE;
    // The client area can be read only after subclassing has given this object its window. One
    // unit on each side stays outside the meter and is not painted by OnPaint.
    GetClientRect(&m_rectMeter);
    m_rectMeter.DeflateRect(1, 1);
    m_nPercentShown = 0;
    m_nFillEdge = DWORD(m_rectMeter.left);
    SetProgress(100, 0);
    return TRUE;
}

void CProgressStatic::SetProgress(uint64_t nTotal, uint64_t nDone)
{
    // With a total of 0 the size is not known yet: the edge stays where it was and the control is
    // only repainted.
    if (nTotal != 0) {
        // Whole percents, rounded down. With a meter from 1 to 201, 100 of 400 bytes is 25
        // percent, and the edge is 1 + 200 * 25 / 100 = 51.
        const uint64_t nPercent = nDone * 100 / nTotal;
        const uint64_t nWidth = uint64_t(m_rectMeter.right - m_rectMeter.left);
        const uint64_t nEdge = uint64_t(m_rectMeter.left) + nWidth * nPercent / 100;
        // Far past the end is still only past the end: painting stops there.
        m_nFillEdge = DWORD(nEdge > 0x7FFFFFFF ? 0x7FFFFFFF : nEdge);
    }
    if (m_hWnd) {
        // No background erase is needed, as OnPaint fills both parts of the meter. UpdateWindow
        // paints at once instead of waiting for the message queue to run empty.
        InvalidateRect(&m_rectMeter, FALSE);
        UpdateWindow();
    }
}

void CProgressStatic::OnPaint()
{
    CPaintDC dc(this);
    // SetProgress holds the edge at 0x7FFFFFFF or less, so this cast cannot turn it negative and
    // slip past the test.
    if (LONG(m_nFillEdge) > m_rectMeter.right)
        m_nFillEdge = DWORD(m_rectMeter.right);
    const int nEdge = int(m_nFillEdge);
    CRect rectRest(nEdge, m_rectMeter.top, m_rectMeter.right, m_rectMeter.bottom);
    dc.FillSolidRect(&rectRest, GetSysColor(COLOR_BTNFACE));
    CRect rectDone(m_rectMeter.left, m_rectMeter.top, nEdge, m_rectMeter.bottom);
    dc.FillSolidRect(&rectDone, GetSysColor(COLOR_ACTIVECAPTION));
    // The number is worked out from the painted edge, so text and bar agree: edge 51 of right 201
    // shows 25%. The full edge gives exactly 100, and a right side of 0 is not divided by.
    m_nPercentShown = nEdge == m_rectMeter.right ? 100 : (m_rectMeter.right ? nEdge * 100 / m_rectMeter.right : 0);
    CString strPercent;
    strPercent.Format("%d%%", int(m_nPercentShown));
    CFont* pOldFont = nullptr;
    if (CFont* pFont = GetFont())
        pOldFont = dc.SelectObject(pFont);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF crOld = dc.SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    CRect rectText = m_rectMeter;
    dc.DrawText(strPercent, &rectText, DT_CENTER | DT_SINGLELINE);
    dc.SetTextColor(crOld);
    dc.SetBkMode(nOldMode);
    if (pOldFont)
        dc.SelectObject(pOldFont);
}

CTransferStatusDlg::~CTransferStatusDlg()
{
    // DestroyIfEmpty has already cleared the globals when it deletes the window; this covers
    // deletion by another way. The test leaves them alone if they point to another dialog.
    if (g_pTransferStatusDlg == this) {
        g_pTransferStatusDlg = nullptr;
        SetTransferStatusWindow(nullptr);
    }
}

BOOL CTransferStatusDlg::Create(CWnd* pParent)
{
    if (!CDialog::Create(IDD_TRANSFER_STATUS, pParent))
        return FALSE;
    // The meter's control exists only once the dialog has been created. The globals are set last,
    // so a failed creation leaves them as they were.
    m_meter.Attach(IDC_TRANSFER_METER, this);
    m_meter.SetProgress(100, 0);
    g_pTransferStatusDlg = this;
    SetTransferStatusWindow(this);
    return TRUE;
}

BOOL CTransferStatusDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The browser goes on showing the page the download was started from:
    // the window stands in the lower right corner of that page, where it
    // hides neither the address box nor the top of the page.
    CWnd* pOwner = m_pParentWnd;
    if (!pOwner || !pOwner->m_hWnd)
        return TRUE;
    auto* pFrame = dynamic_cast<CFrameWnd*>(pOwner);
    // A frame is measured by its active view, which leaves out its bars; any other owner, or a
    // frame without a view, is measured whole.
    CWnd* pPage = pFrame && pFrame->GetActiveView() ? static_cast<CWnd*>(pFrame->GetActiveView()) : pOwner;
    CRect rcPage, rcSelf;
    pPage->GetWindowRect(&rcPage);
    GetWindowRect(&rcSelf);
    const int nMargin = 8;
    // A page ending at 800 and a window 300 wide give x = 492. When the page is too small, the
    // maximum holds the window at the page's left or top edge.
    const int x = std::max(rcPage.left, rcPage.right - rcSelf.Width() - nMargin);
    const int y = std::max(rcPage.top, rcPage.bottom - rcSelf.Height() - nMargin);
    MoveWindow(x, y, rcSelf.Width(), rcSelf.Height());
    return TRUE;
}

int CTransferStatusDlg::FindRow(const void* pKey) const
{
    // Searched from the end, so if a key was added twice the newest row is found.
    for (int i = int(m_keys.size()) - 1; i >= 0; --i)
        if (m_keys[size_t(i)] == pKey)
            return i;
    return -1;
}

void CTransferStatusDlg::AddItem(const void* pKey, LPCTSTR pszText)
{
    // The vectors must grow together, and the list box must append, since line i of the list
    // stands for element i of each vector.
    m_keys.push_back(pKey);
    m_received.push_back(0);
    m_expected.push_back(0);
    m_checking.push_back(FALSE);
    if (auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_TRANSFER_LIST)))
        pList->AddString(pszText ? pszText : "");
    RefreshItem(int(m_keys.size()) - 1);
}

void CTransferStatusDlg::SetItemSize(const void* pKey, uint64_t nSize)
{
    const int nRow = FindRow(pKey);
    if (nRow < 0)
        return;
    m_expected[size_t(nRow)] = nSize;
    // The row's size is replaced but the total is added to, so the total is the sum of the sizes
    // only when this is called once per row.
    m_nTotalExpected += nSize;
    RefreshItem(nRow);
    m_meter.SetProgress(m_nTotalExpected, m_nTotalReceived);
}

void CTransferStatusDlg::AddItemProgress(const void* pKey, uint64_t nCount)
{
    const int nRow = FindRow(pKey);
    if (nRow < 0)
        return;
    m_received[size_t(nRow)] += nCount;
    m_nTotalReceived += nCount;
    RefreshItem(nRow);
    m_meter.SetProgress(m_nTotalExpected, m_nTotalReceived);
}

void CTransferStatusDlg::RefreshItem(int nRow)
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_TRANSFER_LIST));
    if (!pList || nRow < 0 || nRow >= pList->GetCount())
        return;
    CString strLine;
    pList->GetText(nRow, strLine);
    // The name is stored nowhere but in the line itself. A line without a tab has just been put in
    // by AddItem or MarkItemChecking and is all name.
    const int nTab = strLine.ReverseFind('\t');
    const CString strName = nTab >= 0 ? strLine.Mid(nTab + 1) : strLine;
    pList->DeleteString(UINT(nRow));
    pList->InsertString(nRow, RowText(m_received[size_t(nRow)], m_expected[size_t(nRow)], strName));
}

void CTransferStatusDlg::RemoveItem(const void* pKey)
{
    const int nRow = FindRow(pKey);
    if (nRow < 0)
        return;
    // The totals keep the removed row's bytes, so the meter does not jump back when one of several
    // downloads ends.
    m_keys.erase(m_keys.begin() + nRow);
    m_received.erase(m_received.begin() + nRow);
    m_expected.erase(m_expected.begin() + nRow);
    m_checking.erase(m_checking.begin() + nRow);
    if (auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_TRANSFER_LIST)))
        pList->DeleteString(UINT(nRow));
    // This may delete the window, so nothing here may touch a member afterwards, and a caller must
    // not use its pointer without asking GetTransferStatusDlg again.
    if (!m_bCancelling)
        DestroyIfEmpty();
}

void CTransferStatusDlg::MarkItemChecking(const void* pKey, const void* pCheckKey, LPCTSTR pszText)
{
    const int nRow = FindRow(pKey);
    if (nRow < 0)
        return;
    // From here the old key finds nothing, so late calls that still use it are ignored.
    m_keys[size_t(nRow)] = pCheckKey;
    m_checking[size_t(nRow)] = TRUE;
    if (auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_TRANSFER_LIST))) {
        // The plain text replaces the whole line; RefreshItem then takes it as the name and puts
        // the counts back in front.
        pList->DeleteString(UINT(nRow));
        pList->InsertString(nRow, pszText ? pszText : "");
    }
    RefreshItem(nRow);
}

void CTransferStatusDlg::DestroyIfEmpty()
{
    if (!m_keys.empty())
        return;
    // Cleared before the window is destroyed, so code that runs during the destruction no longer
    // finds it.
    if (g_pTransferStatusDlg == this) {
        g_pTransferStatusDlg = nullptr;
        SetTransferStatusWindow(nullptr);
    }
    DestroyWindow();
    delete this;
}

void CTransferStatusDlg::OnCancel()
{
    // A download that ends at once removes its row inside the loop; the
    // window must outlive the loop even when that was the last one.
    const std::vector<const void*> keys = m_keys;
    m_bCancelling = TRUE;
    // Newest first, over the copied keys. Each key is looked up again because an earlier cancel
    // may have removed its row. Rows being checked must be passed by, as their key need not point
    // to a TBrowserCatch, which the cast relies on.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        if (const int nRow = FindRow(*it); nRow >= 0 && !m_checking[size_t(nRow)])
            static_cast<TBrowserCatch*>(const_cast<void*>(*it))->CancelDocumentTasks();
    m_bCancelling = FALSE;
    DestroyIfEmpty();
}
