// Text decoding: blank collapsing and character references.
#pragma once
#include "platform/base/str.h"

// Character classes, locale-free.
inline bool IsHtmlBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsHtmlLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsHtmlDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Inside text runs this byte stands for a non-breaking space: drawn as a
// space, never a place to break a line.
constexpr char kNonBreakingSpace = 0x1F;

// DECODE_ATTRIBUTE: the text is an attribute's value, where a reference
// not ended by ";" and followed by a letter, a digit or "=" is text ("&region=eu"
// in a link's query is no sign).
enum { DECODE_COLLAPSE = 1, DECODE_DROPLEADING = 2, DECODE_DROPTRAILING = 4, DECODE_ATTRIBUTE = 8 };

constexpr int kEntityCount = 139;
struct CEntity {
    const char* pszName;
    unsigned char byValue;
    bool bNeedsSemicolon = false;
};
extern const CEntity g_aEntities[kEntityCount];

// nLength bytes of pText decoded.
CString DecodeText(const char* pText, int nLength, int nFlags);
// Whether decoding with DECODE_COLLAPSE leaves the text as it is: no '&',
// no byte below a space, no two spaces in a row. FALSE may also be
// answered for some such texts.
bool IsPlainCollapsedText(const char* pText, int nLength);
