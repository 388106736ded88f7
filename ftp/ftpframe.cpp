/*
 * Runs the FTP window's frame: its status bar, its placement, its closing, and sessions started
 * from an address elsewhere in the program. The session work belongs to the view, which the frame
 * looks up through GetFtpView each time and which may be absent. Closing first asks the view, then
 * saves the placement that a later ActivateFrame takes up, and PostNcDestroy finally withdraws the
 * frame from the application.
 */
#include "ftp/ftpframe.h"
#include "ftp/ftpdoc.h"
#include "ftp/ftpview.h"

#include "core/appservices.h"
#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/commands.h"
#include "resources/templates.h"

IMPLEMENT_DYNCREATE(CFTPFrame, CFrameWnd)

namespace {
// Pane 0 takes the status text and pane 1 the progress; OnCreate and SetStatusText rely on these
// positions.
const UINT kStatusIndicators[] = {0, ID_INDICATOR_PROGRESS};
}

BEGIN_MESSAGE_MAP(CFTPFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_FTP_CLOSE, OnCloseCommand)
    ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
    ON_UPDATE_COMMAND_UI(ID_FTP_CLOSE, OnUpdateClose)
END_MESSAGE_MAP()

CFTPFrame::CFTPFrame() = default;
CFTPFrame::~CFTPFrame() = default;

int CFTPFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 59393) ||
        !m_wndStatusBar.SetIndicators(kStatusIndicators, 2))
        return -1;
    // The pane is named by its indicator ID, so SetIndicators has to come first.
    m_wndStatusBar.SetProgressPane(ID_INDICATOR_PROGRESS);
    m_wndStatusBar.SetPaneText(1, "");
    return 0;
}

CFTPView* CFTPFrame::GetFtpView() const { return dynamic_cast<CFTPView*>(GetActiveView()); }

void CFTPFrame::SetStatusText(LPCTSTR lpszText)
{
    // Before the bar has a window, the text is simply dropped.
    if (m_wndStatusBar.m_hWnd)
        m_wndStatusBar.SetPaneText(0, lpszText);
}

CString CFTPFrame::GetStatusText() const { return m_wndStatusBar.m_hWnd ? m_wndStatusBar.GetPaneText(0) : CString(); }

void CFTPFrame::SetProgress(int nRange, int nPosition)
{
    m_wndStatusBar.SetRange(nRange);
    m_wndStatusBar.SetPosition(nPosition);
}

void CFTPFrame::OpenBrowserConnection(LPCTSTR lpszHost, LPCTSTR lpszPath, int nPort)
{
    CFTPView* pView = GetFtpView();
    if (!pView || !lpszHost || !*lpszHost)
        return;
    // An address on a page could start a session nobody meant: the user
    // says yes first, and the site does not join the saved list.
    CString strQuestion;
    strQuestion.Format("Open a File Transfer session to %s?", lpszHost);
    if (FtpMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    auto pSite = std::make_unique<CFtpConnection>(lpszHost, lpszHost, "Browser Added Connection", "Auto", "Anonymous",
                                                  "anonymous@", "", lpszPath ? lpszPath : "");
    // The view gets a bare pointer. It stays valid through the move below, which hands over
    // ownership without relocating the record.
    pView->ConnectToSite(pSite.get(), nPort);
    // The previous record may still be the view's until now.
    m_pBrowserSite = std::move(pSite);
}

void CFTPFrame::ActivateFrame(int nCmdShow)
{
    CFrameWnd::ActivateFrame(g_pApp ? g_pApp->TakeSavedPlacement(this, "CFTPFrame", nCmdShow) : nCmdShow);
}

void CFTPFrame::OnSetFocus(CWnd* pOldWnd)
{
    if (g_pMainFrame)
        g_pMainFrame->SetHelpContext(IDR_FTP);
    CFrameWnd::OnSetFocus(pOldWnd);
}

void CFTPFrame::OnClose()
{
    // A refusal returns before the base class is reached, so the window stays open and no
    // placement is saved.
    if (CFTPView* pView = GetFtpView(); pView && !pView->CanClose())
        return;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    // The placement must be read before the base class's OnClose, which destroys the window.
    if (g_pApp && GetWindowPlacement(&wp))
        g_pApp->SavePlacement("CFTPFrame", wp);
    CFrameWnd::OnClose();
}

// Going through WM_CLOSE gives the menu command the same CanClose question and placement saving as
// the window's close button.
void CFTPFrame::OnCloseCommand() { SendMessage(WM_CLOSE); }

void CFTPFrame::OnUpdateClose(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CFTPFrame::OnHelpTopics()
{
    // Without the test against this, a frame that is itself the main window would keep posting the
    // command to itself.
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain != this)
        pMain->PostMessage(WM_COMMAND, ID_HELP_TOPICS, 0);
}

void CFTPFrame::PostNcDestroy()
{
    // Only the registered frame clears the entry, so a frame that is not registered leaves another
    // one's entry alone. This comes before the base call, after which a frame object may be
    // deleted.
    if (g_pApp && g_pApp->GetToolFrame(CVelnaroApp::toolFTP) == this)
        g_pApp->SetToolWindow(CVelnaroApp::toolFTP, nullptr, nullptr);
    CFrameWnd::PostNcDestroy();
}
