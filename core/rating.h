// The screening scale shared by user accounts, the rating lists and the
// rating dialogs: 0 EC (3+) .. 4 AO (21+).
#pragma once
#include "platform/base/wintypes.h"

class CRating {
public:
    enum { EC = 0, KA = 1, T = 2, M = 3, AO = 4, Count = 5 };

    CRating(LONG nValue = AO) : m_nValue(nValue) {}
    operator LONG() const { return m_nValue; }
    CRating& operator=(LONG nValue)
    {
        m_nValue = nValue;
        return *this;
    }

    // Short name, as the rating lists show it. Every value outside 0..3,
    // including values above 4 that a file may hold, is the adult rating.
    static LPCTSTR GetName(LONG nValue);
    LPCTSTR GetName() const { return GetName(m_nValue); }

    // Long text of the rating combo boxes; null outside 0..4.
    static LPCTSTR GetLongText(LONG nValue);

    LONG m_nValue;
};
