/*
 * Runs two monitor dialogs and the checks behind them. One lists the monitors and hands back the
 * number picked; the other edits a monitor's name and picture, where the picture is typed, taken
 * from a subject list or chosen from disk. Members and controls are kept in step through
 * UpdateData, and a flag tells the program's own writes to the image box from the user's. The
 * caller's monitor changes only after OK has passed both checks.
 */
#include "scene/monitordlgs.h"

#include "platform/base/file.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/uimsg.h"
#include "resources/controls.h"
#include "resources/templates.h"
#include "scene/dib.h"
#include "scene/monitors.h"
#include "scene/scenedata.h"

namespace {
constexpr UINT kWarning = MB_OK | MB_TASKMODAL | MB_ICONEXCLAMATION;
}

// n also picks the wording: 1 gives "at least 1 character." and 3 gives "at least 3 characters."
BOOL CheckMinimumLength(const CString& strText, int n)
{
    if (strText.GetLength() >= n)
        return TRUE;
    CString strMessage;
    strMessage.Format("You must enter at least %d character%s.", n, n == 1 ? "" : "s");
    AfxMessageBox(strMessage, kWarning);
    return FALSE;
}

BOOL ValidateBitmapFile(const CString& strName)
{
    // The picture is looked for where the newsroom looks for it: a full
    // path where it lies, a bare name among the monitor files and the
    // run-time resources.
    const CString strPath = GetMonitorPicturePath(strName);
    CFile file;
    if (strPath.IsEmpty() || !file.Open(strPath, CFile::modeRead)) {
        AfxMessageBox("You entered an incorrect path. Please enter a valid path.", kWarning);
        return FALSE;
    }
    // The open only tells a bad path from a bad format, so the file is closed again before the
    // bitmap loader opens it by path.
    file.Close();
    CDIB dib;
    if (!dib.Load(strPath)) {
        AfxMessageBox("You either entered an incorrect path or the file is not a Windows bitmap file. Please enter a "
                      "valid path or a file that is a Windows bitmap file path.",
                      kWarning);
        return FALSE;
    }
    return TRUE;
}

// ---- Select News Monitor

BEGIN_MESSAGE_MAP(CSelectMonitorDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_SELECTMONITOR_LIST, OnSelChange)
END_MESSAGE_MAP()

CSelectMonitorDlg::CSelectMonitorDlg(CWnd* pParent) : CDialog(IDD_SELECT_MONITOR, pParent) {}

BOOL CSelectMonitorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CMonitorList monitors;
    if (auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_SELECTMONITOR_LIST)))
        for (int n = 1; n <= kMonitorCount; ++n) {
            // The monitor number travels as item data, so OnOK need not rely on the entry's
            // position in the list. Counting starts at 1 because GetMonitor(0) is the temporary
            // monitor.
            const int nEntry = pList->AddString(monitors.GetMonitor(n)->m_strName);
            if (nEntry >= 0)
                pList->SetItemData(nEntry, DWORD_PTR(n));
        }
    // Nothing is chosen yet: OK waits for a choice.
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->EnableWindow(FALSE);
    return TRUE;
}

void CSelectMonitorDlg::OnSelChange()
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_SELECTMONITOR_LIST));
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->EnableWindow(pList && pList->GetCurSel() != LB_ERR);
}

void CSelectMonitorDlg::OnOK()
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_SELECTMONITOR_LIST));
    const int nEntry = pList ? pList->GetCurSel() : LB_ERR;
    // Without a selection the dialog stays open and m_nMonitor keeps its old value.
    if (nEntry == LB_ERR)
        return;
    m_nMonitor = int(pList->GetItemData(nEntry));
    EndDialog(IDOK);
}

// ---- Monitor Properties

BEGIN_MESSAGE_MAP(CMonitorPropertiesDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_MONITOR_SUBJECTS, OnSubjectChange)
    ON_BN_CLICKED(IDC_MONITOR_CHOOSE_IMAGE, OnChooseImage)
    ON_EN_CHANGE(IDC_MONITOR_IMAGE, OnImageChange)
END_MESSAGE_MAP()

CMonitorPropertiesDlg::CMonitorPropertiesDlg(CWnd* pParent) : CDialog(IDD_MONITOR_PROPERTIES, pParent) {}

void CMonitorPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MONITOR_NAME, m_strName);
    DDX_Text(pDX, IDC_MONITOR_IMAGE, m_strImage);
    DDX_Text(pDX, IDC_MONITOR_FILE, m_strMonitorFile);
}

BOOL CMonitorPropertiesDlg::OnInitDialog()
{
    // The base call moves the members into the controls, which can raise the image box's change
    // notice; the flag keeps OnImageChange quiet meanwhile.
    m_bShowing = TRUE;
    CDialog::OnInitDialog();
    m_bShowing = FALSE;
    // The file box is hidden but still takes part in the data exchange, which is how
    // m_strMonitorFile comes back unchanged.
    for (const UINT nID : {IDC_MONITOR_FILE_LABEL, IDC_MONITOR_FILE, IDC_MONITOR_CHOOSE_FILE})
        if (CWnd* pControl = GetDlgItem(int(nID)))
            pControl->ShowWindow(SW_HIDE);
    CMonitorList monitors;  // fills the picture list when needed
    if (auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_MONITOR_SUBJECTS)))
        for (int i = 0; i < GetMonitorPictureCount(); ++i) {
            // The item data is the row's index in the picture list, which OnSubjectChange uses to
            // find the row again.
            const int nEntry = pList->AddString(GetMonitorPictureRow(i)->m_strName);
            if (nEntry >= 0)
                pList->SetItemData(nEntry, DWORD_PTR(i));
        }
    return TRUE;
}

void CMonitorPropertiesDlg::ShowValues()
{
    m_bShowing = TRUE;
    UpdateData(FALSE);
    m_bShowing = FALSE;
}

void CMonitorPropertiesDlg::ClearSubject()
{
    if (auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_MONITOR_SUBJECTS)))
        pList->SetCurSel(-1);
}

void CMonitorPropertiesDlg::OnSubjectChange()
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_MONITOR_SUBJECTS));
    const int nEntry = pList ? pList->GetCurSel() : LB_ERR;
    const CMonitorInfo* pRow = nEntry == LB_ERR ? nullptr : GetMonitorPictureRow(int(pList->GetItemData(nEntry)));
    // Covers both no selection and an index outside the picture list.
    if (!pRow)
        return;
    UpdateData(TRUE);
    m_strImage = pRow->m_strBitmapFile;
    m_strName = pRow->m_strName;
    ShowValues();
}

void CMonitorPropertiesDlg::OnImageChange()
{
    // Text the user types no longer belongs to the picked subject, so the selection is dropped.
    if (!m_bShowing)
        ClearSubject();
}

void CMonitorPropertiesDlg::OnChooseImage()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "Image files (*.bmp,*.dib)|*.bmp;*.dib|All files (*.*)|*.*||", this);
    // m_ofn holds only a pointer to the text, so this string must live until DoModal returns.
    const CString strDirectory = GetSceneRTResDir();
    dlg.m_ofn.lpstrInitialDir = strDirectory;
    dlg.m_ofn.lpstrTitle = "Select An Image File";
    if (dlg.DoModal() != IDOK)
        return;
    // Fetches a name typed since the last exchange; ShowValues writes every member back and would
    // otherwise undo it.
    UpdateData(TRUE);
    m_strImage = dlg.GetPathName();
    ShowValues();
    // ShowValues silences the change notice, so the subject has to be cleared here.
    ClearSubject();
}

void CMonitorPropertiesDlg::OnOK()
{
    // Each failed check puts the focus in the box at fault and returns without EndDialog, so the
    // user can correct the entry.
    if (!UpdateData(TRUE))
        return;
    if (!CheckMinimumLength(m_strName, 1)) {
        if (CWnd* pName = GetDlgItem(IDC_MONITOR_NAME))
            pName->SetFocus();
        return;
    }
    if (!ValidateBitmapFile(m_strImage)) {
        if (CWnd* pImage = GetDlgItem(IDC_MONITOR_IMAGE))
            pImage->SetFocus();
        return;
    }
    EndDialog(IDOK);
}

// The default of the monitor services (scene/monitors.h): the Monitor
// Properties dialog.
BOOL IMonitorServices::EditMonitorProperties(CMonitorInfo& monitor)
{
    CMonitorPropertiesDlg dlg(AfxGetMainWnd());
    dlg.m_strName = monitor.m_strName;
    dlg.m_strMonitorFile = monitor.m_strMonitorFile;
    dlg.m_strImage = monitor.m_strBitmapFile;
    // The dialog works on copies, so Cancel leaves the monitor as it was. After OK only the object
    // is changed; writing the list to disk is left to the caller.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    monitor.m_strName = dlg.m_strName;
    monitor.m_strMonitorFile = dlg.m_strMonitorFile;
    monitor.m_strBitmapFile = dlg.m_strImage;
    return TRUE;
}
