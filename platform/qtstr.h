// The one place where Windows-1252 text meets Unicode: Qt strings, and the
// UTF-8 names of the file system.
#pragma once
#include <string>
#include <string_view>
#include "platform/str.h"

class QString;

// Every byte maps to one code point (the five bytes Windows-1252 leaves
// undefined map to the C1 controls of the same value, as Windows maps them).
QString ToQString(const CString& s);
QString ToQString(const char* psz);
QString ToQString(std::string_view bytes);
// Characters outside the code page become '?', as Windows's default
// character; no "best fit" guesses that could change a text's meaning.
CString FromQString(const QString& s);

// UTF-8 for the file system and back.
std::string ToUtf8(std::string_view bytes1252);
CString FromUtf8(std::string_view utf8);
