#include "scene/apppalette.h"
#include "scene/dib.h"
#include "scene/dibpalette.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/registered.h"
#include "platform/base/safefile.h"
#include "platform/ui/resource.h"
#include "resources/bitmaps.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <vector>

CDIBPalette ApplicationPalette;
BYTE NearestColorTable[32768];

namespace {
CDIBPalette* g_currentPalette = nullptr;
}  // namespace

CDIBPalette* GetCurrentPalette() { return g_currentPalette; }
void SetCurrentPalette(CDIBPalette* palette) { g_currentPalette = palette; }

void GetStandardPaletteEntries(PALETTEENTRY* e)
{
    static const BYTE low[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                                    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    static const BYTE high[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 10; ++i) {
        e[i] = PALETTEENTRY{low[i][0], low[i][1], low[i][2], 0};
        e[246 + i] = PALETTEENTRY{high[i][0], high[i][1], high[i][2], 0};
    }
    int n = 10;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                e[n++] = PALETTEENTRY{BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0};
    // Greys between the cube's levels.
    static const BYTE greys[16] = {8, 17, 25, 34, 42, 59, 68, 76, 85, 93, 110, 119, 136, 170, 221, 238};
    for (BYTE v : greys)
        e[n++] = PALETTEENTRY{v, v, v, 0};
    static const BYTE extra[4][3] = {{255, 128, 0}, {128, 64, 0}, {0, 64, 128}, {255, 224, 192}};
    for (auto& c : extra)
        e[n++] = PALETTEENTRY{c[0], c[1], c[2], 0};
}

void CreateApplicationPalette()
{
    CDIB image;
    if (image.LoadFromResource(IDB_APPLICATION_PALETTE) && ApplicationPalette.CreateFromDIB(&image))
        return;
    PALETTEENTRY entries[256];
    GetStandardPaletteEntries(entries);
    ApplicationPalette.CreatePalette(entries, 256);
}

namespace {
// The same answer as GetNearestPaletteIndex (least squared distance, the
// first of equals), without measuring every colour each time: the colours
// are sorted by red and searched outwards from the cell's red, each direction
// ending where the red difference alone exceeds the best distance so far.
class CNearestSearch {
public:
    explicit CNearestSearch(const CDIBPalette& palette)
    {
        m_colours.reserve(size_t(palette.GetEntryCount()));
        for (int i = 0; i < palette.GetEntryCount(); ++i) {
            const PALETTEENTRY& e = palette.Entry(i);
            m_colours.push_back({e.peRed, e.peGreen, e.peBlue, i});
        }
        std::sort(m_colours.begin(), m_colours.end(),
                  [](const Colour& a, const Colour& b) { return a.r != b.r ? a.r < b.r : a.index < b.index; });
    }

    // Where the colours of red r and more begin.
    int Start(int r) const
    {
        return int(std::lower_bound(m_colours.begin(), m_colours.end(), r,
                                    [](const Colour& c, int red) { return c.r < red; }) -
                   m_colours.begin());
    }

    // The palette index nearest to (r, g, b). hint is the position of a close
    // colour (the neighbouring cell's answer) for a tight first bound, or -1;
    // it is replaced by the position of the answer.
    int Find(int r, int g, int b, int start, int& hint) const
    {
        const int n = int(m_colours.size());
        int best = -1, bestDist = INT32_MAX, bestIndex = 0;
        auto consider = [&](int at) {
            const Colour& c = m_colours[size_t(at)];
            const int d = (c.r - r) * (c.r - r) + (c.g - g) * (c.g - g) + (c.b - b) * (c.b - b);
            if (d < bestDist || (d == bestDist && c.index < bestIndex)) {
                bestDist = d;
                bestIndex = c.index;
                best = at;
            }
        };
        if (hint >= 0)
            consider(hint);
        for (int i = start; i < n && (m_colours[size_t(i)].r - r) * (m_colours[size_t(i)].r - r) <= bestDist; ++i)
            consider(i);
        for (int i = start - 1; i >= 0 && (r - m_colours[size_t(i)].r) * (r - m_colours[size_t(i)].r) <= bestDist; --i)
            consider(i);
        hint = best;
        return bestIndex;
    }

private:
    struct Colour {
        int r, g, b, index;
    };
    std::vector<Colour> m_colours;
};
}  // namespace

void ComputeNearestColorTable(const CDIBPalette& palette, BYTE* table)
{
    const CNearestSearch search(palette);
    int hint = -1;
    for (int r = 0; r <= 248; r += 8) {
        const int start = search.Start(r);
        for (int g = 0; g <= 248; g += 8)
            for (int b = 0; b <= 248; b += 8)
                table[ColorTableIndex(r, g, b)] = BYTE(search.Find(r, g, b, start, hint));
    }
}

namespace {
// The file is only a cache of what the palette gives. It carries no tag, so
// a table made for another palette is found by recomputing a fixed sample:
// the cell of every palette colour and an even spread of other cells.
bool TableMatchesPalette(const CDIBPalette& palette, const BYTE* table)
{
    const CNearestSearch search(palette);
    auto check = [&](int r, int g, int b) {
        r &= ~7, g &= ~7, b &= ~7;
        int hint = -1;
        return table[ColorTableIndex(r, g, b)] == search.Find(r, g, b, search.Start(r), hint);
    };
    for (int i = 0; i < palette.GetEntryCount(); ++i) {
        const PALETTEENTRY& e = palette.Entry(i);
        if (!check(e.peRed, e.peGreen, e.peBlue))
            return false;
    }
    for (int cell = 0; cell < 32768; cell += 61) {
        if (!check((cell >> 10) << 3, ((cell >> 5) & 31) << 3, (cell & 31) << 3))
            return false;
    }
    return true;
}
}  // namespace

void BuildNearestColorTable(const std::string& directory)
{
    // A cache: one that does not match is made again (it holds nothing of
    // the user's), and failing to write it costs only time.
    const CString path = CString(directory.c_str()) + "colordat.tbl";
    {
        CFile f;
        if (f.Open(path, CFile::modeRead)) {
            BYTE buf[32768];
            try {
                if (f.Read(buf, sizeof buf) == sizeof buf && TableMatchesPalette(ApplicationPalette, buf)) {
                    std::memcpy(NearestColorTable, buf, sizeof buf);
                    return;
                }
            } catch (const CFileException&) {
            }
        }
    }
    ComputeNearestColorTable(ApplicationPalette, NearestColorTable);
    WriteFileSafely(path, std::string_view(reinterpret_cast<const char*>(NearestColorTable), sizeof NearestColorTable));
}
