// Files on both sides of a transfer: made with known bytes, compared as
// whole trees by their hashes, and checked for the safe writer's leftovers.
#pragma once
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

inline QByteArray RandomBytes(int n, unsigned seed)
{
    QByteArray bytes(n, '\0');
    std::mt19937 random(seed);
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

inline std::string Sha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "missing " + path.toStdString();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

// Every file under the directory, relative, with its hash.
inline std::vector<std::string> Tree(const QString& root)
{
    std::vector<std::string> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.push_back(QDir(root).relativeFilePath(path).toStdString() + " " + Sha256(path));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The safe writer's temporaries: "name.~PID.N.XXXXXXXX".
inline bool HasTemporaryFiles(const QString& root)
{
    QDirIterator it(root, {"*.~*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext();
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
