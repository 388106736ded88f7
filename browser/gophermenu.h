// A gopher menu turned into a page: one link per menu line whose item type
// the browser serves.
#pragma once
#include "html/htmlparser.h"

// The link style a menu writes for an item type ("TEXT", "GOPHER", "IMAGE",
// "FILE"); null for a type that is not served.
const char* GopherLinkStyle(char chType);
// Types that are saved to a file rather than shown.
BOOL IsGopherFileType(char chType);

class CGopherParser : public CHtmlParser {
public:
    static constexpr int kLineBufferSize = 0x7FFF;

    using CHtmlParser::CHtmlParser;

    void Begin() override;
    BYTE* GetBuffer() override { return reinterpret_cast<BYTE*>(m_lineBuffer) + m_nLineHeld; }
    int GetBufferSpace() override { return kLineBufferSize - 1 - m_nLineHeld; }
    void Process(int nCount) override;
    void End() override;

private:
    void ProcessLine(const char* pLine, int nLength);

    char m_lineBuffer[kLineBufferSize] = {};
    int m_nLineHeld = 0;
    BOOL m_bMenuEnded = FALSE;  // the "." line came: the rest is ignored
    BOOL m_bSkipLine = FALSE;   // the rest of a line longer than the buffer
};
