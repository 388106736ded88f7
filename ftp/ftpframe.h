// The FTP window's frame: its menu, the status bar with a progress pane, the
// saved placement, and the entry for ftp addresses opened from elsewhere.
#pragma once
#include "ftp/ftpview.h"

#include "core/progressstatusbar.h"
#include "platform/ui/frame.h"
#include <memory>

class CFTPView;
class CFtpConnection;

class CFTPFrame : public CFrameWnd, public IFtpFrameStatus {
    DECLARE_DYNCREATE(CFTPFrame)
public:
    CFTPFrame();
    ~CFTPFrame() override;

    void SetStatusText(LPCTSTR lpszText) override;
    void SetProgress(int nRange, int nPosition) override;
    CString GetStatusText() const override;
    // An ftp address from a page or the scene: asked first, then an
    // anonymous session to a site record that does not join the saved list.
    void OpenBrowserConnection(LPCTSTR lpszHost, LPCTSTR lpszPath, int nPort = 21);
    CFTPView* GetFtpView() const;
    void ActivateFrame(int nCmdShow = -1) override;

    CProgressStatusBar m_wndStatusBar;
    // The site of a session started from a page.
    std::unique_ptr<CFtpConnection> m_pBrowserSite;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnCloseCommand();
    afx_msg void OnHelpTopics();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnUpdateClose(CCmdUI* pCmdUI);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
