/*
 * Runs the frame window around a message, for reading or composing, in mail or news. The resource
 * ID given to LoadFrame decides the kind: it picks the tool bar, and for news reading it splits
 * the client area into a message view above and an HTML pane below. Commands are handled here,
 * passed to the main frame, or sent on to one of those views. The pane's document is a global that
 * has to be renewed before the news reading window is created. Placement is restored on first
 * activation and saved from then on.
 */
#include "mail/msgframe.h"

#include "core/rights.h"
#include "mail/composeview.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/readview.h"

#include "browser/htmldocument.h"
#include "browser/htmlview.h"
#include "core/appservices.h"
#include "core/mainfrm.h"
#include "core/ratedlgs.h"
#include "core/velnaroapp.h"
#include "platform/ui/afxres.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resource.h"
#include "platform/ui/view.h"
#include "resources/bitmaps.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"

IMPLEMENT_DYNCREATE(CMailMsgDoc, CDocument)
IMPLEMENT_DYNCREATE(CMailBodyFrame, CFrameWnd)

namespace {
// The document the news reading window's HTML pane shows; made anew with
// each news reading window.
CHtmlDocument* g_pNewsArticleDoc = nullptr;
}  // namespace

CHtmlDocument* NewsArticleDocument() { return g_pNewsArticleDoc; }

// Call this before a news reading frame is loaded, because OnCreateClient hands the current
// document to the HTML pane. The previous document is deleted, so a pointer got earlier from
// NewsArticleDocument is no longer valid.
void RenewNewsArticleDocument()
{
    delete g_pNewsArticleDoc;
    g_pNewsArticleDoc = new CHtmlDocument;
    // A document with this flag set deletes itself when its last view goes. Cleared, it outlives
    // the window, and the delete at the next renewal is the one that frees it.
    g_pNewsArticleDoc->m_bAutoDelete = FALSE;
}

void ForgetMessageFrame(CFrameWnd* pFrame)
{
    if (!g_pApp || !pFrame)
        return;
    // Slots are matched by frame pointer, so a slot that already holds another window is left
    // alone.
    for (CVelnaroApp::ToolSlot slot : {CVelnaroApp::toolMailRead, CVelnaroApp::toolMailCompose,
                                       CVelnaroApp::toolNewsRead, CVelnaroApp::toolNewsCompose})
        if (g_pApp->GetToolFrame(slot) == pFrame)
            g_pApp->SetToolWindow(slot, nullptr, nullptr);
}

namespace {
// One name serves all kinds of message window, so they share a single saved placement and the
// window moved or sized last sets it.
constexpr char kPlacementName[] = "CMailBodyFrame";

// The tool-bar pictures of each kind: the small strip and the labelled one.
struct ToolBarPictures {
    UINT nID, nSmall, nText;
};
// LoadFrame looks up the row by the frame's resource ID; a new kind of window needs a row here, or
// its tool bar gets neither pictures nor buttons.
constexpr ToolBarPictures kPictures[] = {{IDR_MAILREAD, IDB_MSGREAD_TOOLBAR, IDB_MSGREAD_TOOLBAR_TEXT},
                                         {IDR_MAILCOMPOSE, IDB_MSGCOMPOSE_TOOLBAR, IDB_MSGCOMPOSE_TOOLBAR_TEXT},
                                         {IDR_MAILCOMPOSE2, IDB_NEWSCOMPOSE_TOOLBAR, IDB_NEWSCOMPOSE_TOOLBAR_TEXT},
                                         {IDR_MAILREAD2, IDB_NEWSREAD_TOOLBAR, IDB_NEWSREAD_TOOLBAR_TEXT}};

// The selected text of the focused edit control, for the searches.
CString FocusedSelection()
{
    // When the focus is on something other than an edit control, the cast gives null and the
    // searches start with an empty text.
    auto* pEdit = dynamic_cast<CEdit*>(CWnd::GetFocus());
    if (!pEdit)
        return CString();
    int nStart = 0, nEnd = 0;
    pEdit->GetSel(nStart, nEnd);
    CString strText;
    pEdit->GetWindowText(strText);
    // No selection, or one that does not fit the text, counts as empty. In "read mail" a selection
    // from 5 to 9 passes and Mid(5, 4) gives "mail".
    if (nEnd <= nStart || nStart < 0 || nEnd > strText.GetLength())
        return CString();
    return strText.Mid(nStart, nEnd - nStart);
}
}  // namespace

// ---- the splitter ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CFixedSplitterWnd, CSplitterWnd)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CFixedSplitterWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CFixedSplitterWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CFixedSplitterWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CFixedSplitterWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }

// Whichever pane is asked for, the top one is made active; in the news reading window that is the
// message view.
void CFixedSplitterWnd::SetActivePane(int, int, CWnd*) { CSplitterWnd::SetActivePane(0, 0, nullptr); }

// ---- the frame -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMailBodyFrame, CFrameWnd)
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_CLOSE()
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
    ON_COMMAND(ID_SEARCH_INTERNET, OnSearchInternet)
    ON_COMMAND(ID_MSG_SEARCH_INTERNET_TEXT, OnSearchInternet)
    ON_COMMAND(ID_MSG_SEARCH_INTERNET_POPUP, OnSearchInternet)
    ON_COMMAND(ID_SEARCH_DICTIONARY, OnDictionary)
    ON_COMMAND(ID_MSG_DICTIONARY_TEXT, OnDictionary)
    ON_COMMAND(ID_MSG_DICTIONARY_POPUP, OnDictionary)
    ON_COMMAND(ID_SEARCH_ENCYCLOPEDIA, OnEncyclopedia)
    ON_COMMAND(ID_MSG_ENCYCLOPEDIA_TEXT, OnEncyclopedia)
    ON_COMMAND(ID_MSG_ENCYCLOPEDIA_POPUP, OnEncyclopedia)
    ON_COMMAND(ID_OPEN_BROWSER, OnOpenBrowser)
    ON_COMMAND(ID_MSG_OPEN_BROWSER_POPUP, OnOpenBrowser)
    ON_COMMAND(ID_MSG_ABOUT, OnAbout)
    ON_COMMAND(ID_MSG_COMPOSE_MAIL, OnComposeMail)
    ON_COMMAND(ID_MSG_COMPOSE_MAIL_IMAGE, OnComposeMail)
    ON_COMMAND(ID_MSG_COMPOSE_MAIL_TEXT, OnComposeMail)
    ON_COMMAND(ID_MSG_RATE, OnRate)
    ON_COMMAND(ID_MSG_SAVE_ATTACHMENTS_POPUP, OnSaveAttachments)
    ON_COMMAND(ID_RATE_SITE, OnRate)
    ON_COMMAND(ID_MSG_SELECT_ALL_POPUP, OnSelectAll)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_MSG_COPY_SELECTION, OnCopySelection)
    ON_COMMAND(ID_MSG_PANE_COMMAND, OnPaneCommand)
    // Commands that stay enabled in every message window and do nothing
    // where the view has no handler of its own.
    ON_COMMAND(ID_MSG_SEND_MAIL, OnNothing)
    ON_COMMAND(ID_FILE_PRINT, OnNothing)
    ON_COMMAND(ID_MSG_ADDRESS_BOOK, OnNothing)
    ON_COMMAND(ID_EDIT_PASTE, OnNothing)
    ON_COMMAND(ID_EDIT_COPY, OnNothing)
    ON_COMMAND(ID_EDIT_CUT, OnNothing)
    ON_COMMAND(ID_MSG_NEW, OnNothing)
    ON_COMMAND(ID_MSG_CLOSE, OnNothing)
    ON_COMMAND(ID_MSG_DELETE, OnNothing)
    ON_COMMAND(ID_MSG_SEND, OnNothing)
    ON_COMMAND(ID_MSG_ADD_ATTACHMENTS, OnNothing)
    ON_COMMAND(ID_AB_NEW_INDIVIDUAL, OnNothing)
    ON_COMMAND(ID_AB_NEW_GROUP, OnNothing)
    ON_UPDATE_COMMAND_UI(ID_MSG_TO_FILE, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_MSG_TO_LIBRARY, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_MSG_TO_NEWS_MONITOR, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_MSG_NEXT, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(ID_MSG_RATE, OnUpdateRate)
    ON_UPDATE_COMMAND_UI(ID_RATE_SITE, OnUpdateRate)
END_MESSAGE_MAP()

CMailBodyFrame::CMailBodyFrame() = default;
CMailBodyFrame::~CMailBodyFrame() = default;

BOOL CMailBodyFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDResource = nIDResource;
    // Must be set before the base LoadFrame, which creates the window and so calls OnCreateClient,
    // where the flag is read.
    m_bSplit = nIDResource == IDR_MAILREAD2;
    const BOOL bResult = CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
    if (bResult != TRUE)
        return bResult;
    // A tool bar that cannot be created does not fail the frame: the result is still success and
    // the window comes up without one.
    if (!m_wndToolBar.Create(this, WS_CHILD | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, IDR_MAILREAD))
        return bResult;
    const BOOL bText = g_pApp && g_pApp->GetUserPreferences()->m_general.m_bToolbarText;
    for (const ToolBarPictures& p : kPictures) {
        if (p.nID != nIDResource)
            continue;
        // Button size first, then picture size, with 7 pixels more each way for the button's
        // edges. The sizes are set before the larger pictures are loaded.
        if (bText)
            m_wndToolBar.SetSizes(CSize(39, 37), CSize(32, 30));
        m_wndToolBar.LoadBitmap(bText ? p.nText : p.nSmall);
        if (const std::vector<UINT>* pButtons = FindToolBarResource(nIDResource))
            m_wndToolBar.SetButtons(pButtons->data(), int(pButtons->size()));
    }
    m_wndToolBar.ShowWindow(SW_SHOW);
    // The base class laid out the client area before the tool bar existed, so the layout is done
    // again to make room for it.
    RecalcLayout();
    return bResult;
}

BOOL CMailBodyFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (!m_bSplit)
        return CFrameWnd::OnCreateClient(lpcs, pContext);
    // Two rows and one column. A FALSE from here on makes the creation of the whole frame fail.
    if (!m_wndSplitter.CreateStatic(this, 2, 1))
        return FALSE;
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CMailReceivedView), CSize(100, 100), pContext))
        return FALSE;
    // The context is copied so that the view class and document of the lower pane can be changed
    // without touching the caller's, which the top view was created with.
    CCreateContext htmlContext;
    if (pContext)
        htmlContext = *pContext;
    htmlContext.m_pNewViewClass = RUNTIME_CLASS(CHtmlView);
    htmlContext.m_pCurrentDoc = NewsArticleDocument();
    if (!m_wndSplitter.CreateView(1, 0, RUNTIME_CLASS(CHtmlView), CSize(100, 100), &htmlContext))
        return FALSE;
    auto* pHeaderView = dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 0));
    // The pane is told that it sits inside a message window and which view is its partner; the
    // partner is null if the top pane is not a CView.
    if (auto* pHtml = dynamic_cast<CHtmlView*>(m_wndSplitter.GetPane(1, 0))) {
        pHtml->m_bEmbedded = TRUE;
        pHtml->m_pPartner = pHeaderView;
    }
    if (pHeaderView) {
        if (CWnd* pSubject = pHeaderView->GetDlgItem(IDC_MSG_SUBJECT)) {
            CRect rcView, rcSubject;
            pHeaderView->GetWindowRect(&rcView);
            pSubject->GetWindowRect(&rcSubject);
            // Makes the top row just high enough to show the header fields down to the subject,
            // plus 3 pixels. Both rectangles are in screen coordinates: a view top of 200 and a
            // subject bottom of 290 give 93. The last argument is the row's minimum height.
            m_wndSplitter.SetRowInfo(0, rcSubject.bottom - rcView.top + 3, 3);
        }
    }
    return TRUE;
}

void CMailBodyFrame::ActivateFrame(int nCmdShow)
{
    // The saved placement is taken on the first activation only; later ones use the show command
    // as it was passed in.
    if (!m_bReady && g_pApp) {
        int nShow = g_pApp->TakeSavedPlacement(this, kPlacementName, nCmdShow);
        // A window saved minimised or hidden comes back as a normal one.
        if (nShow == SW_HIDE || nShow == SW_SHOWMINIMIZED || nShow == SW_MINIMIZE || nShow == SW_SHOWMINNOACTIVE)
            nShow = SW_SHOWNORMAL;
        nCmdShow = nShow;
    }
    CFrameWnd::ActivateFrame(nCmdShow);
    // Set after the base call, since OnSize and OnMove save the placement once this is TRUE. Set
    // earlier, the sizes and moves of creating and first showing the window would overwrite the
    // saved placement.
    m_bReady = TRUE;
}

void CMailBodyFrame::SavePlacement()
{
    WINDOWPLACEMENT wp{};
    // Windows requires the length to be filled in before GetWindowPlacement is called.
    wp.length = sizeof wp;
    // A show command of 0 is SW_HIDE, so the placement of a hidden window is not recorded.
    if (g_pApp && GetWindowPlacement(&wp) && wp.showCmd != 0)
        g_pApp->SavePlacement(kPlacementName, wp);
}

void CMailBodyFrame::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    if (m_bReady)
        SavePlacement();
}

void CMailBodyFrame::OnMove(int x, int y)
{
    CFrameWnd::OnMove(x, y);
    if (m_bReady)
        SavePlacement();
}

CView* CMailBodyFrame::GetMessageView()
{
    // In a split window the view is taken by its position, so the answer does not depend on which
    // view is active. The handle test covers the time before the splitter exists.
    if (m_bSplit && m_wndSplitter.m_hWnd)
        return dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 0));
    return GetActiveView();
}

void CMailBodyFrame::ResetMessageView()
{
    CView* pView = GetMessageView();
    if (auto* pCompose = dynamic_cast<CMailComposeView*>(pView))
        pCompose->ResetFields();
    else if (auto* pRead = dynamic_cast<CMailReceivedView*>(pView))
        pRead->ResetFields();
}

void CMailBodyFrame::OnClose()
{
    // Saved before the view is asked, so the placement is kept even if the close is then refused.
    SavePlacement();
    CView* pView = GetMessageView();
    if (auto* pCompose = dynamic_cast<CMailComposeView*>(pView)) {
        // A compose view can stop the close by answering FALSE, and the window stays open. A
        // reading view is only told of it and cannot refuse.
        if (!pCompose->QuerySaveMessage())
            return;
    } else if (auto* pRead = dynamic_cast<CMailReceivedView*>(pView)) {
        pRead->OnClosing();
    }
    CFrameWnd::OnClose();
}

void CMailBodyFrame::OnSetFocus(CWnd* pOldWnd)
{
    if (g_pMainFrame)
        g_pMainFrame->SetHelpContext(IDR_MAILREAD);
    CFrameWnd::OnSetFocus(pOldWnd);
}

void CMailBodyFrame::OnHelpTopics()
{
    // Posted rather than sent, so the main frame handles it after this command has returned.
    if (g_pMainFrame)
        g_pMainFrame->PostMessage(WM_COMMAND, ID_HELP_TOPICS, 0);
}

// MFC greys out a command that has no handler on its route, so being in the message map is all
// this has to do.
void CMailBodyFrame::OnNothing() {}

void CMailBodyFrame::OnSearchInternet()
{
    CString strText = FocusedSelection();
    // An answer of 1 leaves the search to be done here, by opening the standard address with the
    // text joined on; any other answer opens nothing here.
    if (BrowserServices().DoInternetSearch(this, 2, strText) == 1 && g_pApp)
        g_pApp->OpenURL(g_pApp->GetStandardUrl(5) + strText);
}

void CMailBodyFrame::OnDictionary() { BrowserServices().DoReferenceSearch(this, 0, FocusedSelection()); }
void CMailBodyFrame::OnEncyclopedia() { BrowserServices().DoReferenceSearch(this, 1, FocusedSelection()); }

void CMailBodyFrame::OnOpenBrowser()
{
    if (g_pMainFrame)
        g_pMainFrame->SendMessage(WM_COMMAND, ID_DESK_BROWSER, 0);
}

void CMailBodyFrame::OnAbout()
{
    if (g_pMainFrame)
        g_pMainFrame->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
}

void CMailBodyFrame::OnComposeMail()
{
    if (!g_pApp)
        return;
    if (CFrameWnd* pMail = g_pApp->OpenMailWindow()) {
        // The mail window is brought up first because it is then the parent of the new message.
        // The value -1 leaves the show state to the frame's default.
        pMail->ActivateFrame(-1);
        MailServices().ComposeMessageTo(pMail, "");
    }
}

void CMailBodyFrame::OnRate() { RateURL(this, ""); }

void CMailBodyFrame::OnUpdateRate(CCmdUI* pCmdUI) { pCmdUI->Enable(CanChangeInstallation()); }

void CMailBodyFrame::OnSaveAttachments()
{
    if (auto* pRead = dynamic_cast<CMailReceivedView*>(GetMessageView()))
        pRead->SendMessage(WM_COMMAND, ID_MSG_SAVE_ATTACHMENTS, 0);
}

CHtmlView* CMailBodyFrame::GetArticlePane()
{
    // Null in a window without a split, which makes the three pane commands below do nothing
    // there.
    if (!m_bSplit || !m_wndSplitter.m_hWnd)
        return nullptr;
    return dynamic_cast<CHtmlView*>(m_wndSplitter.GetPane(1, 0));
}

void CMailBodyFrame::OnSelectAll()
{
    if (CHtmlView* pPane = GetArticlePane())
        pPane->SelectAll();
}

void CMailBodyFrame::OnCopySelection()
{
    if (CHtmlView* pPane = GetArticlePane())
        pPane->CopySelectionAsRtf();
}

void CMailBodyFrame::OnPaneCommand()
{
    // Sent to the pane's own window under the same ID, so it arrives there whichever view is
    // active.
    if (CHtmlView* pPane = GetArticlePane())
        pPane->SendMessage(WM_COMMAND, ID_MSG_PANE_COMMAND, 0);
}

void CMailBodyFrame::OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
void CMailBodyFrame::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CMailBodyFrame::PostNcDestroy()
{
    // The slots are cleared first, because the base class deletes this object; afterwards the
    // application would be left holding a pointer to a frame that is gone.
    ForgetMessageFrame(this);
    CFrameWnd::PostNcDestroy();
}
