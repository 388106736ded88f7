/*
 * Finds the charset name a page declares, in a header value or in the page's first bytes.
 * SniffPageCharset tries the byte-order mark, then cuts out one META tag at a time and hands its
 * text to CharsetOfContentType, so headers and tags go through the same search. A name found in
 * text comes back as spelt there; IsUtf8Charset does the comparison that ignores case.
 */
#include "html/pagecharset.h"

#include <algorithm>

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Where needle (lower case) begins in hay, ignoring case, from pos; npos
// when absent.
size_t FindNoCase(std::string_view hay, std::string_view needle, size_t pos = 0)
{
    // Only the hay side is lowered. Clamping pos to the size keeps the start iterator inside the
    // view.
    const auto it = std::search(hay.begin() + std::ptrdiff_t(std::min(pos, hay.size())), hay.end(), needle.begin(),
                                needle.end(), [](char a, char b) { return Lower(a) == b; });
    return it == hay.end() ? std::string_view::npos : size_t(it - hay.begin());
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The value after "charset" at pos: blanks, '=', blanks, an optional quote,
// then the name up to a quote, blank, ';' or '>'.
std::string ValueAfterCharset(std::string_view text, size_t pos)
{
    // Seven is the length of "charset". In "text/html; charset=UTF-8" pos is 11, the '=' is at 18
    // and the name starts at 19.
    size_t i = pos + 7;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i >= text.size() || text[i] != '=')
        return {};
    ++i;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '"' || text[i] == '\''))
        ++i;
    const size_t start = i;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != '"' && text[i] != '\'' && text[i] != ';' &&
           text[i] != '>')
        ++i;
    return std::string(text.substr(start, i - start));
}

}  // namespace

std::string CharsetOfContentType(std::string_view value)
{
    // A "charset" with no '=' or with an empty name does not end the search; the next occurrence
    // gets its turn.
    for (size_t pos = FindNoCase(value, "charset"); pos != std::string_view::npos;
         pos = FindNoCase(value, "charset", pos + 1)) {
        std::string name = ValueAfterCharset(value, pos);
        if (!name.empty())
            return name;
    }
    return {};
}

std::string SniffPageCharset(std::string_view start)
{
    if (start.substr(0, 3) == "\xEF\xBB\xBF")
        return "UTF-8";
    for (size_t tag = FindNoCase(start, "<meta"); tag != std::string_view::npos;
         tag = FindNoCase(start, "<meta", tag + 5)) {
        const size_t end = start.find('>', tag);
        if (end == std::string_view::npos)
            break;  // the rest of the tag has not come yet
        const std::string_view attributes = start.substr(tag, end - tag);
        std::string name = CharsetOfContentType(attributes);
        if (!name.empty())
            return name;
    }
    return {};
}

bool IsUtf8Charset(std::string_view charset)
{
    std::string name;
    for (char c : charset)
        name += Lower(c);
    return name == "utf-8" || name == "utf8";
}
