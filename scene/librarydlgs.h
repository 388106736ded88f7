// The library dialogs: Library Management (every visible bookcase with its
// books), Bookcase Properties and Book Properties.
#pragma once
#include "core/samplestatic.h"
#include "platform/ui/dialog.h"

#include <vector>

class CBook;
class CColumnList;
class CSection;

class CBookcasePropertiesDlg : public CDialog {
public:
    explicit CBookcasePropertiesDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

    CString m_strName;
    int m_nAccess = 0;  // 0 private, 1 shared

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CBookPropertiesDlg : public CDialog {
public:
    explicit CBookPropertiesDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_strTitle;
    CString m_strLocation;
    CString m_strBookcase;
    COLORREF m_color = RGB(0, 0, 192);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Refills the bookcase list and selects the first name that begins with
    // the bookcase name (case ignored), else the first.
    void FillBookcases();

    afx_msg void OnTitleChange();
    afx_msg void OnChooseColor();
    afx_msg void OnAddBookcase();

    CSampleStatic m_sample;
    DECLARE_MESSAGE_MAP()
};

class CLibraryManagementDlg : public CDialog {
public:
    explicit CLibraryManagementDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Rebuilds the rows; with bKeepState the current item and the open
    // bookcases stay as they were.
    void RefreshTree(BOOL bKeepState);

protected:
    struct Row {
        CSection* section;
        CBook* book;  // null on a bookcase's row
    };
    CColumnList* GetTree() const;
    const Row* GetCurrent() const;
    void ShowRows(const CSection* pCurrentSection, const CBook* pCurrentBook);
    void ToggleBookcase(CSection* pSection);
    void UpdateOpenButton();

    afx_msg void OnSelChange();
    afx_msg void OnDblClk();
    afx_msg void OnExpandButton();
    afx_msg void OnOpen();
    afx_msg void OnNewBookcase();
    afx_msg void OnNewBook();
    afx_msg void OnProperties();
    afx_msg void OnRemove();
    DECLARE_MESSAGE_MAP()

private:
    std::vector<Row> m_rows;
    std::vector<const CSection*> m_open;  // bookcases shown open
};

// The page shown in the browser as a new book: Book Properties with its
// title (the address when it has none) and address; after OK the book goes
// into the chosen bookcase and the library is saved. TRUE when added.
BOOL SavePageToLibrary(CWnd* pParent, const CString& strTitle, const CString& strAddress);
