// Files of Qt's resource system by kind and id: ":/res/<kind>/<id>.<ext>".
#pragma once
#include "platform/base/wintypes.h"

class QByteArray;
class QPixmap;

// Text pages and other data; false when there is none.
bool LoadResourceData(const char* kind, UINT nID, QByteArray& data);
// Pictures (PNG or BMP); false when there is none or it cannot be read.
bool LoadResourcePixmap(const char* kind, UINT nID, QPixmap& pixmap);
// The same for a resource named by text ("IDB_FTPSTOPU").
bool LoadResourcePixmap(const char* kind, const char* pszName, QPixmap& pixmap);
