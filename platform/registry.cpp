/*
 * Keeps a Windows-style registry in memory and mirrors it to one text file. A root constant or an
 * open handle is turned into a full path, and that path finds the key's values in a map that
 * ignores case. The file is read at first use, and a change made through a key rewrites it whole
 * before the call returns. One lock guards the single store. Handles live in memory only:
 * RegCreateKey and RegOpenKeyEx give them out, RegCloseKey takes them back.
 */
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <map>
#include <mutex>
#include <string>

// Windows error codes the registry functions return.
namespace {
constexpr LONG kSuccess = 0;
constexpr LONG kFileNotFound = 2;
constexpr LONG kInvalidHandle = 6;
constexpr LONG kInvalidParameter = 87;
constexpr LONG kMoreData = 234;
constexpr LONG kCannotWrite = 1013; // ERROR_REGISTRY_IO_FAILED

// The bytes stay as the caller gave them, with a terminator only if one was passed; the type is a
// label that is not checked against them.
struct Value {
    DWORD type = REG_SZ;
    std::string data;
};
// Orders key paths and value names without regard to case, so "Software" and "SOFTWARE" are one
// entry. The map, and so the file, keeps the spelling that was stored first.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return QByteArray::fromStdString(a).toLower() < QByteArray::fromStdString(b).toLower();
    }
};
using Values = std::map<std::string, Value, NoCase>;

struct Store {
    QString file;
    bool loaded = false;
    std::map<std::string, Values, NoCase> keys; // full path -> values
    std::map<uintptr_t, std::string> handles;   // open handle -> full path
    // Counts up with each opening, so a closed handle's number is not given out again and its late
    // use is reported as invalid.
    uintptr_t nextHandle = 0x1000;
    bool unsaved = false; // the last write failed: memory is ahead of the file
};

Store& TheStore()
{
    static Store store;
    return store;
}

// A non-empty VELNARO_HOME wins: /tmp/v gives /tmp/v/registry.dat, without the velnaro folder used
// below the user's data location.
QString DefaultFile()
{
    QByteArray home = qgetenv("VELNARO_HOME");
    if (!home.isEmpty())
        return QString::fromLocal8Bit(home) + QStringLiteral("/registry.dat");
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velnaro/registry.dat");
}

const char* RootName(HKEY key)
{
    switch (uintptr_t(key)) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    }
    return nullptr;
}

// Text form: "[path]" lines, then "name=type:hex" with "@" for the default value.
void Load(Store& s)
{
    if (s.loaded)
        return;
    // Set before the file is opened, so a file that is not there yet counts as an empty registry
    // and is not looked for again at every call.
    s.loaded = true;
    if (s.file.isEmpty())
        s.file = DefaultFile();
    QFile f(s.file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    std::string current;
    while (!f.atEnd()) {
        QByteArray line = f.readLine().trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2).toStdString();
            // The lookup alone creates the entry, so a key without values survives a save and a
            // load.
            s.keys[current];
            continue;
        }
        // Lines before the first key, or without a name part, are skipped. Names and data are hex,
        // so neither can hold the '=' or ':' that split the line.
        int eq = line.lastIndexOf('=');
        if (current.empty() || eq <= 0)
            continue;
        QByteArray name = QByteArray::fromHex(line.left(eq));
        QByteArray rest = line.mid(eq + 1);
        int colon = rest.indexOf(':');
        if (colon <= 0)
            continue;
        Value v;
        v.type = rest.left(colon).toUInt();
        v.data = QByteArray::fromHex(rest.mid(colon + 1)).toStdString();
        // "@" is compared as text because it is no hex digit pair: it stands for the empty name.
        s.keys[current][line.left(eq) == "@" ? std::string() : name.toStdString()] = v;
    }
}

// Writes the whole store, not just the change. QSaveFile replaces the old file only at commit, so
// a failed write leaves the previous contents in place.
LONG Save(Store& s)
{
    // Assumed failed until commit succeeds, so each early return leaves the mark set and SetValue
    // knows to write again.
    s.unsaved = true;
    QFileInfo info(s.file);
    QDir().mkpath(info.absolutePath());
    QSaveFile f(s.file);
    if (!f.open(QIODevice::WriteOnly))
        return kCannotWrite;
    for (const auto& [path, values] : s.keys) {
        f.write("[" + QByteArray::fromStdString(path) + "]\n");
        for (const auto& [name, v] : values) {
            // A value "Size" of type 4 with the bytes 01 00 00 00 becomes "53697a65=4:01000000".
            QByteArray n = name.empty() ? QByteArray("@") : QByteArray::fromStdString(name).toHex();
            f.write(n + "=" + QByteArray::number(v.type) + ":" + QByteArray::fromStdString(v.data).toHex() + "\n");
        }
    }
    if (!f.commit())
        return kCannotWrite;
    s.unsaved = false;
    return kSuccess;
}

// Roots are recognised by their constant and need no opening; any other key must be in the handle
// table.
bool PathOf(Store& s, HKEY key, std::string* path)
{
    if (const char* root = RootName(key)) {
        *path = root;
        return true;
    }
    auto it = s.handles.find(uintptr_t(key));
    if (it == s.handles.end())
        return false;
    *path = it->second;
    return true;
}

// A null or empty sub gives the path itself, so a caller can mean the key it already holds. Under
// HKEY_CURRENT_USER, "\Software\\App\" gives "HKEY_CURRENT_USER\Software\App".
std::string Join(const std::string& path, LPCSTR sub)
{
    std::string r = path;
    if (!sub)
        return r;
    std::string part(sub);
    // Both separators name the same key; empty segments ("a\\b\\") are dropped.
    size_t start = 0;
    while (start <= part.size()) {
        size_t end = part.find('\\', start);
        if (end == std::string::npos)
            end = part.size();
        if (end > start)
            r += "\\" + part.substr(start, end - start);
        start = end + 1;
    }
    return r;
}

// Opening the same key twice gives two handles, each to be closed on its own.
HKEY NewHandle(Store& s, const std::string& path)
{
    uintptr_t h = s.nextHandle++;
    s.handles[h] = path;
    return reinterpret_cast<HKEY>(h);
}

// Recursive, so a function that WithKey runs under the lock could call another registry function
// without blocking itself.
std::recursive_mutex& Lock()
{
    static std::recursive_mutex m;
    return m;
}

// Runs fn under the lock on the loaded store with the path of an open key;
// a key that is not open is an invalid handle.
// A value set again as it is (as some are at every start) costs no write,
// unless the last write failed.
LONG SetValue(Store& s, const std::string& path, const std::string& name, DWORD type, std::string data)
{
    // Creates the key if it is absent, which lets RegSetValue write to a sub-key nobody has
    // created.
    Values& values = s.keys[path];
    auto it = values.find(name);
    // After a failed write memory already holds the new value, so comparing alone would report
    // success for something that is not on disk.
    if (it != values.end() && it->second.type == type && it->second.data == data && !s.unsaved)
        return kSuccess;
    Value& v = values[name];
    v.type = type;
    v.data = std::move(data);
    return Save(s);
}

// The path handed to fn is a copy, so fn may extend it with Join without altering what the handle
// stands for.
template <class F>
LONG WithKey(HKEY key, F fn)
{
    std::lock_guard g(Lock());
    Store& s = TheStore();
    Load(s);
    std::string path;
    if (!PathOf(s, key, &path))
        return kInvalidHandle;
    return fn(s, path);
}
}

// Writes nothing; the next call through a key loads the new file. Null returns to the default
// file, worked out again at that load. Handles stay open and from then on name the same paths in
// the new file.
void SetRegistryFile(const char* path)
{
    std::lock_guard g(Lock());
    Store& s = TheStore();
    s.keys.clear();
    s.loaded = false;
    s.unsaved = false;
    s.file = path ? QString::fromLocal8Bit(path) : QString();
}

LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result)
{
    if (!result)
        return kInvalidParameter;
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        path = Join(path, subKey);
        // An existing key is merely opened. A new one is saved first, and the caller gets a handle
        // only if that succeeded.
        if (!s.keys.count(path)) {
            s.keys[path];
            if (LONG rc = Save(s))
                return rc;
        }
        *result = NewHandle(s, path);
        return kSuccess;
    });
}

LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return kInvalidParameter;
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        path = Join(path, subKey);
        // A path without a backslash is a root, which opens even when nothing is stored under it.
        if (path.find('\\') != std::string::npos && !s.keys.count(path))
            return kFileNotFound;
        *result = NewHandle(s, path);
        return kSuccess;
    });
}

LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result)
{
    return RegOpenKeyEx(key, subKey, 0, KEY_ALL_ACCESS, result);
}

// Closing a root succeeds and changes nothing, while closing a handle twice gives kInvalidHandle.
// No load is needed, as handles are not in the file.
LONG RegCloseKey(HKEY key)
{
    std::lock_guard g(Lock());
    if (RootName(key))
        return kSuccess;
    return TheStore().handles.erase(uintptr_t(key)) ? kSuccess : kInvalidHandle;
}

LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD cbData)
{
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        // Null data with a count of zero is allowed and stores an empty value.
        if (!data && cbData)
            return kInvalidParameter;
        std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), cbData) : std::string();
        return SetValue(s, path, name ? name : "", type, std::move(bytes));
    });
}

LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD)
{
    if (type != REG_SZ || !data)
        return kInvalidParameter;
    // The class library passes the length without the terminator; the stored
    // value has it. A new key and its value are written at once.
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        // The length comes from strlen, not from the last parameter: "abc" is stored as four
        // bytes.
        return SetValue(s, Join(path, subKey), "", REG_SZ, std::string(data, std::strlen(data) + 1));
    });
}

LONG RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD cbData)
{
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        auto k = s.keys.find(path);
        if (k == s.keys.end())
            return kFileNotFound;
        auto v = k->second.find(name ? name : "");
        if (v == k->second.end())
            return kFileNotFound;
        if (type)
            *type = v->second.type;
        DWORD need = DWORD(v->second.data.size());
        if (data) {
            // A 10-byte value and a 4-byte buffer give kMoreData with *cbData set to 10 and the
            // buffer untouched. With null data the call just reports the size.
            if (!cbData || *cbData < need) {
                if (cbData)
                    *cbData = need;
                return kMoreData;
            }
            std::memcpy(data, v->second.data.data(), need);
        }
        if (cbData)
            *cbData = need;
        return kSuccess;
    });
}

LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR data, LONG* cbData)
{
    HKEY sub;
    if (LONG rc = RegOpenKeyEx(key, subKey, 0, KEY_READ, &sub))
        return rc;
    // The size is passed on through a DWORD and copied back whatever the result, so on kMoreData
    // the caller learns how much room is needed.
    DWORD cb = cbData ? DWORD(*cbData) : 0;
    LONG rc = RegQueryValueEx(sub, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(data), &cb);
    if (cbData)
        *cbData = LONG(cb);
    RegCloseKey(sub);
    return rc;
}

LONG RegDeleteValue(HKEY key, LPCSTR name)
{
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        auto k = s.keys.find(path);
        // A missing key and a missing value give the same error, and the file is not written.
        if (k == s.keys.end() || !k->second.erase(name ? name : ""))
            return kFileNotFound;
        return Save(s);
    });
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey)
{
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        path = Join(path, subKey);
        // Like Windows 95, the key goes with its sub-keys.
        bool any = false;
        // The trailing backslash keeps siblings apart: deleting "Software\App" takes
        // "Software\App\Recent" but not "Software\Apple".
        std::string prefix = QByteArray::fromStdString(path + "\\").toLower().toStdString();
        for (auto it = s.keys.begin(); it != s.keys.end();) {
            std::string lower = QByteArray::fromStdString(it->first).toLower().toStdString();
            // The two comparisons agree only when neither path sorts before the other, meaning
            // they are equal but for case. The whole map is walked, since "App!" sorts between
            // "App" and "App\Recent".
            if (NoCase()(it->first, path) == NoCase()(path, it->first) || lower.rfind(prefix, 0) == 0) {
                it = s.keys.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        return any ? Save(s) : kFileNotFound;
    });
}
