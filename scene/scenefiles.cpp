#include "scene/scenefiles.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstring>

namespace {
std::string& ResourceDir()
{
    static std::string dir;
    return dir;
}
}

std::string GetSceneResourceDir()
{
    if (!ResourceDir().empty())
        return ResourceDir();
    QByteArray home = qgetenv("VELNARO_HOME");
    QString base = home.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/velnaro"
                                  : QString::fromLocal8Bit(home);
    return (base + "/rtres/").toStdString();
}

void SetSceneResourceDir(const std::string& dir)
{
    ResourceDir() = dir;
    if (!dir.empty() && dir.back() != '/')
        ResourceDir() += '/';
}

bool IsBareFileName(const char* name)
{
    if (!name || !*name)
        return false;
    if (std::strpbrk(name, "/\\:"))
        return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

std::string SceneResourcePath(const char* name)
{
    if (!IsBareFileName(name))
        return {};
    return GetSceneResourceDir() + name;
}

std::string FindDefaultDataDir()
{
    QByteArray env = qgetenv("VELNARO_SHARE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env).toStdString();
    QString app = QCoreApplication::applicationDirPath();
    for (const char* rel : {"/share/velnaro", "/../share/velnaro", "/../../share/velnaro"}) {
        QString dir = QDir::cleanPath(app + rel);
        if (QFileInfo(dir + "/rtres/Scenes.cbx").exists())
            return dir.toStdString();
    }
    return {};
}

bool InstallDefaultData(const std::string& shareDir, const std::string& home)
{
    if (shareDir.empty())
        return false;
    QDir from(QString::fromStdString(shareDir));
    bool ok = true;
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString src = it.next();
        QString dest = QString::fromStdString(home) + from.relativeFilePath(src);
        if (QFileInfo::exists(dest))
            continue;
        QDir().mkpath(QFileInfo(dest).path());
        // A half-copied file must not look installed at the next start.
        QString part = dest + ".part";
        QFile::remove(part);
        if (!QFile::copy(src, part) || !QFile::rename(part, dest)) {
            QFile::remove(part);
            ok = false;
        }
    }
    return ok;
}
