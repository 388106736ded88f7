// Reference Search (a dictionary or encyclopedia look-up) and Internet Search
// (documents and news groups, or files on FTP servers): a word or phrase
// becomes the query of a search service's address, opened in the browser.
#pragma once
#include "platform/ui/dialog.h"

class CReferenceSearchDlg : public CDialog {
public:
    explicit CReferenceSearchDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;

    CString m_strQuery;
    CString m_strTitleSuffix;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnQueryChange();
    DECLARE_MESSAGE_MAP()
};

class CInternetSearchDlg : public CDialog {
public:
    CInternetSearchDlg(CWnd* pParent, BOOL bFileSearch);
    BOOL OnInitDialog() override;

    CButton m_checkDocuments;
    CString m_strQuery;
    int m_bDocuments = 0;
    int m_bNewsGroups = 0;
    CString m_strExample1;
    CString m_strExample2;
    CString m_strExample3;
    CString m_strPrompt;
    CString m_strExtraParameters;
    int m_bFileSearch = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnQueryChange();
    afx_msg void OnPlaceClicked();
    DECLARE_MESSAGE_MAP()
};

// Every ASCII punctuation byte becomes "%XX" (upper-case hex); letters,
// digits, blanks and bytes from 0x80 up stay.
void UrlEncodePunctuation(CString& rText);
// Blanks become "+", and one "+" at the very end is dropped.
void PlusForBlanks(CString& rText);

// The query part of the addresses: "AHD=" or "CE5=" and the query; "m=",
// the query, "&n=25" and the places to search.
CString MakeReferenceQuery(BOOL bEncyclopedia, const CString& strQuery);
CString MakeInternetQuery(const CString& strQuery, const CString& strExtraParameters);

// 1 with the edited query on OK, else 0.
int RunReferenceSearchDialog(CString& rQuery, CWnd* pParent, LPCTSTR pszTitleSuffix);
// Runs the dictionary (0) or encyclopedia look-up and opens its address.
void DoReferenceSearch(CWnd* pParent, BOOL bEncyclopedia, LPCTSTR pszQuery);
// nKind 1 starts at news groups, 2 is the file search, anything else starts
// at documents. rText comes in as the query and goes back empty, or on OK
// (result 1) as the parameters to put after the search service's address.
int DoInternetSearch(CString& rText, CWnd* pParent, int nKind);
// The main frame's search commands (Internet, news, encyclopedia,
// dictionary); start-up calls it.
void RegisterSearchCommands();
