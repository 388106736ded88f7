// Header values for display. The codec (core/codec.h) turns bytes into
// bytes; this turns a header's RFC 2047 words into the program's code page.
#pragma once
#include <string>
#include <string_view>

// A header value for display: its encoded words decoded and their
// character sets turned into the program's code page; the white space
// between two adjacent encoded words goes, as RFC 2047 says. Text that is
// no encoded word is taken as UTF-8 when it is well-formed UTF-8 (as news
// servers and today's mailers send it), else as the code page's bytes.
std::string DecodeHeaderWords(std::string_view value);
