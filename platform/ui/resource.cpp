/*
 * Keeps menus, accelerators, dialog templates and tool bars in memory by id, and turns dialog
 * units into pixels. Each kind has a map of its own: registering an id again replaces its entry,
 * and a find returns a pointer into the map or null. The conversions scale by a character cell
 * that is measured once, from the substituted dialog font.
 */
#include "platform/ui/resource.h"

#include "platform/draw/look_p.h"
#include "platform/draw/resfile_p.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <cmath>
#include <map>

namespace {
template <class T> std::map<UINT, T>& Table()
{
    // Built on the first call, so registration works even from the initialisers of other static
    // objects. A std::map leaves its entries in place, so pointers handed out stay valid when
    // other ids are added.
    static std::map<UINT, T> table;
    return table;
}
}

void RegisterMenuResource(UINT nID, const MENUITEMDEF* p, int n)
{
    // The items are copied but their texts are not: the strings behind pszText must outlive the
    // table, as literals do.
    Table<std::vector<MENUITEMDEF>>()[nID].assign(p, p + n);
}

const std::vector<MENUITEMDEF>* FindMenuResource(UINT nID)
{
    auto& t = Table<std::vector<MENUITEMDEF>>();
    auto it = t.find(nID);
    return it == t.end() ? nullptr : &it->second;
}

void RegisterAcceleratorResource(UINT nID, const ACCEL* p, int n) { Table<std::vector<ACCEL>>()[nID].assign(p, p + n); }

const std::vector<ACCEL>* FindAcceleratorResource(UINT nID)
{
    auto& t = Table<std::vector<ACCEL>>();
    auto it = t.find(nID);
    return it == t.end() ? nullptr : &it->second;
}

void RegisterDialogResource(const DLGDEF& def) { Table<DLGDEF>()[def.nID] = def; }

const DLGDEF* FindDialogResource(UINT nID)
{
    auto& t = Table<DLGDEF>();
    auto it = t.find(nID);
    return it == t.end() ? nullptr : &it->second;
}

void RegisterToolBarResource(UINT nID, const UINT* p, int n) { Table<std::vector<UINT>>()[nID].assign(p, p + n); }

const std::vector<UINT>* FindToolBarResource(UINT nID)
{
    auto& t = Table<std::vector<UINT>>();
    auto it = t.find(nID);
    return it == t.end() ? nullptr : &it->second;
}

bool LoadResourceData(const char* kind, UINT nID, std::string& data)
{
    QByteArray bytes;
    // The QByteArray argument selects another overload, so this is no recursion. On failure data
    // keeps its old contents.
    if (!LoadResourceData(kind, nID, bytes))
        return false;
    data.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

namespace {
struct BaseUnits {
    int cx = 6;
    int cy = 13;
};

BaseUnits DialogBaseUnits()
{
    static const BaseUnits units = [] {
        QFont font(SubstituteFontFace(QStringLiteral("MS Sans Serif")));
        font.setPixelSize(11);  // 8 points at 96 dots per inch
        const QFontMetricsF fm(font);
        QString letters;
        for (char c = 'A'; c <= 'Z'; ++c)
            letters += QLatin1Char(c);
        for (char c = 'a'; c <= 'z'; ++c)
            letters += QLatin1Char(c);
        BaseUnits u;
        const int width = int(std::lround(fm.horizontalAdvance(letters)));
        // The cell's ascent and descent each take whole pixels.
        const int height = int(std::ceil(fm.ascent())) + int(std::ceil(fm.descent()));
        if (width > 0 && height > 0) {
            // The 52 letters are averaged to the nearest pixel in two integer steps: a width of
            // 312 gives 312 / 26 = 12, then (12 + 1) / 2 = 6.
            u.cx = (width / 26 + 1) / 2;
            u.cy = height;
        }
        return u;
    }();
    return units;
}

// a * b / c, rounded half away from zero.
int MulDivRound(int a, int b, int c)
{
    // The product is taken in 64 bits so it cannot overflow. For 7 * 6 / 4 the result is (42 + 2)
    // / 4 = 11, and for -7 it is -11.
    const long long p = (long long)a * b;
    return int(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}
}  // namespace

int DluToPixelsX(int x) { return MulDivRound(x, DialogBaseUnits().cx, 4); }
int DluToPixelsY(int y) { return MulDivRound(y, DialogBaseUnits().cy, 8); }
