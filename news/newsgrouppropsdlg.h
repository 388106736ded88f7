// Newsgroup Properties: a newsgroup source's display name, group and
// server, edited on a copy of the source; the group can be picked from the
// server's list.
#pragma once
#include "news/groupbrowse.h"
#include "news/newssource.h"
#include "platform/ui/dialog.h"

#include <memory>

class CNewsgroupPropertiesDlg : public CDialog {
public:
    // The dialog works on its own copy of the source.
    CNewsgroupPropertiesDlg(const CNNTPNewsSource& source, CWnd* pParent = nullptr);
    ~CNewsgroupPropertiesDlg() override;

    CString m_strServer;
    CString m_strNewsgroup;
    CString m_strName;
    CString m_strStatus;

    // The edited copy, which OK fills.
    CNNTPNewsSource& GetSource() { return *m_pSource; }
    CGroupBrowseSink& GetSink();
    void Browse();
    void ShowEntryControls(BOOL bShow);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnBrowse() { Browse(); }
    afx_msg void OnChangeServers();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    class CSink;
    std::unique_ptr<CSink> m_pSink;
    std::unique_ptr<CNNTPNewsSource> m_pSource;
};
