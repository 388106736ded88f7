#include "common/url.h"

#include "common/mailaddress.h"
#include "common/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct SchemeEntry {
    const char* prefix;
    bool opaque;
    bool skipSlashes;  // opaque parsing skips a leading "//"
};

// "memory" carries its ":" in what is written, so a formatted memory address
// parses back to the same buffer; a scheme name is only letters, so matching
// is the same with or without it. A Telnet address has a host and a port as
// a web address has ("telnet://guest@bbs.example:2323/"), so the filter and
// the Telnet window read the same host.
const SchemeEntry s_schemes[] = {
    {"http://", false, true}, {"file://", false, true}, {"ftp://", false, true},    {"gopher://", false, true},
    {"mailto:", true, false}, {"news:", true, false},   {"telnet://", false, true}, {"wais://", true, true},
    {"memory:", true, false}, {"", false, false},       {"", true, false},
};

const char* const s_methods[] = {"GET", "HEAD", "POST"};

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char ToLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool IsUnreserved(unsigned char c)
{
    return IsAlpha(char(c)) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
}

const char kHexDigits[] = "0123456789ABCDEF";

enum Part { PartHost, PartPath, PartQuery, PartFormData };

// Bytes that never stand raw in a formatted address. The host keeps blanks
// (the opaque schemes hold display names there) but no control character.
// Form data is already encoded, and its encoding keeps "<" and ">" as they
// are: they go to the server as the form gave them.
bool NeedsEscape(unsigned char c, Part part)
{
    if (c < 0x20 || c == 0x7F)
        return true;
    if (part == PartHost)
        return false;
    if (c == ' ' || c >= 0x80 || c == '"' || c == '#')
        return true;
    if (c == '<' || c == '>')
        return part != PartFormData;
    return part == PartPath && c == '?';
}

void AppendEscaped(std::string& out, std::string_view text, Part part)
{
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c, part)) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += ch;
        }
    }
}

std::string_view View(const CSharedString& s) { return {s.GetText(), size_t(s.GetLength())}; }

CSharedString MakeShared(std::string_view text) { return CSharedString(std::string(text).c_str()); }

// The path as it is kept: escapes of unreserved characters decoded, other
// escapes with upper-case digits, raw bytes that may not stand in an address
// escaped.
std::string NormalizePath(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%' && i + 2 < in.size() && IsHex(in[i + 1]) && IsHex(in[i + 2])) {
            auto value = static_cast<unsigned char>(HexDigitValue(in[i + 1]) * 16 + HexDigitValue(in[i + 2]));
            if (IsUnreserved(value)) {
                out += char(value);
            } else {
                out += '%';
                out += kHexDigits[value >> 4];
                out += kHexDigits[value & 15];
            }
            i += 2;
        } else {
            AppendEscaped(out, std::string_view(&in[i], 1), PartPath);
        }
    }
    return out;
}

// RFC 3986's remove_dot_segments (section 5.2.4): "." and ".." segments go,
// each ".." with the segment before it, whether a slash follows or not
// ("/a/b/.." is "/a/"); a ".." at the root stays at the root.
std::string RemoveDotSegments(std::string_view in)
{
    if (in.find('.') == std::string_view::npos)
        return std::string(in);
    std::string out;
    out.reserve(in.size());
    while (!in.empty()) {
        if (in.substr(0, 3) == "../") {
            in.remove_prefix(3);
        } else if (in.substr(0, 2) == "./") {
            in.remove_prefix(2);
        } else if (in.substr(0, 3) == "/./") {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.substr(0, 4) == "/../" || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            size_t slash = out.rfind('/');
            out.resize(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            if (next == std::string_view::npos)
                next = in.size();
            out.append(in.substr(0, next));
            in.remove_prefix(next);
        }
    }
    return out;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// An old address's drive: "C:" or "/C:" at the start, then "/" or the end
// ("/a:b/" is a folder of that name).
size_t DriveLength(std::string_view path)
{
    size_t lead = !path.empty() && path[0] == '/' ? 1 : 0;
    if (path.size() >= lead + 2 && IsAlpha(path[lead]) && path[lead + 1] == ':' &&
        (path.size() == lead + 2 || path[lead + 2] == '/'))
        return lead + 2;
    return 0;
}

// A local file's path: forward slashes, and an old address's drive is the
// root. Local names keep their case.
std::string LocalPath(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (size_t drive = DriveLength(path)) {
        path.erase(0, drive);
        if (path.empty() || path[0] != '/')
            path.insert(0, 1, '/');
    }
    return path;
}

bool HasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// With bKeepNul, "%00" stays as it is: a zero byte would end the text.
std::string DecodedText(std::string_view s, bool bKeepNul = false)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && IsHex(s[i + 1]) && IsHex(s[i + 2])) {
            char c = char(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
            if (c != 0 || !bKeepNul) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

URL s_defaultURL;
URL* s_pCurrentURL = nullptr;

const CSharedString& SharedEmpty()
{
    static const CSharedString s_empty("");
    return s_empty;
}

const CSharedString& SharedGet()
{
    static const CSharedString s_get("GET");
    return s_get;
}

// What a text named itself, which resolution needs beyond the fields.
struct ParsedParts {
    bool bScheme = false;     // a scheme name before ":"
    bool bAuthority = false;  // "//" and a host
    bool bQuery = false;      // a "?", even with nothing after it
    bool bEmpty = false;      // nothing after the scheme and host
};

// A mail address's recipients, one form for the content filter and the
// compose window: the text before "?" (the header fields a link may add),
// its escapes decoded, cut at the first "/", ":" or "*", read as an address
// list; each mailbox's address, names left out, joined by ", ".
void SplitMailto(URL& url, std::string_view text)
{
    const size_t question = text.find('?');
    if (question != std::string_view::npos) {
        url.m_query = MakeShared(text.substr(question + 1));
        text = text.substr(0, question);
    }
    std::string decoded = DecodedText(text, true);
    decoded.resize(std::min(decoded.size(), decoded.find_first_of("/:*")));
    std::string host;
    for (const CMailbox& mailbox : ReadMailboxes(decoded)) {
        if (!host.empty())
            host += ", ";
        host += mailbox.strAddress;
    }
    url.m_host = MakeShared(host);
}

// Splits a text into the fields of url. A text that names no scheme leaves
// url's scheme as it is; one without "//" leaves its host and port.
void Split(URL& url, const char* text, ParsedParts& parts)
{
    std::string_view rest = text ? text : "";
    while (!rest.empty() && IsSpace(rest.front()))
        rest.remove_prefix(1);
    const std::string_view whole = TrimRight(rest);

    // A single letter before ":" and a slash (or nothing) is an old
    // address's drive; any other name before ":" is a scheme.
    size_t letters = 0;
    while (letters < rest.size() && IsAlpha(rest[letters]))
        ++letters;
    if (letters >= 1 && letters < rest.size() && rest[letters] == ':') {
        const char after = letters + 1 < rest.size() ? rest[letters + 1] : '/';
        if (letters > 1 || (after != '/' && after != '\\')) {
            int scheme = letters > 1 ? LookupScheme(rest.data(), int(letters)) : SCHEME_NONE;
            parts.bScheme = true;
            if (scheme == SCHEME_NONE) {
                url.SetScheme(SCHEME_OTHER);
                url.m_host = MakeShared(whole);
                return;
            }
            url.m_nScheme = scheme;
            rest.remove_prefix(letters + 1);
            while (!rest.empty() && IsSpace(rest.front()))
                rest.remove_prefix(1);
        }
    }

    if (url.m_nScheme == SCHEME_MAILTO) {
        url.SetScheme(SCHEME_MAILTO);
        SplitMailto(url, TrimRight(rest));
        return;
    }
    if (IsOpaqueScheme(url.m_nScheme)) {
        url.SetScheme(url.m_nScheme);
        if (s_schemes[url.m_nScheme].skipSlashes && rest.substr(0, 2) == "//")
            rest.remove_prefix(2);
        url.m_host = MakeShared(TrimRight(rest));
        return;
    }

    // "telnet:host" names its host without the slashes too.
    const bool bSlashes = rest.substr(0, 2) == "//";
    if (bSlashes || (url.m_nScheme == SCHEME_TELNET && parts.bScheme)) {
        url.SetScheme(url.m_nScheme);
        parts.bAuthority = true;
        if (bSlashes)
            rest.remove_prefix(2);
        if (rest.size() >= 2 && IsAlpha(rest[0]) && rest[1] == ':' &&
            (rest.size() == 2 || rest[2] == '/' || rest[2] == '\\')) {
            // "//C:/...": no host, the path starts at the drive letter. A
            // one-letter host with a port ("//h:81/") is a host.
        } else {
            // The host ends at a path, a query or a fragment. What comes
            // before an "@" is a user's name and password, no part of the
            // host: "http://good.com@other.com/" is other.com.
            size_t end = rest.find_first_of("/?#");
            std::string_view authority = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
            size_t at = authority.rfind('@');
            if (at != std::string_view::npos)
                authority.remove_prefix(at + 1);
            size_t colon = authority.find(':');
            url.m_host = MakeShared(authority.substr(0, colon));
            // ":" alone leaves the scheme's port; a text that is no port
            // is kept to say so, and the address goes nowhere.
            const std::string portText(colon == std::string_view::npos ? std::string_view()
                                                                       : authority.substr(colon + 1));
            int port = 0;
            if (portText.empty()) {
                url.m_nPort = 0;
            } else if (ReadPortText(portText.c_str(), port)) {
                url.m_nPort = port;
            } else {
                url.m_nPort = -1;
                url.m_badPort = MakeShared(portText);
            }
        }
    }

    rest = TrimRight(rest);
    parts.bEmpty = rest.empty();

    // Fragment first, then query: "a?b#c" has the fragment "c".
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        url.m_fragment = MakeShared(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    } else {
        url.m_fragment = SharedEmpty();
    }
    size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        parts.bQuery = true;
        std::string query;
        for (char c : rest.substr(question + 1))
            if (static_cast<unsigned char>(c) > ' ')
                query += c;
        url.m_query = MakeShared(query);
        rest = rest.substr(0, question);
    } else {
        url.m_query = SharedEmpty();
    }

    std::string path(rest);
    if (url.m_nScheme == SCHEME_FILE)
        for (char& c : path)
            if (c == '\\')
                c = '/';
    url.m_path = MakeShared(NormalizePath(path));
    url.m_formData = SharedEmpty();
}

}  // namespace

// ---------------------------------------------------------------------------

int LookupScheme(const char* name, int length)
{
    if (!name || length <= 0)
        return SCHEME_NONE;
    for (int i = 0; i < SCHEME_NONE; ++i) {
        const char* prefix = s_schemes[i].prefix;
        int n = 0;
        while (n < length && prefix[n] && ToLower(name[n]) == prefix[n])
            ++n;
        if (n == length)
            return i;
    }
    return SCHEME_NONE;
}

LPCTSTR GetSchemePrefix(int nScheme)
{
    return nScheme >= 0 && nScheme <= SCHEME_OTHER ? s_schemes[nScheme].prefix : "";
}

BOOL IsOpaqueScheme(int nScheme) { return nScheme >= 0 && nScheme <= SCHEME_OTHER && s_schemes[nScheme].opaque; }

int UrlDecode(char* buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    int out = 0;
    for (int i = 0; i < length; ++i) {
        if (buffer[i] == '%' && i + 2 < length && IsHex(buffer[i + 1]) && IsHex(buffer[i + 2])) {
            buffer[out++] = char(HexDigitValue(buffer[i + 1]) * 16 + HexDigitValue(buffer[i + 2]));
            i += 2;
        } else {
            buffer[out++] = buffer[i];
        }
    }
    return out;
}

void UrlDecodeText(CString& text)
{
    if (text.Find('%') < 0)
        return;
    std::string s = text.str();
    s.resize(size_t(UrlDecode(s.data(), int(s.size()))));
    text = CString(std::move(s));
}

// ---------------------------------------------------------------------------

URL::URL()
    : m_path(SharedEmpty()),
      m_fragment(SharedEmpty()),
      m_nScheme(SCHEME_NONE),
      m_host(SharedEmpty()),
      m_nPort(0),
      m_method(SharedGet()),
      m_query(SharedEmpty()),
      m_formData(SharedEmpty()),
      m_badPort(SharedEmpty())
{}

URL::URL(const char* text, const URL& base) : URL() { Resolve(text, base); }

void URL::Clear()
{
    m_nScheme = SCHEME_NONE;
    m_nPort = 0;
    m_host = SharedEmpty();
    m_path = SharedEmpty();
    m_fragment = SharedEmpty();
    m_query = SharedEmpty();
    m_formData = SharedEmpty();
    m_method = SharedGet();
    m_badPort = SharedEmpty();
}

void URL::SetScheme(int nScheme)
{
    Clear();
    m_nScheme = nScheme;
}

void URL::Parse(const char* text, const URL&)
{
    ParsedParts parts;
    Split(*this, text, parts);
    if (!IsOpaqueScheme(m_nScheme) && m_path.IsEmpty() && (parts.bEmpty || parts.bAuthority))
        m_path = CSharedString("/");
}

void URL::Resolve(const char* text, const URL& base)
{
    if (IsTraceSinkInstalled()) {
        TraceFormat("URL::Resolve(%s)\r\n", text ? text : "");
        base.Dump();
        Dump();
    }
    const CSharedString method = m_method;
    ParsedParts parts;
    URL ref;
    // Without a scheme of its own, a text on a mail or news page stays in
    // that page's kind of address.
    if (IsOpaqueScheme(base.m_nScheme) && base.m_nScheme != SCHEME_OTHER)
        ref.m_nScheme = base.m_nScheme;
    Split(ref, text, parts);

    // A scheme the base has too, without a host, still names a place
    // relative to the base ("http:g"), as older pages expect.
    const bool bOwnScheme = parts.bScheme && (ref.m_nScheme != base.m_nScheme || parts.bAuthority);
    if (bOwnScheme || IsOpaqueScheme(ref.m_nScheme)) {
        *this = ref;
    } else {
        m_nScheme = base.m_nScheme;
        m_fragment = ref.m_fragment;
        m_formData = SharedEmpty();
        if (parts.bAuthority) {
            m_host = ref.m_host;
            m_nPort = ref.m_nPort;
            m_badPort = ref.m_badPort;
            m_path = ref.m_path;
            m_query = ref.m_query;
        } else {
            m_host = base.m_host;
            m_nPort = base.m_nPort;
            m_badPort = base.m_badPort;
            if (ref.m_path.IsEmpty()) {
                // "?y" and "#s" stay on the base's own document.
                m_path = base.m_path;
                m_query = parts.bQuery ? ref.m_query : base.m_query;
            } else {
                m_path = ref.m_path;
                m_query = ref.m_query;
                std::string path(View(ref.m_path));
                if (m_nScheme == SCHEME_FILE)
                    path = LocalPath(path);
                if (path[0] != '/') {
                    // The base's folder in front; a base with a host and no
                    // path has the root as its folder.
                    std::string_view basePath = View(base.m_path);
                    size_t slash = basePath.rfind('/');
                    if (slash != std::string_view::npos)
                        path.insert(0, basePath.substr(0, slash + 1));
                    else if (!base.m_host.IsEmpty())
                        path.insert(0, 1, '/');
                }
                m_path = MakeShared(path);
            }
        }
    }
    m_method = method;

    if (!IsOpaqueScheme(m_nScheme)) {
        std::string path(View(m_path));
        if (m_nScheme == SCHEME_FILE)
            path = LocalPath(path);
        path = RemoveDotSegments(path);
        if (path.empty() && (m_nScheme != SCHEME_NONE || !m_host.IsEmpty()))
            path = "/";
        if (path != View(m_path))
            m_path = MakeShared(path);
        // Host names know no letter case; one form for the cache, the
        // history and the content filter.
        for (char c : View(m_host))
            if (c >= 'A' && c <= 'Z') {
                m_host.MakeLower();
                break;
            }
    }
    if (IsTraceSinkInstalled())
        Dump();
}

void URL::ResolveAgainstCurrent(const char* text) { Resolve(text, CurrentURL()); }

void URL::CompleteFromInput(const char* text)
{
    std::string_view typed = text ? text : "";
    while (!typed.empty() && IsSpace(typed.front()))
        typed.remove_prefix(1);
    typed = TrimRight(typed);
    std::string input(typed);

    Clear();
    Resolve(input.c_str(), GetEmptyURL());
    // "localhost:8080/x" is a host and a port, not a scheme.
    const size_t colon = input.find(':');
    const bool bHostAndPort =
        m_nScheme == SCHEME_OTHER && colon + 1 < input.size() && input[colon + 1] >= '0' && input[colon + 1] <= '9';
    if (m_nScheme != SCHEME_NONE && !bHostAndPort)
        return;
    std::string built =
        input.find('.') != std::string::npos || bHostAndPort ? "http://" + input : "http://www." + input + ".com/";
    *this = URL(built.c_str(), GetEmptyURL());
}

void URL::FormatRequestPath(CString& out) const
{
    std::string text;
    text.reserve(size_t(m_path.GetLength() + m_query.GetLength() + m_formData.GetLength()) + 2);
    AppendEscaped(text, View(m_path), PartPath);
    bool query = !m_query.IsEmpty();
    const int nMethod = m_formData.IsEmpty() ? METHOD_GET : GetMethodIndex();
    bool form = !m_formData.IsEmpty() && nMethod != METHOD_POST && nMethod != METHOD_HEAD;
    if (query || form)
        text += '?';
    AppendEscaped(text, View(m_query), PartQuery);
    if (query && form)
        text += '&';
    if (form)
        AppendEscaped(text, View(m_formData), PartFormData);
    out = CString(std::move(text));
}

void URL::FormatCString(CString& out) const
{
    std::string text = GetSchemePrefix(m_nScheme);
    AppendEscaped(text, View(m_host), PartHost);
    if (!m_badPort.IsEmpty()) {
        text += ':';
        AppendEscaped(text, View(m_badPort), PartHost);
    } else if (m_nPort != 0) {
        char port[16];
        std::snprintf(port, sizeof port, ":%d", int(m_nPort));
        text += port;
    }
    CString tail;
    FormatRequestPath(tail);
    text += tail.view();
    out = CString(std::move(text));
}

void URL::Format(CSharedString& out) const
{
    CString text;
    FormatCString(text);
    out = CSharedString(text.c_str());
}

CString URL::GetText() const
{
    CString text;
    FormatCString(text);
    return text;
}

BOOL URL::IsSameRequest(const URL& other) const
{
    if (IsPost() != other.IsPost() || (IsPost() && View(m_formData) != View(other.m_formData)))
        return FALSE;
    return GetText() == other.GetText();
}

int URL::GetMethodIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (EqualNoCase1252(View(m_method), s_methods[i]))
            return i;
    return METHOD_OTHER;
}

BOOL URL::DecodePath()
{
    if (m_path.FindChar('%') < 0)
        return TRUE;
    std::string decoded = DecodedText(View(m_path));
    if (HasLineBreakOrNul(decoded))
        return FALSE;
    m_path = MakeShared(decoded);
    return TRUE;
}

BOOL URL::IsSendable() const
{
    if (m_nPort < 0 || m_nPort > 65535)
        return FALSE;
    if (HasLineBreakOrNul(View(m_host)) || HasLineBreakOrNul(View(m_query)) || HasLineBreakOrNul(View(m_formData)))
        return FALSE;
    if (HasLineBreakOrNul(View(m_path)))
        return FALSE;
    // These send or open the path decoded.
    if (m_nScheme == SCHEME_FILE || m_nScheme == SCHEME_FTP || m_nScheme == SCHEME_GOPHER)
        return !HasLineBreakOrNul(DecodedText(View(m_path)));
    return TRUE;
}

CString URL::GetServerPath() const
{
    // As a web server resolves it (nginx's merge_slashes): "//a" is "/a".
    std::string path;
    for (char c : DecodedText(View(m_path), true))
        if (c != '/' || path.empty() || path.back() != '/')
            path += c;
    return CString(RemoveDotSegments(path));
}

void URL::Dump() const
{
    if (!IsTraceSinkInstalled())
        return;
    TraceFormat("  protocol = %s\r\n", GetSchemePrefix(m_nScheme));
    TraceFormat("  host     = %s\r\n", m_host.GetText());
    if (m_nPort != 0)
        TraceFormat("  port     = %d\r\n", int(m_nPort));
    TraceFormat("  doc      = %s\r\n", m_path.GetText());
    if (!m_fragment.IsEmpty())
        TraceFormat("  fragment = %s\r\n", m_fragment.GetText());
    if (!m_method.IsEmpty())
        TraceFormat("  method   = %s\r\n", m_method.GetText());
    if (!m_query.IsEmpty())
        TraceFormat("  query    = %s\r\n", m_query.GetText());
    if (!m_formData.IsEmpty())
        TraceFormat("  data     = %s\r\n", m_formData.GetText());
}

// ---------------------------------------------------------------------------

BOOL IsPortNumber(long long nPort) { return nPort >= 1 && nPort <= 65535; }

BOOL ReadPortText(const char* pszText, int& nPort)
{
    // Digits only, and no more of them than a port has (leading zeros
    // aside): "65559" is no port, and never port 23.
    const char* p = pszText ? pszText : "";
    while (*p == ' ')
        ++p;
    long long nValue = 0;
    int nDigits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++nDigits)
        nValue = nValue > 65535 ? nValue : nValue * 10 + (*p - '0');
    while (*p == ' ')
        ++p;
    if (nDigits == 0 || *p || !IsPortNumber(nValue))
        return FALSE;
    nPort = int(nValue);
    return TRUE;
}

CString PortRefusalText(const CString& strPort)
{
    CString strText;
    strText.Format("\"%s\" is not a port. A port is a number from 1 to 65535.", strPort.c_str());
    return strText;
}

// ---------------------------------------------------------------------------

URL& CurrentURL() { return s_pCurrentURL ? *s_pCurrentURL : s_defaultURL; }

void SetCurrentURL(URL* pURL)
{
    if (!pURL)
        s_defaultURL.Clear();
    s_pCurrentURL = pURL;
}

void ResetCurrentURL() { SetCurrentURL(nullptr); }

const URL& GetEmptyURL()
{
    static const URL s_empty;
    return s_empty;
}

void StripRatingCode(URL& url)
{
    static const CSharedString s_label(".ss~~");
    int at = url.m_path.Find(s_label);
    if (at >= 0)
        url.m_path.Delete(size_t(at), 9);
}
