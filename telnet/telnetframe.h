// The Telnet window: the frame around the terminal view, with its menu, a
// tool bar carrying the host box, and a status bar for the session's texts.
#pragma once
#include "telnet/telnetview.h"

#include "platform/ui/ctrlbar.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"

#include <memory>

class CTelnetConnection;
class CTelnetDoc;
class CTelnetView;

class CTelnetFrame : public CFrameWnd, public ITelnetViewFrame {
    DECLARE_DYNCREATE(CTelnetFrame)
public:
    CTelnetFrame();
    ~CTelnetFrame() override;

    void SetTerminalView(CTelnetView* pView) override { m_pView = pView; }
    void FillHostBox(CTelnetConnection* pHost) override;
    void RefillHostBox() override;
    // A telnet address from a page: asked first, then a session to a host
    // record that is not added to the list.
    void OpenBrowserConnection(const char* pszHost, int nPort);
    CTelnetDoc* GetTelnetDoc();
    void ActivateFrame(int nCmdShow = -1) override;
    void SizeToTerminal(int nColumns, int nRows) override;

    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    CComboBox m_wndHostBox;
    CTelnetView* m_pView = nullptr;
    // The host of a session started from a page; not one of the list's.
    std::unique_ptr<CTelnetConnection> m_pBrowserHost;
    // The first activation has placed the window.
    BOOL m_bPlaced = FALSE;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnCloseCommand();
    afx_msg void OnHelpTopics();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnHostChosen();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
