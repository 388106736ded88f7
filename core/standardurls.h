// The table of the program's own service addresses, kept in "Urls.dat" in the
// base directory so an installation can point the program at other servers.
#pragma once
#include "platform/base/collections.h"
#include "platform/base/str.h"

class COemDefaults;

class CStandardUrls {
public:
    enum { kBuiltInCount = 16 };

    // Reads "Urls.dat"; a missing, empty or damaged file is replaced by the
    // built-in table (with the installation's "HomePage" and "ISPSelectPage")
    // and written.
    void Load(const CString& strBaseDirectory, const COemDefaults* pOem);
    // FALSE when the file could not be written (nothing is reported).
    BOOL Save(const CString& strBaseDirectory) const;

    // A copy, so it stays valid when an entry is replaced later; empty past
    // the end of the table.
    CString GetStandardUrl(int nIndex) const;
    // Replaces an entry, growing the table with empty entries when needed.
    void SetStandardUrl(int nIndex, const CString& strUrl);
    int GetCount() const { return int(m_urls.GetSize()); }

    static LPCTSTR GetBuiltInUrl(int nIndex);

private:
    CStringArray m_urls;
};
