// Font descriptions and the browser settings record.
#pragma once
#include "core/basedata.h"
#include "platform/base/str.h"

class CDC;
class CFont;
class CWnd;

// A serializable font description. Owners set the numbers with Init or by
// assignment before use; records embed it by calling Serialize directly.
class CFontInfo : public CObject {
    DECLARE_SERIAL(CFontInfo)
public:
    CFontInfo() = default;
    CFontInfo(const CFontInfo& other) : CObject() { *this = other; }
    CFontInfo& operator=(const CFontInfo& other);

    void Init(LPCTSTR pszFaceName);
    void Serialize(CArchive& ar) override;

    // Replaces the CFont's font by this description's, sized for the context
    // (a screen-compatible one when there is none).
    BOOL CreateFont(CFont& font, CDC* pDC = nullptr) const;
    // Runs the font dialog on this description; on OK (1) takes its choice.
    int ChooseFont(CWnd* pOwner = nullptr);

    LONG m_nSize = 0;
    LONG m_nWeight = 0;
    BYTE m_bItalic = 0;
    BYTE m_bUnderline = 0;
    BYTE m_bStrikeOut = 0;
    BYTE m_nCharSet = 0;
    BYTE m_nPitchAndFamily = 0;
    COLORREF m_crColor = 0;
    CString m_strFaceName;
};

// One border-style value; its archive form is that value.
class CBorderStyle : public CObject {
    DECLARE_SERIAL(CBorderStyle)
public:
    CBorderStyle() = default;
    void Serialize(CArchive& ar) override;

    LONG m_nStyle = 0;
};

// Fonts, link colours and image rendering of the browser view.
class CBrowserStyleInfo : public CObject {
    DECLARE_SERIAL(CBrowserStyleInfo)
public:
    CBrowserStyleInfo();
    CBrowserStyleInfo(const CBrowserStyleInfo& other) : CObject() { *this = other; }
    CBrowserStyleInfo& operator=(const CBrowserStyleInfo& other);

    void Serialize(CArchive& ar) override;

    // 0 no images, 1 solid colours only, 2 dithered.
    enum { renderNone = 0, renderSolid = 1, renderDither = 2 };

    CFontInfo m_fontHeader;
    CFontInfo m_fontProportional;
    CFontInfo m_fontFixed;
    LONG m_nImageRendering = renderDither;
    COLORREF m_crUnvisitedLink = 0xFF0000;
    COLORREF m_crVisitedLink = 0xFF00FF;
};

class CBrowserData : public CBaseData {
    DECLARE_SERIAL(CBrowserData)
public:
    CBrowserData();

    void Serialize(CArchive& ar) override;
    // Sets the first five fields; the styles stay as they are.
    BOOL SetDefaults() override;
    LONG GetVersion() const override { return 1; }

    CString m_strHomePage;
    LONG m_bStartAtHomePage = 1;
    LONG m_bCachingEnabled = 1;
    LONG m_nCacheShare = 1;    // percent of the disk, 1..10
    LONG m_nHistoryDays = 45;  // 0..365
    CBrowserStyleInfo m_styles;
};
