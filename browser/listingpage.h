// A page built entry by entry from what a server lists (a gopher menu, an FTP
// directory): each entry costs the page many times its bytes, so the page
// takes at most as many entries as the FTP window shows of one listing. One
// more ends the retrieval there, and what arrived stays shown.
#pragma once
#include "html/htmlparser.h"
#include "net/ftplist.h"

class CListingParser : public CHtmlParser {
public:
    using CHtmlParser::CHtmlParser;

    // An entry beyond the bound came: nothing more is built.
    BOOL IsCut() const { return m_bCut; }

protected:
    // Counts an entry about to be built; FALSE, and the page cut, for one
    // beyond the bound.
    BOOL TakeEntry()
    {
        if (m_nEntries >= kMaxListingLines)
            m_bCut = TRUE;
        if (m_bCut)
            return FALSE;
        ++m_nEntries;
        return TRUE;
    }

private:
    int m_nEntries = 0;
    BOOL m_bCut = FALSE;
};
