// Device contexts and the GDI objects the program draws with. Qt's side of
// them (the painter, fonts, pixmaps) is inside the platform only (dc_p.h).
#pragma once
#include "platform/base/geometry.h"
#include "platform/draw/bitmapinfo.h"
#include "platform/base/object.h"
#include "platform/base/str.h"
#include <memory>
#include <vector>

struct CFontData;
struct CBitmapData;
struct CDCData;

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};
using LPLOGFONT = LOGFONT*;

struct TEXTMETRIC {
    LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth, tmWeight;
};

constexpr int FW_NORMAL = 400, FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0, OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0,
               DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0x00, FF_ROMAN = 0x10,
               FF_SWISS = 0x20, FF_MODERN = 0x30;
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5;
constexpr int TRANSPARENT = 1, OPAQUE = 2;
constexpr UINT DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10,
               DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
               DT_END_ELLIPSIS = 0x8000;
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                PATCOPY = 0x00F00021, PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042,
                WHITENESS = 0x00FF0062;
constexpr int LOGPIXELSX = 88, LOGPIXELSY = 90, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, RASTERCAPS = 38,
              NUMCOLORS = 24, SIZEPALETTE = 104;
constexpr int RC_PALETTE = 0x100;
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
constexpr int MM_TEXT = 1, MM_ANISOTROPIC = 8;
constexpr DWORD CBM_INIT = 4;
constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5;
enum {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    ANSI_VAR_FONT = 12,
    DEFAULT_GUI_FONT = 17
};

class CGdiObject : public CObject {
public:
    enum Kind { None, Pen, Brush, Font, Bitmap };
    virtual Kind GetKind() const { return None; }
    BOOL DeleteObject()
    {
        m_bValid = FALSE;
        return TRUE;
    }
    BOOL IsValid() const { return m_bValid; }

protected:
    BOOL m_bValid = FALSE;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    Kind GetKind() const override { return Pen; }
    int m_nStyle = PS_SOLID;
    int m_nWidth = 1;
    COLORREF m_color = 0;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    Kind GetKind() const override { return Brush; }
    COLORREF m_color = 0;
    BOOL m_bNull = FALSE;
    int m_nHatch = -1;  // HS_...; -1 for a solid brush
};

// One of the shared stock brushes (WHITE_BRUSH .. NULL_BRUSH; any other
// index gives the white one). They live as long as the program and are
// never deleted by their users.
CBrush* GetStockBrush(int nIndex);

class CFont : public CGdiObject {
public:
    CFont();
    ~CFont() override;
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, class CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* pLogFont) const;
    Kind GetKind() const override { return Font; }
    LOGFONT m_logFont;
    CFontData* Impl() const { return m_pData.get(); }

private:
    std::unique_ptr<CFontData> m_pData;
};

class CBitmap : public CGdiObject {
public:
    CBitmap();
    ~CBitmap() override;
    BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
    // A device bitmap holding a packed DIB's pixels (CBM_INIT) with their
    // colour table; it serves as the source of blits. Only RGB colour
    // tables: there is no palette device here.
    BOOL CreateDIBitmap(class CDC* pDC, const BITMAPINFOHEADER* pHeader, DWORD dwInit, const void* pBits,
                        const BITMAPINFO* pInfo, UINT nUsage);
    // Replaces the pixels with the DIB's; only all rows at once. Returns the
    // rows set, 0 on failure.
    int SetDIBits(class CDC* pDC, UINT nStartScan, UINT nScanLines, const void* pBits, const BITMAPINFO* pInfo,
                  UINT nUsage);
    // The bitmap resource nIDResource.
    BOOL LoadBitmap(UINT nIDResource);
    // The bitmap resource named by text.
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    // A bitmap whose pixels the caller reads and writes at *ppvBits: 32 bits
    // per pixel, rows top-down (a negative height), BI_RGB. A device context
    // it is selected into draws on those pixels; the fourth byte of each is
    // the platform's. Deselect it before reading what was drawn.
    BOOL CreateDIBSection(class CDC* pDC, const BITMAPINFO* pInfo, UINT nUsage, void** ppvBits);
    CSize GetSize() const;
    Kind GetKind() const override { return Bitmap; }
    CBitmapData* Impl() const { return m_pData.get(); }

private:
    std::unique_ptr<CBitmapData> m_pData;
};

class CDC : public CObject {
public:
    CDC();
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Ends drawing on the device attached (dc_p.h attaches one).
    void Detach();
    CDCData* Impl() const { return m_pData.get(); }

    BOOL CreateCompatibleDC(CDC* pDC);
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);
    int GetDeviceCaps(int nIndex) const;
    // A printer's context (or a page picture standing in for one) answers
    // GetDeviceCaps with its device's size and resolution.
    BOOL IsPrinting() const;
    BOOL m_bPrinting = FALSE;
    // A printed document: StartDoc, then StartPage and EndPage around each
    // page, then EndDoc (or AbortDoc). Positive on success.
    int StartDoc(LPCTSTR lpszDocName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

    CGdiObject* SelectObject(CGdiObject* pObject);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectStockObject(int nIndex);

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int nBkMode);
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const { return m_viewportOrg; }
    // MM_TEXT, or MM_ANISOTROPIC with the window extent mapped onto the
    // viewport extent (a stretched view).
    int SetMapMode(int nMapMode);
    int GetMapMode() const { return m_nMapMode; }
    CSize SetWindowExt(int cx, int cy);
    CSize SetViewportExt(int cx, int cy);
    // Stretched bitmaps take the nearest pixel (COLORONCOLOR) whatever the mode.
    int SetStretchBltMode(int nStretchMode);

    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
    // With lpDxWidths each character starts that many pixels after the one
    // before it (a terminal's cells, whatever the font's own advances).
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, int* lpDxWidths);
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
    {
        return DrawText(str, str.GetLength(), lpRect, nFormat);
    }
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
    // A line from the current position with the selected pen, which becomes
    // the new position. Unlike GDI's, the end point is drawn too.
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL GetTextMetrics(TEXTMETRIC* lpMetrics) const;

    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    // A one-pixel frame inside the rectangle.
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    // The dotted rectangle of the keyboard focus, drawn inverting.
    void DrawFocusRect(LPCRECT lpRect);
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    // A packed DIB of 1, 4, 8, 24 or 32 bits per pixel (rows bottom-up, or
    // top-down for a negative height) drawn from its source rectangle, which
    // counts rows from the bottom as DIB coordinates do. RGB colour tables
    // only. Returns the rows drawn, 0 on failure.
    int StretchDIBits(int x, int y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                      const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD dwRop);
    // The whole DIB at once (start scan 0, all its lines), unscaled.
    int SetDIBitsToDevice(int x, int y, DWORD nWidth, DWORD nHeight, int xSrc, int ySrc, UINT uStartScan,
                          UINT cScanLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage);
    // Copies the source rectangle, leaving the destination where the source
    // has the transparent colour. PALETTEINDEX(i) names entry i of the
    // colour table of a bitmap made from a DIB, so two entries of the same
    // colour stay apart.
    BOOL TransparentBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                        int nSrcHeight, UINT crTransparent);
    // The smallest rectangle around what can be drawn: in a paint event the
    // part of the window being painted. 2 (SIMPLEREGION), or 1 (NULLREGION)
    // with an empty rectangle.
    int GetClipBox(LPRECT lpRect) const;
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect)
    {
        return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }

protected:
    void ApplyPen();
    void ApplyMapping(double oldScaleX, double oldScaleY);
    double ScaleX() const;
    double ScaleY() const;
    struct SavedState {
        CPoint viewportOrg;
        int nMapMode;
        CSize windowExt;
        CSize viewportExt;
    };
    std::unique_ptr<CDCData> m_pData;
    CPen* m_pPen = nullptr;
    CBrush* m_pBrush = nullptr;
    CFont* m_pFontSel = nullptr;
    CBitmap* m_pBitmap = nullptr;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    CPoint m_pos;
    CPoint m_viewportOrg;
    CRect m_clip;
    BOOL m_bClip = FALSE;
    int m_nMapMode = MM_TEXT;
    CSize m_windowExt{1, 1};
    CSize m_viewportExt{1, 1};
    int m_nStretchMode = BLACKONWHITE;
    int m_nPagesEnded = 0;
    std::vector<SavedState> m_saved;
};
