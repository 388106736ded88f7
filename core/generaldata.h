// The General settings record of a user.
#pragma once
#include "core/basedata.h"
#include "platform/base/str.h"

class CGeneralData : public CBaseData {
    DECLARE_SERIAL(CGeneralData)
public:
    CGeneralData();

    void Serialize(CArchive& ar) override;
    // The ten named switches; the reserved values are left alone.
    BOOL SetDefaults() override;
    LONG GetVersion() const override { return 1; }

    LONG m_bSpellCheckSearch = 1;
    LONG m_bToolbarText = 1;
    LONG m_bConfirmExit = 1;
    LONG m_bSceneAnimation = 1;
    LONG m_bAnimateInBackground = 0;
    LONG m_nBookcase = 0;
    LONG m_bTipsAtStartup = 1;
    LONG m_nLastTip = -1;
    LONG m_bStretchScenes = 1;
    LONG m_bDefaultBrowser = 1;
    LONG m_nReserved[8] = {};
    CString m_strReserved[5];
};
