// CDIBPalette: a logical palette made from an image's colour table. It stands
// in for the GDI palette: entries plus the nearest-colour search the scene
// code asks of it.
#pragma once
#include "platform/base/wintypes.h"
#include "scene/dibformat.h"
#include <cstddef>
#include <vector>

class CDIB;

class CDIBPalette {
public:
    CDIBPalette() = default;
    virtual ~CDIBPalette() = default;

    // LOGPALETTE version 0x300 with the image's used colours; FALSE for an
    // image without a colour table.
    BOOL CreateFromDIB(const CDIB* image);
    BOOL CreatePalette(const PALETTEENTRY* entries, int count);
    void DeleteObject() { m_entries.clear(); }

    bool IsValid() const { return !m_entries.empty(); }
    int GetEntryCount() const { return int(m_entries.size()); }
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const;
    const PALETTEENTRY& Entry(int i) const { return m_entries[size_t(i)]; }
    // Least squared distance over the entries; the first of equals wins.
    UINT GetNearestPaletteIndex(COLORREF color) const;
    WORD GetVersion() const { return 0x300; }

private:
    std::vector<PALETTEENTRY> m_entries;
};
