/*
 * Keeps menus as trees of plain items behind handles and makes Qt menus from them when they are to
 * be shown. A handle is the address of a menu's data and is looked up in one table of live menus,
 * so one that is no longer there gives null. The editing methods change only this data: a pop-up
 * takes the changes over when it next opens, a menu bar's own row when BuildMenuBar runs again.
 * Chosen items post WM_COMMAND to the owner window, and accelerator tables become Qt shortcuts
 * that post the same message.
 */
#include "platform/ui/menu_p.h"

#include "platform/ui/afxres.h"
#include "platform/ui/messages.h"
#include "platform/ui/responder.h"
#include "platform/draw/qtstr_p.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wndwidget_p.h"

#include <QAction>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <map>

// Either a command with an id or a pop-up with sub. A pop-up's id stays 0, and its shared pointer
// keeps the whole submenu alive.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    std::shared_ptr<MenuData> sub;
};

struct MenuData {
    std::vector<MenuItem> items;
    bool popup = false;
    CMenu wrapper;  // what FromHandle gives
};

namespace {
// The table holds weak pointers, so being listed keeps no menu alive.
std::map<MenuData*, std::weak_ptr<MenuData>>& Live()
{
    // Never destroyed: a menu an object of static storage holds is
    // destroyed after every function's static, at the program's exit.
    static auto* const s_pLive = new std::map<MenuData*, std::weak_ptr<MenuData>>;
    return *s_pLive;
}

// Null for a null handle, one not listed, or one whose data is gone. The shared pointer keeps the
// menu alive while the caller works with it.
std::shared_ptr<MenuData> Lookup(HMENU h)
{
    auto it = Live().find(h);
    return it == Live().end() ? nullptr : it->second.lock();
}

std::shared_ptr<MenuData> NewMenu(bool popup)
{
    auto d = std::make_shared<MenuData>();
    d->popup = popup;
    // The wrapper gets the handle but not m_data: a shared pointer to the data that contains it
    // would keep the menu alive for good.
    d->wrapper.m_hMenu = d.get();
    Live()[d.get()] = d;
    return d;
}

// Finds an item by command (searching pop-ups too) or by position.
MenuItem* FindItem(MenuData* d, UINT nItem, UINT nFlags)
{
    if (!d)
        return nullptr;
    // A position counts only in this menu, while a command is searched for in the pop-ups too,
    // depth first. A pop-up itself can be found only by position. The pointer goes into the item
    // vector, so it is good only until items are added or removed.
    if (nFlags & MF_BYPOSITION)
        return nItem < d->items.size() ? &d->items[nItem] : nullptr;
    for (MenuItem& it : d->items) {
        if (!it.sub && !(it.flags & MF_SEPARATOR) && it.id == nItem)
            return &it;
        if (it.sub)
            if (MenuItem* found = FindItem(it.sub.get(), nItem, nFlags))
                return found;
    }
    return nullptr;
}

MenuItem MakeItem(UINT nFlags, UINT_PTR nID, LPCTSTR text)
{
    MenuItem it;
    // These two bits say how the caller finds an item and where a resource's level ends; they are
    // no state of the item.
    it.flags = nFlags & ~(MF_BYPOSITION | MF_END);
    if (nFlags & MF_POPUP) {
        it.sub = Lookup(reinterpret_cast<HMENU>(nID));
        if (it.sub)
            it.sub->popup = true;
    } else {
        it.id = UINT(nID);
    }
    it.text = text ? text : "";
    return it;
}

// Declared ahead because Fill and AddItems call each other for nested pop-ups.
void Fill(QMenu* qmenu, const std::shared_ptr<MenuData>& data, CWnd* owner);

QString ItemText(const MenuItem& it)
{
    // "\t" separates the shortcut text, shown by Qt after the label.
    return ToQString(it.text.c_str());
}

void AddItems(QWidget* target, const std::shared_ptr<MenuData>& data, CWnd* owner)
{
    // Counts separators too, since WM_INITMENUPOPUP carries the pop-up's real position in its
    // parent.
    UINT index = 0;
    for (const MenuItem& it : data->items) {
        if (it.flags & MF_SEPARATOR) {
            auto* sep = new QAction(target);
            sep->setSeparator(true);
            target->addAction(sep);
        } else if (it.sub) {
            auto* sub = new QMenu(ItemText(it), target);
            // The connection lives as long as the Qt menu, which may outlast the data. A weak
            // pointer lets a destroyed menu be noticed rather than kept alive.
            std::weak_ptr<MenuData> weak = it.sub;
            HWND hOwner = owner ? owner->m_hWnd : nullptr;
            UINT pos = index;
            // On opening, the owner first gets WM_INITMENUPOPUP and may check, gray or change
            // items through the wrapper. Only then is the Qt menu filled from the result; in the
            // other order it would show the old state.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, weak, hOwner, pos] {
                auto d = weak.lock();
                CWnd* o = CWnd::FromHandlePermanent(hOwner);
                if (!d)
                    return;
                if (o)
                    ::SendMessage(hOwner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&d->wrapper),
                                  MAKELPARAM(WORD(pos), 0));
                Fill(sub, d, o);
            });
            // The prompt of the item last pointed at goes with the menu: the
            // status line says "Ready" again, as the class library has it.
            QObject::connect(sub, &QMenu::aboutToHide, sub, [hOwner] {
                if (hOwner)
                    ::SendMessage(hOwner, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
            });
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            target->addAction(sub->menuAction());
            // Filled at once as well, so the menu is complete before it is first opened.
            Fill(sub, it.sub, owner);
        } else {
            auto* act = new QAction(ItemText(it), target);
            // TrackPopupMenu reads the command from here when it has to return the choice.
            act->setData(it.id);
            act->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            if (it.flags & MF_CHECKED) {
                act->setCheckable(true);
                act->setChecked(true);
            }
            HWND hOwner = owner ? owner->m_hWnd : nullptr;
            UINT id = it.id;
            // Posted, not sent, so the command runs after this signal has returned and may then
            // rebuild the very menu the action belongs to.
            QObject::connect(act, &QAction::triggered, act, [hOwner, id] {
                if (hOwner)
                    ::PostMessage(hOwner, WM_COMMAND, MAKELONG(WORD(id), 0), 0);
            });
            QObject::connect(act, &QAction::hovered, act, [hOwner, id] {
                if (hOwner)
                    ::SendMessage(hOwner, WM_SETMESSAGESTRING, id, 0);
            });
            target->addAction(act);
        }
        ++index;
    }
}

void Fill(QMenu* qmenu, const std::shared_ptr<MenuData>& data, CWnd* owner)
{
    qmenu->clear();
    AddItems(qmenu, data, owner);
}
}

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    // The wrapper inside MenuData owns nothing.
    if (m_data)
        DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU h)
{
    // The wrapper is part of the menu's data, so the pointer is good only as long as the menu.
    auto d = Lookup(h);
    return d ? &d->wrapper : nullptr;
}

BOOL CMenu::Attach(HMENU h)
{
    // Takes a share in the menu's ownership. An unknown handle leaves this object empty.
    m_data = Lookup(h);
    m_hMenu = m_data ? h : nullptr;
    return m_data != nullptr;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_data.reset();
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu()
{
    m_data = NewMenu(false);
    m_hMenu = m_data.get();
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    const std::vector<MENUITEMDEF>* def = FindMenuResource(nIDResource);
    if (!def)
        return FALSE;
    CreateMenu();
    // The resource is a flat list, and the stack holds the menus still open. For a pop-up "File",
    // then "Open", then "Exit" with MF_END, then "Help", the first opens a level, the next two go
    // into it, MF_END closes it, and "Help" lands at the top level again.
    std::vector<std::shared_ptr<MenuData>> stack{m_data};
    for (const MENUITEMDEF& d : *def) {
        auto& cur = stack.back();
        if (d.nFlags & MF_POPUP) {
            auto sub = NewMenu(true);
            MenuItem it;
            it.flags = d.nFlags & ~MF_END;
            it.text = d.pszText ? d.pszText : "";
            it.sub = sub;
            // cur refers into the stack, so it must be used before push_back, which may move the
            // elements.
            cur->items.push_back(it);
            stack.push_back(sub);
            continue;
        }
        // An entry with no text, separator flag or id adds no item, but its MF_END below still
        // closes the level.
        if (d.pszText || (d.nFlags & MF_SEPARATOR) || d.nID) {
            MenuItem it;
            it.flags = d.nFlags & ~MF_END;
            it.id = d.nID;
            it.text = d.pszText ? d.pszText : "";
            cur->items.push_back(it);
        }
        // The menu being loaded is never taken off, so later entries still have a place to go.
        if ((d.nFlags & MF_END) && stack.size() > 1)
            stack.pop_back();
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_data)
        return FALSE;
    // Taken out of the table first, so the handle stops working at once even if a parent menu's
    // item still holds the data.
    Live().erase(m_data.get());
    m_data.reset();
    m_hMenu = nullptr;
    return TRUE;
}

UINT CMenu::GetMenuItemCount() const
{
    auto d = Lookup(m_hMenu);
    return d ? UINT(d->items.size()) : UINT(-1);
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    auto d = Lookup(m_hMenu);
    if (!d || nPos < 0 || size_t(nPos) >= d->items.size())
        return UINT(-1);
    const MenuItem& it = d->items[size_t(nPos)];
    // A pop-up has no command and answers -1; a separator answers 0.
    return it.sub ? UINT(-1) : (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    MenuItem* it = FindItem(Lookup(m_hMenu).get(), nID, nFlags);
    return it ? (it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR)) : UINT(-1);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    MenuItem* it = FindItem(Lookup(m_hMenu).get(), nIDItem, nFlags);
    rString = it ? CString(it->text.c_str()) : CString();
    return rString.GetLength();
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    auto d = Lookup(m_hMenu);
    if (!d || nPos < 0 || size_t(nPos) >= d->items.size() || !d->items[size_t(nPos)].sub)
        return nullptr;
    return &d->items[size_t(nPos)].sub->wrapper;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR text)
{
    auto d = Lookup(m_hMenu);
    if (!d)
        return FALSE;
    // Appends unless a place is found. In a menu of 3 items, position 1 makes the new item the
    // second, while position 9 adds it at the end. By command, only this menu's own items are
    // looked at, not its pop-ups.
    size_t pos = d->items.size();
    if (nFlags & MF_BYPOSITION) {
        if (nPosition < d->items.size())
            pos = nPosition;
    } else {
        for (size_t i = 0; i < d->items.size(); ++i)
            if (!d->items[i].sub && d->items[i].id == nPosition)
                pos = i;
    }
    d->items.insert(d->items.begin() + long(pos), MakeItem(nFlags, nIDNewItem, text));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR text)
{
    // The item is replaced as a whole, so a check mark or gray state not repeated in nFlags is
    // lost.
    MenuItem* it = FindItem(Lookup(m_hMenu).get(), nPosition, nFlags);
    if (!it)
        return FALSE;
    *it = MakeItem(nFlags, nIDNewItem, text);
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    auto d = Lookup(m_hMenu);
    if (!d)
        return FALSE;
    // Removes the first match, in this menu only. A removed pop-up is not destroyed for others
    // that hold it; DeleteMenu is the call that also ends its handle.
    for (size_t i = 0; i < d->items.size(); ++i) {
        bool match = (nFlags & MF_BYPOSITION) ? i == nPosition : (!d->items[i].sub && d->items[i].id == nPosition);
        if (match) {
            d->items.erase(d->items.begin() + long(i));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    auto d = Lookup(m_hMenu);
    if (!d)
        return FALSE;
    // Looked up before the removal, because afterwards the item and its pointer to the pop-up are
    // gone.
    MenuItem* it = FindItem(d.get(), nPosition, nFlags);
    if (it && it->sub)
        Live().erase(it->sub.get());
    return RemoveMenu(nPosition, nFlags);
}

UINT CMenu::EnableMenuItem(UINT nID, UINT nEnable)
{
    MenuItem* it = FindItem(Lookup(m_hMenu).get(), nID, nEnable);
    if (!it)
        return UINT(-1);
    // nEnable says both how to find the item and what its new state is. Only the two enabling bits
    // are exchanged, so a check mark survives, and the earlier bits are returned.
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::CheckMenuItem(UINT nID, UINT nCheck)
{
    MenuItem* it = FindItem(Lookup(m_hMenu).get(), nID, nCheck);
    if (!it)
        return UINT(-1);
    UINT old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    return old;
}

namespace {
// The enabled commands of a menu and its pop-ups, each pop-up brought up to
// date by its owner first, as opening it would.
void ListEnabled(const std::shared_ptr<MenuData>& d, CWnd* pWnd, std::string& list)
{
    // Writes one line for each command, its id and then its text. A disabled pop-up is skipped
    // with everything in it.
    for (size_t i = 0; i < d->items.size(); ++i) {
        const MenuItem& it = d->items[i];
        if (it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))
            continue;
        if (it.sub) {
            if (pWnd && pWnd->m_hWnd)
                pWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&it.sub->wrapper), LPARAM(i));
            ListEnabled(it.sub, pWnd, list);
        } else {
            list += std::to_string(it.id) + ' ' + ToQString(it.text.c_str()).toStdString() + '\n';
        }
    }
}
}  // namespace

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT)
{
    auto d = Lookup(m_hMenu);
    if (!d)
        return FALSE;
    if (pWnd)
        pWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&d->wrapper), 0);
    // With a responder in place no menu is shown: it gets the list of enabled commands and answers
    // with an id, where 0 means nothing was chosen. An answer that is not an enabled item counts
    // as no choice.
    if (CModalResponder* responder = CModalResponder::Current()) {
        ModalQuestion q;
        q.kind = ModalQuestion::PopupMenu;
        ListEnabled(d, pWnd, q.text);
        const UINT id = UINT(responder->TakeMessageBoxAnswer(q, 0));
        const MenuItem* it = id ? FindItem(d.get(), id, MF_BYCOMMAND) : nullptr;
        if (!it || (it->flags & (MF_GRAYED | MF_DISABLED)))
            return (nFlags & TPM_RETURNCMD) ? 0 : TRUE;
        if (nFlags & TPM_RETURNCMD)
            return BOOL(id);
        if (pWnd && pWnd->m_hWnd)
            pWnd->PostMessage(WM_COMMAND, MAKELONG(WORD(id), 0), 0);
        return TRUE;
    }
    QMenu menu(pWnd ? GetWidget(pWnd) : nullptr);
    // Items post their command themselves; with TPM_RETURNCMD we only report it.
    AddItems(&menu, d, (nFlags & TPM_RETURNCMD) ? nullptr : pWnd);
    QAction* chosen = nullptr;
    {
        CNestedWait loop;
        chosen = menu.exec(QPoint(x, y));
    }
    // A menu closed without a choice gives a null action, reported as 0.
    if (nFlags & TPM_RETURNCMD)
        return chosen ? BOOL(chosen->data().toUInt()) : 0;
    return TRUE;
}

namespace {
// Takes off what an earlier build put on the bar. The pop-ups go later, as a
// replaced bar would: the redraw may come from one of their own signals.
void ClearBar(QMenuBar* bar)
{
    const QList<QAction*> actions = bar->actions();
    for (QAction* a : actions) {
        bar->removeAction(a);
        // A pop-up's action belongs to its QMenu and goes with it; a plain action or separator is
        // deleted only if the bar owns it.
        QObject* item = a->menu<QMenu*>();
        if (!item && a->parent() == bar)
            item = a;
        if (item) {
            item->setParent(nullptr);
            item->deleteLater();
        }
    }
}
}  // namespace

void BuildMenuBar(const CMenu& menu, QMainWindow* window, CWnd* owner)
{
    auto d = Lookup(menu.m_hMenu);
    // The window's bar is kept and filled again: a new Qt menu bar loads its
    // style's pictures each time, which made every redraw of the menu slow.
    QMenuBar* bar = qobject_cast<QMenuBar*>(window->menuWidget());
    if (bar)
        ClearBar(bar);
    else
        bar = new QMenuBar(window);
    // An unknown menu leaves the bar empty.
    if (d)
        AddItems(bar, d, owner);
    if (window->menuWidget() != bar)
        window->setMenuBar(bar);
}

void BuildMenuBar(const CMenu& menu, QWidget* window, CWnd* owner)
{
    // The bar's place is in the layout, so a window without one gets no bar. Here the earlier bar
    // is deleted and replaced, not filled again.
    if (!window->layout())
        return;
    auto d = Lookup(menu.m_hMenu);
    QMenuBar* bar = new QMenuBar(window);
    if (d)
        AddItems(bar, d, owner);
    delete window->layout()->menuBar();
    window->layout()->setMenuBar(bar);
}

// Accelerators.
struct AccelData {
    std::vector<ACCEL> entries;
};

HACCEL LoadAccelerators(UINT nIDResource)
{
    // Tables stay until the program ends, so a handle stays good. Loading the same resource again
    // gives the same handle with its entries renewed.
    static std::map<UINT, std::unique_ptr<AccelData>> loaded;
    const std::vector<ACCEL>* def = FindAcceleratorResource(nIDResource);
    if (!def)
        return nullptr;
    auto& slot = loaded[nIDResource];
    if (!slot)
        slot = std::make_unique<AccelData>();
    slot->entries = *def;
    return slot.get();
}

namespace {
int QtKeyOf(WORD vk)
{
    // Letters and digits have the same codes in both systems. Function keys only need the offset:
    // VK_F5 is 4 past VK_F1 and so becomes Key_F1 + 4. Any key not listed gives 0, which
    // InstallAccelerators skips.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    }
    return 0;
}
}

void InstallAccelerators(CWnd* pWnd, HACCEL hAccel)
{
    QWidget* w = pWnd ? EnsureWidget(pWnd) : nullptr;
    if (!w)
        return;
    // Shortcuts of an earlier table are known by their object name, so others on the widget stay.
    // A call with a null table only removes them.
    for (QShortcut* old : w->findChildren<QShortcut*>(QStringLiteral("velnaroAccel"), Qt::FindDirectChildrenOnly))
        delete old;
    if (!hAccel)
        return;
    HWND hWnd = pWnd->m_hWnd;
    for (const ACCEL& a : hAccel->entries) {
        // Without FVIRTKEY the entry holds a character code, which is used as the key directly.
        int key = (a.fVirt & FVIRTKEY) ? QtKeyOf(a.key) : int(a.key);
        if (!key)
            continue;
        int mods = 0;
        if (a.fVirt & FSHIFT)
            mods |= Qt::SHIFT;
        if (a.fVirt & FCONTROL)
            mods |= Qt::CTRL;
        if (a.fVirt & FALT)
            mods |= Qt::ALT;
        auto* sc = new QShortcut(QKeySequence(key | mods), w);
        sc->setObjectName(QStringLiteral("velnaroAccel"));
        sc->setContext(Qt::WindowShortcut);
        WORD cmd = a.cmd;
        // The 1 in the high word marks a command from an accelerator; menu items send 0 there. The
        // lambda holds the window's handle, not the CWnd pointer.
        QObject::connect(sc, &QShortcut::activated, sc,
                         [hWnd, cmd] { ::PostMessage(hWnd, WM_COMMAND, MAKELONG(cmd, 1), 0); });
    }
}
