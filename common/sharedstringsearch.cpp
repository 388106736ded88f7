// CSharedString's text search: Contains and Index, with the pattern bytes
// that stand for line ends, any character, character classes, the start of
// the text and repeats.
#include "common/sharedstring.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

enum : BYTE {
    kEndOfLine = 164,
    kAnyChar = 174,
    kCharClass = 219,
    kStartOfText = 222,
    kZeroOrMore = 170,
    kOneOrMore = 171,
    kZeroOrOne = 191,
};
constexpr int kClassBytes = 16;

bool IsOperator(BYTE b)
{
    return b == kEndOfLine || b == kAnyChar || b == kCharClass || b == kStartOfText || b == kZeroOrMore ||
           b == kOneOrMore || b == kZeroOrOne;
}

struct SearchItem {
    BYTE kind = 0;  // kEndOfLine, kAnyChar, kCharClass, kStartOfText, or 0 for a literal byte
    BYTE literal = 0;
    BYTE set[kClassBytes] = {};
    BYTE repeat = 0;  // 0 once, else kZeroOrMore, kOneOrMore or kZeroOrOne

    bool IsZeroWidth() const { return kind == kEndOfLine || kind == kStartOfText; }

    bool Matches(std::string_view text, size_t pos) const
    {
        switch (kind) {
        case kEndOfLine: return pos == text.size() || text[pos] == '\n';
        case kStartOfText: return pos == 0;
        case kAnyChar: return pos < text.size() && text[pos] != '\n';
        case kCharClass: {
            if (pos >= text.size())
                return false;
            const BYTE c = BYTE(text[pos]);
            return (set[(c / 8) % kClassBytes] >> (c % 8)) & 1;
        }
        default: return pos < text.size() && BYTE(text[pos]) == literal;
        }
    }
};

// A repeat byte applies to the item after it; in that place every byte is
// an item, so a repeat byte there (or a repeat byte that ends the pattern)
// stands for itself. A class cut short by the end of the pattern has its
// missing bytes empty.
std::vector<SearchItem> CompilePattern(std::string_view pattern)
{
    std::vector<SearchItem> items;
    for (size_t i = 0; i < pattern.size();) {
        SearchItem item;
        BYTE b = BYTE(pattern[i++]);
        if ((b == kZeroOrMore || b == kOneOrMore || b == kZeroOrOne) && i < pattern.size()) {
            item.repeat = b;
            b = BYTE(pattern[i++]);
        }
        if (b == kEndOfLine || b == kAnyChar || b == kStartOfText) {
            item.kind = b;
        } else if (b == kCharClass) {
            item.kind = b;
            for (int k = 0; k < kClassBytes && i < pattern.size(); ++k)
                item.set[k] = BYTE(pattern[i++]);
        } else {
            item.literal = b;
        }
        items.push_back(item);
    }
    return items;
}

// Where the first match of the pattern beginning at each position ends, or
// -1. The items are taken from the last to the first, each over every
// position of the text, so the search costs items x text length whatever the
// repeats are. A repeat takes as many characters as it can and gives them
// back one at a time: from position p it goes on at p + 1 when the item
// matches there and the rest matches after that, else the rest starts at p.
std::vector<int> MatchEnds(const std::vector<SearchItem>& items, std::string_view text)
{
    const size_t n = text.size();
    std::vector<int> next(n + 1), cur(n + 1), repeated(n + 1);
    for (size_t p = 0; p <= n; ++p)
        next[p] = int(p);
    for (size_t i = items.size(); i-- > 0;) {
        const SearchItem& item = items[i];
        const size_t width = item.IsZeroWidth() ? 0 : 1;
        BYTE repeat = item.repeat;
        if (width == 0)  // an empty item repeated is there once or not
            repeat = repeat == kOneOrMore ? 0 : (repeat ? kZeroOrOne : 0);
        if (repeat == kZeroOrMore || repeat == kOneOrMore) {
            repeated[n] = next[n];
            for (size_t p = n; p-- > 0;)
                repeated[p] = item.Matches(text, p) && repeated[p + 1] >= 0 ? repeated[p + 1] : next[p];
        }
        for (size_t p = 0; p <= n; ++p) {
            const bool match = item.Matches(text, p);
            switch (repeat) {
            case kZeroOrMore: cur[p] = repeated[p]; break;
            case kOneOrMore: cur[p] = match ? repeated[p + 1] : -1; break;
            case kZeroOrOne: cur[p] = match && next[p + width] >= 0 ? next[p + width] : next[p]; break;
            default: cur[p] = match ? next[p + width] : -1; break;
            }
        }
        next.swap(cur);
    }
    return next;
}

}  // namespace

int CSharedString::Index(const char* pattern, int& nLength) const
{
    return Index(pattern, pattern ? std::strlen(pattern) : 0, nLength);
}

int CSharedString::Index(const char* pattern, size_t nPatternLength, int& nLength) const
{
    nLength = 0;
    const std::string_view text(GetText(), size_t(GetLength()));
    const std::string_view pat(pattern ? pattern : "", pattern ? nPatternLength : 0);
    if (text.empty()) {
        // An empty text offers no position to try; only an end of line, alone
        // or after the start of the text, finds it.
        const bool found =
            !pat.empty() && (BYTE(pat[0]) == kEndOfLine ||
                             (BYTE(pat[0]) == kStartOfText && (pat.size() == 1 || BYTE(pat[1]) == kEndOfLine)));
        return found ? 0 : -1;
    }
    bool plain = true;
    for (char c : pat)
        plain = plain && !IsOperator(BYTE(c));
    if (plain) {
        const size_t at = text.find(pat);
        if (at == std::string_view::npos)
            return -1;
        nLength = int(pat.size());
        return int(at);
    }
    const std::vector<int> ends = MatchEnds(CompilePattern(pat), text);
    for (size_t p = 0; p < text.size(); ++p) {
        if (ends[p] >= 0) {
            nLength = ends[p] - int(p);
            return int(p);
        }
    }
    return -1;
}

BOOL CSharedString::Contains(const char* pattern) const
{
    int nLength = 0;
    return Index(pattern, nLength) != -1;
}
