// The character set a page declares: by its reply's Content-Type, or by a
// byte-order mark or a META tag near its start.
#pragma once
#include <string>
#include <string_view>

// The "charset" parameter of a Content-Type value ("text/html;
// charset=UTF-8" gives "UTF-8"); empty when it names none.
std::string CharsetOfContentType(std::string_view value);

// What the first bytes of a page declare: "UTF-8" for a UTF-8 byte-order
// mark, else the charset of the first META tag that names one
// (<META CHARSET=...> or <META HTTP-EQUIV=Content-Type CONTENT="...;
// charset=...">); empty when they declare nothing (yet: a META tag
// without its '>' is not read).
std::string SniffPageCharset(std::string_view start);

// The charset names UTF-8.
bool IsUtf8Charset(std::string_view charset);
