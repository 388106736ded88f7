/*
 * Runs the Telnet window around its view: a tool bar with a box of hosts, a status bar, and the
 * questions asked before a session is replaced or the window closed. The box's rows carry pointers
 * to records owned by the document, so the box must be refilled whenever the list changes, before
 * a row is used again. Choosing a row, or a request from a page, ends in the view's
 * OpenConnection. The window's placement is saved on closing and used when it is next activated,
 * and the application's record of the window is cleared when it is destroyed.
 */
#include "telnet/telnetframe.h"

#include "telnet/telnetdoc.h"
#include "telnet/telnetview.h"

#include "core/alerts.h"
#include "core/appservices.h"
#include "core/generaldata.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/screen.h"
#include "resources/bitmaps.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include <iterator>

IMPLEMENT_DYNCREATE(CTelnetFrame, CFrameWnd)

namespace {
// Position of the host box in kToolButtons, where a separator holds its place; the two must be
// changed together.
constexpr int kHostBoxIndex = 1;
constexpr UINT kStatusIndicators[] = {0};  // the message pane only

// Separators are 0; the host box and the narrow gap after it are widened below.
const UINT kToolButtons[] = {
    0, 0, 0, ID_TELNET_CONNECT, ID_TELNET_DISCONNECT, 0, ID_TELNET_COPY, ID_TELNET_PASTE, 0, ID_TELNET_PREFERENCES};
}

BEGIN_MESSAGE_MAP(CTelnetFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_TELNET_CLOSE, OnCloseCommand)
    ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
    ON_CBN_SELCHANGE(IDC_TELNET_HOST_BOX, OnHostChosen)
END_MESSAGE_MAP()

CTelnetFrame::CTelnetFrame() = default;
CTelnetFrame::~CTelnetFrame() = default;

int CTelnetFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    // Returning -1 makes Windows give up creating the window. A host box that cannot be created is
    // tolerated instead, which is why the methods that fill it test its handle first.
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY))
        return -1;
    if (g_pApp && g_pApp->GetUserPreferences()->m_general.m_bToolbarText) {
        m_wndToolBar.SetSizes(CSize(38, 36), CSize(32, 30));
        m_wndToolBar.LoadBitmap(IDB_TELNET_TOOLBAR_TEXT);
    } else {
        m_wndToolBar.LoadBitmap(IDR_TELNET);
    }
    m_wndToolBar.SetButtons(kToolButtons, int(std::size(kToolButtons)));
    // For a separator the last argument is its width in pixels: 200 for the box, matching the
    // width it is created with, and 12 for the gap. This has to follow SetButtons, which sets up
    // the entries being changed.
    m_wndToolBar.SetButtonInfo(kHostBoxIndex, IDC_TELNET_HOST_BOX, TBBS_SEPARATOR, 200);
    m_wndToolBar.SetButtonInfo(kHostBoxIndex + 1, 0, TBBS_SEPARATOR, 12);
    // The list drops 100 pixels below the button row.
    if (m_wndHostBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 200, 122), this,
                            IDC_TELNET_HOST_BOX))
        m_wndToolBar.AttachControl(kHostBoxIndex, &m_wndHostBox);
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kStatusIndicators, 1))
        return -1;
    return 0;
}

// The active document may be missing or of another class, so the view's own document is the
// fallback. The result is null when there is no view either, and callers must check.
CTelnetDoc* CTelnetFrame::GetTelnetDoc()
{
    if (auto* pDoc = dynamic_cast<CTelnetDoc*>(GetActiveDocument()))
        return pDoc;
    return m_pView ? m_pView->GetDocument() : nullptr;
}

void CTelnetFrame::FillHostBox(CTelnetConnection* pHost)
{
    if (!m_wndHostBox.m_hWnd)
        return;
    m_wndHostBox.ResetContent();
    CTelnetDoc* pDoc = GetTelnetDoc();
    if (!pDoc)
        return;
    // With no host given, row 0 is selected. Otherwise the search starts at -1 and the first row
    // with the same name wins, so of two hosts with one name the upper is shown. No match, or an
    // empty list, leaves the box without a selection.
    int nSelect = pHost ? -1 : 0;
    for (int i = 0; i < pDoc->GetConnectionCount(); ++i) {
        CTelnetConnection* pEntry = pDoc->GetConnection(i);
        const int nRow = m_wndHostBox.AddString(pEntry->GetName());
        m_wndHostBox.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pEntry));
        if (pHost && nSelect < 0 && pEntry->GetName() == pHost->GetName())
            nSelect = nRow;
    }
    if (pDoc->GetConnectionCount() > 0 && nSelect >= 0)
        m_wndHostBox.SetCurSel(nSelect);
    else
        m_wndHostBox.SetCurSel(-1);
}

void CTelnetFrame::RefillHostBox()
{
    if (!m_wndHostBox.m_hWnd)
        return;
    const int nRow = m_wndHostBox.GetCurSel();
    // The stored pointer is only compared as a number with the records still in the list. Reading
    // through it could touch a host that has just been deleted.
    const DWORD_PTR shown = nRow >= 0 ? m_wndHostBox.GetItemData(nRow) : 0;
    // Only a record still in the list is looked at: one just removed is gone.
    CTelnetConnection* pChosen = nullptr;
    if (CTelnetDoc* pDoc = GetTelnetDoc())
        for (int i = 0; shown && !pChosen && i < pDoc->GetConnectionCount(); ++i)
            if (reinterpret_cast<DWORD_PTR>(pDoc->GetConnection(i)) == shown)
                pChosen = pDoc->GetConnection(i);
    FillHostBox(pChosen);
    // FillHostBox takes null to mean the first row. Here null means the shown host is gone, so
    // that selection is undone rather than displaying a host nobody chose.
    if (!pChosen)
        m_wndHostBox.SetCurSel(-1);
}

void CTelnetFrame::OnHostChosen()
{
    const int nRow = m_wndHostBox.GetCurSel();
    if (nRow < 0 || !m_pView)
        return;
    auto* pHost = reinterpret_cast<CTelnetConnection*>(m_wndHostBox.GetItemData(nRow));
    if (!pHost)
        return;
    // Focus moves before the question, so typing goes to the terminal again whatever the answer.
    m_pView->SetFocus();
    CTelnetDoc* pDoc = GetTelnetDoc();
    TAsyncTelnetSocket* pSocket = pDoc ? pDoc->GetSocket() : nullptr;
    // Only an established connection is worth a question; an attempt still under way is replaced
    // without asking.
    if (pSocket && pSocket->m_bTelnetConnected &&
        VelnaroMessageBox(m_hWnd, "You are already connected. Disconnect?", "Telnet", MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return;
    m_pView->OpenConnection(pHost);
}

void CTelnetFrame::OpenBrowserConnection(const char* pszHost, int nPort)
{
    if (!m_pView || !pszHost || !*pszHost)
        return;
    // An address on a page could start a clear-text session nobody meant:
    // the user says yes first, and the host does not join the list.
    CString strQuestion;
    strQuestion.Format("Open a Telnet session to %s, port %d?", pszHost, nPort);
    if (VelnaroMessageBox(m_hWnd, strQuestion, "Telnet", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CTelnetDoc* pDoc = GetTelnetDoc();
    if (pDoc && pDoc->IsSessionOpen() &&
        VelnaroMessageBox(m_hWnd, "You are already connected. Disconnect?", "Telnet", MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return;
    // The address doubles as the name. As the record never joins the document's list, the frame
    // has to own it while the session refers to it.
    auto pHost = std::make_unique<CTelnetConnection>(pszHost, pszHost, "Browser Added Connection", 0, 0, 0, 0, 0,
                                                     CTelnetConnection::DefaultFont(), 0xFFFFFF, nPort);
    m_pView->OpenConnection(pHost.get());
    // The previous record may still be the session's host until now.
    m_pBrowserHost = std::move(pHost);
}

void CTelnetFrame::ActivateFrame(int nCmdShow)
{
    WINDOWPLACEMENT wp{};
    // This is worked out before the flag is set and before the saved placement is taken. Later
    // activations find m_bPlaced set, so a size the user has chosen meanwhile is left alone.
    const BOOL bFirst = !m_bPlaced && !(g_pApp && g_pApp->GetSavedPlacement("CTelnetFrame", wp));
    m_bPlaced = TRUE;
    CFrameWnd::ActivateFrame(g_pApp ? g_pApp->TakeSavedPlacement(this, "CTelnetFrame", nCmdShow) : nCmdShow);
    // With no placement of the user's, the window shows a VT100's screen;
    // laid out once shown, so its view's size is known.
    if (bFirst)
        SizeToTerminal(CTelnetTerminal::kDefaultColumns, CTelnetTerminal::kDefaultRows);
}

void CTelnetFrame::SizeToTerminal(int nColumns, int nRows)
{
    if (!m_pView || !m_pView->m_hWnd)
        return;
    CRect rcFrame, rcView;
    GetClientRect(&rcFrame);
    m_pView->GetClientRect(&rcView);
    const CSize cell = m_pView->GetCellSize();
    const int cx = nColumns * cell.cx + GetSystemMetrics(SM_CXVSCROLL), cy = nRows * cell.cy;
    SetWindowPos(nullptr, 0, 0, rcFrame.Width() + cx - rcView.Width(), rcFrame.Height() + cy - rcView.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTelnetFrame::OnSetFocus(CWnd* pOldWnd)
{
    if (g_pMainFrame)
        g_pMainFrame->SetHelpContext(IDR_TELNET);
    CFrameWnd::OnSetFocus(pOldWnd);
}

void CTelnetFrame::OnClose()
{
    CTelnetDoc* pDoc = GetTelnetDoc();
    // The window's own question, whichever window has the focus: a close
    // asked while it is up waits for the answer.
    if (pDoc && pDoc->IsSessionOpen() &&
        AskInWindow(this, "You are still connected. Disconnect?", MB_YESNO | MB_ICONQUESTION, "Telnet") != IDYES)
        return;
    WINDOWPLACEMENT wp{};
    // Windows expects the structure's length to be filled in before the call.
    wp.length = sizeof wp;
    if (g_pApp && GetWindowPlacement(&wp))
        g_pApp->SavePlacement("CTelnetFrame", wp);
    // The base class comes last because it may destroy the window, after which there is no
    // placement left to read.
    CFrameWnd::OnClose();
}

// Going through WM_CLOSE gives the command the same question and saving as the window's close
// button.
void CTelnetFrame::OnCloseCommand() { SendMessage(WM_CLOSE); }

void CTelnetFrame::OnHelpTopics()
{
    // The test against this window stops the command from being posted back to this same handler
    // without end.
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain != this)
        pMain->PostMessage(WM_COMMAND, ID_HELP_TOPICS, 0);
}

void CTelnetFrame::PostNcDestroy()
{
    // Only the registered frame clears the entry, so a newer Telnet window keeps its own. In MFC
    // the base call deletes the frame, so nothing may follow it.
    if (g_pApp && g_pApp->GetToolFrame(CVelnaroApp::toolTelnet) == this)
        g_pApp->SetToolWindow(CVelnaroApp::toolTelnet, nullptr, nullptr);
    CFrameWnd::PostNcDestroy();
}
