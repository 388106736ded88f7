#include "browser/gophermenu.h"

#include "browser/linktext.h"
#include "common/trace.h"
#include "core/velnaroapp.h"

#include <algorithm>
#include <cstring>
#include <string>

const char* GopherLinkStyle(char chType)
{
    switch (chType) {
    case '0': return "TEXT";
    case '1': return "GOPHER";
    case 'h':
    case 'I':
    case 'g': return "IMAGE";
    case '4':
    case '5':
    case '6':
    case '9':
    case 'M':
    case 'P':
    case 's': return "FILE";
    default: return nullptr;
    }
}

namespace {
// A menu line's display text: after the type, up to the first tab.
CString DisplayText(const char* pLine, int nLength)
{
    const char* pTab = static_cast<const char*>(std::memchr(pLine + 1, '\t', size_t(nLength - 1)));
    return CString(pLine + 1, int((pTab ? pTab : pLine + nLength) - (pLine + 1)));
}
}  // namespace

BOOL IsGopherFileType(char chType) { return chType != 0 && std::strchr("4569MPs", chType) != nullptr; }

void CGopherParser::Begin()
{
    CHtmlParser::Begin();
    ProcessString("<HTML><HEAD><TITLE>Gopher Menu</TITLE></HEAD><BODY><UL>");
    ProcessString("<H3>Gopher Menu </H3>");
    m_bInList = TRUE;
}

void CGopherParser::Process(int nCount)
{
    TraceFormat("void CGopherParser::Process(%d)", nCount);
    m_reader.Commit(size_t(std::max(nCount, 0)));
    std::string line;
    while (!m_bMenuEnded && !IsCut()) {
        const int nTaken = m_reader.TakeLine(line);
        if (nTaken == replyIncomplete)
            break;  // waits for the rest of its line
        if (nTaken == replyComplete)
            ProcessLine(line.data(), int(line.size()));
    }
    if (m_bMenuEnded || IsCut())
        m_reader.Clear();
}

void CGopherParser::ProcessLine(const char* pLine, int nLength)
{
    if (nLength == 0)
        return;  // blank lines inside a menu are no items
    if (nLength == 1 && pLine[0] == '.') {
        m_bMenuEnded = TRUE;
        return;
    }
    const char chType = pLine[0];
    if (chType == 'i') {
        if (!TakeEntry())
            return;
        // An information line: its text (up to the first tab) is part of
        // the menu, a heading, a rule or a note between the items, and leads
        // nowhere. It is a line of its own at the menu's margin: the list
        // of items before it ends, so it neither goes on with the last
        // item's text nor stands indented under its bullet.
        ProcessString(CString(m_bInList ? "</UL>" : "") + HtmlEscape(DisplayText(pLine, nLength)) + "<BR>");
        m_bInList = FALSE;
        return;
    }
    // Items stand in a list; one after information lines begins a new one.
    const CString strList = m_bInList ? "" : "<UL>";
    const char* pszStyle = GopherLinkStyle(chType);
    if (!pszStyle) {
        // An item of a kind this browser does not serve (a phone book, an
        // error, a search, a Telnet session) leads nowhere, but the menu
        // still names it.
        if (chType == 0 || !std::strchr("2378T", chType) || !TakeEntry())
            return;
        ProcessString(strList + "<LI>" + HtmlEscape(DisplayText(pLine, nLength)));
        m_bInList = TRUE;
        return;
    }
    // Display text, selector, host, port; a fifth field (and anything after
    // it) is not used.
    CString fields[4];
    int nFields = 0;
    const char* p = pLine + 1;
    const char* const pEnd = pLine + nLength;
    while (nFields < 4) {
        const char* pTab = static_cast<const char*>(std::memchr(p, '\t', size_t(pEnd - p)));
        fields[nFields++] = CString(p, int((pTab ? pTab : pEnd) - p));
        if (!pTab)
            break;
        p = pTab + 1;
    }
    if (nFields < 4 || !TakeEntry())
        return;
    CString strPort = fields[3];
    strPort.TrimRight(" ");
    CString html = strList + "<LI><A STYLE=" + pszStyle + " HREF=\"gopher://" + EncodeLinkPart(fields[2], FALSE) + ":" +
                   EncodeLinkPart(strPort, FALSE) + "/" + CString(chType) + EncodeLinkPart(fields[1], TRUE) + ">" +
                   HtmlEscape(fields[0]) + "</A>";
    ProcessString(html);
    m_bInList = TRUE;
}

void CGopherParser::End()
{
    if (CHtmlParser::GetBufferSpace() >= 20)
        ProcessString("</UL></BODY></HTML>");
    CHtmlParser::End();
}
