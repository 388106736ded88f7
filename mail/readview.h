// The reading view of the mail and news reading windows (form 207): the
// header lines and the text of one received message, with the commands
// that the window's owner carries out (reply, forward, delete, previous
// and next, filing).
#pragma once
#include "core/xedit.h"
#include "mail/folderstore.h"
#include "mail/printmsg.h"
#include "platform/draw/dc.h"
#include "platform/ui/view.h"

class CMsgHeader;

class CMailReceivedView : public CFormView, public IMsgHeaderHolder {
    DECLARE_DYNCREATE(CMailReceivedView)
public:
    CMailReceivedView();
    ~CMailReceivedView() override;

    void DoDataExchange(CDataExchange* pDX) override;
    // Draws only when printing: one page of the message.
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

    // Shows the message (the owner keeps it): 1, or 0 when the content
    // filter blocks its sender or recipient. A body over 64000 characters
    // is cut.
    int ShowMessage(CMsgHeader* pHeader);
    // The six texts emptied, the controls too.
    void ResetFields();
    // The frame is closing: the owner stops fetching the message's text.
    void OnClosing();
    void SetOwner(CWnd* pOwner);
    // The window that opened the shown message (it may be gone).
    HWND GetOwnerHandle() const { return m_hOwner; }
    // A stored message the store frees is forgotten (the text stays shown).
    void OnHeaderFreed(CMsgHeader* pHeader) override;
    // The message's part records (filled on first use).
    int CountParts();
    // The files among them; any makes Save Attachments available.
    int CountFiles();
    // The first file part whose name (case ignored) occurs in the text; -1
    // when none does or the message carries no file.
    int FindPartNamedIn(const CString& strSelection);

    CString m_strBody, m_strCc, m_strFrom, m_strSent, m_strSubject, m_strTo;
    int m_bChanged = 0;
    int m_nWindowKind = 0;  // 1: the news reading window
    int m_nOpenerKind = 0;
    CMsgHeader* m_pHeader = nullptr;  // the owner's
    MessagePrintState m_print;
    // The subject and the text hand their selection to the other tools
    // through the right-button menu.
    CXEdit m_editSubject, m_editBody;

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
    // Writes the message as shown (with any edits) to a mail or text file.
    afx_msg void OnSaveAs();
    afx_msg void OnPreferences();
    afx_msg void OnCompose();
    afx_msg void OnEditUndo();
    afx_msg void OnEditCut();
    afx_msg void OnEditCopy();
    afx_msg void OnEditPaste();
    afx_msg void OnRateSender();
    afx_msg void OnUpdateRateSender(CCmdUI* pCmdUI);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTextChanged();
    // The body in the colours of the mail preferences.
    afx_msg CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnUpdatePrevious(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNext(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePreviousReply(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNextReply(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDelete(CCmdUI* pCmdUI);
    afx_msg void OnUpdateOwnerRequest(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // The focused edit control when it is one of the view's.
    class CEdit* FocusedEdit();
    // The shown message, watched in the mail store while it is a stored one.
    void WatchHeader(CMsgHeader* pHeader);
    HWND m_hOwner = nullptr;
    CDMFolder* m_pWatchedStore = nullptr;
    // The whole text when the shown body was cut, for Save As.
    CString m_strUncutBody;
    CString m_strShownBody;
    // The header fields as shown (From, Sent, To, cc, Subject), cut for
    // painting, and the field the first of them came from.
    CString m_shownFields[5];
    CString m_strFromField;
    // What the pages print: the whole fields and text of the message, or
    // what the user made of them; taken when printing begins.
    CString m_printedFields[5];
    CString m_strPrintedBody;
    void TakePrintedTexts();
    CFont m_font;
    CBrush m_brush;
};
