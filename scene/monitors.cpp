/*
 * Keeps the list of news monitors, one temporary and the rest numbered, in monitors.dat, and finds
 * their files and pictures. Building a CMonitorList reads that file or, failing that, normally
 * makes defaults from a table of pictures and writes them. The table and a single loaded picture
 * sit in static state shared by all lists. Opening a monitor's window and naming an installation's
 * own monitor go through a service object that can be replaced.
 */
#include "scene/monitors.h"

#include "core/cmdtargets.h"
#include "core/alerts.h"
#include "platform/base/damagedfile.h"
#include "platform/base/registered.h"
#include "platform/base/safefile.h"
#include "core/oemdefaults.h"
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/frame.h"
#include "scene/dib.h"
#include "scene/scenedata.h"
#include "scene/scenefiles.h"

#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_SERIAL(CMonitorInfo, CObject, 1)

namespace {
struct MonitorState {
    std::vector<CMonitorInfo> pictures;
    // One picture serves all lists, so each GetMonitorPicture call overwrites the last one.
    CDIB picture;
};

MonitorState& State()
{
    static MonitorState state;
    return state;
}

void FillPictureList()
{
    auto& rows = State().pictures;
    // Rows are added only while the list is empty, so it does not grow afterwards and pointers
    // from GetMonitorPictureRow hold until the list is cleared.
    if (!rows.empty())
        return;
    static const char* const builtIn[17][3] = {
        {"World News", "wnews.mon", "wnews.bmp"},
        {"Weather", "weather.mon", "weather.bmp"},
        {"Sports", "sports.mon", "sports.bmp"},
        {"Business", "business.mon", "business.bmp"},
        {"Arts", "", "artist.bmp"},
        {"Computers", "", "computer.bmp"},
        {"Fashion", "", "fashion.bmp"},
        {"History", "", "history.bmp"},
        {"Kids", "", "kids.bmp"},
        {"Law", "", "law.bmp"},
        {"Medicine", "", "medicine.bmp"},
        {"Parents", "", "parents.bmp"},
        {"Politics", "", "politics.bmp"},
        {"Religion", "", "religion.bmp"},
        {"Dining", "", "resturnt.bmp"},
        {"Science", "", "science.bmp"},
        {"Education", "", "teacher.bmp"},
    };
    for (const auto& row : builtIn)
        rows.emplace_back(row[0], row[1], row[2]);
    CString title, file, bitmap;
    MonitorServices().GetInstallationMonitor(title, file, bitmap);
    // Any one of the three texts is enough for a row, but a row without a monitor file is offered
    // only as a picture: CreateDefaults passes over it.
    if (!title.IsEmpty() || !file.IsEmpty() || !bitmap.IsEmpty())
        rows.emplace_back(title, file, bitmap);
}

// Older lists stored names relative to the program's working directory.
void StripPrefix(CString& text, const char* prefix)
{
    const int n = int(strlen(prefix));
    // For example, "rtres\wnews.bmp" becomes "wnews.bmp"; text without the prefix stays as it is.
    if (text.GetLength() >= n && text.Left(n) == prefix)
        text = text.Mid(n);
}

}

// ---------------------------------------------------------------------------

void CMonitorInfo::Read(CArchive& ar)
{
    ar >> m_strName >> m_strMonitorFile >> m_strBitmapFile;
    StripPrefix(m_strMonitorFile, "..\\..\\defaults\\");
    StripPrefix(m_strBitmapFile, "rtres\\");
}

// The field order must match Read, or existing files can no longer be read.
void CMonitorInfo::Write(CArchive& ar) const { ar << m_strName << m_strMonitorFile << m_strBitmapFile; }

// ---------------------------------------------------------------------------

CString GetMonitorsPath() { return GetSceneUserDir() + "monitors.dat"; }

CMonitorList::CMonitorList()
{
    FillPictureList();
    if (GetSceneUserDir().IsEmpty())
        return;
    const CString path = GetMonitorsPath();
    const DataFileRead result = ReadArchiveFile(path, [this](CArchive& ar) {
        // The temporary monitor comes first, then the numbered ones, in the order Write stores
        // them.
        m_temporary.Read(ar);
        for (CMonitorInfo& m : m_monitors)
            m.Read(ar);
    });
    if (result == DataFileRead::loaded)
        return;
    if (result == DataFileRead::damaged) {
        // The read may have filled some entries before it failed; all are emptied so that no
        // half-read values remain.
        for (CMonitorInfo* m = m_monitors; m != m_monitors + kMonitorCount; ++m)
            *m = CMonitorInfo();
        m_temporary = CMonitorInfo();
    } else if (result == DataFileRead::unreadable) {
        // Set aside rather than written over; without that the entries stay
        // empty for this operation.
        if (KeepDamagedFile(path).IsEmpty())
            return;
    }
    if (GetSceneUserDir().IsEmpty())
        return;
    CreateDefaults();
}

void CMonitorList::CreateDefaults()
{
    m_temporary = CMonitorInfo("Temporary News Monitor", "tempmon.mon", "defmon.bmp");
    size_t row = 0;
    const auto& rows = State().pictures;
    for (int n = 1; n <= kMonitorCount; ++n) {
        // Only rows with a monitor file become defaults. The built-in rows fill monitors 1 to 4,
        // an installation row with a file takes 5, and the rest get made-up names such as "Monitor
        // 6" with "monitor6.mon".
        while (row < rows.size() && rows[row].m_strMonitorFile.IsEmpty())
            ++row;
        if (row < rows.size()) {
            m_monitors[n - 1] = rows[row++];
        } else {
            CString name, file;
            name.Format("Monitor %d", n);
            file.Format("monitor%d.mon", n);
            m_monitors[n - 1] = CMonitorInfo(name, file, "defmon.bmp");
        }
    }
    // Defaults that cannot be written are made again next time.
    Write();
}

BOOL CMonitorList::Write()
{
    return !GetSceneUserDir().IsEmpty() && WriteArchiveFile(GetMonitorsPath(), [this](CArchive& ar) {
        m_temporary.Write(ar);
        for (const CMonitorInfo& m : m_monitors)
            m.Write(ar);
    });
}

BOOL CMonitorList::Save()
{
    // With no user directory this fails without a message; only a failed write is reported to the
    // user.
    if (GetSceneUserDir().IsEmpty())
        return FALSE;
    if (Write())
        return TRUE;
    TellNotSaved("news monitors", GetMonitorsPath());
    return FALSE;
}

CMonitorInfo* CMonitorList::GetMonitor(int n)
{
    // 0 is the temporary monitor and numbered ones start at 1, hence n - 1 below. Other numbers
    // give null.
    if (n == 0)
        return &m_temporary;
    return n >= 1 && n <= kMonitorCount ? &m_monitors[n - 1] : nullptr;
}

CDIB* CMonitorList::GetMonitorPicture(int index)
{
    // The index counts from 0, so 0 means monitor 1 and -1 the temporary monitor. The result is
    // never null, but it points to the shared picture and shows another image after the next call.
    CDIB& picture = State().picture;
    CMonitorInfo* m = GetMonitor(index + 1);
    const CString path = m ? GetMonitorPicturePath(m->m_strBitmapFile) : CString();
    if (!path.IsEmpty() && picture.Load(path))
        return &picture;
    const CString fallback = GetMonitorFilePath("defmon.bmp");
    if (!fallback.IsEmpty() && picture.Load(fallback))
        return &picture;
    // Neither loads: a blank screen, never the previous monitor's picture.
    picture.Create(1, 1);
    *picture.PixelAt(0, 0) = 0;
    return &picture;
}

int GetMonitorPictureCount()
{
    FillPictureList();
    return int(State().pictures.size());
}

const CMonitorInfo* GetMonitorPictureRow(int index)
{
    FillPictureList();
    return index >= 0 && index < int(State().pictures.size()) ? &State().pictures[size_t(index)] : nullptr;
}

// Tests read the list again (their support header scenereset.h declares it).
void ResetMonitorPictureList() { State().pictures.clear(); }

CFrameWnd* IMonitorServices::OpenMonitorWindow(const CString&, int)
{
    ShowNotAvailable();
    return nullptr;
}

void IMonitorServices::GetInstallationMonitor(CString& title, CString& file, CString& bitmap)
{
    // Without OEM defaults the three texts stay untouched, so FillPictureList finds them empty and
    // adds no row.
    if (g_pApp && g_pApp->GetOemDefaults()) {
        const COemDefaults* oem = g_pApp->GetOemDefaults();
        title = oem->m_strMonitorTitle;
        file = oem->m_strMonitorDefaultFilename;
        bitmap = oem->m_strMonitorBitmapFilename;
    }
}

IMonitorServices& MonitorServices() { return RegisteredOrDefault<IMonitorServices>(); }

void RegisterMonitorServices(IMonitorServices* pServices) { Registered<IMonitorServices>() = pServices; }

CString GetMonitorFilePath(const CString& name)
{
    if (!IsBareFileName(name))
        return CString();
    // The first match wins, so a file in the user directory hides one of the same name in the
    // other two.
    for (const CString& dir : {GetSceneUserDir(), GetSceneDefaultsDir(), GetSceneRTResDir()}) {
        // An empty directory would leave the bare name, which would be looked up in the working
        // directory.
        if (dir.IsEmpty())
            continue;
        CString path = dir + name;
        if (IsRegularFile(path))
            return path;
    }
    return CString();
}

CString GetMonitorPicturePath(const CString& name)
{
    // Only a leading '/' marks a full path; everything else must pass the bare name check in
    // GetMonitorFilePath.
    if (!name.IsEmpty() && name[0] == '/')
        return IsRegularFile(name) ? name : CString();
    return GetMonitorFilePath(name);
}

void OpenNewsMonitor(int n)
{
    // Checking the range before std::abs keeps the lowest int from overflowing. -3 and 3 open the
    // same monitor's file, but the service receives n with its sign; 0 opens the temporary
    // monitor.
    if (n < -kMonitorCount || n > kMonitorCount)
        return;
    CMonitorList list;
    CMonitorInfo* m = list.GetMonitor(std::abs(n));
    if (!m)
        return;
    if (CFrameWnd* frame = MonitorServices().OpenMonitorWindow(m->m_strMonitorFile, n))
        frame->ActivateFrame();
}
