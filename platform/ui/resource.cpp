#include "platform/ui/resource.h"

#include <QByteArray>
#include <QFile>
#include <QPixmap>
#include <QString>
#include <map>

namespace {
template <class T>
std::map<UINT, T>& Table()
{
    static std::map<UINT, T> table;
    return table;
}
}

void RegisterMenuResource(UINT nID, const MENUITEMDEF* p, int n)
{
    Table<std::vector<MENUITEMDEF>>()[nID].assign(p, p + n);
}

const std::vector<MENUITEMDEF>* FindMenuResource(UINT nID)
{
    auto& t = Table<std::vector<MENUITEMDEF>>();
    auto it = t.find(nID);
    return it == t.end() ? nullptr : &it->second;
}

void RegisterAcceleratorResource(UINT nID, const ACCEL* p, int n)
{
    Table<std::vector<ACCEL>>()[nID].assign(p, p + n);
}

const std::vector<ACCEL>* FindAcceleratorResource(UINT nID)
{
    auto& t = Table<std::vector<ACCEL>>();
    auto it = t.find(nID);
    return it == t.end() ? nullptr : &it->second;
}

void RegisterDialogResource(const DLGDEF& def)
{
    Table<DLGDEF>()[def.nID] = def;
}

const DLGDEF* FindDialogResource(UINT nID)
{
    auto& t = Table<DLGDEF>();
    auto it = t.find(nID);
    return it == t.end() ? nullptr : &it->second;
}

void RegisterToolBarResource(UINT nID, const UINT* p, int n)
{
    Table<std::vector<UINT>>()[nID].assign(p, p + n);
}

const std::vector<UINT>* FindToolBarResource(UINT nID)
{
    auto& t = Table<std::vector<UINT>>();
    auto it = t.find(nID);
    return it == t.end() ? nullptr : &it->second;
}

bool LoadResourceData(const char* kind, UINT nID, QByteArray& data)
{
    for (const char* ext : {"", ".htm", ".txt", ".bin"}) {
        QFile f(QStringLiteral(":/res/%1/%2%3").arg(QLatin1String(kind)).arg(nID).arg(QLatin1String(ext)));
        if (f.open(QIODevice::ReadOnly)) {
            data = f.readAll();
            return true;
        }
    }
    return false;
}

bool LoadResourcePixmap(const char* kind, UINT nID, QPixmap& pixmap)
{
    for (const char* ext : {".png", ".bmp"}) {
        QString path = QStringLiteral(":/res/%1/%2%3").arg(QLatin1String(kind)).arg(nID).arg(QLatin1String(ext));
        if (QFile::exists(path) && pixmap.load(path))
            return true;
    }
    return false;
}
