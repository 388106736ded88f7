/*
 * Keeps named window placements in memory and mirrors them to one archive file per user.
 * LoadPlacements must come first, or SetDirectory, since without a directory changes stay in
 * memory. Each save rewrites the whole file from the list. Tree column widths travel through the
 * same entries, with placement fields reused for the width and the current-column mark.
 */
#include "core/windowplacements.h"

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/safefile.h"
#include "platform/base/damagedfile.h"
#include "platform/ui/uimsg.h"

IMPLEMENT_SERIAL(CSavedWindowPos, CObject, 1)

const char kWindowPositionsFile[] = "Wndpos.dat";

// Both branches must handle the same fields in the same order and width, as nothing in the data
// names a field.
void CSavedWindowPos::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName;
        // A window saved while hidden would come back invisible, so SW_HIDE is stored as SW_SHOW;
        // reading applies the same rule to a stored zero.
        ar << DWORD(m_wp.length) << DWORD(m_wp.flags) << DWORD(m_wp.showCmd == SW_HIDE ? SW_SHOW : m_wp.showCmd);
        ar << m_wp.ptMinPosition.x << m_wp.ptMinPosition.y << m_wp.ptMaxPosition.x << m_wp.ptMaxPosition.y;
        ar << m_wp.rcNormalPosition.left << m_wp.rcNormalPosition.top << m_wp.rcNormalPosition.right
           << m_wp.rcNormalPosition.bottom;
    } else {
        DWORD dwLength, dwFlags, dwShow;
        ar >> m_strName;
        ar >> dwLength >> dwFlags >> dwShow;
        ar >> m_wp.ptMinPosition.x >> m_wp.ptMinPosition.y >> m_wp.ptMaxPosition.x >> m_wp.ptMaxPosition.y;
        ar >> m_wp.rcNormalPosition.left >> m_wp.rcNormalPosition.top >> m_wp.rcNormalPosition.right >>
            m_wp.rcNormalPosition.bottom;
        m_wp.length = dwLength;
        m_wp.flags = dwFlags;
        m_wp.showCmd = dwShow == SW_HIDE ? SW_SHOW : dwShow;
    }
}

CWindowPlacements::~CWindowPlacements() { ClearPlacements(); }

void CWindowPlacements::ClearPlacements()
{
    // The array holds plain pointers, so the entries are deleted before it is emptied.
    for (int i = 0; i < m_list.GetSize(); ++i)
        delete m_list[i];
    m_list.RemoveAll();
}

void CWindowPlacements::SavePlacement(LPCTSTR pszName, const WINDOWPLACEMENT& wp)
{
    SetEntry(pszName, wp);
    SavePlacements();
}

void CWindowPlacements::SetEntry(LPCTSTR pszName, const WINDOWPLACEMENT& wp)
{
    const CString strName(pszName);
    BOOL bFound = FALSE;
    // The loop does not stop at the first match: a loaded file may repeat a name, and
    // GetSavedPlacement reads the last entry.
    for (int i = 0; i < m_list.GetSize(); ++i) {
        auto* pPos = static_cast<CSavedWindowPos*>(m_list[i]);
        if (pPos->m_strName == strName) {
            pPos->m_wp = wp;
            if (pPos->m_wp.showCmd == SW_HIDE)
                pPos->m_wp.showCmd = SW_SHOWNORMAL;
            bFound = TRUE;
        }
    }
    if (!bFound)
        m_list.Add(new CSavedWindowPos(strName, wp));
}

BOOL CWindowPlacements::GetSavedPlacement(LPCTSTR pszName, WINDOWPLACEMENT& wp) const
{
    const CString strName(pszName);
    for (int i = m_list.GetSize() - 1; i >= 0; --i) {
        const auto* pPos = static_cast<const CSavedWindowPos*>(m_list[i]);
        if (pPos->m_strName != strName)
            continue;
        // The show command is adjusted in the caller's copy only. A maximised state passes through
        // unchanged.
        wp = pPos->m_wp;
        switch (wp.showCmd) {
        case SW_HIDE:
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_SHOWNA: wp.showCmd = SW_SHOWNORMAL; break;
        default: break;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL CWindowPlacements::SavePlacements() const
{
    // No directory means no user's file to write, so the list stays in memory only.
    if (m_strDirectory.IsEmpty())
        return FALSE;
    return WriteArchiveFile(m_strDirectory + kWindowPositionsFile, [this](CArchive& ar) {
        ar.WriteCount(DWORD(m_list.GetSize()));
        for (int i = 0; i < m_list.GetSize(); ++i)
            ar.WriteObject(m_list[i]);
    });
}

void CWindowPlacements::LoadPlacements(const CString& strUserDirectory)
{
    // Set even if the file turns out missing or damaged, so that later saves go to this user and
    // not the previous one.
    m_strDirectory = strUserDirectory;
    ClearPlacements();
    const CString strPath = strUserDirectory + kWindowPositionsFile;
    const DataFileRead result = ReadArchiveFile(strPath, [this](CArchive& ar) {
        ReadOwnedList(ar, RUNTIME_CLASS(CSavedWindowPos), [this](CObject* pObject) { m_list.Add(pObject); });
    });
    // A damaged file gives no positions at all rather than some.
    if (result == DataFileRead::damaged)
        ClearPlacements();
}

// For "Files" with widths 120, 80, 60, current column 1 and bLastFill, the entries "Files, Column
// 0" to "Files, Column 2" get right edges 120, 80 and -1, and flags 0, 1 and 0. SetEntry does not
// write, so the file is written once, after the loop.
void CWindowPlacements::SaveTreeColumns(LPCTSTR pszName, const std::vector<LONG>& widths, int nCurrentColumn,
                                        BOOL bLastFill)
{
    const int nColumns = int(widths.size());
    for (int i = 0; i < nColumns; ++i) {
        CString strEntry;
        strEntry.Format("%s, Column %d", pszName, i);
        WINDOWPLACEMENT wp{};
        wp.length = sizeof(WINDOWPLACEMENT);
        wp.flags = i == nCurrentColumn ? 1 : 0;
        wp.rcNormalPosition.right = bLastFill && i == nColumns - 1 ? -1 : widths[size_t(i)];
        SetEntry(strEntry, wp);
    }
    SavePlacements();
}

// The vector's size on entry decides which columns are looked up, so the caller sizes it first and
// fills in default widths.
void CWindowPlacements::RestoreTreeColumns(LPCTSTR pszName, std::vector<LONG>& widths, int& nCurrentColumn) const
{
    nCurrentColumn = -1;
    for (size_t i = 0; i < widths.size(); ++i) {
        CString strEntry;
        strEntry.Format("%s, Column %d", pszName, int(i));
        WINDOWPLACEMENT wp;
        if (!GetSavedPlacement(strEntry, wp))
            continue;
        // A fill column comes back as -1, which the caller must handle as a marker and not as a
        // width.
        widths[i] = wp.rcNormalPosition.right;
        if (wp.flags == 1)
            nCurrentColumn = int(i);
    }
}
