/*
 * Finds a provider's setup program, starts it and then asks Velnaro to exit. RunSetup writes the
 * page's values to the system profile, tries a silent search through the dialog object, and shows
 * the dialog only when that search fails. The silent search, the OK button and the final start all
 * work on m_strLocation, which FindSetupProgram turns from a folder or drive root into the
 * program's full path.
 */
#include "html/setupdisc.h"

#include "html/macrotag.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/profile.h"
#include "platform/system/drives.h"
#include "platform/system/process.h"
#include "platform/ui/afxres.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wnd.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include <cstring>
#include <vector>

namespace {
const char kSetupSection[] = "QMXNETSETUP";
const char kSetupProgram[] = "QMXSETUP.EXE";

// The root of the first drive the system reports as a CD-ROM drive; empty
// when there is none.
CString FirstCdRomRoot()
{
    const DWORD nSize = GetLogicalDriveStrings(0, nullptr);
    if (nSize == 0)
        return CString();
    // The first call only asks for the size. The roots come as strings one after another, ended by
    // an empty one, and the zero-filled spare byte makes sure the loop below meets that end.
    std::vector<char> roots(nSize + 1, '\0');
    GetLogicalDriveStrings(DWORD(roots.size()), roots.data());
    for (const char* pRoot = roots.data(); *pRoot; pRoot += std::strlen(pRoot) + 1)
        if (GetDriveType(pRoot) == DRIVE_CDROM)
            return pRoot;
    return CString();
}
}  // namespace

BEGIN_MESSAGE_MAP(CSetupDiscDlg, CDialog)
    ON_BN_CLICKED(IDC_SETUPDISC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CSetupDiscDlg::CSetupDiscDlg(LPCTSTR lpszLocation, CWnd* pParent)
    : CDialog(IDD_SETUP_DISC, pParent), m_strLocation(lpszLocation ? lpszLocation : "")
{}

void CSetupDiscDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SETUPDISC_LOCATION, m_strLocation);
}

BOOL CSetupDiscDlg::FindSetupProgram()
{
    // A drive root found here stays in m_strLocation even when the program is not on it.
    if (m_strLocation.IsEmpty())
        m_strLocation = FirstCdRomRoot();
    CString strLower = m_strLocation;
    strLower.MakeLower();
    CString strCandidate = m_strLocation;
    // A location that already names the program is used as it stands; otherwise the name is added,
    // with a slash only where needed: "/media/disc" gives "/media/disc/QMXSETUP.EXE". The length
    // test comes first so that an empty string is never indexed at -1.
    if (strLower.Find("qmxsetup.exe") < 0) {
        const int nLength = strCandidate.GetLength();
        if (nLength == 0 || (strCandidate[nLength - 1] != '/' && strCandidate[nLength - 1] != '\\'))
            strCandidate += "/";
        strCandidate += kSetupProgram;
    }
    // The disc may spell the name in any letter case.
    const std::string strOnDisk = ResolvePathCase(strCandidate);
    if (strCandidate.IsEmpty() || !IsRegularFile(strCandidate))
        return FALSE;
    m_strLocation = FromUtf8(strOnDisk);
    // FindWithoutPrompt runs before the dialog has a window, so the control is updated only once
    // there is one.
    if (m_hWnd)
        SetDlgItemText(IDC_SETUPDISC_LOCATION, m_strLocation);
    return TRUE;
}

int CSetupDiscDlg::FindWithoutPrompt() { return FindSetupProgram() ? IDOK : IDCANCEL; }

void CSetupDiscDlg::OnBrowse()
{
    // The name alone: a drive letter means nothing on this system.
    CFileDialog dlg(TRUE, "exe", "qmxsetup.exe", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                    "QMX-Net Setup|QMXSETUP.EXE||", this);
    dlg.m_ofn.lpstrTitle = "Locate QMX-Net Disc";
    if (dlg.DoModal() != IDOK) {
        // Cancelling the file chooser gives up the whole dialog, and RunSetup then starts nothing.
        EndDialog(IDCANCEL);
        return;
    }
    m_strLocation = dlg.GetPathName();
    SetDlgItemText(IDC_SETUPDISC_LOCATION, m_strLocation);
}

void CSetupDiscDlg::OnOK()
{
    // Reads what the user typed or browsed to. The dialog closes only when the program is found
    // there; otherwise it stays open for another try.
    GetDlgItemText(IDC_SETUPDISC_LOCATION, m_strLocation);
    if (FindSetupProgram())
        EndDialog(IDOK);
}

void RunSetup(Element_VELNARO& step)
{
    char szSetupDir[261] = "";
    GetProfileString(kSetupSection, "SetupDir", "", szSetupDir, sizeof szSetupDir);
    WriteProfileString(kSetupSection, "AppSetupName", step.GetTextOrEmpty("prog_name"));
    WriteProfileString(kSetupSection, "AppSetupPassword", step.GetTextOrEmpty("prog_password"));
    // The call with three nulls flushes the profile, so the values are written out before the
    // setup program starts and reads them.
    WriteProfileString(nullptr, nullptr, nullptr);

    CSetupDiscDlg dlg(szSetupDir, GetMacroMessageOwner());
    if (dlg.FindWithoutPrompt() != IDOK && dlg.DoModal() != IDOK)
        return;
    // Velnaro closes only for a setup program that runs.
    if (!StartProgram({NativePath(dlg.m_strLocation)})) {
        // A failed start is reported and Velnaro stays open.
        CString strText;
        strText.Format("The setup program %s could not be started.", dlg.m_strLocation.c_str());
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Closing for the setup program asks nothing; the user's own "confirm
    // exit" setting is kept for the next start.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, ID_APP_EXIT);
}
