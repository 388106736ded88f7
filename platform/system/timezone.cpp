/*
 * Looks a zone up by name through QTimeZone and writes its offset only on success; London in July
 * gives 3600.
 */
#include "platform/system/timezone.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

BOOL GetZoneOffsetAt(const char* pszZone, int64_t utcSeconds, LONG* pOffset)
{
    if (!pszZone || !pOffset)
        return FALSE;
    const QTimeZone zone{QByteArray(pszZone)};
    if (!zone.isValid())
        return FALSE;
    *pOffset = LONG(zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC)));
    return TRUE;
}
