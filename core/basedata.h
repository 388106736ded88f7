// Base of every settings record: the archive form begins with a 32-bit
// version number, and the record can reset itself to its defaults.
#pragma once
#include "platform/base/object.h"

class CArchive;

class CBaseData : public CObject {
    DECLARE_SERIAL(CBaseData)
public:
    CBaseData() = default;

    // Loading reads the version into m_nVersion; storing writes GetVersion().
    // Derived records call this first and read their body only when the
    // version read allows it.
    void Serialize(CArchive& ar) override;

    virtual BOOL SetDefaults() { return TRUE; }
    virtual LONG GetVersion() const { return -1; }

    LONG m_nVersion = -1;
};
