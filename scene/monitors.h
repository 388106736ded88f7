// The newsroom's news monitors: a temporary monitor and monitors 1 to 8 per
// user in "monitors.dat", the pictures they can show, and opening one in the
// news monitor window.
#pragma once
#include "platform/base/object.h"
#include "platform/base/str.h"

class CArchive;
class CDIB;
class CFrameWnd;

class CMonitorInfo : public CObject {
    DECLARE_SERIAL(CMonitorInfo)
public:
    CMonitorInfo() = default;
    CMonitorInfo(const char* name, const char* file, const char* bitmap)
        : m_strName(name), m_strMonitorFile(file), m_strBitmapFile(bitmap)
    {}
    void Read(CArchive& ar);
    void Write(CArchive& ar) const;

    CString m_strName;
    CString m_strMonitorFile;
    CString m_strBitmapFile;
};

constexpr int kMonitorCount = 8;

class CMonitorList : public CObject {
public:
    // Loads the user directory + "monitors.dat"; a missing file is made
    // with the defaults, a damaged or unreadable one is kept aside first.
    CMonitorList();
    void CreateDefaults();
    // FALSE when the file could not be written: the user is told, naming it.
    BOOL Save();

    // 0 is the temporary monitor, 1..8 the scene's monitors; null outside.
    CMonitorInfo* GetMonitor(int n);
    // The picture of monitor index + 1 (index 0..7), "defmon.bmp" when that
    // fails, a blank screen when both fail. The image is shared and replaced
    // by the next call.
    CDIB* GetMonitorPicture(int index);

    CMonitorInfo m_temporary;
    CMonitorInfo m_monitors[kMonitorCount];

private:
    // The file written, nothing told.
    BOOL Write();
};

// The subjects a monitor's name and picture are chosen from: 17 built-in
// rows and the installation's own monitor when it names one.
int GetMonitorPictureCount();
const CMonitorInfo* GetMonitorPictureRow(int index);

// The user directory + "monitors.dat".
CString GetMonitorsPath();
// A bare file name found in the user, defaults or run-time resource
// directory, as a full path; empty for names with separators or "..", and
// for names found nowhere.
CString GetMonitorFilePath(const CString& name);
// Where a monitor's picture is: a full path (a picture chosen with "...")
// as it is, a bare name as GetMonitorFilePath finds it; empty for other
// names and for pictures found nowhere.
CString GetMonitorPicturePath(const CString& name);

// What the monitors ask of the layers around them: the news layer's monitor
// window, the Monitor Properties dialog and the installation's own monitor.
// Until the news layer registers, opening a monitor tells the user the
// feature is not available; the dialog is this layer's own.
class IMonitorServices {
public:
    virtual ~IMonitorServices() = default;
    // Replaces the news monitor window by one for the file and returns its
    // frame (null when none could be made). `n` below 1 marks the window's
    // view.
    virtual CFrameWnd* OpenMonitorWindow(const CString& file, int n);
    // The Monitor Properties dialog: name, monitor file and picture of one
    // monitor; TRUE on OK.
    virtual BOOL EditMonitorProperties(CMonitorInfo& monitor);
    // Title, monitor file and bitmap file of the installation's monitor; by
    // default the installation defaults'.
    virtual void GetInstallationMonitor(CString& title, CString& file, CString& bitmap);
};
IMonitorServices& MonitorServices();
// Null puts the defaults back.
void RegisterMonitorServices(IMonitorServices* pServices);

// Opens monitor |n| (0 the temporary one), n in -8..8, and activates it.
void OpenNewsMonitor(int n);
