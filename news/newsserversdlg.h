// The News Servers dialog: the installation's list of news server names.
#pragma once
#include "platform/base/collections.h"
#include "platform/ui/dialog.h"

class CNewsServersData;

class CNewsServersDlg : public CDialog {
public:
    explicit CNewsServersDlg(CWnd* pParent = nullptr);

    // 1 adds the record's names to the working list; 0 puts the working
    // list into the record.
    void TransferData(CNewsServersData& data, int nDirection);

    CStringArray m_names;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelChange();
    afx_msg void OnAdd();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    CListBox* List();
    DECLARE_MESSAGE_MAP()

    CString m_strDefault;
};

// Runs the dialog; IDOK when the list was saved.
int RunNewsServersDialog(CWnd* pParent);
// The names an OK stores: the list box's order, alphabetical with letter
// case ignored, except that the default server (the first before) stays
// first.
void OrderServersForSave(CStringArray& names, const CString& strDefault);
