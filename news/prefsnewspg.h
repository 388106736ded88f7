// The "News" page of the preferences sheet: the fonts and colours of new
// and old articles, the authors never downloaded, and whether a package
// opens as one article on a double click.
#pragma once
#include "core/browserdata.h"
#include "core/samplestatic.h"
#include "platform/base/collections.h"
#include "platform/ui/dialog.h"

class CNewsPrefsData;

class CPrefsNewsPg : public CPropertyPage {
public:
    CPrefsNewsPg();

    // 1 copies the record into the page; any other value copies it back.
    void TransferData(CNewsPrefsData& data, int nDirection);

    BOOL m_bDontDisplayRead = FALSE;
    BOOL m_bDeleteRead = FALSE;
    BOOL m_bViewPackage = TRUE;
    CFontInfo m_fontNew;
    CFontInfo m_fontOld;
    CStringArray m_list;  // in the order the addresses were added

    afx_msg void OnAdd();
    afx_msg void OnEdit();
    afx_msg void OnRemove();
    afx_msg void OnSelChange();
    afx_msg void OnDontDisplayRead();
    afx_msg void OnNewFont();
    afx_msg void OnOldFont();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    CListBox* List();
    // The list box's row of the text, letter case ignored; -1 when none.
    int FindEntry(const CString& strText);
    void RemoveFromList(const CString& strText);
    void ChooseFont(CFontInfo& font);
    DECLARE_MESSAGE_MAP()

    CSampleStatic m_sampleNew;
    CSampleStatic m_sampleOld;
};

// Puts the page into the preferences sheet.
void RegisterNewsPreferencePage();
