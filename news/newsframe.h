// The news window: the frame around the news view, with its tool bar, a
// status bar whose second pane shows progress, and the mailbox for the
// status and progress messages of the NNTP jobs, the article window's moves
// and replies, and the mail window's folder changes.
#pragma once
#include "core/progressstatusbar.h"
#include "mail/msgowner.h"
#include "news/newsdoc.h"
#include "platform/ui/ctrlbar.h"
#include "platform/ui/frame.h"

class CDMFolder;
class CDMFolderEntry;
class CNewsDoc;
class CNewsView;

class CNewsFrame : public CFrameWnd, public IMessageWindowOwner, public INewsWindowFrame {
    DECLARE_DYNCREATE(CNewsFrame)
public:
    CNewsFrame();
    ~CNewsFrame() override;

    CNewsView* GetNewsView() const;
    CNewsDoc* GetNewsDoc() const;
    // Loads the path into the news document (null: a new empty one).
    CWnd* GetFrameWindow() override { return this; }
    CNewsDoc* OpenMonitorDocument(LPCTSTR lpszPath, BOOL bMakeVisible) override;
    int GetMonitorIndex() const override { return m_nMonitorIndex; }
    void SetMonitorIndex(int nIndex) { m_nMonitorIndex = nIndex; }

    // The user's shared mail folder store, or null.
    CDMFolder* GetMailFolders() const override { return m_pFolders; }
    void LoadMailFolders();
    void SaveMailFolders() override;
    CDMFolderEntry* FindMailFolder(const CFolderNewsSource& source) const override;

    CString GetStatusText() const;
    CProgressStatusBar& GetStatusBar() { return m_wndStatusBar; }

    void ActivateFrame(int nCmdShow = -1) override;

    // What the news reading and compose windows ask of the news window.
    BOOL CarriesOut(UINT nRequest) override;
    LRESULT HasPreviousMessage(CMsgHeader* pHeader) override;
    LRESULT HasPreviousReply(CMsgHeader* pHeader) override;
    LRESULT OnOpenPrevious(CMsgHeader* pHeader) override;
    LRESULT OnOpenPreviousReply(CMsgHeader* pHeader) override;
    LRESULT HasNextMessage(CMsgHeader* pHeader) override;
    LRESULT HasNextReply(CMsgHeader* pHeader) override;
    LRESULT OnOpenNext(CMsgHeader* pHeader) override;
    LRESULT OnOpenNextReply(CMsgHeader* pHeader) override;
    LRESULT OnComposeReply(CMsgHeader* pHeader) override;
    LRESULT OnComposePublicReply(CMsgHeader* pHeader) override;
    LRESULT OnNewsCompose(CView* pView, CMsgHeader* pHeader) override;
    void OnReaderClosing(CMsgHeader* pHeader) override;
    // The mail messages of the folder sources keep their text in the
    // store's body file; the articles carry theirs.
    CString GetMessageBodyPath() override;
    BOOL DestroyWindow() override;

    CToolBar m_wndToolBar;
    CProgressStatusBar m_wndStatusBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnHelpTopics();
    afx_msg void OnNewMonitor();
    afx_msg void OnOpenMonitor();
    afx_msg LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgressRange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgressStep(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHasPrevious(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHasPreviousReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHasNext(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHasNextReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowPrevious(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowPreviousReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowNext(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowNextReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrivateReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPublicReply(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMailFoldersChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCompose(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    LRESULT Neighbour(LPARAM lParam, BOOL bNext, BOOL bByReply, BOOL bShow);
    DECLARE_MESSAGE_MAP()

    CDMFolder* m_pFolders = nullptr;
    int m_nMonitorIndex = -1;
};

// Replaces the news window by one for the monitor file (null closes it);
// a number below 1 has the source wizard start at the first paint.
CFrameWnd* OpenNewsMonitor(LPCTSTR lpszFile, int nMonitor);
// Closes the news article and compose windows, and the mail reading and
// compose windows the news window opened; 1 when closing may go on. A
// compose window with changed text asks first: its Cancel keeps it and
// answers 0, and so does a call while an earlier one waits for an answer.
int CloseNewsMessageWindows();
