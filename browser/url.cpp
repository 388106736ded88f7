/*
 * Splits address text into scheme, host, port, path, query and fragment, completes it from a base
 * address, and writes it out again. Resolve is the main way in: Parse fills in what the text
 * itself names, then Resolve joins the path to the base's folder, removes dot segments and takes
 * over a missing scheme and host. Opaque schemes such as mailto keep everything after the prefix
 * in the host field. Paths are held with their escapes normalized, and the formatting methods
 * escape what still may not stand raw. A current address, used as the base by
 * ResolveAgainstCurrent, is shared by the whole program.
 */
#include "browser/url.h"

#include "core/filteraddress.h"
#include "core/velnaroapp.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The index in the table is the scheme number, so the rows must stay in the order of the SCHEME_
// constants, with the empty prefix at SCHEME_NONE. skipSlashes is read for opaque rows only.
struct SchemeEntry {
    const char* prefix;
    bool opaque;
    bool skipSlashes;  // opaque parsing skips a leading "//"
};

// "memory" carries its ":" in what is written, so a formatted memory address
// parses back to the same buffer; a scheme name is only letters, so matching
// is the same with or without it.
const SchemeEntry s_schemes[] = {
    {"http://", false, true}, {"file://", false, true}, {"ftp://", false, true},   {"gopher://", false, true},
    {"mailto:", true, false}, {"news:", true, false},   {"telnet://", true, true}, {"wais://", true, true},
    {"memory:", true, false}, {"", false, false},
};

// The index is what GetMethodIndex returns, so the order must match the METHOD_ constants. The
// loop there has its own count of 3.
const char* const s_methods[] = {"GET", "HEAD", "POST"};

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char ToLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Letters, digits and these four marks mean the same escaped or raw, so NormalizePath may decode
// them without changing the address.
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

// A "%" is passed through, so escapes already in the text are not escaped twice. The unsigned cast
// keeps the table index in range for high bytes: 0xE9 gives digits 14 and 9, written "%E9".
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

// The view borrows the string's text and must not be used after that string is changed or gone.
std::string_view View(const CSharedString& s) { return {s.GetText(), size_t(s.GetLength())}; }

// Goes through a C string, so the text ends at the first zero byte.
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
        // "%7e" becomes "~", while "%2f" becomes "%2F" and so does not turn into a path separator.
        // A "%" without two hex digits after it stays as it is. As "%2e" becomes a dot here,
        // Resolve later treats it like a typed dot.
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

// Every "/./" becomes "/", in one pass: deleting one can only make another
// start at the same slash.
std::string RemoveDotSegments(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        out += in[i];
        // Looks ahead in the input: in "/a/././b" the second slash skips both "./" pairs and gives
        // "/a/b". A final "/." has no slash after it and stays.
        if (in[i] == '/')
            while (in.substr(i + 1, 2) == "./")
                i += 2;
        ++i;
    }
    return out;
}

// Every "/../" goes with the segment before it ("/a/b/../c" is "/a/c"; at
// the start, "/../c" is "/c"), the first one each time, in one pass: the
// text already written never holds one.
std::string RemoveParentSegments(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        out += c;
        size_t n = out.size();
        if (c != '/' || n < 4 || out.compare(n - 4, 4, "/../") != 0)
            continue;
        // For "/a/b/../" n is 8 and p is 4; the slash before "b" is at 2, so the text is cut to
        // "/a" and gets its slash back. Without an earlier slash everything written goes and a
        // single "/" is left.
        size_t p = n - 4;
        if (p == 0) {
            out.erase(0, 3);
            continue;
        }
        size_t slash = out.rfind('/', p - 1);
        out.resize(slash == std::string::npos ? 0 : slash);
        out += '/';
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
    // "C:/x" gives 2 and "/C:/x" gives 3, the characters for Resolve to cut off; 0 means there is
    // no drive.
    size_t lead = !path.empty() && path[0] == '/' ? 1 : 0;
    if (path.size() >= lead + 2 && IsAlpha(path[lead]) && path[lead + 1] == ':' &&
        (path.size() == lead + 2 || path[lead + 2] == '/'))
        return lead + 2;
    return 0;
}

bool HasLineBreakOrNul(std::string_view s)
{
    // The length of 3 is needed, as the zero byte would otherwise end the set of characters.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// With bKeepNul, "%00" stays as it is: a zero byte would end the text.
std::string DecodedText(std::string_view s, bool bKeepNul = false)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Decoded once only: "%2541" gives "%41", not "A", because the output is not looked at
        // again.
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

bool EqualNoCase(std::string_view a, const char* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (!b[i] || ToLower(a[i]) != ToLower(b[i]))
            return false;
    // Both texts must end together, so "GE" does not equal "GET".
    return b[i] == 0;
}

URL s_defaultURL;
// Not owned. Null means that s_defaultURL is the current address.
URL* s_pCurrentURL = nullptr;

// Built on first use, so that URL objects constructed at program start, s_defaultURL among them,
// find it ready.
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

LPCTSTR GetSchemePrefix(int nScheme) { return nScheme >= 0 && nScheme <= SCHEME_NONE ? s_schemes[nScheme].prefix : ""; }

BOOL IsOpaqueScheme(int nScheme) { return nScheme >= 0 && nScheme <= SCHEME_NONE && s_schemes[nScheme].opaque; }

// Callers must test with IsHex first, since other characters also give some value from 0 to 15.
// Clearing bit 0x20 makes a letter upper case: "a" becomes 65, and 65 - 55 is 10.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c & 15;
    return ((c & ~0x20) - 55) & 15;
}

// Decodes in place: the write position never passes the read position, as three characters become
// one. Returns the new length and writes no ending zero, so "a%20b" returns 3 with old characters
// left behind it.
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
    // Cuts off the characters that UrlDecode left behind the shortened text.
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
      m_formData(SharedEmpty())
{}

// The default constructor must run first, because Parse leaves scheme, host and port untouched
// when the text does not name them.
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
}

// The number is passed by value, so SetScheme(m_nScheme) empties all other fields and still keeps
// the scheme.
void URL::SetScheme(int nScheme)
{
    Clear();
    m_nScheme = nScheme;
}

// Reads the text alone and takes nothing from the base. For a relative text the scheme, host and
// port keep their earlier values, and Resolve fills the gaps.
void URL::Parse(const char* text, const URL&)
{
    std::string_view rest = text ? text : "";
    while (!rest.empty() && IsSpace(rest.front()))
        rest.remove_prefix(1);

    // A single letter before ":" is a drive.
    size_t letters = 0;
    while (letters < rest.size() && IsAlpha(rest[letters]))
        ++letters;
    if (letters >= 2 && letters < rest.size() && rest[letters] == ':') {
        // An unknown name gives SCHEME_NONE, and its letters and colon are still taken off the
        // text.
        m_nScheme = LookupScheme(rest.data(), int(letters));
        rest.remove_prefix(letters + 1);
        while (!rest.empty() && IsSpace(rest.front()))
            rest.remove_prefix(1);
    }

    // Opaque addresses have no parts: "news:comp.lang" leaves "comp.lang" as the host and all
    // other texts empty.
    if (IsOpaqueScheme(m_nScheme)) {
        SetScheme(m_nScheme);
        if (s_schemes[m_nScheme].skipSlashes && rest.substr(0, 2) == "//")
            rest.remove_prefix(2);
        m_host = MakeShared(TrimRight(rest));
        return;
    }

    bool authority = false;
    if (rest.substr(0, 2) == "//") {
        // The text names its own host, so whatever the object held before is cleared, apart from
        // the scheme.
        SetScheme(m_nScheme);
        authority = true;
        rest.remove_prefix(2);
        if (rest.size() >= 2 && IsAlpha(rest[0]) && rest[1] == ':' &&
            (rest.size() == 2 || rest[2] == '/' || rest[2] == '\\')) {
            // "//C:/...": no host, the path starts at the drive letter. A
            // one-letter host with a port ("//h:81/") is a host.
        } else {
            // The host ends at a port, a path, a query or a fragment.
            size_t end = rest.find_first_of(":/?#");
            m_host = MakeShared(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
            if (!rest.empty() && rest.front() == ':') {
                rest.remove_prefix(1);
                LONG port = 0;
                // The value can reach at most 65535 * 10 + 9, far from overflow, however many
                // digits follow.
                while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
                    // Held just past the largest port, so it stays refusable.
                    port = port > 65535 ? 65536 : port * 10 + (rest.front() - '0');
                    rest.remove_prefix(1);
                }
                m_nPort = port;
                // Anything between the digits and the next "/", "?" or "#" is dropped: ":80abc/x"
                // is port 80 and path "/x".
                size_t next = rest.find_first_of("/?#");
                rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
            }
        }
    }

    rest = TrimRight(rest);
    // Taken before the fragment and query are cut off, so that "#top", which has no path, can be
    // told from a text with nothing in it.
    bool empty = rest.empty();

    // Fragment first, then query: "a?b#c" has the fragment "c".
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        m_fragment = MakeShared(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    } else {
        m_fragment = SharedEmpty();
    }
    size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        std::string query;
        // Blanks and control characters are left out of the query, not escaped: "a b" becomes
        // "ab".
        for (char c : rest.substr(question + 1))
            if (static_cast<unsigned char>(c) > ' ')
                query += c;
        m_query = MakeShared(query);
        rest = rest.substr(0, question);
    } else {
        m_query = SharedEmpty();
    }

    std::string path(rest);
    // Done before normalizing. A text without a scheme may still turn out to be a file address, so
    // Resolve repeats this once it knows the base's scheme.
    if (m_nScheme == SCHEME_FILE)
        for (char& c : path)
            if (c == '\\')
                c = '/';
    if (path.empty() && (empty || authority))
        path = "/";
    m_path = MakeShared(NormalizePath(path));
    m_formData = SharedEmpty();
}

void URL::Resolve(const char* text, const URL& base)
{
    if (IsTraceSinkInstalled()) {
        TraceFormat("URL::Resolve(%s)\r\n", text ? text : "");
        base.Dump();
        Dump();
    }
    Parse(text, base);

    // The scheme that will apply in the end, needed now for the file rules. m_nScheme itself is
    // filled in further down, where its being empty still tells whether the host may come from the
    // base.
    int scheme = m_nScheme != SCHEME_NONE ? m_nScheme : base.m_nScheme;
    std::string path(View(m_path));
    if (scheme == SCHEME_FILE) {
        // Local names keep their case; an old address's drive is the root.
        for (char& c : path)
            if (c == '\\')
                c = '/';
        // "/C:/dir/x" becomes "/dir/x", and "C:" alone becomes "/".
        if (size_t drive = DriveLength(path)) {
            path.erase(0, drive);
            if (path.empty() || path[0] != '/')
                path.insert(0, 1, '/');
        }
    }

    bool absolute = !path.empty() && path[0] == '/';
    if (!IsOpaqueScheme(m_nScheme) && !absolute) {
        std::string_view basePath = View(base.m_path);
        // The base's folder is its path up to and including the last slash: "pic.gif" on
        // "/dir/page.htm" gives "/dir/pic.gif".
        size_t slash = basePath.rfind('/');
        if (slash != std::string_view::npos)
            path.insert(0, basePath.substr(0, slash + 1));
    }
    // Single dots must go first. "/a/./../b" then becomes "/a/../b" and "/b"; the other way round,
    // the "." would be taken for the parent folder and "/a/b" would be left.
    if (path.find("/./") != std::string::npos)
        path = RemoveDotSegments(path);
    if (path.find("/../") != std::string::npos)
        path = RemoveParentSegments(path);
    // The shared text is replaced only when the path has really changed.
    if (path != View(m_path))
        m_path = MakeShared(path);

    if (m_nScheme == SCHEME_NONE) {
        m_nScheme = base.m_nScheme;
        // Host and port come from the base together, so the base's port is not put on a host the
        // text gave, as in "//other/x".
        if (m_host.IsEmpty()) {
            m_host = base.m_host;
            m_nPort = base.m_nPort;
        }
    }
    if (m_nScheme == SCHEME_HTTP) {
        std::string_view host = View(m_host);
        for (char c : host)
            if (c >= 'A' && c <= 'Z') {
                // Lowers the whole host at once. The loop must end here, as its view may no longer
                // fit the changed string.
                m_host.MakeLower();
                break;
            }
    }
    if (IsTraceSinkInstalled())
        Dump();
}

void URL::ResolveAgainstCurrent(const char* text) { Resolve(text, GetCurrentURL()); }

void URL::CompleteFromInput(const char* text)
{
    std::string_view typed = text ? text : "";
    while (!typed.empty() && IsSpace(typed.front()))
        typed.remove_prefix(1);
    typed = TrimRight(typed);
    std::string input(typed);

    Clear();
    // The empty base supplies no scheme, so one that is set afterwards was in the typed text.
    Resolve(input.c_str(), GetEmptyURL());
    if (m_nScheme != SCHEME_NONE)
        return;
    std::string built = input.find('.') != std::string::npos ? "http://" + input : "http://www." + input + ".com/";
    *this = URL(built.c_str(), GetEmptyURL());
}

// Joins path, query and, if asked, form data: "/s", "a=1" and "b=2" give "/s?a=1&b=2". A raw "?"
// held in the path is escaped, so it cannot be read as the start of the query.
void URL::FormatRequestPath(CString& out, BOOL bFormData) const
{
    std::string text;
    text.reserve(size_t(m_path.GetLength() + m_query.GetLength() + m_formData.GetLength()) + 2);
    AppendEscaped(text, View(m_path), PartPath);
    bool query = !m_query.IsEmpty();
    bool form = bFormData && !m_formData.IsEmpty();
    if (query || form)
        text += '?';
    AppendEscaped(text, View(m_query), PartQuery);
    if (query && form)
        text += '&';
    if (form)
        AppendEscaped(text, View(m_formData), PartFormData);
    out = CString(std::move(text));
}

// The fragment is not written. Port 0 means none was given and is left out; any other port is
// written, 80 included.
void URL::FormatCString(CString& out) const
{
    std::string text = GetSchemePrefix(m_nScheme);
    AppendEscaped(text, View(m_host), PartHost);
    if (m_nPort != 0) {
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

CSharedString URL::GetSharedText() const
{
    CSharedString text;
    Format(text);
    return text;
}

// Case does not matter; an empty or unlisted method gives METHOD_OTHER.
int URL::GetMethodIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (EqualNoCase(View(m_method), s_methods[i]))
            return i;
    return METHOD_OTHER;
}

// Returns FALSE and leaves the path alone if decoding would put a line break or zero byte in it.
// To be called once per address, as a second call would decode "%41" left over from "%2541" again.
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
    // Parse lets a port that is too large through as a value above 65535, and it is refused here.
    if (m_nPort < 0 || m_nPort > 65535)
        return FALSE;
    if (HasLineBreakOrNul(View(m_host)) || HasLineBreakOrNul(View(m_query)) || HasLineBreakOrNul(View(m_formData)))
        return FALSE;
    // This tests the path as it is held, where "%0A" is still three plain characters; the schemes
    // below are tested decoded as well.
    if (HasLineBreakOrNul(View(m_path)))
        return FALSE;
    // These send or open the path decoded.
    if (m_nScheme == SCHEME_FILE || m_nScheme == SCHEME_FTP || m_nScheme == SCHEME_GOPHER)
        return !HasLineBreakOrNul(DecodedText(View(m_path)));
    return TRUE;
}

CFilterAddress URL::GetFilterAddress() const
{
    CFilterAddress address;
    address.m_nScheme = m_nScheme;
    address.m_strHost = m_host.GetText();
    address.m_nPort = m_nPort;
    // Only the path is decoded. Query and form data keep their escapes, so "%26" inside a value
    // stays distinct from the "&" between values.
    address.m_strPath = CString(DecodedText(View(m_path), true));
    address.m_strFragment = m_fragment.GetText();
    address.m_strQuery = m_query.GetText();
    address.m_strFormData = m_formData.GetText();
    address.m_bHead = GetMethodIndex() == METHOD_HEAD;
    return address;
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

URL& GetCurrentURL() { return s_pCurrentURL ? *s_pCurrentURL : s_defaultURL; }

// The pointer is kept, not copied, so the address must outlive its time as the current one. Null
// goes back to the default address and empties it, since callers can write to it through
// GetCurrentURL.
void SetCurrentURL(URL* pURL)
{
    if (!pURL)
        s_defaultURL.Clear();
    s_pCurrentURL = pURL;
}

const URL& GetEmptyURL()
{
    static const URL s_empty;
    return s_empty;
}

// Removes the first marker with the four characters after it, nine in all: "/a.ss~~0123/b" becomes
// "/a/b". A path without the marker is left alone.
void StripRatingCode(URL& url)
{
    static const CSharedString s_label(".ss~~");
    int at = url.m_path.Find(s_label);
    if (at >= 0)
        url.m_path.Delete(size_t(at), 9);
}
