// Header values for display. The codec (common/codec.h) turns bytes into
// bytes; this turns a header's RFC 2047 words into the program's code page.
#pragma once
#include <string>
#include <string_view>

// A header value for display: its encoded words decoded and their
// character sets turned into the program's code page; the white space
// between two adjacent encoded words goes, as RFC 2047 says. Text that is
// no encoded word stays as it is.
std::string DecodeHeaderWords(std::string_view value);
