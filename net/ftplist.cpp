#include "net/ftplist.h"

#include "common/dates.h"

#include <algorithm>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDigits(std::string_view word, size_t nMin, size_t nMax)
{
    if (word.size() < nMin || word.size() > nMax)
        return false;
    return std::all_of(word.begin(), word.end(), IsDigit);
}

bool IsNumber(std::string_view word) { return IsDigits(word, 1, word.size()); }

// "12:00" or a year.
bool IsTimeOrYear(std::string_view word)
{
    const size_t nColon = word.find(':');
    if (nColon == std::string_view::npos)
        return IsDigits(word, 4, 4);
    return IsDigits(word.substr(0, nColon), 1, 2) && IsDigits(word.substr(nColon + 1), 2, 2);
}

// Leading digits as a number; saturates instead of wrapping on long runs.
uint64_t ReadNumber(std::string_view text, bool* pAny = nullptr)
{
    uint64_t v = 0;
    size_t i = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        v = v > 0xFFFFFFFFFFFFull ? v : v * 10 + unsigned(text[i] - '0');
    if (pAny)
        *pAny = i > 0;
    return v;
}

size_t SkipBlanks(std::string_view line, size_t i)
{
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    return i;
}

// The mode string's type and permission bits; the third place of each
// triple may carry set-user, set-group or sticky ("s"/"S", "t"/"T").
int ModeBits(std::string_view mode)
{
    const char chType = mode.empty() ? '-' : mode[0];
    int nBits = chType == 'd' ? FTPMODE_DIRECTORY : chType == 'l' ? FTPMODE_LINK : FTPMODE_REGULAR;
    static const int kBits[9] = {0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1};
    for (size_t i = 0; i < 9; ++i) {
        const char c = i + 1 < mode.size() ? mode[i + 1] : '-';
        if (i == 2 || i == 5 || i == 8) {
            const int nSpecial = i == 2 ? 0x800 : i == 5 ? 0x400 : 0x200;
            const char chLower = i == 8 ? 't' : 's', chUpper = i == 8 ? 'T' : 'S';
            if (c == chLower)
                nBits |= nSpecial | kBits[i];
            else if (c == chUpper)
                nBits |= nSpecial;
            else if (c == 'x')
                nBits |= kBits[i];
        } else if (c != '-') {
            nBits |= kBits[i];
        }
    }
    return nBits;
}

}  // namespace

BOOL ReadUnixListLine(std::string_view line, time_t tNow, CFtpListLine& entry)
{
    entry = CFtpListLine();
    // The words up to the date are all that is looked at: mode, link count,
    // owner, group, size, month, day, time or year.
    struct Word {
        size_t start = 0, end = 0;
    };
    constexpr size_t kMaxWords = 12;
    Word words[kMaxWords];
    size_t nWords = 0;
    for (size_t i = SkipBlanks(line, 0); i < line.size() && nWords < kMaxWords; i = SkipBlanks(line, i)) {
        words[nWords].start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        words[nWords++].end = i;
    }
    const auto text = [&](size_t k) { return line.substr(words[k].start, words[k].end - words[k].start); };
    // Column by column: the mode; the link count when it is a number; the
    // owner; then the group and the size, or the size alone when the word
    // after the owner is a number and no number follows it. The date comes
    // next. An owner or group that looks like a month ("jan", "may") is
    // read as what its column makes it.
    if (nWords < 2)
        return FALSE;
    size_t nAt = 1;
    int nLinks = 0;
    if (IsNumber(text(nAt)))
        nLinks = int(std::min<uint64_t>(ReadNumber(text(nAt++)), 0x7FFFFFFF));
    if (nAt + 1 >= nWords)
        return FALSE;
    const std::string_view owner = text(nAt++);
    std::string_view group;
    if (!IsNumber(text(nAt)) || (nAt + 1 < nWords && IsDigit(text(nAt + 1)[0])))
        group = text(nAt++);
    const size_t nSizeAt = nAt;
    const size_t k = nSizeAt + 1;
    if (k + 2 >= nWords || MonthFromName(text(k)) == 0 || !IsDigits(text(k + 1), 1, 2) || !IsTimeOrYear(text(k + 2)))
        return FALSE;
    std::string date = std::string(text(k)) + " " + std::string(text(k + 1)) + " " + std::string(text(k + 2));
    date.resize(std::max<size_t>(date.size(), 12), ' ');
    if (!ParseUnixListingDate(date, tNow, entry.time))
        return FALSE;
    const std::string_view size = text(nSizeAt);
    // A device's "major, minor" stands where the size would.
    if (size.find(',') != std::string_view::npos || group.ends_with(','))
        return FALSE;
    entry.nNameStart = SkipBlanks(line, words[k + 2].end);
    if (entry.nNameStart >= line.size())
        return FALSE;
    const std::string_view mode = text(0);
    entry.chType = mode[0];
    entry.nMode = ModeBits(mode);
    entry.nLinks = nLinks;
    entry.owner = owner;
    entry.group = group;
    entry.nSize = ReadNumber(size);
    entry.name = line.substr(entry.nNameStart);
    // A link shows under its own name; where it points is the server's
    // business, never a name or path of ours.
    if (entry.chType == 'l') {
        if (const size_t nArrow = entry.name.find(" -> "); nArrow != std::string_view::npos) {
            entry.name = entry.name.substr(0, nArrow);
            entry.bTarget = true;
        }
    }
    return !entry.name.empty();
}

BOOL BeginsWithDosDate(std::string_view line)
{
    return line.size() >= 6 && IsDigit(line[0]) && IsDigit(line[1]) && line[2] == '-' && IsDigit(line[3]) &&
           IsDigit(line[4]) && line[5] == '-';
}

BOOL ReadDosListLine(std::string_view line, CFtpListLine& entry)
{
    entry = CFtpListLine();
    if (!BeginsWithDosDate(line))
        return FALSE;
    const int nMonth = int(ReadNumber(line.substr(0, 2))), nDay = int(ReadNumber(line.substr(3, 2)));
    size_t nYearLength = 0;
    while (6 + nYearLength < line.size() && IsDigit(line[6 + nYearLength]) && nYearLength < 4)
        ++nYearLength;
    int nYear = int(ReadNumber(line.substr(6, nYearLength)));
    // Two-digit years below 70 are this century's: "05" is 2005, not 1905.
    if (nYearLength == 2)
        nYear = FullYear(nYear);
    else if (nYearLength != 4)
        return FALSE;
    size_t i = SkipBlanks(line, 6 + nYearLength);
    const size_t nTimeStart = i;
    while (i < line.size() && !IsBlank(line[i]))
        ++i;
    const std::string_view time = line.substr(nTimeStart, i - nTimeStart);
    const size_t nColon = time.find(':');
    int nHour = -1, nMinute = -1;
    if (nColon != std::string_view::npos) {
        bool bHour = false, bMinute = false;
        nHour = int(ReadNumber(time.substr(0, nColon), &bHour));
        nMinute = int(ReadNumber(time.substr(nColon + 1), &bMinute));
        if (!bHour || !bMinute)
            nHour = -1;
    }
    if (time.find_first_of("Pp") != std::string_view::npos) {
        if (nHour >= 1 && nHour <= 11)
            nHour += 12;
    } else if (nHour == 12 && time.find_first_of("Aa") != std::string_view::npos) {
        nHour = 0;
    }
    entry.time = MakeLocalTime(nYear, nMonth, nDay, nHour, nMinute);

    const size_t nAfterTime = i;
    const size_t nColumnStart = SkipBlanks(line, i);
    i = nColumnStart;
    while (i < line.size() && !IsBlank(line[i]))
        ++i;
    const std::string_view column = line.substr(nColumnStart, i - nColumnStart);
    entry.chType = '-';
    if (column == "<DIR>") {
        entry.chType = 'd';
        entry.nMode = kFtpDosDirectory;
    } else if (IsNumber(column)) {
        entry.nSize = ReadNumber(column);
    } else {
        i = nAfterTime;
    }
    // The rest of the line is the name, blanks and all.
    entry.nNameStart = SkipBlanks(line, i);
    entry.name = line.substr(entry.nNameStart);
    return !entry.name.empty();
}

BOOL CFtpListLines::TakeLine(std::string& strLine)
{
    for (;;) {
        const int nTaken = m_reader.TakeLine(strLine);
        if (nTaken == replyIncomplete)
            return FALSE;
        // Empty lines, and lines beyond the bound, name nothing.
        if (nTaken == replyComplete && !strLine.empty())
            return TRUE;
    }
}
