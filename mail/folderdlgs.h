// The mail window's small dialogs: choosing a folder, making a folder,
// choosing from a list of texts, and Quick Read.
#pragma once
#include "core/xedit.h"
#include "mail/foldertree.h"
#include "platform/ui/dialog.h"

#include <vector>

class CDMFolder;
class CDMFolderEntry;

// "Select An E-mail Folder": the folder of the selected row (null when no
// row is selected) once OK closed it.
class CSelectFolderDlg : public CDialog {
public:
    CSelectFolderDlg(CDMFolder* pStore, CWnd* pParent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_strTitle;
    CString m_strPrompt;
    CDMFolderEntry* m_pChosen = nullptr;
    CFolderTree& GetTree() { return m_tree; }

private:
    CDMFolder* m_pStore;
    CFolderTree m_tree;
};

// "Create Mail Folder": the name typed and the parent chosen (null: none).
class CCreateFolderDlg : public CDialog {
public:
    CCreateFolderDlg(CDMFolder* pStore, CWnd* pParent);
    BOOL OnInitDialog() override;
    // Stays open, with a warning, while the name is empty.
    void OnOK() override;

    CString m_strName;
    CDMFolderEntry* m_pParent = nullptr;
    CFolderTree& GetTree() { return m_tree; }

private:
    CDMFolder* m_pStore;
    CFolderTree m_tree;
};

// A list of texts under a caller's title and label, to accept one (OK, 1)
// or delete one (Delete, 1154).
class CListChoiceDlg : public CDialog {
public:
    explicit CListChoiceDlg(CWnd* pParent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_strTitle;
    CString m_strLabel;
    std::vector<CString> m_texts;
    std::vector<DWORD_PTR> m_data;
    BOOL m_bHasData = FALSE;
    int m_nChosen = -1;
    CString m_strChosen;
    DWORD_PTR m_dwChosen = 0;
    BOOL m_bDelete = FALSE;

protected:
    afx_msg void OnDelete();
    afx_msg void OnDoubleClick();
    DECLARE_MESSAGE_MAP()

private:
    void TakeSelection();
};

// "Mail Quick Read": a summary line over the message's text.
class CQuickReadDlg : public CDialog {
public:
    explicit CQuickReadDlg(CWnd* pParent);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The text's right-button menu hands the selection to the other tools.
    CXEdit m_editText;

    CString m_strSummary;
    CString m_strText;
};
