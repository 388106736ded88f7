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

void CFTPView::ReadLocalDirectory()
{
    CFtpTransfer& engine = Engine();
    // Where the local side starts: the directory the program was started in.
    if (engine.GetLocalDirectory().IsEmpty())
        engine.SetLocalDirectory(GetProcessDirectory());
    ClearList(GetLocalList());
    for (CObArray* a : {&m_localDirectories, &m_localFiles}) {
        for (int i = 0; i < a->GetSize(); ++i)
            delete a->GetAt(i);
        a->RemoveAll();
    }
    ReadLocalEntries(engine.GetLocalDirectory(), m_localDirectories, m_localFiles);
    m_driveDirectories.SetAt(DriveOfDirectory(engine.GetLocalDirectory()), engine.GetLocalDirectory());
    CWaitCursor wait;
    FillLocalList();
}

void CFTPView::SetLocalDirectory(const CString& strDirectory)
{
    Engine().SetLocalDirectory(ResolveLocalDirectory(Engine().GetLocalDirectory(), strDirectory));
    ReadLocalDirectory();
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
    Engine().SetLocalBusy(TRUE);
    {
        CWaitCursor wait;
        for (const CString& strName : names)
            DeleteLocalEntry(JoinLocalPath(Engine().GetLocalDirectory(), strName),
                             [](int nMode) { ReportLocalFileError(nMode); });
        ReadLocalDirectory();
    }
    Engine().SetLocalBusy(FALSE);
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

void CFTPView::OnSelectDrive()
{
    CFTPDoc* pDoc = GetDocument();
    CFtpSelectDriveDlg dlg(pDoc, this);
    if (dlg.DoModal() == IDOK && dlg.m_nSelectedIndex >= 0 && pDoc) {
        const CLocalDrive* pDrive = pDoc->GetDrive(dlg.m_nSelectedIndex);
        if (pDrive->m_nType == DRIVE_REMOVABLE || pDrive->m_nType == DRIVE_CDROM)
            while (!IsReadableDirectory(pDrive->m_strRoot))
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
