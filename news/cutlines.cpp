/*
 * Cuts marked lines, and what lies beyond them, out of an article's text. ReadCutLines turns the
 * file into trimmed lower-case texts, and ApplyCutLines expects them in that form, since it
 * searches a lower-case copy of the article. That copy is edited in step with the real text, so an
 * offset found in one holds in the other.
 */
#include "news/cutlines.h"

#include "platform/base/filesystem.h"

#include <cctype>
#include <string>

std::vector<CString> ReadCutLines(const CString& strPath)
{
    std::vector<CString> texts;
    std::string text;
    ReadWholeFile(strPath, text);
    for (size_t nPos = 0; nPos < text.size();) {
        size_t nLineEnd = text.find('\n', nPos);
        if (nLineEnd == std::string::npos)
            nLineEnd = text.size();
        std::string line = text.substr(nPos, nLineEnd - nPos);
        nPos = nLineEnd + 1;
        // The comment may start anywhere in the line, so "Buy Now // ad" yields "buy now".
        if (const size_t nComment = line.find("//"); nComment != std::string::npos)
            line.erase(nComment);
        const size_t nBegin = line.find_first_not_of(" \t\r\n");
        if (nBegin == std::string::npos)
            continue;
        const size_t nEnd = line.find_last_not_of(" \t\r\n");
        CString strText(line.substr(nBegin, nEnd - nBegin + 1).c_str());
        strText.MakeLower();
        texts.push_back(strText);
    }
    return texts;
}

void ApplyCutLines(CString& strText, const std::vector<CString>& cutTexts)
{
    std::string text(static_cast<const char*>(strText), size_t(strText.GetLength()));
    std::string lower = text;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const CString& strCut : cutTexts) {
        const std::string cut(static_cast<const char*>(strCut), size_t(strCut.GetLength()));
        // An empty cut text is found in any article, even an empty one, and the loop below would
        // not end.
        if (cut.empty())
            continue;
        size_t nAt;
        // For the cut "ad" in "Hi\r\n-- ad\r\nbody text here\r\n", nAt is 7, the line starts at 4
        // and its end, with the line breaks after it, is 10. As 4 is not beyond half of 27, the
        // first 11 characters go and "body text here\r\n" stays.
        while ((nAt = lower.find(cut)) != std::string::npos) {
            const size_t nBreak = lower.find_last_of("\r\n", nAt);
            const size_t nLineStart = nBreak == std::string::npos ? 0 : nBreak + 1;
            size_t nLineEnd = lower.find_first_of("\r\n", nAt + cut.size());
            if (nLineEnd == std::string::npos)
                nLineEnd = lower.size() - 1;
            else
                while (nLineEnd + 1 < lower.size() && (lower[nLineEnd + 1] == '\r' || lower[nLineEnd + 1] == '\n'))
                    ++nLineEnd;
            // The half is measured on the whole article, however it arrived.
            if (nLineStart == 0 || nLineStart <= text.size() / 2) {
                size_t nRest = nLineEnd + 1;
                while (nRest < text.size() && (text[nRest] == ' ' || text[nRest] == '\t'))
                    ++nRest;
                text.erase(0, nRest);
                lower.erase(0, nRest);
            } else {
                text.erase(nLineStart);
                lower.erase(nLineStart);
                while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
                    text.pop_back();
                    lower.pop_back();
                }
                text += "\r\n";
                lower += "\r\n";
            }
        }
    }
    strText = CString(text.c_str());
}
