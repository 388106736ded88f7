// The one place where Windows-1252 text meets Unicode: Qt strings.
#pragma once
#include <string>
#include <string_view>
#include "platform/base/codepage.h"
#include "platform/base/str.h"

class QString;

QString ToQString(const CString& s);
QString ToQString(const char* psz);
QString ToQString(std::string_view bytes);
// Characters outside the code page become '?' (see codepage.h).
CString FromQString(const QString& s);
