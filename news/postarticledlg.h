// The Post Article dialog: the newsgroup a new article goes to and the news
// server it is posted through; Browse picks the group from the server's list.
#pragma once
#include "news/groupbrowse.h"
#include "platform/ui/dialog.h"

#include <memory>

class CPostArticleDlg : public CDialog {
public:
    explicit CPostArticleDlg(CWnd* pParent = nullptr);
    ~CPostArticleDlg() override;

    // Preset by the caller; the choice after OK.
    CString m_strNewsgroup;
    CString m_strPrompt;
    CString m_strStatus;
    CString m_strServer;

    void Browse();
    void ShowInput(BOOL bShow);
    CGroupBrowseSink& GetSink();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnBrowse() { Browse(); }
    afx_msg void OnServerChange();
    afx_msg void OnServerChosen();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    class CSink;
    std::unique_ptr<CSink> m_pSink;
};
