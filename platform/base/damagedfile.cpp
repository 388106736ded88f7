/*
 * Opens and reads data files, and moves damaged ones out of the way so that a fresh file can take
 * the name. ReadArchiveFile wraps a loader for ReadDataFile, which opens through OpenDataFile; a
 * CException from the reader ends in KeepDamagedFile, which moves the file first and then tells
 * the user. OpenDataFileInPlace uses the same step to clear the path before a file is changed
 * where it lies. Entries made or renamed directly here are passed to NoteDirectoryChange, so that
 * later look-ups without regard to case find them.
 */
#include "platform/base/damagedfile.h"

#include "platform/base/archive.h"
#include "platform/base/codepage.h"
#include "platform/base/exceptions.h"
#include "platform/base/lasterror.h"
#include "platform/base/registered.h"
#include "platform/base/safefile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Tell(const CString& strText) { DamagedFileTeller().TellDamagedFile(strText); }

const char kKeptFormat[] = "The file \"%s\" was damaged and could not be read. It has been kept as \"%s\".";
const char kNotKeptFormat[] = "The file \"%s\" was damaged and could not be read.";

// Local time in 15 characters: eight for the day, a hyphen, six for the time. Two calls within one
// second give the same text, so callers add a number when the name is taken.
std::string Stamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// The bytes the file shows (a link is followed) written through the safe
// writer, which a link at the target does not redirect.
bool CopyFileTo(const CString& strFrom, const CString& strTo)
{
    CFile in;
    CSafeFile out;
    if (!in.Open(strFrom, CFile::modeRead) || !out.OpenReplace(strTo))
        return false;
    // Commit comes last, after the source has been read to its end and closed, so a CFileException
    // on the way leaves the new contents uncommitted.
    try {
        std::string block(1 << 20, '\0');
        for (UINT nRead; (nRead = in.Read(block.data(), UINT(block.size()))) > 0;)
            out.Write(block.data(), nRead);
        in.Close();
        out.Commit();
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

// A file that could not be moved is found damaged at every read: told once
// per run.
bool FirstTimeFor(const std::string& path)
{
    // Lives as long as the process. insert reports whether the path was new, so a second call with
    // the same path gives false.
    static std::set<std::string> told;
    return told.insert(path).second;
}

}  // namespace

void IDamagedFileTeller::TellDamagedFile(const CString& strText)
{
    std::fprintf(stderr, "%s\n", ToUtf8(static_cast<LPCTSTR>(strText)).c_str());
}

IDamagedFileTeller& DamagedFileTeller() { return RegisteredOrDefault<IDamagedFileTeller>(); }

void RegisterDamagedFileTeller(IDamagedFileTeller* pTeller) { Registered<IDamagedFileTeller>() = pTeller; }

CString MoveDamagedFileAside(const CString& strPath)
{
    const std::string from = ResolvePathCase(strPath);
    struct stat st;
    // lstat looks at the entry itself, so a link is moved as a link, even one that leads nowhere.
    if (from.empty() || ::lstat(from.c_str(), &st) != 0)
        return CString();
    const std::string base = from + ".damaged-" + Stamp();
    // Tries the bare stamp, then "-2" up to "-999". Only a name already taken leads to another
    // try; any other error ends the loop with an empty result.
    for (int n = 1; n < 1000; ++n) {
        const std::string to = n == 1 ? base : base + "-" + std::to_string(n);
        // Never over an earlier copy, even one made at the same moment.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            NoteDirectoryChange(from, false);
            NoteDirectoryChange(to, true);
            // The folder as the caller wrote it is joined to the name as it is on disk:
            // "Data/Foo.dat" stored as "data/foo.dat" gives "Data/foo.dat.damaged-" and the stamp.
            // Without a slash nSlash is -1, so the folder part is empty.
            const CString strFrom(strPath);
            const int nSlash = strFrom.ReverseFind('/');
            return strFrom.Left(nSlash + 1) + CString(to.substr(to.rfind('/') + 1).c_str());
        }
        if (errno != EEXIST)
            break;
    }
    return CString();
}

CString KeepDamagedCopy(const CString& strPath)
{
    const std::string from = ResolvePathCase(strPath);
    struct stat st;
    // Unlike the move, this follows a link and accepts only a regular file, since the contents are
    // what is to be kept.
    if (from.empty() || ::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return CString();
    const std::string base = from + ".damaged-" + Stamp();
    for (int n = 1; n < 1000; ++n) {
        const std::string to = n == 1 ? base : base + "-" + std::to_string(n);
        const CString strFrom(strPath);
        const CString strTo =
            strFrom.Left(strFrom.ReverseFind('/') + 1) + CString(to.substr(to.rfind('/') + 1).c_str());
        // link fails with EEXIST rather than replace an entry, so an earlier copy survives and the
        // next number is tried.
        if (::link(from.c_str(), to.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            // No second names here: a copy, made under a temporary name so
            // that a half copy never carries the kept name.
            if (!CopyFileTo(strPath, strTo))
                return CString();
        }
        NoteDirectoryChange(to, true);
        return strTo;
    }
    return CString();
}

CString KeepDamagedFile(const CString& strPath)
{
    struct stat st;
    // Checked first, so a path with nothing there ends without a message.
    if (::lstat(ResolvePathCase(strPath).c_str(), &st) != 0)
        return CString();
    // The move comes before the message, whose wording depends on the result. FirstTimeFor is
    // asked only when the move failed, so a successful move does not mark the path as told.
    const CString strAside = MoveDamagedFileAside(strPath);
    // Each copy kept is told of once (it is a new file); one that stays is
    // told of once.
    if (!strAside.IsEmpty() || FirstTimeFor(ResolvePathCase(strPath))) {
        CString strText;
        if (strAside.IsEmpty())
            strText.Format(kNotKeptFormat, static_cast<LPCTSTR>(strPath));
        else
            strText.Format(kKeptFormat, static_cast<LPCTSTR>(strPath), static_cast<LPCTSTR>(strAside));
        Tell(strText);
    }
    return strAside;
}

BOOL OpenDataFile(CFile& file, const CString& strPath, UINT nOpenFlags, CFileException* pError, BOOL* pKeptAside)
{
    if (pKeptAside)
        *pKeptAside = FALSE;
    // Filled even when the caller passes no pError, because the cause may still be changed below
    // before it is handed over.
    CFileException error;
    if (file.Open(strPath, nOpenFlags, &error))
        return TRUE;
    struct stat st;
    const std::string native = ResolvePathCase(strPath);
    // CFile::Open refuses whatever is not a regular file, and this second look tells that case
    // from other failures. A regular file that could not be opened stays in place and keeps its
    // own error.
    if (!native.empty() && ::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        KeepDamagedFile(strPath);
        if (pKeptAside)
            *pKeptAside = TRUE;
        // With this cause ReadDataFile returns missing, and the caller carries on as if no file
        // had been there.
        error.m_cause = CFileException::fileNotFound;
        error.m_lOsError = LONG(ERROR_FILE_NOT_FOUND);
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    if (pError)
        *pError = error;
    return FALSE;
}

DataFileRead ReadDataFile(const CString& strPath, const std::function<void(CFile&)>& read, UINT nFlags,
                          BOOL* pKeptAside)
{
    CFile file;
    CFileException error;
    if (!OpenDataFile(file, strPath, CFile::modeRead | CFile::shareDenyWrite, &error, pKeptAside))
        return IsMissingFileCause(error.m_cause) ? DataFileRead::missing : DataFileRead::unreadable;
    // Close stands inside the try, so an error there counts as damage too. An exception outside
    // the CException family passes through, and the destructor of file closes the handle.
    try {
        read(file);
        file.Close();
        return DataFileRead::loaded;
    } catch (const CException&) {
        // Closes the handle without throwing, before the file is moved.
        file.Abort();
    }
    if (!(nFlags & readCallerKeepsDamaged))
        KeepDamagedFile(strPath);
    return DataFileRead::damaged;
}

DataFileRead ReadArchiveFile(const CString& strPath, const std::function<void(CArchive&)>& load, UINT nFlags,
                             BOOL* pKeptAside)
{
    return ReadDataFile(
        strPath,
        [&](CFile& file) {
            // The archive is aborted before the file beneath it is closed, whatever was thrown.
            // The exception then goes on to ReadDataFile, which decides whether it means damage.
            CArchive ar(&file, CArchive::load);
            try {
                load(ar);
                ar.Close();
            } catch (...) {
                ar.Abort();
                throw;
            }
        },
        nFlags, pKeptAside);
}

namespace {

// The bytes a link shows, put in its place as a regular file.
BOOL ReplaceLinkWithCopy(const CString& strPath) { return CopyFileTo(strPath, strPath); }

}  // namespace

BOOL OpenDataFileInPlace(CFile& file, const CString& strPath, UINT nOpenFlags, CFileException* pError)
{
    const std::string native = ResolvePathCase(strPath);
    // Only the access bits are kept, so a modeCreate in nOpenFlags cannot make Open truncate the
    // file.
    const UINT nMode = nOpenFlags & (CFile::modeWrite | CFile::modeReadWrite);
    // This is the answer when the path is empty or the rounds run out; a failed create or open
    // puts its own error here.
    CFileException error(CFileException::fileNotFound, LONG(ERROR_FILE_NOT_FOUND), strPath);
    // Each step checks what is there, which may change under it; a few
    // rounds settle it.
    for (int nRound = 0; nRound < 4 && !native.empty(); ++nRound) {
        // A missing file takes two rounds: the first creates it empty, the second finds a regular
        // file and opens it. A link is likewise replaced in one round and opened in the next.
        struct stat st;
        if (::lstat(native.c_str(), &st) != 0) {
            // Made here: an exclusive create never follows a link.
            const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                NoteDirectoryChange(native, true);
            } else if (errno != EEXIST) {
                const LONG nOsError = LONG(SetLastErrorFromErrno(errno, ErrnoContext::File, native.c_str()));
                error = CFileException(CFileException::OsErrorToException(nOsError), nOsError, strPath);
                break;
            }
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            // When the copy fails, the link itself is moved aside, and the next round finds the
            // name free and creates the file.
            if (!ReplaceLinkWithCopy(strPath))
                KeepDamagedFile(strPath);
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            KeepDamagedFile(strPath);
            continue;
        }
        if (!file.Open(strPath, nMode, &error))
            break;
        // The file opened must be the one found, not what a link put in its
        // place meanwhile pointed at; nothing has been written yet.
        struct stat opened, there;
        // Device and inode together identify a file. If they differ, the handle is closed and
        // another round looks again.
        if (::fstat(file.m_hFile, &opened) == 0 && ::lstat(native.c_str(), &there) == 0 && S_ISREG(there.st_mode) &&
            opened.st_dev == there.st_dev && opened.st_ino == there.st_ino)
            return TRUE;
        file.Abort();
    }
    if (pError)
        *pError = error;
    return FALSE;
}

BOOL IsMissingFileCause(int nCause)
{
    return nCause == CFileException::fileNotFound || nCause == CFileException::badPath;
}

CString GetInstalledDataDirectory()
{
    const char* pszShare = std::getenv("VELNARO_SHARE_DIR");
    if (pszShare && *pszShare)
        return FromUtf8(pszShare);
    char exe[PATH_MAX];
    // readlink writes no terminator, so the string is built from the length it returns.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return CString();
    std::string dir(exe, size_t(n));
    dir.erase(dir.rfind('/'));
    // For a program at "/opt/x/bin/app", dir is "/opt/x/bin" and the second entry gives
    // "/opt/x/share/velnaro". realpath removes the ".." and fails when the folder does not exist,
    // which moves on to the next entry.
    for (const char* rel : {"/share/velnaro", "/../share/velnaro", "/../../share/velnaro"}) {
        char real[PATH_MAX];
        struct stat st;
        if (::realpath((dir + rel).c_str(), real) &&
            ::stat((std::string(real) + "/rtres/Scenes.cbx").c_str(), &st) == 0)
            return FromUtf8(real);
    }
    return CString();
}

BOOL RestoreInstalledCopy(const CString& strPath)
{
    const CString strBase = GetDataBaseDirectory();
    const CString strShare = GetInstalledDataDirectory();
    // The base directory ends in a slash, so "/a/bc/f" is not taken to lie inside "/a/b/". The
    // path must also be longer than the base, so that a relative name is left.
    if (strShare.IsEmpty() || strPath.GetLength() <= strBase.GetLength() ||
        strPath.Left(strBase.GetLength()) != strBase)
        return FALSE;
    CFile source;
    if (!source.Open(strShare + "/" + strPath.Mid(strBase.GetLength()), CFile::modeRead))
        return FALSE;
    // The source is read whole before the target is touched, so a read error leaves the target as
    // it was.
    std::string data;
    try {
        char buf[65536];
        for (UINT n; (n = source.Read(buf, sizeof buf)) > 0;)
            data.append(buf, n);
        source.Close();
    } catch (const CFileException&) {
        source.Abort();
        return FALSE;
    }
    return WriteFileSafely(strPath, data);
}
