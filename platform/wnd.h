// The window base: an object that owns a handle in the window table and
// answers messages through its window procedure. Frames, views, dialogs and
// hidden socket windows grow from it.
#pragma once
#include "platform/msgdefs.h"

// Registers an anonymous window class for the given class style and returns
// its name ("Afx:" and the style in hex); the name stays valid for ever.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HANDLE hCursor = nullptr, HANDLE hbrBackground = nullptr, HANDLE hIcon = nullptr);

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    // Enters the window in the table, then sends WM_NCCREATE and WM_CREATE;
    // a WM_CREATE answer of -1 destroys it again and fails.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                          int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu, LPVOID lpParam = nullptr);
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, LPVOID lpParam = nullptr);
    // Sends WM_DESTROY, destroys the children, drops the window's timers and
    // handle, then calls PostNcDestroy.
    virtual BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    static CWnd* FromHandlePermanent(HWND hWnd);
    CWnd* GetParent() const;
    UINT GetDlgCtrlID() const;
    DWORD GetStyle() const;
    // The window text as bytes; empty when there is no window.
    const char* GetWindowTextPtr() const;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    // Sends the message to every child (and, when deep, their children).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);

    // Every message of the window passes here.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Called after the window is gone; auto-deleting windows delete themselves.
    virtual void PostNcDestroy();
};
