// Menus: a tree of items kept by handle (the program shares pop-ups
// between menus), shown through Qt's menu bar and pop-up menus.
#pragma once
#include "platform/base/object.h"
#include "platform/ui/resource.h"
#include "platform/ui/uimsg.h"
#include "platform/base/str.h"
#include <memory>

class CWnd;
struct MenuData;
using HMENU = MenuData*;

constexpr UINT TPM_LEFTALIGN = 0x0, TPM_CENTERALIGN = 0x4, TPM_RIGHTALIGN = 0x8, TPM_LEFTBUTTON = 0x0,
               TPM_RIGHTBUTTON = 0x2, TPM_RETURNCMD = 0x100;

class CMenu : public CObject {
public:
    CMenu();
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    // The wrapper kept with a menu handle (valid while the menu exists).
    static CMenu* FromHandle(HMENU hMenu);
    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return m_hMenu; }

    BOOL CreateMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();

    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;  // 0xFFFFFFFF for a pop-up, 0 for a separator
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    // RemoveMenu leaves a pop-up alive; DeleteMenu destroys it.
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    // Shows the menu at screen coordinates; the chosen command goes to the
    // owner as WM_COMMAND (or is returned with TPM_RETURNCMD).
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

private:
    std::shared_ptr<MenuData> m_data;
};

// Accelerator tables by handle.
struct AccelData;
using HACCEL = AccelData*;
HACCEL LoadAccelerators(UINT nIDResource);
// Makes the table's keys post WM_COMMAND to the window; replaces earlier keys.
void InstallAccelerators(CWnd* pWnd, HACCEL hAccel);
