// The properties of a web-page news source (Web News Properties) and of a
// mail-folder source (Mailing List Properties).
#pragma once
#include "mail/foldertree.h"
#include "platform/ui/dialog.h"

class CDMFolder;

// Name and address; the browser's history offers both, kept in step.
class CWebNewsPropsDlg : public CDialog {
public:
    explicit CWebNewsPropsDlg(CWnd* pParent = nullptr);

    CString m_strName;
    CString m_strURL;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnUrlChosen();
    afx_msg void OnNameChosen();
    DECLARE_MESSAGE_MAP()

private:
    void FollowChoice(UINT nFrom, UINT nTo);
};

// Display name and the folder the list's mail is routed to.
class CMailingListPropsDlg : public CDialog {
public:
    CMailingListPropsDlg(CDMFolder* pStore, CWnd* pParent = nullptr);

    CString m_strDisplayName;
    CString m_strFolderName;
    int m_nFolderId = -1;  // -1: none

    CFolderTree& GetTree() { return m_tree; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnNewFolder();
    DECLARE_MESSAGE_MAP()

private:
    void SelectFolder(int nFolderId);
    CDMFolder* m_pStore;
    CFolderTree m_tree;
};

// The properties dialogs of the three kinds of news source, as the sources
// run them.
void RegisterNewsSourceEditor();
