// The FTP window's form: its controls and their layout, the picture buttons,
// the two lists with their parent row, and the list order.
#include "ftp/ftpview.h"
#include "ftp/ftpentry.h"

#include "core/appservices.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "platform/draw/dc.h"
#include "platform/draw/look.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/windowdc.h"
#include "resources/bitmaps.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

// Shows the local and remote directories and turns the document's hints into changes of the
// controls. OnUpdate is where the transfer engine's news comes in: status, progress, a listing
// read or about to go, a file received. List rows hold bare pointers to the entries, so rows have
// to go before the entries they point at. A long remote listing is added in turns by a message the
// view posts to itself. Received files gather in m_receivedFiles until no copy is running, then go
// to the virus scan together, whose end comes back as WM_FTP_VIRUSCHECKED.
IMPLEMENT_DYNCREATE(CFTPView, CFormView)

namespace {
// SetStatusText recognises this text by its content, so whoever reports readiness must use exactly
// this wording for a running check's text to be shown instead.
const char kTransferReady[] = "File Transfer Ready.";

// Row pictures: directories, files and the parent row.
const UINT kButtonIds[6] = {IDC_FTP_CONNECT_BUTTON, IDC_FTP_DISCONNECT_BUTTON, IDC_FTP_SEARCH_BUTTON,
                            IDC_FTP_STOP_BUTTON,    IDC_FTP_DOWNLOAD_BUTTON,   IDC_FTP_UPLOAD_BUTTON};
// The three button tables and m_buttons share one index: an entry moved or added in one must be
// moved or added in the others.
const char* const kButtonTips[6] = {"Set up sites",
                                    "Disconnect",
                                    "Search Internet for files",
                                    "Stop transferring files",
                                    "Transfer files to local drive",
                                    "Transfer files to site"};
// The buttons' captions (their names for tools that read them; the
// pictures are drawn instead).
const char* const kButtonTexts[6] = {"Connect", "Disconnect", "Search", "Stop", "Download", "Upload"};

// The vertical pixels per inch of the window's screen, or 96 while there is no window to ask.
int LogPixelsY(CWnd* pWnd)
{
    if (!pWnd || !pWnd->m_hWnd)
        return 96;
    CClientDC dc(pWnd);
    return dc.GetDeviceCaps(LOGPIXELSY);
}
}  // namespace

// The menu commands and the buttons of one action share a handler, as with the three ways into
// OnConnect. The WM_FTP_ messages come from the view's own posts and from the virus scan.
BEGIN_MESSAGE_MAP(CFTPView, CFormView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_FTP_VIRUSCHECKED, OnVirusChecked)
    ON_MESSAGE(WM_FTP_CHECKRECEIVED, OnCheckReceived)
    ON_MESSAGE(WM_FTP_FILLMORE, OnFillMore)
    ON_COMMAND(ID_FTP_CONNECT, OnConnect)
    ON_COMMAND(ID_FTP_CONNECT_POPUP, OnConnect)
    ON_BN_CLICKED(IDC_FTP_CONNECT_BUTTON, OnConnect)
    ON_COMMAND(ID_FTP_DISCONNECT, OnDisconnect)
    ON_BN_CLICKED(IDC_FTP_DISCONNECT_BUTTON, OnDisconnect)
    ON_COMMAND(ID_FTP_COPY, OnCopy)
    ON_COMMAND(ID_FTP_DELETE, OnDelete)
    ON_COMMAND(ID_FTP_RENAME, OnRename)
    ON_COMMAND(ID_FTP_CHANGE_DIR, OnChangeDirectory)
    ON_COMMAND(ID_FTP_CREATE_DIR, OnCreateDirectory)
    ON_COMMAND(ID_FTP_REMOVE_DIR, OnRemoveDirectory)
    ON_COMMAND(ID_FTP_SELECT_DRIVE, OnSelectDrive)
    ON_COMMAND(ID_FTP_SORT_NAME, OnSortByName)
    ON_COMMAND(ID_FTP_SORT_EXTENSION, OnSortByExtension)
    ON_COMMAND(ID_FTP_SORT_DATE, OnSortByDate)
    ON_COMMAND(ID_FTP_SORT_SIZE, OnSortBySize)
    ON_COMMAND(ID_FTP_REFRESH, OnRefresh)
    ON_BN_CLICKED(IDC_FTP_DOWNLOAD_BUTTON, OnDownload)
    ON_BN_CLICKED(IDC_FTP_UPLOAD_BUTTON, OnUpload)
    ON_BN_CLICKED(IDC_FTP_STOP_BUTTON, OnStop)
    ON_BN_CLICKED(IDC_FTP_SEARCH_BUTTON, OnInternetSearch)
    ON_COMMAND(ID_SEARCH_INTERNET, OnInternetSearch)
    ON_COMMAND(ID_SEARCH_DICTIONARY, OnDictionary)
    ON_COMMAND(ID_SEARCH_ENCYCLOPEDIA, OnEncyclopedia)
    ON_COMMAND(ID_OPEN_BROWSER, OnOpenBrowser)
    ON_COMMAND(ID_COMPOSE_MAIL, OnComposeMail)
    ON_COMMAND(ID_RATE_SITE, OnRateSite)
    ON_CBN_SELCHANGE(IDC_FTP_SITES_BOX, OnSiteChosen)
    ON_CONTROL(LBN_SETFOCUS, IDC_FTP_LOCAL_LIST, OnLocalFocus)
    ON_CONTROL(LBN_SETFOCUS, IDC_FTP_REMOTE_LIST, OnRemoteFocus)
    ON_LBN_DBLCLK(IDC_FTP_LOCAL_LIST, OnLocalDoubleClick)
    ON_LBN_DBLCLK(IDC_FTP_REMOTE_LIST, OnRemoteDoubleClick)
    ON_CONTROL(CLN_BEGINDRAG, IDC_FTP_LOCAL_LIST, OnLocalBeginDrag)
    ON_CONTROL(CLN_BEGINDRAG, IDC_FTP_REMOTE_LIST, OnRemoteBeginDrag)
    ON_CONTROL(CLN_DRAGMOVE, IDC_FTP_LOCAL_LIST, OnLocalDragMove)
    ON_CONTROL(CLN_DRAGMOVE, IDC_FTP_REMOTE_LIST, OnRemoteDragMove)
    ON_CONTROL(CLN_DROP, IDC_FTP_LOCAL_LIST, OnLocalDrop)
    ON_CONTROL(CLN_DROP, IDC_FTP_REMOTE_LIST, OnRemoteDrop)
    ON_UPDATE_COMMAND_UI(ID_FTP_CONNECT, OnUpdateConnect)
    ON_UPDATE_COMMAND_UI(ID_FTP_CONNECT_POPUP, OnUpdateConnect)
    ON_UPDATE_COMMAND_UI(ID_FTP_DISCONNECT, OnUpdateDisconnect)
    ON_UPDATE_COMMAND_UI(ID_FTP_COPY, OnUpdateCopy)
    ON_UPDATE_COMMAND_UI(ID_FTP_DELETE, OnUpdateDelete)
    ON_UPDATE_COMMAND_UI(ID_FTP_RENAME, OnUpdateRename)
    ON_UPDATE_COMMAND_UI(ID_FTP_CHANGE_DIR, OnUpdateRemoteConnected)
    ON_UPDATE_COMMAND_UI(ID_FTP_SORT_NAME, OnUpdateRemoteConnected)
    ON_UPDATE_COMMAND_UI(ID_FTP_SORT_EXTENSION, OnUpdateRemoteConnected)
    ON_UPDATE_COMMAND_UI(ID_FTP_SORT_DATE, OnUpdateRemoteConnected)
    ON_UPDATE_COMMAND_UI(ID_FTP_SORT_SIZE, OnUpdateRemoteConnected)
    ON_UPDATE_COMMAND_UI(ID_FTP_REFRESH, OnUpdateRemoteConnected)
    ON_UPDATE_COMMAND_UI(ID_FTP_CREATE_DIR, OnUpdateCreateDirectory)
    ON_UPDATE_COMMAND_UI(ID_FTP_REMOVE_DIR, OnUpdateRemoveDirectory)
    ON_UPDATE_COMMAND_UI(ID_RATE_SITE, OnUpdateRateSite)
END_MESSAGE_MAP()

CFTPView::CFTPView() : CFormView(IDD_FTP_FORM) {}

// OnDestroy empties the same arrays, so after a normal end this finds nothing; it frees the
// entries of a view whose OnDestroy never ran. RemoveAll drops only the pointers, hence the delete
// of each entry first.
CFTPView::~CFTPView()
{
    for (CObArray* a : {&m_localDirectories, &m_localFiles}) {
        for (int i = 0; i < a->GetSize(); ++i)
            delete a->GetAt(i);
        a->RemoveAll();
    }
}

// Null when there is no parent frame or it does not show transfer status; callers test for it.
IFtpFrameStatus* CFTPView::GetFrameStatus() const { return dynamic_cast<IFtpFrameStatus*>(GetParentFrame()); }

CToolTipButton::CToolTipButton() = default;
CToolTipButton::~CToolTipButton() = default;

// A set counts as small by its last letter alone, so the name of a full-size set must not end in a
// capital S. The test for empty keeps the index from becoming -1.
BOOL CToolTipButton::IsSmallSet() const
{
    return !m_strPictureSet.IsEmpty() && m_strPictureSet[m_strPictureSet.GetLength() - 1] == 'S';
}

// Appends one letter per state to the set's name: a set "GO" loads GOU, GOD, GOF and GOX for up,
// down, focused and disabled, in the index order DrawItem uses. A picture that fails to load
// leaves null in its place; only the up picture decides the result.
BOOL CToolTipButton::LoadPictures()
{
    const char kEndings[4] = {'U', 'D', 'F', 'X'};
    for (int i = 0; i < 4; ++i) {
        auto picture = std::make_unique<CBitmap>();
        m_pictures[i] = picture->LoadBitmap(m_strPictureSet + CString(&kEndings[i], 1)) ? std::move(picture) : nullptr;
    }
    return m_pictures[0] != nullptr;
}

// Needs the up picture loaded. The height only grows, while the width follows the picture for a
// small set alone. A 16 by 15 picture in a 60 by 20 button gives 22 by 21 in a small set, and 60
// by 21 otherwise.
void CToolTipButton::SizeToContent()
{
    if (!m_pictures[0] || !m_hWnd)
        return;
    const CSize picture = m_pictures[0]->GetSize();
    CRect rc;
    GetWindowRect(&rc);
    // The border takes three pixels on each side.
    const int cy = std::max(int(rc.Height()), int(picture.cy) + 6);
    const int cx = IsSmallSet() ? int(picture.cx) + 6 : rc.Width();
    SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Paints the whole button for each change of state: face, border, then picture or caption, and the
// focus rectangle last so that the picture does not cover it.
void CToolTipButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (!lpDIS || !lpDIS->pDC)
        return;
    CDC* pDC = lpDIS->pDC;
    CRect rc(lpDIS->rcItem);
    const BOOL bDown = (lpDIS->itemState & ODS_SELECTED) != 0;
    const BOOL bFocus = (lpDIS->itemState & ODS_FOCUS) != 0;
    const BOOL bDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;
    pDC->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    // A raised border, sunken while pressed.
    const COLORREF crLight = GetSysColor(bDown ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    // Pressing swaps light and dark edges; the second, inner shadow line below belongs to the
    // raised look only.
    const COLORREF crDark = bDown ? GetSysColor(COLOR_BTNHIGHLIGHT) : RGB(0, 0, 0);
    pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, crLight);
    pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), crLight);
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, crDark);
    pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), crDark);
    if (!bDown) {
        pDC->FillSolidRect(rc.left + 1, rc.bottom - 2, rc.Width() - 2, 1, GetSysColor(COLOR_BTNSHADOW));
        pDC->FillSolidRect(rc.right - 2, rc.top + 1, 1, rc.Height() - 2, GetSysColor(COLOR_BTNSHADOW));
    }

    // The picture of the state, else the up picture (moved while pressed).
    CBitmap* pPicture = m_pictures[0].get();
    // One pixel down and right stands in for a missing down picture. When there is one, the shift
    // goes back to 0, as that picture already looks pressed. Disabled wins over pressed, and
    // pressed over focused.
    int nShift = bDown ? 1 : 0;
    if (bDisabled && m_pictures[3])
        pPicture = m_pictures[3].get();
    else if (bDown && m_pictures[1])
        pPicture = m_pictures[1].get(), nShift = 0;
    else if (bFocus && m_pictures[2])
        pPicture = m_pictures[2].get();
    if (pPicture) {
        const CSize size = pPicture->GetSize();
        const int x = (rc.Width() - size.cx) / 2, y = (rc.Height() - size.cy) / 2;
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        CBitmap* pOld = mem.SelectObject(pPicture);
        pDC->BitBlt(x + nShift, y + nShift, size.cx, size.cy, &mem, 0, 0, SRCCOPY);
        // The bitmap belongs to m_pictures and is used again, so it must be out of the memory DC
        // before that DC goes.
        mem.SelectObject(pOld);
    } else {
        // Without its pictures the button shows its caption.
        CString strText;
        GetWindowText(strText);
        // Without a font of its own the button draws in the DC's font; pOldFont is then null and
        // nothing is put back.
        CFont* pOldFont = GetFont() ? pDC->SelectObject(GetFont()) : nullptr;
        const int nOldMode = pDC->SetBkMode(TRANSPARENT);
        const COLORREF crOld = pDC->SetTextColor(GetSysColor(bDisabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        CRect text(rc.left + nShift, rc.top + nShift, rc.right + nShift, rc.bottom + nShift);
        pDC->DrawText(strText, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pDC->SetTextColor(crOld);
        pDC->SetBkMode(nOldMode);
        if (pOldFont)
            pDC->SelectObject(pOldFont);
    }
    if (bFocus) {
        CRect focus = rc;
        // Three pixels in, the same border width that SizeToContent allows for.
        focus.DeflateRect(3, 3);
        pDC->DrawFocusRect(&focus);
    }
}

// The first call attaches this object to the template's control; later calls find the window
// already there and only change the tip. FALSE means that the control could not be attached.
BOOL CToolTipButton::SetToolTip(UINT nID, CWnd* pParent, LPCTSTR lpszText)
{
    m_strTip = lpszText;
    if (!m_hWnd && !SubclassDlgItem(nID, pParent))
        return FALSE;
    SetWindowToolTip(this, lpszText);
    m_bTipActive = 1;
    return TRUE;
}

// Runs while CFormView::Create is still making the window, so the font exists by the time Create
// gives it to the lists.
int CFTPView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFormView::OnCreate(lpcs) == -1)
        return -1;
    m_pListFont = std::make_unique<CFont>();
    // Eight points in pixels, rounded down: at 96 pixels per inch 8 * 96 / 72 gives 10. The minus
    // sign asks for that character height rather than the height of a cell.
    m_pListFont->CreateFont(-(8 * LogPixelsY(this) / 72), 0, 0, 0, 400, 0, 0, 0, 0 /* ANSI */, 0, 0, 0,
                            0x20 /* Swiss */, "ARIAL");
    return 0;
}

// Lets the form create its controls from the template, then swaps each list's placeholder for a
// CColumnList in the same place and with the same ID, so the message map's entries for that ID
// apply to the new list.
BOOL CFTPView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                      UINT nID, LPVOID lpParam)
{
    if (!CFormView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, lpParam))
        return FALSE;
    // The template holds the lists' places; the lists themselves are ours.
    for (int i = 0; i < 2; ++i) {
        const UINT nListID = i == 0 ? IDC_FTP_LOCAL_LIST : IDC_FTP_REMOTE_LIST;
        // Used only if the template has no item of this ID; OnSize sets the real place later.
        CRect rc(0, 0, 100, 100);
        if (const DLGDEF* pDef = FindDialogResource(IDD_FTP_FORM))
            for (const DLGITEMDEF& item : pDef->items)
                if (item.nID == nListID)
                    rc.SetRect(DluToPixelsX(item.x), DluToPixelsY(item.y), DluToPixelsX(item.x + item.cx),
                               DluToPixelsY(item.y + item.cy));
        // The placeholder goes first, so that two children never share the ID and GetDlgItem finds
        // the list.
        if (CWnd* pPlace = GetDlgItem(int(nListID)))
            pPlace->DestroyWindow();
        m_lists[i].Create("", WS_VISIBLE | WS_TABSTOP | WS_BORDER | CLS_MULTIPLESEL, rc, this, nListID);
        // Both lists use the one font, which the view owns and must keep while the lists exist.
        m_lists[i].SetFont(m_pListFont.get());
    }
    return TRUE;
}

// Sets up the controls once the document is attached, and leaves the window unconnected with the
// local directory shown.
void CFTPView::OnInitialUpdate()
{
    // The set-up below must not run twice: it reads each picture set's name from a button's window
    // text and then puts the caption there, so a second pass would take the caption for a set
    // name.
    if (m_bInitialised) {
        CFormView::OnInitialUpdate();
        return;
    }
    CFormView::OnInitialUpdate();
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetActiveView(this, FALSE);
    // A scroll size of one pixel keeps scroll bars away; OnSize fits the controls to the window
    // instead.
    SetScrollSizes(MM_TEXT, CSize(1, 1));

    const BOOL bText = g_pApp ? g_pApp->GetUserPreferences()->m_general.m_bToolbarText : TRUE;
    for (int i = 0; i < 6; ++i) {
        // This attaches the button to its control, so it has to come before its window text can be
        // read.
        m_buttons[i].SetToolTip(kButtonIds[i], this, kButtonTips[i]);
        // The window text names the picture set: the small one ends in "S".
        m_buttons[i].GetWindowText(m_buttons[i].m_strPictureSet);
        if (!bText)
            m_buttons[i].m_strPictureSet += "S";
        // Only now may the caption replace the window text, as the set's name has been taken from
        // it.
        m_buttons[i].SetWindowText(kButtonTexts[i]);
        m_buttons[i].LoadPictures();
        // The last four take their pictures' size.
        if (i >= 2)
            m_buttons[i].SizeToContent();
    }

    for (CColumnList& list : m_lists) {
        list.SetColumns({"Name", "Size", "Date", "Time", "Attr"});
        // The last column takes what the division leaves over: a width of 402 gives four columns
        // of 80 and one of 82.
        const int cx = list.GetClientWidth();
        for (int c = 0; c < 4; ++c)
            list.SetColumnWidth(c, cx / 5);
        list.SetColumnWidth(4, cx - 4 * (cx / 5));
        list.SetColumnAlignment(1, 2);
        list.SetColumnAlignment(2, 2);
        list.SetColumnAlignment(3, 2);
    }

    if (CFTPDoc* pDoc = GetDocument())
        pDoc->SetDocTitle("Not connected");
    ClearList(GetLocalList());
    Engine().ClearRemoteEntries();
    ReadLocalDirectory();
    SetDlgItemText(IDC_FTP_REMOTE_LABEL, "");
    FillSitesBox("Not connected");
    GetLocalList()->SetFocus();
    GetLocalList()->SetTopRow(0);
    UpdateButtons();
    m_bInitialised = 1;
}

// Rows go first, then the entries, and the base class last: ClearList does nothing once a list has
// no window.
void CFTPView::OnDestroy()
{
    ClearList(GetLocalList());
    for (CObArray* a : {&m_localDirectories, &m_localFiles}) {
        for (int i = 0; i < a->GetSize(); ++i)
            delete a->GetAt(i);
        a->RemoveAll();
    }
    // What arrived is checked all the same; nobody hears of the end.
    if (!m_receivedFiles.empty()) {
        BrowserServices().ScanFilesForViruses(m_receivedFiles, nullptr, 0);
        m_receivedFiles.clear();
    }
    // Nothing shows the connection any more: it ends with the window, and
    // the entries the remote list pointed at go with it.
    if (CFTPDoc* pDoc = GetDocument()) {
        // The entries are forgotten while the remote list can still be cleared. CloseConnection,
        // unlike Reset, makes no report to the view, which is going.
        pDoc->Transfer().ClearRemoteEntries();
        pDoc->Transfer().CloseConnection();
    }
    CFormView::OnDestroy();
}

// Stacks the controls from top to bottom: local label, local list, the row of sites box and
// buttons, remote label, remote list. Each position is worked out from the one above it, so the
// order of the moves matters.
void CFTPView::OnSize(UINT nType, int cx, int cy)
{
    CScrollView::OnSize(nType, cx, cy);
    CWnd* pLocalLabel = GetDlgItem(IDC_FTP_LOCAL_LABEL);
    CWnd* pStop = GetDlgItem(IDC_FTP_STOP_BUTTON);
    CWnd* pRemoteLabel = GetDlgItem(IDC_FTP_REMOTE_LABEL);
    // Sizes also arrive while the window is being made, before the lists exist; there is nothing
    // to lay out then.
    if (!pLocalLabel || !pStop || !pRemoteLabel || !m_lists[0].m_hWnd || !m_lists[1].m_hWnd)
        return;
    // One horizontal dialog base unit, and half a vertical one.
    const int mx = DluToPixelsX(4);
    const int my = DluToPixelsY(8) / 2;
    // GetWindowRect gives screen coordinates, while MoveWindow takes those of the parent.
    auto rectOf = [this](CWnd* pWnd) {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        ScreenToClient(&rc);
        return rc;
    };
    CRect label = rectOf(pLocalLabel);
    pLocalLabel->MoveWindow(label.left, label.top, std::max(0, cx - mx - label.left), label.Height());
    const int listTop = label.bottom + my;
    // The local list gets two fifths of the height, rounded down: 240 of 601 pixels. The remote
    // list takes what is left at the end.
    const int listHeight = int(0.4 * cy);
    m_lists[0].MoveWindow(mx, listTop, std::max(0, cx - 2 * mx), listHeight);
    const int rowTop = listTop + listHeight + my;
    for (UINT nID : {UINT(IDC_FTP_SITES_BOX), UINT(IDC_FTP_CONNECT_BUTTON), UINT(IDC_FTP_DISCONNECT_BUTTON),
                     UINT(IDC_FTP_SEARCH_BUTTON), UINT(IDC_FTP_STOP_BUTTON), UINT(IDC_FTP_DOWNLOAD_BUTTON),
                     UINT(IDC_FTP_UPLOAD_BUTTON)})
        if (CWnd* pWnd = GetDlgItem(int(nID))) {
            // Only the top changes, so the horizontal places from the template and the widths set
            // by SizeToContent stay.
            const CRect rc = rectOf(pWnd);
            pWnd->MoveWindow(rc.left, rowTop, rc.Width(), rc.Height());
        }
    // Read after the row has moved, because everything below hangs from the Stop button's new
    // bottom edge.
    const CRect stop = rectOf(pStop);
    const CRect remote = rectOf(pRemoteLabel);
    pRemoteLabel->MoveWindow(remote.left, stop.bottom + my, std::max(0, cx - mx - remote.left), remote.Height());
    const int remoteBottom = stop.bottom + my + remote.Height();
    // Leaves one gap above and one below. With cy 600, remoteBottom 340 and my 6, the list starts
    // at 346, is 248 high and ends at 594. The lower bound of 0 covers a window too small for it.
    m_lists[1].MoveWindow(mx, remoteBottom + my, std::max(0, cx - 2 * mx), std::max(0, cy - remoteBottom - 2 * my));
}

// Index 0 is the local list and 1 the remote one throughout. The cast lets const methods hand out
// a list that can be changed.
CColumnList* CFTPView::GetLocalList() const { return const_cast<CColumnList*>(&m_lists[0]); }
CColumnList* CFTPView::GetRemoteList() const { return const_cast<CColumnList*>(&m_lists[1]); }

// Removes only the rows; the entries stay with the array that holds them.
void CFTPView::ClearList(CColumnList* pList)
{
    if (!pList || !pList->m_hWnd)
        return;
    pList->DeleteAllRows();
}

// The parent row is selected too, which does no harm: JobFromSelection passes over it.
void CFTPView::SelectAllRows(CColumnList* pList)
{
    if (!pList || !pList->m_hWnd)
        return;
    for (int i = 0; i < pList->GetRowCount(); ++i)
        pList->SetRowSelected(i, TRUE);
}

namespace {
// Adds rows for the entries from nFrom up to, but not including, nTo, stopping at the array's end.
// The arrays must hold CFtpDirEntry objects, since the cast is not checked.
void AddEntryRows(CColumnList& list, CObArray& entries, BOOL bDirectories, int nFrom = 0, int nTo = INT_MAX)
{
    for (int i = nFrom; i < entries.GetSize() && i < nTo; ++i) {
        auto* pEntry = static_cast<CFtpDirEntry*>(entries[i]);
        CString strDate, strTime, strAttributes;
        pEntry->GetDateTimeText(strDate, strTime);
        pEntry->GetAttributeText(strAttributes);
        const CString strSize = bDirectories ? CString() : CFtpDirEntry::FormatSize(pEntry->m_nSize);
        // The row borrows the entry's pointer, so the entry must live until the row is deleted.
        const int nRow = list.AddRow({pEntry->m_strName, strSize, strDate, strTime, strAttributes},
                                     reinterpret_cast<DWORD_PTR>(pEntry));
        list.SetRowPicture(nRow, bDirectories ? IDB_FOLDER_CLOSED : IDB_FTP_FILE);
    }
}

// Sorts the arrays themselves, so rows and entries stand in the same order. The parent row is
// added apart from the sorting, always at row 0; its data of 0 tells it from an entry.
void FillList(CColumnList& list, CObArray& dirs, CObArray& files, int nSortKey, BOOL bEntries)
{
    list.DeleteAllRows();
    if (!bEntries)
        return;
    const int nParent = list.AddRow({"", "", "", "", ""}, 0);
    list.SetRowPicture(nParent, IDB_FTP_PARENT);
    SortEntries(dirs, nSortKey);
    SortEntries(files, nSortKey);
    AddEntryRows(list, dirs, TRUE);
    AddEntryRows(list, files, FALSE);
}
}  // namespace

void CFTPView::FillLocalList()
{
    SetDlgItemText(IDC_FTP_LOCAL_LABEL, Engine().GetLocalDirectory());
    if (m_lists[0].m_hWnd)
        FillList(m_lists[0], m_localDirectories, m_localFiles, GetDocument()->GetSortKey(), TRUE);
}

// Starts a new fill of the remote list. Without a connection the list stays empty, without even a
// parent row.
void CFTPView::FillRemoteList()
{
    // The new number comes before anything else, so a message still waiting from an earlier fill
    // no longer matches and cannot add rows to this one.
    ++m_nRemoteFill;
    m_nRemoteFillNext = 0;
    if (!m_lists[1].m_hWnd)
        return;
    CColumnList& list = m_lists[1];
    list.DeleteAllRows();
    if (!Engine().IsConnected())
        return;
    const int nParent = list.AddRow({"", "", "", "", ""}, 0);
    list.SetRowPicture(nParent, IDB_FTP_PARENT);
    // The engine's own arrays are sorted. Later turns find their entries by index, and a tree copy
    // or delete takes them in this order, so changing the order calls for a new fill.
    SortEntries(Engine().GetRemoteDirectories(), GetDocument()->GetSortKey());
    SortEntries(Engine().GetRemoteFiles(), GetDocument()->GetSortKey());
    // A tree copy or delete selects the whole list at once: it is filled
    // whole; any other listing shows in turns.
    const FtpTransferState state = Engine().GetState();
    const BOOL bWhole = state == FtpTransferState::downloading || state == FtpTransferState::deleting;
    AddRemoteRows(bWhole ? INT_MAX : kRowsPerTurn);
}

// Counts directories and files as one sequence and adds up to nMost from m_nRemoteFillNext on.
// With 30 directories, 100 files, a start at 20 and nMost 50, nTo is 70: directories 20 to 29 are
// added, then files 0 to 39. The next turn starts at 70, which is file 40.
void CFTPView::AddRemoteRows(int nMost)
{
    CColumnList& list = m_lists[1];
    CObArray& dirs = Engine().GetRemoteDirectories();
    CObArray& files = Engine().GetRemoteFiles();
    const int nDirs = int(dirs.GetSize());
    const int nAll = nDirs + int(files.GetSize());
    const int nFrom = m_nRemoteFillNext;
    // Added in 64 bits because nMost may be INT_MAX, and any start above 0 would overflow an int.
    const int nTo = int(std::min<int64_t>(int64_t(nFrom) + nMost, nAll));
    if (nFrom < nDirs)
        AddEntryRows(list, dirs, TRUE, nFrom, std::min(nTo, nDirs));
    if (nTo > nDirs)
        AddEntryRows(list, files, FALSE, std::max(nFrom, nDirs) - nDirs, nTo - nDirs);
    m_nRemoteFillNext = nTo;
    // Posted rather than called, so the window handles other messages between turns. The fill's
    // number travels with it for OnFillMore to compare.
    if (nTo < nAll)
        PostMessage(WM_FTP_FILLMORE, m_nRemoteFill, 0);
}

// A turn of an older fill, or one that arrives after the connection ended, adds nothing and posts
// nothing, which ends that chain.
LRESULT CFTPView::OnFillMore(WPARAM wParam, LPARAM)
{
    if (wParam == m_nRemoteFill && m_lists[1].m_hWnd && Engine().IsConnected())
        AddRemoteRows(kRowsPerTurn);
    return 0;
}

// The key goes to the document first, as both fills read it from there.
void CFTPView::Sort(int nKey)
{
    GetDocument()->SetSortKey(nKey);
    CWaitCursor wait;
    FillRemoteList();
    FillLocalList();
}

void CFTPView::OnSortByName() { Sort(FTP_SORT_NAME); }
void CFTPView::OnSortByExtension() { Sort(FTP_SORT_EXTENSION); }
void CFTPView::OnSortByDate() { Sort(FTP_SORT_DATE); }
void CFTPView::OnSortBySize() { Sort(FTP_SORT_SIZE); }

void CFTPView::EnableButton(UINT nID, BOOL bEnable)
{
    if (CWnd* pButton = GetDlgItem(int(nID)))
        pButton->EnableWindow(bEnable);
}

// While a connection is busy the buttons keep their state, and the state hint at the end brings
// them up to date. Stop has its own hint during a transfer and is switched off here.
void CFTPView::UpdateButtons()
{
    if (Engine().GetConnection() && Engine().IsBusy())
        return;
    const BOOL bConnection = Engine().GetConnection() != nullptr;
    EnableButton(IDC_FTP_CONNECT_BUTTON, !bConnection);
    EnableButton(IDC_FTP_DISCONNECT_BUTTON, bConnection);
    EnableButton(IDC_FTP_DOWNLOAD_BUTTON, bConnection);
    EnableButton(IDC_FTP_UPLOAD_BUTTON, bConnection);
    EnableButton(IDC_FTP_STOP_BUTTON, FALSE);
}

// The first line follows the connection: "Disconnect" while there is one, else "Not connected". A
// text that is not in the box gives -1, which leaves nothing selected.
void CFTPView::FillSitesBox(LPCTSTR lpszSelect)
{
    auto* pBox = static_cast<CComboBox*>(GetDlgItem(IDC_FTP_SITES_BOX));
    if (!pBox)
        return;
    pBox->ResetContent();
    pBox->AddString(Engine().GetConnection() ? "Disconnect" : "Not connected");
    if (CFTPDoc* pDoc = GetDocument())
        for (int i = 0; i < pDoc->GetConnectionCount(); ++i)
            pBox->AddString(pDoc->GetConnection(i)->GetName());
    const int nAt = pBox->FindStringExact(-1, lpszSelect ? lpszSelect : "");
    pBox->SetCurSel(nAt);
}

// Null has two meanings, which pRow tells apart: -1 for no current row, 0 for the parent row,
// whose data is null.
CFtpDirEntry* CFTPView::GetCurrentEntry(CColumnList* pList, int* pRow) const
{
    const int nRow = pList && pList->m_hWnd ? pList->GetCurrentRow() : -1;
    if (pRow)
        *pRow = nRow;
    if (nRow < 0)
        return nullptr;
    return reinterpret_cast<CFtpDirEntry*>(pList->GetRowData(nRow));
}

BOOL CFTPView::IsOnlyParentSelected(CColumnList* pList) const
{
    std::vector<int> rows;
    pList->GetSelectedRows(rows);
    // Row 0 is the parent row in both lists, as each fill adds it first.
    return rows.size() == 1 && pList->GetCurrentRow() == 0;
}

// ---- what the transfer engine shows ----

void CFTPView::SetStatusText(const char* pszText)
{
    // The window is ready for the next transfer while the received files
    // are checked, but says what it is still doing until the check is over.
    if (!m_checkingTexts.empty() && pszText && std::strcmp(pszText, kTransferReady) == 0)
        pszText = m_checkingTexts.front();
    // Other texts pass unchanged, so the progress of a new transfer shows even while a check runs.
    if (IFtpFrameStatus* pFrame = GetFrameStatus())
        pFrame->SetStatusText(pszText);
}

void CFTPView::SetProgress(int nRange, int nPosition)
{
    if (IFtpFrameStatus* pFrame = GetFrameStatus())
        pFrame->SetProgress(nRange, nPosition);
}

// Hints that carry a value do nothing without a CFtpHint; a stop hint without one switches the
// button off. Hints not known here go to the base class.
void CFTPView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHintObject)
{
    auto* pHint = dynamic_cast<CFtpHint*>(pHintObject);
    switch (lHint) {
    case FTP_HINT_STATUS:
        if (pHint)
            SetStatusText(pHint->m_strText);
        break;
    case FTP_HINT_PROGRESS:
        if (pHint)
            SetProgress(pHint->m_nRange, pHint->m_nPosition);
        break;
    case FTP_HINT_STOP: EnableButton(IDC_FTP_STOP_BUTTON, pHint && pHint->m_bOn); break;
    case FTP_HINT_STATE:
        UpdateButtons();
        // A copy that ended has its files checked, once its end is shown.
        if (!m_receivedFiles.empty() && Engine().GetState() != FtpTransferState::downloading)
            PostMessage(WM_FTP_CHECKRECEIVED);
        break;
    case FTP_HINT_LIST_CLEARED:
        ++m_nRemoteFill;  // a fill still in turns ends
        // This comes before the engine deletes the entries, the last moment at which the rows'
        // pointers are good.
        ClearList(GetRemoteList());
        break;
    case FTP_HINT_LIST_READY: {
        // Filled before the selection below, which covers only rows that exist; for a tree copy or
        // delete the fill is whole.
        FillRemoteList();
        // A tree copy or delete takes the whole directory: it shows so.
        const FtpTransferState state = Engine().GetState();
        if (state == FtpTransferState::downloading || state == FtpTransferState::deleting)
            SelectAllRows(GetRemoteList());
        break;
    }
    case FTP_HINT_REMOTE_DIR:
        if (pHint)
            SetDlgItemText(IDC_FTP_REMOTE_LABEL, pHint->m_strText);
        break;
    case FTP_HINT_LOCAL_DIR:
        // The directory is read again before the selection, so an upload of all of it also shows
        // entries that are new.
        ReadLocalDirectory();
        if (pHint && pHint->m_bOn)
            SelectAllRows(GetLocalList());
        break;
    case FTP_HINT_RECEIVED:
        // m_strAnswer works both ways: it brings the text to show when ready and takes back the
        // one to show now.
        if (pHint)
            pHint->m_strAnswer = ScanDownloadedFile(pHint->m_strText, pHint->m_strAnswer);
        break;
    case FTP_HINT_RESET:
        SetDlgItemText(IDC_FTP_REMOTE_LABEL, "");
        FillSitesBox("Not connected");
        SetStatusText(kTransferReady);
        if (!m_receivedFiles.empty())
            PostMessage(WM_FTP_CHECKRECEIVED);
        break;
    case FTP_HINT_STOPPED:
        if (CColumnList* pList = GetRemoteList(); pList->m_hWnd && pList->GetCurrentRow() >= 0)
            pList->SetCurrentRow(pList->GetCurrentRow());
        break;
    case FTP_HINT_SITES: {
        // The list changed (read, or a site added from a page): the box
        // keeps the site it shows, the connected one while connected.
        CString strShown = "Not connected";
        // The shown site is read before FillSitesBox empties the box. With nothing selected, "Not
        // connected" is looked for.
        if (auto* pBox = static_cast<CComboBox*>(GetDlgItem(IDC_FTP_SITES_BOX)); pBox && pBox->GetCurSel() >= 0)
            pBox->GetLBText(pBox->GetCurSel(), strShown);
        FillSitesBox(strShown);
        break;
    }
    default: CFormView::OnUpdate(pSender, lHint, pHintObject); break;
    }
}

namespace {
// A job of the list's selected rows, in list order: directories to enter
// and files; a link is a leaf, copied or deleted as itself, never entered.
// bDirectory is set when a directory is among them. The site's items are
// queued by the names the server knows them by.
CTransferJob* JobFromSelection(CColumnList* pList, BOOL bServerNames, BOOL& bDirectory)
{
    // The caller starts bDirectory at 0, since it is only ever set here. The job returned belongs
    // to the caller until PushJob hands it to the engine.
    std::vector<int> rows;
    pList->GetSelectedRows(rows);
    // Sorted here so that the job's order does not depend on the order in which the list reports
    // its selection.
    std::sort(rows.begin(), rows.end());
    auto* pJob = new CTransferJob;
    for (int nRow : rows) {
        auto* pEntry = reinterpret_cast<CFtpDirEntry*>(pList->GetRowData(nRow));
        // Passes over the parent row, which has no entry, and rows without a name.
        if (!pEntry || pList->GetRowText(nRow, 0).IsEmpty())
            continue;
        const CString& strName = bServerNames ? pEntry->m_strServerName : pEntry->m_strName;
        if (pEntry->IsDirectory() && !pEntry->IsLink()) {
            pJob->m_directories.AddTail(strName);
            bDirectory = 1;
        } else {
            pJob->m_files.AddTail(strName);
            // Kept under the same name as in m_files, so that the two can be matched.
            if (pEntry->IsLink())
                pJob->m_links.insert(strName);
        }
    }
    return pJob;
}
}  // namespace

// The directory flag is not passed on: it matters only to a download, which reads its start
// directory again at the end.
void CFTPView::QueueLocalSelection()
{
    BOOL bDirectory = 0;
    Engine().PushJob(JobFromSelection(GetLocalList(), FALSE, bDirectory), FALSE);
}

void CFTPView::QueueRemoteSelection()
{
    BOOL bDirectory = 0;
    // Built in a statement of its own: within one call the order of arguments is not fixed, and
    // bDirectory could be read before it was set.
    CTransferJob* pJob = JobFromSelection(GetRemoteList(), TRUE, bDirectory);
    Engine().PushJob(pJob, bDirectory);
}

// Notes the file and returns the status text to show: the ready text while a copy goes on, else
// that of the check just started.
CString CFTPView::ScanDownloadedFile(const CString& strPath, const CString& strReady)
{
    m_receivedFiles.push_back(strPath);
    // A copy of many goes on; its files are checked together at its end.
    if (Engine().GetState() == FtpTransferState::downloading)
        return strReady;
    CheckReceivedFiles();
    return m_checkingTexts.empty() ? strReady : m_checkingTexts.back();
}

// Starts one check for all files gathered so far. Three files read "Checking 3 files for
// viruses...", a single one is given by its path.
void CFTPView::CheckReceivedFiles()
{
    if (m_receivedFiles.empty())
        return;
    // The files of a copied tree are checked together: the text gives their
    // count where it would give the file.
    CString strFiles = m_receivedFiles[0];
    if (m_receivedFiles.size() > 1)
        strFiles.Format("%d files", int(m_receivedFiles.size()));
    CString strChecking;
    strChecking.Format("Checking %s for viruses...", (const char*)strFiles);
    // Noted before the scan is asked for, so the message of its end finds a text to remove. Each
    // check adds one text and each end takes one away.
    m_checkingTexts.push_back(strChecking);
    SetStatusText(strChecking);
    const std::vector<CString> files = std::move(m_receivedFiles);
    // Emptied before the scan starts, so no file is handed over twice and one that arrives later
    // begins a new batch.
    m_receivedFiles.clear();
    BrowserServices().ScanFilesForViruses(files, m_hWnd, WM_FTP_VIRUSCHECKED);
}

// The state is asked again because time passed since the message was posted. A second message
// finds no files left and does nothing.
LRESULT CFTPView::OnCheckReceived(WPARAM, LPARAM)
{
    // A new copy that began meanwhile takes these files along to its end.
    if (Engine().GetState() != FtpTransferState::downloading)
        CheckReceivedFiles();
    return 0;
}

// Takes the oldest text, as checks are expected to end in the order they began. A message without
// a check noted is ignored.
LRESULT CFTPView::OnVirusChecked(WPARAM, LPARAM)
{
    if (m_checkingTexts.empty())
        return 0;
    const CString strChecking = m_checkingTexts.front();
    m_checkingTexts.pop_front();
    // A check still running says so in its place.
    IFtpFrameStatus* pFrame = GetFrameStatus();
    // The status changes only if it still shows this check, so another text stays. With checks A
    // and B running and A shown, A's end asks for the ready text, and SetStatusText puts B's in
    // its place.
    if (pFrame && pFrame->GetStatusText() == strChecking)
        SetStatusText(kTransferReady);
    return 0;
}
