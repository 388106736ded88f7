// The News Wizard: asks for the kind of a new news source (a newsgroup, a
// web page or a mailing list's mail folder), then for what that kind needs,
// and leaves the new source in a slot its caller owns.
#pragma once
#include "mail/foldertree.h"
#include "news/groupbrowse.h"
#include "platform/draw/dc.h"
#include "platform/ui/dialog.h"

#include <functional>
#include <memory>

class CDMFolder;
class CNewsSource;

// 12325 (ID_WIZFINISH) when the wizard finished with a source in the slot;
// 2 when it was cancelled or finished without one (the newsgroup catalog).
// The mailing-list page shows the given folder store, or the user's shared
// one when none is given.
// isTaken, when given, answers whether the monitor already has the group of
// that server: the newsgroup page then says so and stays.
using NewsgroupTaken = std::function<BOOL(const CString& strServer, const CString& strGroup)>;
int RunNewsSourceWizard(CWnd* pOwner, CNewsSource*& pSlot, CDMFolder* pStore = nullptr,
                        NewsgroupTaken isTaken = NewsgroupTaken());

// Every page shares the slot and shows its picture.
class CNewsSourceWizPage : public CPropertyPage {
public:
    CNewsSourceWizPage(UINT nIDTemplate, UINT nIDPicture, CNewsSource*& pSlot);

protected:
    BOOL OnInitDialog() override;
    void ShowPicture(UINT nIDPicture);
    void SetButtons(DWORD dwFlags);

    CNewsSource*& m_pSlot;
    UINT m_nIDPicture;
    CBitmap m_picture;
};

class CNewsSourceWizSelect : public CNewsSourceWizPage {
public:
    explicit CNewsSourceWizSelect(CNewsSource*& pSlot);
    int m_nChoice = -1;
    CString m_strDescription;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    afx_msg void OnChoice();
    DECLARE_MESSAGE_MAP()

private:
    void ApplyChoice();
};

class CNewsSourceWizNewsGroupChoice : public CNewsSourceWizPage {
public:
    explicit CNewsSourceWizNewsGroupChoice(CNewsSource*& pSlot);
    int m_nChoice = 0;

protected:
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;
    afx_msg void OnSpecific();
    afx_msg void OnCatalog();
    DECLARE_MESSAGE_MAP()
};

class CNewsSourceWizServer : public CNewsSourceWizPage {
public:
    explicit CNewsSourceWizServer(CNewsSource*& pSlot);
    int m_nSelected = -1;
    CString m_strServer;
    BOOL m_bNextAllowed = FALSE;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnKillActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    afx_msg void OnSelChange();
    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()

private:
    void FillServers();
    CComboBox* Combo();
};

class CNewsSourceWizNewsGroupEnter : public CNewsSourceWizPage {
public:
    explicit CNewsSourceWizNewsGroupEnter(CNewsSource*& pSlot);
    ~CNewsSourceWizNewsGroupEnter() override;

    NewsgroupTaken m_isTaken;

    CString m_strNewsgroup;
    CString m_strDisplayName;
    CString m_strStatus;

    void Browse();
    void ShowBrowseControls(BOOL bOn);
    CGroupBrowseSink& GetSink();

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;
    afx_msg void OnBrowse() { Browse(); }
    afx_msg void OnGroupChange();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void SetFinishButtons();
    class CSink;
    std::unique_ptr<CSink> m_pSink;
};

class CNewsSourceWizURL : public CNewsSourceWizPage {
public:
    explicit CNewsSourceWizURL(CNewsSource*& pSlot);
    CString m_strURL;
    CString m_strName;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;
    afx_msg void OnUrlChosen();
    afx_msg void OnUrlEdited();
    afx_msg void OnNameChosen();
    DECLARE_MESSAGE_MAP()

private:
    void TakeEntry(int nIndex);
};

class CNewsSourceWizSubscribed : public CNewsSourceWizPage {
public:
    CNewsSourceWizSubscribed(CNewsSource*& pSlot, CDMFolder* pStore);
    ~CNewsSourceWizSubscribed() override;
    CFolderTree& GetTree() { return m_tree; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;
    afx_msg void OnFolderChosen();
    DECLARE_MESSAGE_MAP()

private:
    void TakeFolder();
    CDMFolder* m_pStore = nullptr;
    BOOL m_bSharedStore = FALSE;
    CFolderTree m_tree;
};
