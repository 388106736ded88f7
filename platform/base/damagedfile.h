// The one rule for a data file that cannot be read whole: before anything
// replaces it, it is kept beside itself under a name no earlier copy has
// ("name.damaged-YYYYMMDD-HHMMSS", then "-2", "-3" ...), and the user is told
// once for each copy kept, naming the file and where it was kept. Every reader of a data file
// follows it, then goes on as its file's own recovery says.
#pragma once
#include <functional>
#include "platform/base/file.h"
#include "platform/base/str.h"

class CArchive;

// How the user is told: the user-interface layer registers its message box
// at start-up. The default writes the text to standard error.
class IDamagedFileTeller {
public:
    virtual ~IDamagedFileTeller() = default;
    virtual void TellDamagedFile(const CString& strText);
};
IDamagedFileTeller& DamagedFileTeller();
// Null puts the default back.
void RegisterDamagedFileTeller(IDamagedFileTeller* pTeller);

// Keeps the file aside and tells the user. Returns the name it was kept
// under, empty when there was nothing there or it could not be moved (the
// user is told that too).
CString KeepDamagedFile(const CString& strPath);

// The same without telling: for a caller that tells the user in words of
// its own.
CString MoveDamagedFileAside(const CString& strPath);

// Keeps a copy of the file under the same kind of name and leaves the file
// where it is, without telling: for a file about to be replaced whole by a
// mended one. The copy is a second name of the same file where the file
// system allows (so it is made at once), else a real copy. The name of the
// copy, empty when none could be made.
CString KeepDamagedCopy(const CString& strPath);

// Opens a data file for reading (a link is followed). Anything but a regular
// file in its place (a directory, a FIFO, a device) is no data file: it is
// kept aside by KeepDamagedFile and the open fails as for a missing file.
BOOL OpenDataFile(CFile& file, const CString& strPath, UINT nOpenFlags = CFile::modeRead | CFile::shareDenyWrite,
                  CFileException* pError = nullptr, BOOL* pKeptAside = nullptr);

// How reading a data file ended.
enum class DataFileRead {
    loaded,      // read whole
    missing,     // no file there (or something not a file, kept aside)
    unreadable,  // a file is there but could not be opened; left where it is
    damaged,     // the reader failed on it; kept aside unless the caller keeps it
};

// The caller keeps a damaged file its own way (a copy, words of its own):
// the reader leaves it where it is.
enum DataFileReadFlags : UINT { readCallerKeepsDamaged = 0x1 };

// Reads a data file: opened with OpenDataFile, handed to the reader, and
// when the reader throws (a CArchiveException, a CFileException or any other
// CException) the file is damaged and kept aside with KeepDamagedFile. A
// reader that finds the bytes are not its file's throws too. *pKeptAside as
// for OpenDataFile. The twin of WriteArchiveFile (platform/base/safefile.h).
DataFileRead ReadDataFile(const CString& strPath, const std::function<void(CFile&)>& read, UINT nFlags = 0,
                          BOOL* pKeptAside = nullptr);
// The same through an archive, which the loader need not close.
DataFileRead ReadArchiveFile(const CString& strPath, const std::function<void(CArchive&)>& load, UINT nFlags = 0,
                             BOOL* pKeptAside = nullptr);

// Opens a data file to change it where it lies (appending, cutting a range
// out): made when missing, never truncated; nOpenFlags gives modeWrite or
// modeReadWrite. Nothing is ever written through a link: a link in the
// file's place is first replaced by a regular file holding the bytes it
// showed (through the safe writer), as a save replaces one. A link that
// shows no regular file, and a directory, FIFO or device in the file's
// place, are kept aside by KeepDamagedFile and a new file is made. FALSE
// (and *pError) when the file cannot be had.
BOOL OpenDataFileInPlace(CFile& file, const CString& strPath, UINT nOpenFlags = CFile::modeWrite,
                         CFileException* pError = nullptr);

// Where the installation's default data lies: $VELNARO_SHARE_DIR, else the
// share/velnaro of the build or install tree beside the running program (the
// one holding rtres/Scenes.cbx); empty when there is none.
CString GetInstalledDataDirectory();

// For a file the installation supplies: when the path lies inside the base
// directory and the installation holds a file of the same relative name, that
// copy is put in its place (through the safe writer). TRUE when it was.
BOOL RestoreInstalledCopy(const CString& strPath);

// TRUE when a file-open failure means that there is no file (missing name or
// directory, or something kept aside by OpenDataFile).
BOOL IsMissingFileCause(int nCause);
