// The message list's date cells: the text the column shows and the key it
// sorts by.
#include "mail/msgview.h"

#include "common/dates.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// A number of a date as a sender wrote it, held within a million either way
// (any larger is no day, month, year or time of one) so that no arithmetic
// on it can overflow.
int DateNumber(const char* psz)
{
    const long long n = std::strtoll(psz, nullptr, 10);
    return int(std::clamp<long long>(n, -1000000, 1000000));
}
const char* const kWeekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// At most seven words split at blanks and commas (a run counts as one); a
// word longer than 20 characters goes on as the next word. Past the seventh
// the rest of the text is the zone's word at most, so it is kept apart.
std::vector<std::string> SplitDateWords(const char* p, size_t nMax)
{
    std::vector<std::string> words;
    std::string word;
    const auto flush = [&] {
        if (!word.empty())
            words.push_back(word);
        word.clear();
    };
    for (; *p && words.size() < nMax; ++p) {
        if (*p == ' ' || *p == ',' || *p == '\t') {
            flush();
            continue;
        }
        if (word.size() == 20)
            flush();
        if (words.size() < nMax)
            word += *p;
    }
    if (words.size() < nMax)
        flush();
    return words;
}

bool IsNumber(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

struct DateParts {
    int nDay = 0, nMonth = 0, nYear = 0;
    const char* pszMonth = "";
    std::string strTime;
    std::string strZone;
};

DateParts ParseDate(LPCTSTR lpszDate)
{
    DateParts d;
    const std::vector<std::string> words = SplitDateWords(lpszDate ? lpszDate : "", 7);
    size_t i = 0;
    if (!words.empty())
        for (const char* day : kWeekdays)
            if (::strncasecmp(words[0].c_str(), day, 3) == 0 && words[0].size() >= 3) {
                i = 1;
                break;
            }
    const auto word = [&](size_t k) { return i + k < words.size() ? words[i + k] : std::string(); };
    const int nDay = DateNumber(word(0).c_str());
    d.nDay = nDay >= 1 && nDay <= 31 ? nDay : 0;
    const std::string month = word(1);
    const int nMonth = DateNumber(month.c_str());
    if (IsNumber(month) && nMonth >= 1 && nMonth <= 12) {
        d.nMonth = nMonth;
    } else if (const int nNamed = MonthFromName(month)) {
        d.nMonth = nNamed;
        d.pszMonth = MonthAbbreviation(nNamed);
    }
    d.nYear = FullYear(DateNumber(word(2).c_str()));
    d.strTime = word(3).substr(0, 8);
    d.strZone = word(4);
    return d;
}

}  // namespace

CString FormatListDate(LPCTSTR lpszDate)
{
    const DateParts d = ParseDate(lpszDate);
    CString strShown, strKey;
    strShown.Format("%.2d %.3s, %.4d  %s", d.nDay, d.pszMonth, d.nYear, d.strTime.c_str());
    strKey.Format("%.4d%.2d%.2d%s", d.nYear, d.nMonth, d.nDay, d.strTime.c_str());
    CString strCell = strShown.Left(130);
    while (strCell.GetLength() < 130)
        strCell += ' ';
    strCell += strKey.Left(20);
    while (strCell.GetLength() < 150)
        strCell += ' ';
    return strCell;
}

CString ListDateSortKey(LPCTSTR lpszDate)
{
    const DateParts d = ParseDate(lpszDate);
    // "hh:mm:ss", each held as the date's other numbers are.
    int h = 0, m = 0, s = 0;
    const char* pTime = d.strTime.c_str();
    for (int* pPart : {&h, &m, &s}) {
        char* pEnd = nullptr;
        const long long n = std::strtoll(pTime, &pEnd, 10);
        if (pEnd == pTime)
            break;
        *pPart = int(std::clamp<long long>(n, -1000000, 1000000));
        pTime = *pEnd == ':' ? pEnd + 1 : pEnd;
        if (*pEnd != ':')
            break;
    }
    int nZone = 0;
    ZoneMinutes(d.strZone, nZone);  // a zone it cannot read counts as UTC
    const long long days = DaysFromCivil(d.nYear, unsigned(d.nMonth ? d.nMonth : 1), unsigned(d.nDay ? d.nDay : 1));
    long long seconds = days * 86400 + h * 3600LL + m * 60LL + s - nZone * 60LL;
    // Offset so that every instant a year field can name sorts as text.
    CString strKey;
    strKey.Format("%020lld", seconds + 400000000000000LL);
    return strKey;
}
