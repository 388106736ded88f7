/*
 * Runs the caller's store function over an archive on a CSafeFile and commits only after the
 * archive has closed. File and archive exceptions become FALSE plus a cause; any other exception
 * passes on to the caller.
 */
#include "core/archivefile.h"

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/safefile.h"

BOOL WriteArchiveFile(const CString& strPath, const std::function<void(CArchive&)>& store, UINT nFlags, int* pCause)
{
    if (pCause)
        *pCause = CFileException::none;
    CSafeFile file;
    CFileException fe;
    if (!file.OpenReplace(strPath, (nFlags & kArchiveFilePrivate) ? UINT(CSafeFile::ownerOnly) : 0u, &fe)) {
        if (pCause)
            *pCause = fe.m_cause;
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store, 4096);
        try {
            store(ar);
            ar.Close();
        } catch (...) {
            ar.Abort();
            throw;
        }
        file.Commit();
    } catch (const CFileException& e) {
        file.Abort();
        // A thrown cause of none would read as success to the caller, so it is reported as
        // generic.
        if (pCause)
            *pCause = e.m_cause == CFileException::none ? int(CFileException::generic) : e.m_cause;
        return FALSE;
    } catch (const CArchiveException&) {
        file.Abort();
        if (pCause)
            *pCause = CFileException::generic;
        return FALSE;
    }
    return TRUE;
}
