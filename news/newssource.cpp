#include "news/newssource.h"
#include <cstring>
#include <ctime>

void CNNTPNewsSource::StampUpdate()
{
    m_nLastUpdate = int64_t(std::time(nullptr));
}

BOOL IsValidGroupName(const char* pszName)
{
    if (!pszName || !*pszName)
        return FALSE;
    for (const char* p = pszName; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c >= 0x7F || c == '@')
            return FALSE;
    }
    return TRUE;
}
