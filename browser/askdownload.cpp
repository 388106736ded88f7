/*
 * Chooses a place on disk for fetched content and puts a fetched file there, in two independent
 * steps. The first turns an address into a suggested name, runs the save dialog and yields only a
 * path. The second reads a source file whole into memory and hands it to the safe writer. Neither
 * calls the other, so a caller that got a path still has to save the content itself.
 */
#include "browser/askdownload.h"

#include <string>

#include "browser/downloadfile.h"
#include "browser/downloadname.h"
#include "browser/htmldocument.h"
#include "platform/base/file.h"
#include "platform/base/exceptions.h"
#include "platform/base/safefile.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/view.h"

BOOL AskDownloadFileName(LPCTSTR pszText, CString& strPath, CWnd* pParent)
{
    CString strName = pszText ? pszText : "";
    if (const int nSlash = strName.ReverseFind('/'); nSlash >= 0)
        strName = strName.Mid(nSlash + 1);
    // Offered in the user's download directory, never the program's own
    // data, under its own name and real extension.
    const CString strDirectory = GetDownloadDirectory();
    strName = MakeLongDownloadName(strName, strDirectory);
    // A name that is not valid is not repaired: the dialog opens with no suggestion. An address
    // ending in a slash also leaves nothing after the cut above.
    if (!CFileDialog::IsValidFileName(strName))
        strName.Empty();
    if (!pParent) {
        if (CHtmlDocument* pDoc = GetCurrentBrowserDocument()) {
            POSITION pos = pDoc->GetFirstViewPosition();
            if (pos)
                pParent = pDoc->GetNextView(pos);
        }
    }
    if (!pParent)
        pParent = AfxGetMainWnd();
    CFileDialog dlg(FALSE, nullptr, strName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, pParent);
    dlg.m_ofn.lpstrInitialDir = strDirectory;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // Set only after OK, so a cancelled dialog leaves the caller's string as it was.
    strPath = dlg.GetPathName();
    return TRUE;
}

BOOL CopyFetchedFile(LPCTSTR pszFrom, LPCTSTR pszTo)
{
    CFile file;
    if (!file.Open(pszFrom, CFile::modeRead | CFile::shareDenyNone))
        return FALSE;
    std::string whole;
    try {
        for (;;) {
            char buffer[16384];
            const UINT n = file.Read(buffer, sizeof buffer);
            if (n == 0)
                break;
            whole.append(buffer, n);
        }
    } catch (const CFileException&) {
        // Writing starts only after the whole source is read, so a read error leaves the target
        // untouched.
        return FALSE;
    }
    file.Close();
    return WriteFileSafely(pszTo, whole, CSafeFile::userChosen);
}
