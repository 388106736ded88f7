// Scene items: sprites that post a command, open an address or a library
// book when clicked, and the four kinds built on them.
#pragma once
#include "platform/base/str.h"
#include "scene/sprite.h"

class CComboBox;
class CFont;
class CWnd;
class CDIBPalette;

enum : int { SPRITE_ACTION_COMMAND = 0, SPRITE_ACTION_URL = 1, SPRITE_ACTION_BOOK = 2, SPRITE_ACTION_LIST = 3 };

class COrvixSprite : public CPhasedSprite {
    DECLARE_SERIAL(COrvixSprite)
public:
    COrvixSprite();

    void Serialize(CArchive& ar) override;

    void SetURL(const char* text) { m_strURL = text; }
    const CString& GetURL() const { return m_strURL; }
    // A news monitor's picture stretched onto the item's screen, inside the
    // margins; the result takes the palette image's colours.
    void DrawMonitorPicture(const CDIB* picture, int marginX, int marginY, const CDIB* paletteImage);
    // Replaces the image by a true-colour drawing, in the palette's colours
    // (the standard colours without one); the grid is one cell.
    // A true-colour picture (rows top-down, 0x??RRGGBB; null leaves the
    // pixels zero) in the given palette's colours, or the standard ones.
    void SetImageFromRgb(const DWORD* pixels, int w, int h, const CDIBPalette* palette);

    int m_nCommand = 0;
    HWND m_hTarget = nullptr;
    int m_nFlags = 1;
    int m_nAction = SPRITE_ACTION_COMMAND;
    int m_bEditMode = 1;
    CString m_strURL;
    int m_nExtra = 0;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
};

// A book on a library shelf.
class CLibrarySprite : public COrvixSprite {
    DECLARE_SERIAL(CLibrarySprite)
public:
    void Serialize(CArchive& ar) override;

    // The book: the template picture, its cover filled with the colour and
    // the title running down the spine.
    BOOL DrawBook(int width, int height, const CString& title, COLORREF color, const CDIBPalette* palette);

    CString m_strTitle;
    int m_nIndex = 0;
};

// A sprite carrying a drop-down list; the scene view makes and places the
// control, the sprite owns it.
class CListSprite : public COrvixSprite {
    DECLARE_SERIAL(CListSprite)
public:
    CListSprite();
    ~CListSprite() override;
    void Serialize(CArchive& ar) override;

    // The drop-down list, a hidden child of the view until placed.
    BOOL CreateControl(CWnd* view, const RECT& rect, UINT id);
    // Places the list at the stored rectangle scaled by the view's scales.
    void PlaceControl(BOOL show);

    CComboBox* m_pCombo = nullptr;
    CFont* m_pFont = nullptr;
    RECT m_rcControl{0, 0, 0, 0};
};

// A world clock that draws its hands on its face.
class CClockSprite : public COrvixSprite {
    DECLARE_SERIAL(CClockSprite)
public:
    void Serialize(CArchive& ar) override;
    BOOL Render(CDIB* dest, const RECT* clip) override;
    void Initialize() override;
    void Setup(POINT position, const CDIBPalette* palette);
    void SetTime(int hours, int minutes);

    CString m_strLabel;
    int m_nHours = 0;
    int m_nMinutes = 0;
    int m_nLastHours = -1;
    int m_nLastMinutes = -1;

private:
    void DrawFace(CDIB* dest);
};

// A text panel of a news monitor or a clock.
class CTextSprite : public COrvixSprite {
    DECLARE_SERIAL(CTextSprite)
public:
    void Serialize(CArchive& ar) override;
    // A red panel of the size with the text in bold black, centred.
    void DrawTitle(int width, int height, const CString& text);

    CString m_strText1;
    CString m_strText2;
};

// Gives the window a new Arial font of height -(scale x 10 + 2), deleting
// the previous one kept in `font`.
void SetScaledFont(CWnd* window, double scale, CFont*& font);

// The small-scene switch: chosen from the first scene's background width,
// it selects the smaller generated pictures.
bool IsSmallScene();
void SetSmallScene(bool small);
