// "Route Mail to Folder": the folders of the store beside every individual
// of the address book with the folder its mail is routed to, and the buttons
// that route the selected addresses or remove their rules.
#pragma once
#include "mail/foldertree.h"
#include "mail/mailwindow.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"

#include <vector>

class CDMFolder;
class CFolderRoute;

class CRouteAddressesDlg : public CDialog {
public:
    CRouteAddressesDlg(CDMFolder* pFolders, CWnd* pOwner);
    // Where Add Folder makes its folder (private message 0x3400).
    void SetMailWindow(IMailWindow* pWindow) { m_pWindow = pWindow; }

    BOOL OnInitDialog() override;
    // Saves the store and the address list's columns, then closes.
    void OnOK() override;

    // One row per individual of the address book, sorted by name.
    void FillAddressRows();
    // Every folder under its parent, sisters in name order.
    void FillFolderTree();
    // Remove Routing needs a selected address with a rule of its own; Route
    // to Folder a selected address and a selected folder other than the Inbox.
    void UpdateButtons();

    CColumnList& GetAddressList() { return m_addresses; }
    CFolderTree& GetFolderTree() { return m_folders; }
    static constexpr char kColumnsName[] = "CRouteAddresses";

protected:
    afx_msg void OnRouteToFolder();
    afx_msg void OnRemoveRouting();
    afx_msg void OnAddAddress();
    afx_msg void OnAddFolder();
    afx_msg void OnTreeSelect();
    DECLARE_MESSAGE_MAP()

private:
    struct Row {
        CString strName;
        CString strAddress;  // lower case
    };
    // Writes the rows again, each with the folder its address's mail goes
    // to now (its own rule, else a rule of a part of it such as its domain).
    void ShowRows(const std::vector<int>& selected);
    std::vector<int> SelectedRows() const;
    CDMFolderEntry* SelectedFolder() const;
    // Makes the list over its area; the width its rows have.
    int PlaceList(CColumnList& list, UINT nAreaID, UINT nID, DWORD dwStyle);

    CDMFolder* m_pFolders;
    IMailWindow* m_pWindow = nullptr;
    CFolderTree m_folders;
    CColumnList m_addresses;
    std::vector<Row> m_rows;  // a list row's data is its index here
    int m_nAddressWidth = 0;
};
