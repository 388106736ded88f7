// Scene items: sprites that post a command, open an address or a library
// book when clicked, and the four kinds built on them.
#pragma once
#include "platform/str.h"
#include "scene/sprite.h"

class QComboBox;
class QFont;

enum : int { SPRITE_ACTION_COMMAND = 0, SPRITE_ACTION_URL = 1, SPRITE_ACTION_BOOK = 2, SPRITE_ACTION_LIST = 3 };

class COrvixSprite : public CPhasedSprite {
    DECLARE_SERIAL(COrvixSprite)
public:
    COrvixSprite();

    void Serialize(CArchive& ar) override;

    void SetURL(const char* text) { m_strURL = text; }
    const CString& GetURL() const { return m_strURL; }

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

    QComboBox* m_pCombo = nullptr;
    QFont* m_pFont = nullptr;
};

// A world clock that draws its hands on its face.
class CClockSprite : public COrvixSprite {
    DECLARE_SERIAL(CClockSprite)
public:
    void Serialize(CArchive& ar) override;
    BOOL Render(CDIB* dest, const RECT* clip) override;
    void Initialize() override;

    enum { IDB_CLOCK_FACE = 357, IDB_CLOCK_FACE_SMALL = 487 };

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

    CString m_strText1;
    CString m_strText2;
};

// The small-scene switch: chosen from the first scene's background width,
// it selects the smaller generated pictures.
bool IsSmallScene();
void SetSmallScene(bool small);
