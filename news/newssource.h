// A newsgroup on a news server as the NNTP connection sees it: its name on
// the server and the article counters a GROUP reply fills in. The news
// sources' records, names and article arrays build on this.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"
#include <cstdint>

class CNNTPNewsSource {
public:
    CNNTPNewsSource() = default;
    virtual ~CNNTPNewsSource() = default;

    void SetGroup(const char* pszGroup)
    {
        if (pszGroup) {
            m_strGroup = pszGroup;
            m_bModified = 1;
        }
    }
    // Null when the group is empty.
    const char* GetGroup() const { return m_strGroup.IsEmpty() ? nullptr : static_cast<const char*>(m_strGroup); }
    void StampUpdate();

    CString m_strGroup;
    LONG m_nEstimatedCount = 0;
    LONG m_nFirstAvailable = 0;
    LONG m_nFirstRetrieved = 0;
    LONG m_nLastAvailable = 0;
    LONG m_nLastRetrieved = 0;
    LONG m_bModified = 0;
    int64_t m_nLastUpdate = 0;  // seconds since 1970; 0 = never
};

// A group name the program will put on a command line: printable ASCII with
// no blank, as the servers name their groups. Names from pages and macros
// pass this before they become sources; an address with "@" is an article.
BOOL IsValidGroupName(const char* pszName);
