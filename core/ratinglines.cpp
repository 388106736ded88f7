/*
 * Reads a rating list from text and adds it to a CCensoredList line by line. AddRatingLines splits
 * a line into words, converts the rating and the optional IPv4 address, checks the scheme and only
 * then calls Add. The first failing check writes the message and ends the run, with the earlier
 * lines already in the list.
 */
#include "core/ratinglines.h"

#include <cstring>
#include <sstream>
#include <string>

#include "core/censoredlist.h"
#include "core/rating.h"
#include "common/url.h"

namespace {

BOOL ParseRating(const std::string& word, LONG& nRating)
{
    static const char* const names[] = {"EC", "KA", "T", "M", "AO"};
    // Only a single digit counts: "4" gives 4, while "04" goes on to the names and fails. Names
    // match in either case, and their position is the rating.
    if (word.size() == 1 && word[0] >= '0' && word[0] <= '4') {
        nRating = word[0] - '0';
        return TRUE;
    }
    for (LONG i = 0; i < CRating::Count; ++i) {
        if (CString(word.c_str()).CompareNoCase(names[i]) == 0) {
            nRating = i;
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

BOOL ParseDottedAddress(const CString& str, DWORD& dwAddress)
{
    const std::string s = str.str();
    BYTE parts[4];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= s.size() || s[pos] != '.')
                return FALSE;
            ++pos;
        }
        int value = 0;
        size_t digits = 0;
        // Stops after three digits, so the value cannot exceed 999; a fourth digit then fails the
        // test for the dot or the end.
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < 3) {
            value = value * 10 + (s[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255)
            return FALSE;
        parts[i] = BYTE(value);
    }
    if (pos != s.size())
        return FALSE;
    std::memcpy(&dwAddress, parts, 4);
    return TRUE;
}

BOOL AddRatingLines(CCensoredList& list, const CString& strText, CString& strError)
{
    std::istringstream in(strText.str());
    std::string line;
    int nLine = 0;
    while (std::getline(in, line)) {
        ++nLine;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string ratingWord, address, ip, extra;
        // Blank and comment lines are skipped but still counted, so messages give the line's true
        // number.
        if (!(words >> ratingWord) || ratingWord[0] == '#')
            continue;
        LONG nRating = 0;
        DWORD dwAddress = 0;
        // Each test reads the next word, so their order matters. Without a third word the read of
        // ip fails, the read of extra fails too, and the line is added with address 0.
        if (!ParseRating(ratingWord, nRating))
            strError.Format("line %d: \"%s\" is no rating (0..4, EC, KA, T, M, AO)", nLine, ratingWord.c_str());
        else if (!(words >> address))
            strError.Format("line %d: the address is missing", nLine);
        else if ((words >> ip) && !ParseDottedAddress(CString(ip.c_str()), dwAddress))
            strError.Format("line %d: \"%s\" is no IPv4 address", nLine, ip.c_str());
        else if (words >> extra)
            strError.Format("line %d: unexpected \"%s\"", nLine, extra.c_str());
        else if (const LONG nScheme = URL(address.c_str(), GetEmptyURL()).m_nScheme;
                 nScheme == SCHEME_NONE || nScheme == SCHEME_OTHER)
            strError.Format("line %d: \"%s\" has no known scheme (http://, ftp://, news:, mailto: ...)", nLine,
                            address.c_str());
        else if (!list.Add(nRating, address.c_str(), dwAddress))
            strError.Format("line %d: \"%s\" cannot be listed", nLine, address.c_str());
        else
            continue;
        return FALSE;
    }
    return TRUE;
}
