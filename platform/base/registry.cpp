/*
 * Keeps the store in memory as a map from full key path to values, read from its text file at the
 * first use and written out whole after a change. Calls on a key run through WithKey, which takes
 * the lock, loads the store and turns the handle into a path; the function handed to it works on
 * the maps and calls Save when it changed something. A handle is a number that stands for a path,
 * not a pointer into the maps. While a batch is open Save only notes that a write is due, and the
 * end of the last batch does it.
 */
#include "platform/base/registry.h"

#include "platform/base/codepage.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/hexdigits.h"
#include "platform/base/lasterror.h"
#include "platform/base/safefile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

// The bytes are kept as the caller gave them, so a string has its terminator only if it was passed
// in or added by RegSetValue.
struct Value {
    DWORD type = REG_SZ;
    std::string data;
};
inline unsigned char LowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

std::string ToLowerAscii(std::string s)
{
    for (char& c : s)
        c = char(LowerAscii((unsigned char)c));
    return s;
}

// Folds only A to Z and compares bytes unsigned, so the order does not hang on the locale. "Ab"
// and "aB" are one key, and "ab" comes before "ABC" because it is shorter.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const
    {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            unsigned char ca = LowerAscii((unsigned char)a[i]), cb = LowerAscii((unsigned char)b[i]);
            if (ca != cb)
                return ca < cb;
        }
        return a.size() < b.size();
    }
};
using Values = std::map<std::string, Value, NoCase>;

struct Store {
    std::string file;  // a file-system (UTF-8) path
    bool loaded = false;
    std::map<std::string, Values, NoCase> keys;  // full path -> values
    std::map<uintptr_t, std::string> handles;    // open handle -> full path
    // Counts up and is not set back, so a closed handle is reported as invalid instead of naming a
    // key opened later.
    uintptr_t nextHandle = 0x1000;
    bool unsaved = false;  // the last write failed: memory is ahead of the file
    int batches = 0;       // CRegistryBatch scopes open: changes wait for the last to end
    bool pending = false;  // a change waits for the end of the batch
};

Store& TheStore()
{
    static Store store;
    return store;
}

std::string DefaultFile() { return NativePath(GetDataBaseDirectory() + "registry.dat"); }

// Characters that are not hex digits are skipped.
std::string FromHex(std::string_view hex)
{
    std::string out;
    out.reserve(hex.size() / 2);
    // The first digit of a pair waits here: "4a" keeps 4, then gives 4 << 4 | 10 = 0x4a. A single
    // digit left at the end is dropped.
    int high = -1;
    for (char c : hex) {
        int d = HexDigitValue(static_cast<unsigned char>(c));
        if (d < 0)
            continue;
        if (high < 0) {
            high = d;
        } else {
            out += char(high << 4 | d);
            high = -1;
        }
    }
    return out;
}

// As hex, a name or value may hold line ends, "=" or ":" without upsetting the line format that
// Load splits.
std::string ToHex(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += HexDigitLower(b >> 4);
        out += HexDigitLower(b);
    }
    return out;
}

std::string_view Trimmed(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Every missing directory on the way to the file.
void MakeParentDirs(const std::string& file)
{
    // The search starts at 1 to pass over the root's slash: "/a/b/f" makes "/a" and "/a/b".
    // Results are ignored, since a directory that exists fails too; one that is really missing
    // shows when the file is written.
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1))
        ::mkdir(file.substr(0, slash).c_str(), 0777);
}

// Null for any other handle, which is how callers tell a predefined key from an opened one.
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
    // Set before the read, so that a read which yields nothing leaves an empty store and is not
    // tried again at the next call.
    s.loaded = true;
    if (s.file.empty())
        s.file = DefaultFile();
    const CString strFile = FromUtf8(s.file);
    std::string text;
    const DataFileRead result = ReadDataFile(strFile, [&](CFile& f) {
        char buf[4096];
        for (UINT n; (n = f.Read(buf, sizeof buf)) > 0;)
            text.append(buf, n);
    });
    if (result != DataFileRead::loaded)
        return;
    // A line that is none of the store's own is damage: what reads stays, and
    // the file is kept aside before the next write replaces it.
    bool damaged = false;
    std::string current;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line = Trimmed(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = std::string(line.substr(1, line.size() - 2));
            // Makes the key even when no value line follows, so a key without values survives a
            // restart.
            s.keys[current];
            continue;
        }
        if (line.empty())
            continue;
        // Nothing Save writes after the separator contains "=", so the last one on the line is the
        // separator. An empty name counts as damage because the default value is written as "@".
        size_t eq = line.rfind('=');
        if (current.empty() || eq == std::string_view::npos || eq == 0) {
            damaged = true;
            continue;
        }
        std::string_view rest = line.substr(eq + 1);
        size_t colon = rest.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            damaged = true;
            continue;
        }
        Value v;
        std::string type(rest.substr(0, colon));
        char* typeEnd = nullptr;
        errno = 0;
        unsigned long t = std::strtoul(type.c_str(), &typeEnd, 10);
        // strtoul alone would take a sign or leading blanks, hence the check for digits only.
        // Where unsigned long has 64 bits, 4294967296 parses without an error and is refused by
        // the last test.
        if (errno != 0 || *typeEnd != '\0' || type.find_first_not_of("0123456789") != std::string::npos ||
            t > 0xFFFFFFFFul) {
            damaged = true;
            continue;
        }
        v.type = DWORD(t);
        v.data = FromHex(rest.substr(colon + 1));
        // "6162=1:6300" becomes the value "ab" of type 1 with the bytes "c" and NUL. A later line
        // with the same name replaces the earlier one.
        s.keys[current][line.substr(0, eq) == "@" ? std::string() : FromHex(line.substr(0, eq))] = v;
    }
    if (damaged)
        KeepDamagedFile(strFile);
}

// Load must have run before, since it settles the file's path. The whole store is written each
// time, so the cost grows with its size and not with the change.
LONG Save(Store& s)
{
    // Set before anything can fail or be put off, so that SetValue does not skip an equal value
    // while the file is behind.
    s.unsaved = true;
    if (s.batches > 0) {
        s.pending = true;
        return LONG(ERROR_SUCCESS);
    }
    s.pending = false;
    MakeParentDirs(s.file);
    std::string text;
    for (const auto& [path, values] : s.keys) {
        text += "[" + path + "]\n";
        for (const auto& [name, v] : values)
            text += (name.empty() ? std::string("@") : ToHex(name)) + "=" + std::to_string(v.type) + ":" +
                    ToHex(v.data) + "\n";
    }
    if (!WriteFileSafely(FromUtf8(s.file), text))
        return LONG(ERROR_REGISTRY_IO_FAILED);
    s.unsaved = false;
    return LONG(ERROR_SUCCESS);
}

// A predefined key needs no entry among the handles; any other handle must still be open.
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

// A null or empty sub gives the path itself. One backslash between segments and none at the end
// keep a key to a single spelling, bar case: "HKEY_USERS" with "\a\\b\" gives "HKEY_USERS\a\b".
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

// Each call gives a new handle, even for a path already open, so each needs its own RegCloseKey.
HKEY NewHandle(Store& s, const std::string& path)
{
    uintptr_t h = s.nextHandle++;
    s.handles[h] = path;
    return reinterpret_cast<HKEY>(h);
}

// Guards all of the store, the handles and the batch count included.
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
    // Makes the key when it is missing, which RegSetValue relies on for a new sub-key.
    Values& values = s.keys[path];
    auto it = values.find(name);
    if (it != values.end() && it->second.type == type && it->second.data == data && !s.unsaved)
        return LONG(ERROR_SUCCESS);
    Value& v = values[name];
    v.type = type;
    v.data = std::move(data);
    return Save(s);
}

// The lock is held until fn returns, so iterators it takes from the maps are not upset by other
// threads. The path is a copy that fn may extend.
template <class F> LONG WithKey(HKEY key, F fn)
{
    std::lock_guard g(Lock());
    Store& s = TheStore();
    Load(s);
    std::string path;
    if (!PathOf(s, key, &path))
        return LONG(ERROR_INVALID_HANDLE);
    return fn(s, path);
}
}

// The count is the program's, not the thread's: while one batch is open, changes from every thread
// wait.
CRegistryBatch::CRegistryBatch()
{
    std::lock_guard g(Lock());
    ++TheStore().batches;
}

CRegistryBatch::~CRegistryBatch()
{
    std::lock_guard g(Lock());
    Store& s = TheStore();
    // With two nested batches the inner end brings the count to 1 and writes nothing; the outer
    // one brings it to 0 and writes if a change is waiting.
    if (--s.batches == 0 && s.pending)
        Save(s);  // a failure leaves the store unsaved: the next change writes again
}

// Tests move the store (their support header registryfile.h declares it).
void SetRegistryFile(const char* path)
{
    std::lock_guard g(Lock());
    Store& s = TheStore();
    // Changes not yet written are dropped. Handles stay open, as they are only paths, and the
    // batch count stays because the open scopes will still count it down.
    s.keys.clear();
    s.loaded = false;
    s.unsaved = false;
    s.pending = false;
    s.file = path ? std::string(path) : std::string();
}

LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result)
{
    if (!result)
        return LONG(ERROR_INVALID_PARAMETER);
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        path = Join(path, subKey);
        // A key that exists is just opened, without a write.
        if (!s.keys.count(path)) {
            s.keys[path];
            if (LONG rc = Save(s))
                return rc;
        }
        *result = NewHandle(s, path);
        return LONG(ERROR_SUCCESS);
    });
}

LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return LONG(ERROR_INVALID_PARAMETER);
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        path = Join(path, subKey);
        // A path without a backslash is a predefined key, which opens even when the store holds
        // nothing for it.
        if (path.find('\\') != std::string::npos && !s.keys.count(path))
            return LONG(ERROR_FILE_NOT_FOUND);
        *result = NewHandle(s, path);
        return LONG(ERROR_SUCCESS);
    });
}

LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result) { return RegOpenKeyEx(key, subKey, 0, KEY_ALL_ACCESS, result); }

LONG RegCloseKey(HKEY key)
{
    std::lock_guard g(Lock());
    // Predefined keys have no entry to erase, so closing one succeeds and leaves it usable.
    // Closing another handle twice gives an invalid handle the second time.
    if (RootName(key))
        return LONG(ERROR_SUCCESS);
    return TheStore().handles.erase(uintptr_t(key)) ? LONG(ERROR_SUCCESS) : LONG(ERROR_INVALID_HANDLE);
}

LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD cbData)
{
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        // Null data with a zero length is allowed and stores an empty value.
        if (!data && cbData)
            return LONG(ERROR_INVALID_PARAMETER);
        std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), cbData) : std::string();
        return SetValue(s, path, name ? name : "", type, std::move(bytes));
    });
}

LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD)
{
    if (type != REG_SZ || !data)
        return LONG(ERROR_INVALID_PARAMETER);
    // The class library passes the length without the terminator; the stored
    // value has it. A new key and its value are written at once.
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        // The length is taken from the text, not from the caller: "ab" is stored as three bytes,
        // so a query gets it back terminated.
        return SetValue(s, Join(path, subKey), "", REG_SZ, std::string(data, std::strlen(data) + 1));
    });
}

// With null data only the type and size are given. For a value of 3 bytes and a buffer of 2,
// nothing is copied, the size is set to 3 and the result is ERROR_MORE_DATA.
LONG RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD cbData)
{
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        auto k = s.keys.find(path);
        if (k == s.keys.end())
            return LONG(ERROR_FILE_NOT_FOUND);
        auto v = k->second.find(name ? name : "");
        if (v == k->second.end())
            return LONG(ERROR_FILE_NOT_FOUND);
        if (type)
            *type = v->second.type;
        DWORD need = DWORD(v->second.data.size());
        if (data) {
            if (!cbData || *cbData < need) {
                if (cbData)
                    *cbData = need;
                return LONG(ERROR_MORE_DATA);
            }
            std::memcpy(data, v->second.data.data(), need);
        }
        if (cbData)
            *cbData = need;
        return LONG(ERROR_SUCCESS);
    });
}

LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR data, LONG* cbData)
{
    HKEY sub;
    if (LONG rc = RegOpenKeyEx(key, subKey, 0, KEY_READ, &sub))
        return rc;
    // A missing size counts as 0, so a buffer passed without one is filled only by an empty value,
    // that is, not at all.
    DWORD cb = cbData ? DWORD(*cbData) : 0;
    LONG rc = RegQueryValueEx(sub, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(data), &cb);
    // Handed back on failure too, so after ERROR_MORE_DATA the caller knows the size it needs.
    if (cbData)
        *cbData = LONG(cb);
    RegCloseKey(sub);
    return rc;
}

LONG RegDeleteValue(HKEY key, LPCSTR name)
{
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        auto k = s.keys.find(path);
        // Only the value goes; the key stays even when this was its last one.
        if (k == s.keys.end() || !k->second.erase(name ? name : ""))
            return LONG(ERROR_FILE_NOT_FOUND);
        return Save(s);
    });
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey)
{
    return WithKey(key, [&](Store& s, std::string& path) -> LONG {
        path = Join(path, subKey);
        // Like Windows 95, the key goes with its sub-keys.
        bool any = false;
        // The closing backslash keeps neighbours out: deleting "a" takes "a\b" but not "ab".
        std::string prefix = ToLowerAscii(path + "\\");
        // The whole map is searched because sub-keys need not follow their key directly: "a 1"
        // sorts between "a" and "a\b", a blank being lower than a backslash.
        for (auto it = s.keys.begin(); it != s.keys.end();) {
            std::string lower = ToLowerAscii(it->first);
            // Two paths cannot each come before the other, so equal answers mean that neither does
            // and they are the same key.
            if (NoCase()(it->first, path) == NoCase()(path, it->first) || lower.rfind(prefix, 0) == 0) {
                it = s.keys.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        // One write covers the key and all its sub-keys; when nothing matched, the file is left
        // alone.
        return any ? Save(s) : LONG(ERROR_FILE_NOT_FOUND);
    });
}
