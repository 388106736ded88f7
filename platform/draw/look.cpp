#include "platform/draw/look_p.h"
#include "platform/draw/resfile_p.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {
constexpr COLORREF kClassic[] = {
    RGB(0xC0, 0xC0, 0xC0),  // scroll bar
    RGB(0x00, 0x80, 0x80),  // desktop
    RGB(0x00, 0x00, 0x80),  // active caption
    RGB(0x80, 0x80, 0x80),  // inactive caption
    RGB(0xC0, 0xC0, 0xC0),  // menu
    RGB(0xFF, 0xFF, 0xFF),  // window
    RGB(0x00, 0x00, 0x00),  // window frame
    RGB(0x00, 0x00, 0x00),  // menu text
    RGB(0x00, 0x00, 0x00),  // window text
    RGB(0xFF, 0xFF, 0xFF),  // caption text
    RGB(0xC0, 0xC0, 0xC0),  // active border
    RGB(0xC0, 0xC0, 0xC0),  // inactive border
    RGB(0x80, 0x80, 0x80),  // application workspace
    RGB(0x00, 0x00, 0x80),  // highlight
    RGB(0xFF, 0xFF, 0xFF),  // highlight text
    RGB(0xC0, 0xC0, 0xC0),  // button face
    RGB(0x80, 0x80, 0x80),  // button shadow
    RGB(0x80, 0x80, 0x80),  // grey text
    RGB(0x00, 0x00, 0x00),  // button text
    RGB(0xC0, 0xC0, 0xC0),  // inactive caption text
    RGB(0xFF, 0xFF, 0xFF),  // button highlight
    RGB(0x00, 0x00, 0x00),  // 3-D dark shadow
    RGB(0xDF, 0xDF, 0xDF),  // 3-D light
    RGB(0x00, 0x00, 0x00),  // tool tip text
    RGB(0xFF, 0xFF, 0xE1),  // tool tip background
};

struct Substitute {
    const char* face;
    const char* with;
};
constexpr Substitute kFaces[] = {
    {"MS Sans Serif", "Liberation Sans"}, {"Arial", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"},
    {"Courier", "Liberation Mono"},       {"Courier New", "Liberation Mono"}, {"Terminal", "Liberation Mono"},
};

// Fusion, with the pictures of the menu and tool bars' extension buttons
// read as the PNG files they are (ReadPixmapAs): Qt's own style has every
// image plugin loaded for them (an icon theme has no say in these two), a
// few milliseconds of every start, for the menu bar's button.
class CClassicStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap sp, const QStyleOption* pOption, const QWidget* pWidget) const override
    {
        const bool bHorizontal = sp == SP_ToolBarHorizontalExtensionButton;
        if (!bHorizontal && sp != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(sp, pOption, pWidget);
        const bool bRightToLeft =
            pOption ? pOption->direction == Qt::RightToLeft : QGuiApplication::layoutDirection() == Qt::RightToLeft;
        const QString name = !bHorizontal   ? QStringLiteral("v-%1")
                             : bRightToLeft ? QStringLiteral("h-rtl-%1")
                                            : QStringLiteral("h-%1");
        QIcon icon;
        for (int size : {1, 2, 4}) {
            QPixmap pixmap;
            if (ReadPixmapAs(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-") +
                                 name.arg((bHorizontal ? 8 : 5) * size) + QStringLiteral(".png"),
                             "png", pixmap))
                icon.addPixmap(pixmap);
        }
        return icon;
    }
};
}

COLORREF GetSysColor(int index)
{
    if (index < 0 || index >= int(std::size(kClassic)))
        return 0;
    return kClassic[index];
}

QColor ColorRefToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

COLORREF QColorToColorRef(const QColor& c) { return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue())); }

QString SubstituteFontFace(const QString& face)
{
    for (const Substitute& s : kFaces)
        if (face.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.with);
    return face;
}

void ApplyClassicLook()
{
    for (const Substitute& s : kFaces)
        QFont::insertSubstitution(QString::fromLatin1(s.face), QString::fromLatin1(s.with));
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new CClassicStyle(fusion));
    QPalette pal;
    auto set = [&](QPalette::ColorRole role, int sys) { pal.setColor(role, ColorRefToQColor(GetSysColor(sys))); };
    set(QPalette::Window, COLOR_BTNFACE);
    set(QPalette::WindowText, COLOR_WINDOWTEXT);
    set(QPalette::Base, COLOR_WINDOW);
    set(QPalette::AlternateBase, COLOR_BTNFACE);
    set(QPalette::Text, COLOR_WINDOWTEXT);
    set(QPalette::Button, COLOR_BTNFACE);
    set(QPalette::ButtonText, COLOR_BTNTEXT);
    set(QPalette::Light, COLOR_BTNHIGHLIGHT);
    set(QPalette::Midlight, COLOR_3DLIGHT);
    set(QPalette::Mid, COLOR_BTNSHADOW);
    set(QPalette::Dark, COLOR_BTNSHADOW);
    set(QPalette::Shadow, COLOR_3DDKSHADOW);
    set(QPalette::Highlight, COLOR_HIGHLIGHT);
    set(QPalette::HighlightedText, COLOR_HIGHLIGHTTEXT);
    set(QPalette::ToolTipBase, COLOR_INFOBK);
    set(QPalette::ToolTipText, COLOR_INFOTEXT);
    pal.setColor(QPalette::Disabled, QPalette::Text, ColorRefToQColor(GetSysColor(COLOR_GRAYTEXT)));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, ColorRefToQColor(GetSysColor(COLOR_GRAYTEXT)));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, ColorRefToQColor(GetSysColor(COLOR_GRAYTEXT)));
    QApplication::setPalette(pal);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);  // "MS Sans Serif" 8 point at 96 dots per inch
    QApplication::setFont(font);
}
