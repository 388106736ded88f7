// The compose view of the mail and news compose windows (form 206): To, cc
// and Subject over the body, the address-book buttons, Send, Send To Draft
// and the compose commands. It works on a header of its own; the message it
// was opened on is only marked (a reply) or replaced (a stored draft).
#pragma once
#include "core/ownerdrawbutton.h"
#include "core/xedit.h"
#include "mail/folderstore.h"
#include "mail/printmsg.h"
#include "platform/base/collections.h"
#include "platform/draw/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/view.h"
#include "resources/messages.h"

#include <memory>

class CDMAddrBook;
class CMsgHeader;

class CMailComposeView : public CFormView, public IMsgHeaderHolder {
    DECLARE_DYNCREATE(CMailComposeView)
public:
    CMailComposeView();
    ~CMailComposeView() override;

    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Draws only when printing: one page of the message.
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

    // Fills the texts (not the controls) from the message in the mode; 1.
    int PrepareFromMessage(CMsgHeader* pHeader, int nMode);
    // Body, subject, To, cc and both choice lists emptied, the controls too.
    void ResetFields();
    // Asks to save a changed message: 0 Cancel, else 1.
    int QuerySaveMessage();
    // The typed names through the address book; 1 when the field looks valid.
    int ResolveRecipients(const CString& strField, CString& strOut);
    void SetOwner(CWnd* pOwner);
    CWnd* GetOwnerWindow() const;

    void OnHeaderFreed(CMsgHeader* pHeader) override;

    // The texts exchanged with the controls, and the rest of the message.
    CString m_strBody, m_strSubject, m_strTo, m_strCc;
    CString m_strSender, m_strDate;  // of the message answered
    CString m_strReturnAddress;
    CString m_strBcc;
    int m_nMode = 0;
    int m_bReturnReceiptDefault = 0;
    int m_bReturnReceipt = 0;
    int m_bChanged = 0;
    // An article of this window is on its way to the news server.
    BOOL m_bPosting = FALSE;
    int m_nOpenerKind = 0;  // 1: opened for the news window
    int m_nWindowKind = 0;  // 1: the news compose window
    CWordArray m_toEntries, m_ccEntries;
    MessagePrintState m_print;
    int m_bPrinting = 0;
    // The header the view builds; its own.
    std::unique_ptr<CMsgHeader> m_pHeader;
    // The message the window was opened on: marked when a reply is sent,
    // replaced by a draft when it is a stored one. Null once the store
    // frees it.
    CMsgHeader* m_pSource = nullptr;

    afx_msg void OnSend();
    afx_msg void OnSendToDraft();
    afx_msg void OnChooseTo();
    afx_msg void OnChooseCc();
    afx_msg void OnAddressBook();
    afx_msg void OnAddAttachments();
    // The tool bar's button shows pressed while files are attached.
    afx_msg void OnUpdateAddAttachments(CCmdUI* pCmdUI);
    afx_msg void OnCloseMessage();
    afx_msg void OnMailFeatures();
    afx_msg void OnOpenFile();
    afx_msg void OnSaveAs();
    afx_msg void OnPreferences();
    afx_msg void OnComposeOrDelete();
    afx_msg void OnSpellCheck();
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    afx_msg void OnEditCut();
    afx_msg void OnEditCopy();
    afx_msg void OnEditPaste();
    afx_msg void OnSelectAll();

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnTextChanged();
    // Posted: the window closes, or stays with the article and says so.
    afx_msg LRESULT OnPostEnded(WPARAM wParam, LPARAM lParam);
    // The body in the colours of the mail preferences.
    afx_msg CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    CString FromValue() const;
    // Save As: TRUE when the message was written to the file the user chose.
    BOOL SaveMessageAs();
    // The owner's interface; the mail window opened afresh when the owner
    // of a mail message has gone.
    class IMessageWindowOwner* TakeOwner(CWnd** ppWnd);
    // The mail window, opened when it is not (null when it cannot be).
    static class IMessageWindowOwner* OpenMailOwner(CWnd** ppWnd);
    // The entries of the choice list as a recipient line.
    void BuildLineFromChoices(CDMAddrBook* pBook, const CWordArray& positions, CString& strLine, BOOL bNicknames);
    // The To: and cc: buttons: the book's chooser for a line and its entries.
    void ChooseRecipients(CString& strLine, CWordArray& entries, BOOL bPreselectTyped);
    void WatchSource(CMsgHeader* pSource);
    CEdit* FocusedEdit();
    void CloseFrame();

    CXEdit m_editTo, m_editCc, m_editSubject, m_editBody;
    CBitmapPushButton m_btnTo, m_btnCc;
    CFont m_font;
    CBrush m_brush;
    HWND m_hOwner = nullptr;
    CDMFolder* m_pWatchedStore = nullptr;
    BOOL m_bInitialised = FALSE;
    // The close question (or its Save As) is waiting for the user.
    BOOL m_bAsking = FALSE;
};

// Mail Features (template 498): the blind-copy list and the return receipt.
class CMailFeaturesDlg : public CDialog {
public:
    explicit CMailFeaturesDlg(CWnd* pParent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;
    CString m_strBcc;
    int m_bReturnReceipt = 0;
};
