#include "core/filteraddress.h"

#include "common/url.h"

#include <cctype>
#include <string>
#include <string_view>

namespace {

// A scheme's name as a location names it: its prefix up to the ":".
bool IsSchemeName(std::string_view name)
{
    for (int i = 0; i < SCHEME_NONE; ++i) {
        const std::string_view prefix = GetSchemePrefix(i);
        if (EqualNoCase1252(name, prefix.substr(0, prefix.find(':'))))
            return true;
    }
    return false;
}

}  // namespace

CString NormalizeFilterHost(LONG nScheme, const CString& strHost)
{
    std::string_view host(static_cast<LPCTSTR>(strHost), size_t(strHost.GetLength()));
    if (nScheme == SCHEME_MAILTO) {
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
        // Header fields after "?" ("?subject=...") are no part of the address.
        host = host.substr(0, host.find('?'));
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
    if (const size_t nColon = text.find(':');
        nColon != std::string_view::npos && IsSchemeName(text.substr(0, nColon))) {
        nRest = nColon + 1;
        while (nRest < text.size() && text[nRest] == '/')
            ++nRest;
    }
    return strPrefix + CString(std::string(text.substr(nRest)));
}
