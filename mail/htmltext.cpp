/*
 * Turns HTML into plain text in one pass. Text between tags gathers in a run, which is decoded and
 * appended to the output when a tag ends it; the tag then adds line breaks or blanks. Comments and
 * skipped elements do not end a run, so the text on both sides of them is decoded as one piece.
 */
#include "mail/htmltext.h"

#include "html/decodetext.h"

#include <string>

namespace {

char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch; }

bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f'; }

// The tags after which the text goes on on a new line.
bool BreaksLine(std::string_view name)
{
    static const char* const kBlocks[] = {"br", "p",  "div", "tr",         "li",      "ul",     "ol",  "table",
                                          "h1", "h2", "h3",  "h4",         "h5",      "h6",     "hr",  "pre",
                                          "dd", "dt", "dl",  "blockquote", "address", "center", "body"};
    for (const char* psz : kBlocks)
        if (name == psz)
            return true;
    return false;
}

}  // namespace

CString HtmlToPlainText(std::string_view html)
{
    std::string out;
    out.reserve(html.size() / 2);
    std::string run;  // text since the last tag, references still undecoded
    int nPre = 0;
    auto flushRun = [&] {
        if (run.empty())
            return;
        const CString strText = DecodeText(run.data(), int(run.size()), nPre > 0 ? 0 : DECODE_COLLAPSE);
        for (char ch : strText.view()) {
            // Done before the blank test below, so these spaces are also dropped at a line start
            // or after another blank outside <PRE>.
            if (ch == kNonBreakingSpace)
                ch = ' ';
            // Dropped because each '\n' writes its own "\r\n"; a source line end of "\r\n" would
            // otherwise double the '\r'.
            if (ch == '\r')
                continue;
            if (ch == '\n') {
                out += "\r\n";
                continue;
            }
            // A blank at the start of a line says nothing outside <PRE>.
            if (nPre == 0 && ch == ' ' && (out.empty() || out.back() == '\n' || out.back() == ' '))
                continue;
            out += ch;
        }
        run.clear();
    };
    // Allows at most one empty line in a row and none at the start of the text.
    auto newLine = [&] {
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        if (!out.empty() && !(out.size() >= 4 && out.compare(out.size() - 4, 4, "\r\n\r\n") == 0))
            out += "\r\n";
    };
    for (size_t i = 0; i < html.size();) {
        if (html[i] != '<') {
            const size_t nNext = html.find('<', i);
            run.append(html.substr(i, nNext == std::string_view::npos ? std::string_view::npos : nNext - i));
            i = nNext == std::string_view::npos ? html.size() : nNext;
            continue;
        }
        if (html.compare(i, 4, "<!--") == 0) {
            const size_t nEnd = html.find("-->", i + 4);
            i = nEnd == std::string_view::npos ? html.size() : nEnd + 3;
            continue;
        }
        const size_t nClose = html.find('>', i);
        // An unclosed '<' is no tag: it and the rest of the input are kept as text.
        if (nClose == std::string_view::npos) {
            run.append(html.substr(i));
            break;
        }
        size_t n = i + 1;
        const bool bEnd = n < html.size() && html[n] == '/';
        if (bEnd)
            ++n;
        std::string name;
        // Stops at '/' too, so "<br/>" gives "br".
        while (n < nClose && !IsSpace(html[n]) && html[n] != '/' && html[n] != '>')
            name += Lower(html[n++]);
        i = nClose + 1;
        if (!bEnd && (name == "script" || name == "style" || name == "title")) {
            // Their content is no text of the page.
            const std::string closing = "</" + name;
            size_t k = i;
            // Without a closing tag k reaches the end, and the rest of the input is dropped.
            while (k < html.size() && !StartsWithNoCase1252(html.substr(k), closing))
                ++k;
            const size_t nAfter = html.find('>', k);
            i = nAfter == std::string_view::npos ? html.size() : nAfter + 1;
            continue;
        }
        // Must come before nPre changes: the run was written under the old state and is decoded by
        // it.
        flushRun();
        // Counts nested <PRE> tags; a stray closing tag cannot take the count below zero.
        if (name == "pre")
            nPre += bEnd ? (nPre > 0 ? -1 : 0) : 1;
        if (BreaksLine(name)) {
            newLine();
            // The second break leaves an empty line before the block: "a<p>b" becomes
            // "a\r\n\r\nb", while "a<br>b" becomes "a\r\nb".
            if (!bEnd && (name == "p" || name == "table" || name == "blockquote" || name[0] == 'h'))
                newLine();
        } else if (name == "td" || name == "th") {
            // Opening and closing cell tags both come here, so "<td>a</td><td>b</td>" puts two
            // blanks between a and b, and none before the first cell of a line.
            if (!out.empty() && out.back() != '\n')
                out += ' ';
        }
    }
    flushRun();
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return CString(std::move(out));
}
