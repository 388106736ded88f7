// Sprites: positioned images with a depth and a transparent colour, the parts
// the main window's scene is composed of; and the multi-cell (phased) sprite.
#pragma once
#include "scene/dib.h"

class CSprite;

// Change codes: bits of the notification.
enum : int { SPRITE_CHANGED_Z = 1, SPRITE_CHANGED_POSITION = 2, SPRITE_CHANGED_IMAGE = 4 };

class CSpriteNotify : public CObject {
public:
    virtual void Changed(CSprite* sprite, int code, const RECT* rect, const RECT* second) = 0;
};

class CSprite : public CDIB {
    DECLARE_SERIAL(CSprite)
public:
    CSprite();

    void Serialize(CArchive& ar) override;

    BOOL LoadFromResource(UINT id) override;
    BOOL Load(const char* path) override;
    BOOL ReadFrom(IDibSource& file) override;
    BOOL MapToPalette(const CDIBPalette* palette, const CDIB* reference) override;
    void GetRect(RECT* rect) const override;

    virtual LONG GetX() const { return m_x; }
    virtual LONG GetY() const { return m_y; }
    virtual LONG GetZ() const { return m_z; }
    // Copies the sprite's non-transparent pixels into the scene image at
    // scene coordinates, within the clip rectangle when one is given.
    virtual BOOL Render(CDIB* dest, const RECT* clip);
    virtual BOOL HitTest(int x, int y);
    virtual void SetPosition(int x, int y);
    virtual void SetZ(int z);
    virtual void SetNotify(CSpriteNotify* notify) { m_pNotify = notify; }
    virtual void Initialize();

    BYTE GetTransparentColor() const { return m_bTransparent; }
    CSpriteNotify* GetNotify() const { return m_pNotify; }

protected:
    void Notify(int code, const RECT* rect, const RECT* second);

    LONG m_x = 0;
    LONG m_y = 0;
    LONG m_z = 50;
    BYTE m_bTransparent = 0;
    CSpriteNotify* m_pNotify = nullptr;
};

// An image cut into rows x columns equal cells, one shown at a time.
class CPhasedSprite : public CSprite {
    DECLARE_SERIAL(CPhasedSprite)
public:
    CPhasedSprite();

    void Serialize(CArchive& ar) override;

    int Draw(CDC* dc, int x, int y) override;
    LONG GetWidth() const override { return m_nCellWidth; }
    LONG GetHeight() const override { return m_nCellHeight; }
    void GetRect(RECT* rect) const override;
    BOOL Render(CDIB* dest, const RECT* clip) override;
    BOOL HitTest(int x, int y) override;
    void Initialize() override;

    virtual int GetRowCount() const { return m_nRows; }
    virtual int GetColumnCount() const { return m_nColumns; }
    virtual int GetRow() const { return m_nRow; }
    virtual int GetColumn() const { return m_nColumn; }
    virtual BOOL SetRowCount(int n);
    virtual BOOL SetColumnCount(int n);
    virtual BOOL SetRow(int r);
    virtual BOOL SetColumn(int c);
    virtual int DrawCell(CDC* dc, int x, int y, int w, int h);

    // Steps to the next cell, row after row; FALSE for a one-cell sprite.
    BOOL NextPhase();

protected:
    void ResetGrid();

    int m_nRows = 1;
    int m_nColumns = 1;
    int m_nRow = 0;
    int m_nColumn = 0;
    int m_nCellHeight = 0;
    int m_nCellWidth = 0;
};
