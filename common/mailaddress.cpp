#include "common/mailaddress.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Each Skip takes the index of an opening character and gives the index
// just past its closing one; an unclosed one runs to the end of the text.
size_t SkipEscaped(std::string_view s, size_t i, char chClose)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == chClose)
            return i + 1;
    }
    return s.size();
}

// Comments nest.
size_t SkipComment(std::string_view s, size_t i)
{
    int nDepth = 0;
    for (; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '(')
            ++nDepth;
        else if (s[i] == ')' && --nDepth == 0)
            return i + 1;
    }
    return s.size();
}

size_t SkipAngle(std::string_view s, size_t i);

// Past the quoted string, comment, angle address or domain literal that
// begins at i, or past the one character there.
size_t SkipUnit(std::string_view s, size_t i)
{
    switch (s[i]) {
    case '"': return SkipEscaped(s, i, '"');
    case '[': return SkipEscaped(s, i, ']');
    case '(': return SkipComment(s, i);
    case '<': return SkipAngle(s, i);
    default: return i + 1;
    }
}

size_t SkipAngle(std::string_view s, size_t i)
{
    for (++i; i < s.size();) {
        if (s[i] == '>')
            return i + 1;
        i = s[i] == '<' ? i + 1 : SkipUnit(s, i);
    }
    return s.size();
}

// The first of the characters outside quotes, comments, angle brackets and
// domain literals, from i on; the text's size when there is none.
size_t FindOutside(std::string_view s, size_t i, std::string_view stops)
{
    while (i < s.size() && stops.find(s[i]) == std::string_view::npos)
        i = SkipUnit(s, i);
    return i;
}

// The text of a quoted string or comment between its delimiters, escapes
// taken off.
void AppendUnescaped(std::string& out, std::string_view inner)
{
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size())
            ++i;
        out += inner[i];
    }
}

std::string_view Inner(std::string_view s, size_t nOpen, size_t nEnd, char chClose)
{
    const size_t nLast = nEnd > nOpen + 1 && s[nEnd - 1] == chClose ? nEnd - 1 : nEnd;
    return s.substr(nOpen + 1, nLast - nOpen - 1);
}

// The first comment's text: the name a bare address gives itself.
std::string CommentText(std::string_view s)
{
    const size_t nOpen = FindOutside(s, 0, "(");
    if (nOpen >= s.size())
        return {};
    std::string out;
    AppendUnescaped(out, Trim(Inner(s, nOpen, SkipComment(s, nOpen), ')')));
    return out;
}

// An address as written without its comments and the blanks outside quotes;
// an old source route ("@relay:") in front is dropped.
std::string AddrSpecText(std::string_view s)
{
    const size_t nRoute = FindOutside(s, 0, ":");
    if (nRoute < s.size() && Trim(s).substr(0, 1) == "@")
        s.remove_prefix(nRoute + 1);
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const size_t nNext = SkipUnit(s, i);
        if (s[i] != '(' && !IsBlank(s[i]))
            out.append(s.substr(i, nNext - i));
        i = nNext;
    }
    return out;
}

// The words of a text, blanks and comments between them, quoted strings
// kept as written.
std::vector<std::string> Words(std::string_view s)
{
    std::vector<std::string> words(1);
    for (size_t i = 0; i < s.size();) {
        const size_t nNext = SkipUnit(s, i);
        if (s[i] == '(' || IsBlank(s[i])) {
            if (!words.back().empty())
                words.emplace_back();
        } else {
            words.back().append(s.substr(i, nNext - i));
        }
        i = nNext;
    }
    if (words.back().empty())
        words.pop_back();
    return words;
}

// Mailboxes without angle brackets: blanks around "@" and "." are no break
// ("joe @ example . com"), and the other words are a name ("Joe Bloggs
// joe@example.com"). Two words with an "@" are two mailboxes, as a list
// that lost its comma. Words without any "@" name nobody, unless the text
// is one word (a local name).
void ReadBareMailboxes(std::string_view s, std::vector<CMailbox>& out)
{
    std::vector<std::string> parts;
    for (std::string& word : Words(s)) {
        const bool bJoins = !parts.empty() && (parts.back().back() == '@' || parts.back().back() == '.' ||
                                               word.front() == '@' || word.front() == '.');
        if (bJoins)
            parts.back() += word;
        else
            parts.push_back(std::move(word));
    }
    const size_t nFirst = out.size();
    std::string strName;
    for (std::string& part : parts) {
        if (part.find('@') == std::string::npos && parts.size() > 1) {
            strName += (strName.empty() ? "" : " ") + ReadPhrase(part);
            continue;
        }
        // "[joe@example.com]" is an address in brackets, as some write it.
        if (part.size() > 2 && part.front() == '[' && part.back() == ']')
            part = part.substr(1, part.size() - 2);
        out.push_back({std::string(), std::move(part)});
    }
    if (out.size() > nFirst)
        out[nFirst].strName = strName.empty() ? CommentText(s) : strName;
}

void ReadItemMailboxes(std::string_view s, std::vector<CMailbox>& out)
{
    const size_t nLt = FindOutside(s, 0, "<");
    if (nLt >= s.size()) {
        ReadBareMailboxes(s, out);
        return;
    }
    CMailbox mailbox;
    mailbox.strAddress = AddrSpecText(Inner(s, nLt, SkipAngle(s, nLt), '>'));
    mailbox.strName = ReadPhrase(s.substr(0, nLt));
    if (!mailbox.strAddress.empty())
        out.push_back(std::move(mailbox));
}

}  // namespace

std::string ReadPhrase(std::string_view s)
{
    std::string out;
    bool bGap = false;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (IsBlank(c) || c == '(') {
            i = c == '(' ? SkipComment(s, i) : i + 1;
            bGap = !out.empty();
            continue;
        }
        if (bGap)
            out += ' ';
        bGap = false;
        if (c == '"') {
            const size_t nEnd = SkipEscaped(s, i, '"');
            AppendUnescaped(out, Inner(s, i, nEnd, '"'));
            i = nEnd;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::vector<CAddressItem> ReadAddressList(std::string_view list)
{
    std::vector<CAddressItem> items;
    size_t i = 0;
    while (i < list.size()) {
        const size_t nStart = i;
        const size_t nStop = FindOutside(list, i, ",;:");
        CAddressItem item;
        if (nStop < list.size() && list[nStop] == ':') {
            // A group runs to its ";" (or the end of the text), its members
            // separated by ",".
            item.bGroup = true;
            item.strGroupName = ReadPhrase(list.substr(nStart, nStop - nStart));
            size_t nMember = nStop + 1;
            for (;;) {
                const size_t nEnd = FindOutside(list, nMember, ",;");
                ReadItemMailboxes(list.substr(nMember, nEnd - nMember), item.mailboxes);
                nMember = nEnd < list.size() ? nEnd + 1 : nEnd;
                if (nEnd >= list.size() || list[nEnd] == ';')
                    break;
            }
            i = nMember;
            item.text = Trim(list.substr(nStart, i - nStart));
        } else {
            item.text = Trim(list.substr(nStart, nStop - nStart));
            ReadItemMailboxes(item.text, item.mailboxes);
            i = nStop < list.size() ? nStop + 1 : nStop;
        }
        if (!item.text.empty())
            items.push_back(std::move(item));
    }
    return items;
}

std::vector<CMailbox> ReadMailboxes(std::string_view list)
{
    std::vector<CMailbox> out;
    for (CAddressItem& item : ReadAddressList(list))
        for (CMailbox& mailbox : item.mailboxes)
            out.push_back(std::move(mailbox));
    return out;
}

std::string QuotedPhrase(std::string_view name)
{
    if (name.find_first_of("()<>[]:;@\\,.\"") == std::string_view::npos)
        return std::string(name);
    std::string out = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string AddressKey(std::string_view address)
{
    std::string key(address);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}
