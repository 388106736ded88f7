// Hexadecimal digits, the one piece of the codec (common/codec.h) the
// platform needs itself (the registry store's file, the phone book's
// escapes): it stands here, below every layer, and the codec builds on it.
#pragma once
#include <string>

// 0..15 for a hexadecimal digit of either case, -1 for anything else.
int HexDigitValue(int ch);
// The upper-case digit of the low four bits.
char HexDigitChar(int nValue);
// The lower-case digit of the low four bits.
char HexDigitLower(int nValue);
// The escape character and two upper-case digits ("=3D", "%20").
void AppendHexEscape(std::string& out, char chEscape, unsigned char byte);
