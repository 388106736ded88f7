#include "news/newsframe.h"

#include "news/newsdoc.h"
#include "news/newssource.h"
#include "news/newsview.h"
#include "news/nntpheader.h"

#include "core/appservices.h"
#include "core/generaldata.h"
#include "core/maildata.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/composeview.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "mail/readview.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/doc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wndtable.h"
#include "resources/bitmaps.h"
#include "resources/commands.h"
#include "resources/messages.h"
#include "resources/templates.h"
#include "scene/monitors.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

IMPLEMENT_DYNCREATE(CNewsFrame, CFrameWnd)

namespace {
constexpr UINT kStatusIndicators[] = {0, ID_INDICATOR_PROGRESS};
const UINT kToolButtons[] = {ID_NEWS_ADD_SOURCE,
                             ID_NEWS_COMPOSE,
                             0,
                             ID_NEWS_PROPERTIES,
                             ID_EDIT_FIND,
                             ID_NEWS_REPLY_POSTING,
                             ID_NEWS_REPLY_MAIL,
                             0,
                             ID_NEWS_UPDATE_NOW,
                             ID_NEWS_MONITOR_PROPERTIES,
                             0,
                             ID_STOP_RETRIEVING};
}  // namespace

BEGIN_MESSAGE_MAP(CNewsFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
    ON_COMMAND(ID_FILE_NEW, OnNewMonitor)
    ON_COMMAND(ID_FILE_OPEN, OnOpenMonitor)
    ON_MESSAGE(WM_NEWS_STATUSTEXT, OnStatusText)
    ON_MESSAGE(WM_NEWS_PROGRESSRANGE, OnProgressRange)
    ON_MESSAGE(WM_NEWS_PROGRESSSTEP, OnProgressStep)
    ON_MESSAGE(WM_MAIL_HAS_PREVIOUS, OnHasPrevious)
    ON_MESSAGE(WM_MAIL_HAS_PREVIOUS_REPLY, OnHasPreviousReply)
    ON_MESSAGE(WM_MAIL_HAS_NEXT, OnHasNext)
    ON_MESSAGE(WM_MAIL_HAS_NEXT_REPLY, OnHasNextReply)
    ON_MESSAGE(WM_MAIL_OPEN_PREVIOUS, OnShowPrevious)
    ON_MESSAGE(WM_MAIL_OPEN_PREVIOUS_REPLY, OnShowPreviousReply)
    ON_MESSAGE(WM_MAIL_OPEN_NEXT, OnShowNext)
    ON_MESSAGE(WM_MAIL_OPEN_NEXT_REPLY, OnShowNextReply)
    ON_MESSAGE(WM_MAIL_REPLY, OnPrivateReply)
    ON_MESSAGE(WM_MAIL_PUBLIC_REPLY, OnPublicReply)
    ON_MESSAGE(WM_MAIL_NEWS_REFRESH, OnMailFoldersChanged)
    ON_MESSAGE(WM_NEWS_COMPOSE, OnCompose)
END_MESSAGE_MAP()

CNewsFrame::CNewsFrame()
{
    // The mail window's store, shared: a copy of our own would undo its
    // read marks at its next save, or it ours.
    m_pFolders = Mailboxes().GetFolders();
    LoadMailFolders();
}

CNewsFrame::~CNewsFrame()
{
    if (m_pFolders)
        Mailboxes().ReleaseFolders();
    m_pFolders = nullptr;
}

int CNewsFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, IDR_NEWS))
        return -1;
    if (g_pApp && g_pApp->GetUserPreferences()->m_general.m_bToolbarText) {
        m_wndToolBar.SetSizes(CSize(38, 36), CSize(32, 30));
        m_wndToolBar.LoadBitmap(IDB_NEWS_TOOLBAR_TEXT);
    } else {
        m_wndToolBar.LoadBitmap(IDR_NEWS);
    }
    m_wndToolBar.SetButtons(kToolButtons, int(std::size(kToolButtons)));
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kStatusIndicators, 2))
        return -1;
    m_wndStatusBar.SetProgressPane(ID_INDICATOR_PROGRESS);
    m_wndStatusBar.SetPaneText(1, "");
    return 0;
}

CNewsView* CNewsFrame::GetNewsView() const
{
    if (auto* pView = dynamic_cast<CNewsView*>(GetActiveView()))
        return pView;
    CNewsDoc* pDoc = GetNewsDoc();
    POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
    while (pos)
        if (auto* pView = dynamic_cast<CNewsView*>(pDoc->GetNextView(pos)))
            return pView;
    return nullptr;
}

CNewsDoc* CNewsFrame::GetNewsDoc() const
{
    if (g_pApp)
        if (auto* pDoc = dynamic_cast<CNewsDoc*>(g_pApp->GetToolDocument(CVelnaroApp::toolNews)))
            return pDoc;
    return dynamic_cast<CNewsDoc*>(const_cast<CNewsFrame*>(this)->GetActiveDocument());
}

CNewsDoc* CNewsFrame::OpenMonitorDocument(LPCTSTR lpszPath, BOOL bMakeVisible)
{
    if (!g_pApp)
        return nullptr;
    return dynamic_cast<CNewsDoc*>(
        g_pApp->OpenToolDocument(CVelnaroApp::toolNews, IDR_NEWS, this, lpszPath, bMakeVisible));
}

void CNewsFrame::LoadMailFolders()
{
    if (!m_pFolders || !g_pApp)
        return;
    CString strAddress, strDirectory;
    g_pApp->GetUserPreferences()->m_mail.GetReturnAddress(strAddress);
    if (m_pFolders->GetMailboxDirectory().IsEmpty() && Mailboxes().GetMailboxDirectory(strAddress, strDirectory))
        m_pFolders->SetMailboxDirectory(strDirectory);
    if (!m_pFolders->GetMailboxDirectory().IsEmpty())
        m_pFolders->Load();
}

void CNewsFrame::SaveMailFolders()
{
    if (m_pFolders && !m_pFolders->GetMailboxDirectory().IsEmpty())
        m_pFolders->Save();
}

CDMFolderEntry* CNewsFrame::FindMailFolder(const CFolderNewsSource& source) const
{
    return FindWatchedFolder(m_pFolders, source.m_nFolderId, CString(source.GetLocation()));
}

CString CNewsFrame::GetStatusText() const { return m_wndStatusBar.m_hWnd ? m_wndStatusBar.GetPaneText(0) : CString(); }

void CNewsFrame::ActivateFrame(int nCmdShow)
{
    CFrameWnd::ActivateFrame(g_pApp ? g_pApp->TakeSavedPlacement(this, "CNewsFrame", nCmdShow) : nCmdShow);
}

void CNewsFrame::OnClose()
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (g_pApp && GetWindowPlacement(&wp))
        g_pApp->SavePlacement("CNewsFrame", wp);
    // The message windows go before the document: the class library's
    // close deletes the document even when the window then stays, so a
    // kept message (or a close asked while one is being asked about) keeps
    // the window before anything is closed.
    if (CloseNewsMessageWindows() != 1)
        return;
    CFrameWnd::OnClose();
}

BOOL CNewsFrame::DestroyWindow()
{
    const int nAnswer = CloseNewsMessageWindows();
    if (nAnswer != 1)
        return nAnswer;
    return CFrameWnd::DestroyWindow();
}

void CNewsFrame::PostNcDestroy()
{
    if (g_pApp && g_pApp->GetToolFrame(CVelnaroApp::toolNews) == this)
        g_pApp->SetToolWindow(CVelnaroApp::toolNews, nullptr, nullptr);
    CFrameWnd::PostNcDestroy();
}

void CNewsFrame::OnSetFocus(CWnd* pOldWnd)
{
    if (g_pMainFrame)
        g_pMainFrame->SetHelpContext(IDR_NEWS);
    CFrameWnd::OnSetFocus(pOldWnd);
}

void CNewsFrame::OnHelpTopics()
{
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain != this)
        pMain->PostMessage(WM_COMMAND, ID_HELP_TOPICS, 0);
}

void CNewsFrame::OnNewMonitor() { OpenMonitorDocument(nullptr, TRUE); }

void CNewsFrame::OnOpenMonitor()
{
    CFileDialog dlg(TRUE, "mon", "*.mon", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "News Monitor | *.mon ||", this);
    if (dlg.DoModal() == IDOK)
        OpenMonitorDocument(dlg.GetPathName(), TRUE);
}

LRESULT CNewsFrame::OnStatusText(WPARAM, LPARAM lParam)
{
    const char* pszText = reinterpret_cast<const char*>(lParam);
    if (m_wndStatusBar.m_hWnd) {
        m_wndStatusBar.SetPaneText(0, pszText ? pszText : "");
        m_wndStatusBar.UpdateWindow();
    }
    return 0;
}

LRESULT CNewsFrame::OnProgressRange(WPARAM, LPARAM lParam)
{
    m_wndStatusBar.SetRange(std::max(0, int(lParam)));
    // A new range starts at 0 and a reset ends the transfer: the pane shows
    // no fill either way, also when the steps fell short of the last range.
    if (m_wndStatusBar.m_hWnd) {
        m_wndStatusBar.SetPaneProgress(m_wndStatusBar.CommandToIndex(m_wndStatusBar.GetProgressPane()), 0, 0);
        m_wndStatusBar.UpdateWindow();
    }
    return 0;
}

LRESULT CNewsFrame::OnProgressStep(WPARAM, LPARAM lParam)
{
    m_wndStatusBar.StepPosition(int(lParam));
    return 0;
}

LRESULT CNewsFrame::Neighbour(LPARAM lParam, BOOL bNext, BOOL bByReply, BOOL bShow)
{
    CNewsView* pView = GetNewsView();
    CNewsDoc* pDoc = pView ? pView->GetDocument() : nullptr;
    auto* pObject = reinterpret_cast<CObject*>(lParam);
    if (!pDoc || !pObject)
        return 0;
    auto* pNews = DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject);
    if (bShow) {
        if (!pNews)
            return 0;
        pDoc->Retrievals().StopArticleRetrievals();
        pView->ShowNeighbourArticle(pNews, bNext ? 1 : -1, bByReply);
        return 1;
    }
    if (bByReply ? !pNews : !DYNAMIC_DOWNCAST(CMsgHeader, pObject))
        return 0;
    if (!pNews)
        return 0;
    const CNewsOutline& outline = pDoc->GetOutline();
    const int nRow = bNext ? outline.NextArticleRow(pNews, bByReply) : outline.PreviousArticleRow(pNews, bByReply);
    return nRow >= 0 ? 1 : 0;
}

LRESULT CNewsFrame::OnHasPrevious(WPARAM, LPARAM l) { return Neighbour(l, FALSE, FALSE, FALSE); }
LRESULT CNewsFrame::OnHasPreviousReply(WPARAM, LPARAM l) { return Neighbour(l, FALSE, TRUE, FALSE); }
LRESULT CNewsFrame::OnHasNext(WPARAM, LPARAM l) { return Neighbour(l, TRUE, FALSE, FALSE); }
LRESULT CNewsFrame::OnHasNextReply(WPARAM, LPARAM l) { return Neighbour(l, TRUE, TRUE, FALSE); }
LRESULT CNewsFrame::OnShowPrevious(WPARAM, LPARAM l) { return Neighbour(l, FALSE, FALSE, TRUE); }
LRESULT CNewsFrame::OnShowPreviousReply(WPARAM, LPARAM l) { return Neighbour(l, FALSE, TRUE, TRUE); }
LRESULT CNewsFrame::OnShowNext(WPARAM, LPARAM l) { return Neighbour(l, TRUE, FALSE, TRUE); }
LRESULT CNewsFrame::OnShowNextReply(WPARAM, LPARAM l) { return Neighbour(l, TRUE, TRUE, TRUE); }

namespace {
LPARAM AsParam(CMsgHeader* pHeader) { return reinterpret_cast<LPARAM>(static_cast<CObject*>(pHeader)); }
}  // namespace

// What the message windows it opened may ask of the news window: moving
// through the articles, the replies and a new article; filing, forwarding
// and deleting mail are the mail window's.
BOOL CNewsFrame::CarriesOut(UINT nRequest)
{
    switch (nRequest) {
    case WM_MAIL_HAS_PREVIOUS:
    case WM_MAIL_HAS_PREVIOUS_REPLY:
    case WM_MAIL_OPEN_PREVIOUS:
    case WM_MAIL_OPEN_PREVIOUS_REPLY:
    case WM_MAIL_HAS_NEXT:
    case WM_MAIL_HAS_NEXT_REPLY:
    case WM_MAIL_OPEN_NEXT:
    case WM_MAIL_OPEN_NEXT_REPLY:
    case WM_MAIL_REPLY:
    case WM_MAIL_PUBLIC_REPLY:
    case WM_NEWS_COMPOSE: return TRUE;
    default: return FALSE;
    }
}

LRESULT CNewsFrame::HasPreviousMessage(CMsgHeader* p) { return Neighbour(AsParam(p), FALSE, FALSE, FALSE); }
LRESULT CNewsFrame::HasPreviousReply(CMsgHeader* p) { return Neighbour(AsParam(p), FALSE, TRUE, FALSE); }
LRESULT CNewsFrame::OnOpenPrevious(CMsgHeader* p) { return Neighbour(AsParam(p), FALSE, FALSE, TRUE); }
LRESULT CNewsFrame::OnOpenPreviousReply(CMsgHeader* p) { return Neighbour(AsParam(p), FALSE, TRUE, TRUE); }
LRESULT CNewsFrame::HasNextMessage(CMsgHeader* p) { return Neighbour(AsParam(p), TRUE, FALSE, FALSE); }
LRESULT CNewsFrame::HasNextReply(CMsgHeader* p) { return Neighbour(AsParam(p), TRUE, TRUE, FALSE); }
LRESULT CNewsFrame::OnOpenNext(CMsgHeader* p) { return Neighbour(AsParam(p), TRUE, FALSE, TRUE); }
LRESULT CNewsFrame::OnOpenNextReply(CMsgHeader* p) { return Neighbour(AsParam(p), TRUE, TRUE, TRUE); }
LRESULT CNewsFrame::OnComposeReply(CMsgHeader* p) { return OnPrivateReply(0, AsParam(p)); }

LRESULT CNewsFrame::OnComposePublicReply(CMsgHeader* pHeader)
{
    if (pHeader)
        OpenMessageComposer(this, pHeader, composeReply, messageKindNews);
    return 0;
}

LRESULT CNewsFrame::OnNewsCompose(CView*, CMsgHeader*)
{
    // The view's own Compose: the selected row's group, or none.
    if (CNewsView* pView = GetNewsView())
        pView->SendMessage(WM_NEWS_COMPOSE, 0, reinterpret_cast<LPARAM>(static_cast<CObject*>(pView)));
    return 0;
}

void CNewsFrame::OnReaderClosing(CMsgHeader* pHeader)
{
    auto* pArticle = DYNAMIC_DOWNCAST(CNNTPMsgHeader, pHeader);
    CNewsView* pView = GetNewsView();
    CNewsDoc* pDoc = pView ? pView->GetDocument() : nullptr;
    if (!pArticle || !pDoc)
        return;
    pDoc->Retrievals().CancelArticleRetrieval(pArticle);
    const char* pszBody = pArticle->GetBody();
    if (pszBody && std::strcmp(pszBody, kRetrievingBodyText) == 0)
        pArticle->SetBody("");
}

CString CNewsFrame::GetMessageBodyPath() { return m_pFolders ? m_pFolders->GetBodyPath() : CString(); }

LRESULT CNewsFrame::OnPrivateReply(WPARAM wParam, LPARAM lParam)
{
    if (!g_pApp)
        return 0;
    if (CFrameWnd* pMail = g_pApp->OpenMailWindow()) {
        pMail->ActivateFrame();
        pMail->SendMessage(WM_MAIL_REPLY, wParam, lParam);
    }
    return 0;
}

LRESULT CNewsFrame::OnPublicReply(WPARAM, LPARAM lParam)
{
    return OnComposePublicReply(DYNAMIC_DOWNCAST(CMsgHeader, reinterpret_cast<CObject*>(lParam)));
}

LRESULT CNewsFrame::OnMailFoldersChanged(WPARAM, LPARAM)
{
    LoadMailFolders();
    if (CNewsView* pView = GetNewsView(); pView && pView->GetDocument())
        pView->Items().RefreshFolderSources();
    return 0;
}

LRESULT CNewsFrame::OnCompose(WPARAM wParam, LPARAM lParam)
{
    if (CNewsView* pView = GetNewsView())
        pView->SendMessage(WM_NEWS_COMPOSE, wParam, lParam);
    return 0;
}

// ---- opening and closing the news window

CFrameWnd* OpenNewsMonitor(LPCTSTR lpszFile, int nMonitor)
{
    if (!g_pApp)
        return nullptr;
    CFrameWnd* pOld = g_pApp->GetNewsFrame();
    if (!lpszFile) {
        CDocument* pDoc = g_pApp->GetToolDocument(CVelnaroApp::toolNews);
        g_pApp->SetToolWindow(CVelnaroApp::toolNews, nullptr, nullptr);
        delete pDoc;
        if (pOld && IsWindow(pOld->m_hWnd))
            pOld->DestroyWindow();
        return nullptr;
    }
    if (pOld) {
        const HWND hOld = pOld->m_hWnd;
        CloseWindowAtOnce(hOld);
        // A window that refused to close stays the news window: deleting a
        // live frame would pull its document and view from under it.
        if (IsWindow(hOld) && g_pApp->GetNewsFrame() == pOld)
            return nullptr;
    }
    CDocTemplate* pTemplate = g_pApp->GetToolTemplate(IDR_NEWS);
    if (!pTemplate || !pTemplate->m_pDocClass)
        return nullptr;
    auto* pDoc = new CNewsDoc;
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, nullptr);
    if (!pFrame) {
        delete pDoc;
        return nullptr;
    }
    g_pApp->SetToolWindow(CVelnaroApp::toolNews, pDoc, pFrame);
    auto* pNews = dynamic_cast<CNewsFrame*>(pFrame);
    if (pNews)
        pNews->SetMonitorIndex(std::abs(nMonitor));
    pDoc->SetMonitorIndex(std::abs(nMonitor));
    pTemplate->InitialUpdateFrame(pFrame, pDoc, TRUE);
    pTemplate->AddDocument(pDoc);
    const CString strPath = GetMonitorFilePath(lpszFile);
    if (!strPath.IsEmpty()) {
        if (pNews && pNews->OpenMonitorDocument(strPath, TRUE))
            pDoc->SetPathName(lpszFile);
    } else {
        // Saving creates the file in the user's directory.
        pDoc->SetPathName(lpszFile, FALSE);
        pDoc->SetTitle(lpszFile);
    }
    if (nMonitor < 1)
        if (CNewsView* pView = pNews ? pNews->GetNewsView() : nullptr)
            pView->SetWizardOnFirstPaint(1);
    return pFrame;
}

namespace {
// Closes the window of the slot; FALSE when it is still there (a compose
// window whose user kept the text, a window whose question or dialog is up).
BOOL CloseSlotWindow(CVelnaroApp::ToolSlot slot)
{
    CFrameWnd* pFrame = g_pApp->GetToolFrame(slot);
    if (!pFrame)
        return TRUE;
    const HWND hFrame = pFrame->m_hWnd;
    CloseWindowAtOnce(hFrame);
    return !(IsWindow(hFrame) && g_pApp->GetToolFrame(slot) == pFrame);
}

// The news window's handle, or null.
HWND NewsWindowHandle()
{
    CFrameWnd* pNews = g_pApp->GetNewsFrame();
    return pNews ? pNews->m_hWnd : nullptr;
}

BOOL IsOwnedByNewsWindow(CMailBodyFrame* pFrame, HWND hNews)
{
    CView* pView = pFrame ? pFrame->GetMessageView() : nullptr;
    if (auto* pRead = dynamic_cast<CMailReceivedView*>(pView))
        return hNews && pRead->GetOwnerHandle() == hNews;
    if (auto* pCompose = dynamic_cast<CMailComposeView*>(pView))
        return hNews && pCompose->GetOwnerWindow() && pCompose->GetOwnerWindow()->m_hWnd == hNews;
    return FALSE;
}

// Set while the windows are asked to close: a compose window's question
// runs the event loop, and a second close meanwhile would close the news
// window under the first.
BOOL s_bClosingMessageWindows = FALSE;
}  // namespace

int CloseNewsMessageWindows()
{
    if (!g_pApp)
        return 1;
    if (s_bClosingMessageWindows)
        return 0;
    s_bClosingMessageWindows = TRUE;
    struct Reset {
        ~Reset() { s_bClosingMessageWindows = FALSE; }
    } reset;
    // A reading window stays only while its own question is up: the news
    // window stays with it, as the article it shows is the news window's.
    if (!CloseSlotWindow(CVelnaroApp::toolNewsRead))
        return 0;
    // Each compose window asks before it loses text; a Cancel keeps it,
    // and the news window with it.
    if (!CloseSlotWindow(CVelnaroApp::toolNewsCompose))
        return 0;
    // The mail messages the news window showed, and what was written from
    // them, are the news window's own: they would stay with an owner gone.
    // The answers above may have closed the news window or handed these
    // windows to the mail window; each is looked at again.
    if (IsOwnedByNewsWindow(FindMessageFrame(FALSE, messageKindMail), NewsWindowHandle()) &&
        !CloseSlotWindow(CVelnaroApp::toolMailRead))
        return 0;
    if (IsOwnedByNewsWindow(FindMessageFrame(TRUE, messageKindMail), NewsWindowHandle()) &&
        !CloseSlotWindow(CVelnaroApp::toolMailCompose))
        return 0;
    return 1;
}
