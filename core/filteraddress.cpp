/*
 * Brings address text into the forms the content filter compares and its dialogs edit. Both public
 * functions work on views of the caller's string and return a new one, leaving the argument
 * unchanged.
 */
#include "core/filteraddress.h"

#include "common/mailaddress.h"
#include "common/url.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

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
    // Declared outside the if block because host may point into one of its strings until out has
    // copied the text.
    std::vector<CMailbox> mailboxes;
    if (nScheme == SCHEME_MAILTO) {
        // Header fields after "?" ("?subject=...") are no part of the
        // address, nor is a display name or comment.
        mailboxes = ReadMailboxes(host.substr(0, host.find('?')));
        if (mailboxes.size() == 1)
            host = mailboxes[0].strAddress;
    }
    while (!host.empty() && std::isspace(static_cast<unsigned char>(host.front())))
        host.remove_prefix(1);
    while (!host.empty() && (std::isspace(static_cast<unsigned char>(host.back())) || host.back() == '.'))
        host.remove_suffix(1);
    std::string out(host);
    // Only A to Z are folded, so the result does not depend on the locale and other bytes stay
    // unchanged.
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
