// Draws the installation's artwork and writes the default data: the
// application palette and bitmaps, the scene files, the scene list, the desk
// animation, the monitor pictures and the nearest-colour table. Everything is 8-bit on the application
// palette and written with the program's own classes, so it is always in the
// current format.
//
//   artwork <output directory> [--png <directory>]
//
// The output directory gets rtres/ (what the run-time resource directory
// holds) and dib/<id>.bmp (the picture resources). With --png every scene is
// also composed as the view composes it and saved as a PNG picture.
#include "core/scenelist.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "scene/apppalette.h"
#include "tests/support/dibimage.h"
#include "scene/dibpalette.h"
#include "scene/orvixsprite.h"
#include "scene/scenedoc.h"
#include "scene/scenefiles.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The backgrounds are painted at W by H, and item positions are pixels inside that area. Much of
// the drawing uses fixed coordinates (the desk top at y 340 to 520, the shelf baselines, the map's
// islands), so changing either constant does not move those parts along.
constexpr int W = kStandardSceneWidth;
constexpr int H = 560;
constexpr BYTE kTransparent = 253;  // the static magenta: no picture uses it

// Both tables are filled once by InitPalette and then read by the conversions: g_entries gives
// each bitmap its colour table, and g_nearest turns an RGB colour into an index into it.
PALETTEENTRY g_entries[256];
// 32768 entries is 2 to the 15th, far fewer than the 24-bit colours, so neighbouring colours share
// an entry. The array is also written out as it stands as colordat.tbl at the end of main.
BYTE g_nearest[32768];

const QColor kInk(74, 44, 22);  // the outline colour of every drawing

// Must run before the first ToDib or SetColorTable, because until then both tables are zero and
// every pixel would map to index 0. The local palette is needed just long enough to compute the
// nearest-colour table.
void InitPalette()
{
    GetStandardPaletteEntries(g_entries);
    CDIBPalette palette;
    palette.CreatePalette(g_entries, 256);
    ComputeNearestColorTable(palette, g_nearest);
}

// The bitmap must already be created, since this writes straight into its colour table. The order
// of the channels turns round here: palette entries run red, green, blue, while RGBQUAD runs blue,
// green, red.
void SetColorTable(CDIB& dib)
{
    RGBQUAD* table = dib.GetColorTable();
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{g_entries[i].peBlue, g_entries[i].peGreen, g_entries[i].peRed, 0};
}

// Ordered dithering keeps the gradients soft on 256 colours.
const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// With dithering, a 4 by 4 pattern that repeats over the picture shifts the colour before the
// lookup, by -24 to +21. A grey of 100 is looked up as 76 at (0, 0), as 100 at (1, 0) and as 112
// at (0, 1), so the eye blends the results.
BYTE Nearest(QRgb c, int x, int y, bool dither = true)
{
    // The one offset goes to all three channels, which changes the brightness and not the balance
    // of the colour. Masking with 3 takes the coordinate modulo 4.
    int d = dither ? (kBayer[y & 3][x & 3] - 8) * 3 : 0;
    // Clamping is needed near both ends: 250 + 21 would leave the 0 to 255 range, and so would 10
    // - 24.
    auto ch = [d](int v) { return std::clamp(v + d, 0, 255); };
    return g_nearest[ColorTableIndex(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)))];
}

// Fills dib (created here) from the picture; with transparent, pixels that
// are mostly clear and the top-left corner take the transparent index.
void ToDib(const QImage& src, CDIB& dib, bool transparent, bool dither = true)
{
    // The conversion guarantees 32-bit pixels, which is what lets each scan line be read as an
    // array of QRgb below, whatever format the caller painted in.
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    dib.Create(img.width(), img.height());
    SetColorTable(dib);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            BYTE v;
            // The bitmap has no partial transparency, so a soft edge is cut in the middle: alpha
            // 127 becomes the transparent index and alpha 128 stays a solid pixel.
            if (transparent && qAlpha(line[x]) < 128) {
                v = kTransparent;
            } else {
                QRgb c = line[x];
                int a = qAlpha(c);
                if (a > 0 && a < 255)
                    c = qRgb(qRed(c) * 255 / a, qGreen(c) * 255 / a, qBlue(c) * 255 / a);
                v = Nearest(c, x, y, dither);
            }
            *dib.PixelAt(x, y) = v;
        }
    }
    // Done after the loop so that it overrides whatever was drawn in the corner. Pictures
    // converted without transparency, such as the backgrounds, keep their corner pixel.
    if (transparent)
        *dib.PixelAt(0, 0) = kTransparent;
}

// A new QImage holds undefined pixels, so the fill is what makes the untouched area clear, and
// ToDib later turns that area into the transparent index.
QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Antialiasing is switched on in the constructor, so it holds for each drawing made through this
// class. BookTemplate uses a plain QPainter instead because it needs hard edges.
struct Painter : QPainter {
    explicit Painter(QImage* img) : QPainter(img) { setRenderHint(QPainter::Antialiasing); }
};

// The gradient is placed in the painter's coordinates and not relative to the shape, so callers
// pass the shape's own top and bottom. Beyond y0 and y1 the end colours simply continue.
QLinearGradient Vertical(double y0, double y1, QColor top, QColor bottom)
{
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// The pen and brush stay set afterwards. Some callers rely on the ink pen that remains, while
// others must clear the brush before drawing an open curve. The line is centred on the path, so
// half its width falls outside the shape, which is why shapes stay a few pixels away from the
// picture's edge.
void Outlined(QPainter& p, const QPainterPath& path, const QBrush& fill, double width = 2.5)
{
    p.setPen(QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath RoundRect(QRectF r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The size is in pixels and not points, so text keeps its proportion to the drawings whatever the
// screen resolution is.
QFont Font(int size, bool bold = true, bool serif = false)
{
    QFont f(serif ? "Liberation Serif" : "Liberation Sans");
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

// A cream ribbon with the item's name, as the picture book labels things.
void Label(QPainter& p, QRectF r, const char* text, int size = 13)
{
    // A corner radius of half the height turns the short sides into half circles.
    Outlined(p, RoundRect(r, r.height() / 2),
             QBrush(Vertical(r.top(), r.bottom(), QColor(255, 250, 232), QColor(246, 226, 180))), 2);
    p.setFont(Font(size));
    p.setPen(kInk);
    p.drawText(r, Qt::AlignCenter, text);
}

// ---- scene items ----

using Drawing = std::function<void(QPainter&, int w, int h)>;

// x and y place the item's top-left corner in the scene, and w and h cover the whole picture,
// ribbon included; draw receives less height than h. The label is held as a bare pointer, so it
// must outlive the item, as a string literal does.
struct Item {
    const char* label;
    int command;
    int x, y, w, h;
    Drawing draw;
    int action = SPRITE_ACTION_COMMAND;
};

// Returns a new sprite that the caller has to pass on or delete: WriteScene adds its sprites to
// the document, while WriteDeskAnimation holds its one in a unique_ptr. Rows and columns divide
// the picture into cells; the defaults make it a single cell.
COrvixSprite* MakeSprite(const QImage& img, int x, int y, int z, int command, int rows = 1, int columns = 1)
{
    auto* s = new COrvixSprite;
    // The sprite is itself a bitmap, so the picture is converted straight into it. It is always
    // converted as transparent, so the top-left pixel of an item never shows.
    ToDib(img, *s, true);
    s->Initialize();
    s->SetRowCount(rows);
    s->SetColumnCount(columns);
    s->SetPosition(x, y);
    s->SetZ(z);
    s->m_nCommand = command;
    s->m_nAction = SPRITE_ACTION_COMMAND;
    s->m_nFlags = 1;
    return s;
}

// The item's drawing above a label ribbon.
QImage DrawItem(const Item& item)
{
    // For an item of 110 by 96 the drawing gets 110 by 72, and the ribbon runs from y 73 to 94.
    // That leaves room for the outer half of the ribbon's 2-pixel line before the picture ends.
    QImage img = Canvas(item.w, item.h);
    Painter p(&img);
    const int labelH = 22;
    item.draw(p, item.w, item.h - labelH - 2);
    Label(p, QRectF(2, item.h - labelH - 1, item.w - 4, labelH - 1), item.label);
    return img;
}

void Envelope(QPainter& p, int w, int h)
{
    QRectF r(6, h * 0.25, w - 12, h * 0.7);
    Outlined(p, RoundRect(r, 6), QBrush(Vertical(r.top(), r.bottom(), QColor(255, 252, 240), QColor(236, 220, 190))));
    QPainterPath flap;
    flap.moveTo(r.topLeft());
    // The flap is an open V drawn without a fill: its missing third side is the envelope's own top
    // edge, and the body's gradient shows through.
    flap.lineTo(r.center().x(), r.top() + r.height() * 0.55);
    flap.lineTo(r.topRight());
    Outlined(p, flap, Qt::NoBrush);
    QPainterPath heart;
    double cx = r.right() - 18, cy = r.top() + 14;
    // Two mirrored curves make the heart. They part at the bottom point (cx, cy + 7) and meet in
    // the notch at (cx, cy - 3), so a change to one needs the opposite sign on the x offsets of
    // the other.
    heart.moveTo(cx, cy + 7);
    heart.cubicTo(cx - 12, cy - 2, cx - 5, cy - 10, cx, cy - 3);
    heart.cubicTo(cx + 5, cy - 10, cx + 12, cy - 2, cx, cy + 7);
    Outlined(p, heart, QColor(220, 40, 40), 1.5);
}

void AddressBook(QPainter& p, int w, int h)
{
    // The right margin is wider than the left to leave room for the index tabs: the cover ends at
    // w - 14, and the tabs begin 2 pixels inside it and reach w - 4.
    QRectF r(10, 6, w - 24, h - 8);
    // The pages are the cover's own shape moved right and down. They are drawn first, so the cover
    // hides them except for a strip along two sides.
    Outlined(p, RoundRect(r.translated(6, 3), 5), QColor(250, 240, 215));
    Outlined(p, RoundRect(r, 5), QBrush(Vertical(r.top(), r.bottom(), QColor(190, 70, 40), QColor(130, 40, 20))));
    const char* tabs[] = {"A", "G", "N", "T"};
    for (int i = 0; i < 4; ++i) {
        QRectF t(r.right() - 2, r.top() + 6 + i * (r.height() - 10) / 4, 12, (r.height() - 14) / 4);
        Outlined(p, RoundRect(t, 3), QColor(255, 204, 102), 1.5);
        p.setFont(Font(9));
        // The letters take the ink pen that Outlined has just left set for the tab.
        p.drawText(t, Qt::AlignCenter, tabs[i]);
    }
    p.setFont(Font(15, true, true));
    p.setPen(QColor(255, 224, 160));
    p.drawText(r, Qt::AlignCenter, "A - Z");
}

void FileBox(QPainter& p, int w, int h)
{
    // The top fifth stays free for the arrows, which rise 14 pixels above the box. In the desk
    // item the drawing is 76 high, so the box starts at 15.2 and the tips reach 1.2; below a
    // height of 70 they would be cut off.
    QRectF r(8, h * 0.2, w - 16, h * 0.78);
    Outlined(p, RoundRect(r, 6), QBrush(Vertical(r.top(), r.bottom(), QColor(230, 180, 110), QColor(180, 120, 60))));
    for (int i = 0; i < 2; ++i) {
        QRectF d(r.left() + 8, r.top() + 6 + i * r.height() / 2, r.width() - 16, r.height() / 2 - 12);
        Outlined(p, RoundRect(d, 4), QColor(245, 205, 140), 1.5);
        Outlined(p, RoundRect(QRectF(d.center().x() - 10, d.center().y() - 3, 20, 6), 3), QColor(120, 120, 128), 1.2);
    }
    // Arrows up and down: files going both ways.
    QPainterPath up, down;
    // Both arrows are left open. Filling closes a path by itself, but the outline skips the
    // missing side, so their flat sides get no line.
    up.moveTo(r.right() - 2, r.top() - 2);
    up.lineTo(r.right() + 4 - 14, r.top() - 14);
    up.lineTo(r.right() - 20, r.top() - 2);
    down.moveTo(r.left() + 2, r.top() - 14);
    down.lineTo(r.left() + 12, r.top() - 2);
    down.lineTo(r.left() + 22, r.top() - 14);
    Outlined(p, up, QColor(60, 160, 60), 1.5);
    Outlined(p, down, QColor(40, 90, 200), 1.5);
}

void Terminal(QPainter& p, int w, int h)
{
    QRectF body(6, 4, w - 12, h * 0.78);
    Outlined(p, RoundRect(body, 10),
             QBrush(Vertical(body.top(), body.bottom(), QColor(238, 226, 196), QColor(200, 184, 150))));
    QRectF screen = body.adjusted(10, 9, -10, -16);
    Outlined(p, RoundRect(screen, 7),
             QBrush(Vertical(screen.top(), screen.bottom(), QColor(20, 60, 30), QColor(6, 30, 12))), 2);
    p.setFont(QFont("Liberation Mono", 9, QFont::Bold));
    p.setPen(QColor(110, 255, 120));
    p.drawText(screen.adjusted(5, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, "login:\n> _");
    // The foot starts 2 pixels inside the case, so the two outlines join without a gap, and ends
    // at h - 2. With h = 100 the case covers y 4 to 82 and the foot 80 to 98.
    QRectF base(w * 0.25, body.bottom() - 2, w * 0.5, h - body.bottom());
    Outlined(p, RoundRect(base, 4), QColor(190, 170, 130));
}

// turn is the rotation as a fraction of a full turn, so 0 and 1 look the same. DeskItems draws the
// resting globe with 0 and WriteDeskAnimation steps through eighths, which makes the first
// animation cell equal to the desk's own picture.
void Globe(QPainter& p, int w, int h, double turn)
{
    double r = std::min(w, h) * 0.36;
    QPointF c(w / 2.0, r + 6);
    QRadialGradient sea(c - QPointF(r * 0.4, r * 0.4), r * 1.6);
    sea.setColorAt(0, QColor(140, 210, 255));
    sea.setColorAt(1, QColor(20, 80, 170));
    QPainterPath ball;
    ball.addEllipse(c, r, r);
    // Land masses that slide round as the globe turns.
    p.save();
    // The clip keeps the sliding land inside the ball. Save and restore enclose it because the
    // outline and the stand that follow reach outside the ball and would be cut away.
    p.setClipPath(ball);
    p.fillPath(ball, sea);
    p.setPen(QPen(kInk, 1.2));
    for (int i = 0; i < 3; ++i) {
        // Each land mass travels from 1.4 r left of the centre to 1.4 r right of it, then wraps.
        // The widest has a half width of 0.32 r, so at either end it lies wholly outside the ball
        // and the jump back is not seen. At turn 0 the three sit at -1.4 r, about -0.45 r and
        // about +0.5 r.
        double lon = std::fmod(turn + i * 0.34, 1.0);
        double x = c.x() - r * 1.4 + lon * r * 2.8;
        QPainterPath land;
        land.addEllipse(QPointF(x, c.y() - r * 0.3 + i * r * 0.35), r * (0.32 - 0.06 * i), r * (0.22 + 0.05 * i));
        p.setBrush(QColor(90, 180, 70));
        p.drawPath(land);
    }
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.setBrush(Qt::NoBrush);
    for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(c.x() - r, c.y() + i * r * 0.45), QPointF(c.x() + r, c.y() + i * r * 0.45));
    p.restore();
    Outlined(p, ball, Qt::NoBrush, 2.5);
    QPainterPath stand;
    stand.moveTo(c.x() - r * 0.5, c.y() + r + 10);
    stand.lineTo(c.x() + r * 0.5, c.y() + r + 10);
    stand.lineTo(c.x() + r * 0.2, c.y() + r);
    stand.lineTo(c.x() - r * 0.2, c.y() + r);
    stand.closeSubpath();
    Outlined(p, stand, QColor(190, 130, 60), 2);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(c.x() - r - 5, c.y() - r - 5, 2 * r + 10, 2 * r + 10), 200);
    arc.arcTo(QRectF(c.x() - r - 5, c.y() - r - 5, 2 * r + 10, 2 * r + 10), 200, 140);
    p.setPen(QPen(QColor(200, 150, 40), 3));
    p.drawPath(arc);
}

void Telephone(QPainter& p, int w, int h)
{
    QPainterPath body;
    body.moveTo(10, h - 2);
    body.lineTo(18, h * 0.45);
    body.lineTo(w - 18, h * 0.45);
    body.lineTo(w - 10, h - 2);
    body.closeSubpath();
    Outlined(p, body, QBrush(Vertical(h * 0.45, h, QColor(240, 80, 60), QColor(170, 30, 20))));
    QRectF handset(4, h * 0.18, w - 8, h * 0.22);
    Outlined(p, RoundRect(handset, handset.height() / 2),
             QBrush(Vertical(handset.top(), handset.bottom(), QColor(250, 100, 80), QColor(180, 40, 30))));
    QPointF dial(w / 2.0, h * 0.72);
    Outlined(
        p,
        [&] {
            QPainterPath d;
            d.addEllipse(dial, h * 0.17, h * 0.17);
            return d;
        }(),
        QColor(255, 240, 210), 1.5);
    p.setBrush(kInk);
    for (int i = 0; i < 8; ++i) {
        // Eight finger holes, 45 degrees apart, on a circle of 0.11 h, which keeps them inside the
        // dial's radius of 0.17 h.
        double a = i * M_PI / 4;
        p.drawEllipse(dial + QPointF(std::cos(a) * h * 0.11, std::sin(a) * h * 0.11), 1.6, 1.6);
    }
}

void Lamp(QPainter& p, int w, int h)
{
    QRadialGradient glow(w / 2.0, h * 0.35, w * 0.5);
    glow.setColorAt(0, QColor(255, 250, 180));
    glow.setColorAt(1, QColor(255, 190, 60));
    QPainterPath bulb;
    bulb.addEllipse(QPointF(w / 2.0, h * 0.35), w * 0.3, h * 0.3);
    Outlined(p, bulb, glow);
    // The screw base starts at 0.62 h while the bulb reaches down to 0.65 h, and it is drawn
    // later, so it covers the bottom of the glass.
    QRectF screw(w * 0.36, h * 0.62, w * 0.28, h * 0.2);
    Outlined(p, RoundRect(screw, 3),
             QBrush(Vertical(screw.top(), screw.bottom(), QColor(200, 200, 210), QColor(120, 120, 130))), 2);
    p.setPen(QPen(QColor(255, 160, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        double a = M_PI * (1.1 + i * 0.2);
        QPointF c(w / 2.0, h * 0.35);
        p.drawLine(c + QPointF(std::cos(a) * w * 0.36, std::sin(a) * h * 0.36),
                   c + QPointF(std::cos(a) * w * 0.47, std::sin(a) * h * 0.47));
    }
}

void Magnifier(QPainter& p, int w, int h)
{
    QPointF c(w * 0.42, h * 0.42);
    double r = std::min(w, h) * 0.3;
    QPainterPath handle;
    handle.moveTo(c + QPointF(r * 0.7, r * 0.7));
    handle.lineTo(w - 6, h - 4);
    // The handle is one line drawn twice: 11 pixels of ink, then 7 of brown on top, which leaves a
    // 2-pixel outline on each side. It comes before the lens so that the rim covers the joint.
    p.setPen(QPen(kInk, 11, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(handle);
    p.setPen(QPen(QColor(150, 80, 30), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(handle);
    QRadialGradient glass(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
    glass.setColorAt(0, QColor(255, 255, 255));
    glass.setColorAt(1, QColor(170, 220, 240));
    QPainterPath lens;
    lens.addEllipse(c, r, r);
    Outlined(p, lens, glass, 5);
}

// A wooden sign on a post pointing to another room.
Drawing Sign(const char* text, QColor board)
{
    // The drawing runs after Sign has returned, so both values are captured by copy. For the text
    // that copies just the pointer, so pass a string that lives long enough, as the literals in
    // DeskItems do.
    return [text, board](QPainter& p, int w, int h) {
        QRectF post(w / 2.0 - 4, h * 0.45, 8, h * 0.55);
        Outlined(p, RoundRect(post, 3), QColor(150, 95, 45), 2);
        QPainterPath arrow;
        arrow.moveTo(4, 6);
        arrow.lineTo(w - 16, 6);
        arrow.lineTo(w - 3, h * 0.3);
        arrow.lineTo(w - 16, h * 0.55);
        arrow.lineTo(4, h * 0.55);
        arrow.closeSubpath();
        Outlined(p, arrow, QBrush(Vertical(6, h * 0.55, board.lighter(125), board)));
        p.setFont(Font(14, true, true));
        p.setPen(QColor(255, 248, 225));
        // The text area stops at w - 16, where the board begins to narrow into its tip, so the
        // lettering is centred on the straight part.
        p.drawText(QRectF(6, 6, w - 22, h * 0.55 - 6), Qt::AlignCenter, text);
    };
}

void Chest(QPainter& p, int w, int h)
{
    QRectF body(6, h * 0.4, w - 12, h * 0.58);
    Outlined(p, RoundRect(body, 4),
             QBrush(Vertical(body.top(), body.bottom(), QColor(180, 110, 50), QColor(120, 70, 30))));
    QPainterPath lid;
    lid.moveTo(body.left(), body.top());
    // With both control points at one height, the curve climbs three quarters of the way to them.
    // For a drawing 72 high the lid starts at 28.8, the controls lie at 3.6 and the top of the lid
    // is near 9.9.
    lid.cubicTo(body.left(), h * 0.05, body.right(), h * 0.05, body.right(), body.top());
    lid.closeSubpath();
    Outlined(p, lid, QBrush(Vertical(h * 0.05, body.top(), QColor(200, 130, 60), QColor(150, 90, 40))));
    QRectF lock(w / 2.0 - 7, body.top() - 4, 14, 16);
    Outlined(p, RoundRect(lock, 3), QColor(255, 204, 0), 1.5);
    p.setBrush(QColor(255, 230, 80));
    p.setPen(QPen(kInk, 1));
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(body.left() + 10 + i * (body.width() - 20) / 3, body.top() - 1), 4, 4);
}

void Plane(QPainter& p, int w, int h)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(6, h * 0.4, w - 12, h * 0.22), h * 0.11, h * 0.11);
    QPainterPath wing;
    wing.moveTo(w * 0.35, h * 0.5);
    wing.lineTo(w * 0.55, h * 0.05);
    wing.lineTo(w * 0.65, h * 0.05);
    wing.lineTo(w * 0.6, h * 0.5);
    wing.closeSubpath();
    QPainterPath tail;
    tail.moveTo(10, h * 0.45);
    tail.lineTo(6, h * 0.15);
    tail.lineTo(20, h * 0.15);
    tail.lineTo(28, h * 0.42);
    // Wing and tail come before the body, which then covers their roots, including the side of the
    // tail's path that is left open.
    Outlined(p, wing, QColor(240, 80, 60));
    Outlined(p, tail, QColor(240, 80, 60));
    Outlined(p, body, QBrush(Vertical(h * 0.4, h * 0.62, QColor(255, 250, 235), QColor(210, 200, 180))));
    p.setBrush(QColor(120, 190, 240));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(w * 0.55 + i * 9, h * 0.48), 3, 3);
}

void Kite(QPainter& p, int w, int h)
{
    QPainterPath kite;
    kite.moveTo(w / 2.0, 4);
    kite.lineTo(w - 8, h * 0.4);
    kite.lineTo(w / 2.0, h * 0.8);
    kite.lineTo(8, h * 0.4);
    kite.closeSubpath();
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(255, 220, 60));
    g.setColorAt(1, QColor(240, 90, 40));
    Outlined(p, kite, g);
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(QPointF(w / 2.0, 4), QPointF(w / 2.0, h * 0.8));
    p.drawLine(QPointF(8, h * 0.4), QPointF(w - 8, h * 0.4));
    QPainterPath string;
    string.moveTo(w / 2.0, h * 0.8);
    string.cubicTo(w * 0.2, h * 0.9, w * 0.8, h * 0.95, w * 0.3, h);
    // Outlined left the kite's gradient as the brush, and drawPath fills open curves too, so
    // without this line the string would enclose coloured patches.
    p.setBrush(Qt::NoBrush);
    p.drawPath(string);
}

void Backpack(QPainter& p, int w, int h)
{
    QRectF r(10, h * 0.18, w - 20, h * 0.8);
    Outlined(p, RoundRect(r, 12), QBrush(Vertical(r.top(), r.bottom(), QColor(110, 170, 90), QColor(60, 110, 50))));
    Outlined(p, RoundRect(QRectF(r.left() + 8, r.center().y(), r.width() - 16, r.height() * 0.38), 6),
             QColor(140, 200, 110), 2);
    QPainterPath strap;
    strap.addEllipse(QRectF(w / 2.0 - 10, 2, 20, h * 0.3));
    // The brush still holds the pocket's green, so it is cleared to leave the strap as a hollow
    // loop.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 3));
    p.drawPath(strap);
}

void Door(QPainter& p, int w, int h)
{
    QPainterPath door;
    door.moveTo(6, h);
    door.lineTo(6, h * 0.35);
    // The negative sweep runs clockwise from the left side over the top to the right side. The
    // ends of the half circle lie at 2 + 0.33 h, close to the 0.35 h where the straight side stops
    // (33.7 against 33.6 for h = 96), and arcTo bridges the rest with a line.
    door.arcTo(QRectF(6, 2, w - 12, h * 0.66), 180, -180);
    door.lineTo(w - 6, h);
    door.closeSubpath();
    Outlined(p, door, QBrush(Vertical(2, h, QColor(200, 130, 70), QColor(140, 80, 40))));
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(QPointF(w / 2.0, h * 0.15), QPointF(w / 2.0, h));
    p.setBrush(QColor(255, 210, 60));
    p.drawEllipse(QPointF(w * 0.62, h * 0.62), 3.5, 3.5);
}

// ---- backgrounds ----

void WoodFloor(QPainter& p, double top)
{
    p.fillRect(QRectF(0, top, W, H - top), Vertical(top, H, QColor(214, 150, 88), QColor(160, 96, 48)));
    p.setPen(QPen(QColor(130, 78, 36), 1.5));
    for (double y = top + 22; y < H; y += 26)
        p.drawLine(QPointF(0, y), QPointF(W, y));
    // Boards are 26 pixels high and the joints of a row run exactly between two board lines: with
    // top = 500, row 1 spans 522 to 548. Odd rows shift by 60, half the joint spacing, so joints
    // of neighbouring rows do not line up.
    for (int row = 0; row * 26 + top < H; ++row)
        for (int x = (row % 2) * 60 + 30; x < W; x += 120)
            p.drawLine(QPointF(x, top + row * 26 - 4), QPointF(x, top + row * 26 + 22));
}

// Paints from the top of the scene down to bottom, so it has to come before anything that stands
// against the wall. It leaves the painter without a pen, and later line drawing must set one.
void Wall(QPainter& p, double bottom, QColor top, QColor low)
{
    p.fillRect(QRectF(0, 0, W, bottom), Vertical(0, bottom, top, low));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // The rows of dots are 40 apart and y / 40 numbers them: y = 20 gives row 0 and y = 60 gives
    // row 1, which moves right by half the dot spacing.
    for (int y = 20; y < bottom - 10; y += 40)
        for (int x = (y / 40 % 2) * 30 + 15; x < W; x += 60)
            p.drawEllipse(QPointF(x, y), 4, 4);
}

// The picture is built from back to front in absolute coordinates, each part covering what lies
// behind it: sky, sun and clouds, then the grass that hides the bottom of the sky, then the window
// frame over their edges.
QImage DeskBackground()
{
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    Painter p(&img);
    Wall(p, 330, QColor(255, 234, 196), QColor(246, 206, 150));
    // A window on a sunny day.
    QRectF win(40, 34, 230, 170);
    p.fillRect(win, Vertical(win.top(), win.bottom(), QColor(110, 180, 250), QColor(200, 235, 255)));
    p.setBrush(QColor(255, 220, 60));
    p.setPen(QPen(QColor(255, 170, 0), 2));
    p.drawEllipse(QPointF(win.right() - 45, win.top() + 40), 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    for (auto c : {QPointF(90, 90), QPointF(112, 82), QPointF(132, 92), QPointF(170, 150), QPointF(190, 144)})
        p.drawEllipse(c, 18, 12);
    p.fillRect(QRectF(win.left(), win.bottom() - 34, win.width(), 34),
               Vertical(win.bottom() - 34, win.bottom(), QColor(120, 200, 90), QColor(70, 150, 60)));
    Outlined(p, RoundRect(win.adjusted(-8, -8, 8, 8), 6), Qt::NoBrush, 2.5);
    p.setPen(QPen(QColor(170, 105, 50), 9));
    p.setBrush(Qt::NoBrush);
    p.drawRect(win.adjusted(-4, -4, 4, 4));
    p.drawLine(QPointF(win.center().x(), win.top()), QPointF(win.center().x(), win.bottom()));
    p.drawLine(QPointF(win.left(), win.center().y()), QPointF(win.right(), win.center().y()));
    Outlined(p, RoundRect(QRectF(28, win.bottom() + 6, win.width() + 24, 12), 4), QColor(200, 130, 70));
    // A framed title over the desk.
    QRectF frame(300, 40, 150, 64);
    Outlined(p, RoundRect(frame, 6),
             QBrush(Vertical(frame.top(), frame.bottom(), QColor(230, 170, 80), QColor(180, 110, 50))), 3);
    p.fillRect(frame.adjusted(9, 9, -9, -9), QColor(255, 248, 228));
    p.setFont(Font(24, true, true));
    p.setPen(QColor(170, 60, 30));
    p.drawText(frame, Qt::AlignCenter, "Velnaro");
    // The desk: a warm wooden top and its front edge.
    QPainterPath top;
    top.moveTo(0, 340);
    top.lineTo(W, 340);
    top.lineTo(W, 520);
    top.lineTo(0, 520);
    top.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(top, Vertical(340, 520, QColor(222, 160, 98), QColor(186, 120, 62)));
    p.setPen(QPen(QColor(170, 104, 52), 1.2));
    // Nine grain lines, 19 pixels apart, start at y 352 to 504, which keeps them on the desk top
    // between 340 and 520.
    for (int i = 0; i < 9; ++i) {
        QPainterPath grain;
        double y = 352 + i * 19;
        grain.moveTo(0, y);
        grain.cubicTo(W * 0.3, y - 6, W * 0.6, y + 7, W, y - 2);
        p.drawPath(grain);
    }
    p.fillRect(QRectF(0, 520, W, 40), Vertical(520, H, QColor(150, 88, 40), QColor(110, 60, 26)));
    p.setPen(QPen(kInk, 3));
    p.drawLine(QPointF(0, 340), QPointF(W, 340));
    p.drawLine(QPointF(0, 520), QPointF(W, 520));
    return img;
}

// The y of each shelf board's upper edge. Boards are 11 thick, so between the first two a book has
// 213 - 109 - 11 = 93 pixels. The tightest space is the top one, 83 pixels below the inner edge at
// y 26, and the larger book template of 75 still fits there.
const int kShelfBaselines[5] = {109, 213, 312, 409, 505};

QImage LibraryBackground()
{
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    Painter p(&img);
    Wall(p, H, QColor(250, 226, 184), QColor(232, 190, 130));
    // The bookcase: five shelves the books stand on.
    QRectF bookcase(36, 14, 560, H - 20);
    Outlined(p, RoundRect(bookcase, 8),
             QBrush(Vertical(bookcase.top(), bookcase.bottom(), QColor(150, 88, 42), QColor(110, 62, 28))), 3);
    QRectF inside = bookcase.adjusted(12, 12, -12, -12);
    p.fillRect(inside, Vertical(inside.top(), inside.bottom(), QColor(98, 56, 26), QColor(76, 42, 18)));
    for (int y : kShelfBaselines) {
        QRectF board(inside.left() - 4, y, inside.width() + 8, 11);
        Outlined(p, RoundRect(board, 2),
                 QBrush(Vertical(board.top(), board.bottom(), QColor(214, 150, 84), QColor(160, 100, 50))), 2);
    }
    // Room for the bookcase selector, with its caption.
    QRectF nook(599, 4, 139, 230);
    Outlined(p, RoundRect(nook.adjusted(-4, 0, 4, 6), 10),
             QBrush(Vertical(nook.top(), nook.bottom(), QColor(255, 248, 226), QColor(242, 222, 180))));
    p.setFont(Font(16, true, true));
    p.setPen(kInk);
    p.drawText(QRectF(nook.left(), nook.top() + 40, nook.width(), 30), Qt::AlignCenter, "Bookcase");
    p.setFont(Font(12, false));
    p.drawText(QRectF(nook.left() + 8, nook.top() + 110, nook.width() - 16, 100), Qt::AlignHCenter | Qt::TextWordWrap,
               "Choose a bookcase above, then click a book to read it.");
    // A reading lamp beside the bookcase.
    Outlined(p, RoundRect(QRectF(664, 300, 8, 200), 3), QColor(120, 120, 128), 2);
    QPainterPath shade;
    shade.moveTo(630, 300);
    shade.lineTo(706, 300);
    shade.lineTo(690, 258);
    shade.lineTo(646, 258);
    shade.closeSubpath();
    Outlined(p, shade, QBrush(Vertical(258, 300, QColor(120, 170, 90), QColor(70, 120, 50))));
    Outlined(p, RoundRect(QRectF(640, 496, 56, 14), 6), QColor(120, 120, 128), 2);
    return img;
}

// Top-left corners of the clocks. The ring for the first one spans x 52 to 144, so an 80-pixel
// face placed at x 58 has 6 pixels of brass on each side.
const QPoint kClockPositions[5] = {{58, 5}, {192, 5}, {328, 5}, {469, 5}, {604, 5}};
// Top-left corners of the title panels, four to a row. The background and NewsroomMonitors both
// measure from these points, so moving one here moves the painted set, the panel and the sprite
// together. The order also decides which command each monitor gets.
const QPoint kMonitorPanels[8] = {{31, 251}, {211, 251}, {393, 251}, {575, 251},
                                  {31, 420}, {211, 420}, {393, 420}, {575, 420}};

QImage NewsroomBackground()
{
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    Painter p(&img);
    Wall(p, 500, QColor(236, 232, 214), QColor(214, 196, 160));
    WoodFloor(p, 500);
    // A brass plate for every world clock and its name.
    for (const QPoint& c : kClockPositions) {
        QPainterPath ring;
        ring.addEllipse(QRectF(c.x() - 6, c.y() - 2, 92, 92));
        Outlined(p, ring, QBrush(Vertical(c.y(), c.y() + 90, QColor(190, 120, 60), QColor(130, 76, 34))));
    }
    // The name plates are drawn after the rings because they overlap: a ring reaches down to y 95,
    // while the outlined plate begins at 86.
    for (int i = 0; i < 5; ++i) {
        QRectF plate(kClockPositions[i].x() - 9, 88, 100, 20);
        Outlined(p, RoundRect(plate.adjusted(-2, -2, 2, 2), 5),
                 QBrush(Vertical(plate.top(), plate.bottom(), QColor(250, 220, 120), QColor(200, 160, 60))), 1.5);
    }
    // Eight monitors above their title panels.
    for (const QPoint& k : kMonitorPanels) {
        QRectF body(k.x() - 6, k.y() - 136, 153, 138);
        Outlined(p, RoundRect(body, 12),
                 QBrush(Vertical(body.top(), body.bottom(), QColor(120, 110, 100), QColor(70, 62, 56))), 3);
        QRectF screen(k.x() + 6, k.y() - 124, 129, 112);
        Outlined(p, RoundRect(screen, 8),
                 QBrush(Vertical(screen.top(), screen.bottom(), QColor(60, 90, 120), QColor(20, 36, 60))), 2);
        QRectF panel(k.x(), k.y(), 141, 24);
        Outlined(p, RoundRect(panel, 4),
                 QBrush(Vertical(panel.top(), panel.bottom(), QColor(255, 250, 232), QColor(240, 220, 176))), 2);
    }
    p.setFont(Font(20, true, true));
    p.setPen(QColor(150, 40, 30));
    p.drawText(QRectF(0, 504, W, 30), Qt::AlignCenter, "The Newsroom");
    return img;
}

QImage MapBackground()
{
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    Painter p(&img);
    p.fillRect(img.rect(), Vertical(0, H, QColor(70, 150, 210), QColor(40, 100, 170)));
    // The parchment, rolled at both ends.
    QRectF sheet(24, 20, W - 48, H - 40);
    QRadialGradient paper(sheet.center(), sheet.width() * 0.7);
    paper.setColorAt(0, QColor(255, 244, 210));
    paper.setColorAt(1, QColor(226, 190, 130));
    Outlined(p, RoundRect(sheet, 14), paper, 3);
    // The rolls are drawn over the sheet's left and right edges. Their gradient runs across, dark
    // to light to dark, which makes the flat bar look round.
    for (double x : {sheet.left(), sheet.right()}) {
        QRectF roll(x - 14, sheet.top() - 6, 28, sheet.height() + 12);
        QLinearGradient g(roll.left(), 0, roll.right(), 0);
        g.setColorAt(0, QColor(200, 160, 100));
        g.setColorAt(0.5, QColor(255, 236, 190));
        g.setColorAt(1, QColor(190, 150, 90));
        Outlined(p, RoundRect(roll, 14), g, 2.5);
    }
    // Sea, islands and the dotted way to the treasure.
    QPainterPath sea;
    // The sea is inset by 40 on each side, which leaves a border of parchment around it.
    sea.addRoundedRect(sheet.adjusted(40, 40, -40, -40), 40, 40);
    p.fillPath(sea, QColor(150, 200, 220));
    struct Island {
        QPointF c;
        double rx, ry;
    };
    const Island islands[] = {
        {{180, 170}, 100, 70}, {{470, 150}, 120, 60}, {{300, 380}, 140, 80}, {{590, 390}, 90, 70}};
    for (const Island& is : islands) {
        QPainterPath land;
        land.addEllipse(is.c, is.rx, is.ry);
        Outlined(p, land,
                 QBrush(Vertical(is.c.y() - is.ry, is.c.y() + is.ry, QColor(150, 200, 90), QColor(200, 180, 110))));
    }
    QPainterPath way;
    way.moveTo(150, 190);
    // Each curve starts where the previous one ended, so the way passes the second island at (470,
    // 160) and the fourth at (590, 380) before it ends on the third at (300, 390).
    way.cubicTo(300, 120, 380, 260, 470, 160);
    way.cubicTo(560, 100, 660, 300, 590, 380);
    way.cubicTo(520, 440, 380, 330, 300, 390);
    p.setPen(QPen(QColor(170, 40, 30), 3, Qt::DashLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(way);
    p.setPen(QPen(QColor(200, 20, 20), 6, Qt::SolidLine, Qt::RoundCap));
    // The two strokes cross at (300, 390), the end point of the dashed way, so both have to move
    // together.
    p.drawLine(QPointF(290, 380), QPointF(310, 400));
    p.drawLine(QPointF(310, 380), QPointF(290, 400));
    // The compass rose.
    QPointF rose(650, 110);
    for (int i = 0; i < 4; ++i) {
        QPainterPath point;
        double a = i * M_PI / 2;
        point.moveTo(rose + QPointF(std::cos(a) * 34, std::sin(a) * 34));
        point.lineTo(rose + QPointF(std::cos(a + M_PI / 4) * 8, std::sin(a + M_PI / 4) * 8));
        point.lineTo(rose + QPointF(std::cos(a - M_PI / 4) * 8, std::sin(a - M_PI / 4) * 8));
        point.closeSubpath();
        // The points are drawn from the right, clockwise on screen because y grows downwards.
        // Point 3 is therefore at 270 degrees, straight up, and gets the red of north with the
        // letter just above its tip.
        Outlined(p, point, i == 3 ? QColor(220, 50, 40) : QColor(255, 240, 200), 1.5);
    }
    p.setFont(Font(14, true, true));
    p.setPen(kInk);
    p.drawText(QRectF(rose.x() - 10, rose.y() - 58, 20, 18), Qt::AlignCenter, "N");
    p.setFont(Font(26, true, true));
    p.setPen(QColor(120, 50, 20));
    p.drawText(QRectF(60, 46, 400, 34), Qt::AlignLeft, "The Treasure Map");
    return img;
}

// ---- the other pictures ----

QImage ClockFace(int w, int h)
{
    QImage img = Canvas(w, h);
    Painter p(&img);
    QPointF c(w / 2.0, h / 2.0);
    double r = std::min(w, h) / 2.0 - 3;
    QRadialGradient face(c - QPointF(r * 0.3, r * 0.3), r * 1.5);
    face.setColorAt(0, QColor(255, 255, 250));
    face.setColorAt(1, QColor(238, 220, 180));
    QPainterPath dial;
    dial.addEllipse(c, r, r);
    Outlined(p, dial, face, 3);
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        // Each third mark starts further in and so is longer. Counting begins at three o'clock,
        // not at twelve, but steps of a quarter turn still hit twelve, three, six and nine.
        double in = i % 3 == 0 ? 0.72 : 0.82;
        p.drawLine(c + QPointF(std::cos(a) * r * in, std::sin(a) * r * in),
                   c + QPointF(std::cos(a) * r * 0.92, std::sin(a) * r * 0.92));
    }
    return img;
}

// A book standing on a shelf: an outlined spine with one flat cover colour
// (an exact palette colour, saved without dithering) that the shelf
// builder floods with the book's own colour from the point (4, 4).
QImage BookTemplate(int w, int h)
{
    QImage img = Canvas(w, h);
    // A plain painter without antialiasing: blended pixels along the lines would be neither cover
    // nor line colour, and the flood fill would leave them as specks.
    QPainter p(&img);
    p.fillRect(QRect(0, 0, w, h), QColor(204, 153, 102));
    p.setPen(kInk);
    p.setBrush(Qt::NoBrush);
    // An unsmoothed one-pixel rectangle covers one pixel more than its size, so w - 1 and h - 1
    // put the outline exactly on the edge. It must be closed, because it is what stops the flood.
    p.drawRect(QRect(0, 0, w - 1, h - 1));
    p.setPen(QColor(255, 204, 51));
    // The paired lines stop short of the outline, which lets the flood from (4, 4) pass round them
    // and reach the whole cover: at width 25 they cover x 3 to 21 and leave two free columns on
    // each side. At height 75 the pairs start at y 9 and 65, so the start point lies on plain
    // cover.
    for (int y : {h / 8, h - 1 - h / 8}) {
        p.drawLine(3, y, w - 4, y);
        p.drawLine(3, y + 2, w - 4, y + 2);
    }
    // The corner stays clear: it is the picture's transparent colour.
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return img;
}

// A news monitor of the newsroom: the set with its screen, on which the
// scene view draws the monitor's picture.
QImage MonitorSet(int w, int h)
{
    QImage img = Canvas(w, h);
    Painter p(&img);
    QRectF body(1.5, 1.5, w - 3, h - 3);
    Outlined(p, RoundRect(body, 10),
             QBrush(Vertical(body.top(), body.bottom(), QColor(130, 120, 110), QColor(70, 62, 56))), 3);
    // At 141 by 124 the screen comes to 127 by 100, as high as a MonitorPicture and 6 pixels wider
    // than its 121. The size of one has to follow the other.
    QRectF screen(7, 11, w - 14, h - 24);
    Outlined(p, RoundRect(screen, 4), QColor(20, 36, 60), 2);
    return img;
}

QImage MonitorPicture(const char* title, QColor sky)
{
    QImage img(121, 100, QImage::Format_ARGB32_Premultiplied);
    Painter p(&img);
    p.fillRect(img.rect(), Vertical(0, 100, sky.lighter(140), sky));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(30, 30), 16, 9);
    p.drawEllipse(QPointF(80, 22), 20, 10);
    QRectF paper(18, 42, 85, 50);
    Outlined(p, RoundRect(paper, 4),
             QBrush(Vertical(paper.top(), paper.bottom(), QColor(255, 252, 240), QColor(230, 220, 200))), 2);
    p.setFont(Font(12, true, true));
    p.setPen(kInk);
    // The bottom 26 pixels of the sheet are kept out of the title's area, so the centred title
    // ends at y 66, above the text lines that start at 70.
    p.drawText(paper.adjusted(0, 2, 0, -26), Qt::AlignCenter, title);
    p.setPen(QPen(QColor(150, 140, 130), 2));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(26, 70 + i * 7), QPointF(95, 70 + i * 7));
    return img;
}

QImage Splash()
{
    QImage img(400, 250, QImage::Format_ARGB32_Premultiplied);
    Painter p(&img);
    p.fillRect(img.rect(), Vertical(0, 250, QColor(255, 236, 196), QColor(244, 196, 130)));
    // The globe gets the left 140 pixels and the two texts begin at x 140, so they stay apart.
    Globe(p, 140, 150, 0.2);
    p.setFont(Font(52, true, true));
    p.setPen(QColor(170, 60, 30));
    p.drawText(QRectF(140, 40, 250, 80), Qt::AlignCenter, "Velnaro");
    p.setFont(Font(16, false, true));
    p.setPen(kInk);
    p.drawText(QRectF(140, 120, 250, 40), Qt::AlignCenter, "Your whole Internet in one place");
    Outlined(p, RoundRect(QRectF(3, 3, 394, 244), 12), Qt::NoBrush, 4);
    return img;
}

// ---- writing ----

bool SaveDib(const QImage& img, const QString& path, bool transparent = false, bool dither = true)
{
    CDIB dib;
    ToDib(img, dib, transparent, dither);
    return dib.Save(path.toLocal8Bit().constData());
}

// Builds a complete document in memory, then serializes it in one go, so whatever belongs in the
// file has to be set before Serialize. Returns false when the file cannot be opened for writing.
// The sprites in extra are added as they are and keep the z they came with.
bool WriteScene(const QString& path, const char* name, int type, const QImage& background,
                const std::vector<Item>& items, std::vector<COrvixSprite*> extra = {})
{
    CAnimDoc doc;
    doc.m_strName = name;
    doc.m_nSceneType = type;
    // Just the file name is stored, without the output directory, so the scene does not depend on
    // where it was generated.
    doc.m_strRetrieval = QFileInfo(path).fileName().toLocal8Bit().constData();
    auto* dib = new CDIB;
    ToDib(background, *dib, false);
    doc.SetBackground(dib, FALSE);
    // The place in the list decides the depth: 10, 12, 14 and so on. The globe is fifth in
    // DeskItems and gets 18, the same z that WriteDeskAnimation gives its sprite, so reordering
    // the desk items means changing that number as well.
    int z = 10;
    for (const Item& item : items) {
        COrvixSprite* s = MakeSprite(DrawItem(item), item.x, item.y, z, item.command);
        z += 2;
        doc.m_sprites.AddByZ(s);
    }
    for (COrvixSprite* s : extra)
        doc.m_sprites.AddByZ(s);
    CFile file;
    if (!file.Open(path.toLocal8Bit().constData(), CFile::modeCreate | CFile::modeWrite))
        return false;
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    // Closed explicitly before the result is reported. The file is declared ahead of the archive,
    // so it also outlives it when the function ends.
    ar.Close();
    return true;
}

// Shared by the desk item and the animation, so the moving globe has the size and position of the
// still one it belongs to.
const int kBrowserX = 548, kBrowserY = 218, kBrowserW = 120, kBrowserH = 132;

// The numbers after each command are x, y, width and height in the scene. The order matters too,
// because WriteScene derives the depth from it.
std::vector<Item> DeskItems()
{
    return {
        {"E-mail", 29100, 40, 372, 110, 96, Envelope},
        {"Address Book", 29101, 170, 360, 104, 112, AddressBook},
        {"File Transfer", 29102, 296, 380, 108, 100, FileBox},
        {"Telnet", 29103, 404, 222, 124, 124, Terminal},
        {"Browser", 29104, kBrowserX, kBrowserY, kBrowserW, kBrowserH,
         [](QPainter& p, int w, int h) { Globe(p, w, h, 0); }},
        {"Connect", 29109, 630, 392, 100, 92, Telephone},
        {"Tip of the Day", 29106, 292, 210, 104, 110, Lamp},
        {"Search", 29110, 440, 400, 96, 100, Magnifier},
        {"Library", 29131, 488, 30, 120, 84, Sign("Library", QColor(150, 80, 40))},
        {"Newsroom", 29132, 612, 30, 124, 84, Sign("News", QColor(60, 110, 160))},
        {"Treasure Map", 29133, 560, 126, 124, 84, Sign("Map", QColor(70, 140, 70))},
    };
}

// The eight news monitors above their title panels (commands 29146..29153).
std::vector<COrvixSprite*> NewsroomMonitors()
{
    std::vector<COrvixSprite*> out;
    for (int k = 0; k < 8; ++k)
        out.push_back(
            MakeSprite(MonitorSet(141, 124), kMonitorPanels[k].x(), kMonitorPanels[k].y() - 128, 30, 29146 + k));
    return out;
}

// One definition keeps the label, the command and the width of the way back alike in each room,
// leaving position and height to the caller.
Item DeskDoor(int x, int y, int h = 120) { return {"Back to Desk", 29130, x, y, 104, h, Door}; }

// The cells go through DrawItem like the desk's own picture, so each contains the ribbon too and
// can stand in for the whole item.
bool WriteDeskAnimation(const QString& path)
{
    // Eight turns of the globe, two rows of four cells.
    const int cells = 8, columns = 4, rows = 2;
    // The sheet measures 480 by 264. Cell width and height are both multiples of 4, the period of
    // the dither pattern, so an unchanged part of the drawing gets the same pixels in each cell
    // and does not flicker.
    QImage sheet = Canvas(kBrowserW * columns, kBrowserH * rows);
    {
        // The extra block ends the painter before the sheet is converted into a sprite.
        Painter p(&sheet);
        for (int i = 0; i < cells; ++i) {
            Item item{"Browser",
                      29104,
                      0,
                      0,
                      kBrowserW,
                      kBrowserH,
                      [i](QPainter& q, int w, int h) { Globe(q, w, h, i / double(cells)); }};
            QImage cell = DrawItem(item);
            // Cells fill a row before the next begins: cell 5 is column 1 of row 1, at (120, 132).
            p.drawImage(QPoint((i % columns) * kBrowserW, (i / columns) * kBrowserH), cell);
        }
    }
    // No document takes this sprite over, so the unique_ptr deletes it, also when the file cannot
    // be opened.
    std::unique_ptr<COrvixSprite> s(MakeSprite(sheet, kBrowserX, kBrowserY, 18, 29104, rows, columns));
    CFile file;
    if (!file.Open(path.toLocal8Bit().constData(), CFile::modeCreate | CFile::modeWrite))
        return false;
    CArchive ar(&file, CArchive::store);
    s->Serialize(ar);
    ar.Close();
    return true;
}

// Composes a written scene the way the view does: background, then the
// sprites from the farthest to the nearest.
bool ComposePng(const QString& sceneFile, const QString& png)
{
    // Reads the scene back from disk instead of reusing the document that wrote it, so the picture
    // shows what was actually stored. It therefore has to run after WriteScene has finished the
    // file.
    CAnimDoc doc;
    CFile file;
    if (!file.Open(sceneFile.toLocal8Bit().constData(), CFile::modeRead))
        return false;
    CArchive ar(&file, CArchive::load);
    doc.Serialize(ar);
    CDIB* bg = doc.GetBackground();
    CDIB out;
    out.Create(bg->GetWidth(), bg->GetHeight());
    SetColorTable(out);
    bg->CopyRectTo(&out, 0, 0, bg->GetWidth(), bg->GetHeight(), 0, 0, -1);
    // Walking from the tail draws the far sprites first and lets nearer ones cover them. GetPrev
    // returns the current sprite and moves pos on in the same call; pos becomes null after the
    // head, which ends the loop.
    for (POSITION pos = doc.m_sprites.GetTailPosition(); pos;)
        static_cast<CSprite*>(doc.m_sprites.GetPrev(pos))->Render(&out, nullptr);
    return DibToQImage(out).save(png);
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before fonts and text can be used for painting. It also
    // removes the arguments it recognises itself, so argc is examined after it.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: artwork <output directory> [--png <directory>]\n");
        return 2;
    }
    QString out = QString::fromLocal8Bit(argv[1]);
    // The option counts just as the second argument and with a directory after it. In other cases,
    // for example "artwork out --png", pngDir stays empty and no PNG pictures are made.
    QString pngDir = argc >= 4 && QByteArray(argv[2]) == "--png" ? QString::fromLocal8Bit(argv[3]) : QString();
    QString rtres = out + "/rtres/", dib = out + "/dib/";
    QDir().mkpath(rtres);
    QDir().mkpath(dib);
    SetSceneResourceDir(rtres.toStdString());
    // Comes ahead of the first picture because each conversion below reads the tables it fills.
    InitPalette();

    // Results are collected with &=, which does not short-circuit, so a failed file does not stop
    // the others from being written. The exit code at the end tells whether they all succeeded.
    bool ok = true;
    // The palette picture: one pixel of every entry.
    {
        CDIB palette;
        palette.Create(16, 16);
        SetColorTable(palette);
        // Column is the low and row the high half of the index: entry 37 lands at (5, 2).
        for (int i = 0; i < 256; ++i)
            *palette.PixelAt(i % 16, i / 16) = BYTE(i);
        ok &= palette.Save((dib + "386.bmp").toLocal8Bit().constData()) != 0;
    }
    ok &= SaveDib(Splash(), dib + "148.bmp");
    ok &= SaveDib(ClockFace(80, 80), dib + "357.bmp", true);
    ok &= SaveDib(ClockFace(60, 58), dib + "487.bmp", true);
    // Undithered: the cover must stay one colour for the flood fill.
    ok &= SaveDib(BookTemplate(25, 75), dib + "353.bmp", true, false);
    ok &= SaveDib(BookTemplate(18, 58), dib + "488.bmp", true, false);
    ok &= SaveDib(MonitorPicture("News", QColor(90, 150, 220)), rtres + "defmon.bmp");
    ok &= SaveDib(MonitorPicture("World News", QColor(230, 150, 70)), rtres + "wnews.bmp");
    // One picture for every subject a monitor can show.
    const struct {
        const char* file;
        const char* title;
        QColor sky;
    } subjects[] = {
        {"weather.bmp", "Weather", QColor(120, 190, 240)},
        {"sports.bmp", "Sports", QColor(90, 180, 90)},
        {"business.bmp", "Business", QColor(110, 120, 160)},
        {"artist.bmp", "Arts", QColor(200, 120, 190)},
        {"computer.bmp", "Computers", QColor(80, 160, 170)},
        {"fashion.bmp", "Fashion", QColor(230, 130, 150)},
        {"history.bmp", "History", QColor(180, 150, 100)},
        {"kids.bmp", "Kids", QColor(250, 200, 60)},
        {"law.bmp", "Law", QColor(140, 110, 90)},
        {"medicine.bmp", "Medicine", QColor(120, 200, 180)},
        {"parents.bmp", "Parents", QColor(240, 170, 110)},
        {"politics.bmp", "Politics", QColor(150, 90, 90)},
        {"religion.bmp", "Religion", QColor(170, 150, 220)},
        {"resturnt.bmp", "Dining", QColor(210, 110, 70)},
        {"science.bmp", "Science", QColor(90, 130, 210)},
        {"teacher.bmp", "Education", QColor(130, 170, 90)},
    };
    for (const auto& sub : subjects)
        ok &= SaveDib(MonitorPicture(sub.title, sub.sky), rtres + sub.file);

    ok &= WriteScene(rtres + "desk.ovx", "Desk", SCENE_ORVIX, DeskBackground(), DeskItems());
    ok &= WriteScene(rtres + "library.ovx", "Library", SCENE_LIBRARY, LibraryBackground(), {DeskDoor(624, 400)});
    // The door is 110 high here and not the usual 120, because from y 448 it ends at 558, still
    // inside the 560-pixel scene; 120 would run over the bottom edge.
    ok &= WriteScene(rtres + "newsroom.ovx", "Newsroom", SCENE_ORVIX, NewsroomBackground(), {DeskDoor(628, 448, 110)},
                     NewsroomMonitors());
    ok &= WriteScene(rtres + "map.ovx", "Treasure Map", SCENE_ORVIX, MapBackground(),
                     {{"Take Off", 29154, 120, 270, 130, 90, Plane},
                      {"Activities", 29155, 430, 220, 96, 110, Kite},
                      {"Accessories", 29156, 560, 420, 104, 100, Backpack},
                      {"Free Stuff", 29157, 250, 420, 110, 96, Chest},
                      DeskDoor(60, 400)});
    // In spite of its extension this file is written by the sprite's Serialize and not by
    // CDIB::Save like the other .bmp files.
    ok &= WriteDeskAnimation(rtres + "deskanim.bmp");
    // The nearest-colour table the program keeps beside the scenes: made
    // here for the application palette, so a first start only checks it
    // instead of working it out.
    {
        CFile file;
        ok &= file.Open((rtres + "colordat.tbl").toLocal8Bit().constData(), CFile::modeCreate | CFile::modeWrite) != 0;
        if (file.IsOpen()) {
            // Written as raw bytes without a header, so the file is exactly 32768 bytes long.
            file.Write(g_nearest, sizeof g_nearest);
            file.Close();
        }
    }

    CSceneList list;
    list.SetLocation(rtres.toStdString().c_str(), "Scenes.cbx");
    // The two arrays run in parallel: an index must mean the same scene in both, since the loop
    // adds file and name to the list by position. The file names also drive the PNG pictures
    // below.
    const char* files[] = {"desk.ovx", "library.ovx", "newsroom.ovx", "map.ovx"};
    const char* names[] = {"Desk", "Library", "Newsroom", "Treasure Map"};
    for (int i = 0; i < 4; ++i) {
        list.m_files.Add(files[i]);
        list.m_names.Add(names[i]);
    }
    list.Write();
    // The call above gives no result that is used here, so the presence of the list file is taken
    // as the sign of success.
    ok &= QFileInfo::exists(rtres + "Scenes.cbx");

    if (!pngDir.isEmpty()) {
        QDir().mkpath(pngDir);
        for (const char* f : files)
            ok &= ComposePng(rtres + f, pngDir + "/" + QFileInfo(f).baseName() + ".png");
    }
    if (!ok) {
        std::fprintf(stderr, "artwork: could not write everything into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
