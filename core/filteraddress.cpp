#include "core/filteraddress.h"

#include <cctype>
#include <string>
#include <string_view>

namespace {

struct SchemeName {
    const char* name;  // before the ':'
    LONG index;
    bool hierarchical;  // host follows "//"
};

const SchemeName s_schemes[] = {
    {"http", FILTER_SCHEME_HTTP, true},      {"file", FILTER_SCHEME_FILE, true},
    {"ftp", FILTER_SCHEME_FTP, true},        {"gopher", FILTER_SCHEME_GOPHER, true},
    {"mailto", FILTER_SCHEME_MAILTO, false}, {"news", FILTER_SCHEME_NEWS, false},
    {"telnet", FILTER_SCHEME_TELNET, true},  {"wais", FILTER_SCHEME_WAIS, true},
    {"memory", FILTER_SCHEME_MEMORY, false},
};

const char* const s_prefixes[] = {
    "http://", "file://", "ftp://", "gopher://", "mailto:", "news:", "telnet://", "wais://", "memory"};

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Paths are compared decoded, so "/a%2Fb" and "/a/b" are one location.
std::string DecodePath(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = HexValue(s[i + 1]);
            int lo = HexValue(s[i + 2]);
            // %00 stays as it is: a zero byte would end the text.
            if (hi >= 0 && lo >= 0 && (hi | lo) != 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

CString ToCString(std::string_view s) { return CString(std::string(s).c_str()); }

// Splits "path?query#fragment" (either separator may come first).
void SplitRest(std::string_view rest, CFilterAddress& addr)
{
    size_t hash = rest.find('#');
    std::string_view beforeHash = rest.substr(0, hash);
    if (hash != std::string_view::npos)
        addr.m_strFragment = ToCString(rest.substr(hash + 1));
    size_t q = beforeHash.find('?');
    addr.m_strPath = CString(DecodePath(beforeHash.substr(0, q)).c_str());
    if (q != std::string_view::npos)
        addr.m_strQuery = ToCString(beforeHash.substr(q + 1));
}

}  // namespace

CFilterAddress CFilterAddress::Parse(LPCTSTR pszText)
{
    CFilterAddress addr;
    std::string_view text = pszText ? pszText : "";
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);

    const SchemeName* scheme = nullptr;
    size_t colon = text.find(':');
    if (colon != std::string_view::npos)
        for (const SchemeName& s : s_schemes)
            if (EqualNoCase(text.substr(0, colon), s.name))
                scheme = &s;
    if (!scheme) {
        SplitRest(text, addr);
        return addr;
    }

    addr.m_nScheme = scheme->index;
    std::string_view rest = text.substr(colon + 1);
    if (!scheme->hierarchical) {
        if (addr.m_nScheme == FILTER_SCHEME_MAILTO) {
            size_t q = rest.find('?');
            if (q != std::string_view::npos) {
                addr.m_strQuery = ToCString(rest.substr(q + 1));
                rest = rest.substr(0, q);
            }
        }
        addr.m_strHost = ToCString(rest);
        return addr;
    }

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        size_t end = rest.find_first_of("/?#");
        std::string_view authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        // Credentials are no part of the host ("http://x@host/" is host).
        size_t at = authority.rfind('@');
        if (at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        size_t portColon = authority.rfind(':');
        if (portColon != std::string_view::npos) {
            std::string_view digits = authority.substr(portColon + 1);
            LONG port = 0;
            bool ok = digits.size() <= 5;
            for (char c : digits) {
                if (c < '0' || c > '9')
                    ok = false;
                else
                    port = port * 10 + (c - '0');
            }
            if (ok && port <= 65535) {
                addr.m_nPort = port;
                authority = authority.substr(0, portColon);
            }
        }
        std::string host(authority);
        for (char& c : host)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        addr.m_strHost = CString(host.c_str());
    }
    SplitRest(rest, addr);
    return addr;
}

LPCTSTR FilterSchemePrefix(LONG nScheme)
{
    if (nScheme >= 0 && nScheme < LONG(sizeof s_prefixes / sizeof s_prefixes[0]))
        return s_prefixes[nScheme];
    return "";
}

CString NormalizeFilterHost(LONG nScheme, const CString& strHost)
{
    std::string_view host(static_cast<LPCTSTR>(strHost), size_t(strHost.GetLength()));
    if (nScheme == FILTER_SCHEME_MAILTO) {
        size_t lt = host.find('<');
        if (lt != std::string_view::npos) {
            size_t gt = host.find('>', lt + 1);
            host = host.substr(lt + 1, gt == std::string_view::npos ? std::string_view::npos : gt - lt - 1);
        } else {
            // "joe@example.com (Joe)": the comment is a display name.
            size_t paren = host.find('(');
            if (paren != std::string_view::npos)
                host = host.substr(0, paren);
        }
    }
    while (!host.empty() && std::isspace(static_cast<unsigned char>(host.front())))
        host.remove_prefix(1);
    while (!host.empty() && (std::isspace(static_cast<unsigned char>(host.back())) || host.back() == '.'))
        host.remove_suffix(1);
    std::string out(host);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return CString(out.c_str());
}

CString ReplaceSchemePrefix(const CString& strLocation, const CString& strPrefix)
{
    const std::string_view text(strLocation.c_str(), size_t(strLocation.GetLength()));
    size_t nRest = 0;
    if (const size_t nColon = text.find(':'); nColon != std::string_view::npos)
        for (const SchemeName& scheme : s_schemes)
            if (EqualNoCase(text.substr(0, nColon), scheme.name)) {
                nRest = nColon + 1;
                while (nRest < text.size() && text[nRest] == '/')
                    ++nRest;
                break;
            }
    return strPrefix + CString(std::string(text.substr(nRest)));
}
