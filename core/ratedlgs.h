// The Rate URL dialog, which rates one location into the private rating
// list, and the Private Rating List dialog, which lists and edits it.
#pragma once
#include "core/bitmapstatic.h"
#include "platform/ui/dialog.h"

class CScrollBar;

class CRateURLDlg : public CDialog {
public:
    explicit CRateURLDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Rewrites the location behind the prefix of string resource nPrefixID.
    void SetLocationType(UINT nPrefixID);
    void ShowRatingPicture();

    CString m_strLocation;
    int m_nRating = 4;
    // 0 HTTP, 1 Gopher, 2 FTP, 3 Mail, 4 News; -1 for a scheme without a
    // button of its own (telnet, file), which keeps its text as it is.
    int m_nLocationType = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    CSliderCtrl* GetSlider() const;
    afx_msg void OnHttp();
    afx_msg void OnGopher();
    afx_msg void OnFtp();
    afx_msg void OnMail();
    afx_msg void OnNews();
    afx_msg void OnSelChangeRating();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    CBitmapStatic m_picture;
    DECLARE_MESSAGE_MAP()
};

class CPrivateRatingListDlg : public CDialog {
public:
    explicit CPrivateRatingListDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void FillList();
    void EditEntry();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnCreateEntry();
    afx_msg void OnRemove();
    afx_msg void OnUserSetup();

    CBitmapStatic m_picture;
    DECLARE_MESSAGE_MAP()
};

// The main frame's content filter command: the Private Rating List dialog;
// on OK the private list is saved. The list is every account's (and shows
// what it refuses): for a user who may not change it
// (CanChangeInstallation) nothing is shown, IDCANCEL.
INT_PTR RunPrivateRatingList(CWnd* pParent);

// Runs the Rate URL dialog on the text; after OK the rating goes into the
// private list, which is saved, and is reported to the rating-report
// address in the background. For a user who may not change ratings
// (CanChangeInstallation) nothing is shown or changed: IDCANCEL.
INT_PTR RateURL(CWnd* pParent, LPCTSTR pszText);

// The report's address: the report address with "url=%s&rating=%ld", the
// location percent-encoded and without any user name or password.
CString FormatRatingReport(const CString& strReportAddress, const CString& strLocation, LONG nRating);
// An address without the user name and password of its authority part.
CString RemoveAddressCredentials(const CString& strAddress);
