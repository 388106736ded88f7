/*
 * Shows the history as a sortable list, with commands to open an entry, see its details or empty
 * the history. RunHistoryDialog runs it on the program's history; OnGoTo merely stores the chosen
 * address, and the page is opened once the dialog has closed. Each row carries a bare pointer to
 * its history entry, so the rows must go before the entries are deleted. FillList rebuilds the
 * rows from the history, and sort changes, closed details and emptying all lead back to it.
 */
#include "browser/historydlg.h"

#include "browser/history.h"
#include "browser/htmldocument.h"
#include "core/alerts.h"
#include "core/usersession.h"
#include "core/windowplacements.h"
#include "platform/draw/dc.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <algorithm>
#include <vector>

namespace {
// The key for restoring and saving the column layout; under another name the user's saved widths
// would not be found.
constexpr char kColumnsName[] = "BrowserHistoryDialogTree";
// This order ties together the headings, the widths and the cells given to AddRow, so a new column
// must be added in all of them.
enum { kColTitle, kColAddress, kColLastVisit, kColVisits, kColumns };

CString LoadText(UINT nID)
{
    CString s;
    s.LoadString(nID);
    return s;
}
}  // namespace

// ---------------------------------------------------------------------------
// History

BEGIN_MESSAGE_MAP(CHistoryDlg, CDialog)
    ON_BN_CLICKED(IDC_HISTORY_GOTO, OnGoTo)
    ON_BN_CLICKED(IDC_HISTORY_PROPERTIES, OnProperties)
    ON_BN_CLICKED(IDC_HISTORY_EMPTY, OnEmpty)
    ON_LBN_DBLCLK(IDC_HISTORY_LIST, OnGoTo)
    ON_CONTROL(CLN_SORTCHANGE, IDC_HISTORY_LIST, OnSortChange)
END_MESSAGE_MAP()

CHistoryDlg::CHistoryDlg(CURLHistory* pHistory, CWnd* pParent, CWindowPlacements* pPlacements)
    : CDialog(IDD_HISTORY, pParent), m_pHistory(pHistory), m_pPlacements(pPlacements)
{}

CHistoryDlg::~CHistoryDlg() = default;

// "%x" gives the locale's date without the time of day; the details dialog shows both with "%c".
CString CHistoryDlg::FormatLastVisit(const CURLInfo& info) { return info.m_tLastVisit.Format("%x"); }

BOOL CHistoryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The template holds the list's place; the list itself is ours.
    CRect rc(0, 0, 0, 0);
    // The place is given in dialog units and turned into pixels. If the template or the item is
    // not found, the rectangle stays empty.
    if (const DLGDEF* pDef = FindDialogResource(IDD_HISTORY))
        for (const DLGITEMDEF& item : pDef->items)
            if (item.nID == IDC_HISTORY_LIST)
                rc.SetRect(DluToPixelsX(item.x), DluToPixelsY(item.y), DluToPixelsX(item.x + item.cx),
                           DluToPixelsY(item.y + item.cy));
    // The placeholder goes first, because the list takes over its control ID and two controls
    // would otherwise share it.
    if (CWnd* pPlace = GetDlgItem(IDC_HISTORY_LIST))
        pPlace->DestroyWindow();
    m_list.Create(kColumnsName, WS_VISIBLE | WS_TABSTOP | WS_BORDER, rc, this, IDC_HISTORY_LIST);
    // A member, since the list still uses the font after this method ends. The height is 8 * 96 /
    // 72 = 10 in whole numbers; the minus sign asks for character height, not cell height.
    m_pListFont = std::make_unique<CFont>();
    // Logical inch: 96 dots.
    m_pListFont->CreateFont(-(8 * 96 / 72), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x20, "MS Sans Serif");
    m_list.SetFont(m_pListFont.get());
    m_list.SetColumns({LoadText(IDS_HISTORY_TITLE), LoadText(IDS_HISTORY_ADDRESS), LoadText(IDS_HISTORY_LAST_VISIT),
                       LoadText(IDS_HISTORY_VISITS)});
    const int cx = m_list.GetClientWidth();
    const int a = cx / 6;
    // The last column takes what the division leaves over, so the sum is the full width: 605
    // pixels give 200, 200, 100 and 105.
    std::vector<LONG> widths = {2 * a, 2 * a, a, cx - 5 * a};
    int nSortColumn = kColTitle;
    if (m_pPlacements)
        m_pPlacements->RestoreTreeColumns(kColumnsName, widths, nSortColumn);
    for (int i = 0; i < kColumns; ++i)
        m_list.SetColumnWidth(i, int(widths[size_t(i)]));
    // The range test keeps a saved column number that does not exist away from the list.
    if (nSortColumn > kColTitle && nSortColumn < kColumns)
        m_list.SortRows(nSortColumn);  // only to make it the sort column
    FillList();
    return TRUE;
}

void CHistoryDlg::FillList()
{
    // Remembers the selected entry by its pointer, as row numbers change when the list is rebuilt.
    // It must be read before the rows are deleted.
    const int nSelected = m_list.GetSelectedRow();
    const CURLInfo* pSelected =
        nSelected >= 0 ? reinterpret_cast<const CURLInfo*>(m_list.GetRowData(nSelected)) : nullptr;
    m_list.DeleteAllRows();
    if (!m_pHistory)
        return;
    // The most recent first visit at the top.
    std::vector<CURLInfo*> rows;
    for (int i = m_pHistory->GetCount(); i-- > 0;)
        rows.push_back(m_pHistory->GetAt(i));
    const int nSort = m_list.GetSortColumn();
    // Dates and counts are sorted here by value, highest first, as their cells are just text, and
    // as text "10" comes before "9". The stable sort keeps entries with equal values in the order
    // set up above.
    if (nSort == kColLastVisit)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CURLInfo* a, const CURLInfo* b) { return a->m_tLastVisit > b->m_tLastVisit; });
    else if (nSort == kColVisits)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CURLInfo* a, const CURLInfo* b) { return a->m_nVisits > b->m_nVisits; });
    for (CURLInfo* p : rows) {
        CString strVisits;
        strVisits.Format("%ld", p->m_nVisits);
        m_list.AddRow({p->m_strTitle, p->m_strAddress, FormatLastVisit(*p), strVisits}, reinterpret_cast<DWORD_PTR>(p));
    }
    // Title and address are sorted by the list itself, which needs the rows in place. The
    // selection is restored after this because sorting can move them.
    if (nSort == kColTitle || nSort == kColAddress)
        m_list.SortRows(nSort);
    for (int i = 0; pSelected && i < m_list.GetRowCount(); ++i)
        if (reinterpret_cast<const CURLInfo*>(m_list.GetRowData(i)) == pSelected)
            m_list.SelectRow(i);
}

void CHistoryDlg::OnSortChange() { FillList(); }

void CHistoryDlg::SaveColumns()
{
    // The widths are read from the live list, so callers save them before they end the dialog.
    if (!m_pPlacements || !m_list.m_hWnd)
        return;
    std::vector<LONG> widths;
    for (int i = 0; i < kColumns; ++i)
        widths.push_back(m_list.GetColumnWidth(i));
    m_pPlacements->SaveTreeColumns(kColumnsName, widths, m_list.GetSortColumn(), TRUE);
}

void CHistoryDlg::OnGoTo()
{
    const int nRow = m_list.GetSelectedRow();
    if (nRow < 0 || !m_pHistory)
        return;
    // The address is copied, so it remains usable after the list and its rows are gone.
    m_strChosen = reinterpret_cast<const CURLInfo*>(m_list.GetRowData(nRow))->m_strAddress;
    SaveColumns();
    EndDialog(IDOK);
}

void CHistoryDlg::OnCancel()
{
    SaveColumns();
    EndDialog(IDCANCEL);
}

void CHistoryDlg::OnProperties()
{
    const int nRow = m_list.GetSelectedRow();
    if (nRow < 0)
        return;
    // The details dialog gets the entry itself and not a copy, so its changes go straight into the
    // history.
    CDocumentDetailsDlg details(reinterpret_cast<CURLInfo*>(m_list.GetRowData(nRow)), this);
    if (details.DoModal() == IDOK)
        FillList();
}

void CHistoryDlg::OnEmpty()
{
    if (VelnaroMessageBox(m_hWnd, LoadText(IDS_HISTORY_EMPTY), LoadText(IDS_HISTORY_EMPTY_CAPTION), MB_YESNO) != IDYES)
        return;
    // The rows point at the entries: they go first.
    m_list.DeleteAllRows();
    if (m_pHistory)
        m_pHistory->Empty();
    // With the rows already deleted there is no selection, so FillList does not pick up a pointer
    // to a deleted entry.
    FillList();
}

// ---------------------------------------------------------------------------
// Document Details

CDocumentDetailsDlg::CDocumentDetailsDlg(CURLInfo* pInfo, CWnd* pParent)
    : CDialog(IDD_DOCUMENT_DETAILS, pParent), m_pInfo(pInfo)
{}

BOOL CDocumentDetailsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pInfo) {
        SetDlgItemText(IDC_DETAILS_COMMENTS, m_pInfo->m_strComments);
        SetDlgItemText(IDC_DETAILS_LAST_VISIT, m_pInfo->m_tLastVisit.Format("%c"));
        SetDlgItemText(IDC_DETAILS_TITLE, m_pInfo->m_strTitle);
        SetDlgItemText(IDC_DETAILS_ADDRESS, m_pInfo->m_strAddress);
        CString strVisits;
        strVisits.Format("%ld", m_pInfo->m_nVisits);
        SetDlgItemText(IDC_DETAILS_VISITS, strVisits);
    }
    if (CWnd* pComments = GetDlgItem(IDC_DETAILS_COMMENTS)) {
        // FALSE tells the dialog manager to leave the focus where it was just set; TRUE would move
        // it to the first control.
        pComments->SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CDocumentDetailsDlg::OnOK()
{
    if (m_pInfo) {
        // The comments are the one field written back; the others are for display.
        CString strComments;
        GetDlgItemText(IDC_DETAILS_COMMENTS, strComments);
        m_pInfo->m_strComments = strComments;
        // The entry has no link to its history, so the program's history is marked as changed.
        // RunHistoryDialog shows that same one.
        if (CURLHistory* pHistory = GetHistory())
            pHistory->SetModified();
    }
    EndDialog(IDOK);
}

void RunHistoryDialog(CWnd* pParent)
{
    // The columns as the user left them, kept with the user's window places.
    CHistoryDlg dlg(GetHistory(), pParent, &UserSession().GetPlacements());
    // Cancel, or an entry with an empty address, opens nothing.
    if (dlg.DoModal() == IDOK && !dlg.m_strChosen.IsEmpty())
        PageServices().RetrieveAndShowDocument(dlg.m_strChosen, 1, 1);
}
