// A gopher menu turned into a page: one link per menu line whose item type
// the browser serves.
#pragma once
#include "browser/listingpage.h"
#include "net/replyreader.h"

// The link style a menu writes for an item type ("TEXT", "GOPHER", "IMAGE",
// "FILE"); null for a type that is not served.
const char* GopherLinkStyle(char chType);
// Types that are saved to a file rather than shown.
BOOL IsGopherFileType(char chType);

class CGopherParser : public CListingParser {
public:
    // Bytes taken per read; a menu line longer than the bound is no menu
    // line and is dropped up to its end.
    static constexpr int kReadSize = 0x7FFF;
    static constexpr size_t kLineLimit = 0x7FFE;

    using CListingParser::CListingParser;

    void Begin() override;
    BYTE* GetBuffer() override { return reinterpret_cast<BYTE*>(m_reader.GetWriteArea(kReadSize)); }
    int GetBufferSpace() override { return kReadSize; }
    void Process(int nCount) override;
    void End() override;

private:
    void ProcessLine(const char* pLine, int nLength);

    // CR, LF and their pairs end a menu line; a menu has no size bound of
    // its own, since its lines become the page as they come.
    CReplyReader m_reader{ELineEnd::Any, kLineLimit, CReplyReader::kNoReplyLimit};
    BOOL m_bMenuEnded = FALSE;  // the "." line came: the rest is ignored
    BOOL m_bInList = FALSE;     // the items written last stand in an open list
};
