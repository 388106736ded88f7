// The History dialog (every visited address, newest first, sortable by
// column; opens one, shows its details, empties the list) and the Document
// Details dialog of one entry.
#pragma once
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"

#include <memory>

class CFont;
class CURLHistory;
class CURLInfo;
class CWindowPlacements;

class CHistoryDlg : public CDialog {
public:
    // The column layout is kept among the placements when they are given.
    CHistoryDlg(CURLHistory* pHistory, CWnd* pParent = nullptr, CWindowPlacements* pPlacements = nullptr);
    ~CHistoryDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override { OnGoTo(); }
    void OnCancel() override;

    // Refills the list in the order of the sort column.
    void FillList();
    CColumnList& GetList() { return m_list; }
    // The last visit as the list shows it.
    static CString FormatLastVisit(const CURLInfo& info);

    // The address chosen with Go To (the dialog's result).
    CString m_strChosen;

    afx_msg void OnGoTo();
    afx_msg void OnProperties();
    afx_msg void OnEmpty();

protected:
    afx_msg void OnSortChange();
    DECLARE_MESSAGE_MAP()

private:
    void SaveColumns();

    CURLHistory* m_pHistory;
    CWindowPlacements* m_pPlacements;
    CColumnList m_list;
    std::unique_ptr<CFont> m_pListFont;
};

class CDocumentDetailsDlg : public CDialog {
public:
    explicit CDocumentDetailsDlg(CURLInfo* pInfo, CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CURLInfo* m_pInfo;
};

// The browser's History command: the dialog, and on Go To the address shown.
void RunHistoryDialog(CWnd* pParent);
