#include "platform/ui/clipboard.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/uimsg.h"
#include "platform/draw/qtstr_p.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

Qt::KeyboardModifiers g_keyModifiers;  // set by the key events (wndevents.cpp)
bool g_keyModifiersKnown = false;

SHORT GetKeyState(int nVirtKey)
{
    const Qt::KeyboardModifiers mods = g_keyModifiersKnown ? g_keyModifiers : QGuiApplication::keyboardModifiers();
    Qt::KeyboardModifier want;
    switch (nVirtKey) {
    case VK_SHIFT: want = Qt::ShiftModifier; break;
    case VK_CONTROL: want = Qt::ControlModifier; break;
    case VK_MENU: want = Qt::AltModifier; break;
    default: return 0;
    }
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
        if (strText[i] == '\r' && i + 1 < strText.GetLength() && strText[i + 1] == '\n')
            continue;
        text += strText[i];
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
        if (ch == '\n' && (i == 0 || strText[i - 1] != '\r'))
            text += '\r';
        text += ch;
    }
    rText = CString(text.c_str(), int(text.size()));
    return TRUE;
}

BOOL IsClipboardTextAvailable()
{
    QClipboard* clip = QGuiApplication::clipboard();
    const QMimeData* data = clip ? clip->mimeData() : nullptr;
    return data && data->hasText();
}
