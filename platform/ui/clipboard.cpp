/*
 * Carries text and named formats between callers and Qt's clipboard, and answers for the state of
 * the modifier keys. An open session starts as a copy of the clipboard, collects what the setters
 * write and is handed over as a whole on closing; without a session each setter replaces the
 * clipboard's content at once. The getters read the clipboard itself, so what a session has
 * collected is not seen before it closes.
 */
#include "platform/ui/clipboard.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/uimsg.h"
#include "platform/draw/qtstr_p.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <map>
#include <memory>
#include <string>

namespace {

// The formats of the open session, handed over when it closes.
std::unique_ptr<QMimeData> g_pSession;

std::map<std::string, UINT>& RegisteredFormats()
{
    static std::map<std::string, UINT> formats;
    return formats;
}

// The MIME type a registered format travels under.
QString MimeTypeOf(UINT nFormat)
{
    // The map is keyed by name, so a number is found by going through it. A number that was not
    // registered gives an empty string, which the callers take as failure.
    for (const auto& [name, id] : RegisteredFormats()) {
        if (id != nFormat)
            continue;
        if (name == "Rich Text Format")
            return QStringLiteral("text/rtf");
        return QStringLiteral("application/x-velnaro-") + QString::fromLatin1(name.c_str());
    }
    return QString();
}

}  // namespace

// The session keeps ownership; the pointer is good only until EmptyClipboard or CloseClipboard.
QMimeData* ClipboardSessionData() { return g_pSession.get(); }

BOOL OpenClipboard()
{
    QClipboard* clip = QGuiApplication::clipboard();
    // An open session is left untouched by a second call.
    if (!clip || g_pSession)
        return FALSE;
    g_pSession = std::make_unique<QMimeData>();
    if (const QMimeData* now = clip->mimeData()) {
        // The bytes are copied because the present data belongs to the clipboard and goes away
        // when it is replaced. A picture is held as an image object and is copied separately.
        for (const QString& format : now->formats())
            g_pSession->setData(format, now->data(format));
        if (now->hasImage())
            g_pSession->setImageData(now->imageData());
    }
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!g_pSession)
        return FALSE;
    g_pSession = std::make_unique<QMimeData>();
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!g_pSession)
        return FALSE;
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip) {
        // The session ends even on failure, or the next OpenClipboard would be refused.
        g_pSession.reset();
        return FALSE;
    }
    // Qt's clipboard takes ownership of the data; release also leaves the pointer null, which
    // marks the session as closed.
    clip->setMimeData(g_pSession.release());
    return TRUE;
}

UINT RegisterClipboardFormat(LPCTSTR pszFormat)
{
    if (!pszFormat || !*pszFormat)
        return 0;
    auto& formats = RegisteredFormats();
    // The first name gets 0xC000, the second 0xC001. A known name is not inserted again and keeps
    // its number, and since names are not removed here, no number is given twice.
    auto [it, added] = formats.emplace(pszFormat, 0xC000 + UINT(formats.size()));
    return it->second;
}

BOOL SetClipboardData(UINT nFormat, const void* pData, DWORD cbSize)
{
    const QString type = MimeTypeOf(nFormat);
    // A null pointer is accepted with a size of 0 and sets an empty value.
    if (type.isEmpty() || (!pData && cbSize))
        return FALSE;
    QByteArray bytes(static_cast<const char*>(pData), qsizetype(cbSize));
    if (g_pSession) {
        g_pSession->setData(type, bytes);
        return TRUE;
    }
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip)
        return FALSE;
    auto* data = new QMimeData;
    data->setData(type, bytes);
    clip->setMimeData(data);
    return TRUE;
}

BOOL GetClipboardData(UINT nFormat, CString& rData)
{
    rData.Empty();
    const QString type = MimeTypeOf(nFormat);
    QClipboard* clip = QGuiApplication::clipboard();
    const QMimeData* data = clip ? clip->mimeData() : nullptr;
    if (type.isEmpty() || !data || !data->hasFormat(type))
        return FALSE;
    const QByteArray bytes = data->data(type);
    rData = CString(bytes.constData(), int(bytes.size()));
    return TRUE;
}

Qt::KeyboardModifiers g_keyModifiers;  // set by the key events (wndevents.cpp)
bool g_keyModifiersKnown = false;

SHORT GetKeyState(int nVirtKey)
{
    // The modifiers recorded from key events are preferred; Qt's are asked only until
    // g_keyModifiersKnown is set.
    const Qt::KeyboardModifiers mods = g_keyModifiersKnown ? g_keyModifiers : QGuiApplication::keyboardModifiers();
    Qt::KeyboardModifier want;
    switch (nVirtKey) {
    case VK_SHIFT: want = Qt::ShiftModifier; break;
    case VK_CONTROL: want = Qt::ControlModifier; break;
    case VK_MENU: want = Qt::AltModifier; break;
    default: return 0;
    }
    // The high bit makes the result negative, so both a test for < 0 and one with 0x8000 see a key
    // that is down. The toggle bit is not given.
    return (mods & want) ? SHORT(0x8000) : SHORT(0);
}

BOOL SetClipboardText(const CString& strText)
{
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip)
        return FALSE;
    std::string text;
    text.reserve(size_t(strText.GetLength()));
    for (int i = 0; i < strText.GetLength(); ++i) {
        // Drops a CR only in front of an LF: "a\r\nb" becomes "a\nb", while a lone CR stays.
        if (strText[i] == '\r' && i + 1 < strText.GetLength() && strText[i + 1] == '\n')
            continue;
        text += strText[i];
    }
    if (g_pSession) {
        g_pSession->setText(ToQString(std::string_view(text)));
        return TRUE;
    }
    clip->setText(ToQString(std::string_view(text)));
    return TRUE;
}

BOOL GetClipboardText(CString& rText)
{
    rText.Empty();
    QClipboard* clip = QGuiApplication::clipboard();
    const QMimeData* data = clip ? clip->mimeData() : nullptr;
    if (!data || !data->hasText())
        return FALSE;
    const CString strText = FromQString(clip->text());
    std::string text;
    text.reserve(size_t(strText.GetLength()) + 16);
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char ch = strText[i];
        // An LF that already has its CR is left alone, so "a\nb\r\nc" becomes "a\r\nb\r\nc"
        // without a doubled CR.
        if (ch == '\n' && (i == 0 || strText[i - 1] != '\r'))
            text += '\r';
        text += ch;
    }
    rText = CString(text.c_str(), int(text.size()));
    return TRUE;
}

BOOL IsClipboardTextAvailable()
{
    // Asked on every idle call by the windows' Paste commands, while an ask
    // of the system clipboard is a round trip to the display server (X11):
    // the answer is kept until the clipboard says it changed.
    static QPointer<QClipboard> s_watched;
    static enum { unknown, text, other } s_known = unknown;
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip)
        return FALSE;
    // The pointer turns null if the clipboard object is destroyed, so a new one is watched afresh,
    // and the same one is connected only once.
    if (s_watched != clip) {
        s_watched = clip;
        s_known = unknown;
        // Qt also signals changes of the X11 mouse selection; those say nothing about the
        // clipboard and keep the answer.
        QObject::connect(clip, &QClipboard::changed, clip, [](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                s_known = unknown;
        });
    }
    if (s_known == unknown) {
        const QMimeData* data = clip->mimeData();
        s_known = data && data->hasText() ? text : other;
    }
    return s_known == text;
}
