/*
 * Runs a modal dialog on a private copy of a scene's properties and gives the copy back on OK.
 * DoDataExchange moves values between the controls and that copy, in whichever direction the
 * exchange object asks for. The caller's structure is written in one place, after DoModal has
 * returned IDOK.
 */
#include "scene/scenepropsdlg.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "scene/scenefiles.h"

namespace {

class CScenePropertiesDlg : public CDialog {
public:
    explicit CScenePropertiesDlg(const CSceneProperties& props)
        : CDialog(IDD_SCENE_PROPERTIES, g_pMainFrame), m_props(props)
    {}

    CSceneProperties m_props;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Check(pDX, IDC_SCENE_MUSIC_CONTINUOUS, m_props.m_bContinuous);
        DDX_Check(pDX, IDC_SCENE_MUSIC_FIRST_TIME, m_props.m_bFirstTimeOnly);
        DDX_Check(pDX, IDC_SCENE_MUSIC_ACTIVE, m_props.m_bMusicActive);
        DDX_Check(pDX, IDC_SCENE_TICKER_ACTIVE, m_props.m_bTickerActive);
        DDX_Text(pDX, IDC_SCENE_MUSIC_PATH, m_props.m_strMusicFile);
        DDX_Text(pDX, IDC_SCENE_NAME, m_props.m_strName);
        DDX_Text(pDX, IDC_SCENE_TICKER_URL, m_props.m_strTickerURL);
        DDX_Text(pDX, IDC_SCENE_RETRIEVAL, m_props.m_strRetrieval);
        // DDX_Radio stores the zero-based place of the checked button within its group, so the
        // buttons in the template must keep the order of SCENE_ORVIX = 0, SCENE_URL = 1 and
        // SCENE_LIBRARY = 2.
        DDX_Radio(pDX, IDC_SCENE_ORVIX, m_props.m_nSceneType);
        DDX_Radio(pDX, IDC_SCENE_TICKER_TOP, m_props.m_nTickerPosition);
    }
    afx_msg void OnBrowse()
    {
        CFileDialog dlg(TRUE, "wav", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
        // The file's name goes into the edit control only; m_strMusicFile takes it over at the
        // next saving exchange, normally on OK.
        if (dlg.DoModal() == IDOK)
            SetDlgItemText(IDC_SCENE_MUSIC_PATH, GetFileNamePart(dlg.GetPathName()));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScenePropertiesDlg, CDialog)
    ON_BN_CLICKED(IDC_SCENE_MUSIC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

}  // namespace

bool RunScenePropertiesDialog(CSceneProperties& props)
{
    CScenePropertiesDlg dlg(props);
    if (dlg.DoModal() != IDOK)
        return false;
    props = dlg.m_props;
    return true;
}
