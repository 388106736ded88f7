/*
 * Keeps a list of palette entries and serves range copies and nearest-colour lookups from it.
 */
#include "scene/dibpalette.h"

// A refused call returns before the assignment, so the earlier entries stay.
BOOL CDIBPalette::CreatePalette(const PALETTEENTRY* entries, int count)
{
    if (!entries || count <= 0)
        return FALSE;
    m_entries.assign(entries, entries + count);
    return TRUE;
}

// Returns the number copied, cut at the end: start 250, count 10 of 256 entries gives 6.
UINT CDIBPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const
{
    UINT n = 0;
    for (; n < count && start + n < m_entries.size(); ++n)
        out[n] = m_entries[start + n];
    return n;
}

// An empty palette gives 0.
UINT CDIBPalette::GetNearestPaletteIndex(COLORREF color) const
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    UINT best = 0;
    int bestDist = INT32_MAX;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const PALETTEENTRY& e = m_entries[i];
        const int d =
            (e.peRed - r) * (e.peRed - r) + (e.peGreen - g) * (e.peGreen - g) + (e.peBlue - b) * (e.peBlue - b);
        if (d < bestDist) {
            bestDist = d;
            best = UINT(i);
            if (!d)
                break;
        }
    }
    return best;
}
