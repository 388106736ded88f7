// Files of Qt's resource system by kind and id: ":/res/<kind>/<id>.<ext>".
#pragma once
#include "platform/base/wintypes.h"

class QByteArray;
class QPixmap;
class QString;

// Text pages and other data; false when there is none.
bool LoadResourceData(const char* kind, UINT nID, QByteArray& data);
// Pictures (PNG or BMP); false when there is none or it cannot be read.
bool LoadResourcePixmap(const char* kind, UINT nID, QPixmap& pixmap);
// The same for a resource named by text ("IDB_FTPSTOPU").
bool LoadResourcePixmap(const char* kind, const char* pszName, QPixmap& pixmap);
// The picture of a file in the format given ("png", "bmp") and that alone;
// false when it cannot be read so. A picture read without its format is
// first offered to every image plugin of Qt's, each loaded for it.
bool ReadPixmapAs(const QString& path, const char* pszFormat, QPixmap& pixmap);
