// Saved window positions of the logged-in user: named placements kept in
// "Wndpos.dat" in the user's directory. Tree controls keep their column
// widths here too, one entry per column.
#pragma once
#include "platform/base/collections.h"
#include "platform/base/object.h"
#include "platform/base/str.h"
#include "platform/ui/uimsg.h"

#include <vector>

class CSavedWindowPos : public CObject {
    DECLARE_SERIAL(CSavedWindowPos)
public:
    CSavedWindowPos() = default;
    CSavedWindowPos(const CString& strName, const WINDOWPLACEMENT& wp) : m_strName(strName), m_wp(wp) {}

    void Serialize(CArchive& ar) override;

    CString m_strName;
    WINDOWPLACEMENT m_wp{};
};

class CWindowPlacements {
public:
    CWindowPlacements() = default;
    ~CWindowPlacements();
    CWindowPlacements(const CWindowPlacements&) = delete;
    CWindowPlacements& operator=(const CWindowPlacements&) = delete;

    // Copies the placement into every entry of that name, or appends one,
    // then writes the whole list to the user's file.
    void SavePlacement(LPCTSTR pszName, const WINDOWPLACEMENT& wp);
    // The last entry of that name; hidden, minimised and inactive states come
    // back as normal. FALSE and nothing copied when there is none.
    BOOL GetSavedPlacement(LPCTSTR pszName, WINDOWPLACEMENT& wp) const;

    // The user's directory (ending in "/") that the list is written to.
    void SetDirectory(const CString& strUserDirectory) { m_strDirectory = strUserDirectory; }
    const CString& GetDirectory() const { return m_strDirectory; }
    // Writes "Wndpos.dat" anew; FALSE when it could not be written (not
    // reported: nothing in memory is lost).
    BOOL SavePlacements() const;
    // At login: the user's "Wndpos.dat", or an empty list when the user has
    // none (or it is damaged), so no other user's entries carry over.
    void LoadPlacements(const CString& strUserDirectory);
    void ClearPlacements();

    // Tree-control columns: one entry per column named "<name>, Column <n>",
    // flags 1 for the current column, the width in the normal rectangle's
    // right. With bLastFill the last column is saved as -1 (fill the rest).
    void SaveTreeColumns(LPCTSTR pszName, const std::vector<LONG>& widths, int nCurrentColumn, BOOL bLastFill);
    // Widths of the columns that have an entry are replaced; nCurrentColumn
    // receives the column flagged current, -1 when none.
    void RestoreTreeColumns(LPCTSTR pszName, std::vector<LONG>& widths, int& nCurrentColumn) const;

    int GetCount() const { return int(m_list.GetSize()); }
    const CSavedWindowPos* GetAt(int nIndex) const { return static_cast<const CSavedWindowPos*>(m_list[nIndex]); }

private:
    void SetEntry(LPCTSTR pszName, const WINDOWPLACEMENT& wp);

    CObArray m_list;  // owned CSavedWindowPos, in the order first saved
    CString m_strDirectory;
};

extern const char kWindowPositionsFile[];  // "Wndpos.dat"
