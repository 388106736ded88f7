// The Telnet Hosts dialog (the host list: connect, create, edit, remove)
// and the Telnet Connection dialog (one host's settings).
#pragma once
#include "core/browserdata.h"
#include "core/samplestatic.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"

#include <memory>

class CTelnetConnection;
class CTelnetDoc;

class CTelnetConnectionDialog : public CDialog {
public:
    // bNew: the fields start as a new host's; otherwise empty, for the
    // caller to fill.
    CTelnetConnectionDialog(BOOL bNew, CWnd* pParent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    // Shows a host of the document's list in the dialog; when the user
    // confirms, the host takes the settings and the list is marked modified.
    // TRUE when the host changed.
    static BOOL EditHost(CTelnetDoc* pDoc, CTelnetConnection* pHost, CWnd* pParent);

    CString m_strAddress, m_strDescription, m_strName, m_strPort;
    // The port typed, once OK has taken it (1 to 65535).
    int GetPort() const;
    CFontInfo m_font;
    COLORREF m_crBackground = 0xFFFFFF;

protected:
    afx_msg void OnFont();
    afx_msg void OnBackground();
    DECLARE_MESSAGE_MAP()

private:
    void TakeFromControls();
    void ShowInControls();
    void ShowSample();

    CSampleStatic m_sample;
};

class CTelnetHostsDialog : public CDialog {
public:
    CTelnetHostsDialog(CTelnetDoc* pDoc, CWnd* pParent);
    ~CTelnetHostsDialog() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // Refills the list sorted by the sort column and selects the host with
    // the address given (else the first row).
    void FillList(const CString& strSelectAddress);
    CColumnList& GetList() { return m_list; }

    CTelnetDoc* m_pDoc;
    CTelnetConnection* m_pChosen = nullptr;
    int m_bConnect = 0;

    afx_msg void OnConnect();
    afx_msg void OnCreate();
    afx_msg void OnProperties();
    afx_msg void OnRemove();

protected:
    afx_msg void OnSortChange();
    DECLARE_MESSAGE_MAP()

private:
    CColumnList m_list;
    std::unique_ptr<CFont> m_pListFont;
};
