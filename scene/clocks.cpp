/*
 * Keeps each user's world clocks in a file and lets the user edit them. Nothing is cached: every
 * query and every edit loads a fresh CClockList, so the file is the one shared state. Loading
 * falls back to default cities when there is no usable file. An edit works on a copy of one clock,
 * stores it in the list, saves the list and then refreshes the scene, which shows what was really
 * saved.
 */
#include "scene/clocks.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include "core/alerts.h"
#include "platform/ui/afxres.h"
#include "platform/ui/app.h"
#include "platform/base/archive.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/frame.h"
#include "platform/base/damagedfile.h"
#include "platform/base/safefile.h"
#include "scene/animview.h"
#include "scene/scenedata.h"
#include "scene/timezonetable.h"

#include <ctime>

IMPLEMENT_SERIAL(CClockInfo, CObject, 1)

void CClockInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName << m_nZone;
    } else {
        ar >> m_strName >> m_nZone;
    }
}

// ---------------------------------------------------------------------------

CClockList::~CClockList() { RemoveAll(); }

// Empty slots are null, and deleting null does nothing, so they need no test.
void CClockList::RemoveAll()
{
    for (CClockInfo* c : m_clocks)
        delete c;
    m_clocks.clear();
}

// The name is appended directly, so the directory must bring its own separator. With no user the
// result would be a bare file name, which is why callers test the directory first.
CString GetClocksPath() { return GetSceneUserDir() + "clocks.dat"; }

void CClockList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(m_clocks.size()));
        for (CClockInfo* c : m_clocks)
            ar.WriteObject(c);
        return;
    }
    // Reading appends to the list, so old clocks must go first or a second load would double them.
    RemoveAll();
    // An empty slot is stored as a null element.
    ReadOwnedList(
        ar, RUNTIME_CLASS(CClockInfo),
        [this](CObject* pObject) { m_clocks.push_back(static_cast<CClockInfo*>(pObject)); }, TRUE);
}

BOOL CClockList::Load()
{
    // No user logged in: nothing to read and nowhere to write.
    if (GetSceneUserDir().IsEmpty())
        return FALSE;
    const CString path = GetClocksPath();
    switch (ReadArchiveFile(path, [this](CArchive& ar) { Serialize(ar); })) {
    case DataFileRead::loaded: return TRUE;
    case DataFileRead::missing: break;
    // Drops whatever was read before the damage showed.
    case DataFileRead::damaged: RemoveAll(); break;
    case DataFileRead::unreadable:
        // Set aside rather than written over.
        if (KeepDamagedFile(path).IsEmpty())
            return FALSE;
        break;
    }
    SetDefaults();
    return TRUE;
}

// Leaves telling the user to Save, so that SetDefaults can write without a message.
BOOL CClockList::Write()
{
    return !GetSceneUserDir().IsEmpty() && WriteArchiveFile(GetClocksPath(), [this](CArchive& ar) { Serialize(ar); });
}

BOOL CClockList::Save()
{
    if (GetSceneUserDir().IsEmpty())
        return FALSE;
    if (Write())
        return TRUE;
    TellNotSaved("clocks", GetClocksPath(), "the clock keeps its previous setting");
    return FALSE;
}

void CClockList::SetDefaults()
{
    RemoveAll();
    static const char* const cities[ClockCount] = {"Los Angeles", "Dallas", "New York City", "London", "Tokyo"};
    for (const char* city : cities)
        m_clocks.push_back(new CClockInfo(city, FindTimeZoneByCity(city)));
    // Defaults that cannot be written are made again next time.
    Write();
}

BOOL CClockList::GetAt(int n, CClockInfo& clock) const
{
    // A file may hold more entries than ClockCount, or fewer, or null ones. In each case the
    // caller's record is left untouched, so a new CClockInfo keeps zone -1.
    if (n < 0 || n >= ClockCount || n >= GetSize() || !m_clocks[size_t(n)])
        return FALSE;
    clock.m_strName = m_clocks[size_t(n)]->m_strName;
    clock.m_nZone = m_clocks[size_t(n)]->m_nZone;
    return TRUE;
}

BOOL CClockList::SetAt(int n, const CClockInfo& clock)
{
    if (n < 0 || n >= ClockCount)
        return FALSE;
    // Skipped positions become empty slots: setting clock 3 in an empty list makes four slots,
    // with 0 to 2 null.
    if (n >= GetSize())
        m_clocks.resize(size_t(n) + 1, nullptr);
    CClockInfo*& slot = m_clocks[size_t(n)];
    if (!slot)
        slot = new CClockInfo;
    // The fields are copied into the list's own object, so the caller keeps its record.
    slot->m_strName = clock.m_strName;
    slot->m_nZone = clock.m_nZone;
    return TRUE;
}

// ---------------------------------------------------------------------------

CString GetClockName(int n)
{
    CClockList list;
    list.Load();
    CClockInfo clock;
    return list.GetAt(n, clock) ? clock.m_strName : CString();
}

void GetClockTimeAt(int n, int64_t utcSeconds, int& hours, int& minutes)
{
    CClockList list;
    list.Load();
    CClockInfo clock;
    // A clock that is absent or an empty slot is passed on as zone -1, the same value as an
    // unassigned one.
    GetZoneTimeOfDay(list.GetAt(n, clock) ? int(clock.m_nZone) : -1, utcSeconds, hours, minutes);
}

void GetClockTime(int n, int& hours, int& minutes) { GetClockTimeAt(n, int64_t(std::time(nullptr)), hours, minutes); }

// ---------------------------------------------------------------------------

namespace {

class CClockPropertiesDlg : public CDialog {
public:
    explicit CClockPropertiesDlg(CClockInfo& clock, CWnd* parent)
        : CDialog(IDD_CLOCK_PROPERTIES, parent), m_clock(clock), m_strName(clock.m_strName)
    {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        auto* zones = static_cast<CComboBox*>(GetDlgItem(IDC_CLOCK_ZONE));
        if (zones) {
            for (int i = 0; i < kTimeZoneCount; ++i) {
                CString text;
                text.Format("%s %s", TimeZoneTable[i].label, TimeZoneTable[i].city);
                int item = zones->AddString(text);
                // The sorted list's positions differ from the table's, so each item carries its
                // table index. It is set at once, before later insertions move the item.
                zones->SetItemData(item, DWORD_PTR(i));
                if (i == m_clock.m_nZone)
                    m_strSelected = text;
            }
            // The list is sorted: the clock's item is found by its text.
            if (!m_strSelected.IsEmpty())
                zones->SetCurSel(zones->FindStringExact(-1, m_strSelected));
        }
        return TRUE;
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_CLOCK_NAME, m_strName);
    }

    void OnZoneChanged()
    {
        UpdateData(TRUE);
        auto* zones = static_cast<CComboBox*>(GetDlgItem(IDC_CLOCK_ZONE));
        int sel = zones ? zones->GetCurSel() : CB_ERR;
        if (sel != CB_ERR && int(zones->GetItemData(sel)) != -1) {
            // Choosing a city replaces any name typed so far; UpdateData(FALSE) then shows it in
            // the name box.
            m_strName = TimeZoneTable[zones->GetItemData(sel)].city;
            UpdateData(FALSE);
        }
    }

    void OnOK() override
    {
        if (!UpdateData(TRUE))
            return;
        auto* zones = static_cast<CComboBox*>(GetDlgItem(IDC_CLOCK_ZONE));
        int sel = zones ? zones->GetCurSel() : CB_ERR;
        m_clock.m_nZone = sel == CB_ERR ? -1 : LONG(zones->GetItemData(sel));
        // The zone is brought into range before it is used as an index below. An empty name then
        // becomes the zone's city, or "Unassigned" for -1.
        if (m_clock.m_nZone < -1 || m_clock.m_nZone >= kTimeZoneCount)
            m_clock.m_nZone = -1;
        if (m_strName.IsEmpty())
            m_strName = m_clock.m_nZone == -1 ? CString("Unassigned") : CString(TimeZoneTable[m_clock.m_nZone].city);
        // The caller's record is changed only in OnOK, so cancelling the dialog leaves it as it
        // was.
        m_clock.m_strName = m_strName;
        EndDialog(IDOK);
    }

private:
    CClockInfo& m_clock;
    CString m_strName;
    CString m_strSelected;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClockPropertiesDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_CLOCK_ZONE, OnZoneChanged)
END_MESSAGE_MAP()
}

BOOL RunClockPropertiesDialog(CClockInfo& clock, CWnd* parent)
{
    CClockPropertiesDlg dlg(clock, parent);
    return dlg.DoModal() == IDOK;
}

void EditClock(int n, CWnd* frame)
{
    CClockList list;
    list.Load();
    CClockInfo working;
    // The result may be ignored: for an empty slot the dialog starts from a blank name and zone
    // -1.
    list.GetAt(n, working);
    if (!RunClockPropertiesDialog(working, frame))
        return;
    // Clocks beyond the five are refused here and never stored; a file that
    // cannot be written is told, and the clock keeps showing what was saved.
    if (list.SetAt(n, working))
        list.Save();

    auto* frameWnd = dynamic_cast<CFrameWnd*>(frame);
    // Runs after a failed save too. The casts give null for a null frame or another kind of view,
    // and the refresh is then skipped.
    if (auto* view = frameWnd ? dynamic_cast<CAnimView*>(frameWnd->GetActiveView()) : nullptr)
        view->RefreshScene();
}
