#include "scene/scenefiles.h"
#include "platform/base/damagedfile.h"
#include "platform/base/file.h"
#include "platform/draw/qtstr_p.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
    return NativePath(GetDataBaseDirectory() + "rtres/");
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
    return NativePath(GetInstalledDataDirectory());
}

namespace {
// A plain copy: the whole installation is synced once, below.
bool CopyWithoutSync(const QString& src, const QString& dest)
{
    QFile in(src), out(dest);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char chunk[1 << 16];
    for (;;) {
        const qint64 n = in.read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(chunk, n) != n)
            return false;
    }
    out.close();
    return out.error() == QFileDevice::NoError;
}
}

bool InstallDefaultData(const std::string& shareDir, const std::string& home)
{
    if (shareDir.empty())
        return false;
    // Each missing file is copied beside its place first; all the copies are
    // made durable with one sync of the file system, and only then does each
    // take its name. A crash at any point leaves every file either whole or
    // missing (and copied again at the next start), never a half-copied file
    // under its real name.
    QDir from(QString::fromStdString(shareDir));
    bool ok = true;
    std::vector<std::pair<QString, QString>> copied;  // part, destination
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString src = it.next();
        QString dest = QString::fromStdString(home) + from.relativeFilePath(src);
        // Anything in the file's place (even a damaged file or a link) is
        // the user's: only what is missing is installed.
        if (QFileInfo(dest).exists() || QFileInfo(dest).isSymLink())
            continue;
        QDir().mkpath(QFileInfo(dest).path());
        QString part = dest + ".part";
        QFile::remove(part);
        if (CopyWithoutSync(src, part)) {
            copied.emplace_back(part, dest);
        } else {
            QFile::remove(part);
            ok = false;
        }
    }
    if (copied.empty())
        return ok;
    const int fd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    for (const auto& [part, dest] : copied) {
        if (!synced || !QFile::rename(part, dest)) {
            QFile::remove(part);
            ok = false;
        }
    }
    return ok;
}
