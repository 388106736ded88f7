// The Add-ons preference page: the user's document types grouped under six
// categories, with the File Properties dialog that adds and edits a type.
// Types with a built-in handler stay hidden; only types the user added can
// be deleted.
#pragma once
#include "platform/base/collections.h"
#include "platform/base/treerows.h"
#include "platform/ui/dialog.h"
#include "platform/ui/treewnd.h"

class CHelperData;
class CMimeTypeInfo;

class CFilePropertiesDlg : public CDialog {
public:
    CFilePropertiesDlg(CMimeTypeInfo* pType, CWnd* pParent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nCategory = -1;
    int m_nAction = -1;
    CString m_strDescription;
    CString m_strOtherType;
    CString m_strExtensions;
    CString m_strProgram;
    CMimeTypeInfo* m_pType;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableProgram(BOOL bEnable);
    afx_msg void OnCategory();
    afx_msg void OnBrowse();
    afx_msg void OnShowOrSave();
    afx_msg void OnStartProgram();
    DECLARE_MESSAGE_MAP()
};

class CPrefsHelperPg : public CPropertyPage {
    DECLARE_DYNCREATE(CPrefsHelperPg)
public:
    CPrefsHelperPg();
    ~CPrefsHelperPg() override;

    // Direction 1 fills the page with copies of the record's types; 0 puts
    // copies of the page's types back into the record.
    void TransferData(CHelperData& data, int nDirection);
    // nRow -1 appends the type to the list, -2 finds it there, any other row
    // is replaced. The new row, or -1 for a type with a built-in handler.
    int AddTypeRow(int nRow, CMimeTypeInfo* pType);
    int FindCategoryRow(const CMimeTypeInfo* pType) const;
    void SortCategories(BOOL bRepaint);

    BOOL OnInitDialog() override;
    // The type a row stands for; null for a category row.
    CMimeTypeInfo* GetRowType(int nRow) const;
    int GetSelectedRow() const { return m_nSelected; }
    void SelectRow(int nRow);
    CTreeWnd& GetTree() { return m_tree; }
    CTreeRowList& GetRows() { return m_rows; }
    int GetTypeCount() const { return int(m_types.GetCount()); }

    afx_msg void OnNew();
    afx_msg void OnEdit();
    afx_msg void OnDelete();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DeleteTypes();
    void EnableEdit();

    CTreeWnd m_tree;
    CTreeRowList m_rows;
    int m_nSelected = -1;
    CObList m_types;  // owned copies
    DECLARE_MESSAGE_MAP()
};

// The category row text of a type word: "Text", "Still image", ..., "Other type".
CString GetTypeCategoryText(const CString& strType);
// The first row from nStart (0 for -1) to the end, then from the top, whose
// first column is the text (ignoring case unless bCase); -1 when none.
int FindTreeItemExact(const CTreeRowList& rows, int nStart, const CString& strText, BOOL bCase);

// Registers the page with the preference sheet; start-up calls it.
void RegisterHelpersPage();
