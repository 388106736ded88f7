/*
 * Loads data and pictures from Qt resources, building each path from a kind, an id or name and a
 * list of extensions tried in order. The picture loader by number turns the id into text and hands
 * over to the one by name, which decodes through ReadPixmapAs.
 */
#include "platform/draw/resfile_p.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

#include <cstring>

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
    return LoadResourcePixmap(kind, QByteArray::number(nID).constData(), pixmap);
}

bool LoadResourcePixmap(const char* kind, const char* pszName, QPixmap& pixmap)
{
    // A slash is refused, so a name stays inside its kind's folder.
    if (!pszName || !*pszName || std::strchr(pszName, '/'))
        return false;
    for (const char* ext : {".png", ".bmp"}) {
        QString path =
            QStringLiteral(":/res/%1/%2%3").arg(QLatin1String(kind), QString::fromLatin1(pszName), QLatin1String(ext));
        // ext + 1 skips the dot. A PNG that exists but cannot be decoded still leaves the BMP to
        // be tried.
        if (QFile::exists(path) && ReadPixmapAs(path, ext + 1, pixmap))
            return true;
    }
    return false;
}

bool ReadPixmapAs(const QString& path, const char* pszFormat, QPixmap& pixmap)
{
    QImageReader reader(path, pszFormat);
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    pixmap = QPixmap::fromImage(image);
    return true;
}
