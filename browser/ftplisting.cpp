/*
 * Turns the lines of an FTP listing into an HTML page of links while they arrive. Begin writes the
 * heading and the parent link, Process takes the complete lines out of m_lines, and End takes what
 * is left and closes the page. ParseLine reads a line by the current server type, and AddDirectory
 * and AddFile write the entry. That type is a value shared with the retrieval, which must set it
 * before the first line is parsed; ParseLine itself may change it when a line shows another form.
 */
#include "browser/ftplisting.h"

#include "browser/linktext.h"
#include "common/trace.h"
#include "net/ftpreply.h"
#include "core/velnaroapp.h"
#include "platform/base/codepage.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <cstring>
#include <string>
#include <string_view>

namespace {
// FTPSERVER_NONE has no case of its own in ParseLine, so a server of unknown family is read in the
// UNIX form.
LONG g_nServerType = FTPSERVER_NONE;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

CString TrimTrailing(const CString& strText)
{
    CString s = strText;
    s.TrimRight(" \t\r\n");
    return s;
}

// The text after the last blank (after the last tab when there is none; the
// whole line when there is neither), once trailing blanks are gone.
CString LastWord(const CString& strLine)
{
    CString s = strLine;
    while (s.GetLength() > 2 && std::strchr(" \t\r\n", s[s.GetLength() - 1]))
        s = s.Left(s.GetLength() - 1);
    int nAt = s.ReverseFind(' ');
    if (nAt < 0)
        nAt = s.ReverseFind('\t');
    CString word = nAt < 0 ? s : s.Mid(nAt + 1);
    word.TrimLeft(" \t");
    return word;
}

// A line of blanks gives an empty name, which AddDirectory and AddFile pass over.
CString FirstWord(const CString& strLine)
{
    const std::string_view line(strLine.c_str(), size_t(strLine.GetLength()));
    size_t nStart = 0;
    while (nStart < line.size() && IsBlank(line[nStart]))
        ++nStart;
    size_t nEnd = nStart;
    while (nEnd < line.size() && !IsBlank(line[nEnd]))
        ++nEnd;
    return CString(line.substr(nStart, nEnd - nStart));
}

// Takes off one slash at most. ParseLine also compares the lengths before and after to tell a
// directory from a file.
CString WithoutTrailingSlash(const CString& strName)
{
    const int n = strName.GetLength();
    if (n > 0 && (strName[n - 1] == '/' || strName[n - 1] == '\\'))
        return strName.Left(n - 1);
    return strName;
}

}  // namespace

LONG GetFtpServerType() { return g_nServerType; }
void SetFtpServerType(LONG nType) { g_nServerType = nType; }

CFtpParser::CFtpParser(IHtmlDocument* pDocument, const URL& url) : CListingParser(pDocument), m_url(url)
{
    // Links are made by appending a name to this URL's text, so nothing may follow the path: a
    // query left in place would end up before the name.
    m_url.m_query = CSharedString();
    m_url.m_fragment = CSharedString();
    m_url.m_formData = CSharedString();
}

CString CFtpParser::LinkBase() const { return m_url.GetText(); }

void CFtpParser::Begin()
{
    CHtmlParser::Begin();
    // The decoded copy serves the heading only; links keep the escaped path.
    URL decoded = m_url;
    decoded.DecodePath();
    ProcessString("<HTML><HEAD><TITLE>FTP directory</TITLE></HEAD><BODY><UL>");
    ProcessString("<H3>Directory " + HtmlEscape(FromUtf8OrCodePage(decoded.m_path.GetText())) + " on " +
                  HtmlEscape(m_url.m_host.GetText()) + "</H3><PRE>");
    const std::string_view path(m_url.m_path.GetText(), size_t(m_url.m_path.GetLength()));
    if (path.size() > 1) {
        // The search starts before the final "/": for "/pub/linux/" (11 characters) it runs back
        // from index 9, finds the "/" at 4 and keeps five characters, "/pub/". The root "/" gets
        // no parent link.
        const size_t nLast = path.find_last_of('/', path.size() - 2);
        URL parent = m_url;
        parent.m_path =
            CSharedString(std::string(path.substr(0, nLast == std::string_view::npos ? 1 : nLast + 1)).c_str());
        ProcessString("<LI> Parent     <A STYLE=PARENT HREF=\"" + HtmlEscape(parent.GetText()) +
                      "\">Back to previous directory</A>");
    }
}

void CFtpParser::Process(int nCount)
{
    TraceFormat("CFtpParser::Process(%u)\r\n", unsigned(nCount));
    // The bytes already lie in the area that GetBuffer gave out; Commit only counts them in. A
    // line still incomplete waits in m_lines for the next call.
    m_lines.Commit(size_t(std::max(nCount, 0)));
    std::string line;
    while (!IsCut() && m_lines.TakeLine(line))
        ParseLine(line.c_str());
}

void CFtpParser::End()
{
    // A last line without its line end still names an entry.
    m_lines.EndListing();
    std::string line;
    while (!IsCut() && m_lines.TakeLine(line))
        ParseLine(line.c_str());
    // The closing tags are written even when the listing was cut, so the page is complete before
    // the base class ends it.
    ProcessString("</UL></PRE></BODY></HTML>");
    CHtmlParser::End();
}

void CFtpParser::AddDirectory(const CString& strName)
{
    // TakeEntry is asked last, so that names passed over do not use up an entry. The "/" added to
    // the link below makes the next retrieval a listing even for a name with a dot, such as
    // "v1.2".
    if (strName.IsEmpty() || strName == "." || strName == ".." || !TakeEntry())
        return;
    // The link carries the server's own bytes for the name; the text shows it
    // in the code page.
    ProcessString("<LI> Directory  <A STYLE=DIRECTORY HREF=\"" +
                  HtmlEscape(LinkBase() + EncodeLinkPart(strName, FALSE) + "/") + "\">" +
                  HtmlEscape(FromUtf8OrCodePage(strName.view())) + "</A>");
}

void CFtpParser::AddFile(const CString& strName, const CString& strInfo)
{
    if (strName.IsEmpty() || !TakeEntry())
        return;
    ProcessString("<LI> File       <A STYLE=FILE HREF=\"" + HtmlEscape(LinkBase() + EncodeLinkPart(strName, FALSE)) +
                  "\">" + HtmlEscape(FromUtf8OrCodePage(strName.view())) + "</A>  " + HtmlEscape(strInfo));
}

void CFtpParser::ParseUnixLine(const CString& strWhole)
{
    const CString strLine = TrimTrailing(strWhole);
    if (strLine.IsEmpty())
        return;
    const std::string_view line(strLine.c_str(), size_t(strLine.GetLength()));
    const char chKind = line[0];
    if (chKind != '-' && chKind != 'f' && chKind != 'd' && chKind != 'l')
        return;  // "total 12" and the like
    // The name runs from the date columns to the end of the line, blanks
    // and all; a line without those columns has its last word read.
    CFtpListLine entry;
    const BOOL bColumns = ReadUnixListLine(line, std::time(nullptr), entry);
    // A symbolic link is shown as a directory or not at all. Without the date columns the name is
    // the last word before the arrow: "l current -> v2" gives "current".
    if (chKind == 'l') {
        if (bColumns) {
            if (entry.bTarget)
                AddDirectory(CString(entry.name));
        } else if (const size_t nArrow = line.find(" ->"); nArrow != std::string_view::npos) {
            AddDirectory(LastWord(CString(line.substr(0, nArrow))));
        }
        return;
    }
    const CString strName = bColumns ? CString(entry.name) : LastWord(strLine);
    if (chKind == 'd') {
        // Some listings mark directories with a slash; AddDirectory adds its own, so "pub/" must
        // become "pub" first.
        AddDirectory(WithoutTrailingSlash(strName));
        return;
    }
    // The size and date columns.
    const size_t nNameStart = bColumns ? entry.nNameStart : line.size() - size_t(strName.GetLength());
    CString strInfo;
    // The text runs from column 32 up to the blank before the name: a name at 54 gives 54 - 1 - 32
    // = 21 characters. At 34 one character is left; a start below 33 would wrap the unsigned
    // length.
    if (nNameStart > 33)
        strInfo = CString(line.substr(32, nNameStart - 1 - 32));
    AddFile(strName, strInfo);
}

void CFtpParser::ParseLine(const char* pszLine)
{
    CString strLine = pszLine ? pszLine : "";
    if (const int nLf = strLine.Find('\n'); nLf >= 0)
        strLine = strLine.Left(nLf);
    // A view into strLine, which must therefore stay unchanged for the rest of the method.
    const std::string_view line(strLine.c_str(), size_t(strLine.GetLength()));
    auto contains = [&](const char* psz) { return line.find(psz) != std::string_view::npos; };

    switch (GetFtpServerType()) {
    case FTPSERVER_NCSA:
        if (contains("<DIR>") || contains("<dir>"))
            AddDirectory(FirstWord(strLine));
        else
            AddFile(FirstWord(strLine), CString());
        break;
    case FTPSERVER_MULTINET:
    case FTPSERVER_VMS: {
        // Entries carry a version after ";", so headings, totals and continuation lines drop out
        // here. "PUB.DIR;1" becomes the directory "PUB", while "README.TXT;1" stays a file and
        // keeps its version.
        if (line.empty() || line[0] == ' ' || !contains(";"))
            break;
        const std::string_view before = line.substr(0, line.find(';'));
        if (before.size() > 4 && before.substr(before.size() - 4) == ".DIR") {
            AddDirectory(CString(before.substr(0, before.size() - 4)));
            break;
        }
        std::string_view name = line.substr(0, line.find(' '));
        name = name.substr(0, name.find('\t'));
        AddFile(CString(name), CString());
        break;
    }
    case FTPSERVER_PC: {
        const CString strWord = FirstWord(strLine);
        if (strWord.IsEmpty())
            break;
        const CString strDir = WithoutTrailingSlash(strWord);
        // A shorter result means that a slash was removed: "pub/" is a directory, "pub" a file.
        if (strDir.GetLength() != strWord.GetLength())
            AddDirectory(strDir);
        else
            AddFile(strWord, CString());
        break;
    }
    case FTPSERVER_WINNT: {
        // A line of the UNIX form (a world-writable one too, whose ninth
        // character is no "-") says the server lists in that form.
        CFtpListLine entry;
        // In "drwxr-xr-x" the character at index 8 is "-". The date test comes first, so a line
        // that begins with a DOS date is not taken for this form.
        if (!BeginsWithDosDate(line) &&
            ((line.size() > 8 && line[8] == '-') || ReadUnixListLine(line, std::time(nullptr), entry))) {
            TraceFormat("NOTE: NT Server is in Unix Mode ... Resetting host type.");
            // The change lasts, so the following lines go straight to the UNIX branch; this one is
            // parsed here so that it is not lost.
            SetFtpServerType(FTPSERVER_UNIX);
            ParseUnixLine(strLine);
            break;
        }
        // The name is the rest of the line after the size or "<DIR>",
        // blanks and all.
        if (!ReadDosListLine(line, entry))
            break;
        const CString strName = TrimTrailing(CString(entry.name));
        if (entry.chType == 'd')
            AddDirectory(strName);
        else
            AddFile(strName, CString());
        break;
    }
    case FTPSERVER_WINNT_L8: {
        if (line.size() >= 5 && line.substr(0, 5) == "d    ") {
            // The length is tested first because substr throws when it starts beyond the end; this
            // also rules out an empty name.
            if (line.size() > 51)
                AddDirectory(TrimTrailing(CString(line.substr(51))));
            break;
        }
        // For a file the name's column is counted from the first run of five blanks: a run at 1
        // puts the name at 52.
        const size_t nRun = line.find("     ");
        if (nRun != std::string_view::npos && line.size() > nRun + 51)
            AddFile(TrimTrailing(CString(line.substr(nRun + 51))), CString());
        break;
    }
    case FTPSERVER_PC_L8: {
        if (contains("<DIR>") || contains("<dir>")) {
            AddDirectory(FirstWord(strLine));
            break;
        }
        if (line.empty() || line[0] == ' ')
            break;
        // An 8.3 name in fixed columns: the base in the first eight, the
        // extension in the tenth to twelfth.
        std::string_view base = line.substr(0, 8);
        base = base.substr(0, base.find(' '));
        std::string_view extension = line.size() > 9 ? line.substr(9, 3) : std::string_view();
        extension = extension.substr(0, extension.find(' '));
        CString strName(base);
        if (!extension.empty())
            strName += "." + CString(extension);
        AddFile(strName, CString());
        break;
    }
    default: ParseUnixLine(strLine); break;
    }
}
