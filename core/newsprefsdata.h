// The news preferences of a user.
#pragma once
#include "core/basedata.h"
#include "core/browserdata.h"
#include "platform/base/collections.h"

class CNewsPrefsData : public CBaseData {
    DECLARE_SERIAL(CNewsPrefsData)
public:
    CNewsPrefsData();

    void Serialize(CArchive& ar) override;
    BOOL SetDefaults() override;
    LONG GetVersion() const override { return 2; }

    CFontInfo m_fontNewArticles;  // its colour is the colour of new articles
    CFontInfo m_fontOldArticles;
    CStringArray m_neverDownload;  // author addresses
    LONG m_bDisplayRead = 1;
    LONG m_bDeleteRead = 0;
    LONG m_bViewPackageOnDblClk = 1;
};
