/*
 * Reads and edits INI files through the Windows profile functions. Load reads the whole file into
 * an Ini and Parse splits it into lines; the lookups return indexes into those lines, and a write
 * splices new text in at their byte offsets, which keeps the rest of the file as it was. No parsed
 * file is kept between calls. Reads of one value go through ReadProfileString and writes through
 * WriteProfileText, while the functions without a file name use win.ini in the data base
 * directory.
 */
#include "platform/base/profile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/lasterror.h"
#include "platform/base/safefile.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    // A carriage return counts as a trailing blank, so lines ending in CR LF parse like those
    // ending in LF.
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

enum class Kind { Other, Section, Entry };

// The views point into Ini::text, so changing that string or copying the Ini leaves them referring
// to the old bytes; Parse must run again after a change.
struct Line {
    size_t begin, end;  // the line's bytes in the file, end after its newline
    Kind kind;
    std::string_view name;   // section name or key
    std::string_view value;  // entry value
    bool hasEquals;
    bool blank;
};

struct Ini {
    std::string text;
    std::vector<Line> lines;
    bool exists = false;

    void Parse()
    {
        lines.clear();
        size_t pos = 0;
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            size_t end = nl == std::string::npos ? text.size() : nl + 1;
            std::string_view raw(text.data() + pos, (nl == std::string::npos ? text.size() : nl) - pos);
            std::string_view t = Trim(raw);
            Line l{pos, end, Kind::Other, {}, {}, false, t.empty()};
            if (!t.empty() && t.front() == '[') {
                size_t close = t.find(']');
                l.kind = Kind::Section;
                // For "[Mail]" the bracket is at 5, so 4 characters from index 1 are taken;
                // without a closing bracket the rest of the line is the name.
                l.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            } else if (!t.empty() && t.front() != ';') {
                l.kind = Kind::Entry;
                // The first equals sign splits the line: "a = b=c" has key "a" and value "b=c".
                size_t eq = t.find('=');
                if (eq == std::string_view::npos) {
                    l.name = t;
                } else {
                    l.name = Trim(t.substr(0, eq));
                    l.value = Trim(t.substr(eq + 1));
                    l.hasEquals = true;
                }
            }
            lines.push_back(l);
            pos = end;
        }
    }

    // Index of the first header of the section, or -1.
    int FindSection(const char* app) const
    {
        // With duplicate section names the first one wins, for reading and for writing.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Kind::Section && EqualNoCase1252(lines[i].name, app))
                return int(i);
        return -1;
    }
    // Lines of the section begun at header h: [h+1, SectionEnd).
    size_t SectionEnd(int h) const
    {
        size_t i = size_t(h) + 1;
        while (i < lines.size() && lines[i].kind != Kind::Section)
            ++i;
        return i;
    }
    int FindKey(int h, const char* key) const
    {
        // A line without an equals sign is passed over, and the first of duplicate keys wins.
        for (size_t i = size_t(h) + 1, e = SectionEnd(h); i < e; ++i)
            if (lines[i].kind == Kind::Entry && lines[i].hasEquals && EqualNoCase1252(lines[i].name, key))
                return int(i);
        return -1;
    }
};

bool Load(LPCTSTR lpFileName, Ini& ini)
{
    std::string path = ResolvePathCase(lpFileName);
    // Opened without waiting and read only as a regular file: a FIFO or a
    // directory in its place is no profile (as one that is missing).
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = ENOENT;
    }
    if (fd < 0) {
        SetLastErrorFromErrno(path.empty() ? ENOENT : errno, ErrnoContext::File, path.c_str());
        return false;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        ini.text.append(buf, size_t(n));
    }
    ::close(fd);
    ini.exists = true;
    ini.Parse();
    return true;
}

std::string_view Unquote(std::string_view v)
{
    // The length test keeps a lone quote from serving as both ends; one matching pair is removed,
    // so quotes inside stay.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

DWORD CopyOut(std::string_view s, LPTSTR buf, DWORD nSize)
{
    // nSize must be at least 1, or nSize - 1 wraps around; the caller checks this. "abcdef" into 4
    // bytes gives "abc" and returns 3.
    size_t n = std::min<size_t>(s.size(), nSize - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return DWORD(n);
}

// NUL-separated list ended by a second NUL; cut at a whole item.
DWORD CopyList(const std::vector<std::string>& items, LPTSTR buf, DWORD nSize)
{
    if (nSize < 2) {
        if (nSize)
            buf[0] = '\0';
        return 0;
    }
    size_t pos = 0;
    for (const std::string& it : items) {
        // An item needs its own NUL and one more for the list's end. With nSize 8, "abc" fits and
        // moves pos to 4, but "def" would need 4 + 4 = 8 of the 7 available, so the list ends
        // after "abc" and 6 is returned.
        if (pos + it.size() + 1 > size_t(nSize) - 1) {
            buf[pos] = '\0';
            if (pos + 1 < nSize)
                buf[pos + 1] = '\0';
            return nSize - 2;
        }
        std::memcpy(buf + pos, it.data(), it.size());
        pos += it.size();
        buf[pos++] = '\0';
    }
    buf[pos] = '\0';
    return DWORD(pos);
}

// Only the text before a line break can be stored on one line.
std::string_view OneLine(const char* s)
{
    std::string_view v(s ? s : "");
    size_t cut = v.find_first_of("\r\n");
    return cut == std::string_view::npos ? v : v.substr(0, cut);
}

}  // namespace

CString ReadProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPCTSTR lpFileName)
{
    Ini ini;
    if (lpAppName && lpKeyName && Load(lpFileName, ini)) {
        int h = ini.FindSection(lpAppName);
        int k = h < 0 ? -1 : ini.FindKey(h, lpKeyName);
        // A key that is present with an empty value gives the empty string, not the default.
        if (k >= 0)
            return CString(Unquote(ini.lines[size_t(k)].value));
    }
    // The default loses its trailing blanks, as Windows gives it back.
    std::string_view d(lpDefault ? lpDefault : "");
    while (!d.empty() && IsBlank(d.back()))
        d.remove_suffix(1);
    return CString(d);
}

DWORD GetPrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPTSTR lpReturnedString,
                              DWORD nSize, LPCTSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    if (lpAppName && lpKeyName)
        return CopyOut(ReadProfileString(lpAppName, lpKeyName, lpDefault, lpFileName).view(), lpReturnedString, nSize);
    Ini ini;
    std::vector<std::string> items;
    if (Load(lpFileName, ini)) {
        // A null section name lists the sections; otherwise a null key lists that section's keys.
        // lpDefault plays no part in either.
        if (!lpAppName) {
            for (const Line& l : ini.lines)
                if (l.kind == Kind::Section)
                    items.emplace_back(l.name);
        } else if (int h = ini.FindSection(lpAppName); h >= 0) {
            for (size_t i = size_t(h) + 1, e = ini.SectionEnd(h); i < e; ++i)
                if (ini.lines[i].kind == Kind::Entry && ini.lines[i].hasEquals)
                    items.emplace_back(ini.lines[i].name);
        }
    }
    return CopyList(items, lpReturnedString, nSize);
}

UINT GetPrivateProfileInt(LPCTSTR lpAppName, LPCTSTR lpKeyName, INT nDefault, LPCTSTR lpFileName)
{
    CString v = ReadProfileString(lpAppName, lpKeyName, "", lpFileName);
    // A missing key and an empty value look alike here, and both give nDefault.
    if (v.IsEmpty())
        return UINT(nDefault);
    // atoi reads leading digits: "12abc" gives 12 and "abc" gives 0, not nDefault.
    return UINT(std::atoi(v));
}

BOOL ReadProfileSection(LPCTSTR lpAppName, LPCTSTR lpFileName, std::vector<ProfileEntry>& rEntries)
{
    rEntries.clear();
    Ini ini;
    if (!lpAppName || !Load(lpFileName, ini))
        return FALSE;
    int h = ini.FindSection(lpAppName);
    if (h < 0)
        return FALSE;
    for (size_t i = size_t(h) + 1, e = ini.SectionEnd(h); i < e; ++i) {
        const Line& l = ini.lines[i];
        // Entries without an equals sign are kept too, and values keep their quotes, unlike in
        // ReadProfileString.
        if (l.kind == Kind::Entry)
            rEntries.push_back({CString(l.name), CString(l.value), l.hasEquals});
    }
    return TRUE;
}

DWORD GetPrivateProfileSection(LPCTSTR lpAppName, LPTSTR lpReturnedString, DWORD nSize, LPCTSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    std::vector<ProfileEntry> entries;
    // On failure the entries stay empty, so the result is an empty list.
    ReadProfileSection(lpAppName, lpFileName, entries);
    std::vector<std::string> items;
    items.reserve(entries.size());
    for (const ProfileEntry& e : entries)
        items.push_back(e.bHasEquals ? e.strKey.str() + "=" + e.strValue.str() : e.strKey.str());
    return CopyList(items, lpReturnedString, nSize);
}

namespace {
// A null key removes the section and a null string removes the key; otherwise the entry is
// replaced or added. The new text is built in full before the file is written.
BOOL WriteProfileText(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpString, LPCTSTR lpFileName, UINT nSafeFlags)
{
    if (!lpAppName || !lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Ini ini;
    // A missing file leaves ini empty, and the write then begins a new one.
    Load(lpFileName, ini);
    // New lines follow the file: one CR LF in it is enough to choose that form, and an empty or
    // new file gets it too.
    const std::string nl = (ini.text.empty() || ini.text.find("\r\n") != std::string::npos) ? "\r\n" : "\n";
    std::string out;
    int h = ini.FindSection(lpAppName);
    if (!lpKeyName) {
        // Nothing to remove is success, and the file is left unwritten.
        if (h < 0)
            return TRUE;
        size_t from = ini.lines[size_t(h)].begin;
        size_t e = ini.SectionEnd(h);
        // The cut runs to the next header, so comments and blank lines inside the section go as
        // well.
        size_t to = e < ini.lines.size() ? ini.lines[e].begin : ini.text.size();
        out = ini.text.substr(0, from) + ini.text.substr(to);
    } else {
        // OneLine keeps a line break in the key or value from adding lines of its own to the file.
        // A null lpString counts as empty here; the entry goes unused in that case.
        std::string entry = std::string(OneLine(lpKeyName)) + "=" + std::string(OneLine(lpString)) + nl;
        int k = h < 0 ? -1 : ini.FindKey(h, lpKeyName);
        if (!lpString) {
            if (k < 0)
                return TRUE;
            const Line& l = ini.lines[size_t(k)];
            out = ini.text.substr(0, l.begin) + ini.text.substr(l.end);
        } else if (k >= 0) {
            const Line& l = ini.lines[size_t(k)];
            out = ini.text.substr(0, l.begin) + entry + ini.text.substr(l.end);
        } else if (h >= 0) {
            // After the section's last non-blank line.
            size_t last = size_t(h);
            // Starting from the header puts the entry right below it when the section is empty;
            // blank lines before the next header stay after the new entry.
            for (size_t i = size_t(h) + 1, e = ini.SectionEnd(h); i < e; ++i)
                if (!ini.lines[i].blank)
                    last = i;
            size_t at = ini.lines[last].end;
            std::string before = ini.text.substr(0, at);
            if (!before.empty() && before.back() != '\n')
                before += nl;
            out = before + entry + ini.text.substr(at);
        } else {
            out = ini.text;
            if (!out.empty() && out.back() != '\n')
                out += nl;
            if (!out.empty())
                out += nl;
            out += "[" + std::string(OneLine(lpAppName)) + "]" + nl + entry;
        }
    }
    CFileException e;
    if (!WriteFileSafely(lpFileName, out, nSafeFlags, &e))
        return FALSE;
    // Load may have set an error for a file that did not exist yet; success clears it.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
}  // namespace

BOOL WritePrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpString, LPCTSTR lpFileName)
{
    return WriteProfileText(lpAppName, lpKeyName, lpString, lpFileName, 0);
}

CString GetSystemProfilePath() { return GetDataBaseDirectory() + "win.ini"; }

DWORD GetProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPTSTR lpReturnedString, DWORD nSize)
{
    return GetPrivateProfileString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, GetSystemProfilePath());
}

UINT GetProfileInt(LPCTSTR lpAppName, LPCTSTR lpKeyName, INT nDefault)
{
    return GetPrivateProfileInt(lpAppName, lpKeyName, nDefault, GetSystemProfilePath());
}

// A null section with a key or string given is no flush: it goes on and fails with
// ERROR_INVALID_PARAMETER.
BOOL WriteProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpString)
{
    // Every write reaches the file at once: a flush has nothing left to do.
    if (!lpAppName && !lpKeyName && !lpString)
        return TRUE;
    // Unlike WritePrivateProfileString, this passes ownerOnly to the file writer.
    return WriteProfileText(lpAppName, lpKeyName, lpString, GetSystemProfilePath(), CSafeFile::ownerOnly);
}
