// The FTP window's local side as the view shows it: reading the local
// directory, changing it and the drive, deleting the selection, and the
// messages for failed local file operations.
#include "ftp/ftpview.h"
#include "ftp/ftpdlgs.h"
#include "ftp/ftpentry.h"
#include "ftp/ftplocal.h"

#include "platform/base/lasterror.h"
#include "platform/system/drives.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"

#include <vector>

CString CFTPView::DefaultLocalDirectory() { return GetProcessDirectory(); }

void CFTPView::ReadLocalDirectory()
{
    if (m_strLocalDirectory.IsEmpty())
        m_strLocalDirectory = DefaultLocalDirectory();
    ClearList(GetLocalList());
    for (CObArray* a : {&m_localDirectories, &m_localFiles}) {
        for (int i = 0; i < a->GetSize(); ++i)
            delete a->GetAt(i);
        a->RemoveAll();
    }
    ReadLocalEntries(m_strLocalDirectory, m_localDirectories, m_localFiles);
    m_driveDirectories.SetAt(DriveOfDirectory(m_strLocalDirectory), m_strLocalDirectory);
    CWaitCursor wait;
    FillLocalList();
}

void CFTPView::SetLocalDirectory(const CString& strDirectory)
{
    m_strLocalDirectory = ResolveLocalDirectory(m_strLocalDirectory, strDirectory);
    ReadLocalDirectory();
}

int CFTPView::ReportFileError(int nMode)
{
    const DWORD dwError = GetLastError();
    const char* pszText = nullptr;
    switch (dwError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_PARAMETER: pszText = "Access denied. Check file name or security level."; break;
    case ERROR_PATH_NOT_FOUND:
        pszText = nMode == 0 ? "Invalid directory name. Unable to continue."
                             : "The path or file does not exist. Unable to continue.";
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        if (nMode != 0)
            return FtpMessageBox("File already exists. Overwrite?", MB_YESNO | MB_ICONQUESTION, "FileTransfer");
        pszText = "Directory already exists.";
        break;
    case ERROR_DISK_FULL: pszText = "The destination disk is full. Unable to continue."; break;
    case ERROR_INVALID_NAME: pszText = "Invalid name. Unable to continue."; break;
    case ERROR_DIRECTORY: pszText = "Error creating directory. Unable to continue."; break;
    default: break;
    }
    if (pszText)
        FtpMessageBox(pszText, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

void CFTPView::DeleteLocalSelection()
{
    CColumnList* pList = GetLocalList();
    std::vector<int> rows;
    pList->GetSelectedRows(rows);
    std::vector<CString> names;
    for (int nRow : rows)
        if (nRow > 0)
            if (auto* pEntry = reinterpret_cast<CFtpDirEntry*>(pList->GetRowData(nRow)))
                names.push_back(pEntry->m_strName);
    m_bBusy = 1;
    {
        CWaitCursor wait;
        for (const CString& strName : names)
            DeleteLocalEntry(JoinLocalPath(m_strLocalDirectory, strName),
                             [this](int nMode) { ReportFileError(nMode); });
        ReadLocalDirectory();
    }
    m_bBusy = 0;
}

CString CFTPView::DriveOfDirectory(const CString& strDirectory) const
{
    CString strDrive = "/";
    const CFTPDoc* pDoc = GetDocument();
    const int nCount = pDoc ? pDoc->GetDriveCount() : 0;
    for (int i = 0; i < nCount; ++i) {
        CString strRoot = pDoc->GetDrive(i)->m_strRoot;
        if (strRoot.IsEmpty() || strRoot[strRoot.GetLength() - 1] != '/')
            strRoot += "/";
        // The root itself ("/media/usb" for "/media/usb/") or a path below it.
        const CString strBare = strRoot.GetLength() > 1 ? strRoot.Left(strRoot.GetLength() - 1) : strRoot;
        const BOOL bOnIt = strDirectory == strBare || strDirectory.Left(strRoot.GetLength()) == strRoot;
        if (bOnIt && strRoot.GetLength() > strDrive.GetLength())
            strDrive = strRoot;
    }
    return strDrive;
}

CString CFTPView::GetDriveDirectory(const CString& strRoot) const
{
    CString strDirectory;
    // A remembered directory that has gone since gives the root again.
    if (m_driveDirectories.Lookup(strRoot, strDirectory) && GetLocalKind(strDirectory, TRUE) == LOCAL_DIRECTORY)
        return strDirectory;
    return strRoot;
}

BOOL CFTPView::IsDriveReadable(const CString& strRoot) { return IsReadableDirectory(strRoot); }

void CFTPView::OnSelectDrive()
{
    CFTPDoc* pDoc = GetDocument();
    CFtpSelectDriveDlg dlg(pDoc, this);
    if (dlg.DoModal() == IDOK && dlg.m_nSelectedIndex >= 0 && pDoc) {
        const CLocalDrive* pDrive = pDoc->GetDrive(dlg.m_nSelectedIndex);
        if (pDrive->m_nType == DRIVE_REMOVABLE || pDrive->m_nType == DRIVE_CDROM)
            while (!IsDriveReadable(pDrive->m_strRoot))
                if (FtpMessageBox("Insert disk into drive", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
                    return;
        // Each drive is a mount point with its own current directory.
        CString strRoot = pDrive->m_strRoot;
        if (strRoot.IsEmpty() || strRoot[strRoot.GetLength() - 1] != '/')
            strRoot += "/";
        CWaitCursor wait;
        SetLocalDirectory(GetDriveDirectory(strRoot));
        return;
    }
    ReadLocalDirectory();
}
