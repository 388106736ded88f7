/*
 * Holds the names of the scene items and a dialog for a sprite's grid and click action. One index
 * ties the parts together: FindSceneItem derives it from a command id, SceneItemTable is ordered
 * by it, and the dialog's combo box is filled in that order. The combo box must therefore not sort
 * its entries.
 */
#include "scene/spritedlg.h"

#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"

// Inserting a name in the middle shifts the later ones against their command ids. Too few names
// would still compile and leave null entries at the end.
const char* const SceneItemTable[kSceneItemCount] = {
    "EMail",
    "Address Book",
    "FTP",
    "Telnet",
    "Browser",
    "Finger",
    "Office Pipkin",
    "Office Clock",
    "Whiteboard",
    "Calendar",
    "Library Pipkin",
    "Library Overview",
    "Search Wizard",
    "Atlas",
    "Next Shelf",
    "Previous Shelf",
    "Shelf Name",
    "News Pipkin",
    "Newsgroup Database",
    "News Clock1",
    "News Clock2",
    "News Clock3",
    "News Clock4",
    "News Clock5",
    "News Clock6",
    "News Clock7",
    "News Clock8",
    "Weather",
    "Bulletins",
    "News about News",
    "Load Scene 1",
    "Load Scene 2",
    "Load Scene 3",
    "Load Scene 4",
    "Load Scene 5",
    "Load Scene 6",
    "Load Scene 7",
    "Load Scene 8",
    "Load Scene 9",
    "Load Scene 10",
    "Load Scene 11",
    "Load Scene 12",
    "Load Scene 13",
    "Load Scene 14",
    "Load Scene 15",
    "Load Scene 16",
    "News Mon 1",
    "News Mon 2",
    "News Mon 3",
    "News Mon 4",
    "News Mon 5",
    "News Mon 6",
    "News Mon 7",
    "News Mon 8",
    "Orvix Take off",
    "Orvix activities",
    "Orvix accessories",
    "Orvix free stuff",
};

int FindSceneItem(int nCommand)
{
    // The subtraction is done in int, so an id below the range gives a negative index and is
    // refused. The id four above the first gives 4, "Browser".
    const int nIndex = nCommand - int(ID_SCENE_ITEM_FIRST);
    return nIndex >= 0 && nIndex < kSceneItemCount ? nIndex : -1;
}

CSpritePropertiesDlg::CSpritePropertiesDlg(CWnd* pParent) : CDialog(IDD_SPRITE_PROPERTIES, pParent) {}

BOOL CSpritePropertiesDlg::OnInitDialog()
{
    // The names are added before the base class call, because that call runs DoDataExchange and
    // the stored index can only be selected once the entries exist.
    if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_SPRITE_SCENE_ITEM))) {
        pCombo->ResetContent();
        for (const char* pszName : SceneItemTable)
            pCombo->AddString(pszName);
    }
    return CDialog::OnInitDialog();
}

void CSpritePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SPRITE_COLUMNS, m_nColumns);
    // Each range check directly follows the exchange of its own field, as a failed check returns
    // the focus to the control exchanged last.
    DDV_MinMaxInt(pDX, m_nColumns, 1, 999);
    DDX_Text(pDX, IDC_SPRITE_ROWS, m_nRows);
    DDV_MinMaxInt(pDX, m_nRows, 1, 999);
    DDX_Check(pDX, IDC_SPRITE_AUTORUN, m_bAutoRun);
    DDX_Text(pDX, IDC_SPRITE_ADDRESS, m_strAddress);
    DDX_Radio(pDX, IDC_SPRITE_ORVIX, m_nHandler);
    DDX_CBIndex(pDX, IDC_SPRITE_SCENE_ITEM, m_nSceneItem);
}
