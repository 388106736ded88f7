/*
 * Writes or reads the leading version; storing also overwrites m_nVersion with the current
 * GetVersion().
 */
#include "core/basedata.h"

#include "platform/base/archive.h"

IMPLEMENT_SERIAL(CBaseData, CObject, 1)

void CBaseData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_nVersion = GetVersion();
        ar << m_nVersion;
    } else {
        ar >> m_nVersion;
    }
}
