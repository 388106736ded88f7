// The Transfer Status window: one modeless window for every running
// download, a line per download with its bytes received and expected, and a
// meter of the sum of all of them.
#pragma once
#include "platform/ui/dialog.h"

#include <cstdint>
#include <vector>

// The program-wide Transfer Status window of the downloads while it exists
// (null otherwise); closing the browser asks first while it is there.
void SetTransferStatusWindow(CWnd* pWnd);
CWnd* GetTransferStatusWindow();
// TRUE while the window is there with a download still arriving; a file
// that is whole and only waits for its virus check is no transfer in
// progress.
BOOL IsTransferInProgress();

// The meter: a control painted here, the done part in the caption colour
// with the percentage over it.
class CProgressStatic : public CStatic {
public:
    // Takes over the parent's control of that id and shows 0 of 100.
    BOOL Attach(UINT nID, CWnd* pParent);
    // 64-bit so that files past 42 MB do not overflow the percentage.
    void SetProgress(uint64_t nTotal, uint64_t nDone);

    DWORD m_nFillEdge = 0;
    LONG m_nPercentShown = 0;
    CRect m_rectMeter;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CTransferStatusDlg : public CDialog {
public:
    CTransferStatusDlg() = default;
    ~CTransferStatusDlg() override;

    BOOL Create(CWnd* pParent);
    // Placed in the lower right corner of its owner's page.
    BOOL OnInitDialog() override;
    void AddItem(const void* pKey, LPCTSTR pszText);
    void SetItemSize(const void* pKey, uint64_t nSize);
    void AddItemProgress(const void* pKey, uint64_t nCount);
    // The window goes with its last row.
    void RemoveItem(const void* pKey);
    // The row's file is complete and being checked for viruses: the row is
    // found by pCheckKey from now on, shows the text as its name, and Cancel
    // passes it by (the check ends it).
    void MarkItemChecking(const void* pKey, const void* pCheckKey, LPCTSTR pszText);
    BOOL IsItemChecking(int nRow) const
    {
        return nRow >= 0 && size_t(nRow) < m_checking.size() && m_checking[size_t(nRow)];
    }

    int GetRowCount() const { return int(m_keys.size()); }
    // TRUE while a row's download still arrives.
    BOOL IsAnyItemReceiving() const;
    int FindRow(const void* pKey) const;
    uint64_t GetTotalReceived() const { return m_nTotalReceived; }
    uint64_t GetTotalExpected() const { return m_nTotalExpected; }
    CProgressStatic& GetMeter() { return m_meter; }

    // Cancels every listed download; each row goes when its download ends.
    void OnCancel() override;
    void OnOK() override {}

protected:
    void RefreshItem(int nRow);
    void DestroyIfEmpty();

    CProgressStatic m_meter;
    std::vector<const void*> m_keys;  // the catchers, not owned
    std::vector<uint64_t> m_received;
    std::vector<uint64_t> m_expected;
    std::vector<BYTE> m_checking;
    uint64_t m_nTotalReceived = 0;
    uint64_t m_nTotalExpected = 0;
    BOOL m_bCancelling = FALSE;
};

// The one window while downloads run, else null.
CTransferStatusDlg* GetTransferStatusDlg();
