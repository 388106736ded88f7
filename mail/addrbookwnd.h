// The Address Book window and the dialogs that edit its entries: a modal
// property sheet whose ten letter pages show one shared list of every entry
// and group (a page only scrolls the list to its letters), Personal
// Information for one individual and Group Properties for one group.
#pragma once
#include "mail/addrbook.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/ctrlbar.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"

#include <vector>

class CPSRolodex;

// One letter page. All pages of a sheet share the sheet's list and the
// caller's list of chosen positions.
class CBasePage : public CPropertyPage {
    DECLARE_DYNAMIC(CBasePage)
public:
    CBasePage(UINT nIDCaption, CDMAddrBook* pBook);

    // The character code of the page's first letter; 0 for the page of
    // digits and signs.
    virtual int GetLetter() const { return 0; }

    // Adds the entry's row (a group's in bold with the group picture). With
    // bFind the list is sorted again and the answer is the row now holding
    // the entry (-1 when none), else the row as added.
    int AddEntryRow(CAddrEntry* pEntry, BOOL bFind);
    // A row per element of the book in book order, the chosen positions
    // selected, then sorted on the sort column.
    virtual void FillList();
    virtual void RefillList();
    // With pList null or the page's own list, only the number of selected
    // rows; otherwise pList gets their positions, in selection order.
    int GetSelection(CWordArray* pList);
    // The row the letter jump puts on top: the first whose text in the sort
    // column begins with one of the page's letters, then those of the pages
    // before it; row 0 when none does; -1 for an empty list.
    int FindLetterRow() const;

    CColumnList* GetList() const;
    CPSRolodex* GetRolodex() const;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;
    void OnCancel() override;

    CWordArray* m_pSelection = nullptr;

protected:
    // The book positions of the selected rows, in selection order.
    void SelectedPositions(std::vector<int>& positions) const;
    // Stores the column widths and which one is sorted on.
    void SaveColumns();
    // Asks whether to save a modified book, saves on Yes; the flag is
    // cleared either way.
    void AskToSave();
    void SelectOnly(int nRow);

    afx_msg void OnSave();
    afx_msg void OnNewIndividual();
    afx_msg void OnNewGroup();
    afx_msg void OnProperties();
    afx_msg void OnUpdateProperties(CCmdUI* pCmdUI);
    afx_msg void OnDelete();
    afx_msg void OnClose();
    afx_msg void OnPreviousEntry();
    afx_msg void OnNextEntry();
    afx_msg void OnHelpTopics();
    afx_msg void OnNothing();
    afx_msg void OnListDoubleClick();
    afx_msg void OnListSelChange();
    afx_msg void OnListSortChange();
    DECLARE_MESSAGE_MAP()

    CDMAddrBook* m_pBook;
};

#define VELNARO_ROLODEX_PAGE(name, caption, letter)                      \
    class name : public CBasePage {                                      \
    public:                                                              \
        explicit name(CDMAddrBook* pBook) : CBasePage(caption, pBook) {} \
        int GetLetter() const override { return letter; }                \
    };
VELNARO_ROLODEX_PAGE(CRolodexABC, 59142, 65)
VELNARO_ROLODEX_PAGE(CRolodexDEF, 59143, 68)
VELNARO_ROLODEX_PAGE(CRolodexGHI, 59151, 71)
VELNARO_ROLODEX_PAGE(CRolodexJKL, 59144, 74)
VELNARO_ROLODEX_PAGE(CRolodexMNO, 59145, 77)
VELNARO_ROLODEX_PAGE(CRolodexPQR, 59146, 80)
VELNARO_ROLODEX_PAGE(CRolodexSTU, 59147, 83)
VELNARO_ROLODEX_PAGE(CRolodexVWX, 59148, 86)
VELNARO_ROLODEX_PAGE(CRolodexYZ, 59149, 89)
VELNARO_ROLODEX_PAGE(CRolodexMisc, 59152, 0)
#undef VELNARO_ROLODEX_PAGE

// The "Address Book" sheet: menu and tool bar above the tabs; the commands
// go to the active page.
class CPSRolodex : public CPropertySheet {
    DECLARE_DYNAMIC(CPSRolodex)
public:
    CPSRolodex(CDMAddrBook* pBook, CWnd* pParent, UINT nFirstPage, CWordArray* pSelection);
    ~CPSRolodex() override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The list every page shows; made by the first page started.
    CColumnList m_list;
    // Where the pages place it (from the first page's placeholder).
    CRect m_rcList;
    BOOL m_bListPlaced = FALSE;

private:
    std::vector<CBasePage*> m_ownedPages;
    CMenu m_menu;
    CToolBar m_toolBar;
};

// Personal Information selects a filled-in nickname once a click in its box is over.
constexpr UINT WM_PI_SELECT_NICKNAME = WM_USER + 0x200;

// Personal Information (template 147): one individual, or a new one.
class CPersonalInfoDlg : public CDialog {
public:
    enum { locationCount = CAddrEntry::phoneLocationCount, locationHome1 = 2 };

    CPersonalInfoDlg(CDMAddrBook* pBook, CWnd* pParent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The book position edited (-1: a new entry); set before running.
    int m_nIndex = -1;
    // After OK: the position of the entry added, else -1.
    int m_nResult = -1;

    CString m_strStreet, m_strCity, m_strCompany, m_strDepartment, m_strNickname, m_strEMail, m_strFirstName,
        m_strLastName, m_strNumber, m_strState, m_strTitle, m_strZip;
    CStringArray m_phones;
    int m_nLocation = -1;
    BOOL m_bSpaceJump = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Fills the controls from the texts; the change handlers keep still.
    void FillControls();
    afx_msg void OnLocationChange();
    afx_msg void OnLeaveName();
    afx_msg void OnLeaveEMail();
    afx_msg void OnFirstNameChange();
    afx_msg void OnLastNameChange();
    afx_msg void OnEnterNickname();
    afx_msg LRESULT OnSelectNickname(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    CDMAddrBook* m_pBook;
    BOOL m_bFilling = FALSE;
};

// Group Properties (template 233): one group, or a new one (-2).
class CGroupPropertiesDlg : public CDialog {
public:
    CGroupPropertiesDlg(CDMAddrBook* pBook, int nIndex, CWnd* pParent);
    ~CGroupPropertiesDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Both lists from the book: every element but the group itself, the
    // working members on the left.
    void FillLists();

    CString m_strName;
    // After OK: the position of the group added, else -1.
    int m_nResult = -1;
    // Add and Remove change this copy; OK hands it to the group.
    CDMAddrGroup m_work;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    CListBox* Members() const;
    CListBox* NonMembers() const;
    void UpdateButtons();
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnNewEntry();
    afx_msg void OnSelectionChange();
    DECLARE_MESSAGE_MAP()

    CDMAddrBook* m_pBook;
    CDMAddrGroup* m_pGroup = nullptr;
    int m_nIndex;
    BOOL m_bNew = FALSE;
};

// The Desk menu's Address Book command: the shared book in its window.
void RegisterAddressBookCommand();
