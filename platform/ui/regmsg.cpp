/*
 * The first request for a name takes the next number from a counter, and a table kept for the life
 * of the process gives it back afterwards, one lock covering both.
 */
#include "platform/ui/regmsg.h"

#include <QByteArray>
#include <QHash>

#include <mutex>

UINT RegisterWindowMessage(LPCSTR lpString)
{
    if (!lpString || !*lpString)
        return 0;
    static std::mutex s_lock;
    static QHash<QByteArray, UINT> s_messages;
    static UINT s_nNext = 0xC000;
    std::lock_guard g(s_lock);
    const QByteArray key = QByteArray(lpString).toLower();
    auto it = s_messages.find(key);
    if (it != s_messages.end())
        return *it;
    if (s_nNext > 0xFFFF)
        return 0;
    const UINT nMessage = s_nNext++;
    s_messages.insert(key, nMessage);
    return nMessage;
}
