// The reading view of the mail and news reading windows (form 207): the
// header lines and the text of one received message, with the commands
// that the window's owner carries out (reply, forward, delete, previous
// and next, filing).
#pragma once
#include "platform/ui/view.h"

class CMsgHeader;

class CMailReceivedView : public CFormView {
    DECLARE_DYNCREATE(CMailReceivedView)
public:
    CMailReceivedView();
    ~CMailReceivedView() override;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override;

    // Shows the message (the owner keeps it): 1, or 0 when the content
    // filter blocks its sender or recipient. A body over 64000 characters
    // is cut.
    int ShowMessage(CMsgHeader* pHeader);
    // The six texts emptied, the controls too.
    void ResetFields();
    // The frame is closing.
    void OnClosing() {}
    void SetOwner(CWnd* pOwner);
    // The message's part records (filled on first use); two or more make
    // Save Attachments available.
    int CountParts();
    // The first part after the first whose file name (case ignored) occurs
    // in the text; -1 when none does or the message has a single part.
    int FindPartNamedIn(const CString& strSelection);

    CString m_strBody, m_strCc, m_strFrom, m_strSent, m_strSubject, m_strTo;
    int m_bChanged = 0;
    int m_nWindowKind = 0;  // 1: the news reading window
    int m_nOpenerKind = 0;
    CMsgHeader* m_pHeader = nullptr;  // the owner's

protected:
    class IMessageWindowOwner* Owner() const;
    // The frame's placement, kept before the owner is asked to move on.
    void SavePlacement();
    CString BodyPath() const;
    afx_msg void OnSaveAttachments();
    afx_msg void OnUpdateSaveAttachments(CCmdUI* pCmdUI);
    // Saves the attachment the selected text names (Ctrl+A).
    afx_msg void OnSaveSelectedPart();
    afx_msg void OnDelete();
    afx_msg void OnReply();
    afx_msg void OnReplyAll();
    afx_msg void OnForward();
    afx_msg void OnPublicReply();
    afx_msg void OnSaveToFolder();
    afx_msg void OnPrevious();
    afx_msg void OnNext();
    afx_msg void OnPreviousReply();
    afx_msg void OnNextReply();
    afx_msg void OnClose();
    afx_msg void OnUpdatePrevious(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNext(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePreviousReply(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNextReply(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDelete(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    HWND m_hOwner = nullptr;
};
