// Text decoding: blank collapsing and character references.
#pragma once
#include "platform/base/str.h"

// Inside text runs this byte stands for a non-breaking space: drawn as a
// space, never a place to break a line.
constexpr char kNonBreakingSpace = 0x1F;

enum { DECODE_COLLAPSE = 1, DECODE_DROPLEADING = 2, DECODE_DROPTRAILING = 4 };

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
