// The Windows-1252 code page against Unicode: the file system's UTF-8 names
// and the one mapping every conversion shares.
#pragma once
#include <string>
#include <string_view>
#include "platform/base/str.h"

// Every byte maps to one code point (the five bytes Windows-1252 leaves
// undefined map to the C1 controls of the same value, as Windows maps them).
char16_t Cp1252ToUnicode(unsigned char b);
// Characters outside the code page become '?', as Windows's default
// character; no "best fit" guesses that could change a text's meaning.
char UnicodeToCp1252(char32_t c);

// UTF-8 for the file system and back.
std::string ToUtf8(std::string_view bytes1252);
CString FromUtf8(std::string_view utf8);

// Text in a declared character set, as mail, news and pages name it, in
// this code page: UTF-8 is converted (a character the code page lacks
// becomes '?'); ISO-8859-15 and UTF-16 likewise; US-ASCII, ISO-8859-1 and
// Windows-1252 are this code page's bytes already (the web reads
// ISO-8859-1 as Windows-1252 too). A character set not known here leaves
// the bytes as they are; *pbKnown says which it was.
CString CharsetToCodePage(std::string_view bytes, std::string_view charset, bool* pbKnown = nullptr);

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF. Plain ASCII is.
bool IsUtf8(std::string_view bytes);
// Text that comes either way, such as the names an FTP server sends: UTF-8,
// as today's servers send it, is converted; anything else is taken as
// code-page bytes, as older servers send them.
CString FromUtf8OrCodePage(std::string_view bytes);

// A UTF-8 text that arrives in blocks (a page), into this code page: a
// character cut at a block's end is completed from the next block.
class CUtf8Stream {
public:
    // Appends the code-page form of the block to out. With bFinal a
    // character left unfinished at the end becomes '?'.
    void Convert(std::string_view block, std::string& out, bool bFinal = false);

private:
    std::string m_tail;  // the start of a cut character: at most 3 bytes
};
